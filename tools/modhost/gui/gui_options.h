// The options of modhost gui, checked for form and range but not yet against the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel_limits.h"
#include "render_options.h"

struct GuiOptions {
    std::string library;
    std::string scriptPath;   // empty: no events; "-": standard input
    std::string output;       // empty: no WAV (a script that renders then needs none)
    std::string tracePath;    // empty: no trace
    std::string filesFolder;  // --files: the current folder for file names; empty: modhost's own
    int32_t width = 400;
    int32_t height = 200;
    bool sizeGiven = false;          // --size; otherwise a window opens at the size the GUI object asks for
    bool window = false;             // --window: the panel in an X11 window, with a console on standard input
    std::string display;             // --display; empty: $DISPLAY
    unsigned long parentWindow = 0;  // --parent: the window opens inside this one (as a plug-in UI does)
    int32_t scale = 1;               // --scale: the window shows each panel pixel as scale x scale
    std::string takePath = "take.wav";  // where a take goes when the event names no file
    double takeHold = 1.0;              // seconds the take holds the gate on
    double takeRelease = 1.0;           // seconds it runs on after the gate falls
    int32_t rate = 44100;
    int32_t blockSize = 1024;
    bool restore = false;  // GuiOpen with index 1
    double tempo = 120.0;  // what the time information answers, as render's default
    std::vector<SetOption> sets;
};


// Raises UsageError for an unknown option, a missing LIB or a value out of range.
GuiOptions parseGuiOptions(const std::vector<std::string>& arguments);
