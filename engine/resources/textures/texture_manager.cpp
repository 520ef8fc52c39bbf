/*
 * Keeps the lists of 2D, volume and cube textures, fills them from description nodes and finds
 * their entries by name. A loader skips a name already listed; otherwise it creates a texture,
 * loads it, lets addTexture() take the list's reference and drops its own. The lists thus hold one
 * reference for each entry, and the release methods give it back. Lookups return plain pointers
 * without adding a reference, so a caller that keeps one must add its own.
 */
#include "engine/resources/textures/texture_manager.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_3d.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Function-local statics are destroyed in the reverse order of their completed construction, which
// is what makes the early call below work.
std::unique_ptr<TextureManager>& textureManagerSlot() {
    // Dying textures unhook from the device interface, so its instance slot
    // must be set up first and so torn down after this one at exit.
    D3DInterface::peekInstance();
    static std::unique_ptr<TextureManager> instance;
    return instance;
}

// A node without a NAME is looked up under the empty string.
std::wstring nameAttribute(const XMLNode& node) {
    const XMLAttribute* name = node.findAttribute(L"NAME");
    return name ? name->getValue().str() : std::wstring();
}

// With suspend-on-load the loader only reads the image information; the
// device texture is built on first use.
void suspendIfLoadingSuspended(Texture2D& texture) {
    if (TextureDefaults::get().suspendOnLoad) texture.suspend();
}

// Leaves out untouched when nothing matches.
template <class Texture>
bool findIn(const std::vector<Texture*>& list, const std::wstring& name, Texture*& out) {
    if (Texture* found = findByName(list, name)) {
        out = found;
        return true;
    }
    return false;
}

template <class Texture>
void releaseList(std::vector<Texture*>& list) {
    // Taken out first: a texture's destruction must not see a half-released list.
    std::vector<Texture*> released;
    released.swap(list);
    // The qualified call drops one reference, whereas release(bool) would empty the texture. A
    // texture with other holders stays alive after this.
    for (Texture* texture : released) texture->NamedObject::release();
}

// Volume and cube textures: no limits, no suspension.
template <class Texture>
void loadSimple(TextureManager& manager, XMLNode& node,
                bool (TextureManager::*find)(const std::wstring&, Texture*&) const) {
    Texture* existing = nullptr;
    if ((manager.*find)(nameAttribute(node), existing)) return;
    auto* texture = new Texture();
    // After addTexture() the texture has two references, the list's and the loader's. The release
    // below leaves the list's, or destroys a texture that failed to load.
    if (texture->loadFromConfig(node)) manager.addTexture(texture);
    texture->NamedObject::release();
}

}  // namespace

TextureManager::TextureManager() = default;

TextureManager::~TextureManager() {
    // Templates hold references on the textures: they go first.
    releaseAnimations();
    releaseAll();
}

// Creates the manager on first use, and again on the first call after resetForTests().
TextureManager* TextureManager::getInstance() {
    auto& instance = textureManagerSlot();
    if (!instance) instance = std::make_unique<TextureManager>();
    return instance.get();
}

void TextureManager::resetForTests() { textureManagerSlot().reset(); }

// Three passes load all 2D textures first, then the volumes, then the cubes, whatever their order
// in the node. The limits reach only the 2D textures.
void TextureManager::loadTextures(XMLNode& node, const TextureSizeLimits& limits) {
    for (auto& child : node.children) {
        if (child->name == L"TEXTUR2D") loadTexture2D(*child, limits);
    }
    for (auto& child : node.children) {
        if (child->name == L"TEXTUR3D") loadSimple<Texture3D>(*this, *child, &TextureManager::findTexture3D);
    }
    for (auto& child : node.children) {
        if (child->name == L"TEXTURCUBE") loadSimple<TextureCube>(*this, *child, &TextureManager::findTextureCube);
    }
}

void TextureManager::loadTexture2D(XMLNode& node, const TextureSizeLimits& limits) {
    Texture2D* existing = nullptr;
    // A known name skips the node together with its parts, even new ones.
    if (findTexture2D(nameAttribute(node), existing)) return;
    auto* texture = new Texture2D();
    // Must come before loadFromConfig(), which is to find the texture already suspended.
    suspendIfLoadingSuspended(*texture);
    if (texture->loadFromConfig(node, limits)) {
        addTexture(texture);
        loadParts(node, texture);
    }
    // The loader's own reference; a texture that failed to load dies here.
    texture->NamedObject::release();
}

// Runs only after the parent has loaded. Each part is checked by name on its own, so a known part
// does not stop the ones after it.
void TextureManager::loadParts(XMLNode& node, Texture2D* parent) {
    for (auto& child : node.children) {
        if (child->name != L"TEX_PART") continue;
        Texture2D* existing = nullptr;
        if (findTexture2D(nameAttribute(*child), existing)) continue;
        auto* part = new Texture2D();
        suspendIfLoadingSuspended(*part);
        if (part->loadPart(*child, parent)) addTexture(part);
        part->NamedObject::release();
    }
}

// With noReference the list takes over the caller's reference, which the caller must then not
// release. A null or unknown kind returns false and leaves the count alone. Names are not checked
// for duplicates here; the loaders do that beforehand.
bool TextureManager::addTexture(BaseTexture* texture, bool noReference) {
    if (!texture) return false;
    if (auto* texture2D = dynamic_cast<Texture2D*>(texture)) {
        textures2D_.push_back(texture2D);
    } else if (auto* texture3D = dynamic_cast<Texture3D*>(texture)) {
        textures3D_.push_back(texture3D);
    } else if (auto* cube = dynamic_cast<TextureCube*>(texture)) {
        texturesCube_.push_back(cube);
    } else {
        return false;
    }
    if (!noReference) texture->addRef();
    return true;
}

bool TextureManager::findTexture2D(const std::wstring& name, Texture2D*& out) const {
    return findIn(textures2D_, name, out);
}

bool TextureManager::findTexture3D(const std::wstring& name, Texture3D*& out) const {
    return findIn(textures3D_, name, out);
}

bool TextureManager::findTextureCube(const std::wstring& name, TextureCube*& out) const {
    return findIn(texturesCube_, name, out);
}

// Gives up only the list's reference. Other holders keep the texture alive, but it can no longer
// be found here by name.
bool TextureManager::releaseTexture2D(const std::wstring& name) {
    Texture2D* texture = findByName(textures2D_, name);
    if (texture == nullptr) return false;
    // Out of the list first: its destruction must not find itself listed.
    textures2D_.erase(std::find(textures2D_.begin(), textures2D_.end(), texture));
    texture->NamedObject::release();
    return true;
}

TextureCube* TextureManager::getTextureCube(const std::wstring& name) const { return findByName(texturesCube_, name); }

// A name used by several kinds yields the 2D texture first, then the volume, then the cube.
BaseTexture* TextureManager::findTexture(const std::wstring& name) const {
    if (Texture2D* texture = findByName(textures2D_, name)) return texture;
    if (Texture3D* texture = findByName(textures3D_, name)) return texture;
    return findByName(texturesCube_, name);
}

// Matches anywhere in the name; an empty text matches every 2D texture.
std::vector<Texture2D*> TextureManager::findTextures2DContaining(const std::wstring& text) const {
    std::vector<Texture2D*> found;
    for (Texture2D* texture : textures2D_) {
        if (texture->getName().find(text) != std::wstring::npos) found.push_back(texture);
    }
    return found;
}

// The lists are empty afterwards and can be filled again.
void TextureManager::releaseAll() {
    releaseList(textures2D_);
    releaseList(textures3D_);
    releaseList(texturesCube_);
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::TextureManager::resetForTests)
