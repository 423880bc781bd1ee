// The float WAV header, little-endian throughout.
#include "wav_header.h"

namespace {

// Shifting puts the lowest byte first whatever the machine's byte order: 44100 (0xAC44) becomes 44
// AC 00 00.
void put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put16(std::vector<unsigned char>& out, uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void putTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

constexpr uint16_t formatFloat = 3;

}  // namespace

std::vector<unsigned char> floatWavHeader(int32_t channels, int32_t sampleRate, int64_t frames) {
    const uint32_t blockAlign = 4u * static_cast<uint32_t>(channels);
    // This is 32-bit arithmetic, so the caller must keep frames times blockAlign, plus the 50
    // bytes added below, within 32 bits.
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * blockAlign;
    std::vector<unsigned char> out;
    putTag(out, "RIFF");
    // Counts what follows this size field: the WAVE tag, the format and fact chunks with their
    // heads, the data head and the samples. For 1000 stereo frames that is 50 + 8000 = 8050.
    put32(out, 4 + (8 + 18) + (8 + 4) + 8 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 18);
    put16(out, formatFloat);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 8 = 352800.
    put32(out, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(out, static_cast<uint16_t>(blockAlign));
    put16(out, 32);
    put16(out, 0);  // cbSize: no extension
    putTag(out, "fact");
    put32(out, 4);
    put32(out, static_cast<uint32_t>(frames));
    putTag(out, "data");
    put32(out, dataBytes);
    return out;
}
