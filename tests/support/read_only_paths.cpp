// Read-only files and folders for tests: permission bits, or the immutable flag as root.
#include "read_only_paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable flag; false where the file system or the process cannot.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

bool ReadOnlyPaths::add(const std::string& path) {
    paths_.push_back(path);
    if (::geteuid() == 0) return setImmutable(path, true);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    return ::chmod(path.c_str(), S_ISDIR(status.st_mode) ? 0555 : 0444) == 0;
}

void ReadOnlyPaths::restore() {
    for (const std::string& path : paths_) {
        if (::geteuid() == 0) setImmutable(path, false);
        ::chmod(path.c_str(), 0755);
    }
    paths_.clear();
}
