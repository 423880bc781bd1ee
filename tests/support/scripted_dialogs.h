// Dialogs for unit tests: answers given in advance, and every dialog and box recorded as it was shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"

class ScriptedDialogs final : public platform::Dialogs {
public:
    struct Shown {
        bool save = false;            // the save dialog, else the open dialog
        platform::FileDialog dialog;  // as passed; its pointers are valid only during the call
        std::string filter;           // the whole list, its NULs and the one that ends it included
        std::string file;             // the file buffer's text when the dialog opened
        std::string title;            // the title buffer's text when the dialog opened

        // How the dialog was set up, in one line: 'save index=0 flags=0x2000A file=300 title=260
        // struct=76 start="..." startTitle="..."', with folder=, caption= and extension= where they are set.
        std::string setup() const;
    };
    struct Box {
        std::string text;
        std::string caption;
        uint32_t style = 0;
    };

    // The next dialog confirms `path` with the title after its last '/' (or `title` when given).
    void confirm(const std::string& path);
    void confirm(const std::string& path, const std::string& title);
    // The next dialog is cancelled. Without any answer left a dialog is cancelled too.
    void cancel();

    bool getOpenFileName(platform::FileDialog& dialog) override { return run(false, dialog); }
    bool getSaveFileName(platform::FileDialog& dialog) override { return run(true, dialog); }
    uint32_t commDlgExtendedError() override;
    int32_t messageBox(const char* text, const char* caption, uint32_t style) override;

    std::vector<Shown> shown;
    std::vector<Box> boxes;
    int extendedErrorCalls = 0;
    // Runs inside each call (a dialog, a box, the extended error), with its name: the order of events.
    std::function<void(const std::string& call)> onCall;

private:
    struct Answer {
        bool confirmed;
        std::string path;
        std::string title;
    };
    bool run(bool save, platform::FileDialog& dialog);

    std::deque<Answer> answers_;
    uint32_t lastError_ = 0;
};
