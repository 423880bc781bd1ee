// modhost's texts are UTF-8 on every system. On Windows its command line is read in UTF-16 and its files
// are opened by their UTF-16 names, so a name the ANSI code page cannot spell is kept whole; the
// modules open the names they are given with the ANSI calls, so the texts modhost hands them are in that
// code page. Elsewhere these are the identity.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A UTF-8 name as a path, and a path as UTF-8, on every system (a plain std::string is the ANSI code
// page to std::filesystem on Windows).
inline std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string textOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#if defined(_WIN32)
// The process's arguments after the program's name, from its UTF-16 command line, as UTF-8.
std::vector<std::string> wideCommandLineArguments();
// A UTF-8 text as UTF-16 for the wide calls (an empty text for one that is no UTF-8).
std::wstring widened(const std::string& utf8);
// A UTF-16 text as UTF-8.
std::string utf8Of(const std::wstring& wide);
// A UTF-8 text in the ANSI code page, for a module: characters the code page lacks become its nearest
// ones, as they did when modhost read its command line in that code page.
std::string moduleText(const std::string& utf8);
#else
inline std::string moduleText(const std::string& utf8) {
    return utf8;
}
#endif
