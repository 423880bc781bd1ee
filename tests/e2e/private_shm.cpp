// The mount namespace over an empty /dev/shm, as root or through a user namespace of the process's own.
#include "private_shm.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string failure(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool writeFile(const char* path, const std::string& text) {
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    return written;
}

// A user namespace with this user and group as its root, and a mount namespace it owns.
std::string enterUserNamespace() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // The group map may only be written once setgroups is denied.
    if (!writeFile("/proc/self/setgroups", "deny")) return failure("/proc/self/setgroups");
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return failure("/proc/self/uid_map");
    if (!writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return failure("/proc/self/gid_map");
    return "";
}

}  // namespace

std::string enterPrivateShm() {
    if (unshare(CLONE_NEWNS) != 0) {
        const std::string asRoot = failure("unshare(CLONE_NEWNS)");
        const std::string asUser = enterUserNamespace();
        if (!asUser.empty()) return asRoot + "; " + asUser;
    }
    // Mounts made here stay here (a system may share / with every namespace by default).
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failure("making / private");
    if (mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return failure("mounting a tmpfs on /dev/shm");
    return "";
}
