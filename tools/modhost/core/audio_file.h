// Audio files through libsndfile: one channel of an input file read block by block, and the output WAV.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output_file.h"

typedef struct sf_private_tag SNDFILE;

// Streams channel `channel` of an audio file; past the file's end it reads zeros.
class InputStream {
public:
    // Raises UsageError when the file cannot be read as audio or has no such channel. The path "-" is
    // standard input.
    InputStream(const std::string& path, int32_t channel, int32_t maxBlock);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    const std::string& path() const { return path_; }
    int64_t frames() const { return frames_; }
    int32_t sampleRate() const { return sampleRate_; }
    // Reads the next `count` frames (count <= maxBlock) into out[0..count); false after a read error.
    bool read(float* out, int32_t count);

private:
    void close();

    std::string path_;
    SNDFILE* file_ = nullptr;
    int32_t channel_ = 0;
    int32_t channels_ = 1;
    int64_t frames_ = 0;
    int32_t sampleRate_ = 0;
    std::vector<float> interleaved_;       // one block of every channel
    std::shared_ptr<void> standardInput_;  // what file_ reads from, for "-" (kept alive with it)
};

// A 32-bit float WAV written into an OutputFile, one channel per output pin. The header is completed
// last, which needs a seekable file: for a pipe, a FIFO or standard output the WAV goes to an unnamed
// temporary file first and is copied out when finished, so the reader gets the bytes a file would hold.
class WavWriter {
public:
    // Raises RunError when the file cannot be started. The format is libsndfile's format word
    // (audio_format.h); without one, 32-bit float WAV (the only format of the Windows build).
    WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate);
    WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate, int32_t format);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` interleaved frames; raises RunError on a write error.
    void write(const float* interleaved, int64_t frames);
    // Completes the header and closes the file; raises RunError on failure.
    void finish();
    // Also hands every block written to `tap` (a plot or a summary of the same samples).
    using Tap = std::function<void(const float* interleaved, int64_t frames)>;
    void addTap(Tap tap) { taps_.push_back(std::move(tap)); }

private:
    OutputFile& file_;
    std::vector<Tap> taps_;
    // Writes to the spool or, without one, the file.
    void writeDescriptor(const void* data, size_t size);

    SNDFILE* sound_ = nullptr;
    int spool_ = -1;  // the unnamed temporary file for a target that cannot seek, else -1
    // Float WAV, written without libsndfile: its channels (0 for another format), rate and frames so far.
    int32_t floatChannels_ = 0;
    int32_t floatRate_ = 0;
    int64_t floatFrames_ = 0;
};

// The largest frame count a 32-bit float WAV of `channels` channels can hold (its sizes are 32-bit).
int64_t maxWavFrames(int32_t channels);
