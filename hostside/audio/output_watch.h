// What a module writes to its audio outputs: marker fill before a call, unwritten samples after it,
// the announced state of each output, the last value that unwritten samples repeat, and samples that
// change while their output is announced constant.
#pragma once

#include <cstdint>
#include <vector>

#include "trace.h"

// A quiet NaN with a payload of its own; a sample that still has these bits after a call was not written.
constexpr uint32_t unwrittenMarkerBits = 0x7FC04D48u;

class OutputWatch {
public:
    // Announced state of an output that has not been announced yet.
    static constexpr int32_t notAnnounced = -1;

    void addOutput(int32_t position, float* buffer);
    // AnnounceOutput as the module made it; ignored for a pin that is not a watched output.
    void announce(int32_t position, int32_t state, int64_t sampleTime);

    // Fills every output's [offset, offset + count) with the marker.
    void mark(int32_t offset, int32_t count);
    // After a call whose first sample was at clock `start`: each unwritten sample takes the output's last
    // written value; unwritten samples of an output not announced constant are reported in the trace, and
    // so are samples that differ from the value an output had when it was announced constant.
    void settle(int32_t offset, int32_t count, int64_t start, Trace& trace);
    // A pin event: an output announced constant may take a new value from here on.
    void pinEvent();
    // Samples within which a constant output that took a new value must be announced again (a module
    // holds a new value for a block before it announces it constant).
    void setGrace(int64_t samples) { grace_ = samples; }
    // Fills every output's range with its last written value (the module is not being called).
    void hold(int32_t offset, int32_t count);

    int32_t announcedState(int32_t position) const;
    // The value the output's unwritten samples would repeat.
    float lastValue(int32_t position) const;
    // Unwritten samples reported by settle, over every call so far.
    int64_t unwrittenTotal() const { return unwrittenTotal_; }
    // Samples of outputs announced constant that changed, over every call so far, and the first one.
    int64_t changedTotal() const { return changedTotal_; }
    struct Change {
        int32_t position = -1;
        int64_t time = -1;
        float before = 0.0f;
        float after = 0.0f;
    };
    const Change& firstChange() const { return firstChange_; }

private:
    struct Output {
        int32_t position = -1;
        float* buffer = nullptr;
        float last = 0.0f;
        int32_t state = notAnnounced;
        bool held = false;  // announced constant and its value taken: every later sample must equal it
        float heldValue = 0.0f;
        Change suspect;  // the first change not yet announced again; time -1 for none
    };
    struct Announcement {
        int32_t position;
        int32_t state;
        int64_t time;
    };

    std::vector<Output> outputs_;
    std::vector<Announcement> pending_;  // announcements whose sample has not been settled yet
    int64_t unwrittenTotal_ = 0;
    int64_t changedTotal_ = 0;
    Change firstChange_;
    int64_t grace_ = 0;
};
