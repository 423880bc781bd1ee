// The file calls on POSIX systems, with errno mapped onto the cases the modules tell apart.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "files.h"

namespace platform {
namespace {

thread_local FileError lastFailure;

FileError errorOf(int code) {
    FileError error;
    error.systemCode = static_cast<uint32_t>(code);
    if (code == EACCES || code == EPERM)
        error.kind = FileError::Kind::accessDenied;
    else if (code == EROFS)
        error.kind = FileError::Kind::readOnly;
    else
        error.kind = FileError::Kind::other;
    return error;
}

FileHandle fail(int code) {
    lastFailure = errorOf(code);
    return FileHandle{};
}

bool failed(int code) {
    lastFailure = errorOf(code);
    return false;
}

int descriptor(FileHandle file) {
    return static_cast<int>(file.value);
}

// Opens `path` without blocking on a FIFO or device and keeps it only when it is a regular file, as the
// Windows calls open nothing else by these names.
FileHandle openRegular(const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return fail(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int code = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail(code);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return FileHandle{fd};
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no other save uses at the same moment: process, clock and a counter.
std::string temporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto mix = static_cast<unsigned long>(now.tv_nsec) ^
                     (static_cast<unsigned long>(::getpid()) << 20) ^ (counter.fetch_add(1) * 2654435761u) ^
                     attempt;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (unsigned long value = mix, i = 0; i < 6; ++i, value /= 36) suffix += digits[value % 36];
    const std::string folder = folderOf(target);
    return (folder == "/" ? "/" : folder + "/") + "." + nameOf(target) + "." + suffix;
}

class PosixFiles final : public Files {
public:
    FileHandle openForReading(const char* path) override { return openRegular(path, O_RDONLY, 0); }

    FileHandle createForWriting(const char* path) override {
        return openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }

    FileHandle createReplacement(const char* path, Replacement& replacement) override {
        replacement.target = path;
        replacement.temporary.clear();
        if (*path == '\0') return fail(ENOENT);
        // Saving through a symbolic link replaces the file it leads to and keeps the link.
        struct stat status {};
        if (::lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(path, resolved) != nullptr) replacement.target = resolved;
        }
        mode_t mode = 0666;  // a new file gets what a plain create gives it under the umask
        if (::stat(replacement.target.c_str(), &status) == 0) {
            if (!S_ISREG(status.st_mode)) return fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            // A file that cannot be written must not be replaced either: try it as a create would.
            const int probe = ::open(replacement.target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            if (probe < 0) return fail(errno);
            ::close(probe);
            mode = status.st_mode & 07777;
        } else if (errno != ENOENT) {
            return fail(errno);
        }
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::string name = temporaryName(replacement.target, attempt);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return fail(errno);
            }
            // The replacement keeps the permissions of the file it replaces.
            if (mode != 0666) ::fchmod(fd, mode);
            replacement.temporary = name;
            return FileHandle{fd};
        }
        return fail(EEXIST);
    }

    bool read(FileHandle file, void* buffer, uint32_t size, uint32_t& done) override {
        done = 0;
        auto* bytes = static_cast<char*>(buffer);
        while (done < size) {
            const ssize_t n = ::read(descriptor(file), bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(errno);
            if (n == 0) break;
            done += static_cast<uint32_t>(n);
        }
        return true;
    }

    bool write(FileHandle file, const void* data, uint32_t size, uint32_t& done) override {
        done = 0;
        const auto* bytes = static_cast<const char*>(data);
        while (done < size) {
            const ssize_t n = ::write(descriptor(file), bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(errno);
            if (n == 0) return failed(ENOSPC);
            done += static_cast<uint32_t>(n);
        }
        return true;
    }

    bool flush(FileHandle file) override { return ::fsync(descriptor(file)) == 0 || failed(errno); }

    bool size(FileHandle file, uint64_t& bytes) override {
        struct stat status {};
        if (::fstat(descriptor(file), &status) != 0) return failed(errno);
        bytes = static_cast<uint64_t>(status.st_size);
        return true;
    }

    bool close(FileHandle file) override { return ::close(descriptor(file)) == 0 || failed(errno); }

    bool commitReplacement(const Replacement& replacement) override {
        if (::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) return failed(errno);
        // The rename itself is on the disk once the folder is.
        const int folder = ::open(folderOf(replacement.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }

    bool discardReplacement(const Replacement& replacement) override {
        if (replacement.temporary.empty()) return true;
        return ::unlink(replacement.temporary.c_str()) == 0 || failed(errno);
    }

    FileError lastError() override { return lastFailure; }
};

}  // namespace

Files& systemFiles() {
    static PosixFiles files;
    return files;
}

FileError nameTooLongError() {
    return errorOf(ENAMETOOLONG);
}

}  // namespace platform
