// Folder checks through stat, which follows links as opening the path later does.
#include "folder_checks.h"

#include <sys/stat.h>

#include "errors.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void refuseFolder(const std::string& path, const std::string& what) {
    if (isFolder(path)) throw UsageError(what + " '" + path + "' is a folder");
}

void requireFolder(const std::string& path, const std::string& what) {
    if (!isFolder(path)) throw UsageError(what + ": '" + path + "' is not a folder");
}
