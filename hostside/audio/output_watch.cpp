// Marker fill and unwritten-sample detection for the module's outputs.
#include "output_watch.h"

#include <algorithm>
#include <cstring>

namespace {

bool isMarker(float sample) {
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    return bits == unwrittenMarkerBits;
}

bool isConstantState(int32_t state) {
    return state == 0 || state == 1;
}

// Equal values, NaN counted equal to NaN.
bool sameValue(float a, float b) {
    return a == b || (a != a && b != b);
}

float markerValue() {
    float value;
    std::memcpy(&value, &unwrittenMarkerBits, sizeof value);
    return value;
}

}  // namespace

void OutputWatch::addOutput(int32_t position, float* buffer) {
    Output output;
    output.position = position;
    output.buffer = buffer;
    outputs_.push_back(output);
    // Modules announce a few times per block; room for that keeps the callback from allocating.
    pending_.reserve(64);
}

void OutputWatch::announce(int32_t position, int32_t state, int64_t sampleTime) {
    for (const Output& output : outputs_)
        if (output.position == position) pending_.push_back({position, state, sampleTime});
}

void OutputWatch::mark(int32_t offset, int32_t count) {
    const float marker = markerValue();
    for (Output& output : outputs_) std::fill(output.buffer + offset, output.buffer + offset + count, marker);
}

void OutputWatch::settle(int32_t offset, int32_t count, int64_t start, Trace& trace) {
    // A module announces in time order as a rule; a stable sort keeps same-sample announcements in order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Announcement& a, const Announcement& b) { return a.time < b.time; });
    const int64_t end = start + count;
    for (Output& output : outputs_) {
        size_t next = 0;
        int64_t unwritten = 0;
        int64_t first = 0;
        int64_t last = 0;
        int64_t changed = 0;
        int64_t firstChanged = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t time = start + i;
            for (; next < pending_.size() && pending_[next].time <= time; ++next)
                if (pending_[next].position == output.position) {
                    output.state = pending_[next].state;
                    output.held = false;       // a new announcement takes the value at its own sample
                    output.suspect.time = -1;  // and makes a change just before it an announced one
                }
            float& sample = output.buffer[offset + i];
            const bool written = !isMarker(sample);
            if (written)
                output.last = sample;
            else
                sample = output.last;
            if (isConstantState(output.state)) {
                if (!output.held) {
                    output.held = true;
                    output.heldValue = sample;
                } else if (!sameValue(sample, output.heldValue)) {
                    if (output.suspect.time < 0)
                        output.suspect = {output.position, time, output.heldValue, sample};
                    output.heldValue = sample;
                }
                // A change not announced within the grace: the output moved while announced constant.
                if (output.suspect.time >= 0 && time - output.suspect.time >= grace_) {
                    if (changed++ == 0) firstChanged = output.suspect.time;
                    if (changedTotal_++ == 0) firstChange_ = output.suspect;
                    output.suspect.time = -1;
                }
            }
            if (written || output.state == 1) continue;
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
        if (changed > 0)
            trace.line(Trace::Origin::finding, start, "ConstantChanged")
                .field("pin", output.position)
                .field("count", changed)
                .field("first", firstChanged);
    }
    // Announcements for samples past this call stay for the next one.
    pending_.erase(pending_.begin(), std::find_if(pending_.begin(), pending_.end(),
                                                  [end](const Announcement& a) { return a.time >= end; }));
}

void OutputWatch::hold(int32_t offset, int32_t count) {
    for (Output& output : outputs_)
        std::fill(output.buffer + offset, output.buffer + offset + count, output.last);
}

void OutputWatch::pinEvent() {
    for (Output& output : outputs_) {
        output.held = false;
        output.suspect.time = -1;
    }
}

float OutputWatch::lastValue(int32_t position) const {
    for (const Output& output : outputs_)
        if (output.position == position) return output.last;
    return 0.0f;
}

int32_t OutputWatch::announcedState(int32_t position) const {
    for (const Output& output : outputs_)
        if (output.position == position) return output.state;
    return notAnnounced;
}
