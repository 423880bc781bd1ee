// Finding modules by name in MODHOST_PATH and beside modhost.
#include "module_search.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "number_text.h"

namespace {

// Turns a module name into a file path. resolveModuleArgument returns paths and existing names
// untouched; for other names it walks the folders from moduleSearchFolders, lists each with
// moduleFilesIn and takes the first folder with a match. Folders from MODHOST_PATH come before
// those beside the executable, and their order decides which of two modules with the same name
// wins.
std::string folderOfExecutable() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    const std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    // A path that cannot be resolved stands for itself, so a missing folder can still be compared
    // and listed.
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

bool isFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::vector<SearchFolder> moduleSearchFolders() {
    std::vector<SearchFolder> folders;
    std::vector<std::string> seen;
    const auto add = [&](const std::string& path, const char* origin, bool onlyIfThere) {
        if (path.empty() || (onlyIfThere && !isFolder(path))) return;
        // Duplicates are found by canonical path, so a folder and a symbolic link to it count
        // once, while the listed path keeps its first spelling.
        const std::string key = canonical(path);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(key);
        folders.push_back({path, origin});
    };
    if (const char* list = std::getenv("MODHOST_PATH")) {
        const std::string text = list;
        // For "a::b" the pieces are "a", an empty one that add skips, and "b". Without a further
        // colon, find gives npos and min turns it into the text's end; start then passes the size
        // and the loop stops.
        for (size_t start = 0; start <= text.size();) {
            const size_t colon = std::min(text.find(':', start), text.size());
            add(text.substr(start, colon - start), "MODHOST_PATH", false);
            start = colon + 1;
        }
    }
    const std::string own = folderOfExecutable();
    if (!own.empty()) {
        for (const char* relative : {"", "/../plugins", "/../lib/modhost"})
            if (isFolder(own + relative)) add(canonical(own + relative), "beside modhost", false);
    }
    return folders;
}

std::vector<std::string> moduleFilesIn(const std::string& folder, std::string& problem) {
    std::vector<std::string> files;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        // errno is read at once, before another call can change it.
        problem = std::strerror(errno);
        return files;
    }
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        // The dot test drops hidden files as well as "." and "..".
        if (name.empty() || name[0] == '.' || !endsWith(name, ".so")) continue;
        const std::string path = folder + "/" + name;
        if (isFile(path)) files.push_back(path);
    }
    closedir(directory);
    // readdir gives no fixed order; sorting makes the listing and the choice among caseless
    // matches repeatable.
    std::sort(files.begin(), files.end());
    problem.clear();
    return files;
}

std::string resolveModuleArgument(const std::string& argument) {
    // An empty argument also comes back as it is, leaving the caller to report it.
    if (argument.empty() || argument.find('/') != std::string::npos) return argument;
    struct stat status {};
    if (stat(argument.c_str(), &status) == 0) return argument;  // a file or folder here: as given
    const std::string wanted = endsWith(argument, ".so") ? argument : argument + ".so";
    std::string looked;
    for (const SearchFolder& folder : moduleSearchFolders()) {
        std::string problem;
        const std::vector<std::string> files = moduleFilesIn(folder.path, problem);
        std::string caseless;
        for (const std::string& file : files) {
            const std::string name = file.substr(file.rfind('/') + 1);
            if (name == wanted) return file;
            // The first caseless match is only remembered, since an exact one may still follow:
            // for "gain", "Gain.so" sorts before "gain.so", yet "gain.so" is returned.
            if (caseless.empty() && lowered(name) == lowered(wanted)) caseless = file;
        }
        // Decided per folder: a caseless match in an earlier folder beats an exact one in a later
        // folder.
        if (!caseless.empty()) return caseless;
        // A folder that could not be read yields no files but is still named in the message.
        looked += (looked.empty() ? "" : ", ") + folder.path;
    }
    throw UsageError("library '" + argument + "' does not exist here, nor as a module in " +
                     (looked.empty() ? std::string("any search folder (MODHOST_PATH is not set)") : looked) +
                     " (see 'modhost list')");
}
