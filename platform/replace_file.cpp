// replaceFile over the file calls' replacement pair.
#include "replace_file.h"

namespace platform {

FileError replaceFile(Files& files, const char* path, const void* data, uint32_t size) {
    Replacement replacement;
    const FileHandle file = files.createReplacement(path, replacement);
    if (!file.valid()) return files.lastError();
    uint32_t written = 0;
    bool complete = files.write(file, data, size, written) && files.flush(file);
    FileError error = complete ? FileError{} : files.lastError();
    if (!files.close(file) && complete) {
        complete = false;
        error = files.lastError();
    }
    if (complete && !files.commitReplacement(replacement)) {
        complete = false;
        error = files.lastError();
    }
    if (!complete) files.discardReplacement(replacement);
    return error;
}

}  // namespace platform
