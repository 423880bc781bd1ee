// A fresh folder per test, removed afterwards, with helpers to write and read files in it and to make a
// file or folder really read-only (permission bits, or the immutable flag when running as root).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read_only_paths.h"

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> contents() const;

    // Makes `path` refuse writes even to root: the immutable flag as root, else the permission bits.
    // False when this system cannot (then the test is skipped).
    bool makeReadOnly(const std::string& path);

private:
    std::string path_;
    ReadOnlyPaths readOnly_;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Little-endian bytes of 32-bit floats, as pattern files hold them.
std::vector<uint8_t> floatBytes(const std::vector<float>& values);
std::vector<float> floatsOf(const std::vector<uint8_t>& bytes);
