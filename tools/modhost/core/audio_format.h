// Which sound file format an output gets: from its name's extension through libsndfile, with --bits.
#pragma once

#include <cstdint>
#include <string>

// 32-bit float WAV in libsndfile's words (SF_FORMAT_WAV | SF_FORMAT_FLOAT): the default.
constexpr int32_t floatWavFormat = 0x010006;

struct AudioFormat {
    int32_t sndfileFormat = 0;  // libsndfile's format word (container | sample encoding)
    bool floats = true;         // samples stored as 32-bit floats (else whole numbers, clipped)
};

// .wav (or no extension, or "-" for standard output), .flac, .aif and .aiff, any case. `bits` is "" (the
// default: 32-bit float, 24-bit for FLAC, which holds no floats), "16", "24" or "32f". Raises UsageError
// naming `option` for another extension or a width the format cannot hold.
AudioFormat outputFormatFor(const std::string& path, const std::string& bits, const std::string& option);
