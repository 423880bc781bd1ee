// The file calls on POSIX systems, with errno mapped onto the cases the modules tell apart.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "files.h"
#include "temporary_name.h"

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

std::string inFolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "/" : folder + "/") + name;
}

// The links a path may pass through before the kernel gives up with ELOOP.
constexpr int maxLinks = 40;

// Follows the links that `path` itself names (links among its folders the kernel follows under its own
// rules) as the kernel's protected-symlinks rule does, whether that rule is switched on or not: in a
// folder writable by everyone and sticky, a link is followed only when it belongs to the user or to the
// folder's owner, so no other user can plant one that makes a save write elsewhere. Answers 0 with the
// path the last link names in `resolved` (`path` itself when it is no link), or the error.
int followOwnLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int links = 0;; ++links) {
        struct stat link {};
        if (::lstat(resolved.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        if (links == maxLinks) return ELOOP;
        const std::string folder = folderOf(resolved);
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0) return errno;
        const bool shared = (folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != folderStatus.st_uid) return EACCES;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(resolved.c_str(), target, sizeof target);
        if (length < 0) return errno;
        if (length == 0) return ENOENT;
        if (static_cast<size_t>(length) >= sizeof target) return ENAMETOOLONG;
        const std::string next(target, static_cast<size_t>(length));
        resolved = next.front() == '/' ? next : inFolder(folder, next);
    }
}

// A number no other save uses at the same moment: process, clock and a counter.
uint64_t uniqueNumber(unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 20) ^
           (counter.fetch_add(1) * 2654435761u) ^ attempt;
}

// Whether the file open as `fd` is still the one named `path`.
bool stillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

// Removes the temporary files that saves of `targetName` in `folder` left behind when they were killed.
// A save holds a lock on its temporary file until it closes it, so a file that can be locked has no
// writer left; one still being written is left alone.
void removeStaleTemporaries(const std::string& folder, const std::string& targetName) {
    DIR* const entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    while (const dirent* entry = ::readdir(entries)) {
        if (!isTemporaryNameOf(entry->d_name, targetName)) continue;
        const std::string candidate = inFolder(folder, entry->d_name);
        int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::open(candidate.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            stillNamed(fd, candidate))
            ::unlink(candidate.c_str());
        ::close(fd);
    }
    ::closedir(entries);
}

// Creates the temporary file for `target` in its folder and locks it for as long as it is open; a file
// that a cleaning save took hold of in between is given up for another name.
FileHandle createTemporary(const std::string& target, mode_t mode, std::string& temporary) {
    const std::string folder = folderOf(target);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = inFolder(folder, temporaryNameFor(nameOf(target), uniqueNumber(attempt)));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        // Held by a cleaning save (which removes it), or removed already: another name. A file system
        // without locks saves all the same; its temporary files are then never taken for stale.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (held || !stillNamed(fd, name)) {
            ::close(fd);
            continue;
        }
        // The replacement keeps the permissions of the file it replaces.
        if (mode != 0666) ::fchmod(fd, mode);
        temporary = name;
        return FileHandle{fd};
    }
    return fail(EEXIST);
}

class PosixFiles final : public Files {
public:
    FileHandle openForReading(const char* path) override { return openRegular(path, O_RDONLY, 0); }

    FileHandle createForWriting(const char* path) override {
        std::string target;
        if (const int code = followOwnLinks(path, target)) return fail(code);
        return openRegular(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    }

    FileHandle openInPlace(const char* path, bool alsoRead) override {
        std::string target;
        if (const int code = followOwnLinks(path, target)) return fail(code);
        return openRegular(target.c_str(), (alsoRead ? O_RDWR : O_WRONLY) | O_CREAT | O_NOFOLLOW, 0666);
    }

    FileHandle createReplacement(const char* path, Replacement& replacement) override {
        replacement.target = path;
        replacement.temporary.clear();
        if (*path == '\0') return fail(ENOENT);
        // Saving through a symbolic link replaces the file it leads to and keeps the link.
        if (const int code = followOwnLinks(path, replacement.target)) return fail(code);
        const std::string& target = replacement.target;
        mode_t mode = 0666;  // a new file gets what a plain create gives it under the umask
        struct stat status {};
        if (::stat(target.c_str(), &status) == 0) {
            if (!S_ISREG(status.st_mode)) return fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            // A file that cannot be written must not be replaced either: try it as a create would.
            const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            if (probe < 0) return fail(errno);
            ::close(probe);
            mode = status.st_mode & 07777;
        } else if (errno != ENOENT) {
            return fail(errno);
        }
        removeStaleTemporaries(folderOf(target), nameOf(target));
        return createTemporary(target, mode, replacement.temporary);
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

    bool seek(FileHandle file, uint64_t offset) override {
        return ::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0 || failed(errno);
    }

    bool setLength(FileHandle file, uint64_t bytes) override {
        struct stat status {};
        if (::fstat(descriptor(file), &status) != 0) return failed(errno);
        const auto length = static_cast<off_t>(bytes);
        if (length > status.st_size) {
            // Blocks on the disk for the new room, not a hole that a later write might find no space for.
            const int code = ::posix_fallocate(descriptor(file), status.st_size, length - status.st_size);
            if (code == 0) return true;
            if (code != EOPNOTSUPP && code != EINVAL) return failed(code);
        }
        return ::ftruncate(descriptor(file), length) == 0 || failed(errno);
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
