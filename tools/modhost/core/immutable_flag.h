// The file system's immutable flag, which stops even root from changing a file or adding to a folder.
#pragma once

#include <string>

// Sets or clears the flag of `path`; false where the file system or the process cannot.
bool setImmutableFlag(const std::string& path, bool on);
