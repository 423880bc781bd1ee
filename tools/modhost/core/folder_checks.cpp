// Folder checks that follow links as opening the path later does.
#include "folder_checks.h"

#include <filesystem>

#include "errors.h"
#include "wide_text.h"

namespace {

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(pathOf(path), error);
}

}  // namespace

void refuseFolder(const std::string& path, const std::string& what) {
    if (isFolder(path)) throw UsageError(what + " '" + path + "' is a folder");
}

void requireFolder(const std::string& path, const std::string& what) {
    if (!isFolder(path)) throw UsageError(what + ": '" + path + "' is not a folder");
}
