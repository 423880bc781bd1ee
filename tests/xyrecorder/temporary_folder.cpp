// Temporary folders and file helpers of the recorder tests.
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Gives a test its own directory and converts pattern data between files, bytes and floats. The
// constructor creates the directory, and the destructor lifts the read-only marks and deletes
// everything in it. floatBytes and floatsOf are inverses for whole floats.
TemporaryFolder::TemporaryFolder() {
    std::string pattern = ::testing::TempDir() + "recorder_test_XXXXXX";
    // mkdtemp overwrites the six X in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // This must precede the removal, which protected entries would block; the member's own
    // destructor runs too late.
    readOnly_.restore();
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::contents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

bool TemporaryFolder::makeReadOnly(const std::string& path) {
    return readOnly_.add(path);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> floatBytes(const std::vector<float>& values) {
    std::vector<uint8_t> bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Lowest byte first: 1.0f, 0x3f800000, becomes 00 00 80 3f.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    return bytes;
}

std::vector<float> floatsOf(const std::vector<uint8_t>& bytes) {
    std::vector<float> values;
    // One to three trailing bytes are dropped, so 10 bytes give two floats.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    return values;
}
