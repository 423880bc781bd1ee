// Files and folders made to refuse writes for the length of a test, even to root, and made writable again.
#pragma once

#include <string>
#include <vector>

class ReadOnlyPaths {
public:
    ReadOnlyPaths() = default;
    ~ReadOnlyPaths() { restore(); }
    ReadOnlyPaths(const ReadOnlyPaths&) = delete;
    ReadOnlyPaths& operator=(const ReadOnlyPaths&) = delete;

    // The permission bits (r-x), or as root, whom they do not stop, the immutable flag. False where this
    // system cannot do either; the test is then skipped.
    bool add(const std::string& path);
    // Makes every path added writable again, so it can be removed.
    void restore();

private:
    std::vector<std::string> paths_;
};
