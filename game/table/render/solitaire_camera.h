#pragma once
// The table's 2D camera as far as drawing and picking read it: a pan offset
// and a zoom (table point = pan + view point x zoom). The camera's gliding,
// bounds, input and fitting come with the table input.
#include "engine/core/interpolation.h"
#include "engine/core/named_object.h"
#include "platform/math/vector.h"

namespace Solitaire {

class SolitaireCamera : public Orvo::NamedObject {
public:
    SolitaireCamera(float speed, float exponent);

    platform::math::Vector2 getPanOffset() const { return {panX_.value, panY_.value}; }
    float getZoom() const { return zoom_.value; }

    // Pan and zoom at once, without gliding.
    void setView(const platform::math::Vector2& pan, float zoom);

private:
    Orvo::Interpolation<float, float> panX_{0.0f};
    Orvo::Interpolation<float, float> panY_{0.0f};
    Orvo::Interpolation<float, float> zoom_{1.0f};
};

}  // namespace Solitaire
