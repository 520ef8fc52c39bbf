#pragma once
// The base of everything drawn and picked at the card table: cards, piles,
// backgrounds, particles. Each can add itself to a table render list with a
// depth, draw itself with the table's drawing parameters and give a shape
// and a texture for picking.
#include "engine/core/named_object.h"

namespace Orvo {
class My2DQuad;
class Texture2D;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

class RenderList;
class RenderParams;

class RenderObjekt : public Orvo::NamedObject {
public:
    // The float whose bits are 0x7E7FFFFF: behind everything else.
    static constexpr float FARTHEST_DEPTH = 8.5070587e37f;

    RenderObjekt() = default;
    explicit RenderObjekt(Orvo::XMLNode& node) : Orvo::NamedObject(node) {}
    explicit RenderObjekt(const std::wstring& name) : Orvo::NamedObject(name) {}
    RenderObjekt(const RenderObjekt& other) = default;
    RenderObjekt& operator=(const RenderObjekt&) = delete;

    virtual void addToRenderList(RenderParams& params, RenderList& list);
    virtual void draw(RenderParams& params);
    // False when the object has no shape to pick (the quad is left alone).
    virtual bool getPickShape(Orvo::My2DQuad& out);
    virtual Orvo::Texture2D* getTexture() { return nullptr; }
    virtual float getDepth() { return FARTHEST_DEPTH; }
};

}  // namespace Solitaire
