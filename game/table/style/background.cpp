/*
 * Loads a node's textures, keeps the background ones as candidates and draws one of them behind
 * the table. Reading the node refills the candidates and ends in a random pick; draw then uses
 * whichever picture is current. Until a first pick succeeds there is no picture and drawing does
 * nothing.
 */
#include "game/table/style/background.h"

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/render/render_list.h"

namespace Solitaire {

Background::Background(Orvo::XMLNode& node) : RenderObjekt(node) { readConfig(node); }

Background::~Background() = default;

void Background::readConfig(Orvo::XMLNode& node) {
    // This manager is gone when the call returns; the references stored in candidates_ are what
    // the background keeps.
    Orvo::TextureManager textures;
    textures.loadTextures(node, Orvo::TextureSizeLimits(1, 0xFFFFFFFFu, true, true));
    takeCandidates(textures);
}

void Background::takeCandidates(const Orvo::TextureManager& textures) {
    candidates_.clear();
    for (Orvo::Texture2D* texture : textures.findTextures2DContaining(L"BACKGROUND")) {
        candidates_.emplace_back(texture);
    }
    pickRandomTexture();
}

void Background::pickRandomTexture() {
    if (candidates_.empty()) return;
    // Done before the reset, while the old picture is still reachable. A lone candidate is
    // suspended and then picked again.
    if (current_) current_->setSuspended(true);
    current_.reset();
    uint32_t index = Orvo::randomUInt(0, int(candidates_.size()));
    // Guards the upper bound: with 3 candidates an index of 3 becomes 2.
    if (index >= candidates_.size()) index = uint32_t(candidates_.size() - 1);
    current_ = candidates_[index];
}

void Background::addToRenderList(RenderParams&, RenderList& list) { list.add(*this, getDepth()); }

void Background::draw(RenderParams& params) {
    if (!current_ || !params.sprite) return;
    const uint32_t white = 0xFFFFFFFFu;
    params.sprite->drawTextureInRect(current_.get(), nullptr, &params.rect, Orvo::SDP_SCALE, Orvo::SDP_SCALE, &white);
}

bool Background::getPickShape(Orvo::My2DQuad&) { return false; }

}  // namespace Solitaire
