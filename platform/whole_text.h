// Copying a text into a fixed buffer whole or not at all: a name cut to fit would name another file.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// Copies `text` with its NUL into `buffer` of `size` characters when it fits; otherwise the buffer holds
// the empty text and the answer is false.
inline bool copyWholeText(char* buffer, size_t size, const char* text) {
    if (size == 0) return false;
    const size_t length = std::strlen(text);
    if (length >= size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text, length + 1);
    return true;
}

}  // namespace platform
