// Reading the console's lines from a descriptor that the window session polls.
#include "gui_console.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Turns a descriptor's bytes into lines by two routes that share one carry-over buffer.
// readAvailable makes a single read and hands over the lines it completed, while readLine goes on
// reading until one line is there. Bytes after the last line end stay in pending_, so "pa" from
// one read and "int\n" from the next come out as "paint".
constexpr size_t chunk = 4096;

}  // namespace

void ConsoleReader::takeLines(std::vector<std::string>& lines) {
    size_t start = 0;
    for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(pending_.substr(start, end - start));
    pending_.erase(0, start);
    if (!open_ && !pending_.empty()) {
        lines.push_back(pending_);
        pending_.clear();
    }
}

void ConsoleReader::readAvailable(std::vector<std::string>& lines) {
    if (!open_) return;
    char buffer[chunk];
    // EINTR and EAGAIN only mean that nothing came this time, so the input stays open; a count of
    // 0 or another error closes it.
    const ssize_t count = read(descriptor_, buffer, sizeof buffer);
    if (count > 0)
        pending_.append(buffer, static_cast<size_t>(count));
    else if (count == 0 || (errno != EINTR && errno != EAGAIN))
        open_ = false;
    takeLines(lines);
}

bool ConsoleReader::readLine(std::string& line) {
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (!open_) {
            if (pending_.empty()) return false;
            line.swap(pending_);
            pending_.clear();
            return true;
        }
        char buffer[chunk];
        const ssize_t count = read(descriptor_, buffer, sizeof buffer);
        if (count > 0)
            pending_.append(buffer, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
            open_ = false;
    }
}
