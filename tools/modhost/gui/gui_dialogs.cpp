// The dialogs of modhost gui: the flags' rules as the Windows dialogs apply them, answers from the script
// or the terminal, buffers filled within their sizes, message boxes printed on standard output.
#include "gui_dialogs.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "json.h"

namespace {

namespace fs = std::filesystem;

// Why a dialog answered 0, with the Windows numbers (CommDlgExtendedError).
constexpr uint32_t recordTooShort = 0x0001;  // CDERR_STRUCTSIZE
constexpr uint32_t noFileBuffer = 0x0002;    // CDERR_INITIALIZATION
// A filter list longer than this has lost its ending NUL; it is read no further.
constexpr size_t maxFilterBytes = 1 << 16;

// Takes the lowest four bits first and puts each digit in front, so 0x1A yields "A" and then "1A".
// The do-while runs at least once, which makes a value of 0 read "0x0" instead of a bare "0x".
std::string hexFlags(uint32_t flags) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[flags & 0xF]);
        flags >>= 4;
    } while (flags != 0);
    return "0x" + text;
}

// The filter list as pairs of display text and pattern, up to the empty text that ends it.
std::vector<std::string> filterTexts(const char* filter) {
    // A null filter, or one that starts with a NUL, gives an empty list. With "Env\0*.qv8\0\0",
    // "Env" is taken at 0 and "*.qv8" at 4, and the empty text at 10 ends the loop.
    std::vector<std::string> texts;
    size_t at = 0;
    while (filter != nullptr && at < maxFilterBytes && filter[at] != '\0') {
        // The bounded length keeps the scan inside maxFilterBytes even when a text has no NUL of
        // its own.
        const size_t length = strnlen(filter + at, maxFilterBytes - at);
        texts.emplace_back(filter + at, length);
        at += length + 1;
    }
    return texts;
}

// The list as the trace shows it: each text followed by its NUL.
std::string filterForTrace(const std::vector<std::string>& texts) {
    std::string list;
    // The list's own final empty text is not added, so an empty list is traced as an empty string.
    for (const std::string& text : texts) list += text + '\0';
    return jsonString(list);
}

// "Quorvanta 8-Stage Envelope Files (*.qv8)" for each pair, as a dialog's type list shows them.
std::string filterForPeople(const std::vector<std::string>& texts) {
    std::string shown;
    // Stepping by two with i + 1 in range drops a last display text that has no pattern, instead
    // of reading past the vector.
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        shown += (shown.empty() ? "" : ", ") + texts[i] + " (" + texts[i + 1] + ")";
    return shown.empty() ? "all files" : shown;
}

// The buttons of MessageBoxA's types (the low four bits) and the answer of the first, which modhost gives.
struct BoxButtons {
    const char* labels;
    int32_t first;
};
// Only the low four bits pick the buttons; higher bits, such as those for the icon, are masked
// off. A style of 0x14 gives 4, so the labels are [Yes] [No] and the answer is 6. Type 0 and
// unlisted types get a lone [OK].
BoxButtons buttonsOf(uint32_t style) {
    switch (style & 0xF) {
        case 1:
            return {"[OK] [Cancel]", 1};
        case 2:
            return {"[Abort] [Retry] [Ignore]", 3};
        case 3:
            return {"[Yes] [No] [Cancel]", 6};
        case 4:
            return {"[Yes] [No]", 6};
        case 5:
            return {"[Retry] [Cancel]", 4};
        case 6:
            return {"[Cancel] [Try Again] [Continue]", 2};
        default:
            return {"[OK]", 1};
    }
}

}  // namespace

GuiDialogs::GuiDialogs(HostInstance& audio, Trace& trace, const std::string& folder, bool interactive)
    : audio_(audio), trace_(trace), interactive_(interactive) {
    std::error_code ignored;
    // Making the folder absolute keeps later relative names independent of the process's current
    // folder. An empty argument becomes ".", which normalises to a path with a trailing slash, and
    // that slash is removed below. The size test keeps the root "/" intact.
    folder_ =
        fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ignored).lexically_normal().string();
    if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

// Starts a trace line stamped with the audio object's clock; the caller adds the fields and the
// result.
Trace::Line GuiDialogs::callLine(const char* name) {
    return trace_.line(Trace::Origin::module, audio_.clock(), std::string("gui ") + name);
}

// Entry point for the dialog opcodes. File dialogs answer 1 when a path was stored and 0
// otherwise, and the reason for a 0 stays in lastError_ until the next file dialog. Message boxes
// leave lastError_ alone. Opcodes not listed here answer 0 and leave no trace line.
intptr_t GuiDialogs::answer(int32_t opcode, void* record) {
    switch (opcode) {
        case SE_GUI_OPEN_FILE_DIALOG:
        case SE_GUI_SAVE_FILE_DIALOG: {
            const bool save = opcode == SE_GUI_SAVE_FILE_DIALOG;
            auto* dialog = static_cast<SEFileDialog*>(record);
            // The size is tested before other fields are read, because a shorter record would end
            // before some of them.
            if (dialog == nullptr || dialog->size < sizeof(SEFileDialog)) {
                lastError_ = recordTooShort;
                callLine(save ? "SaveFileDialog" : "OpenFileDialog").result("failed (no record of this ABI)");
                return 0;
            }
            return runFileDialog(save, *dialog);
        }
        case SE_GUI_DIALOG_ERROR:
            callLine("DialogError").result(hexFlags(lastError_));
            return lastError_;
        case SE_GUI_MESSAGE_BOX: {
            const auto* box = static_cast<const SEMessageBox*>(record);
            if (box == nullptr || box->size < sizeof(SEMessageBox)) {
                callLine("MessageBox").result("0 (no record of this ABI)");
                return 0;
            }
            return showMessageBox(*box);
        }
        default:
            return 0;
    }
}

// An absolute name is returned exactly as given. A relative one is joined to folder_ without
// normalising, so "../b" under "/a" becomes "/a/../b".
std::string GuiDialogs::fullPath(const std::string& typed) const {
    const fs::path path(typed);
    return path.is_absolute() ? typed : (fs::path(folder_) / path).string();
}

std::optional<std::string> GuiDialogs::refusal(bool save, const SEFileDialog& dialog,
                                               const std::string& path) const {
    // The filesystem calls here take an error code so that they do not throw; a path that cannot
    // be examined counts as missing.
    std::error_code error;
    const fs::path chosen(path);
    // A name with a trailing slash has an empty filename part, so it is refused even when no such
    // folder exists.
    if (chosen.filename().empty()) return "'" + path + "' names a folder, not a file";
    if (fs::is_directory(chosen, error)) return "'" + path + "' is a folder";
    const bool folderMustExist =
        (dialog.flags & (SE_DIALOG_PATH_MUST_EXIST | SE_DIALOG_FILE_MUST_EXIST)) != 0;
    // Either flag demands the parent folder, for saving too. The file itself is demanded only when
    // opening, since a save may create it.
    if (folderMustExist && !fs::is_directory(chosen.parent_path(), error))
        return "the folder of '" + path + "' does not exist";
    if (!save && (dialog.flags & SE_DIALOG_FILE_MUST_EXIST) != 0 && !fs::exists(chosen, error))
        return "'" + path + "' does not exist";
    return std::nullopt;
}

// Sources are tried in a fixed order: queued script answers, then the chooser, then the terminal,
// and finally a cancel. A chooser that is not available returns nothing and lets the terminal have
// its turn, while a cancel made in the chooser is a choice and ends the search.
GuiDialogs::Choice GuiDialogs::choose(bool save, const SEFileDialog& dialog, const std::string& start) {
    if (answers_.empty()) {
        if (chooser_)
            if (auto chosen = askChooser(save, dialog, start)) return *chosen;
        if (interactive_) return askOnTerminal(save, dialog, start);
        if (!quiet_)
            std::cerr << "modhost: note: no 'dialog' line answers the " << (save ? "save" : "open")
                      << " dialog; it is cancelled\n";
        return {std::nullopt, "no answer scripted"};
    }
    const Answer answer = answers_.front();
    // The answer leaves the queue before it is checked, so a refused one is used up as well and
    // the next dialog gets the next line.
    answers_.pop_front();
    const Choice choice{std::nullopt, "script line " + std::to_string(answer.line)};
    return answer.cancel ? choice : checked(choice, answer.path, save, dialog);
}

GuiDialogs::Choice GuiDialogs::checked(Choice choice, const std::string& given, bool save,
                                       const SEFileDialog& dialog) const {
    const std::string path = fullPath(given);
    if (const auto why = refusal(save, dialog, path)) {
        // The dialog would not close on such a name: the answer cancels it instead.
        if (!quiet_)
            std::cerr << "modhost: note: " << choice.source << ": " << *why << "; the dialog is cancelled\n";
        // The reason is added to the source because runFileDialog writes the source into the trace
        // line of the cancelled dialog.
        choice.source += " (" + *why + ")";
        return choice;
    }
    choice.path = path;
    return choice;
}

std::optional<GuiDialogs::Choice> GuiDialogs::askChooser(bool save, const SEFileDialog& dialog,
                                                         const std::string& start) {
    FileChoice choice;
    choice.save = save;
    // The overwrite question is handed to the chooser, since checked() does not ask it.
    choice.confirmOverwrite = (dialog.flags & SE_DIALOG_OVERWRITE_PROMPT) != 0;
    if (dialog.title != nullptr) choice.title = dialog.title;
    // A name already in the dialog's buffer wins over the initial folder. With neither, the start
    // is the current folder.
    choice.start = fullPath(start.empty() && dialog.initialFolder != nullptr ? dialog.initialFolder : start);
    choice.filters = filterTexts(dialog.filter);
    const ChooserAnswer answer = chooser_(choice);
    if (!answer.available) {
        if (!quiet_)
            std::cerr << "modhost: note: no file chooser is installed (zenity or kdialog)"
                      << (interactive_ ? "; asking on the terminal\n" : "\n");
        return std::nullopt;
    }
    const Choice chosen{std::nullopt, answer.source};
    return answer.path ? checked(chosen, *answer.path, save, dialog) : chosen;
}

// Unlike a scripted answer, a refused name does not cancel the dialog: the reason is printed and
// the question is asked again. Prompts go to standard error, which keeps them out of the session's
// printed output.
GuiDialogs::Choice GuiDialogs::askOnTerminal(bool save, const SEFileDialog& dialog,
                                             const std::string& start) {
    std::cout.flush();
    std::cerr << "modhost: " << (save ? "save" : "open") << " dialog for "
              << filterForPeople(filterTexts(dialog.filter)) << ", starting at " << jsonString(start) << '\n';
    const auto readLine = [this](std::string& line) {
        return lineSource_ ? lineSource_(line) : static_cast<bool>(std::getline(std::cin, line));
    };
    for (;;) {
        std::cerr << "modhost: file to " << (save ? "save to" : "open")
                  << " (an empty line cancels): " << std::flush;
        std::string typed;
        // The end of the input counts as a cancel; without that the loop would ask forever.
        if (!readLine(typed) || typed.empty()) return {std::nullopt, "terminal"};
        const std::string path = fullPath(typed);
        if (const auto why = refusal(save, dialog, path)) {
            std::cerr << "modhost: " << *why << '\n';
            continue;
        }
        std::error_code error;
        if (save && (dialog.flags & SE_DIALOG_OVERWRITE_PROMPT) != 0 && fs::exists(path, error)) {
            std::cerr << "modhost: '" << path << "' exists. Replace it? [y/N] " << std::flush;
            std::string yes;
            if (!readLine(yes)) return {std::nullopt, "terminal"};
            // Anything but a yes returns to the file name question, so declining to replace one
            // file still allows another name.
            if (yes != "y" && yes != "Y" && yes != "yes") continue;
        }
        return {path, "terminal"};
    }
}

intptr_t GuiDialogs::runFileDialog(bool save, SEFileDialog& dialog) {
    const char* name = save ? "SaveFileDialog" : "OpenFileDialog";
    // Cleared first, so that a cancelled dialog answers 0 with no error, which tells it apart from
    // a failed one.
    lastError_ = 0;
    if (dialog.file == nullptr || dialog.fileSize == 0) {
        lastError_ = noFileBuffer;
        callLine(name).result("failed (no file buffer)");
        return 0;
    }
    // Copied before the choice because the same buffer later receives the chosen path. The bounded
    // length covers a buffer without a NUL.
    const std::string start(dialog.file, strnlen(dialog.file, dialog.fileSize));
    const std::string startTitle =
        dialog.fileTitle != nullptr
            ? std::string(dialog.fileTitle, strnlen(dialog.fileTitle, dialog.fileTitleSize))
            : std::string();
    const Choice choice = choose(save, dialog, start);

    Trace::Line line = callLine(name);
    line.field("filter", filterForTrace(filterTexts(dialog.filter)))
        .field("index", dialog.filterIndex)
        .field("flags", hexFlags(dialog.flags))
        .field("file", jsonString(start))
        .field("size", dialog.fileSize)
        .field("title", jsonString(startTitle))
        .field("titleSize", dialog.fileTitleSize);
    if (dialog.initialFolder != nullptr) line.field("folder", jsonString(dialog.initialFolder));
    if (dialog.title != nullptr) line.field("caption", jsonString(dialog.title));
    if (dialog.defaultExtension != nullptr) line.field("extension", jsonString(dialog.defaultExtension));
    if (!choice.path) {
        line.result("cancelled").word("(" + choice.source + ")");
        return 0;
    }
    const std::string& path = *choice.path;
    const std::string title = fs::path(path).filename().string();
    // A name cut to its buffer would name another file: the dialog fails instead, as Windows does.
    if (path.size() >= dialog.fileSize ||
        (dialog.fileTitle != nullptr && title.size() >= dialog.fileTitleSize)) {
        // The comparison counts the ending NUL: a buffer of 260 takes at most 259 characters. Both
        // buffers are tested before either is written, so a failure leaves the record unchanged.
        lastError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        if (!quiet_)
            std::cerr << "modhost: note: " << choice.source << ": '" << path
                      << "' does not fit the dialog's buffer of " << dialog.fileSize
                      << " characters; the dialog fails\n";
        line.result("failed (the path does not fit)").word("(" + choice.source + ")");
        return 0;
    }
    std::memcpy(dialog.file, path.c_str(), path.size() + 1);
    if (dialog.fileTitle != nullptr && dialog.fileTitleSize > 0)
        std::memcpy(dialog.fileTitle, title.c_str(), title.size() + 1);
    std::error_code error;
    // Looked up before returning to the caller, who may then create the file.
    const bool replaces = save && fs::exists(path, error);
    line.result(jsonString(path)).word("(" + choice.source + (replaces ? ", replaces the file" : "") + ")");
    // Without the keep-current-folder flag the chosen file's folder becomes the current one, as Windows
    // makes it the process's current folder.
    if ((dialog.flags & SE_DIALOG_NO_CHANGE_DIR) == 0) {
        // After "/p/env.qv8" is chosen, later relative names resolve in "/p", and the audio object
        // is told the same folder.
        folder_ = fs::path(path).parent_path().string();
        audio_.setFilesFolder(folder_);
    }
    return 1;
}

// The answer is the first button's number, whatever the shower does on the screen. Quiet mode
// drops the printed lines and the on-screen box but still traces the call.
intptr_t GuiDialogs::showMessageBox(const SEMessageBox& box) {
    const std::string caption = box.caption != nullptr ? box.caption : "";
    const std::string text = box.text != nullptr ? box.text : "";
    const BoxButtons buttons = buttonsOf(box.style);
    if (!quiet_) {
        std::cout << "message box " << jsonString(caption) << ' ' << buttons.labels << '\n';
        size_t start = 0;
        // The <= lets an empty text print one blank line, and "a\n" print "a" and then a blank
        // line.
        while (start <= text.size()) {
            const size_t end = text.find('\n', start);
            std::cout << "  "
                      << text.substr(start, end == std::string::npos ? std::string::npos : end - start)
                      << '\n';
            if (end == std::string::npos) break;
            start = end + 1;
        }
        std::cout.flush();
    }
    if (boxShower_ && !quiet_) boxShower_(caption, text);
    callLine("MessageBox")
        .field("caption", jsonString(caption))
        .field("text", jsonString(text))
        .field("style", static_cast<int64_t>(box.style))
        .result(buttons.first);
    return buttons.first;
}

void GuiDialogs::noteUnusedAnswers() const {
    for (const Answer& answer : answers_)
        std::cerr << "modhost: note: script line " << answer.line << ": no dialog took this answer\n";
}
