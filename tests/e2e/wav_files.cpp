// Reading and writing the tests' WAV files.
#include "wav_files.h"

#include <sndfile.h>

// Reads the whole file into one interleaved buffer, then splits it by channel. In a stereo file,
// frame 3 of channel 1 sits at index 3 * 2 + 1 = 7.
WavData readWav(const std::string& path) {
    WavData data;
    // libsndfile wants the format field zero before opening a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return data;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    data.rate = info.samplerate;
    data.format = info.format;
    data.channels.assign(static_cast<size_t>(info.channels),
                         std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t frame = 0; frame < static_cast<size_t>(info.frames); ++frame)
        for (size_t channel = 0; channel < data.channels.size(); ++channel)
            data.channels[channel][frame] = interleaved[frame * data.channels.size() + channel];
    return data;
}

// The first channel sets the frame count, so no other channel may be shorter. When the file cannot
// be opened, the function returns without reporting it.
void writeWav(const std::string& path, int32_t rate, const std::vector<std::vector<float>>& channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return;
    // front() on an empty vector is undefined, hence the test.
    const size_t frames = channels.empty() ? 0 : channels.front().size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < channels.size(); ++channel)
            interleaved[frame * channels.size() + channel] = channels[channel][frame];
    // The length counts frames, not samples: 100 stereo frames are passed as 100, though the
    // buffer holds 200 floats.
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}
