/*
 * Plays keyframed sets on tracks and writes the blended pose into matrices that the controller
 * points at but does not own. A set sorts its keys when it is made, because sampling finds the
 * keys around a time by binary search. Outputs and sets are registered first; `advanceTime` then
 * moves the track positions, samples the playing tracks for each output, and mixes the samples by
 * weight. Outputs and channels meet by frame name alone, so a name without a partner is passed
 * over silently. The track setters only change stored state, which shows in the matrices at the
 * next `advanceTime`.
 */
#include "platform/gfx/mesh/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/mesh/frame.h"

namespace platform::gfx {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;

namespace {

// The two keys around `time` and the blend between them; keys are sorted by time.
template <typename Key>
bool bracket(const std::vector<Key>& keys, double time, const Key*& a, const Key*& b, float& s) {
    // Leaves `a`, `b` and `s` unset, so the caller must use its default instead.
    if (keys.empty()) return false;
    // Finds the first key strictly later than `time`. With keys at 0, 1 and 3 and time 1.5 that is
    // the key at 3, so `a` is the key at 1 and `s` is 0.5 / 2 = 0.25. Of several keys at the same
    // time, the last one becomes `a`.
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& key) { return t < key.time; });
    if (after == keys.begin()) {
        a = b = &keys.front();
        s = 0.0f;
    } else if (after == keys.end()) {
        // At or past the last key the value is held; it does not blend towards the first key of
        // the next loop.
        a = b = &keys.back();
        s = 0.0f;
    } else {
        a = &*(after - 1);
        b = &*after;
        const double span = b->time - a->time;
        s = span > 0.0 ? float((time - a->time) / span) : 0.0f;
    }
    return true;
}

}  // namespace

// A period that is negative, NaN or infinite is stored as 0, which makes `periodicPosition` return
// 0 for every position.
AnimationSet::AnimationSet(std::string name, double period, std::vector<AnimationChannel> channels)
    : name_(std::move(name)),
      period_(std::isfinite(period) && period > 0.0 ? period : 0.0),
      channels_(std::move(channels)) {
    // `bracket` relies on this order. The sort is stable, so keys sharing a time stay in the order
    // given and the later one wins.
    auto byTime = [](const auto& x, const auto& y) { return x.time < y.time; };
    for (AnimationChannel& c : channels_) {
        std::stable_sort(c.scaleKeys.begin(), c.scaleKeys.end(), byTime);
        std::stable_sort(c.rotationKeys.begin(), c.rotationKeys.end(), byTime);
        std::stable_sort(c.translationKeys.begin(), c.translationKeys.end(), byTime);
    }
}

double AnimationSet::periodicPosition(double position) const {
    if (!(period_ > 0.0) || !std::isfinite(position)) return 0.0;
    // `fmod` keeps the sign of the position, so a track played backwards needs the period added:
    // with period 2, -0.5 becomes 1.5. A position exactly at the period gives 0, the start of the
    // loop.
    const double p = std::fmod(position, period_);
    return p < 0.0 ? p + period_ : p;
}

// `time` is used as it is, so the caller wraps it first. The three kinds of key are searched
// separately and need not share times or counts.
void AnimationSet::sample(const AnimationChannel& channel, double time, Vector3& scale, Quaternion& rotation,
                          Vector3& translation) const {
    const VectorKey *va = nullptr, *vb = nullptr;
    const RotationKey *ra = nullptr, *rb = nullptr;
    float s = 0.0f;
    scale = bracket(channel.scaleKeys, time, va, vb, s) ? platform::math::vec3Lerp(va->value, vb->value, s)
                                                        : Vector3(1, 1, 1);
    rotation = bracket(channel.rotationKeys, time, ra, rb, s) ? platform::math::quaternionSlerp(ra->value, rb->value, s)
                                                              : platform::math::quaternionIdentity();
    translation = bracket(channel.translationKeys, time, va, vb, s) ? platform::math::vec3Lerp(va->value, vb->value, s)
                                                                    : Vector3();
}

// The tracks all exist from the start, empty and disabled, while outputs and sets grow up to their
// limits.
AnimationController::AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents)
    : maxOutputs_(maxOutputs), maxSets_(maxSets), maxTracks_(maxTracks), maxEvents_(maxEvents), tracks_(maxTracks) {}

Result AnimationController::registerAnimationOutput(const std::string& frameName, Matrix* transformation) {
    if (!transformation) return RESULT_INVALID_CALL;
    // A name already registered is pointed at the new matrix and takes no further slot, so this
    // succeeds even when the outputs are full. Of two frames with the same name, the one
    // registered last receives the pose.
    for (Output& o : outputs_) {
        if (o.frameName == frameName) {
            o.transformation = transformation;
            return RESULT_OK;
        }
    }
    if (outputs_.size() >= maxOutputs_) return RESULT_INVALID_CALL;
    outputs_.push_back({frameName, transformation});
    return RESULT_OK;
}

Result AnimationController::registerFrames(Frame& root) {
    // Siblings are walked in the loop and children by recursion, so the call depth follows the
    // depth of the tree. A failure stops the walk but keeps the outputs registered so far.
    for (Frame* frame = &root; frame; frame = frame->sibling.get()) {
        Result r = registerAnimationOutput(frame->name, &frame->transformation);
        if (failed(r)) return r;
        if (frame->firstChild) {
            r = registerFrames(*frame->firstChild);
            if (failed(r)) return r;
        }
    }
    return RESULT_OK;
}

Result AnimationController::registerAnimationSet(std::shared_ptr<const AnimationSet> set) {
    // Duplicates are found by pointer, not by name: two sets may share a name, and the lookup by
    // name returns the one registered first.
    if (!set || sets_.size() >= maxSets_ || std::find(sets_.begin(), sets_.end(), set) != sets_.end())
        return RESULT_INVALID_CALL;
    sets_.push_back(std::move(set));
    // Only the first set starts by itself, and only if track 0 has not been given a set already.
    if (sets_.size() == 1 && !tracks_.empty() && !tracks_[0].set) {
        tracks_[0].set = sets_[0];
        tracks_[0].desc = TrackDesc{};
        tracks_[0].desc.enable = true;
    }
    return RESULT_OK;
}

std::shared_ptr<const AnimationSet> AnimationController::getAnimationSet(uint32_t index) const {
    return index < sets_.size() ? sets_[index] : nullptr;
}

std::shared_ptr<const AnimationSet> AnimationController::getAnimationSetByName(const std::string& name) const {
    for (const auto& set : sets_)
        if (set->name() == name) return set;
    return nullptr;
}

AnimationController::Track* AnimationController::track(uint32_t index) {
    return index < tracks_.size() ? &tracks_[index] : nullptr;
}

Result AnimationController::setTrackAnimationSet(uint32_t index, std::shared_ptr<const AnimationSet> set) {
    Track* t = track(index);
    if (!t) return RESULT_INVALID_CALL;
    // The set need not be registered. Position, speed, weight and enable stay as they were, so a
    // new set continues at the old set's position unless that is set too; null silences the track.
    t->set = std::move(set);
    return RESULT_OK;
}

std::shared_ptr<const AnimationSet> AnimationController::getTrackAnimationSet(uint32_t index) const {
    return index < tracks_.size() ? tracks_[index].set : nullptr;
}

Result AnimationController::setTrackEnable(uint32_t index, bool enable) {
    Track* t = track(index);
    if (!t) return RESULT_INVALID_CALL;
    t->desc.enable = enable;
    return RESULT_OK;
}

Result AnimationController::setTrackSpeed(uint32_t index, float speed) {
    Track* t = track(index);
    if (!t) return RESULT_INVALID_CALL;
    t->desc.speed = speed;
    return RESULT_OK;
}

Result AnimationController::setTrackWeight(uint32_t index, float weight) {
    Track* t = track(index);
    if (!t) return RESULT_INVALID_CALL;
    // Weights count relative to each other and need not add up to 1. A track at 0 or below leaves
    // the blend, but its position still moves on while it is enabled.
    t->desc.weight = weight;
    return RESULT_OK;
}

Result AnimationController::setTrackPosition(uint32_t index, double position) {
    Track* t = track(index);
    if (!t) return RESULT_INVALID_CALL;
    t->desc.position = position;
    return RESULT_OK;
}

Result AnimationController::getTrackDesc(uint32_t index, TrackDesc& out) const {
    if (index >= tracks_.size()) return RESULT_INVALID_CALL;
    out = tracks_[index].desc;
    return RESULT_OK;
}

Result AnimationController::resetTime() {
    // Track positions are separate from this clock and are not rewound.
    time_ = 0.0;
    return RESULT_OK;
}

Result AnimationController::advanceTime(double seconds) {
    // A NaN or infinity added here would stay in the clock and the track positions for good.
    if (!std::isfinite(seconds)) return RESULT_INVALID_CALL;
    time_ += seconds;
    for (Track& t : tracks_)
        if (t.set && t.desc.enable) t.desc.position += seconds * t.desc.speed;

    for (const Output& output : outputs_) {
        float totalWeight = 0.0f;
        Vector3 scale, translation;
        Quaternion rotation;
        for (const Track& t : tracks_) {
            if (!t.set || !t.desc.enable || !(t.desc.weight > 0.0f)) continue;
            const auto& channels = t.set->channels();
            const auto channel = std::find_if(channels.begin(), channels.end(), [&](const AnimationChannel& c) {
                return c.frameName == output.frameName;
            });
            // A set without this frame adds no weight, so the other tracks are not diluted by it.
            if (channel == channels.end()) continue;
            Vector3 s, p;
            Quaternion q;
            t.set->sample(*channel, t.set->periodicPosition(t.desc.position), s, q, p);
            const float w = t.desc.weight;
            // A running weighted mean; rotations blend along the shorter arc.
            const float share = w / (totalWeight + w);
            // With weights 1 and 3 the shares are 1 and then 3/4, which leaves the first track
            // 1/4. The first share is always 1, so the starting values of `scale` and
            // `translation` drop out; the rotation is taken over directly for the same reason.
            scale = platform::math::vec3Lerp(scale, s, share);
            translation = platform::math::vec3Lerp(translation, p, share);
            rotation = totalWeight > 0.0f ? platform::math::quaternionSlerp(rotation, q, share) : q;
            totalWeight += w;
        }
        // A frame that no playing track animates keeps the matrix it has.
        if (totalWeight > 0.0f) {
            const Quaternion unit = platform::math::quaternionNormalize(rotation);
            *output.transformation =
                platform::math::matrixTransformation(nullptr, nullptr, &scale, nullptr, &unit, &translation);
        }
    }
    return RESULT_OK;
}

std::unique_ptr<AnimationController> AnimationController::clone(uint32_t maxOutputs, uint32_t maxSets,
                                                                uint32_t maxTracks, uint32_t maxEvents) const {
    auto copy = std::make_unique<AnimationController>(maxOutputs, maxSets, maxTracks, maxEvents);
    // The lists are copied directly, not registered again, so track 0 is not started by itself.
    // Limits below the current counts drop the last entries. Track positions are carried over,
    // while the clock of the copy starts at 0.
    for (std::size_t i = 0; i < outputs_.size() && i < maxOutputs; ++i) copy->outputs_.push_back(outputs_[i]);
    for (std::size_t i = 0; i < sets_.size() && i < maxSets; ++i) copy->sets_.push_back(sets_[i]);
    for (std::size_t i = 0; i < tracks_.size() && i < maxTracks; ++i) copy->tracks_[i] = tracks_[i];
    return copy;
}

}  // namespace platform::gfx
