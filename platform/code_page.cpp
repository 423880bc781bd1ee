// Portable code page: 8-bit texts are UTF-8. A byte that is not part of valid UTF-8 travels as the lone
// surrogate U+DC80 + byte and comes back as that byte, so every name survives the round trip unchanged.
#include "code_page.h"

#include <cstdint>
#include <string>

namespace platform {
namespace {

constexpr char32_t escapeBase = 0xDC80;

// Length of the valid UTF-8 sequence at text[at], with its code point; 0 when the byte starts none.
size_t utf8Sequence(std::string_view text, size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool textToUtf16(std::string_view text, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    std::u16string units;
    for (size_t at = 0; at < text.size() && text[at] != '\0';) {
        char32_t c = 0;
        const size_t length = utf8Sequence(text, at, c);
        if (length == 0) {
            units += static_cast<char16_t>(escapeBase + static_cast<unsigned char>(text[at]) - 0x80);
            ++at;
            continue;
        }
        at += length;
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    if (units.size() >= capacity) {
        out[0] = u'\0';
        return false;
    }
    units.copy(out, units.size());
    out[units.size()] = u'\0';
    return true;
}

bool utf16ToText(const char16_t* text, size_t capacity, char* out, size_t outCapacity) {
    if (out == nullptr || outCapacity == 0) return false;
    std::string bytes;
    for (size_t at = 0; text != nullptr && at < capacity && text[at] != u'\0'; ++at) {
        const char16_t unit = text[at];
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < capacity && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            appendUtf8(bytes,
                       0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00));
            ++at;
        } else if (unit >= escapeBase && unit <= escapeBase + 0x7F) {
            bytes += static_cast<char>(0x80 + (unit - escapeBase));  // an escaped byte
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(bytes, 0xFFFD);  // any other lone surrogate has no 8-bit form
        } else {
            appendUtf8(bytes, unit);
        }
    }
    if (bytes.size() >= outCapacity) {
        out[0] = '\0';
        return false;
    }
    bytes.copy(out, bytes.size());
    out[bytes.size()] = '\0';
    return true;
}

}  // namespace platform
