// The read-only folder of validate's GUI checks: permission bits, and the immutable flag as root.
#include "validate_read_only.h"

#include <sys/stat.h>
#include <unistd.h>

#include "immutable_flag.h"

namespace readonlyfolder {

bool make(const std::string& folder) {
    const std::string path = folder + "/" + name;
    if (::mkdir(path.c_str(), 0555) != 0) return false;
    return ::geteuid() == 0 ? setImmutableFlag(path, true) : true;
}

void release(const std::string& folder) {
    const std::string path = folder + "/" + name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return;
    setImmutableFlag(path, false);
    ::chmod(path.c_str(), 0755);
}

}  // namespace readonlyfolder
