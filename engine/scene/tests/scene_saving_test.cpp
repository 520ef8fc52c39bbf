// Scene objects written back into description nodes: the node tree of the
// object and mesh writers (keys, order, forms), the light and sound parts,
// nested pass rules, and round trips per kind: a saved object reads back as
// the same kind with the same settings and saves the same text again.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/animated_mesh_objekt.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_saving.h"
#include "engine/scene/sun_objekt.h"
#include "engine/scene/water_objekt.h"
#include "testing/engine_test_support.h"

namespace scene_saving_test {

using Orvo::BaseObjekt;
using Orvo::XMLNode;
using platform::math::Vector3;

using Ptr = std::unique_ptr<BaseObjekt, void (*)(BaseObjekt*)>;

// An object of the base's writer alone.
class PlainObjekt : public BaseObjekt {
public:
    PlainObjekt(XMLNode& node, Orvo::ObjektManager* owner) : BaseObjekt(node, owner) {}
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

// The kinds by TYPE. The registry's factory is not used: other tests of
// this program put their own makers under some of these types.
Ptr makeByType(XMLNode& node) {
    using Maker = std::function<BaseObjekt*(XMLNode&)>;
    // Built on the first call and kept for the rest of the program. The makers pass nullptr as the
    // manager, so the returned Ptr alone gives these objects up.
    static const std::map<std::wstring, Maker> makers{
        {L"", [](XMLNode& n) -> BaseObjekt* { return new PlainObjekt(n, nullptr); }},
        {L"MESH", [](XMLNode& n) -> BaseObjekt* { return new Orvo::MeshObjekt(n, nullptr); }},
        {L"ANI_MESH", [](XMLNode& n) -> BaseObjekt* { return new Orvo::AnimatedMeshObjekt(n, nullptr); }},
        {L"WATER", [](XMLNode& n) -> BaseObjekt* { return new Orvo::WaterObjekt(n, nullptr); }},
        {L"ICE", [](XMLNode& n) -> BaseObjekt* { return new Orvo::IceObjekt(n, nullptr); }},
        {L"REFLECTION", [](XMLNode& n) -> BaseObjekt* { return new Orvo::ReflektionObjekt(n, nullptr); }},
        {L"SUN", [](XMLNode& n) -> BaseObjekt* { return new Orvo::SunObjekt(n, nullptr); }},
        {L"HEIGHTMAP", [](XMLNode& n) -> BaseObjekt* { return new Orvo::HeightMapObjekt(n, nullptr); }},
    };
    // Stays empty both when TYPE is missing and when it is written as TYPE="", and both lead to
    // PlainObjekt. The round trip needs the second case, because the base's writer puts an empty
    // TYPE into the node.
    std::wstring type;
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"TYPE")) type = attribute->copyValue();
    const auto maker = makers.find(type);
    // An ASSERT cannot stand here, as it returns without a value from a function that has a
    // result. An unknown TYPE is therefore recorded as a failure and gives a null Ptr, which the
    // caller has to test before using it.
    EXPECT_NE(maker, makers.end());
    // The object is given up with release(), not delete. The deleter is a plain function pointer,
    // so the lambda must not capture anything, and a Ptr cannot be default-constructed.
    return {maker == makers.end() ? nullptr : maker->second(node), [](BaseObjekt* o) {
                if (o) o->release();
            }};
}

// The tree is a local and is gone when the function returns, while the object lives on. A
// constructor must therefore take what it needs out of the node and keep no pointer into it.
Ptr makeFrom(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return makeByType(node);
}

// The writer fills a node that the caller has made: the element name OBJEKT comes from here, the
// attributes and children from writeConfig.
XMLNode saved(BaseObjekt& object) {
    XMLNode node(L"OBJEKT");
    object.writeConfig(node);
    return node;
}

// The saved text; the low bytes of its UTF-16 (our keys are ASCII), so a
// difference reads plainly.
std::string text(const XMLNode& node) {
    // Two bytes make one UTF-16 unit, the low one first, so "A" arrives as 41 00 and the loop
    // keeps 41. Units that differ only in the high byte look the same afterwards: U+0041 and
    // U+0141 both give 41.
    std::string bytes;
    Orvo::appendConfigUTF16(node, bytes, 0);
    std::string low;
    for (std::size_t i = 0; i < bytes.size(); i += 2) low += bytes[i];
    return low;
}

// Names in their stored order. Comparing the whole list checks three things at once: that no key
// is missing, that none was added, and that the order is unchanged.
std::vector<std::wstring> attributeNames(const XMLNode& node) {
    std::vector<std::wstring> names;
    for (const auto& attribute : node.attributes) names.push_back(attribute->name.str());
    return names;
}

std::vector<std::wstring> childNames(const XMLNode& node) {
    std::vector<std::wstring> names;
    for (const auto& child : node.children) names.push_back(child->name.str());
    return names;
}

std::wstring value(const XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->copyValue() : L"<none>";
}

class SceneSavingTest : public enginetest::EngineTest {
protected:
    // The flag is static and would carry a changed value into the next test, so it goes back to
    // false before the base fixture takes its things down.
    void TearDown() override {
        Orvo::ObjektManager::heightMapFromClipmap = false;
        EngineTest::TearDown();
    }
};

TEST_F(SceneSavingTest, ObjectWriterNodeTree) {
    Ptr object = makeFrom(
        LR"(<OBJEKT NAME="Stein"><BASE_DATA ALPHA="0.5" PRIORITY="3" BILLBOARD="1" INSERT_IN_SCENEGRAPH="0"
        FAR_DIST="1 10 20 30 40"><POSITION X="1" Y="2" Z="3"></POSITION><SCALE X="2" Y="2" Z="2"></SCALE>
        </BASE_DATA></OBJEKT>)");
    object->setMaskColor(1.0f, 0.5f, 0.0f, 2.0f);
    const XMLNode node = saved(*object);
    EXPECT_EQ(attributeNames(node), (std::vector<std::wstring>{L"NAME", L"TYPE"}));
    EXPECT_EQ(value(node, L"NAME"), L"Stein");
    EXPECT_EQ(value(node, L"TYPE"), L"");
    // The four parts are written even when there is nothing to put in them; this description names
    // no texture and no sound.
    EXPECT_EQ(childNames(node), (std::vector<std::wstring>{L"BASE_DATA", L"TEXTURES", L"SOUNDS", L"AMBIENT_SOUNDS"}));

    const XMLNode& data = *node.getChild(L"BASE_DATA");
    // No effect bundle: no EFFECT.
    EXPECT_EQ(attributeNames(data),
              (std::vector<std::wstring>{L"FAR_DIST", L"TRANSPARENT", L"ALPHA", L"MASK_COLOR", L"BILLBOARD",
                                         L"MOVE_WITH_CAMERA", L"PRIORITY", L"INSERT_IN_SCENEGRAPH"}));
    EXPECT_EQ(value(data, L"FAR_DIST"), L"1 10 20 30 40");
    // ALPHA and the alpha inside MASK_COLOR are two settings: the first keeps the 0.5 of the
    // description while the second becomes ff through setMaskColor.
    EXPECT_EQ(value(data, L"ALPHA"), L"0.5");
    // Alpha and red clamped to 255, green 0.5 × 255 + 0.5 = 128.5 → 128.
    EXPECT_EQ(value(data, L"MASK_COLOR"), L"ffff8000");
    EXPECT_EQ(value(data, L"INSERT_IN_SCENEGRAPH"), L"0");
    // Without lights the light node still carries its three keys; only
    // the "DEFAULT" camera attach point: no CAMERA_ATTACH.
    EXPECT_EQ(childNames(data),
              (std::vector<std::wstring>{L"POSITION", L"SCALE", L"ROTATION_QUAT", L"RENDERPASSES", L"LIGHT_PARAMS"}));
    const XMLNode& lights = *data.getChild(L"LIGHT_PARAMS");
    EXPECT_EQ(attributeNames(lights), (std::vector<std::wstring>{L"LIGHTS_ON", L"AUTO_SWITCH_LIGHTS", L"LIGHT_TYPE"}));
    EXPECT_EQ(lights.countChildren(L""), 0u);
    EXPECT_EQ(value(*data.getChild(L"POSITION"), L"Z"), L"3");
    // No rotation was given, so the quaternion is the identity: x, y and z are 0 and w is 1.
    EXPECT_EQ(value(*data.getChild(L"ROTATION_QUAT"), L"W"), L"1");
    EXPECT_EQ(attributeNames(*node.getChild(L"TEXTURES")), (std::vector<std::wstring>{L"USE_STANDARD_ENV"}));
    EXPECT_EQ(attributeNames(*node.getChild(L"AMBIENT_SOUNDS")),
              (std::vector<std::wstring>{L"ANZ_SOUNDS_MIN", L"ANZ_SOUNDS_MAX"}));
}

TEST_F(SceneSavingTest, MeshWriterAddsTypeDataAndSetTexturesOnly) {
    Ptr mesh = makeFrom(
        LR"(<OBJEKT NAME="Tafel" TYPE="MESH"><MESH_DATA SPECULAR_POWER="12" SHADOW_RECEIVE="0.25"
        PARALLAX_SAMPLES="7" PARALLAX_AMOUNT="0.04"></MESH_DATA></OBJEKT>)");
    const XMLNode node = saved(*mesh);
    EXPECT_EQ(attributeNames(node), (std::vector<std::wstring>{L"NAME", L"TYPE"}));
    EXPECT_EQ(value(node, L"TYPE"), L"MESH");
    // The mesh writer adds to the base's result: the base's four parts keep their places and
    // MESH_DATA follows as the fifth.
    EXPECT_EQ(childNames(node),
              (std::vector<std::wstring>{L"BASE_DATA", L"TEXTURES", L"SOUNDS", L"AMBIENT_SOUNDS", L"MESH_DATA"}));
    const XMLNode& data = *node.getChild(L"MESH_DATA");
    // No mesh in the store: no NAME.
    EXPECT_EQ(attributeNames(data),
              (std::vector<std::wstring>{L"REFLECTION_AMOUNT", L"BUMP_AMOUNT", L"PARALLAX_LOD", L"SPECULAR_AMOUNT",
                                         L"SPECULAR_POWER", L"EMISSIVE_AMOUNT", L"SWITCH_EMISSIVE_OFF",
                                         L"OVERRIDE_DIFFUSE", L"SHADOW_RECEIVE", L"TAKE_EMISSIVE_PARAMS",
                                         L"TAKE_SPECULAR_PARAMS", L"PARALLAX_AMOUNT", L"PARALLAX_SAMPLES"}));
    EXPECT_EQ(value(data, L"SHADOW_RECEIVE"), L"0.25");
    // The pair is written in full. The description gave only 7, so 50 is the value the second
    // number has when it is left out; for the amount below it is 0.
    EXPECT_EQ(value(data, L"PARALLAX_SAMPLES"), L"7 50");
    EXPECT_EQ(value(data, L"PARALLAX_AMOUNT"), L"0.04 0");
    // No texture set: TEXTURES holds only the environment key.
    EXPECT_EQ(attributeNames(*node.getChild(L"TEXTURES")), (std::vector<std::wstring>{L"USE_STANDARD_ENV"}));
}

TEST_F(SceneSavingTest, PassRulesNestLightsAndSoundsKeepWhatTheyNeed) {
    Ptr object = makeFrom(
        LR"(<OBJEKT NAME="Laterne"><BASE_DATA>
        <RENDERPASSES DEFAULT="1"><DEFERRED ENABLED="1"><SHADOW ENABLED="0"></SHADOW></DEFERRED>
        <RENDERPASS PASS="Mein Pass" ENABLED="0"></RENDERPASS></RENDERPASSES>
        <LIGHT_PARAMS LIGHTS_ON="1" AUTO_SWITCH_LIGHTS="0" LIGHT_TYPE="101">
        <LIGHT_ATTACH NAME="Birne" LIGHT_NAME="LAMPE" LIGHT_ON="18 0.5" LIGHT_OFF="6"><POSITION Y="2"></POSITION>
        </LIGHT_ATTACH></LIGHT_PARAMS>
        <CAMERA_ATTACH NAME="Blick"><POSITION Z="-4"></POSITION></CAMERA_ATTACH></BASE_DATA>
        <SOUNDS><SOUND NAME="Knarren" SOUNDBANK="Wald" CUE_NAME="knarr"></SOUND></SOUNDS>
        <AMBIENT_SOUNDS ANZ_SOUNDS_MIN="1" ANZ_SOUNDS_MAX="3">"|vogel|" "|wind|"</AMBIENT_SOUNDS></OBJEKT>)");
    const XMLNode node = saved(*object);
    const XMLNode& rules = *node.getChild(L"BASE_DATA")->getChild(L"RENDERPASSES");
    EXPECT_EQ(value(rules, L"DEFAULT"), L"1");
    // Has to stop the test on a mismatch, because the lines below dereference these two children
    // without a null test.
    ASSERT_EQ(childNames(rules), (std::vector<std::wstring>{L"DEFERRED", L"RENDERPASS"}));
    const XMLNode& deferred = *rules.getChild(L"DEFERRED");
    EXPECT_EQ(value(deferred, L"ENABLED"), L"1");
    ASSERT_NE(deferred.getChild(L"SHADOW"), nullptr);
    EXPECT_EQ(value(*deferred.getChild(L"SHADOW"), L"ENABLED"), L"0");
    // A pass name a tag cannot hold goes into PASS.
    EXPECT_EQ(value(*rules.getChild(L"RENDERPASS"), L"PASS"), L"Mein Pass");

    const XMLNode& lights = *node.getChild(L"BASE_DATA")->getChild(L"LIGHT_PARAMS");
    // Read in base 2, so written in binary digits: 5 stays 5.
    EXPECT_EQ(value(lights, L"LIGHT_TYPE"), L"101");
    const XMLNode& lamp = *lights.getChild(L"LIGHT_ATTACH");
    EXPECT_EQ(attributeNames(lamp), (std::vector<std::wstring>{L"NAME", L"LIGHT_NAME", L"LIGHT_ON", L"LIGHT_OFF"}));
    EXPECT_EQ(childNames(lamp), (std::vector<std::wstring>{L"POSITION", L"SCALE", L"ROTATION_QUAT"}));
    EXPECT_EQ(value(lamp, L"LIGHT_ON"), L"18 0.5");
    // The second number of a switch time may be left out and is then written as 0, so "6" comes
    // back as "6 0".
    EXPECT_EQ(value(lamp, L"LIGHT_OFF"), L"6 0");
    EXPECT_EQ(value(*node.getChild(L"BASE_DATA")->getChild(L"CAMERA_ATTACH"), L"NAME"), L"Blick");
    EXPECT_EQ(node.getChild(L"AMBIENT_SOUNDS")->getValueCount(), 2u);

    // Read back: the same rules, light type, switch times, and the sound
    // still found by its name.
    XMLNode copy = node;
    // Made from a copy, because the makers take a node they may change and the untouched tree is
    // needed for the text comparison at the end.
    Ptr back = makeByType(copy);
    EXPECT_TRUE(back->isEnabledInPass({L"DEFERRED"}));
    // The names form a path from the outer pass to the inner one. The rule for SHADOW inside
    // DEFERRED decides over the one for DEFERRED, so the same object is on in the outer pass and
    // off in the inner one.
    EXPECT_FALSE(back->isEnabledInPass({L"DEFERRED", L"SHADOW"}));
    EXPECT_FALSE(back->isEnabledInPass({L"Mein Pass"}));
    // No rule names this pass, so DEFAULT="1" decides.
    EXPECT_TRUE(back->isEnabledInPass({L"ANDERER"}));
    // 101 in base 2 is 4 + 0 + 1 = 5.
    EXPECT_EQ(back->lightType, 5u);
    ASSERT_EQ(back->getLightAttachPoints().size(), 1u);
    EXPECT_EQ(back->getLightAttachPoints()[0]->getOnTime(), 18.0f);
    EXPECT_EQ(back->getLightAttachPoints()[0]->getOffTime(), 6.0f);
    ASSERT_EQ(back->getSounds().size(), 1u);
    EXPECT_EQ(back->getSounds()[0]->getName(), L"Knarren");
    EXPECT_EQ(back->getAmbientSoundNames(), (std::vector<std::wstring>{L"vogel", L"wind"}));
    EXPECT_EQ(back->ambientMin, 1);
    EXPECT_EQ(back->ambientMax, 3);
    EXPECT_EQ(text(saved(*back)), text(node));
}

// Saved, read back, saved again: the same kind and the same text.
TEST_F(SceneSavingTest, EveryKindReadsBackAsItself) {
    const wchar_t* const descriptions[] = {
        LR"(<OBJEKT NAME="Stein"><BASE_DATA TRANSPARENT="1" MOVE_WITH_CAMERA="1"><POSITION X="-2.5"></POSITION>
        <ROTATION YAW="30"></ROTATION></BASE_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Tafel" TYPE="MESH"><MESH_DATA REFLECTION_AMOUNT="0.25" BUMP_AMOUNT="0.5"
        PARALLAX_AMOUNT="0.04 -0.02" PARALLAX_SAMPLES="8 30" PARALLAX_LOD="3" SPECULAR_AMOUNT="0.75"
        EMISSIVE_AMOUNT="0.7" SWITCH_EMISSIVE_OFF="1" TAKE_SPECULAR_PARAMS="1"></MESH_DATA>
        <BASE_DATA MASK_COLOR="80ff8040"></BASE_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Figur" TYPE="ANI_MESH"><ANIMESH_DATA SPECULAR_POWER="9" SHADOW_RECEIVE="0.5">
        </ANIMESH_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="See" TYPE="WATER"><WATER_DATA WATER_COLOR="ff336699" FOG_COLOR_FLOAT="0.1 0.2 0.3 0.4"
        FRESNEL_FAKTOR="1.5" MAX_REFRACT_DEPTH="50" WATER_SPEED="0.1 0.2" WATER_TILING="2 3" WAVE_TILING="5 6"
        WAVE_HEIGHT="0.5 2"></WATER_DATA><BASE_DATA><POSITION Y="-1"></POSITION></BASE_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Eis" TYPE="ICE"><WATER_DATA WAVE_HEIGHT="1"></WATER_DATA>
        <ICE_DATA MAX_REFRACT_DEPTH="12" LERPS="0.5 0.25 0.125"></ICE_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Spiegel" TYPE="REFLECTION"><WATER_DATA FRESNEL_FAKTOR="3"></WATER_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Wolken" TYPE="SUN"><SUN_DATA SUN_STRENGTH="40" IS_CLOUD="0" CLOUD_SPEED="0.5"
        CLOUD_COLOR="ff80c0ff" CLOUD_DENSITY_OFFSET="0.75 0.25"></SUN_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Himmel" TYPE="SUN"><SUN_DATA IS_SUN="0"></SUN_DATA></OBJEKT>)",
        LR"(<OBJEKT NAME="Sonne" TYPE="SUN"></OBJEKT>)",
        LR"(<OBJEKT NAME="Land" TYPE="HEIGHTMAP"><BASE_DATA><POSITION Y="1"></POSITION>
        <SCALE X="16" Y="4" Z="16"></SCALE></BASE_DATA>
        <HEIGHTMAP_DATA SIZE="8" RAND_FAKTOR="1.5" SHADOW_RECEIVE="0.5">
        <PERLIN_NOISE ENABLE="1" SCALE="3" ANZAHL="2" SEED="7"></PERLIN_NOISE>
        <SMOOTH_TERRAIN_PARAMETER RADIUS="1" FAKTOR="0.5"><PARAMETER VALUE="1"></PARAMETER>
        </SMOOTH_TERRAIN_PARAMETER>
        <TEX_PARAMETER><SCALE LAYER_ID="1" NEAR="2" FAR="3"></SCALE><PARAMETER LAYER_ID="0" VALUE="1"></PARAMETER>
        </TEX_PARAMETER></HEIGHTMAP_DATA>
        <TEXTURES TEX_TERRAIN0="gras" TEX_TERRAIN1="fels" TEX_COLORMAP="farbe"></TEXTURES></OBJEKT>)",
    };
    for (const wchar_t* description : descriptions) {
        // Takes the first 40 characters as a label for failure messages, so a description must be
        // at least 40 long. The shortest, the one for "Sonne", has 41. Narrowing the characters to
        // char works as they are ASCII.
        const std::string what(description, description + 40);
        Ptr original = makeFrom(description);
        ASSERT_TRUE(original) << what;
        // Both objects are built before they are written. The text thus holds the settings as
        // build(0) leaves them, and a second build that changed a setting again would show as a
        // difference.
        original->build(0);
        XMLNode first = saved(*original);
        Ptr back = makeByType(first);
        ASSERT_TRUE(back) << what;
        back->build(0);
        // typeid looks at the real class of the object behind a reference to a polymorphic type,
        // so an object read back as another kind fails here. Named references keep the Ptr's
        // operator* out of the typeid expression.
        const auto& backObject = *back;
        const auto& originalObject = *original;
        EXPECT_EQ(typeid(backObject), typeid(originalObject)) << what;
        EXPECT_EQ(text(saved(*back)), text(first)) << what;
        EXPECT_EQ(*back->getPosition(), *original->getPosition()) << what;
        EXPECT_EQ(*back->getScale(), *original->getScale()) << what;
        // A mask given in hex passes through bytes, as 80 becomes 128 / 255, so the channels are
        // compared with a tolerance, unlike position and scale.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(back->getMaskColor()[i], original->getMaskColor()[i], 1e-6f) << what;
    }
}

TEST_F(SceneSavingTest, SavedSettingsOfTheKindsComeBack) {
    Ptr water = makeFrom(
        LR"(<OBJEKT NAME="See" TYPE="WATER"><WATER_DATA WATER_COLOR_FLOAT="0.123 0.456 0.789 0.5"
        WAVE_HEIGHT="0.5 2" MAX_REFRACT_DEPTH="50"></WATER_DATA></OBJEKT>)");
    XMLNode node = saved(*water);
    Ptr back = makeByType(node);
    auto* w = dynamic_cast<Orvo::WaterObjekt*>(back.get());
    ASSERT_NE(w, nullptr);
    // Exact colours: the float form, not a rounded byte.
    EXPECT_EQ(w->waterColour[0], 0.123f);
    // Through a byte 0.789 would not survive: 0.789 × 255 = 201.2, cut to 201, gives 0.7882.
    EXPECT_EQ(w->waterColour[2], 0.789f);
    EXPECT_EQ(*w->getMaxRefractDepth(), 50.0f);
    EXPECT_EQ(*w->getReflectionPlane(), *static_cast<Orvo::WaterObjekt*>(water.get())->getReflectionPlane());

    Ptr sky = makeFrom(LR"(<OBJEKT TYPE="SUN"><SUN_DATA IS_CLOUD="1" CLOUD_COLOR="ff80c0ff"></SUN_DATA></OBJEKT>)");
    node = saved(*sky);
    // Assigning to back releases the water object read before, so w must not be used from here on.
    back = makeByType(node);
    auto* s = dynamic_cast<Orvo::SunObjekt*>(back.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->skyType, Orvo::SunObjekt::SKY_CLOUDS);
    // ff80c0ff is alpha, red, green, blue: red is 80 = 128 and green c0 = 192, and both are
    // divided by 255.
    EXPECT_EQ(s->cloudColour[0], 128.0f / 255.0f);
    EXPECT_EQ(s->cloudColour[1], 192.0f / 255.0f);
}

TEST_F(SceneSavingTest, SavedTerrainIsGeneratedAgainTheSame) {
    Ptr land = makeFrom(
        LR"(<OBJEKT NAME="Land" TYPE="HEIGHTMAP"><BASE_DATA><SCALE X="16" Y="4" Z="16"></SCALE></BASE_DATA>
        <HEIGHTMAP_DATA SIZE="16"><PERLIN_NOISE ENABLE="1" SCALE="4" ANZAHL="3" SEED="11"></PERLIN_NOISE>
        <SMOOTH_TERRAIN_PARAMETER RADIUS="2" FAKTOR="0.5" ANZAHL="2"><PARAMETER VALUE="1"></PARAMETER>
        </SMOOTH_TERRAIN_PARAMETER></HEIGHTMAP_DATA></OBJEKT>)");
    land->build(0);
    XMLNode node = saved(*land);
    EXPECT_EQ(value(node, L"TYPE"), L"HEIGHTMAP");
    Ptr back = makeByType(node);
    back->build(0);
    const auto& before = static_cast<Orvo::HeightMapObjekt&>(*land).getTerrain().getVertices();
    const auto& after = static_cast<Orvo::HeightMapObjekt&>(*back).getTerrain().getVertices();
    ASSERT_EQ(after.size(), before.size());
    // SIZE="16" counts cells; the grid has one more vertex than cells along a side, so 17 × 17 =
    // 289.
    ASSERT_EQ(before.size(), 17u * 17u);
    // Exact equality is possible because the noise depends on saved settings such as SEED="11" and
    // not on a random start, so both builds work from the same numbers.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].position, before[i].position) << i;
}

}  // namespace scene_saving_test
