#pragma once
// Keyframed animation of a frame hierarchy: animation sets hold per frame
// name keys of scale, rotation and translation; a controller plays sets on
// tracks and writes the blended pose into the frames' transformations.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"

namespace platform::gfx {

struct Frame;

struct VectorKey {
    double time = 0.0;  // seconds
    platform::math::Vector3 value;
};

struct RotationKey {
    double time = 0.0;  // seconds
    platform::math::Quaternion value;
};

// The keys of one frame. A frame whose list of a kind is empty keeps that
// part of its rest pose (scale 1, no rotation, no translation).
struct AnimationChannel {
    std::string frameName;
    std::vector<VectorKey> scaleKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<VectorKey> translationKeys;
};

class AnimationSet {
public:
    AnimationSet(std::string name, double period, std::vector<AnimationChannel> channels);

    const std::string& name() const { return name_; }
    // Length of one loop in seconds.
    double period() const { return period_; }
    // The position inside the loop: position modulo the period (0 for a
    // period of 0).
    double periodicPosition(double position) const;
    const std::vector<AnimationChannel>& channels() const { return channels_; }
    // Scale, rotation and translation of a channel at a time inside the loop:
    // linear between keys (spherical for rotations), held outside them.
    void sample(const AnimationChannel& channel, double time, platform::math::Vector3& scale,
                platform::math::Quaternion& rotation, platform::math::Vector3& translation) const;

private:
    std::string name_;
    double period_ = 0.0;
    std::vector<AnimationChannel> channels_;
};

struct TrackDesc {
    float weight = 1.0f;
    float speed = 1.0f;
    double position = 0.0;  // seconds of the track's own time
    bool enable = false;
};

class AnimationController {
public:
    AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents);

    uint32_t maxOutputs() const { return maxOutputs_; }
    uint32_t maxAnimationSets() const { return maxSets_; }
    uint32_t maxTracks() const { return maxTracks_; }
    uint32_t maxEvents() const { return maxEvents_; }

    // The controller writes the pose of the frame of that name into
    // `transformation`, which must outlive it (or be unregistered by a
    // new controller). Fails when the outputs are full.
    Result registerAnimationOutput(const std::string& frameName, platform::math::Matrix* transformation);
    // Registers the transformation of every frame of the hierarchy.
    Result registerFrames(Frame& root);
    Result registerAnimationSet(std::shared_ptr<const AnimationSet> set);
    uint32_t numAnimationSets() const { return uint32_t(sets_.size()); }
    std::shared_ptr<const AnimationSet> getAnimationSet(uint32_t index) const;
    std::shared_ptr<const AnimationSet> getAnimationSetByName(const std::string& name) const;

    // A new track plays its set from position 0 at speed 1 and weight 1. Set 0
    // starts on track 0, enabled.
    Result setTrackAnimationSet(uint32_t track, std::shared_ptr<const AnimationSet> set);
    std::shared_ptr<const AnimationSet> getTrackAnimationSet(uint32_t track) const;
    Result setTrackEnable(uint32_t track, bool enable);
    Result setTrackSpeed(uint32_t track, float speed);
    Result setTrackWeight(uint32_t track, float weight);
    Result setTrackPosition(uint32_t track, double position);
    Result getTrackDesc(uint32_t track, TrackDesc& out) const;

    // Moves the global time and every enabled track's position on by
    // seconds × track speed, then writes the pose of every registered frame
    // that an enabled track animates: the weighted blend of the tracks'
    // samples as scale × rotation × translation. 0 only writes the pose.
    Result advanceTime(double seconds);
    double getTime() const { return time_; }
    Result resetTime();

    // A controller with the same sets, tracks and outputs (so both write the
    // same frames) and its own time, within the given limits.
    std::unique_ptr<AnimationController> clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                               uint32_t maxEvents) const;

private:
    struct Output {
        std::string frameName;
        platform::math::Matrix* transformation = nullptr;
    };
    struct Track {
        std::shared_ptr<const AnimationSet> set;
        TrackDesc desc;
    };
    Track* track(uint32_t index);

    uint32_t maxOutputs_, maxSets_, maxTracks_, maxEvents_;
    std::vector<Output> outputs_;
    std::vector<std::shared_ptr<const AnimationSet>> sets_;
    std::vector<Track> tracks_;
    double time_ = 0.0;
};

}  // namespace platform::gfx
