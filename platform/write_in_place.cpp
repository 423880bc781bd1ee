// writeInPlace: the previous bytes kept, the room taken first, the new bytes written over the old and
// the file cut to their length, and the previous file put back after a failure.
#include "write_in_place.h"

#include <algorithm>
#include <memory>
#include <new>

namespace platform {
namespace {

// What the file held before the write: its length, and its bytes when they could be read.
struct Previous {
    uint64_t length = 0;
    std::unique_ptr<unsigned char[]> bytes;  // null when not kept
};

// Puts the previous bytes (where kept) and length back after a failed write; the first failure stays
// the one reported.
void putBack(Files& files, FileHandle file, const Previous& previous) {
    uint32_t done = 0;
    if (previous.bytes != nullptr && files.seek(file, 0))
        files.write(file, previous.bytes.get(), static_cast<uint32_t>(previous.length), done);
    files.setLength(file, previous.length);
    files.flush(file);
}

FileError overwrite(Files& files, FileHandle file, bool readable, const void* data, uint32_t size) {
    Previous previous;
    if (!files.size(file, previous.length)) return files.lastError();
    if (readable && previous.length <= UINT32_MAX) {
        const auto length = static_cast<uint32_t>(previous.length);
        previous.bytes.reset(new (std::nothrow) unsigned char[std::max<uint32_t>(length, 1)]);
        uint32_t done = 0;
        if (previous.bytes != nullptr && !files.read(file, previous.bytes.get(), length, done))
            return files.lastError();
        if (done != length) previous.bytes.reset();  // shorter than its size said: not kept
    }
    // The room first: where the disk or the size limit has none, nothing of the file has changed.
    if (size > previous.length && !files.setLength(file, size)) {
        const FileError error = files.lastError();
        files.setLength(file, previous.length);  // part of the room may have been taken
        return error;
    }
    uint32_t written = 0;
    const bool complete = files.seek(file, 0) && files.write(file, data, size, written) &&
                          (size >= previous.length || files.setLength(file, size)) && files.flush(file);
    if (complete) return {};
    const FileError error = files.lastError();
    putBack(files, file, previous);
    return error;
}

}  // namespace

FileError writeInPlace(Files& files, const char* path, const void* data, uint32_t size) {
    FileHandle file = files.openInPlace(path, true);
    const bool readable = file.valid();
    if (!readable) {
        // A file the user may write but not read is written all the same, without its previous bytes.
        if (files.lastError().kind != FileError::Kind::accessDenied) return files.lastError();
        file = files.openInPlace(path, false);
        if (!file.valid()) return files.lastError();
    }
    FileError error = overwrite(files, file, readable, data, size);
    if (!files.close(file) && error.kind == FileError::Kind::none) error = files.lastError();
    return error;
}

}  // namespace platform
