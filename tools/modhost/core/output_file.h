// An output file. A regular file (or a new one) is written under a temporary name beside its target
// and renamed into place only when complete, so a failed run never leaves a half-written file or
// destroys an existing one; a target that is a symbolic link is written through it (the file it ends at is
// replaced, the link stays). A character device or a FIFO (the null device, a pipe) is written directly:
// renaming over it would replace the device with a regular file. Standard output ("-o -") is written
// directly too.
#pragma once

#include <cstddef>
#include <string>

class OutputFile {
public:
    // Opens the target or creates the temporary file; raises RunError when neither can be done.
    explicit OutputFile(const std::string& target);
    // Standard output, which carries the sound file of "-o -" (raises UsageError where the build has no
    // such output).
    struct StandardOutput {};
    explicit OutputFile(StandardOutput);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open descriptor written to; it stays owned by this object.
    int descriptor() const { return descriptor_; }
    // False where a file cannot be completed in place by seeking back: a pipe, a terminal, and standard
    // output always (its position and append mode are the caller's shell's).
    bool seekable() const;
    // Writes all of `size` bytes; raises RunError naming the target when it cannot (a reader that closed
    // its pipe early included).
    void write(const void* data, size_t size);
    // The message of a failure to write this target: "cannot write 'TARGET': WHY", or "cannot write to
    // standard output: WHY".
    std::string failure(const std::string& why) const;
    // Closes the finished file and renames it onto the target; raises RunError when that fails.
    void commit();

private:
    bool direct() const { return temporary_.empty(); }  // the target itself, not a temporary file

    std::string target_;
    std::string renamed_;  // the file the temporary one becomes: the target, or the file its links end at
    std::string temporary_;
    int descriptor_ = -1;
    bool standardOutput_ = false;
    bool committed_ = false;
};
