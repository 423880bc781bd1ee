// replaceFile over the file calls' replacement pair, with the write in place where no replacement is allowed.
#include "replace_file.h"

#include "write_in_place.h"

namespace platform {
namespace {

// Writes the bytes to the open file, flushes and closes it; answers the first failure.
FileError writeWhole(Files& files, FileHandle file, const void* data, uint32_t size) {
    uint32_t written = 0;
    const bool complete = files.write(file, data, size, written) && files.flush(file);
    FileError error = complete ? FileError{} : files.lastError();
    if (!files.close(file) && complete) error = files.lastError();
    return error;
}

bool isAccessDenied(const FileError& error) {
    return error.kind == FileError::Kind::accessDenied;
}

}  // namespace

FileError replaceFile(Files& files, const char* path, const void* data, uint32_t size) {
    Replacement replacement;
    const FileHandle file = files.createReplacement(path, replacement);
    // A folder that takes no new file may still hold a file the user can write: that one is written in
    // place. Where it cannot be written either, the plain create fails as the replacement did.
    if (!file.valid()) {
        const FileError error = files.lastError();
        return isAccessDenied(error) ? writeInPlace(files, path, data, size) : error;
    }
    FileError error = writeWhole(files, file, data, size);
    if (error.kind == FileError::Kind::none && !files.commitReplacement(replacement)) {
        error = files.lastError();
        files.discardReplacement(replacement);
        // The folder lets the file be written but not replaced (a sticky folder and another's file).
        return isAccessDenied(error) ? writeInPlace(files, path, data, size) : error;
    }
    if (error.kind != FileError::Kind::none) files.discardReplacement(replacement);
    return error;
}

}  // namespace platform
