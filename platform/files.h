// File calls as the modules make them: open, create, read, write, size, close, the last error, and a
// temporary file that replaces its target only once it has been written whole.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The failure of the last file call, in the cases the modules tell apart, with the system's own code.
struct FileError {
    enum class Kind { none, accessDenied, readOnly, other };
    Kind kind = Kind::none;
    uint32_t systemCode = 0;
};

// An open file of the system; not valid when an open or create failed.
struct FileHandle {
    intptr_t value = -1;
    bool valid() const { return value >= 0; }
};

// A file written beside `target` that takes its place on commitReplacement.
struct Replacement {
    std::string temporary;  // in the target's folder, so the replacing rename never crosses file systems
    std::string target;     // the file replaced: the path asked for, or where its symbolic link leads
};

// The calls follow the Windows file calls one for one (named beside each), so a Win32 backend is a thin
// layer; the portable backend maps POSIX calls and errors onto them. None is for a per-sample loop.
class Files {
public:
    virtual ~Files() = default;

    // CreateFile: read access, no sharing, open existing. Only regular files open.
    virtual FileHandle openForReading(const char* path) = 0;
    // CreateFile: write access, no sharing, create always (an existing file is emptied). A symbolic link
    // that `path` names is followed as for createReplacement.
    virtual FileHandle createForWriting(const char* path) = 0;
    // A new empty file in the folder of `path` that will replace it. Fails as creating `path` itself
    // would: access denied for a file that cannot be written or a folder in which nothing can be created.
    // A symbolic link that `path` names is followed only where the system would follow it for another
    // user's link too (on POSIX the protected-symlinks rule: in a sticky folder writable by everyone, a
    // link owned by the user or the folder's owner); otherwise the call fails with access denied. The
    // temporary file's name has the same length whatever the target's. On POSIX it is made by
    // platform/temporary_name.h, and temporary files that killed saves of the same target left behind
    // are removed first (one whose save is still running is not); the Win32 backend names its own.
    virtual FileHandle createReplacement(const char* path, Replacement& replacement) = 0;
    // CreateFile: write access (and read access with `alsoRead`), no sharing, open always: an existing
    // file keeps its bytes, a missing one is made empty. A symbolic link that `path` names is followed as
    // for createForWriting.
    virtual FileHandle openInPlace(const char* path, bool alsoRead) = 0;
    // SetFilePointerEx from the start of the file.
    virtual bool seek(FileHandle file, uint64_t offset) = 0;
    // SetFilePointerEx and SetEndOfFile: the file becomes `bytes` long. The room a longer file needs is
    // taken on the disk now, so a full disk or a file-size limit fails here rather than in a later write.
    virtual bool setLength(FileHandle file, uint64_t bytes) = 0;
    // ReadFile: up to `size` bytes, fewer at the end of the file; `done` counts what was read.
    virtual bool read(FileHandle file, void* buffer, uint32_t size, uint32_t& done) = 0;
    // WriteFile: all `size` bytes or a failure; `done` counts what was written.
    virtual bool write(FileHandle file, const void* data, uint32_t size, uint32_t& done) = 0;
    // FlushFileBuffers: what was written is on the disk.
    virtual bool flush(FileHandle file) = 0;
    // GetFileSizeEx.
    virtual bool size(FileHandle file, uint64_t& bytes) = 0;
    // CloseHandle.
    virtual bool close(FileHandle file) = 0;
    // MoveFileEx with replace-existing and write-through: the temporary file becomes the target.
    virtual bool commitReplacement(const Replacement& replacement) = 0;
    // DeleteFile of the temporary file, after a failure.
    virtual bool discardReplacement(const Replacement& replacement) = 0;
    // GetLastError: the failure of the last call on this thread that returned false or no handle.
    virtual FileError lastError() = 0;
};

// The system's file calls.
Files& systemFiles();

// The error of a file name too long for the caller's buffer, as this system reports it.
FileError nameTooLongError();

}  // namespace platform
