// The portable dialog backend: file dialogs and message boxes handed to the host through the GUI opcodes.
#include "dialogs.h"
#include "se_abi.h"

namespace platform {
namespace {

// A host that fills a buffer to its end is not read past it.
void terminate(char* buffer, uint32_t size) {
    // The zero check comes before the subtraction because size is unsigned: 0 - 1 would wrap to
    // 4294967295 and the write would land far outside the buffer.
    if (buffer != nullptr && size > 0) buffer[size - 1] = '\0';
}

}  // namespace

// Both file dialogs come through here and differ only in the opcode. The record borrows the
// caller's pointers, so the host writes the chosen name straight into the dialog's own buffers and
// nothing is copied back.
bool HostDialogs::runFileDialog(int32_t opcode, FileDialog& dialog) {
    SEFileDialog record{};
    record.size = sizeof record;
    record.structSize = dialog.structSize;
    record.filter = dialog.filter;
    record.filterIndex = dialog.filterIndex;
    record.flags = dialog.flags;
    record.file = dialog.file;
    // A missing buffer is announced with size 0 whatever the dialog says, and the same corrected
    // size later bounds the terminator.
    record.fileSize = dialog.file != nullptr ? dialog.fileSize : 0;
    record.fileTitle = dialog.fileTitle;
    record.fileTitleSize = dialog.fileTitle != nullptr ? dialog.fileTitleSize : 0;
    record.initialFolder = dialog.initialFolder;
    record.title = dialog.title;
    record.defaultExtension = dialog.defaultExtension;
    // Without a host callback the dialog counts as not confirmed, and the buffers are left
    // untouched.
    const bool confirmed = call_ != nullptr && call_(caller_, opcode, &record) != 0;
    if (confirmed) {
        terminate(dialog.file, record.fileSize);
        terminate(dialog.fileTitle, record.fileTitleSize);
    }
    return confirmed;
}

bool HostDialogs::getOpenFileName(FileDialog& dialog) {
    return runFileDialog(SE_GUI_OPEN_FILE_DIALOG, dialog);
}

bool HostDialogs::getSaveFileName(FileDialog& dialog) {
    return runFileDialog(SE_GUI_SAVE_FILE_DIALOG, dialog);
}

uint32_t HostDialogs::commDlgExtendedError() {
    return call_ != nullptr ? static_cast<uint32_t>(call_(caller_, SE_GUI_DIALOG_ERROR, nullptr)) : 0;
}

int32_t HostDialogs::messageBox(const char* text, const char* caption, uint32_t style) {
    SEMessageBox record{};
    record.size = sizeof record;
    record.style = style;
    // A null text or caption reaches the host as an empty string, never as a null pointer.
    record.text = text != nullptr ? text : "";
    record.caption = caption != nullptr ? caption : "";
    return call_ != nullptr ? static_cast<int32_t>(call_(caller_, SE_GUI_MESSAGE_BOX, &record)) : 0;
}

}  // namespace platform
