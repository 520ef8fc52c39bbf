/*
 * Builds trees of parameters from XML nodes and evaluates them at a point (u, v). createParameter
 * picks a class by TYPE, and the constructors of combiners and RANGE call it again for nested
 * nodes, so a tree grows by recursion. Evaluation runs from the root down: a node asks its
 * children, joins their values and applies its own inversion last, except RANGE, which inverts the
 * child's value before mapping it. HEIGHT and NORMAL look their terrain up by name at evaluation,
 * through one lookup shared by the whole process. LayerParameter owns finished trees as raw
 * pointers, one slot per layer.
 */
#include "engine/scene/parameter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_registry.h"
#include "engine/scene/value_noise.h"
#include "platform/math/color.h"
#include "platform/os/clock.h"

namespace Orvo {

using platform::math::Vector4;

namespace {

// The numbers of a blank-separated list attribute; empty when absent.
std::vector<float> parameterList(const XMLNode& node, const wchar_t* key) {
    std::vector<float> numbers;
    const XMLAttribute* attribute = node.findAttribute(key);
    // Callers can't tell an absent attribute from an empty one; they test the size and keep their
    // defaults for numbers not given.
    if (!attribute) return numbers;
    for (const std::wstring& word : splitAtBlanks(attribute->copyValue()))
        numbers.push_back(XMLProperty(word).getFloat());
    return numbers;
}

void parameterFlag(const XMLNode& node, const wchar_t* key, bool& target) { readAttributeFlag(node, key, target); }

std::wstring parameterText(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->copyValue() : std::wstring();
}

// b is an optional second spelling; it is tested first because comparing a wstring with a null
// pointer is undefined.
bool parameterTypeIs(const std::wstring& type, const wchar_t* a, const wchar_t* b = nullptr) {
    return type == a || (b && type == b);
}

// A local static is built on first use, so the lookup is ready even for a call made during static
// initialization. Replacing it takes no lock, so it must not be set while another thread
// evaluates.
TerrainLookup& terrainLookup() {
    static TerrainLookup lookup;
    return lookup;
}

}  // namespace

// --- base -------------------------------------------------------------------

Vector4 Parameter::evaluate4(float u, float v) const {
    // evaluate has already applied INVERT; a further inv here would cancel it.
    const float value = evaluate(u, v);
    return {value, value, value, value};
}

// Inverts each component by itself, w included: (0.2, 1, 0, 0.5) becomes (0.8, 0, 1, 0.5).
Vector4 Parameter::inv(const Vector4& value) const { return {inv(value.x), inv(value.y), inv(value.z), inv(value.w)}; }

void Parameter::readBase(const XMLNode& node) { parameterFlag(node, L"INVERT", invert); }

// Never returns null, so callers store the result unchecked. TYPE is compared exactly, case
// included: "mul" would give a constant, not a product.
std::unique_ptr<Parameter> createParameter(const XMLNode& node) {
    const std::wstring type = parameterText(node, L"TYPE");
    std::unique_ptr<Parameter> parameter;
    if (parameterTypeIs(type, L"MUL"))
        parameter = std::make_unique<ParameterMUL>(node);
    else if (parameterTypeIs(type, L"STATIC"))
        parameter = std::make_unique<ParameterStatic>(node);
    else if (parameterTypeIs(type, L"DIST"))
        parameter = std::make_unique<ParameterDist>(node);
    else if (parameterTypeIs(type, L"HEIGHT"))
        parameter = std::make_unique<ParameterHeight>(node);
    else if (parameterTypeIs(type, L"NORMAL"))
        parameter = std::make_unique<ParameterNormal>(node);
    else if (parameterTypeIs(type, L"MAX", L"OR"))
        parameter = std::make_unique<ParameterMAX>(node);
    else if (parameterTypeIs(type, L"MIN", L"AND"))
        parameter = std::make_unique<ParameterMIN>(node);
    else if (parameterTypeIs(type, L"ADD", L"SUM"))
        parameter = std::make_unique<ParameterSUM>(node);
    else if (parameterTypeIs(type, L"MAP"))
        parameter = std::make_unique<ParameterMap>(node);
    else if (parameterTypeIs(type, L"PERLIN"))
        parameter = std::make_unique<ParameterPerlin>(node);
    else if (parameterTypeIs(type, L"RANGE"))
        parameter = std::make_unique<ParameterRANGE>(node);
    else
        parameter = std::make_unique<ParameterStatic>(node);
    return parameter;
}

// --- leaves -----------------------------------------------------------------

ParameterStatic::ParameterStatic(const XMLNode& node) {
    readBase(node);
    // VALUE feeds only evaluate and VECTOR only evaluate4. A node with VALUE 0.7 and no VECTOR
    // gives 0.7 as a scalar but (0, 0, 0, 0) as a vector, before inversion.
    readAttribute(node, L"VALUE", value);
    const std::vector<float> list = parameterList(node, L"VECTOR");
    float* components[4] = {&vector.x, &vector.y, &vector.z, &vector.w};
    for (std::size_t i = 0; i < list.size() && i < 4; ++i) *components[i] = list[i];
}

float ParameterStatic::evaluate(float, float) const { return inv(value); }

Vector4 ParameterStatic::evaluate4(float, float) const { return inv(vector); }

std::unique_ptr<Parameter> ParameterStatic::clone() const { return std::make_unique<ParameterStatic>(*this); }

ParameterDist::ParameterDist(const XMLNode& node) {
    readBase(node);
    // A list of one number sets x and leaves y at its default: FALLOFF "0.1" gives (0.1, 0.5).
    auto readPair = [&node](const wchar_t* key, platform::math::Vector2& target) {
        const std::vector<float> list = parameterList(node, key);
        if (!list.empty()) target.x = list[0];
        if (list.size() > 1) target.y = list[1];
    };
    readPair(L"CENTER", centre);
    readPair(L"FALLOFF", falloff);
    readPair(L"VALUE", value);
}

float ParameterDist::evaluate(float u, float v) const {
    const float d = std::sqrt((centre.x - u) * (centre.x - u) + (centre.y - v) * (centre.y - v));
    // t is 1 at distance falloff.x and 0 at falloff.y. With falloff (0, 0.5) and value (1, 0), a
    // point at d = 0.25 has span -0.5, t = -0.25 / -0.5 = 0.5 and the result 0.5.
    const float span = falloff.x - falloff.y;
    // Both falloff distances equal: a hard edge there instead of 0/0.
    float t = span != 0.0f ? (d - falloff.y) / span : (d < falloff.y ? 1.0f : 0.0f);
    // Keeps the value flat beyond both falloff distances instead of extrapolating the blend.
    t = std::clamp(t, 0.0f, 1.0f);
    return inv(value.y + (value.x - value.y) * t);
}

std::unique_ptr<Parameter> ParameterDist::clone() const { return std::make_unique<ParameterDist>(*this); }

void setParameterTerrainLookup(TerrainLookup lookup) { terrainLookup() = std::move(lookup); }

HeightMap* findParameterTerrain(const std::wstring& name) {
    // A lookup that has been set decides alone: when it returns null, the engine's objects are not
    // tried.
    if (terrainLookup()) return terrainLookup()(name);
    // Without an engine there is no terrain to find (and none is made here).
    ObjektRegistry* objekte = engineObjekte();
    BaseObjekt* object = objekte ? objekte->get(name) : nullptr;
    // The cast yields null both for an unknown name and for an object that is not a terrain. The
    // registry's get adds no reference, so the pointer is meant for immediate use, not for
    // keeping.
    return dynamic_cast<HeightMap*>(object);
}

void ParameterBand::readBand(const XMLNode& node) {
    readBase(node);
    readAttribute(node, L"MIN", min);
    readAttribute(node, L"MAX", max);
    readAttribute(node, L"TRANSITION", transition);
    // Only the name is kept. As the terrain is looked up at each evaluation, it may be created
    // after this parameter or be destroyed before it.
    terrainName = parameterText(node, L"HEIGHTMAP");
}

float ParameterBand::evaluate(float u, float v) const {
    HeightMap* terrain = findParameterTerrain(terrainName);
    // A missing terrain counts as outside the band, which gives 0, or 1 with INVERT.
    if (!terrain) return inv(0.0f);
    const float h = measure(*terrain, u, v);
    float l = 1.0f;
    // The limits themselves are outside. With min 10, max 50 and transition 5, h = 12 gives 2 / 5
    // = 0.4, h = 30 gives 1 and h = 48 gives 0.4 again. Testing the limits first leaves h - min
    // and max - h positive below, so a transition of 0 never reaches a division.
    if (h <= min || h >= max)
        l = 0.0f;
    else if (transition > h - min)
        l = (h - min) / transition;
    else if (transition > max - h)
        l = (max - h) / transition;
    return inv(l);
}

float ParameterHeight::measure(HeightMap& terrain, float u, float v) const { return terrain.getHeight({u, v}); }

std::unique_ptr<Parameter> ParameterHeight::clone() const { return std::make_unique<ParameterHeight>(*this); }

float ParameterNormal::measure(HeightMap& terrain, float u, float v) const {
    // Starts straight up, so the slope reads as 0 degrees if the call writes no normal.
    platform::math::Vector3 normal{0.0f, 1.0f, 0.0f};
    terrain.getNormal(normal, {u, v}, true);
    // The angle to the vertical, from 0 to 90 degrees: normal.y = 0.5 gives 60. fabs treats a
    // downward normal like an upward one, and min stops a length slightly above 1 from rounding,
    // for which acos would return NaN.
    return std::acos(std::min(std::fabs(normal.y), 1.0f)) * 57.2957764f;
}

std::unique_ptr<Parameter> ParameterNormal::clone() const { return std::make_unique<ParameterNormal>(*this); }

// --- combiners --------------------------------------------------------------

ParameterCombiner::~ParameterCombiner() = default;

// The clone methods of the combiners end up here. unique_ptr can't be copied, so each child clones
// itself and the new tree shares no node with the old one.
ParameterCombiner::ParameterCombiner(const ParameterCombiner& other) : Parameter(other) {
    for (const auto& child : other.children) children.push_back(child->clone());
}

void ParameterCombiner::readChildren(const XMLNode& node) {
    readBase(node);
    // Takes direct children only, in document order; elements of other names are skipped.
    for (const auto& child : node.children)
        if (child->name == L"PARAMETER") children.push_back(createParameter(*child));
}

void ParameterCombiner::addChild(std::unique_ptr<Parameter> child) {
    // combine and evaluate4 dereference children without a test, so a null must never enter the
    // list.
    if (child) children.push_back(std::move(child));
}

// Returns the value before this node's own inversion, so that SUM can clamp in between; the
// evaluate methods apply inv afterwards.
float ParameterCombiner::combine(float u, float v) const {
    if (children.empty()) return empty();
    // Folding starts from the first child, not from empty(): the maximum of -2 and -1 is then -1,
    // where a start at 0 would give 0.
    float result = children.front()->evaluate(u, v);
    for (std::size_t i = 1; i < children.size(); ++i) result = fold(result, children[i]->evaluate(u, v));
    return result;
}

Vector4 ParameterCombiner::evaluate4(float u, float v) const {
    // The scalar path gives empty() already inverted, so this must return before the inv at the
    // end.
    if (children.empty()) return Parameter::evaluate4(u, v);
    Vector4 result = children.front()->evaluate4(u, v);
    for (std::size_t i = 1; i < children.size(); ++i) {
        const Vector4 next = children[i]->evaluate4(u, v);
        result = {fold(result.x, next.x), fold(result.y, next.y), fold(result.z, next.z), fold(result.w, next.w)};
    }
    return inv(result);
}

std::unique_ptr<Parameter> ParameterMAX::clone() const { return std::make_unique<ParameterMAX>(*this); }
std::unique_ptr<Parameter> ParameterMIN::clone() const { return std::make_unique<ParameterMIN>(*this); }
std::unique_ptr<Parameter> ParameterMUL::clone() const { return std::make_unique<ParameterMUL>(*this); }

ParameterSUM::ParameterSUM(const XMLNode& node) {
    readChildren(node);
    parameterFlag(node, L"CLAMP", clamp);
}

// Clamping comes before inversion. Children of 0.8 and 0.7 add up to 1.5; with CLAMP and INVERT
// that gives 1 - 1 = 0, without CLAMP -0.5.
float ParameterSUM::evaluate(float u, float v) const {
    float sum = combine(u, v);
    if (clamp) sum = std::clamp(sum, 0.0f, 1.0f);
    return inv(sum);
}

std::unique_ptr<Parameter> ParameterSUM::clone() const { return std::make_unique<ParameterSUM>(*this); }

ParameterRANGE::ParameterRANGE(const XMLNode& node) {
    readBase(node);
    // RANGE works on a single child; further PARAMETER nodes are not read.
    if (const XMLNode* first = node.getChild(L"PARAMETER")) child = createParameter(*first);
    auto readSpread = [&node](const wchar_t* key, float(&target)[4]) {
        const std::vector<float> list = parameterList(node, key);
        // Each number overwrites its own component and those after it: "2 5" first gives (2, 2, 2,
        // 2), then (2, 5, 5, 5). Without a list the defaults stay.
        for (std::size_t item = 0; item < list.size() && item < 4; ++item)
            for (std::size_t component = item; component < 4; ++component) target[component] = list[item];
    };
    readSpread(L"MIN", min);
    readSpread(L"MAX", max);
    parameterFlag(node, L"CLAMP", clamp);
}

// Written by hand because child has to be cloned. A field added to the class must be copied here
// too, or clones lose it.
ParameterRANGE::ParameterRANGE(const ParameterRANGE& other)
    : Parameter(other), child(other.child ? other.child->clone() : nullptr), clamp(other.clamp) {
    std::copy(std::begin(other.min), std::end(other.min), min);
    std::copy(std::begin(other.max), std::end(other.max), max);
}

// For c = 0.3 and the range 0.5 to 1, clamping gives 0.5 and mapping 0.5 + 0.5 * 0.3 = 0.65.
// Mapping does not limit c: 1.5 on 0 to 10 gives 15.
float ParameterRANGE::map(float c, int i) const {
    if (clamp) return std::max(std::min(c, max[i]), min[i]);
    return min[i] + (max[i] - min[i]) * c;
}

float ParameterRANGE::evaluate(float u, float v) const {
    // Without a child the result is what mapping would give for a child value of 0: min, or max
    // once inverted.
    if (!child) return invert ? max[0] : min[0];
    // Inverting before the mapping keeps the result within the range: a child value of 0.25 on 10
    // to 20 with INVERT becomes 0.75, then 17.5.
    return map(inv(child->evaluate(u, v)), 0);
}

Vector4 ParameterRANGE::evaluate4(float u, float v) const {
    if (!child) return invert ? Vector4(max[0], max[1], max[2], max[3]) : Vector4(min[0], min[1], min[2], min[3]);
    const Vector4 c = inv(child->evaluate4(u, v));
    return {map(c.x, 0), map(c.y, 1), map(c.z, 2), map(c.w, 3)};
}

std::unique_ptr<Parameter> ParameterRANGE::clone() const { return std::make_unique<ParameterRANGE>(*this); }

// --- MAP --------------------------------------------------------------------

ParameterMap::HeldTexture::HeldTexture(Ref<Texture2D> held) : texture(std::move(held)) {
    if (!texture) return;
    platform::gfx::LockedRect rect;
    // Locked once and held, so that sampling needs no lock per point. If it fails, the texture is
    // kept but locked stays false, and hasTexture then reports none.
    locked = texture->lockRect(0, rect, texture->getRect(), 0);
    if (!locked)
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Parameter MAP: texture " + texture->getName() + L" cannot be locked\n");
}

ParameterMap::HeldTexture::~HeldTexture() {
    // Unlocks only what was locked. The body runs before the members are destroyed, so the
    // reference still holds the texture here.
    if (texture && locked) texture->unlockRect(0);
}

ParameterMap::ParameterMap(const XMLNode& node) {
    readBase(node);
    if (const XMLNode* textures = node.getChild(L"TEXTUREN")) {
        // The manager ends with this block; the Ref inside HeldTexture is what keeps the chosen
        // texture for the parameter.
        TextureManager temporary;
        temporary.loadTextures(const_cast<XMLNode&>(*textures), TextureSizeLimits());
        Texture2D* found = nullptr;
        if (temporary.findTexture2D(parameterText(node, L"TEXTUR"), found) && found)
            texture_ = std::make_shared<HeldTexture>(Ref<Texture2D>(found));
    }
    if (const XMLAttribute* channel = node.findAttribute(L"CHANNEL")) readChannels(channel->copyValue());
    // Read after the attribute, so a CHANNEL element replaces its mask. An element without values
    // sets the mask to 0, and the scalar form then has no channel to average.
    if (const XMLNode* channel = node.getChild(L"CHANNEL")) {
        std::wstring letters;
        for (uint32_t i = 0; i < channel->getValueCount(); ++i) letters += channel->getValue(i)->copyValue() + L" ";
        readChannels(letters);
    }
    const std::wstring mode = parameterText(node, L"INTERPOLATION");
    if (mode == L"LINEAR")
        interpolation = 1;
    else if (mode == L"CATMULL")
        interpolation = 2;
    readAttribute(node, L"VEC_FAKTOR", vecFaktor);
    readAttribute(node, L"VEC_OFFSET", vecOffset);
}

ParameterMap::ParameterMap(const std::wstring& fileName) {
    Ref<Texture2D> loaded = makeRef<Texture2D>();
    if (loaded->loadFromFile(fileName, TextureSizeLimits(), Texture2DCreateParams()))
        texture_ = std::make_shared<HeldTexture>(std::move(loaded));
    else
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Parameter MAP: image " + fileName + L" not loaded\n");
}

// Only capital A, R, G and B count; other characters, such as the blanks joined in above, are
// passed over. A repeated letter sets the same bit again, so "RRG" gives mask 2 | 4 = 6 and two
// channels.
void ParameterMap::readChannels(const std::wstring& letters) {
    uint32_t mask = 0;
    for (wchar_t letter : letters) {
        if (letter == L'A')
            mask |= CHANNEL_A;
        else if (letter == L'R')
            mask |= CHANNEL_R;
        else if (letter == L'G')
            mask |= CHANNEL_G;
        else if (letter == L'B')
            mask |= CHANNEL_B;
    }
    setChannels(mask);
}

// Mask and count have to change together, since evaluate sums by the mask and divides by the
// count.
void ParameterMap::setChannels(uint32_t mask) {
    channelMask = mask;
    channelCount = 0;
    for (uint32_t bit : {CHANNEL_A, CHANNEL_R, CHANNEL_G, CHANNEL_B})
        if (mask & bit) ++channelCount;
}

// On false rgba is left unwritten and must not be read. Alpha sits at index 3 here although its
// channel bit is the lowest.
bool ParameterMap::sample(float u, float v, float (&rgba)[4]) const {
    if (!hasTexture()) return false;
    platform::math::Color colour;
    if (!texture_->texture->samplePixel(colour, u, v, interpolation)) return false;
    rgba[0] = colour.r;
    rgba[1] = colour.g;
    rgba[2] = colour.b;
    rgba[3] = colour.a;
    return true;
}

float ParameterMap::evaluate(float u, float v) const {
    float rgba[4];
    // No channel named: nothing to average.
    if (channelCount == 0 || !sample(u, v, rgba)) return inv(0.0f);
    // The mean of the chosen channels: R = 0.2 and G = 0.6 with mask 6 give 0.8 / 2 = 0.4.
    float sum = 0.0f;
    if (channelMask & CHANNEL_A) sum += rgba[3];
    if (channelMask & CHANNEL_R) sum += rgba[0];
    if (channelMask & CHANNEL_G) sum += rgba[1];
    if (channelMask & CHANNEL_B) sum += rgba[2];
    return inv(sum / static_cast<float>(channelCount));
}

Vector4 ParameterMap::evaluate4(float u, float v) const {
    float rgba[4];
    // Without a sample the scalar form's value fills the four components, with no factor or offset
    // applied.
    if (!sample(u, v, rgba)) return Parameter::evaluate4(u, v);
    // The channel mask plays no part here. The default factor 2 and offset -1 spread 0 to 1 over
    // -1 to 1: 0.75 becomes 0.5. Inversion comes first, so with INVERT it is 0.25 and then -0.5.
    auto component = [this](float c) { return vecOffset + vecFaktor * inv(c); };
    return {component(rgba[0]), component(rgba[1]), component(rgba[2]), component(rgba[3])};
}

// The copy constructor is private, which make_unique cannot reach; hence the plain new.
std::unique_ptr<Parameter> ParameterMap::clone() const { return std::unique_ptr<Parameter>(new ParameterMap(*this)); }

// --- PERLIN -----------------------------------------------------------------

ParameterPerlin::ParameterPerlin(const XMLNode& node) {
    readBase(node);
    if (const XMLAttribute* attribute = node.findAttribute(L"PERSISTANCE")) persistence = attribute->getDouble();
    readAttribute(node, L"ANZAHL", octaves);
    // The clock only supplies a start value and must come before SEED is read, or it would
    // overwrite the configured one. Without SEED the pattern varies between runs, but a clone
    // copies the seed and so keeps the pattern.
    seed = static_cast<int32_t>(platform::os::tickCount());
    readAttribute(node, L"SEED", seed);
    const std::vector<float> list = parameterList(node, L"SCALE");
    if (!list.empty()) scale.x = list[0];
    if (list.size() > 1) scale.y = list[1];
}

float ParameterPerlin::evaluate(float u, float v) const {
    // A larger scale packs more noise into the unit square: scale.x = 8 spreads u from 0 to 1 over
    // 8 units of noise.
    const double n = perlinNoise2D(double(scale.x * u), double(scale.y * v), persistence, octaves, seed);
    return inv(static_cast<float>(n));
}

std::unique_ptr<Parameter> ParameterPerlin::clone() const { return std::make_unique<ParameterPerlin>(*this); }

// --- layers -----------------------------------------------------------------

LayerParameter::LayerParameter() = default;

// During construction the virtual readConfig resolves to this class's version, even when a derived
// class overrides it.
LayerParameter::LayerParameter(XMLNode& node) : NamedObject(node) { readConfig(node); }

LayerParameter::~LayerParameter() {
    // A tree two layers share goes once.
    std::sort(layers_.begin(), layers_.end());
    // unique drops only neighbouring duplicates, hence the sort. Empty layers shrink to one null,
    // which delete accepts.
    layers_.erase(std::unique(layers_.begin(), layers_.end()), layers_.end());
    for (Parameter* tree : layers_) delete tree;
}

// Adds to the layers already set rather than clearing them; when two nodes name the same layer,
// the later one replaces the earlier.
void LayerParameter::readConfig(XMLNode& node) {
    for (const auto& entry : node.children) {
        const XMLNode& child = *entry;
        if (child.name != L"PARAMETER") continue;
        int32_t layer = 0;
        readAttribute(child, L"LAYER_ID", layer);
        // Tested while still signed: cast to uint32_t, -1 would be 4294967295, and
        // setLayerParameter would drop the tree without a message.
        if (layer < 0 || layer >= MAX_LAYERS) {
            logMessage(
                LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                L"Layer parameter: LAYER_ID " + std::to_wstring(layer) + L" ignored " + child.describeSource() + L"\n");
            continue;
        }
        setLayerParameter(createParameter(child).release(), static_cast<uint32_t>(layer));
    }
}

// The layer keeps ownership: callers must not delete the tree, and the pointer ends when the layer
// is given another one.
Parameter* LayerParameter::getLayerParameter(uint32_t layer) const {
    return layer < layers_.size() ? layers_[layer] : nullptr;
}

void LayerParameter::setLayerParameter(Parameter* tree, uint32_t layer) {
    if (layer >= static_cast<uint32_t>(MAX_LAYERS)) {
        // Ownership passes even when the layer is refused, so the caller must not use the tree
        // afterwards.
        delete tree;
        return;
    }
    if (layer >= layers_.size()) {
        // Skipped layers become null: setting layer 5 on an empty list makes six entries.
        layers_.resize(layer + 1, nullptr);
    } else if (Parameter* old = layers_[layer]; old && old != tree) {
        // Other slots with the old tree are cleared before it is deleted, or they would point at
        // freed memory. Setting the same tree again skips this branch, which would otherwise
        // destroy the tree about to be stored.
        for (std::size_t i = 0; i < layers_.size(); ++i)
            if (i != layer && layers_[i] == old) layers_[i] = nullptr;
        delete old;
    }
    layers_[layer] = tree;
}

}  // namespace Orvo
