// The MIDI keys held down, as (channel, note) pairs in 16 × 128 bits: a note off releases only its own
// key, a repeated note on holds it once, and nothing is allocated.
#pragma once

#include <array>
#include <cstdint>

namespace lv2adapter {

class HeldKeys {
public:
    static constexpr uint32_t keyCount = 16 * 128;

    // The key of a channel (0 to 15) and a note (0 to 127).
    static uint32_t keyOf(uint32_t channel, uint32_t note) { return (channel & 15u) * 128u + (note & 127u); }

    void press(uint32_t key) {
        uint64_t& word = bits_[key / 64];
        const uint64_t bit = uint64_t{1} << (key % 64);
        if ((word & bit) == 0) ++count_;
        word |= bit;
    }
    void release(uint32_t key) {
        uint64_t& word = bits_[key / 64];
        const uint64_t bit = uint64_t{1} << (key % 64);
        if ((word & bit) != 0) --count_;
        word &= ~bit;
    }
    void clear() {
        bits_.fill(0);
        count_ = 0;
    }
    bool any() const { return count_ > 0; }

private:
    std::array<uint64_t, keyCount / 64> bits_{};
    uint32_t count_ = 0;
};

}  // namespace lv2adapter
