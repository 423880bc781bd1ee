// How long Korvelle's LV2 UI takes from a pointer move to new pixels on the screen, in a host that calls
// the UI's idle at 30 Hz as jalv does (under Xvfb, with real XTest input): node 2 is held and moved a
// pixel at a time at a random moment of the host's cycle, and the time until the window's pixels change
// is taken. Prints the median and the 90th percentile in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "lv2_ui_host.h"
#include "x_test_client.h"
#include "xvfb_server.h"
// X's headers define Bool as a macro, so they come after the LV2 headers.
#include <X11/Xlib.h>

using Clock = std::chrono::steady_clock;

int main() {
    XvfbServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "ui_repaint_bench: %s\n", server.why().c_str());
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    XTestClient client(server.display());
    const unsigned long parent = client.createWindow(500, 300);
    lv2uihost::UiHost host(parent, 44100.0f);
    if (host.descriptor() == nullptr || !host.open()) {
        std::fprintf(stderr, "ui_repaint_bench: the UI did not load\n");
        return 1;
    }
    for (uint32_t port : {2u, 3u, 4u}) host.control(port, 0.0f);
    for (const lv2uihost::StatePin& pin : lv2uihost::adsrSession()) host.announce(pin);
    host.idle();
    const XTestClient::Geometry at = client.geometry(host.window());
    client.movePointer(at.x + 84, at.y + 80);
    client.button(Button1, true);
    host.idle();

    const auto tick = std::chrono::microseconds(33333);  // jalv's default update rate, 30 Hz
    auto nextTick = Clock::now() + tick;
    std::mt19937 random(1);
    std::vector<double> delays;
    for (int move = 0; move < 60; ++move) {
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 33333));
        const std::vector<uint32_t> before = client.pixels(host.window());
        // Off the press point and back, so that every move is a move.
        const bool away = move % 2 == 0;
        client.movePointer(at.x + (away ? 85 : 84), at.y + (away ? 77 : 80));
        const auto moved = Clock::now();
        for (;;) {
            if (Clock::now() - moved > std::chrono::seconds(2)) {
                std::fprintf(stderr, "ui_repaint_bench: move %d never showed\n", move);
                return 1;
            }
            if (Clock::now() >= nextTick) {
                host.idleNow();
                nextTick += tick;
            }
            if (client.pixels(host.window()) != before) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - moved).count());
    }
    client.button(Button1, false);
    host.idle();
    host.close();
    std::sort(delays.begin(), delays.end());
    std::printf("move to pixels at 30 Hz idle calls: median %.1f ms, 90th percentile %.1f ms (%zu moves)\n",
                delays[delays.size() / 2], delays[delays.size() * 9 / 10], delays.size());
    return 0;
}
