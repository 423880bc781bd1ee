// The file calls on Windows: CreateFileA and its companions, with the system's own error codes.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "files.h"

namespace platform {
namespace {

thread_local FileError lastFailure;

FileError errorOf(DWORD code) {
    FileError error;
    error.systemCode = code;
    if (code == ERROR_ACCESS_DENIED)
        error.kind = FileError::Kind::accessDenied;
    else if (code == ERROR_FILE_READ_ONLY)
        error.kind = FileError::Kind::readOnly;
    else
        error.kind = FileError::Kind::other;
    return error;
}

FileHandle fail(DWORD code) {
    lastFailure = errorOf(code);
    return FileHandle{};
}

bool failed(DWORD code) {
    lastFailure = errorOf(code);
    return false;
}

HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(file.value);
}

// A handle of the system as the modules keep it. Handles are small non-negative numbers, and
// INVALID_HANDLE_VALUE (-1) stays invalid.
FileHandle fileOf(HANDLE handle) {
    return FileHandle{reinterpret_cast<intptr_t>(handle)};
}

// CreateFileA with no sharing and normal attributes, kept only when it names a file on a disk: device
// names such as CON or NUL open something else, which the modules never mean.
FileHandle createFile(const char* path, DWORD access, DWORD disposition) {
    const HANDLE handle =
        ::CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(::GetLastError());
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return fail(ERROR_INVALID_NAME);
    }
    return fileOf(handle);
}

std::string folderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return std::string();
    return path.substr(0, separator + 1);
}

// The path of the file `handle` has open, links followed, in the usual form; `fallback` when the system
// cannot tell.
std::string finalPathOf(HANDLE handle, const std::string& fallback) {
    char path[MAX_PATH + 8];
    const DWORD length =
        ::GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= sizeof path) return fallback;
    std::string text(path, length);
    // The system answers with the long-path prefix: \\?\C:\... or \\?\UNC\server\share\...
    if (text.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + text.substr(8);
    if (text.rfind("\\\\?\\", 0) == 0) return text.substr(4);
    return text;
}

// A name of fixed length in `folder` that no other save uses at the same moment: process, clock and a
// counter. The length does not grow with the target's, so a target near the path limit still has one.
std::string temporaryName(const std::string& folder, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto mix = static_cast<unsigned>(::GetTickCount64()) ^
                     (static_cast<unsigned>(::GetCurrentProcessId()) << 16) ^
                     (counter.fetch_add(1) * 2654435761u) ^ (attempt * 40503u);
    char name[24];
    std::snprintf(name, sizeof name, "~sv%08x.tmp", mix);
    return folder + name;
}

class Win32Files final : public Files {
public:
    FileHandle openForReading(const char* path) override {
        return createFile(path, GENERIC_READ, OPEN_EXISTING);
    }

    FileHandle createForWriting(const char* path) override {
        return createFile(path, GENERIC_WRITE, CREATE_ALWAYS);
    }

    FileHandle openInPlace(const char* path, bool alsoRead) override {
        return createFile(path, alsoRead ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE, OPEN_ALWAYS);
    }

    FileHandle createReplacement(const char* path, Replacement& replacement) override {
        replacement.target = path;
        replacement.temporary.clear();
        if (*path == '\0') return fail(ERROR_PATH_NOT_FOUND);
        // A file that cannot be written must not be replaced either: open it for writing as a create
        // would, which fails for read-only files, folders and files another program holds.
        const DWORD attributes = ::GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            const FileHandle probe = createFile(path, GENERIC_WRITE, OPEN_EXISTING);
            if (!probe.valid()) return probe;
            // Saving through a symbolic link replaces the file it leads to and keeps the link.
            replacement.target = finalPathOf(handleOf(probe), replacement.target);
            ::CloseHandle(handleOf(probe));
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            return fail(::GetLastError());
        }
        const std::string folder = folderOf(replacement.target);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::string name = temporaryName(folder, attempt);
            const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD code = ::GetLastError();
                if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
                return fail(code);
            }
            replacement.temporary = name;
            return fileOf(handle);
        }
        return fail(ERROR_FILE_EXISTS);
    }

    bool read(FileHandle file, void* buffer, uint32_t size, uint32_t& done) override {
        done = 0;
        auto* bytes = static_cast<char*>(buffer);
        while (done < size) {
            DWORD got = 0;
            if (!::ReadFile(handleOf(file), bytes + done, size - done, &got, nullptr))
                return failed(::GetLastError());
            if (got == 0) break;
            done += got;
        }
        return true;
    }

    bool write(FileHandle file, const void* data, uint32_t size, uint32_t& done) override {
        done = 0;
        const auto* bytes = static_cast<const char*>(data);
        while (done < size) {
            DWORD put = 0;
            if (!::WriteFile(handleOf(file), bytes + done, size - done, &put, nullptr))
                return failed(::GetLastError());
            if (put == 0) return failed(ERROR_DISK_FULL);
            done += put;
        }
        return true;
    }

    bool seek(FileHandle file, uint64_t offset) override {
        LARGE_INTEGER distance;
        distance.QuadPart = static_cast<LONGLONG>(offset);
        return ::SetFilePointerEx(handleOf(file), distance, nullptr, FILE_BEGIN) != 0 || failed(::GetLastError());
    }

    // A longer end of file takes its clusters on the disk at once.
    bool setLength(FileHandle file, uint64_t bytes) override {
        return (seek(file, bytes) && ::SetEndOfFile(handleOf(file)) != 0) || failed(::GetLastError());
    }

    bool flush(FileHandle file) override {
        return ::FlushFileBuffers(handleOf(file)) != 0 || failed(::GetLastError());
    }

    bool size(FileHandle file, uint64_t& bytes) override {
        DWORD high = 0;
        const DWORD low = ::GetFileSize(handleOf(file), &high);
        if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return failed(::GetLastError());
        bytes = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }

    bool close(FileHandle file) override {
        return ::CloseHandle(handleOf(file)) != 0 || failed(::GetLastError());
    }

    bool commitReplacement(const Replacement& replacement) override {
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        return ::MoveFileExA(replacement.temporary.c_str(), replacement.target.c_str(), flags) != 0 ||
               failed(::GetLastError());
    }

    bool discardReplacement(const Replacement& replacement) override {
        if (replacement.temporary.empty()) return true;
        return ::DeleteFileA(replacement.temporary.c_str()) != 0 || failed(::GetLastError());
    }

    FileError lastError() override { return lastFailure; }
};

}  // namespace

Files& systemFiles() {
    static Win32Files files;
    return files;
}

FileError nameTooLongError() {
    return errorOf(ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace platform
