// UTF-8 and UTF-16 through the system's conversions, and the command line as the system keeps it.
#include <windows.h>
// CommandLineToArgvW after windows.h.
#include <shellapi.h>

#include "wide_text.h"

std::wstring widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

namespace {

std::string narrowed(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

}  // namespace

std::string utf8Of(const std::wstring& wide) {
    return narrowed(wide, CP_UTF8);
}

std::string moduleText(const std::string& utf8) {
    // A text that is no UTF-8 (a script file in the ANSI code page) goes as it is.
    const std::wstring wide = widened(utf8);
    return wide.empty() && !utf8.empty() ? utf8 : narrowed(wide, CP_ACP);
}

std::vector<std::string> wideCommandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; arguments != nullptr && i < count; ++i) result.push_back(utf8Of(arguments[i]));
    LocalFree(arguments);
    return result;
}
