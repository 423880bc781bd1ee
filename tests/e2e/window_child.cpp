// fork/exec with pipes for standard input and output; standard error goes to a file beside the folder.
#include "window_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

// Sets up two pipes and forks; the parent keeps the write end of the child's input and the read
// end of its output. Trailing slashes are cut from the folder before the suffix is added, so
// "/tmp/a/" gives "/tmp/a.stderr".
ModhostChild::ModhostChild(const std::vector<std::string>& arguments, const std::string& folder,
                           const std::string& display,
                           const std::vector<std::pair<std::string, std::string>>& environment)
    : errorPath_(folder.substr(0, folder.find_last_not_of('/') + 1) + ".stderr") {
    std::vector<std::string> argv = {MODHOST_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of argv, which must not change before execv. The null
    // entry marks the end of the list.
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int in[2], out[2];
    // Without pipes pid_, input_ and output_ stay -1, so send does nothing, readLine returns
    // nothing and wait returns -1.
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        const int err = open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The error file is opened before chdir, so a relative path still counts from the test's
        // own folder. _exit skips the exit handlers and stdio buffers copied from the test
        // process.
        if (err < 0 || dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0)
            _exit(127);
        // If the child kept this write end, it would never see the end of its own input.
        close(in[1]);
        close(out[0]);
        setenv("DISPLAY", display.c_str(), 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    close(in[0]);
    // While the parent held this end open, readLine could not see the end of the output.
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    signal(SIGPIPE, SIG_IGN);  // a child that ended must not end the test with it
}

// Only a child that wait has not yet collected is killed, and waitpid then keeps it from staying a
// zombie. The error file goes too, so errors() must be called earlier.
ModhostChild::~ModhostChild() {
    closeInput();
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errorPath_.c_str());
}

// A pipe may take only part of the text, so the loop goes on from where the last write stopped. It
// gives up silently when a write fails or the input is closed.
void ModhostChild::send(const std::string& text) {
    for (size_t done = 0; input_ >= 0 && done < text.size();) {
        const ssize_t count = write(input_, text.data() + done, text.size() - done);
        if (count <= 0) return;
        done += static_cast<size_t>(count);
    }
}

// The -1 makes a second call harmless, as when the destructor follows a test's own call.
void ModhostChild::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// One read may bring several lines or a piece of one, so the rest waits in pending_. After
// "a\nb\nc" arrives, two calls return "a" and "b", and "c" stays until its line end comes. The
// deadline covers the whole call, however many reads it takes.
std::optional<std::string> ModhostChild::readLine(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_ < 0) return std::nullopt;
        pollfd wait{output_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t count = read(output_, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<size_t>(count));
    }
}

// waitpid has no time limit, so this asks every 5 ms without blocking.
int ModhostChild::wait(int milliseconds) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        usleep(5000);
    }
    // The child is collected and its number may be reused, so neither the destructor nor a second
    // wait may touch it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ModhostChild::errors() const {
    std::ifstream in(errorPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
