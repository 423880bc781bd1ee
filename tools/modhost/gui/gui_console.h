// The console of a window session: event lines typed or piped on standard input while the window is
// open, read without blocking the window.
#pragma once

#include <string>
#include <vector>

class ConsoleReader {
public:
    explicit ConsoleReader(int descriptor) : descriptor_(descriptor) {}

    int descriptor() const { return descriptor_; }
    // False after the end of the input.
    bool open() const { return open_; }
    // One read of what is waiting; the complete lines it finished are appended to `lines` (a last line
    // without its line end counts at the end of the input).
    void readAvailable(std::vector<std::string>& lines);
    // Waits for one whole line (a dialog's answer typed on the terminal); false at the end of the input.
    bool readLine(std::string& line);

private:
    void takeLines(std::vector<std::string>& lines);

    int descriptor_;
    bool open_ = true;
    std::string pending_;
};
