// The texture registry without a graphics device: lists by kind, references,
// lookups by exact name, and loading descriptions whose textures are
// suspended on load (which reads only the image information).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_3d.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "testing/config_test_helpers.h"
#include "texture_files.h"

namespace {

using Orvo::BaseTexture;
using Orvo::Texture2D;
using Orvo::Texture3D;
using Orvo::TextureCube;
using Orvo::TextureManager;
using resourcetest::parse;

// A texture of none of the three kinds.
class OtherTexture : public BaseTexture {
public:
    BaseTexture* clone(const std::shared_ptr<platform::gfx::Texture>&) const override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getBaseTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getCubeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getVolumeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getTexture() override { return nullptr; }
};

using orvotest::DeathLog;

// Runs both before and after each test, because the manager, the engine, the D3D interface and the
// texture defaults keep process-wide state. Without it, a flag such as suspendOnLoad set by one
// test would still be on in the next.
void resetManagerState() {
    TextureManager::resetForTests();
    Orvo::OrvoEngine::resetForTests();
    Orvo::D3DInterface::resetForTests();
    Orvo::TextureDefaults::resetForTests();
}

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override { resetManagerState(); }
    void TearDown() override { resetManagerState(); }

    template <class Texture>
    Texture* make(const std::wstring& name) {
        // The new object starts with one reference, which belongs to the caller. It has to be
        // released or handed to a manager.
        auto* texture = new Texture();
        texture->setName(name);
        return texture;
    }
    // Hands a new texture to the manager, which keeps the only reference.
    template <class Texture>
    Texture* add(TextureManager& manager, const std::wstring& name) {
        Texture* texture = make<Texture>(name);
        // Passing true gives the creation reference to the manager instead of adding one, so the
        // count stays at 1. The returned pointer is only borrowed and dangles once the manager
        // drops the texture.
        EXPECT_TRUE(manager.addTexture(texture, true));
        return texture;
    }

    // Keeps the order of the list, so a comparison checks both which textures are there and the
    // order in which they were added.
    static std::vector<std::wstring> names2D(const TextureManager& manager) {
        std::vector<std::wstring> names;
        for (Texture2D* texture : manager.getTextures2D()) names.push_back(texture->getName());
        return names;
    }
};

TEST_F(TextureManagerTest, AddTextureGoesToTheListOfItsKindAndTakesAReference) {
    TextureManager manager;
    Texture2D* flat = make<Texture2D>(L"flat");
    Texture3D* volume = make<Texture3D>(L"volume");
    TextureCube* cube = make<TextureCube>(L"cube");
    // Without the second argument the manager adds a reference of its own: 1 from creation plus 1
    // makes the 2 expected below. The cube is handed over with true and stays at 1.
    EXPECT_TRUE(manager.addTexture(flat));
    EXPECT_TRUE(manager.addTexture(volume));
    EXPECT_TRUE(manager.addTexture(cube, true));
    EXPECT_EQ(manager.getTextures2D(), std::vector<Texture2D*>{flat});
    EXPECT_EQ(manager.getTextures3D(), std::vector<Texture3D*>{volume});
    EXPECT_EQ(manager.getTexturesCube(), std::vector<TextureCube*>{cube});
    EXPECT_EQ(flat->getRefCount(), 2);
    EXPECT_EQ(volume->getRefCount(), 2);
    EXPECT_EQ(cube->getRefCount(), 1);

    // The manager's references go with it; the callers' keep their textures.
    DeathLog deaths;
    // The log notes the name of a watched texture when it dies. One texture with a second owner
    // and one without are watched, to tell the two cases apart.
    deaths.watch(*flat);
    deaths.watch(*cube);
    manager.releaseAll();
    EXPECT_TRUE(manager.getTextures2D().empty());
    EXPECT_TRUE(manager.getTexturesCube().empty());
    // Only the cube dies, since the manager held its last reference. The 2D texture drops from 2
    // to 1 and stays valid for the calls below.
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"cube"});
    EXPECT_EQ(flat->getRefCount(), 1);
    // Gives back the creation reference that the test kept. The qualified call names the
    // NamedObject release directly and bypasses virtual dispatch.
    flat->NamedObject::release();
    volume->NamedObject::release();
}

TEST_F(TextureManagerTest, AddTextureRefusesNullAndUnknownKinds) {
    TextureManager manager;
    EXPECT_FALSE(manager.addTexture(nullptr));
    auto* other = new OtherTexture();
    EXPECT_FALSE(manager.addTexture(other));
    // A refused texture gains no reference, so the test still owns it and has to release it at the
    // end.
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_TRUE(manager.getTextures2D().empty());
    EXPECT_TRUE(manager.getTextures3D().empty());
    EXPECT_TRUE(manager.getTexturesCube().empty());
    other->release();
}

TEST_F(TextureManagerTest, AddTextureDoesNotLookForDuplicates) {
    TextureManager manager;
    // Both textures enter the list under one name. A lookup walks in the order of adding, so the
    // second is hidden behind the first until the first is gone.
    Texture2D* first = add<Texture2D>(manager, L"same");
    add<Texture2D>(manager, L"same");
    EXPECT_EQ(manager.getTextures2D().size(), 2u);
    Texture2D* found = nullptr;
    ASSERT_TRUE(manager.findTexture2D(L"same", found));
    EXPECT_EQ(found, first);
}

TEST_F(TextureManagerTest, FindsByExactName) {
    TextureManager manager;
    Texture2D* button = add<Texture2D>(manager, L"Button");
    Texture3D* fog = add<Texture3D>(manager, L"Fog");
    TextureCube* sky = add<TextureCube>(manager, L"Sky");
    // The same name as a cube and as a 2D texture: the 2D one is found first.
    add<TextureCube>(manager, L"Button");

    struct Case {
        std::wstring name;
        BaseTexture* any;
    };
    // The misses differ from a stored name by one detail each: "button" in case, "Butto" by a
    // missing letter, "Button " by a trailing space. The empty name matches nothing either, so
    // only a whole, case-sensitive match counts.
    const Case cases[] = {
        {L"Button", button}, {L"Fog", fog},         {L"Sky", sky},  {L"button", nullptr},
        {L"Butto", nullptr}, {L"Button ", nullptr}, {L"", nullptr},
    };
    for (const Case& c : cases) {
        // Narrowing character by character is enough here because the names are plain ASCII and
        // the text only labels a failure.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(manager.findTexture(c.name), c.any);
    }

    // A non-null marker that is never dereferenced. If a failed lookup wrote null, or anything
    // else, to its output, the comparison below would show it.
    Texture2D* sentinel2D = reinterpret_cast<Texture2D*>(&manager);
    Texture2D* out2D = sentinel2D;
    // "Sky" exists only as a cube, so the 2D lookup fails and leaves the caller's variable as it
    // was.
    EXPECT_FALSE(manager.findTexture2D(L"Sky", out2D));
    EXPECT_EQ(out2D, sentinel2D);
    EXPECT_TRUE(manager.findTexture2D(L"Button", out2D));
    EXPECT_EQ(out2D, button);

    Texture3D* out3D = nullptr;
    // "Button" exists as a 2D texture and as a cube, but a typed lookup does not fall back to
    // other kinds.
    EXPECT_FALSE(manager.findTexture3D(L"Button", out3D));
    EXPECT_EQ(out3D, nullptr);
    EXPECT_TRUE(manager.findTexture3D(L"Fog", out3D));
    EXPECT_EQ(out3D, fog);

    TextureCube* outCube = nullptr;
    EXPECT_TRUE(manager.findTextureCube(L"Sky", outCube));
    EXPECT_EQ(outCube, sky);
    // This form returns the pointer itself, and null when no cube has the name, even if a volume
    // does.
    EXPECT_EQ(manager.getTextureCube(L"Sky"), sky);
    EXPECT_EQ(manager.getTextureCube(L"Fog"), nullptr);
    // Lookups take no reference.
    EXPECT_EQ(button->getRefCount(), 1);
}

TEST_F(TextureManagerTest, FindsTexturesWhoseNameContainsAText) {
    TextureManager manager;
    Texture2D* cardAce = add<Texture2D>(manager, L"card_ace");
    Texture2D* back = add<Texture2D>(manager, L"back");
    Texture2D* cardKing = add<Texture2D>(manager, L"card_king");
    add<TextureCube>(manager, L"card_cube");

    // Matches come back in list order. The cube "card_cube" contains the text too but is left out,
    // as only the 2D list is searched.
    EXPECT_EQ(manager.findTextures2DContaining(L"card"), (std::vector<Texture2D*>{cardAce, cardKing}));
    // Every name contains the empty text, so the whole 2D list comes back, unlike the exact
    // lookup, where an empty name finds nothing.
    EXPECT_EQ(manager.findTextures2DContaining(L""), (std::vector<Texture2D*>{cardAce, back, cardKing}));
    EXPECT_TRUE(manager.findTextures2DContaining(L"CARD").empty());
    // The text may stand anywhere in the name: last in "back", in the middle of "card_king".
    EXPECT_EQ(manager.findTextures2DContaining(L"k"), (std::vector<Texture2D*>{back, cardKing}));
}

TEST_F(TextureManagerTest, ReleasesTwoDimensionalThenVolumeThenCube) {
    DeathLog deaths;
    {
        // The inner block destroys the manager while the log is still alive. The log has to
        // outlive the textures it watches, because it is written to as they die.
        TextureManager manager;
        // The textures are added in mixed order, the cube first, so the expected result can only
        // come from releasing kind by kind. Within the 2D list the order of adding holds: flat1
        // before flat2.
        deaths.watch(*add<TextureCube>(manager, L"cube"));
        deaths.watch(*add<Texture2D>(manager, L"flat1"));
        deaths.watch(*add<Texture3D>(manager, L"volume"));
        deaths.watch(*add<Texture2D>(manager, L"flat2"));
    }
    EXPECT_EQ(deaths.names, (std::vector<std::wstring>{L"flat1", L"flat2", L"volume", L"cube"}));
}

// A picture shown once is dropped by name: the first 2D texture of exactly
// that name leaves the list and dies unless someone else holds it; a volume
// or cube of the name, and other 2D textures, stay.
TEST_F(TextureManagerTest, ReleasesOneTwoDimensionalTextureByName) {
    TextureManager manager;
    DeathLog deaths;
    // Two 2D textures and a volume share the name, so each call below has a wrong candidate it
    // could take.
    Texture2D* splash = add<Texture2D>(manager, L"splash");
    Texture2D* second = add<Texture2D>(manager, L"splash");
    Texture2D* kept = add<Texture2D>(manager, L"kept");
    Texture3D* volume = add<Texture3D>(manager, L"splash");
    deaths.watch(*splash);
    deaths.watch(*kept);

    EXPECT_TRUE(manager.releaseTexture2D(L"splash"));
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"splash"});
    // The second "splash" moves up to the front and is now the one that a lookup or release by
    // this name reaches.
    EXPECT_EQ(manager.getTextures2D(), (std::vector<Texture2D*>{second, kept}));
    EXPECT_EQ(manager.getTextures3D(), std::vector<Texture3D*>{volume});

    // Held elsewhere, it lives on outside the list.
    second->addRef();
    // The added reference makes the count 2. The manager gives up one, leaving the 1 that is
    // checked and released below.
    EXPECT_TRUE(manager.releaseTexture2D(L"splash"));
    Texture2D* found = nullptr;
    EXPECT_FALSE(manager.findTexture2D(L"splash", found));
    EXPECT_EQ(second->getRefCount(), 1);
    second->NamedObject::release();

    // No 2D "splash" is left, and the volume of that name does not count. "Kept" differs from
    // "kept" in case, so the last texture stays.
    for (const wchar_t* name : {L"splash", L"Kept", L""}) EXPECT_FALSE(manager.releaseTexture2D(name));
    EXPECT_EQ(manager.getTextures2D(), std::vector<Texture2D*>{kept});
}

TEST_F(TextureManagerTest, ProcessWideManagerLivesUntilReset) {
    TextureManager* global = TextureManager::getInstance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(TextureManager::getInstance(), global);
    DeathLog deaths;
    deaths.watch(*add<Texture2D>(*global, L"kept"));
    // Destroys the shared manager together with its textures, so the pointer in global must not be
    // used after this. The next getInstance call starts with an empty list.
    TextureManager::resetForTests();
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"kept"});
    EXPECT_TRUE(TextureManager::getInstance()->getTextures2D().empty());
}

class SuspendedLoadTest : public TextureManagerTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: it resets the texture defaults and would wipe out the
        // flag set on the next line.
        TextureManagerTest::SetUp();
        Orvo::TextureDefaults::get().suspendOnLoad = true;
        // The two pictures differ in size, 8 x 4 and 2 x 2, so a texture's width tells which file
        // it was loaded from.
        files.write("red.png", 8, 4, 0xFFFF0000u);
        files.write("blue.png", 2, 2, 0xFF0000FFu);
    }
    resourcetest::TextureFiles files;
};

TEST_F(SuspendedLoadTest, LoadsDescriptionsWithoutBuildingTheirDeviceData) {
    // Mixes textures that load with ones that cannot. The cube and the volume name a missing file,
    // so both of their lists must end up empty.
    Orvo::XMLNode description = parse(
        LR"(<TEXTURES>
        <TEXTUR2D NAME="red"> <FILE FILENAME="red.png"/>
            <TEX_PART NAME="red_part" L="1" T="1" W="4" H="2"/>
        </TEXTUR2D>
        <TEXTURCUBE NAME="sky"> <FILE FILENAME="missing.dds"/> </TEXTURCUBE>
        <TEXTUR3D NAME="fog"> <FILE FILENAME="missing.dds"/> </TEXTUR3D>
        <TEXTUR2D NAME="nofile"> <TEX_PART NAME="nofile_part" L="0" T="0" W="1" H="1"/> </TEXTUR2D>
        <TEXTUR2D NAME="missing"> <FILE FILENAME="missing.png"/> </TEXTUR2D>
        <TEXTUR2D> <FILE FILENAME="blue.png"/> </TEXTUR2D>
        <TEXTUR2D> <FILE FILENAME="blue.png"/> </TEXTUR2D>
    </TEXTURES>)");
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());

    // Failed textures (no FILE, missing file) are dropped with their parts;
    // textures without NAME are named by their ids and all loaded.
    const std::vector<Texture2D*>& list = manager.getTextures2D();
    // The four are red, its part and the two without a name. The check is fatal because the lines
    // below index the list.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->getName(), L"red");
    EXPECT_EQ(list[1]->getName(), L"red_part");
    // Both unnamed textures use the same file, yet their ids give them different names, so the
    // second is not skipped as already known.
    EXPECT_EQ(list[2]->getName(), std::to_wstring(list[2]->getID()));
    EXPECT_EQ(list[3]->getName(), std::to_wstring(list[3]->getID()));
    EXPECT_TRUE(manager.getTextures3D().empty());
    EXPECT_TRUE(manager.getTexturesCube().empty());

    Texture2D* red = list[0];
    Texture2D* part = list[1];
    // The manager holds the only reference besides the part's on its parent.
    EXPECT_EQ(red->getRefCount(), 2);
    EXPECT_EQ(part->getRefCount(), 1);
    EXPECT_EQ(part->getParent(), red);
    // Size and rectangle answer from the image information alone.
    for (Texture2D* texture : list) {
        // A suspended texture still counts as loaded, although it has no device data.
        // peekD3DTexture only looks and does not build, so it can be used to check this.
        EXPECT_TRUE(texture->isSuspended());
        EXPECT_TRUE(texture->isLoaded());
        EXPECT_EQ(texture->peekD3DTexture(), nullptr);
    }
    EXPECT_EQ(red->getWidth(), 8u);
    EXPECT_EQ(red->getHeight(), 4u);
    EXPECT_EQ(red->getRect(), (Orvo::TexRect{0, 0, 8, 4}));
    // L=1 and W=4 give right = 5, T=1 and H=2 give bottom = 3.
    EXPECT_EQ(part->getRect(), (Orvo::TexRect{1, 1, 5, 3}));
    // Checked again after the size questions, because asking for a size could have resumed the
    // textures.
    EXPECT_TRUE(red->isSuspended());
    EXPECT_TRUE(part->isSuspended());
}

TEST_F(SuspendedLoadTest, KnownNamesAreSkippedWithTheirParts) {
    const std::wstring text =
        LR"(<TEXTURES>
        <TEXTUR2D NAME="red"> <FILE FILENAME="red.png"/> <TEX_PART NAME="left" L="0" T="0" W="4" H="4"/> </TEXTUR2D>
        <TEXTUR2D NAME="blue"> <FILE FILENAME="blue.png"/> </TEXTUR2D>
    </TEXTURES>)";
    Orvo::XMLNode description = parse(text);
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    ASSERT_EQ(names2D(manager), (std::vector<std::wstring>{L"red", L"left", L"blue"}));
    // A copy, so that the second load is compared with the old contents and not with the list
    // itself.
    const std::vector<Texture2D*> before = manager.getTextures2D();

    manager.loadTextures(description, Orvo::TextureSizeLimits());
    // The pointers are compared, not the names, so replacing a texture by a new one of the same
    // name would fail here as well.
    EXPECT_EQ(manager.getTextures2D(), before);

    // A new part under a known texture is skipped too; a known part name
    // under a new texture is not added again.
    Orvo::XMLNode more = parse(
        LR"(<TEXTURES>
        <TEXTUR2D NAME="red"> <FILE FILENAME="blue.png"/> <TEX_PART NAME="right" L="4" T="0" W="4" H="4"/> </TEXTUR2D>
        <TEXTUR2D NAME="green"> <FILE FILENAME="blue.png"/>
            <TEX_PART NAME="left" L="0" T="0" W="1" H="1"/> <TEX_PART NAME="green_part" L="0" T="0" W="1" H="1"/>
        </TEXTUR2D>
    </TEXTURES>)");
    manager.loadTextures(more, Orvo::TextureSizeLimits());
    // Only "green" and "green_part" are new. "right" is missing because its parent "red" was
    // skipped as a whole, and "left" appears once, still as the part of "red".
    EXPECT_EQ(names2D(manager), (std::vector<std::wstring>{L"red", L"left", L"blue", L"green", L"green_part"}));
    Texture2D* red = nullptr;
    ASSERT_TRUE(manager.findTexture2D(L"red", red));
    // Width 8 comes from red.png. Had the second description replaced the texture, blue.png would
    // have made it 2.
    EXPECT_EQ(red->getWidth(), 8u);
}

TEST(TexInitParamsTest, WritesItsDefaultsInTheStoredOrder) {
    Orvo::TexInitParams params;
    Orvo::XMLNode node(L"TEXINITPARAMS");
    EXPECT_TRUE(params.writeConfig(&node));
    // The attributes are compared by position, so their order is part of the stored format.
    // 4294967295 is 0xFFFFFFFF, the default start tick, which apply takes as a request for the
    // system tick count.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"SUSPEND_ON_TEX_CREATE", L"0"},     {L"SUSPEND_ON_TEX_LOAD", L"0"},
        {L"OVERRIDE_AUTO_SUSPEND", L"0"},     {L"OVERRIDE_AUTO_SUSPEND_TIME", L"5000"},
        {L"ACTUAL_TICKCOUNT", L"4294967295"},
    };
    ASSERT_EQ(node.attributes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node.attributes[i]->name, expected[i].first);
        EXPECT_EQ(node.attributes[i]->getValue(), expected[i].second);
    }

    // What was written reads back unchanged.
    Orvo::TexInitParams changed;
    // Every value but suspendOnCreate is changed from its default. Leaving that one alone shows
    // whether the two suspend flags get mixed up on the way through the node.
    changed.suspendOnLoad = true;
    changed.autoSuspend = true;
    changed.autoSuspendTime = 1234;
    changed.startTick = 0;
    Orvo::XMLNode written(L"TEXINITPARAMS");
    changed.writeConfig(&written);
    Orvo::TexInitParams read;
    read.readConfig(&written);
    EXPECT_TRUE(read.suspendOnLoad);
    EXPECT_FALSE(read.suspendOnCreate);
    EXPECT_TRUE(read.autoSuspend);
    EXPECT_EQ(read.autoSuspendTime, 1234u);
    EXPECT_EQ(read.startTick, 0u);
}

}  // namespace
