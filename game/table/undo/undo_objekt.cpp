#include "game/table/undo/undo_objekt.h"

#include <algorithm>

namespace Solitaire {

void UndoObjekt::save() {
    // Stepping an empty history leaves the index at 0 with no step there;
    // the next snapshot must still land at the index, or the index would
    // run ahead of the list and the histories would fall out of step.
    const size_t kept = std::min(steps_.size(), static_cast<size_t>(std::max(index_ + 1, 0)));
    steps_.resize(kept);
    index_ = static_cast<int32_t>(kept);
}

void UndoObjekt::truncate(int32_t n) {
    const size_t from = static_cast<size_t>(std::max(n, 0));
    if (from < steps_.size()) steps_.resize(from);
    index_ = static_cast<int32_t>(steps_.size()) - 1;
}

int32_t UndoObjekt::step(int32_t delta) {
    const int32_t old = index_;
    const int32_t last = static_cast<int32_t>(steps_.size()) - 1;
    const int64_t wanted = static_cast<int64_t>(index_) + delta;
    index_ = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, std::max(last, 0)));
    if (!steps_.empty()) steps_[static_cast<size_t>(index_)]->apply();
    return index_ - old;
}

void UndoObjekt::addStep(std::unique_ptr<UndoData> snapshot) {
    if (snapshot) steps_.push_back(std::move(snapshot));
}

}  // namespace Solitaire
