// The header of modhost's 32-bit float WAV files, on every build: RIFF, a format chunk of 18 bytes
// (WAVE_FORMAT_IEEE_FLOAT with an empty extension, cbSize 0, which every reader of non-PCM data expects),
// a fact chunk with the frame count, and the data chunk's head; the samples follow.
#pragma once

#include <cstdint>
#include <vector>

// Its bytes for `frames` frames of `channels` channels at `sampleRate`.
std::vector<unsigned char> floatWavHeader(int32_t channels, int32_t sampleRate, int64_t frames);
