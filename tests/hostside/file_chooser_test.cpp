// The command lines of the desktop file choosers: what a Windows file dialog asks, in their words.
#include "file_chooser.h"

#include <gtest/gtest.h>

namespace {

// Saves through zenity, opens through kdialog, then asks zenity with an untouched `FileChoice`,
// whose line carries no title, filename or filter arguments.
TEST(FileChooser, CommandLinesCarryTheDialogsRequest) {
    FileChoice save;
    save.save = true;
    save.confirmOverwrite = true;
    save.title = "Save Envelope";
    save.start = "/tmp/Envelope001.qv8";
    // The list alternates label and patterns, with semicolons between patterns. The second pair
    // becomes `All | *.qv8 *.txt` for zenity, while kdialog takes patterns first, `*.qv8
    // *.txt|All`, and gets both filters in one argument joined by a newline.
    save.filters = {"Envelope Files", "*.qv8", "All", "*.qv8;*.txt"};
    EXPECT_EQ(SystemFileChooser::commandLine("zenity", save),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Save Envelope", "--save",
                                        "--confirm-overwrite", "--filename=/tmp/Envelope001.qv8",
                                        "--file-filter=Envelope Files | *.qv8",
                                        "--file-filter=All | *.qv8 *.txt"}));
    // The copy keeps `confirmOverwrite` set, yet the open line below shows no trace of it; the
    // cleared title drops its argument too.
    FileChoice open = save;
    open.save = false;
    open.title.clear();
    EXPECT_EQ(SystemFileChooser::commandLine("kdialog", open),
              (std::vector<std::string>{"kdialog", "--getopenfilename", "/tmp/Envelope001.qv8",
                                        "*.qv8|Envelope Files\n*.qv8 *.txt|All"}));
    EXPECT_EQ(SystemFileChooser::commandLine("zenity", FileChoice{}),
              (std::vector<std::string>{"zenity", "--file-selection"}));
}

// A failed save's box, its text as it is (zenity would read "<" as markup without --no-markup).
TEST(FileChooser, ErrorBoxesCarryCaptionAndTextAsTheyAre) {
    // The line break and the `<a>` must reach each program unescaped, within a single argument.
    const std::string text = "Access to file has been denied.\nPlease use a different file name <a>.";
    EXPECT_EQ(SystemFileChooser::messageLine("zenity", "Error: File not saved", text),
              (std::vector<std::string>{"zenity", "--error", "--no-markup", "--title=Error: File not saved",
                                        "--text=" + text}));
    EXPECT_EQ(SystemFileChooser::messageLine("kdialog", "Error: File not saved", text),
              (std::vector<std::string>{"kdialog", "--title", "Error: File not saved", "--error", text}));
}

}  // namespace
