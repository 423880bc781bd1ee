// The desktop's own file chooser, found at run time: zenity (GNOME and most desktops), else kdialog
// (KDE), run as a child process whose answer is read without blocking, so the window that asked can
// keep showing its panel meanwhile.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct FileChoice {
    bool save = false;
    bool confirmOverwrite = false;  // a save asks before replacing an existing file
    std::string title;
    std::string start;                 // the starting file or folder
    std::vector<std::string> filters;  // display text and pattern, pair by pair ("*.qv8;*.txt")
};

class SystemFileChooser {
public:
    SystemFileChooser() = default;
    ~SystemFileChooser();  // ends a chooser still open
    SystemFileChooser(const SystemFileChooser&) = delete;
    SystemFileChooser& operator=(const SystemFileChooser&) = delete;

    // Opens the first chooser installed on the PATH; false when there is none.
    bool open(const FileChoice& choice);
    // Shows an error box with an OK button by the same programs (zenity --error, kdialog --error)
    // instead; collect() is true once the user has dismissed it. False when neither is installed.
    bool openMessage(const std::string& caption, const std::string& text);
    // The chooser's output, for poll(); -1 when none is open.
    int descriptor() const { return output_; }
    // Reads what the chooser wrote; true once it has ended (result() then holds its answer).
    bool collect();
    // The chosen path, or nothing when the user cancelled.
    const std::optional<std::string>& result() const { return result_; }
    // Whether the program could show its dialog: it ended by an answer (0) or by the user's close or
    // cancel (1), not by a failure of its own (any other status, or a signal).
    bool showed() const { return showed_; }
    // "zenity" or "kdialog": the chooser opened.
    const std::string& name() const { return name_; }

    // The program and arguments for `chooser` ("zenity", "kdialog"), for the tests of the command lines.
    static std::vector<std::string> commandLine(const std::string& chooser, const FileChoice& choice);
    static std::vector<std::string> messageLine(const std::string& chooser, const std::string& caption,
                                                const std::string& text);

private:
    // Runs the first of zenity and kdialog installed with the words `line` gives for it.
    template <class Line>
    bool start(const Line& line);
    void finish(int status);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string name_;
    std::string written_;
    std::optional<std::string> result_;
    bool showed_ = false;
};
