// Whether an audio input streams or holds a constant, from the samples themselves, as a host of the kit
// knows it from the module feeding the pin. An input that changes streams from that sample on; one that
// streams goes back to constant once it has held one value for a whole block of the module.
#pragma once

#include <cstdint>
#include <cstring>

namespace lv2adapter {

class InputWatch {
public:
    enum class Change { none, constant, streaming };

    void reset() { known_ = false; }
    bool streaming() const { return known_ && streaming_; }

    // The state the input takes on sample `at` of `samples` (valid up to `end`), before it is processed.
    Change dueAt(const float* samples, uint32_t at, uint32_t end, uint32_t restLength) {
        if (!known_) {
            known_ = true;
            value_ = bits(samples[at]);
            held_ = 0;
            streaming_ = false;
            for (uint32_t i = at + 1; i < end; ++i)
                if (bits(samples[i]) != value_) streaming_ = true;
            return streaming_ ? Change::streaming : Change::constant;
        }
        if (!streaming_ && bits(samples[at]) != value_) {
            streaming_ = true;
            value_ = bits(samples[at]);
            held_ = 0;
            return Change::streaming;
        }
        if (streaming_ && held_ >= restLength) {
            streaming_ = false;
            return Change::constant;
        }
        return Change::none;
    }

    // The first sample after `at` and before `end` on which the state changes, else `end`.
    uint32_t nextChange(const float* samples, uint32_t at, uint32_t end, uint32_t restLength) const {
        if (!streaming_) {
            for (uint32_t i = at; i < end; ++i)
                if (bits(samples[i]) != value_) return i;
            return end;
        }
        // A rest needs restLength equal samples in a row: the scan stops as soon as the samples left
        // cannot complete one, so a streaming input costs a sample or two, not the whole piece.
        uint32_t value = value_;
        uint32_t held = held_;
        for (uint32_t i = at; i < end; ++i) {
            if (static_cast<uint64_t>(held) + (end - i) < restLength) return end;
            advance(bits(samples[i]), value, held);
            if (held >= restLength) return i + 1;
        }
        return end;
    }

    // Takes in samples [at, end) once processed.
    void commit(const float* samples, uint32_t at, uint32_t end) {
        if (!streaming_ || end <= at) return;
        // Only the run of equal samples at the piece's end counts: found from the end backwards.
        const uint32_t last = bits(samples[end - 1]);
        uint32_t run = 1;
        while (run < end - at && bits(samples[end - 1 - run]) == last) ++run;
        if (run == end - at && last == value_)
            held_ += run;
        else
            held_ = run;
        value_ = last;
    }

private:
    static uint32_t bits(float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
    static void advance(uint32_t sample, uint32_t& value, uint32_t& held) {
        if (sample == value) {
            ++held;
        } else {
            value = sample;
            held = 1;
        }
    }

    bool known_ = false;
    bool streaming_ = false;
    uint32_t value_ = 0;
    uint32_t held_ = 0;  // samples in a row equal to value_, while streaming
};

}  // namespace lv2adapter
