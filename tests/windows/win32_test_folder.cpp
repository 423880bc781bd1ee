// Test folders on Windows, with the system's own calls.
#include "win32_test_folder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Gives tests a scratch folder under the system's temporary path, and helpers to list, read and
// write files. The constructor settles path_, on which the other methods build, and the destructor
// walks contents() to empty the folder before removing it. Handles on its files should be closed
// by then.
Win32TestFolder::Win32TestFolder() {
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH];
    if (GetTempPathA(MAX_PATH, base) == 0) throw std::runtime_error("no temporary folder");
    // Process numbers under wine are small and come again: a name left by an earlier run is passed by.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The counter is shared by the whole process, so two folders made within the same clock
        // tick still differ, ending for example in -0 and -1.
        path_ = std::string(base) + "se-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64()) + "-" + std::to_string(counter.fetch_add(1));
        if (CreateDirectoryA(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot create " + path_);
}

Win32TestFolder::~Win32TestFolder() {
    for (const std::string& name : contents()) {
        const std::string path = file(name);
        // DeleteFileA refuses a file with the read-only attribute, so that is cleared first. It
        // also fails on folders, which then go to RemoveDirectoryA if empty.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
    }
    RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> Win32TestFolder::contents() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the caller opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readOnlyFixture(const std::string& name) {
    char folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SE_READ_ONLY_FIXTURE", folder, MAX_PATH);
    // For a value that does not fit, the call returns the size needed instead of filling the
    // buffer, so such a length counts as no fixture.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(folder) + "\\" + name;
}
