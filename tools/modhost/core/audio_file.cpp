// Reading and writing audio with libsndfile.
#include "audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "audio_format.h"
#include "errors.h"
#include "standard_input_audio.h"
#include "wav_header.h"

// Decodes one channel of an audio file or of standard input into float blocks, and encodes
// interleaved float blocks into an output file, both through libsndfile. InputStream decodes a
// whole interleaved block on each read and picks its channel out of it. WavWriter encodes straight
// into the OutputFile's descriptor when that can seek, and otherwise into a temporary file,
// because the header is completed last. Its calls run in the order constructor, write() for each
// block, finish() once; finish() closes the sound file first and only then copies the temporary
// file to the target.
InputStream::InputStream(const std::string& path, int32_t channel, int32_t maxBlock)
    : path_(path), channel_(channel) {
    SF_INFO info{};
    if (path == "-") {
        const auto source = std::make_shared<StandardInputFile>();
        standardInput_ = source;
        file_ = source->open(info);
        if (file_ == nullptr)
            throw UsageError(std::string("cannot read audio from standard input: ") + sf_strerror(nullptr));
    } else {
        file_ = sf_open(path.c_str(), SFM_READ, &info);
    }
    if (file_ == nullptr) throw UsageError("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
    channels_ = info.channels;
    frames_ = info.frames;
    sampleRate_ = info.samplerate;
    if (channel < 0 || channel >= channels_) {
        // The destructor does not run when a constructor throws, so the handle is closed by hand.
        close();
        throw UsageError("audio file '" + path + "' has no channel " + std::to_string(channel) + " (it has " +
                         std::to_string(channels_) + ", numbered from 0)");
    }
    // Room for maxBlock frames of every channel: 512 frames of stereo take 1024 floats. read()
    // must not ask for more.
    interleaved_.resize(static_cast<size_t>(maxBlock) * static_cast<size_t>(channels_));
}

InputStream::~InputStream() {
    close();
}

void InputStream::close() {
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
}

bool InputStream::read(float* out, int32_t count) {
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), count);
    const int32_t frames = got < 0 ? 0 : static_cast<int32_t>(got);
    // Frame i of the channel lies at i * channels_ + channel_: in a stereo file, frame 2 of
    // channel 1 is element 5.
    for (int32_t i = 0; i < frames; ++i)
        out[i] = interleaved_[static_cast<size_t>(i) * static_cast<size_t>(channels_) +
                              static_cast<size_t>(channel_)];
    std::fill(out + frames, out + count, 0.0f);
    // A short read at the end of the file is no error by itself; libsndfile's own error state
    // decides.
    return sf_error(file_) == SF_ERR_NO_ERROR;
}

namespace {

// An unnamed file in $TMPDIR (else /tmp), gone once closed. Where the file system makes no unnamed files,
// a named one is removed as soon as it is open.
int unnamedTemporaryFile() {
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only the errors that mean "no unnamed files here" lead on to the named file. Any other
    // failure, such as a missing folder, is returned at once with errno still set for the caller's
    // message.
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
    std::string name = folder + "/.modhost-spool-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) unlink(name.c_str());
    return named;
}

}  // namespace

WavWriter::WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate)
    : WavWriter(file, channels, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT) {}

WavWriter::WavWriter(OutputFile& file, int32_t channels, int32_t sampleRate, int32_t format) : file_(file) {
    int descriptor = file.descriptor();
    if (!file.seekable()) {
        spool_ = unnamedTemporaryFile();
        if (spool_ < 0)
            throw RunError(
                file.failure(std::string("no temporary file for the WAV (") + std::strerror(errno) + ")"));
        descriptor = spool_;
    }
    if (format == floatWavFormat) {
        // Float WAV is written here, with the header every reader takes quietly (wav_header.h):
        // libsndfile's own has a format chunk without the extension size that non-PCM data calls for.
        if (channels < 1 || channels > 0xFFFF / 4) throw RunError(file.failure("a WAV needs 1 to 16383 channels"));
        floatChannels_ = channels;
        floatRate_ = sampleRate;
        const std::vector<unsigned char> header = floatWavHeader(channels, sampleRate, 0);
        writeDescriptor(header.data(), header.size());
        return;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    // The descriptor stays the OutputFile's: it closes it on commit or on failure.
    sound_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (sound_ == nullptr) throw RunError(file.failure(sf_strerror(nullptr)));
    // The PEAK chunk would make the file depend on more than the samples.
    sf_command(sound_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Whole-number samples clip at full scale instead of wrapping round.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    // Still set when finish() was not reached, for example after a failed write; the result of
    // closing is then ignored.
    if (sound_ != nullptr) sf_close(sound_);
    if (spool_ >= 0) close(spool_);
}

void WavWriter::writeDescriptor(const void* data, size_t size) {
    if (spool_ < 0) {
        file_.write(data, size);
        return;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(spool_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            throw RunError(file_.failure(std::string("cannot write its WAV: ") + std::strerror(errno)));
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

void WavWriter::write(const float* interleaved, int64_t frames) {
    if (floatChannels_ > 0) {
        // The samples as they are in memory: IEEE floats, little-endian on every system modhost runs on.
        static_assert(sizeof(float) == 4);
        writeDescriptor(interleaved, static_cast<size_t>(frames) * static_cast<size_t>(floatChannels_) * 4);
        floatFrames_ += frames;
    } else if (sf_writef_float(sound_, interleaved, frames) != frames) {
        throw RunError(file_.failure(sf_strerror(sound_)));
    }
    for (const Tap& tap : taps_) tap(interleaved, frames);
}

void WavWriter::finish() {
    const int descriptor = spool_ >= 0 ? spool_ : file_.descriptor();
    if (floatChannels_ > 0) {
        // The sizes are known only now: the header is written again over its first form.
        const std::vector<unsigned char> header = floatWavHeader(floatChannels_, floatRate_, floatFrames_);
        if (lseek(descriptor, 0, SEEK_SET) != 0) throw RunError(file_.failure("cannot seek"));
        writeDescriptor(header.data(), header.size());
        if (lseek(descriptor, 0, SEEK_END) < 0) throw RunError(file_.failure("cannot seek"));
    } else {
        const int result = sf_close(sound_);
        sound_ = nullptr;
        if (result != 0) throw RunError(file_.failure(sf_error_number(result)));
    }
    if (spool_ < 0) return;
    // The finished WAV, copied to the target that could not seek.
    if (lseek(spool_, 0, SEEK_SET) != 0) throw RunError(file_.failure("lost its WAV"));
    char chunk[65536];
    for (ssize_t got; (got = read(spool_, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw RunError(file_.failure(std::string("cannot read its WAV back: ") + std::strerror(errno)));
        file_.write(chunk, static_cast<size_t>(got));
    }
}
