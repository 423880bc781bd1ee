// The window session's loop: X events and console lines, taken in the order they arrive.
#include "gui_window.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <iostream>

#include "errors.h"

namespace {

// How long a console line waits for a window that is not yet shown (a window manager may map it late).
constexpr std::chrono::milliseconds firstShowWait{3000};
// The longest the loop sleeps with nothing arriving before it checks again whether the session
// still runs.
constexpr int pollMilliseconds = 500;

}  // namespace

// Keeps references only, so everything passed in must outlive the session. There is no window
// until run() makes one.
WindowSession::WindowSession(X11Display& display, GuiHost& gui, HostInstance& audio, GuiEventRunner& events,
                             Trace& trace, ConsoleReader* console,
                             std::function<void(const ScriptEvent&)> check)
    : display_(display),
      gui_(gui),
      audio_(audio),
      events_(events),
      trace_(trace),
      console_(console),
      check_(std::move(check)) {}

// The GUI host must not keep a pointer to this surface; run() clears it as well, but not when an
// exception leaves it.
WindowSession::~WindowSession() {
    gui_.setSurface(nullptr);
}

std::unique_ptr<CairoCanvas> WindowSession::paint(int32_t width, int32_t height) {
    auto canvas = std::make_unique<CairoCanvas>(width, height, trace_, audio_.clock());
    gui_.paintOn(*canvas);
    return canvas;
}

void WindowSession::mouse(int32_t event, int32_t x, int32_t y, int32_t keys) {
    gui_.mouse(event, x, y, keys);
    gui_.deliverAudioMessages();
}

void WindowSession::resized(int32_t width, int32_t height) {
    gui_.resize(width, height);
}

// Only the single letter r, in either case, starts a take, written to the default file. A failed
// take is reported here so that it does not end the window's loop.
void WindowSession::typed(const std::string& text) {
    if (text != "r" && text != "R") return;
    try {
        events_.take({});
    } catch (const RunError& error) {
        std::cerr << "modhost: " << error.what() << '\n';
    }
}

void WindowSession::shortcut(Shortcut which) {
    if (which == Shortcut::undo)
        gui_.undo();
    else
        gui_.redo();
    gui_.deliverAudioMessages();
}

// Like capture() and requestSize(), does nothing while there is no window.
void WindowSession::redraw() {
    if (window_ != nullptr) window_->invalidate();
}

void WindowSession::capture(bool captured) {
    if (window_ != nullptr) window_->capture(captured);
}

void WindowSession::requestSize(int32_t width, int32_t height) {
    if (window_ != nullptr) window_->requestSize(width, height);
}

bool WindowSession::running() const {
    return !closing_ && !events_.closed() && window_ != nullptr && window_->alive();
}

// Handling an event can cause new requests and new events, so the loop ends only when a round trip
// leaves nothing pending and the window has been shown or the wait for that has run out.
void WindowSession::settle() {
    const auto giveUp = std::chrono::steady_clock::now() + firstShowWait;
    while (running()) {
        if (!display_.sync()) return;
        window_->handleEvents();
        if (!running()) return;
        const bool waitingToShow = !window_->shown() && std::chrono::steady_clock::now() < giveUp;
        if (XPending(display_.get()) == 0 && !waitingToShow) return;
        // Sleeps up to 20 ms for the next X event instead of spinning until the window shows.
        if (waitingToShow) {
            pollfd x{display_.descriptor(), POLLIN, 0};
            poll(&x, 1, 20);
        }
    }
}

// Blank lines and comments count too. The event is checked before settle(), so a refused one is
// reported without waiting; errors end the line, not the session.
void WindowSession::runConsoleLine(const std::string& line) {
    ++consoleLine_;
    try {
        const auto event = parseScriptLine(line, "console", consoleLine_, audio_.pins());
        if (!event) return;
        check_(*event);
        settle();
        // Settling handles X events, and one of them may have closed the window.
        if (!running()) return;
        events_.run(*event);
    } catch (const UsageError& error) {
        std::cerr << "modhost: " << error.what() << '\n';
    } catch (const RunError& error) {
        std::cerr << "modhost: " << error.what() << '\n';
    }
    std::cout.flush();
    trace_.flushIfLarge();
}

// A chooser that cannot be opened gives a default answer. With a window, the wait goes through it
// so that the panel is still drawn.
GuiDialogs::ChooserAnswer WindowSession::chooseFile(const FileChoice& choice) {
    SystemFileChooser chooser;
    if (!chooser.open(choice)) return {};
    if (window_ != nullptr)
        window_->waitModally(chooser.descriptor(), [&chooser] { return chooser.collect(); });
    else
        while (!chooser.collect()) {
        }
    return {true, chooser.result(), chooser.name()};
}

void WindowSession::run(const std::string& title, unsigned long parent) {
    // The bases are private, so the conversion has to happen here; make_unique could not do it.
    PanelWindow::Client& client = *this;
    window_ = std::make_unique<PanelWindow>(display_, parent, gui_.width(), gui_.height(), title, client);
    GuiHost::Surface& surface = *this;
    gui_.setSurface(&surface);
    while (running()) {
        // Must come before the poll: Xlib may already have read events into its own queue, and the
        // descriptor would not signal those.
        window_->handleEvents();
        trace_.flushIfLarge();
        if (!running()) break;
        // Requests still in Xlib's buffer would otherwise wait there while the loop sleeps.
        XFlush(display_.get());
        pollfd watched[2] = {{display_.descriptor(), POLLIN, 0}, {-1, POLLIN, 0}};
        const bool listening = console_ != nullptr && console_->open();
        if (listening) watched[1].fd = console_->descriptor();
        if (poll(watched, listening ? 2 : 1, pollMilliseconds) <= 0) continue;
        // A hang-up counts as readable, so the end of the input is noticed too.
        if (listening && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            std::vector<std::string> lines;
            console_->readAvailable(lines);
            for (const std::string& line : lines) {
                // Lines that arrived together with a 'close', but after it, are not run.
                if (!running()) break;
                runConsoleLine(line);
            }
        }
    }
    // Detached while the window still exists, so later calls from the GUI host no longer come
    // here.
    gui_.setSurface(nullptr);
    // A window closed or destroyed during a drag takes the capture with it; the shape the drag made is
    // already in the pins.
    gui_.loseCapture();
    window_.reset();
}
