// The chunk walk of a WAV file: RIFF header, then chunks of an 8-byte head (tag, 32-bit size) and their
// bytes, padded to an even length. The format chunk is the first one of 16 to 64 bytes; the samples are
// those of the first data chunk after it.
#include "wav_chunks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t formatExtensible = 0xFFFE;

}  // namespace

std::string findWavLayout(const WavReadAt& readAt, int64_t fileSize, WavLayout& layout) {
    unsigned char riff[12];
    if (readAt(0, riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return "this build reads WAV files only";
    bool haveFormat = false;
    for (int64_t offset = 12;;) {
        unsigned char head[8];
        if (readAt(offset, head, 8) != 8) return haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format chunk";
        const int64_t size = wavLe32(head + 4);
        const int64_t body = offset + 8;
        if (std::memcmp(head, "data", 4) == 0 && haveFormat) {
            // A data chunk cut short (a recording that was stopped) holds the samples that are there.
            layout.dataStart = body;
            layout.dataBytes = std::min(size, std::max<int64_t>(fileSize - body, 0));
            return {};
        }
        if (size > fileSize - body) return "a chunk of the WAV file runs past the end of the file";
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16 && size <= 64) {
            unsigned char fmt[64];
            if (readAt(body, fmt, static_cast<size_t>(size)) != static_cast<size_t>(size))
                return "the WAV file has no format chunk";
            layout.format = wavLe16(fmt);
            if (layout.format == formatExtensible && size >= 26) layout.format = wavLe16(fmt + 24);
            layout.channels = wavLe16(fmt + 2);
            layout.sampleRate = wavLe32(fmt + 4);
            layout.bitsPerSample = wavLe16(fmt + 14);
            haveFormat = true;
        }
        offset = body + size + (size & 1);
    }
}
