#include "game/table/render/solitaire_camera.h"

namespace Solitaire {

namespace {

void prepare(Orvo::Interpolation<float, float>& value, float speed, float exponent) {
    value.setActive(true);
    value.setSpeed(speed);
    value.exponent = exponent;
}

void jump(Orvo::Interpolation<float, float>& value, float target) {
    value.setValues(target, target, target, 1.0f, true);
}

}  // namespace

SolitaireCamera::SolitaireCamera(float speed, float exponent) : Orvo::NamedObject(std::wstring()) {
    prepare(panX_, speed, exponent);
    prepare(panY_, speed, exponent);
    prepare(zoom_, speed, exponent);
}

void SolitaireCamera::setView(const platform::math::Vector2& pan, float zoom) {
    jump(panX_, pan.x);
    jump(panY_, pan.y);
    jump(zoom_, zoom);
}

}  // namespace Solitaire
