// ScriptedDialogs: the answers handed out in order, buffers filled as a dialog fills them.
#include "scripted_dialogs.h"

#include <cstdio>
#include <cstring>

#include "se_abi.h"

namespace {

// The filter list up to the NUL that ends it, its inner NULs included.
std::string filterList(const char* filter) {
    std::string list;
    if (filter == nullptr) return list;
    // Each pass copies one string with its NUL, and an empty string ends the list. "A\0*.x\0\0" is
    // appended as 2 and then 5 bytes, and the return adds the last NUL for 8 - 1 = 7 in all: A,
    // NUL, *.x, NUL, NUL.
    while (*filter != '\0') {
        const size_t length = std::strlen(filter);
        list.append(filter, length + 1);
        filter += length + 1;
    }
    return list + '\0';
}

}  // namespace

std::string ScriptedDialogs::Shown::setup() const {
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", dialog.flags);
    std::string line = std::string(save ? "save" : "open") + " index=" + std::to_string(dialog.filterIndex) +
                       " flags=" + flags + " file=" + std::to_string(dialog.fileSize) +
                       " title=" + std::to_string(dialog.fileTitleSize) +
                       " struct=" + std::to_string(dialog.structSize);
    if (dialog.initialFolder != nullptr) line += std::string(" folder=") + dialog.initialFolder;
    if (dialog.title != nullptr) line += std::string(" caption=") + dialog.title;
    if (dialog.defaultExtension != nullptr) line += std::string(" extension=") + dialog.defaultExtension;
    return line + " start=\"" + file + "\" startTitle=\"" + title + "\"";
}

void ScriptedDialogs::confirm(const std::string& path) {
    // A path without a slash is its own title.
    const size_t slash = path.rfind('/');
    confirm(path, slash == std::string::npos ? path : path.substr(slash + 1));
}

void ScriptedDialogs::confirm(const std::string& path, const std::string& title) {
    answers_.push_back({true, path, title});
}

void ScriptedDialogs::cancel() {
    answers_.push_back({false, {}, {}});
}

bool ScriptedDialogs::run(bool save, platform::FileDialog& dialog) {
    // The hook runs before anything is recorded or taken from the queue, so an answer added inside
    // it can still serve this dialog.
    if (onCall) onCall(save ? "save dialog" : "open dialog");
    Shown seen;
    seen.save = save;
    seen.dialog = dialog;
    seen.filter = filterList(dialog.filter);
    // The texts are copied before an answer overwrites the buffers. strnlen keeps the read inside
    // a buffer that holds no NUL.
    if (dialog.file != nullptr) seen.file = std::string(dialog.file, strnlen(dialog.file, dialog.fileSize));
    if (dialog.fileTitle != nullptr)
        seen.title = std::string(dialog.fileTitle, strnlen(dialog.fileTitle, dialog.fileTitleSize));
    shown.push_back(seen);

    // Reset for each dialog, so a cancel after a failed dialog reports 0 and not the old error.
    lastError_ = 0;
    if (answers_.empty()) return false;
    // Taken by value, since pop_front destroys the queued element. An answer that turns out not to
    // fit has been used up as well.
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (!answer.confirmed) return false;
    // As the Windows dialogs do, a path or name that does not fit fails the dialog instead of being cut.
    if (answer.path.size() >= dialog.fileSize ||
        (dialog.fileTitle != nullptr && answer.title.size() >= dialog.fileTitleSize)) {
        // A size equal to the buffer's fails too, because the NUL needs a place: a 300-byte buffer
        // takes 299 characters. Both lengths are checked before either copy, so a failed dialog
        // leaves both buffers as they were.
        lastError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        return false;
    }
    std::memcpy(dialog.file, answer.path.c_str(), answer.path.size() + 1);
    if (dialog.fileTitle != nullptr)
        std::memcpy(dialog.fileTitle, answer.title.c_str(), answer.title.size() + 1);
    return true;
}

uint32_t ScriptedDialogs::commDlgExtendedError() {
    if (onCall) onCall("extended error");
    ++extendedErrorCalls;
    // Reading the error does not clear it; it stands until the next dialog starts.
    return lastError_;
}

int32_t ScriptedDialogs::messageBox(const char* text, const char* caption, uint32_t style) {
    if (onCall) onCall("box");
    boxes.push_back({text, caption, style});
    return platform::buttonOk;
}
