// Runs the events of modhost gui, from a script or a window's console, on one instance.
#pragma once

#include <map>
#include <string>

#include "audio_file.h"
#include "gui_dialogs.h"
#include "gui_host.h"
#include "gui_options.h"
#include "gui_script.h"
#include "gui_take.h"
#include "host_instance.h"

class GuiEventRunner {
public:
    // `wav`: where render events append (null without -o).
    GuiEventRunner(GuiHost& gui, HostInstance& audio, GuiDialogs& dialogs, const GuiOptions& options,
                   WavWriter* wav);

    // Runs one event; a take is written at once, pictures are kept for the end of the session.
    void run(const ScriptEvent& event);
    // A take into `path` (empty: the --take file), with a note on standard error naming the file.
    void take(const std::string& path);
    // True once a `close` event ran: the session ends.
    bool closed() const { return closed_; }
    // File name to PNG bytes, the last paint of each file.
    const std::map<std::string, std::string>& pictures() const { return pictures_; }

private:
    GuiHost& gui_;
    HostInstance& audio_;
    GuiDialogs& dialogs_;
    int32_t blockSize_;
    WavWriter* wav_;
    TakeMaker takes_;
    std::map<std::string, std::string> pictures_;
    bool closed_ = false;
};
