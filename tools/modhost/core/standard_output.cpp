// Copying a finished file to standard output.
#include "standard_output.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"

// Names a staging path and sends a finished file to standard output. The copy rewinds the
// descriptor, then passes blocks on until the file's end; an interrupted read or write is retried,
// and other failures are raised as RunError.
std::string standardOutputStaging() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/modhost-standard-output";
}

void copyToStandardOutput(int descriptor) {
    if (lseek(descriptor, 0, SEEK_SET) != 0)
        throw RunError(std::string("cannot read back the output: ") + std::strerror(errno));
    char block[65536];
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw RunError(std::string("cannot read back the output: ") + std::strerror(errno));
        if (got == 0) return;
        // A pipe may take only part of a block: if 4096 of 65536 bytes go out, the next write
        // starts at byte 4096.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = write(STDOUT_FILENO, block + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EPIPE)
                throw RunError("standard output was closed before the whole sound file was written");
            // Zero counts as failure too, since retrying it could loop for ever.
            if (written <= 0)
                throw RunError(std::string("cannot write to standard output: ") + std::strerror(errno));
            done += written;
        }
    }
}
