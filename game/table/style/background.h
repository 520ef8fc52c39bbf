#pragma once
// A table background: candidate pictures of which one, chosen at random, is
// drawn behind the table.
#include <vector>

#include "engine/core/ref.h"
#include "game/table/render/render_objekt.h"

namespace Orvo {
class TextureManager;
}

namespace Solitaire {

class Background : public RenderObjekt {
public:
    // Named after NAME; then readConfig.
    explicit Background(Orvo::XMLNode& node);
    ~Background() override;

    // The node's textures go into a private texture manager; every 2D
    // texture whose name contains "BACKGROUND" becomes a candidate.
    void readConfig(Orvo::XMLNode& node) override;
    // The candidates from a manager's textures, then a random pick.
    void takeCandidates(const Orvo::TextureManager& textures);
    // With at least one candidate: the previous picture is suspended and one
    // chosen by the engine generator becomes current.
    void pickRandomTexture();

    void addToRenderList(RenderParams& params, RenderList& list) override;
    // The current picture stretched over the parameters' rectangle, opaque
    // white; nothing without a picture or a sprite.
    void draw(RenderParams& params) override;
    // Never picked.
    bool getPickShape(Orvo::My2DQuad& out) override;
    Orvo::Texture2D* getTexture() override { return current_.get(); }
    float getDepth() override { return 0.0f; }

    const std::vector<Orvo::Ref<Orvo::Texture2D>>& getCandidates() const { return candidates_; }

private:
    std::vector<Orvo::Ref<Orvo::Texture2D>> candidates_;
    Orvo::Ref<Orvo::Texture2D> current_;
};

}  // namespace Solitaire
