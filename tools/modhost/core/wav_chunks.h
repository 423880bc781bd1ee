// Where a RIFF WAVE file keeps its format and its samples, found by walking its chunks. Offsets and sizes
// are 64-bit throughout: a chunk size of 2^31 or more must never turn negative (a 32-bit long on
// Windows), and a chunk that claims more bytes than the file holds is refused, so every step moves
// forward and the walk ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct WavLayout {
    uint16_t format = 0;  // 1 integer PCM, 3 IEEE float (the subformat of an extensible header)
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    int64_t dataStart = 0;  // offset of the first sample
    int64_t dataBytes = 0;  // the data chunk's size, cut to what the file holds
};

// Little-endian words of a WAV file.
inline uint32_t wavLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t wavLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads up to `size` bytes at `offset` into `buffer`; returns how many it read.
using WavReadAt = std::function<size_t(int64_t offset, unsigned char* buffer, size_t size)>;

// Fills `layout` from a file of `fileSize` bytes; returns an empty text, or why the file cannot be read
// ("this build reads WAV files only", "the WAV file has no format chunk", ...).
std::string findWavLayout(const WavReadAt& readAt, int64_t fileSize, WavLayout& layout);
