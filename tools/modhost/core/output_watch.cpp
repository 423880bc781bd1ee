// Marker fill and unwritten-sample detection for the module's outputs.
#include "output_watch.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares bits because a NaN never equals itself as a float; a NaN of another pattern that the
// module computed counts as written.
bool isMarker(float sample) {
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    return bits == unwrittenMarkerBits;
}

float markerValue() {
    float value;
    std::memcpy(&value, &unwrittenMarkerBits, sizeof value);
    return value;
}

}  // namespace

void OutputWatch::addOutput(int32_t position, float* buffer) {
    outputs_.push_back({position, buffer});
    // Modules announce a few times per block; room for that keeps the callback from allocating.
    pending_.reserve(64);
}

// The state is only queued here. settle() applies it when its walk reaches sampleTime, so an
// announcement for a later sample does not excuse earlier unwritten ones.
void OutputWatch::announce(int32_t position, int32_t state, int64_t sampleTime) {
    for (const Output& output : outputs_)
        if (output.position == position) pending_.push_back({position, state, sampleTime});
}

// Must run before the module's call on the same range, since settle() recognises unwritten samples
// by this marker alone.
void OutputWatch::mark(int32_t offset, int32_t count) {
    const float marker = markerValue();
    for (Output& output : outputs_) std::fill(output.buffer + offset, output.buffer + offset + count, marker);
}

void OutputWatch::settle(int32_t offset, int32_t count, int64_t start, Trace& trace) {
    // A module announces in time order as a rule; a stable sort keeps same-sample announcements in order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Announcement& a, const Announcement& b) { return a.time < b.time; });
    // Every output walks the shared queue from its start, so the queue is trimmed only after the
    // last output is done.
    for (Output& output : outputs_) {
        size_t next = 0;
        int64_t unwritten = 0;
        int64_t first = 0;
        int64_t last = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t time = start + i;
            // Announcements due at or before this sample take effect before it is judged. With
            // start 1000, count 4, nothing written and state 1 announced for 1002 on a new output,
            // samples 1000 and 1001 are reported: count 2, first 1000, last 1001.
            for (; next < pending_.size() && pending_[next].time <= time; ++next)
                if (pending_[next].position == output.position) output.state = pending_[next].state;
            float& sample = output.buffer[offset + i];
            if (!isMarker(sample)) {
                output.last = sample;
                continue;
            }
            // The marker is replaced even when the state is 1, so that the NaN does not reach
            // whatever reads the buffer next.
            sample = output.last;
            if (output.state == 1) continue;
            if (unwritten++ == 0) first = time;
            last = time;
        }
        unwrittenTotal_ += unwritten;
        if (unwritten > 0)
            trace.line(Trace::Origin::finding, start, "Unwritten")
                .field("pin", output.position)
                .field("count", unwritten)
                .field("first", first)
                .field("last", last);
    }
    // Announcements for samples past this call stay for the next one.
    const int64_t end = start + count;
    // Relies on the sort above: the first entry at or past `end` starts the part to keep. With end
    // 1004, an entry for 1003 goes and one for 1004 stays.
    pending_.erase(pending_.begin(), std::find_if(pending_.begin(), pending_.end(),
                                                  [end](const Announcement& a) { return a.time >= end; }));
}

// Leaves the states, the queue and the unwritten total as they are.
void OutputWatch::hold(int32_t offset, int32_t count) {
    for (Output& output : outputs_)
        std::fill(output.buffer + offset, output.buffer + offset + count, output.last);
}

// Gives the state as of the last settled sample; an announcement still queued does not show here.
int32_t OutputWatch::announcedState(int32_t position) const {
    for (const Output& output : outputs_)
        if (output.position == position) return output.state;
    return notAnnounced;
}
