// Converts the modules' 8-bit texts to and from the UTF-16 that the host's file-name calls take.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Converts `text` into `out`, NUL-terminated, within `capacity` units. False when it does not fit: `out`
// then holds the empty text.
bool textToUtf16(std::string_view text, char16_t* out, size_t capacity);
// Converts the UTF-16 text in `text` (ended by a NUL or by `capacity` units) into `out`, NUL-terminated,
// within `outCapacity` bytes. False when it does not fit: `out` then holds the empty text.
bool utf16ToText(const char16_t* text, size_t capacity, char* out, size_t outCapacity);

}  // namespace platform
