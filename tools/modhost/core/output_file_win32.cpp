// Temporary-then-rename output files on Windows: the C runtime's descriptors opened by UTF-16 names, and
// MoveFileExW for the rename, because renaming onto an existing file is refused there.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "errors.h"
#include "output_file.h"
#include "wide_text.h"

namespace {

// The trailing separator is kept: "out\a.wav" gives "out\", and a bare name gives an empty folder.
// The temporary name therefore lands beside the target, where the rename in commit() stays on one
// volume.
std::string folderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string baseName(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

OutputFile::OutputFile(const std::string& target) : target_(target) {
    const std::string prefix = folderOf(target) + "." + baseName(target) + ".";
    // Another name is tried only after a collision (EEXIST); other errors end the loop at once,
    // since a new suffix would not cure them.
    for (unsigned attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        char suffix[16];
        // The first attempt mixes only the tick count and process id. Later ones also XOR in a
        // multiple of an odd constant, so attempt 1 flips the bits 0x3779B1. The mask keeps the
        // suffix at six hex digits.
        std::snprintf(
            suffix, sizeof suffix, "%06x",
            static_cast<unsigned>(GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (attempt * 2654435761u)) &
                0xFFFFFFu);
        const std::string name = prefix + suffix;
        // _O_EXCL makes an existing file fail the open instead of being overwritten, and _O_BINARY
        // stops the runtime from expanding each 0x0A byte to CR LF.
        descriptor_ = _wopen(widened(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor_ >= 0)
            temporary_ = name;
        else if (errno != EEXIST)
            break;
    }
    if (descriptor_ < 0) throw RunError(failure(std::strerror(errno)));
}

OutputFile::OutputFile(StandardOutput) {
    throw UsageError("-o -: the Windows build writes its output to files only");
}

OutputFile::~OutputFile() {
    // The close comes first because Windows refuses to delete a file that the runtime still holds
    // open.
    if (descriptor_ >= 0) _close(descriptor_);
    if (!committed_ && !temporary_.empty()) _wunlink(widened(temporary_).c_str());
}

void OutputFile::write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // _write returns an int, so a chunk is at most 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5 GiB
        // when each call takes its whole chunk.
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        const int written = _write(descriptor_, bytes, chunk);
        if (written < 0) throw RunError(failure(std::strerror(errno)));
        // Without this, a write that makes no progress would loop forever.
        if (written == 0) throw RunError(failure("nothing more could be written"));
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

bool OutputFile::seekable() const {
    return true;  // always a temporary file
}

std::string OutputFile::failure(const std::string& why) const {
    return "cannot write '" + target_ + "': " + why;
}

void OutputFile::commit() {
    const int closed = _close(descriptor_);
    // Cleared before the result is checked, so that the destructor does not close the descriptor
    // again when this throws.
    descriptor_ = -1;
    if (closed != 0) throw RunError(failure(std::strerror(errno)));
    if (!MoveFileExW(widened(temporary_).c_str(), widened(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw RunError(failure("error " + std::to_string(GetLastError())));
    // Set last: after a failed close or rename the destructor still removes the temporary file.
    committed_ = true;
}
