// Output formats by extension.
#include "audio_format.h"

#include <sndfile.h>

#include "errors.h"
#include "number_text.h"

// Turns an output name's extension and the --bits text into libsndfile's format word, and refuses
// pairs that do not go together. The container is settled first, because the default width depends
// on it. The assertion ties the header's constant, written there as a plain number, to the
// library's own value.
static_assert(floatWavFormat == (SF_FORMAT_WAV | SF_FORMAT_FLOAT));

namespace {

std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/take" has no extension and becomes a
    // WAV.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lowered(path.substr(dot + 1));
}

}  // namespace

AudioFormat outputFormatFor(const std::string& path, const std::string& bits, const std::string& option) {
    const std::string extension = path == "-" ? "" : extensionOf(path);
    int32_t container = 0;
    if (extension.empty() || extension == "wav")
        container = SF_FORMAT_WAV;
    else if (extension == "flac")
        container = SF_FORMAT_FLAC;
    else if (extension == "aif" || extension == "aiff")
        container = SF_FORMAT_AIFF;
    else
        throw UsageError(option + ": '" + path + "' ends in ." + extension +
                         ", which modhost does not write; name a .wav, .flac, .aif or .aiff file");
    if (bits == "16") return {container | SF_FORMAT_PCM_16, false};
    if (bits == "24" || (bits.empty() && container == SF_FORMAT_FLAC))
        return {container | SF_FORMAT_PCM_24, false};
    if (bits != "32f" && !bits.empty()) throw UsageError("--bits: '" + bits + "' is not 16, 24 or 32f");
    // FLAC without a width has already returned above, so here it can only mean 32f.
    if (container == SF_FORMAT_FLAC)
        throw UsageError("--bits 32f: FLAC holds whole-number samples only; give --bits 16 or 24");
    return {container | SF_FORMAT_FLOAT, true};
}
