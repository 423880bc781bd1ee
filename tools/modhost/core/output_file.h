// An output file. A regular file (or a new one) is written under a temporary name beside its target
// and renamed into place only when complete, so a failed run never leaves a half-written file or
// destroys an existing one. A character device or a FIFO (the null device, a pipe) is written directly:
// renaming over it would replace the device with a regular file.
#pragma once

#include <cstddef>
#include <string>

class OutputFile {
public:
    // Opens the target or creates the temporary file; raises RunError when neither can be done.
    explicit OutputFile(const std::string& target);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& target() const { return target_; }
    // The open descriptor written to; it stays owned by this object.
    int descriptor() const { return descriptor_; }
    // True when the descriptor is the target itself (a device or a FIFO), not a temporary file.
    bool direct() const { return temporary_.empty(); }
    // Writes all of `size` bytes; raises RunError naming the target when it cannot (a reader that closed
    // its pipe early included).
    void write(const void* data, size_t size);
    // The message of a failure to write this target: "cannot write 'TARGET': WHY".
    std::string failure(const std::string& why) const { return "cannot write '" + target_ + "': " + why; }
    // Closes the finished file and renames it onto the target; raises RunError when that fails.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};
