// Writing over a file where it is, for folders that allow no replacement, without losing the previous
// file when the write fails.
#pragma once

#include <cstdint>

#include "files.h"

namespace platform {

// Writes `size` bytes from `data` as the file `path`, over its previous bytes. The previous bytes are
// read first and the room for the new ones is taken before any of them is overwritten, so a full disk
// or a file-size limit fails with the file as it was; a failure after that (an I/O error) puts the
// previous bytes and length back. Of a file that may be written but not read only the length can be put
// back. A missing file is made. Answers the failure, of kind none on success.
FileError writeInPlace(Files& files, const char* path, const void* data, uint32_t size);

}  // namespace platform
