// The Win32 dialog backend: the common file dialogs and MessageBoxA themselves. The host call the
// modules give is not needed: Windows runs the dialogs.
#include "dialogs.h"
#include "win32_dialog_calls.h"

namespace platform {
namespace {

// The record the calls take: the oldest form of OPENFILENAMEA, without the fields Windows 2000 added.
// That form is 76 bytes in a 32-bit program; a 64-bit one has wider pointers and gives its own size of
// the same form, as the system refuses any other.
OPENFILENAMEA recordOf(const FileDialog& dialog) {
    OPENFILENAMEA record{};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = nullptr;
    record.lpstrFilter = dialog.filter;
    record.nFilterIndex = dialog.filterIndex;
    record.Flags = dialog.flags;
    record.lpstrFile = dialog.file;
    record.nMaxFile = dialog.file != nullptr ? dialog.fileSize : 0;
    record.lpstrFileTitle = dialog.fileTitle;
    record.nMaxFileTitle = dialog.fileTitle != nullptr ? dialog.fileTitleSize : 0;
    record.lpstrInitialDir = dialog.initialFolder;
    record.lpstrTitle = dialog.title;
    record.lpstrDefExt = dialog.defaultExtension;
    return record;
}

// Whatever filled the buffers, their texts end inside them.
void terminate(char* buffer, uint32_t size) {
    if (buffer != nullptr && size > 0) buffer[size - 1] = '\0';
}

bool runFileDialog(BOOL(WINAPI* call)(LPOPENFILENAMEA), FileDialog& dialog) {
    OPENFILENAMEA record = recordOf(dialog);
    const bool confirmed = call(&record) != 0;
    if (confirmed) {
        terminate(dialog.file, record.nMaxFile);
        terminate(dialog.fileTitle, record.nMaxFileTitle);
    }
    return confirmed;
}

}  // namespace

Win32DialogCalls& win32DialogCalls() {
    static Win32DialogCalls calls;
    return calls;
}

bool HostDialogs::getOpenFileName(FileDialog& dialog) {
    return platform::runFileDialog(win32DialogCalls().getOpenFileName, dialog);
}

bool HostDialogs::getSaveFileName(FileDialog& dialog) {
    return platform::runFileDialog(win32DialogCalls().getSaveFileName, dialog);
}

uint32_t HostDialogs::commDlgExtendedError() {
    return win32DialogCalls().commDlgExtendedError();
}

int32_t HostDialogs::messageBox(const char* text, const char* caption, uint32_t style) {
    return win32DialogCalls().messageBox(nullptr, text != nullptr ? text : "",
                                         caption != nullptr ? caption : "", style);
}

}  // namespace platform
