#pragma once
// Undo at the card table is spread over the objects: the card manager, every
// card, pile and arrangement keeps its own history of snapshots, and the
// manager saves and steps all histories together, so they stay in lock step.
#include <cstdint>
#include <memory>
#include <vector>

namespace Solitaire {

// One snapshot; it knows its owner and puts it back.
class UndoData {
public:
    virtual ~UndoData() = default;
    virtual void apply() {}
};

class UndoObjekt {
public:
    UndoObjekt() = default;
    UndoObjekt(const UndoObjekt&) = delete;
    UndoObjekt& operator=(const UndoObjekt&) = delete;
    virtual ~UndoObjekt() = default;

    // Drops the undone steps after the current index and moves the index to
    // the place of the snapshot the owner appends next (addStep).
    virtual void save();
    // Drops every step from index n on; the index becomes n - 1 (the last
    // step when the history is shorter).
    virtual void truncate(int32_t n);
    // Moves the index by delta within the history and applies the snapshot
    // there; returns the change actually made.
    virtual int32_t step(int32_t delta);
    virtual int32_t getIndex() const { return index_; }

    void addStep(std::unique_ptr<UndoData> snapshot);
    size_t getStepCount() const { return steps_.size(); }
    UndoData* getStep(size_t i) const { return i < steps_.size() ? steps_[i].get() : nullptr; }

private:
    std::vector<std::unique_ptr<UndoData>> steps_;
    int32_t index_ = -1;
};

}  // namespace Solitaire
