// Temporary output names and the removal of stale ones.
#include "temporary_name.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names temporary files so that leftovers can be recognised later. pattern joins this prefix, a
// hash of the target's file name, the process id and mkstemp's placeholder; removeStale rebuilds
// the same start, lists the folder and unlinks matches whose process is gone. The two must keep
// the same layout, or leftovers would no longer be matched.
constexpr char prefix[] = ".modhost-";

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a of the target's file name, as 16 hex digits.
std::string targetHash(const std::string& target) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : baseName(target)) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    // The root folder is dropped to avoid a doubled slash: "/" and "a" give "/a".
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

// Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
// process, counts as running, so its file is kept. The pid > 0 test matters because kill treats 0
// and negative ids as process groups.
bool processRuns(long pid) {
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace

std::string temporaryname::pattern(const std::string& folder, const std::string& target) {
    return inFolder(folder, prefix + targetHash(target) + "-" + std::to_string(getpid()) + "-XXXXXX");
}

void temporaryname::removeStale(const std::string& folder, const std::string& target) {
    const std::string start = prefix + targetHash(target) + "-";
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.compare(0, start.size(), start) != 0) continue;
        // PID-XXXXXX: the writer's process id, then mkstemp's six characters.
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
        if (end == name.c_str() + start.size() || *end != '-' || std::string(end + 1).size() != 6) continue;
        if (!processRuns(pid)) unlink(inFolder(folder, name).c_str());
    }
    closedir(directory);
}
