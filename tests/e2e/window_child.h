// modhost run as a child that a test talks to while it runs: console lines in, printed lines out.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ModhostChild {
public:
    // Starts modhost with `arguments` in `folder`, with DISPLAY set to `display`; its standard error goes
    // to a file beside the folder.
    ModhostChild(const std::vector<std::string>& arguments, const std::string& folder,
                 const std::string& display,
                 const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ModhostChild();  // kills the child when it still runs
    ModhostChild(const ModhostChild&) = delete;
    ModhostChild& operator=(const ModhostChild&) = delete;

    // Writes `text` to its standard input.
    void send(const std::string& text);
    void closeInput();
    // The next line it prints on standard output, without its line end; nothing after `milliseconds`
    // or at the end of its output.
    std::optional<std::string> readLine(int milliseconds = 20000);
    // Its exit status once it ends; -1 when it did not end in time (it is then killed) or not normally.
    int wait(int milliseconds = 20000);
    // What it wrote on standard error, once it has ended.
    std::string errors() const;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string errorPath_;
    std::string pending_;
};
