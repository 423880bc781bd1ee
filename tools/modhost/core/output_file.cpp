// Temporary-then-rename output files, and direct writes to devices, FIFOs and standard output.
#include "output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "errors.h"
#include "temporary_name.h"

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no link), so that the output is
// written through the links as cp and sox write, and the links stay. A dangling link names the file to
// create. Gives up after as many links as the system follows (a loop), leaving the last name reached.
std::string throughLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = readlink(current.c_str(), link.data(), PATH_MAX);
        if (length <= 0) break;
        const std::string next(link.data(), static_cast<size_t>(length));
        const size_t slash = current.rfind('/');
        current = next.front() == '/' || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
    }
    return current;
}

// mkstemp makes the file private; a finished output gets the permissions a new file normally has.
void giveUsualPermissions(int descriptor) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& target) : target_(target) {
    // A link is followed: a link to the null device is written as the device.
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode))) {
        descriptor_ = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor_ < 0) throw RunError(failure(std::strerror(errno)));
        return;
    }
    if (exists && (S_ISBLK(existing.st_mode) || S_ISSOCK(existing.st_mode)))
        throw RunError(failure("not a regular file, character device or FIFO"));
    // The temporary file lies beside the file the links end at, so the rename replaces that file.
    renamed_ = throughLinks(target);
    const std::string folder = folderOf(renamed_);
    temporaryname::removeStale(folder, renamed_);
    const std::string pattern = temporaryname::pattern(folder, renamed_);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = mkstemp(name.data());
    if (descriptor_ < 0) throw RunError(failure(std::strerror(errno)));
    temporary_ = name.data();
    giveUsualPermissions(descriptor_);
}

OutputFile::OutputFile(StandardOutput) : target_("-"), standardOutput_(true) {
    // A descriptor of its own, so that closing it on commit leaves standard output to the rest of the run.
    descriptor_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0) throw RunError(failure(std::strerror(errno)));
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        // SIGPIPE is ignored (main), so a pipe or FIFO whose reader went away answers EPIPE.
        if (written < 0 && errno == EPIPE && standardOutput_)
            throw RunError("standard output was closed before the whole sound file was written");
        if (written < 0 && errno == EPIPE)
            throw RunError(failure("the reader closed it before the whole file was written"));
        if (written < 0) throw RunError(failure(std::strerror(errno)));
        if (written == 0) throw RunError(failure("nothing more could be written"));
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

bool OutputFile::seekable() const {
    return !standardOutput_ && (!direct() || lseek(descriptor_, 0, SEEK_CUR) >= 0);
}

std::string OutputFile::failure(const std::string& why) const {
    if (standardOutput_) return "cannot write to standard output: " + why;
    return "cannot write '" + target_ + "': " + why;
}

void OutputFile::commit() {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) throw RunError(failure(std::strerror(errno)));
    if (!direct() && std::rename(temporary_.c_str(), renamed_.c_str()) != 0)
        throw RunError(failure(std::strerror(errno)));
    committed_ = true;
}
