// Writing a file whole or not at all: a temporary file beside the target takes its place once complete.
#pragma once

#include <cstdint>

#include "files.h"

namespace platform {

// Writes `size` bytes from `data` as the file `path`. The previous file is replaced only once the new one
// has been written, flushed and closed whole; after any failure the temporary file is removed and the
// previous file stays as it was. Where the folder refuses the replacement with access denied (no new file
// may be made there, or the file may not be replaced), the file is written in
// place (writeInPlace: the previous file is put back when that write fails), and a failure then is that
// write's. Answers the failure, of kind none on success.
FileError replaceFile(Files& files, const char* path, const void* data, uint32_t size);

}  // namespace platform
