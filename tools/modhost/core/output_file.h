// A file written under a temporary name beside its target and renamed into place only when complete,
// so a failed run never leaves a half-written file or destroys an existing one.
#pragma once

#include <cstddef>
#include <string>

class OutputFile {
public:
    // Creates the temporary file; raises RunError when the folder cannot take it.
    explicit OutputFile(const std::string& target);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& target() const { return target_; }
    // The open descriptor of the temporary file; it stays owned by this object.
    int descriptor() const { return descriptor_; }
    // Writes all of `size` bytes; false after a write error.
    bool writeAll(const void* data, size_t size);
    // Closes the finished file and renames it onto the target; raises RunError when that fails.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};
