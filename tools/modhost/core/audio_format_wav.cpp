// Output formats in the Windows build, which writes 32-bit float WAV itself: .wav (or no extension)
// with the default width or --bits 32f.
#include "audio_format.h"
#include "errors.h"
#include "number_text.h"

AudioFormat outputFormatFor(const std::string& path, const std::string& bits, const std::string& option) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                      ? std::string()
                                      : lowered(path.substr(dot + 1));
    if (path == "-") throw UsageError(option + " -: the Windows build writes its output to files only");
    if (!extension.empty() && extension != "wav")
        throw UsageError(option + ": '" + path + "': the Windows build writes .wav files only");
    if (!bits.empty() && bits != "32f")
        throw UsageError("--bits " + bits + ": the Windows build writes 32-bit float WAV only");
    return {floatWavFormat, true};
}
