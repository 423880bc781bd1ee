// The interactive part of `modhost gui --window`: the editor in a window, the audio object beside it,
// takes on a key, and the console's event lines, until the window is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "file_chooser.h"
#include "gui_console.h"
#include "gui_dialogs.h"
#include "gui_events.h"
#include "gui_host.h"
#include "panel_window.h"
#include "trace.h"
#include "x11_display.h"

class WindowSession : private PanelWindow::Client, private GuiHost::Surface {
public:
    // `console`: where event lines come from while the window is open (null: none). `check` refuses an
    // event the session cannot run (raises UsageError), as the script's events were checked.
    WindowSession(X11Display& display, GuiHost& gui, HostInstance& audio, GuiEventRunner& events,
                  Trace& trace, ConsoleReader* console, std::function<void(const ScriptEvent&)> check);
    ~WindowSession() override;

    // Opens the window at the panel's size (a top-level one titled `title`, or inside `parent` when
    // that is not 0) and runs until it is closed or destroyed, a `close` event runs, or the display goes
    // away.
    void run(const std::string& title, unsigned long parent);
    // The desktop's file chooser for the GUI object's dialogs; the window shows its panel meanwhile.
    GuiDialogs::ChooserAnswer chooseFile(const FileChoice& choice);

private:
    std::unique_ptr<CairoCanvas> paint(int32_t width, int32_t height) override;
    void mouse(int32_t event, int32_t x, int32_t y, int32_t keys) override;
    void resized(int32_t width, int32_t height) override;
    void typed(const std::string& text) override;
    void closeRequested() override { closing_ = true; }
    void shortcut(Shortcut which) override;
    void redraw() override;
    void capture(bool captured) override;
    void requestSize(int32_t width, int32_t height) override;

    bool running() const;
    // Waits until the server has done everything asked so far and every event it sent is handled, so
    // that a console line acts on what the window has received and shown.
    void settle();
    void runConsoleLine(const std::string& line);

    X11Display& display_;
    GuiHost& gui_;
    HostInstance& audio_;
    GuiEventRunner& events_;
    Trace& trace_;
    ConsoleReader* console_;
    std::function<void(const ScriptEvent&)> check_;
    std::unique_ptr<PanelWindow> window_;
    bool closing_ = false;
    int consoleLine_ = 0;
};
