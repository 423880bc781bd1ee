// The WAV chunk walk of modhost.exe's reader, over files held in memory: chunk sizes that claim more
// than the file holds are refused (as 32-bit longs they were negative and could seek back for ever), and
// offsets past 2^31 and 2^32 are reached with 64-bit arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "wav_chunks.h"

namespace {

std::string le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string chunk(const std::string& tag, uint32_t size, const std::string& body = {}) {
    return tag + le32(size) + body;
}

// fmt of integer PCM: 1 channel at 8000 Hz, 16 bits.
const std::string pcmFormat = chunk("fmt ", 16, std::string("\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00", 16));

// A file of `size` bytes, zero wherever no piece was placed.
struct SparseFile {
    int64_t size = 0;
    std::map<int64_t, std::string> pieces;

    size_t read(int64_t offset, unsigned char* buffer, size_t wanted) const {
        if (offset < 0 || offset >= size) return 0;
        const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(wanted), size - offset));
        std::memset(buffer, 0, count);
        for (const auto& [start, bytes] : pieces) {
            const int64_t from = std::max(start, offset);
            const int64_t to = std::min(start + static_cast<int64_t>(bytes.size()), offset + static_cast<int64_t>(count));
            if (from < to)
                std::memcpy(buffer + (from - offset), bytes.data() + (from - start), static_cast<size_t>(to - from));
        }
        return count;
    }
};

std::string walk(const SparseFile& file, WavLayout& layout) {
    return findWavLayout([&file](int64_t offset, unsigned char* buffer, size_t size) { return file.read(offset, buffer, size); },
                         file.size, layout);
}

SparseFile wholeFile(const std::string& bytes) {
    return SparseFile{static_cast<int64_t>(bytes.size()), {{0, bytes}}};
}

TEST(WavChunks, ChunkSizesBeyondTheFilesEndAreRefused) {
    // 2^31, 2^32 - 8 (as a 32-bit long it leads back onto the chunk's own head), 2^32 - 1, 2^31 - 1, and one
    // byte more than the file holds; for an unknown chunk and for the format chunk.
    for (const uint32_t size : {0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu, 0x7FFFFFFFu, 1u}) {
        for (const char* tag : {"JUNK", "fmt "}) {
            WavLayout layout;
            EXPECT_EQ(walk(wholeFile("RIFF" + le32(12) + "WAVE" + chunk(tag, size)), layout),
                      "a chunk of the WAV file runs past the end of the file")
                << tag << " " << size;
        }
    }
}

TEST(WavChunks, AFileOfUsualChunksGivesItsFormatAndData) {
    const std::string file = "RIFF" + le32(0) + "WAVE" + chunk("LIST", 3, "abc") + '\0' + pcmFormat +
                             chunk("data", 4, "\x01\x02\x03\x04");
    WavLayout layout;
    ASSERT_EQ(walk(wholeFile(file), layout), "");
    EXPECT_EQ(layout.format, 1);
    EXPECT_EQ(layout.channels, 1);
    EXPECT_EQ(layout.sampleRate, 8000u);
    EXPECT_EQ(layout.bitsPerSample, 16);
    EXPECT_EQ(layout.dataStart, static_cast<int64_t>(file.size()) - 4);
    EXPECT_EQ(layout.dataBytes, 4);

    // A data chunk cut short holds what is there; one that claims 2^32 - 1 bytes too (a stream's header).
    WavLayout cut;
    ASSERT_EQ(walk(wholeFile("RIFF" + le32(0) + "WAVE" + pcmFormat + chunk("data", 0xFFFFFFFFu, "\x01\x02")), cut), "");
    EXPECT_EQ(cut.dataBytes, 2);
}

TEST(WavChunks, WhatIsMissingIsNamed) {
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {"RIFX" + le32(0) + "WAVE", "this build reads WAV files only"},
        {"RIFF" + le32(0) + "WAV", "this build reads WAV files only"},
        {"RIFF" + le32(0) + "WAVE" + chunk("data", 0), "the WAV file has no format chunk"},
        {"RIFF" + le32(0) + "WAVE" + pcmFormat, "the WAV file has no data chunk"},
        {"RIFF" + le32(0) + "WAVE" + pcmFormat + "dat", "the WAV file has no data chunk"},
    };
    for (const auto& c : cases) {
        WavLayout layout;
        EXPECT_EQ(walk(wholeFile(c.file), layout), c.why);
    }
}

TEST(WavChunks, OffsetsPastTwoAndFourGibibytesAreReached) {
    // A 5 GiB file: a JUNK chunk of 3 GiB, then one of 2^32 - 2 bytes, then the format and the data. With
    // offsets in a 32-bit long the walk would go back or wrap long before.
    const int64_t first = 12;
    const int64_t second = first + 8 + 0xC0000000LL;
    const int64_t format = second + 8 + 0xFFFFFFFELL;
    const int64_t data = format + static_cast<int64_t>(pcmFormat.size());
    SparseFile file;
    file.size = data + 8 + 1000;
    file.pieces = {{0, "RIFF" + le32(0xFFFFFFFFu) + "WAVE"},
                   {first, chunk("JUNK", 0xC0000000u)},
                   {second, chunk("JUNK", 0xFFFFFFFEu)},
                   {format, pcmFormat},
                   {data, chunk("data", 0xFFFFFFFFu)}};
    WavLayout layout;
    ASSERT_EQ(walk(file, layout), "");
    EXPECT_EQ(layout.dataStart, data + 8);
    EXPECT_EQ(layout.dataBytes, 1000);
    EXPECT_GT(layout.dataStart, int64_t{1} << 32);
}

}  // namespace
