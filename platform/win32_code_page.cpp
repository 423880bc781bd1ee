// File names on Windows: the modules' 8-bit texts are in the ANSI code page, converted with the system's
// own calls.
#include <windows.h>

#include "code_page.h"

namespace platform {

bool textToUtf16(std::string_view text, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    out[0] = u'\0';
    size_t length = 0;
    while (length < text.size() && text[length] != '\0') ++length;
    if (length == 0) return true;
    if (length > 0x7FFFFFFF || capacity - 1 > 0x7FFFFFFF) return false;
    // The last unit is kept for the NUL; a text that needs more fails whole.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(length),
                                            reinterpret_cast<wchar_t*>(out), static_cast<int>(capacity - 1));
    if (units <= 0) {
        out[0] = u'\0';
        return false;
    }
    out[units] = u'\0';
    return true;
}

bool utf16ToText(const char16_t* text, size_t capacity, char* out, size_t outCapacity) {
    if (out == nullptr || outCapacity == 0) return false;
    out[0] = '\0';
    size_t length = 0;
    while (text != nullptr && length < capacity && text[length] != u'\0') ++length;
    if (length == 0) return true;
    if (length > 0x7FFFFFFF || outCapacity - 1 > 0x7FFFFFFF) return false;
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), static_cast<int>(length),
                              out, static_cast<int>(outCapacity - 1), nullptr, nullptr);
    if (bytes <= 0) {
        out[0] = '\0';
        return false;
    }
    out[bytes] = '\0';
    return true;
}

}  // namespace platform
