// Reading and writing audio where libsndfile is not at hand (the Windows build): WAV files only. The
// output has the bytes of the Linux build's float WAV (wav_header.h), and input samples become floats by
// libsndfile's own scaling, so both builds render the same files from the same inputs.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio_file.h"
#include "audio_format.h"
#include "errors.h"
#include "wav_chunks.h"
#include "wav_header.h"
#include "wide_text.h"

// The reader's and the writer's state, behind the opaque pointer the header declares.
struct sf_private_tag {
    // Set by the reader alone; the writer leaves it null and sends its bytes through the
    // OutputFile.
    std::FILE* file = nullptr;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int64_t frames = 0;  // written so far
    int32_t format = 0;  // 1 integer PCM, 3 IEEE float
    int32_t bytesPerSample = 0;
    // Frames of the data chunk not yet read. It keeps read() from taking chunks that follow the
    // samples for sound.
    int64_t framesLeft = 0;
    // Stays set after the first short read, so each later read() reports failure too.
    bool failed = false;
    std::vector<unsigned char> raw;  // one block as it is in the file
};

namespace {

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatFloat = 3;

// One sample of the file as libsndfile's float reading gives it.
float sampleValue(const unsigned char* p, int32_t format, int32_t bytes) {
    // Copied with memcpy because a sample can start at an address not aligned for a float.
    if (format == formatFloat && bytes == 4) {
        float value = 0.0f;
        std::memcpy(&value, p, 4);
        return value;
    }
    if (format == formatFloat) {
        double value = 0.0;
        std::memcpy(&value, p, 8);
        return static_cast<float>(value);
    }
    switch (bytes) {
        case 1:
            // 8-bit WAV samples are unsigned with silence at 128: byte 0 gives -1.0 and byte 255
            // gives 127/128.
            return static_cast<float>(static_cast<int>(p[0]) - 128) * (1.0f / 0x80);
        case 2:
            // The cast to int16_t restores the sign: 0xC000 is 49152 unsigned, -16384 signed, and
            // becomes -0.5.
            return static_cast<float>(static_cast<int16_t>(wavLe16(p))) * (1.0f / 0x8000);
        case 3: {
            // The three bytes fill the top of a 32-bit word, so the sample's sign bit lands on the
            // word's and no separate sign extension is needed. Bytes 00 00 C0 give 0xC0000000,
            // which scales to -0.5.
            const auto value =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24);
            return static_cast<float>(value) * (1.0f / 0x80000000u);
        }
        default:
            return static_cast<float>(static_cast<int32_t>(wavLe32(p))) * (1.0f / 0x80000000u);
    }
}

[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    throw UsageError("cannot read audio file '" + path + "': " + why);
}

}  // namespace

InputStream::InputStream(const std::string& path, int32_t channel, int32_t maxBlock)
    : path_(path), channel_(channel) {
    if (path == "-") unreadable(path, "the Windows build reads files only, not standard input");
    std::FILE* in = _wfopen(widened(path).c_str(), L"rb");
    if (in == nullptr) unreadable(path, "the file cannot be opened");
    // A constructor that throws does not run its destructor, so the checks below call close()
    // before they raise.
    file_ = new sf_private_tag;
    file_->file = in;
    // 64-bit offsets: the C runtime's long is 32 bits on Windows.
    _fseeki64(in, 0, SEEK_END);
    const int64_t fileSize = _ftelli64(in);
    // Reads at an absolute offset for the layout search; a failed seek counts as zero bytes read.
    const WavReadAt readAt = [in](int64_t offset, unsigned char* buffer, size_t size) -> size_t {
        return _fseeki64(in, offset, SEEK_SET) == 0 ? std::fread(buffer, 1, size, in) : 0;
    };
    WavLayout layout;
    const std::string why = findWavLayout(readAt, fileSize, layout);
    if (!why.empty()) {
        close();
        unreadable(path, why);
    }
    channels_ = layout.channels;
    sampleRate_ = static_cast<int32_t>(layout.sampleRate);
    file_->format = layout.format;
    file_->bytesPerSample = layout.bitsPerSample / 8;
    const bool pcm = layout.format == formatPcm && file_->bytesPerSample >= 1 && file_->bytesPerSample <= 4;
    const bool real = layout.format == formatFloat && (file_->bytesPerSample == 4 || file_->bytesPerSample == 8);
    // Past this check neither the channel count nor the sample size is zero, which the division
    // below relies on.
    if ((!pcm && !real) || channels_ < 1) {
        close();
        unreadable(path, "its sample format is not integer PCM or float");
    }
    // Whole frames only: 1003 data bytes of 16-bit stereo, at 4 bytes a frame, make 250 frames,
    // and the last 3 bytes are left out.
    frames_ = layout.dataBytes / (static_cast<int64_t>(channels_) * file_->bytesPerSample);
    file_->framesLeft = frames_;
    // The layout search moved the file position. From here read() goes forward without seeking, so
    // it must start at the first sample.
    if (_fseeki64(in, layout.dataStart, SEEK_SET) != 0) {
        close();
        unreadable(path, "the file cannot be read");
    }
    if (channel < 0 || channel >= channels_) {
        close();
        throw UsageError("audio file '" + path + "' has no channel " + std::to_string(channel) + " (it has " +
                         std::to_string(channels_) + ", numbered from 0)");
    }
    // Room for maxBlock frames of all channels; read() does not check its count against this.
    file_->raw.resize(static_cast<size_t>(maxBlock) * static_cast<size_t>(channels_) *
                      static_cast<size_t>(file_->bytesPerSample));
}

InputStream::~InputStream() {
    close();
}

void InputStream::close() {
    if (file_ == nullptr) return;
    if (file_->file != nullptr) std::fclose(file_->file);
    delete file_;
    file_ = nullptr;
}

bool InputStream::read(float* out, int32_t count) {
    const auto frameBytes = static_cast<size_t>(channels_) * static_cast<size_t>(file_->bytesPerSample);
    // Past the end this shrinks to 0. With 100 frames left and a count of 256, 100 are read, 156
    // become zeros and the result is still true.
    const auto wanted = static_cast<size_t>(std::min<int64_t>(count, file_->framesLeft));
    const size_t got = wanted == 0 ? 0 : std::fread(file_->raw.data(), frameBytes, wanted, file_->file);
    // The request was already limited to what the header promises, so fewer frames mean a
    // truncated file or a read error, not a normal end.
    if (got < wanted) file_->failed = true;
    file_->framesLeft -= static_cast<int64_t>(got);
    // Picks one channel out of the interleaved frames: for channel 1 of 16-bit stereo, frame 3
    // starts at byte 12 and its sample at byte 14.
    for (size_t i = 0; i < got; ++i)
        out[i] = sampleValue(file_->raw.data() + i * frameBytes +
                                 static_cast<size_t>(channel_) * static_cast<size_t>(file_->bytesPerSample),
                             file_->format, file_->bytesPerSample);
    std::fill(out + got, out + count, 0.0f);
    return !file_->failed;
}

WavWriter::WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate) : file_(file) {
    // The header stores the bytes per frame in 16 bits: 16383 channels of 4 bytes make 65532,
    // while 16384 would make 65536 and not fit.
    if (channels < 1 || channels > 0xFFFF / 4)
        throw RunError(file.failure("a WAV needs 1 to 16383 channels"));
    sound_ = new sf_private_tag;
    sound_->channels = channels;
    sound_->sampleRate = sampleRate;
    // A header for zero frames holds the place at the start of the file until finish() knows the
    // length.
    const std::vector<unsigned char> header = floatWavHeader(channels, sampleRate, 0);
    file_.write(header.data(), header.size());
}

WavWriter::~WavWriter() {
    delete sound_;
}

WavWriter::WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate, int32_t format)
    : WavWriter(file, channels, sampleRate) {
    // The delegated constructor has completed by now, so throwing here still runs the destructor,
    // which frees the state.
    if (format != floatWavFormat)
        throw RunError(file.failure("the Windows build writes 32-bit float WAV only"));
}

void WavWriter::write(const float* interleaved, int64_t frames) {
    const auto bytes = static_cast<size_t>(frames) * static_cast<size_t>(sound_->channels) * sizeof(float);
    file_.write(interleaved, bytes);
    // Counted only after the write succeeded, since finish() derives the header's sizes from this
    // total.
    sound_->frames += frames;
    for (const Tap& tap : taps_) tap(interleaved, frames);
}

void WavWriter::finish() {
    // The sizes are known only now: the header is written again over its first form.
    const std::vector<unsigned char> header = floatWavHeader(sound_->channels, sound_->sampleRate, sound_->frames);
    if (_lseeki64(file_.descriptor(), 0, SEEK_SET) != 0) throw RunError(file_.failure("cannot seek"));
    // This must be exactly as long as the first header, or it would overwrite samples or leave a
    // gap before them.
    file_.write(header.data(), header.size());
    // Leaves the position after the last sample instead of just behind the header. Committing the
    // OutputFile is left to its owner.
    if (_lseeki64(file_.descriptor(), 0, SEEK_END) < 0) throw RunError(file_.failure("cannot seek"));
}
