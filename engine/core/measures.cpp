/*
 * Keeps a tree of named timers that sum their start/stop intervals into two alternating slots, one
 * for the frame being filled and one for the last closed. Callers get a node by dotted path from
 * the manager, bracket work with start and stop, and update then closes frames down the tree.
 * While measuring is off, the manager hands out itself and skips update. The switches and the
 * manager live in function-local statics that the test reset puts back.
 */
#include "engine/core/measures.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

struct MeasureSwitches {
    bool measuring = false;
    bool history = false;
    uint32_t holdTime = 0;
};

MeasureSwitches& switches() {
    static MeasureSwitches instance;
    return instance;
}

std::unique_ptr<MeasureManager>& managerSlot() {
    static std::unique_ptr<MeasureManager> instance;
    return instance;
}

}  // namespace

bool isMeasuringEnabled() { return switches().measuring; }
void setMeasuringEnabled(bool enabled) { switches().measuring = enabled; }
bool isMeasureHistoryEnabled() { return switches().history; }
void setMeasureHistoryEnabled(bool enabled) { switches().history = enabled; }
uint32_t getMeasureHoldTime() { return switches().holdTime; }
void setMeasureHoldTime(uint32_t milliseconds) { switches().holdTime = milliseconds; }

Measures::Measures(const std::wstring& name, const std::wstring& parentPath, int32_t depth)
    : NamedObject(name), parentPath_(parentPath), depth_(depth), stopwatch_(name) {
    // Two closings leave both frame slots empty.
    rollOver();
    rollOver();
}

Measures::~Measures() = default;

void Measures::start() {
    // This reading discards the idle time since the previous one, so stop gets only the interval
    // itself.
    if (nesting_ == 0) stopwatch_.getElapsed();
    ++nesting_;
}

void Measures::stop() {
    // Only the outermost stop adds time, so nested pairs are not counted twice.
    if (nesting_ == 1) {
        const double elapsed = stopwatch_.getElapsed();
        totals_[current_] += elapsed;
        if (isMeasureHistoryEnabled()) history_[current_].push_back(elapsed);
        ++counts_[current_];
    }
    --nesting_;
}

void Measures::rollOver() {
    current_ = static_cast<int16_t>(1 - current_);
    history_[current_].clear();
    const int16_t last = static_cast<int16_t>(1 - current_);
    const int16_t before = current_;
    // Slot before still holds the older frame here, so the comparison must come ahead of the
    // clearing below. A frame without intervals is not compared.
    if (counts_[last] != 0 && counts_[before] != 0) detectExtremes(totals_[last], totals_[before]);
    totals_[current_] = 0.0;
    counts_[current_] = 0;
    nesting_ = 0;
}

void Measures::detectExtremes(double last, double before) {
    const uint32_t now = platform::os::tickCount();
    const uint32_t holdTime = getMeasureHoldTime();

    if (!spike_.active && last > 2.0 * before) {
        spike_ = {now, before, true};
        dip_.active = false;
    }
    // Later frames are held against the base from before the jump: totals 4 then 10 start a spike,
    // which lasts while frames exceed 8 and the hold time has not run out. A hold time of 0 ends
    // it in this same call. The unsigned difference stays right when the tick count wraps.
    if (spike_.active && (last <= 2.0 * spike_.base || now - spike_.tick >= holdTime)) spike_.active = false;

    if (!dip_.active && before * 0.5 > last) {
        dip_ = {now, before, true};
        spike_.active = false;
    }
    if (dip_.active && (dip_.base * 0.5 <= last || now - dip_.tick >= holdTime)) dip_.active = false;
}

void Measures::update(const int32_t& stepKind) {
    // A sub-measure with its own step ignores the kind 2 passed down, and the early return leaves
    // its subtree untouched as well.
    const bool close = stepKind == 0 ? ownStep_ : stepKind == 2 ? !ownStep_ : true;
    if (!close) return;
    rollOver();
    const int32_t subKind = 2;
    for (auto& entry : subMeasures_) entry.second->update(subKind);
}

Measures* Measures::rollOverMeasure(const std::wstring& name) {
    Measures* measure = Measures::getMeasure(name, true);
    measure->rollOver();
    return measure;
}

Measures* Measures::findOrCreate(const std::wstring& name, bool create) {
    auto found = subMeasures_.find(name);
    if (found != subMeasures_.end()) return found->second.get();
    if (!create) return nullptr;
    // Directly below the root and one level further the parent path is the
    // parent's bare name; deeper down it is the parent's dotted label.
    const std::wstring parentPath = depth_ <= 1 ? getName() : getLabel();
    // Labels run MeasureManager.A at depth 1, A.B at depth 2 and A.B.C at depth 3. The map takes
    // over the new object's initial reference.
    auto* measure = new Measures(name, parentPath, depth_ + 1);
    subMeasures_.emplace(name, std::unique_ptr<Measures, Releaser>(measure));
    return measure;
}

Measures* Measures::getMeasure(const std::wstring& path, const bool& create) {
    const size_t dot = path.find(L'.');
    if (dot == std::wstring::npos) return findOrCreate(path, create);
    Measures* head = findOrCreate(path.substr(0, dot), create);
    if (head == nullptr) return nullptr;
    return head->getMeasure(path.substr(dot + 1), create);
}

void Measures::collectMeasures(std::vector<Measures*>& list, const int32_t& depth, const bool& sort) {
    // A negative depth does not meet this stop and collects down to the leaves.
    if (depth == 0) return;
    for (auto& entry : subMeasures_) list.push_back(entry.second.get());
    const int32_t subDepth = depth - 1;
    for (auto& entry : subMeasures_) entry.second->collectMeasures(list, subDepth, sort);
    // Sorts the whole list, including entries the caller had already put in.
    if (sort) {
        std::stable_sort(list.begin(), list.end(),
                         [](const Measures* a, const Measures* b) { return a->getLabel() < b->getLabel(); });
    }
}

std::wstring Measures::getLabel() const { return parentPath_ + L"." + getName(); }

MeasureManager::MeasureManager() : Measures(L"MeasureManager", L"", 0) {}

void MeasureManager::update(const int32_t& stepKind) {
    if (isMeasuringEnabled()) Measures::update(stepKind);
}

Measures* MeasureManager::rollOverMeasure(const std::wstring& name) {
    return isMeasuringEnabled() ? Measures::rollOverMeasure(name) : this;
}

Measures* MeasureManager::getMeasure(const std::wstring& path, const bool& create) {
    return isMeasuringEnabled() ? Measures::getMeasure(path, create) : this;
}

MeasureManager& getMeasureManager() {
    auto& slot = managerSlot();
    if (!slot) slot = std::make_unique<MeasureManager>();
    return *slot;
}

// Pointers obtained from getMeasure may dangle afterwards; the next getMeasureManager call starts
// a new tree.
void resetMeasureManager() {
    managerSlot().reset();
    switches() = MeasureSwitches{};
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::resetMeasureManager)
