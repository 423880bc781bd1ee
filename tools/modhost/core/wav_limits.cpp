// How long a 32-bit float WAV can be.
#include <algorithm>

#include "audio_file.h"

int64_t maxWavFrames(int32_t channels) {
    // The RIFF and data sizes are 32-bit; leave room for the header chunks.
    constexpr int64_t maxDataBytes = 0xFFFFFFFFLL - 4096;
    return maxDataBytes / (4LL * std::max(channels, 1));
}
