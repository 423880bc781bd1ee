// Temporary-then-rename output files.
#include "output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "errors.h"

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp makes the file private; a finished output gets the permissions a new file normally has.
void giveUsualPermissions(int descriptor) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& target) : target_(target) {
    const std::string folder = folderOf(target);
    std::string pattern = (folder == "/" ? std::string() : folder) + "/." + baseName(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = mkstemp(name.data());
    if (descriptor_ < 0) throw RunError("cannot write '" + target + "': " + std::strerror(errno));
    temporary_ = name.data();
    giveUsualPermissions(descriptor_);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::writeAll(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void OutputFile::commit() {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) throw RunError("cannot write '" + target_ + "': " + std::strerror(errno));
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw RunError("cannot write '" + target_ + "': " + std::strerror(errno));
    committed_ = true;
}
