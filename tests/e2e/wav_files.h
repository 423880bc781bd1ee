// Test-side WAV files through libsndfile: write inputs for modhost, read what it rendered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavData {
    int32_t rate = 0;
    int32_t format = 0;  // libsndfile's format word
    std::vector<std::vector<float>> channels;
};

// Reads every channel; returns a WavData without channels when the file cannot be read.
WavData readWav(const std::string& path);
// Writes a 32-bit float WAV of the given channels (all of one length).
void writeWav(const std::string& path, int32_t rate, const std::vector<std::vector<float>>& channels);
