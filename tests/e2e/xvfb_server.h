// A private X server for a test: Debian's Xvfb on a display number it picks itself, stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
    // Starts Xvfb with one 24-bit screen, 10240 x 600 unless `screen` gives another size ("3840x2160x24");
    // display() is empty when it could not start (why() says why).
    explicit XvfbServer(const std::string& screen = "10240x600x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }
    // Ends the server at once, as a display that goes away.
    void kill();
    // Ends the server the orderly way (the destructor does it when nobody did).
    void stop();

private:
    void reap(int signal);

    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};
