// What a module writes to its audio outputs: marker fill before a call, unwritten samples after it,
// the announced state of each output, and the last value that unwritten samples repeat.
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
    // written value; unwritten samples of an output not announced constant are reported in the trace.
    void settle(int32_t offset, int32_t count, int64_t start, Trace& trace);
    // Fills every output's range with its last written value (the module is not being called).
    void hold(int32_t offset, int32_t count);

    int32_t announcedState(int32_t position) const;
    // Unwritten samples reported by settle, over every call so far.
    int64_t unwrittenTotal() const { return unwrittenTotal_; }

private:
    struct Output {
        int32_t position;
        float* buffer;
        float last = 0.0f;
        int32_t state = notAnnounced;
    };
    struct Announcement {
        int32_t position;
        int32_t state;
        int64_t time;
    };

    std::vector<Output> outputs_;
    std::vector<Announcement> pending_;  // announcements whose sample has not been settled yet
    int64_t unwrittenTotal_ = 0;
};
