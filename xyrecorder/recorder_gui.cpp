// RecorderGui's dialogs and boxes: the save and open sequences on the GUI side of pattern files.
#include "recorder_gui.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "whole_text.h"

namespace {

constexpr uint32_t saveId = SE_FOURCC('s', 'a', 'v', 'e');
constexpr uint32_t fileId = SE_FOURCC('f', 'i', 'l', 'e');
constexpr uint32_t readOnlyId = SE_FOURCC('r', 'd', 'o', 'n');
constexpr uint32_t errorId = SE_FOURCC('u', 'e', 'r', 'r');

// Display text and pattern, each ended by a NUL; the literal's own NUL is the one more that ends the list.
constexpr char filter[] = "Quorvanta Warp Pattern Files\0*.qvw\0";
constexpr char extension[] = ".qvw";
constexpr size_t extensionLength = sizeof extension - 1;
constexpr const char* errorCaption = "Error: File not saved";
constexpr const char* readOnlyText =
    "File is read only, or access has been denied.\nPlease use a different file name.";

// The error code of a "uerr" text as a decimal number, shown as the signed value of its 32 bits; text
// that is no number reads as 0.
int32_t errorCodeOf(const char* text) {
    int64_t code = 0;
    std::from_chars(text, text + std::strlen(text), code);
    return static_cast<int32_t>(static_cast<uint32_t>(code));
}

platform::FileDialog patternDialog(char* file, uint32_t fileSize, char* title, uint32_t filterIndex,
                                   uint32_t flags) {
    platform::FileDialog dialog;
    dialog.filter = filter;
    dialog.filterIndex = filterIndex;
    dialog.flags = flags;
    dialog.file = file;
    dialog.fileSize = fileSize;
    dialog.fileTitle = title;
    dialog.fileTitleSize = RecorderGui::titleSize;
    return dialog;
}

}  // namespace

RecorderGui::RecorderGui(SEHostCallback callback, void* hostHandle) : SEGUI_base(callback, hostHandle) {}

void RecorderGui::initialise(bool flag) {
    (void)flag;
    fileTitle.clear();
    filePath.clear();
}

void RecorderGui::onGuiPinChange(int32_t pin) {
    if (pin != fileOpenDlgPin) return;
    if (getPinInt(pin) == 0) runOpenDialog();  // the button's release
}

void RecorderGui::onAudioMessage(uint32_t id, int32_t byteCount, const void* data) {
    // The text up to its NUL, or the bytes given when they end without one. A text that does not fit
    // the buffer is taken as empty rather than cut.
    char text[messageSize];
    const auto* bytes = static_cast<const char*>(data);
    const size_t available = bytes != nullptr && byteCount > 0 ? static_cast<size_t>(byteCount) : 0;
    size_t length = strnlen(bytes != nullptr ? bytes : "", std::min(available, messageSize));
    if (length >= messageSize) length = 0;
    if (length > 0) std::memcpy(text, bytes, length);
    text[length] = '\0';

    if (id == saveId) {
        runSaveDialog(text);
    } else if (id == fileId) {
        filePath = text;
    } else if (id == readOnlyId) {
        showError(readOnlyText);
        runSaveDialog(text);
    } else if (id == errorId) {
        const std::string message = "File error " + std::to_string(errorCodeOf(text));
        showError(message.c_str());
    }
}

void RecorderGui::showError(const char* text) {
    dialogs_->messageBox(text, errorCaption, platform::messageBoxOk);
}

void RecorderGui::runSaveDialog(const char* initialName) {
    char file[messageSize] = {};
    char title[titleSize] = {};
    platform::copyWholeText(file, saveDialogFileSize, initialName);
    platform::FileDialog dialog =
        patternDialog(file, saveDialogFileSize, title, 0,
                      platform::dialogflag::overwritePrompt | platform::dialogflag::noChangeDir |
                          platform::dialogflag::noNetworkButton);
    if (!dialogs_->getSaveFileName(dialog)) {
        dialogs_->commDlgExtendedError();  // why it failed changes nothing here
        return;
    }
    // The extension is compared case by case; the buffer has room for it past the dialog's part.
    size_t length = strnlen(file, saveDialogFileSize);
    if (length <= extensionLength ||
        std::memcmp(file + length - extensionLength, extension, extensionLength) != 0) {
        std::memcpy(file + length, extension, sizeof extension);
        length += extensionLength;
    }
    fileTitle = title;
    filePath = file;
    sendMessageToAudio(saveId, static_cast<int32_t>(length + 1), file);
    sleeper_->sleep(savePauseMilliseconds);
    setPinText(fileNamePin, fileTitle.c_str());
}

void RecorderGui::runOpenDialog() {
    char file[openDialogFileSize];
    char title[titleSize];
    platform::copyWholeText(file, sizeof file, filePath.c_str());
    platform::copyWholeText(title, sizeof title, fileTitle.c_str());
    platform::FileDialog dialog =
        patternDialog(file, sizeof file, title, 1,
                      platform::dialogflag::pathMustExist | platform::dialogflag::fileMustExist);
    if (!dialogs_->getOpenFileName(dialog)) return;
    fileTitle = title;
    filePath = file;
    // Emptied first, so the audio object clears its pattern before it loads the file.
    setPinText(fileNamePin, "");
    setPinText(fileNamePin, fileTitle.c_str());
}
