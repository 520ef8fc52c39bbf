#pragma once
// A tree of named timing measurements for profiling. Each measure sums the
// start/stop intervals of one frame while it keeps the previous frame for
// comparison, and notes when a frame takes more than twice (spike) or less
// than half (dip) the time of the frame before.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/measure_time.h"
#include "engine/core/named_object.h"

namespace Orvo {

// Process-wide switches. Measuring is off by default; the manager then
// ignores every request.
bool isMeasuringEnabled();
void setMeasuringEnabled(bool enabled);
bool isMeasureHistoryEnabled();
void setMeasureHistoryEnabled(bool enabled);
// How long (ms) a detected spike or dip stays active at most.
uint32_t getMeasureHoldTime();
void setMeasureHoldTime(uint32_t milliseconds);

class Measures : public NamedObject {
public:
    struct Extreme {
        uint32_t tick = 0;
        double base = 0.0;
        bool active = false;
    };

    Measures(const std::wstring& name, const std::wstring& parentPath, int32_t depth);
    ~Measures() override;
    Measures(const Measures&) = delete;
    Measures& operator=(const Measures&) = delete;

    void start();
    void stop();

    // Kind 0 closes the frame of a measure that steps itself, kind 2 that of
    // one that does not, any other kind every measure; a closed frame updates
    // the sub-measures with kind 2.
    virtual void update(const int32_t& stepKind);
    // Finds or creates the named sub-measure and closes its frame.
    virtual Measures* rollOverMeasure(const std::wstring& name);
    // A dotted path walks down the sub-measures; null when missing and not
    // created.
    virtual Measures* getMeasure(const std::wstring& path, const bool& create);
    // Appends the sub-measures down to the given depth, sorted by label
    // when asked.
    virtual void collectMeasures(std::vector<Measures*>& list, const int32_t& depth, const bool& sort);

    std::wstring getLabel() const;
    const std::wstring& getParentPath() const { return parentPath_; }
    int32_t getDepth() const { return depth_; }

    bool isOwnStep() const { return ownStep_; }
    void setOwnStep(bool ownStep) { ownStep_ = ownStep; }

    // The frame being filled and the last completed one.
    double getCurrentTotal() const { return totals_[current_]; }
    int32_t getCurrentCount() const { return counts_[current_]; }
    double getLastTotal() const { return totals_[1 - current_]; }
    int32_t getLastCount() const { return counts_[1 - current_]; }
    const std::vector<double>& getCurrentHistory() const { return history_[current_]; }
    const std::vector<double>& getLastHistory() const { return history_[1 - current_]; }
    int32_t getNesting() const { return nesting_; }
    const Extreme& getSpike() const { return spike_; }
    const Extreme& getDip() const { return dip_; }
    size_t getSubMeasureCount() const { return subMeasures_.size(); }

protected:
    void rollOver();

private:
    struct Releaser {
        void operator()(NamedObject* object) const { object->release(); }
    };
    Measures* findOrCreate(const std::wstring& name, bool create);
    void detectExtremes(double last, double before);

    std::vector<double> history_[2];
    double totals_[2] = {0.0, 0.0};
    int32_t counts_[2] = {0, 0};
    int16_t current_ = 0;
    int32_t nesting_ = 0;
    std::wstring parentPath_;
    int32_t depth_;
    bool ownStep_ = false;
    MeasureTime stopwatch_;
    std::map<std::wstring, std::unique_ptr<Measures, Releaser>> subMeasures_;
    Extreme spike_;
    Extreme dip_;
};

// The root of the tree. While measuring is off it answers every request with
// itself and does not advance.
class MeasureManager : public Measures {
public:
    MeasureManager();

    void update(const int32_t& stepKind) override;
    Measures* rollOverMeasure(const std::wstring& name) override;
    Measures* getMeasure(const std::wstring& path, const bool& create) override;
};

// Created on first use.
MeasureManager& getMeasureManager();
// For tests: drops the tree and sets the switches back to their defaults.
void resetMeasureManager();

}  // namespace Orvo
