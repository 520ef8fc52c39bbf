#pragma once
// A pass that draws its objects into a texture of its own (A8R8G8B8 with
// automatic mip levels), cleared to white first. SIZE_TEXTURE gives the
// picture's size; the texture is that size rounded up to powers of two and
// the picture covers its top-left part.

#include <cstdint>
#include <memory>

#include "engine/render/render_pass.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gfx/types.h"

namespace Orvo {

class RenderPassToTexture : public RenderPass {
public:
    // A RENDERPASS entry of TYPE "TO_TEXTURE": SIZE_TEXTURE holds one number
    // (width and height) or two (width, height); 512 x 512 without it.
    RenderPassToTexture(XMLNode& node, RenderHost* manager);
    ~RenderPassToTexture() override;

    void setSceneGraph(SceneGraph* graph) override;
    void render(Camera* camera) override;

    uint32_t getTextureWidth() const { return textureWidth; }
    uint32_t getTextureHeight() const { return textureHeight; }
    bool areTargetsReady() const { return targetsReady; }
    // Null while the targets do not exist.
    const std::shared_ptr<platform::gfx::Texture>& getTargetTexture() const { return targetTexture; }
    const platform::gfx::Viewport& getTargetViewport() const { return targetViewport; }

protected:
    void onActivationChanged(const bool& active) override;

private:
    void createTargets();
    void releaseTargets();

    bool targetsReady = false;
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    std::shared_ptr<platform::gfx::Texture> targetTexture;
    std::shared_ptr<platform::gfx::Surface> targetSurface;
    platform::gfx::Viewport targetViewport;
    uint32_t textureWidth = 512;
    uint32_t textureHeight = 512;
};

// The largest side of a to-texture pass's picture: the largest shadow map's
// edge. 16384 texels a side would be a 1 GB texture and as much depth.
inline constexpr uint32_t kMaxToTextureSide = 4096;

// SIZE_TEXTURE: one number sets both sides, a second the height; what is
// missing or not a positive number keeps the given value. A side above
// kMaxToTextureSide is cut to it; true when one was.
bool readTextureSize(const std::wstring& text, uint32_t& width, uint32_t& height);

}  // namespace Orvo
