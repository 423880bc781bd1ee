// Fuzz target: modhost.exe's WAV chunk walk on any file. The first 4 bytes of the input stretch the
// file with zeros, by up to 2^36 bytes, so that chunk sizes near and past 2^31 and 2^32 can lie inside
// it: where a 32-bit long holds an offset, those are where it goes negative or wraps. Every read must lie
// past the one before (a walk that goes back can loop for ever), and a layout it accepts must lie inside
// the file. Zeros walk as empty chunks, 8 bytes a step, so the file ends for the walk after 100 000 reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wav_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t stretch = 0;
    std::memcpy(&stretch, data, 4);
    const uint8_t* bytes = data + 4;
    const auto held = static_cast<int64_t>(size - 4);
    const int64_t fileSize = held + (static_cast<int64_t>(stretch) << 4);
    int64_t previous = -1;
    int reads = 0;
    const WavReadAt readAt = [&](int64_t offset, unsigned char* buffer, size_t wanted) -> size_t {
        if (offset <= previous) std::abort();
        previous = offset;
        if (offset < 0 || offset >= fileSize || ++reads > 100000) return 0;
        const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(wanted), fileSize - offset));
        std::memset(buffer, 0, count);
        if (offset < held)
            std::memcpy(buffer, bytes + offset, static_cast<size_t>(std::min<int64_t>(held - offset, static_cast<int64_t>(count))));
        return count;
    };
    WavLayout layout;
    if (findWavLayout(readAt, fileSize, layout).empty() &&
        (layout.dataStart < 12 || layout.dataBytes < 0 || layout.dataStart + layout.dataBytes > fileSize))
        std::abort();
    return 0;
}
