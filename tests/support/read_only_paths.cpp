// Read-only files and folders for tests: permission bits, or the immutable flag as root.
#include "read_only_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include "immutable_flag.h"

bool ReadOnlyPaths::add(const std::string& path) {
    paths_.push_back(path);
    if (::geteuid() == 0) return setImmutableFlag(path, true);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    return ::chmod(path.c_str(), S_ISDIR(status.st_mode) ? 0555 : 0444) == 0;
}

void ReadOnlyPaths::restore() {
    for (const std::string& path : paths_) {
        if (::geteuid() == 0) setImmutableFlag(path, false);
        ::chmod(path.c_str(), 0755);
    }
    paths_.clear();
}
