#pragma once
// A registry that owns textures and finds them by name. The device interface
// owns one for the game's description files, a process-wide one exists, and
// animations, fonts, card sets and the like keep private ones.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class BaseTexture;
class Texture2D;
class Texture3D;
class TextureCube;
class XMLNode;
struct TextureSizeLimits;

class Texture2DAnimation;

class TextureManager : public NamedObject {
public:
    TextureManager();
    // Releases the manager's references (releaseAll); textures still
    // referenced elsewhere live on.
    ~TextureManager() override;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // The process-wide manager, made on the first call.
    static TextureManager* getInstance();
    // Destroys the process-wide manager; the next getInstance makes a new one.
    static void resetForTests();

    // Loads every "TEXTUR2D" child (with its "TEX_PART" children), then every
    // "TEXTUR3D" and "TEXTURCUBE" child. A name already in the list of its
    // kind is skipped; a texture that fails to load is dropped.
    void loadTextures(XMLNode& node, const TextureSizeLimits& limits);

    // Appends the texture to the list of its kind and takes a reference
    // unless noReference. False (nothing added) for null or an unknown kind.
    // Does not look for duplicates.
    bool addTexture(BaseTexture* texture, bool noReference = false);

    // The first texture of that kind whose name equals the given one exactly.
    // No reference is taken; out stays untouched when none is found.
    bool findTexture2D(const std::wstring& name, Texture2D*& out) const;
    bool findTexture3D(const std::wstring& name, Texture3D*& out) const;
    bool findTextureCube(const std::wstring& name, TextureCube*& out) const;
    TextureCube* getTextureCube(const std::wstring& name) const;
    // 2D list first, then volume, then cube.
    BaseTexture* findTexture(const std::wstring& name) const;
    // Every 2D texture whose name contains the text (case-sensitive), in
    // list order.
    std::vector<Texture2D*> findTextures2DContaining(const std::wstring& text) const;

    // Releases every texture (2D, then volume, then cube) and empties the lists.
    void releaseAll();
    // Takes the first 2D texture of exactly that name out of the list and
    // releases the manager's reference: a picture shown once goes when it
    // is done. Whoever holds a reference of their own keeps the texture;
    // its parts (listed under their own names) keep their parent. False
    // when no 2D texture has that name.
    bool releaseTexture2D(const std::wstring& name);

    // 2D animation templates, held by the process-wide manager: users find
    // one by name and clone it. Textures of the first "TEXTURES" child and
    // of every file named by the free values of the first "TEXTURE_FILES"
    // child go to this manager; every "ANIMATION_2D" child whose name is not
    // yet listed becomes a template (the first description of a name wins).
    void loadAnimations(XMLNode& node);
    // The first template of exactly that name; no reference is taken.
    Texture2DAnimation* getAnimation(const std::wstring& name) const;
    const std::vector<Texture2DAnimation*>& getAnimations() const { return animations_; }
    // Releases every template and empties the list; the manager's
    // destructor does this before it releases the textures.
    void releaseAnimations();

    const std::vector<Texture2D*>& getTextures2D() const { return textures2D_; }
    const std::vector<Texture3D*>& getTextures3D() const { return textures3D_; }
    const std::vector<TextureCube*>& getTexturesCube() const { return texturesCube_; }

private:
    // Loads one "TEXTUR2D" node and its parts.
    void loadTexture2D(XMLNode& node, const TextureSizeLimits& limits);
    void loadParts(XMLNode& node, Texture2D* parent);

    std::vector<Texture2D*> textures2D_;
    std::vector<TextureCube*> texturesCube_;
    std::vector<Texture3D*> textures3D_;
    std::vector<Texture2DAnimation*> animations_;
};

}  // namespace Orvo
