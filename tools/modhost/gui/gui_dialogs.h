// modhost gui's file dialogs and message boxes: dialogs answered from the script in order (or on the
// terminal), boxes printed, both traced; and the current folder that relative file names resolve against.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "dialog_answers.h"
#include "file_chooser.h"
#include "host_instance.h"
#include "se_abi.h"
#include "trace.h"

class GuiDialogs : public DialogAnswers {
public:
    // A `dialog` line of the script: a path (relative to the current folder) or a cancel.
    struct Answer {
        bool cancel = false;
        std::string path;
        int line = 0;
    };

    // `folder`: the current folder (empty: modhost's own); PinFilePath of `audio` follows it. With
    // `interactive`, a dialog that finds no scripted answer asks on the terminal; otherwise it is cancelled.
    GuiDialogs(HostInstance& audio, Trace& trace, const std::string& folder, bool interactive);

    void queue(const Answer& answer) { answers_.push_back(answer); }
    // Where the terminal's answers are read from, a line at a time (false at the end of the input);
    // standard input unless set (a window session shares its console's reader).
    using LineSource = std::function<bool(std::string& line)>;
    void setLineSource(LineSource source) { lineSource_ = std::move(source); }
    // A file chooser on the screen, asked before the terminal when no dialog answer is queued (a window
    // session's). `available` false: none is installed.
    struct ChooserAnswer {
        bool available = false;
        std::optional<std::string> path;  // nothing: the user cancelled
        std::string source;               // "zenity"
    };
    using Chooser = std::function<ChooserAnswer(const FileChoice& choice)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // A message box on the screen (a window session's), shown until the user dismisses it, besides the
    // lines on standard output.
    using BoxShower = std::function<void(const std::string& caption, const std::string& text)>;
    void setBoxShower(BoxShower shower) { boxShower_ = std::move(shower); }
    // Quiet: no notes on standard error and no message boxes on standard output (validate's many dialogs).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    intptr_t answer(int32_t opcode, void* record) override;
    // A note on standard error for each scripted answer that no dialog took.
    void noteUnusedAnswers() const;

private:
    // What the user chose: a full path, or nothing (cancelled), and where the choice came from.
    struct Choice {
        std::optional<std::string> path;
        std::string source;  // "script line 4", "terminal"
    };

    intptr_t runFileDialog(bool save, SEFileDialog& dialog);
    intptr_t showMessageBox(const SEMessageBox& box);
    Choice choose(bool save, const SEFileDialog& dialog, const std::string& start);
    Choice askOnTerminal(bool save, const SEFileDialog& dialog, const std::string& start);
    // The chooser's answer, checked as a scripted one is; nothing when no chooser is installed.
    std::optional<Choice> askChooser(bool save, const SEFileDialog& dialog, const std::string& start);
    // `choice` with the path the user gave made full, or cancelled (with a note) when the dialog's rules
    // refuse it.
    Choice checked(Choice choice, const std::string& given, bool save, const SEFileDialog& dialog) const;
    // Why the dialog would not take `path` (the flags' existence rules), or nothing when it would.
    std::optional<std::string> refusal(bool save, const SEFileDialog& dialog, const std::string& path) const;
    std::string fullPath(const std::string& typed) const;
    Trace::Line callLine(const char* name);

    HostInstance& audio_;
    Trace& trace_;
    std::string folder_;  // absolute
    bool interactive_;
    std::deque<Answer> answers_;
    uint32_t lastError_ = 0;  // what SE_GUI_DIALOG_ERROR answers: why the last dialog answered 0
    bool quiet_ = false;
    LineSource lineSource_;
    Chooser chooser_;
    BoxShower boxShower_;
};
