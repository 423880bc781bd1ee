// The fuzz hosts' private folders: made with mkdtemp, removed at exit.
#include "private_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int maxFolders = 4;
// Plain buffers, so the clean-up at exit never meets a destroyed string.
char folders[maxFolders][4096];
void (*beforeRemoves[maxFolders])(const char*);
int folderCount = 0;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz host: %s\n", what);
    std::abort();
}

void removeAll() {
    for (int i = 0; i < folderCount; ++i) {
        if (beforeRemoves[i] != nullptr) beforeRemoves[i](folders[i]);
        std::error_code ignored;
        std::filesystem::remove_all(folders[i], ignored);
    }
}

}  // namespace

const char* fuzzfolder::make(const char* prefix, void (*beforeRemove)(const char* folder)) {
    if (folderCount == maxFolders) fail("too many private folders");
    const char* base = std::getenv("TMPDIR");
    const std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "_XXXXXX";
    if (pattern.size() >= sizeof folders[0]) fail("TMPDIR is too long");
    char* folder = folders[folderCount];
    pattern.copy(folder, pattern.size());
    folder[pattern.size()] = '\0';
    if (mkdtemp(folder) == nullptr) fail("cannot make a private folder");
    beforeRemoves[folderCount] = beforeRemove;
    if (folderCount++ == 0) std::atexit(removeAll);
    return folder;
}
