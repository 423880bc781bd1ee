// Standard input held in memory and read through libsndfile's virtual I/O.
#include "standard_input_audio.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors.h"

namespace {

// Lets libsndfile open a pipe as if it were a seekable file. The first open drains standard input
// into one string that lives until the process exits, and later opens share it. Each
// StandardInputFile keeps its own position in those bytes, moved by the callbacks below, which get
// the object back as a void pointer.
const std::string& standardInputBytes() {
    static const std::string bytes = [] {
        std::string all;
        char block[65536];
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw UsageError(std::string("cannot read standard input: ") + std::strerror(errno));
            if (got == 0) return all;
            all.append(block, static_cast<size_t>(got));
        }
    }();
    return bytes;
}

using Cursor = StandardInputFile;

sf_count_t length(void* cursor) {
    return static_cast<sf_count_t>(static_cast<Cursor*>(cursor)->bytes->size());
}

sf_count_t seek(sf_count_t offset, int whence, void* data) {
    Cursor& cursor = *static_cast<Cursor*>(data);
    const sf_count_t base = whence == SEEK_CUR ? cursor.position : whence == SEEK_END ? length(data) : 0;
    const sf_count_t target = base + offset;
    // The end itself is a valid target; a refused seek leaves the position as it was.
    if (target < 0 || target > length(data)) return -1;
    cursor.position = target;
    return target;
}

sf_count_t readBytes(void* out, sf_count_t count, void* data) {
    Cursor& cursor = *static_cast<Cursor*>(data);
    const sf_count_t available = std::max<sf_count_t>(0, length(data) - cursor.position);
    // Near the end fewer bytes than asked are given: with 10 left, a request for 64 returns 10.
    const sf_count_t taken = std::min(count, available);
    std::memcpy(out, cursor.bytes->data() + cursor.position, static_cast<size_t>(taken));
    cursor.position += taken;
    return taken;
}

sf_count_t writeNothing(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tell(void* data) {
    return static_cast<Cursor*>(data)->position;
}

}  // namespace

SNDFILE* StandardInputFile::open(SF_INFO& info) {
    static SF_VIRTUAL_IO io{&length, &seek, &readBytes, &writeNothing, &tell};
    bytes = &standardInputBytes();
    position = 0;
    // `this` becomes the callbacks' data, so the object must stay at its address while the handle
    // is open.
    return sf_open_virtual(&io, SFM_READ, &info, this);
}
