// Xvfb started with -displayfd: it writes the display number it took once it accepts connections. The
// screen is wide enough to read back a window 10,000 pixels wide.
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int startMilliseconds = 10000;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

XvfbServer::XvfbServer() {
    if (!onPath("Xvfb")) {
        why_ = "Xvfb is not installed (Debian package xvfb; scripts/deps.sh installs it)";
        return;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        why_ = "no pipe";
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test binary, also when that crashes and no destructor runs.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "10240x600x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (poll(&wait, 1, startMilliseconds) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        why_ = "Xvfb did not start";
        kill();
        return;
    }
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    reap(SIGTERM);
}

void XvfbServer::kill() {
    reap(SIGKILL);
    // A killed server leaves its lock and socket behind.
    if (!display_.empty()) {
        const std::string number = display_.substr(1);
        unlink(("/tmp/.X" + number + "-lock").c_str());
        unlink(("/tmp/.X11-unix/X" + number).c_str());
    }
}

void XvfbServer::reap(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    // A server that has not ended five seconds after SIGTERM is ended for good.
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = waitpid(pid_, nullptr, WNOHANG) != 0;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}
