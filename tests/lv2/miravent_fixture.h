// Miravent's URI and state keys for the tests, and a file's bytes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace miravent {

inline const char* uri = "https://morvane.example/lv2/miravent";

inline std::string key(const char* name) {
    return std::string(uri) + "#" + name;
}

}  // namespace miravent

inline std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
