// Reads fuzzer input bytes as small numbers, finite floats and texts; past the end everything reads as 0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }
    // Any float the bytes spell except NaN and infinity, which become the largest finite values: the
    // modules must give finite output from finite input, however large.
    float finiteFloat() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isnan(value)) return 3.4028235e38f;
        if (std::isinf(value)) return value > 0 ? 3.4028235e38f : -3.4028235e38f;
        return value;
    }
    // An audio sample: a finite float within +-1e30. Signals near the float limit overflow any gain above
    // 1 by the arithmetic of the format itself, which no module can be asked to avoid.
    float audioSample() {
        const float value = finiteFloat();
        return std::fabs(value) > 1.0e30f ? std::copysign(1.0e30f, value) : value;
    }
    // A text of up to `longest` bytes, without NULs.
    std::string text(size_t longest) {
        const size_t length = std::min<size_t>(byte() | (static_cast<size_t>(byte() & 0x0F) << 8), longest);
        std::string out;
        for (size_t i = 0; i < length && !empty(); ++i) {
            const auto c = static_cast<char>(byte());
            out += c != '\0' ? c : ' ';
        }
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
