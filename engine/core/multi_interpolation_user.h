#pragma once

// The counterpart of MultiInterpolation for values blended by a receiver: the
// segment's `interpolate` request is relayed with this object as sender.

#include <vector>

#include "engine/core/interpolation_keys.h"
#include "engine/core/interpolation_user.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class MultiInterpolationUser : public sigslot::has_slots<sigslot::single_threaded>,
                               public interpolation_detail::KeyedInterpolationCore<MultiInterpolationUser<T, TIME>, T,
                                                                                   TIME, InterpolationUser<T, TIME>> {
    using Core =
        interpolation_detail::KeyedInterpolationCore<MultiInterpolationUser, T, TIME, InterpolationUser<T, TIME>>;

public:
    using InterpolateSignal = sigslot::signal5<MultiInterpolationUser&, const T&, const T&, const TIME&, T&>;
    using Key = typename Core::Key;
    using Segment = InterpolationUser<T, TIME>;

    InterpolateSignal interpolate;  // start, end, factor, out current value

    MultiInterpolationUser() {
        this->segment.interpolate.connect(this, &MultiInterpolationUser::onInterpolate);
        this->setTime(TIME(0));
        this->calcTotalTime();
    }

    // Nothing of the source's connections is taken over except the segment's
    // own end and change signals; the segment relays to this copy only.
    MultiInterpolationUser(const MultiInterpolationUser& other)
        : sigslot::has_slots<sigslot::single_threaded>(), Core(other) {
        this->segment.interpolate.disconnect_all();
        this->segment.interpolate.connect(this, &MultiInterpolationUser::onInterpolate);
    }

    // Values only, as MultiInterpolation's assignment; no connection changes.
    MultiInterpolationUser& operator=(const MultiInterpolationUser&) = default;

    std::vector<Key> getKeys() const { return this->keys; }

    // current stays a reference to the segment's value.
    void onInterpolate(Segment&, const T& start, const T& end, const TIME& factor, T& current) {
        interpolate.emit(*this, start, end, factor, current);
    }
};

}  // namespace Orvo
