// The GUI object's calls to its host (decoded by GuiOpcodes): its pins answered from the pins the plug-in
// announced (the host side's pin answers), its file dialogs through the desktop's chooser, its message
// boxes in the desktop's error box or over the panel; panel settings, pin lists and file-name resolution
// need nothing here.
#include <poll.h>

#include <cstring>

#include "file_chooser.h"
#include "panel_limits.h"
#include "plugin_ui.h"

namespace lv2ui {

void PluginUi::redraw() {
    if (window_ != nullptr) window_->invalidate();
}

void PluginUi::messageToAudio(uint32_t id, int32_t byteCount, const void* data) {
    sendMessage(id, data, byteCount > 0 ? static_cast<uint32_t>(byteCount) : 0);
}

void PluginUi::setPanelSize(int32_t width, intptr_t height) {
    if (width <= 0 || height <= 0 || width > maxPanelSide || height > maxPanelSide) return;
    requestedWidth_ = width;
    requestedHeight_ = static_cast<int32_t>(height);
    // Before the window exists this sets its least size; afterwards the editor asks for this size.
    if (window_ != nullptr) {
        window_->requestSize(requestedWidth_, windowHeight(requestedHeight_));
        offerSize(requestedWidth_, requestedHeight_);
    }
}

void PluginUi::captureMouse(bool captured) {
    captured_ = captured;
    if (window_ != nullptr) window_->capture(captured_);
}

intptr_t PluginUi::messageBox(const SEMessageBox* box) {
    // Shown until the user dismisses it, and answered at once with its first button, OK: the editor goes
    // on (a failed save asks for its dialog again, which opens after the box).
    if (box == nullptr || window_ == nullptr) return 0;
    showBox(box->caption != nullptr ? box->caption : "", box->text != nullptr ? box->text : "");
    return 1;
}

intptr_t PluginUi::fileDialog(bool save, SEFileDialog* dialog) {
    lastDialogError_ = 0;
    if (dialog == nullptr || dialog->file == nullptr || dialog->fileSize == 0) return 0;
    if (choice_ && choiceSaves_ == save) {
        const std::string path = *choice_;
        choice_.reset();
        return answerDialog(*dialog, path);
    }
    // One chooser at a time; a dialog asked for outside a button's press has no press to run it again.
    if (chooser_ != nullptr || dialogAfterBox_ || pressing_ < 0) return 0;
    FileChoice choice;
    choice.save = save;
    choice.confirmOverwrite = (dialog->flags & SE_DIALOG_OVERWRITE_PROMPT) != 0;
    if (dialog->title != nullptr) choice.title = dialog->title;
    choice.start = std::string(dialog->file, strnlen(dialog->file, dialog->fileSize));
    for (const char* text = dialog->filter; text != nullptr && *text != '\0'; text += std::strlen(text) + 1)
        choice.filters.emplace_back(text);
    // The host's loop goes on while the user chooses: the call answers as cancelled now, and the panel
    // takes no input until the chooser has answered, as under a modal dialog.
    if (boxProgram_ != nullptr || box_)
        dialogAfterBox_ = WaitingDialog{choice, pressing_};
    else
        startChooser(choice, pressing_);
    return 0;
}

void PluginUi::startChooser(const FileChoice& choice, int32_t button) {
    auto chooser = std::make_unique<SystemFileChooser>();
    if (!chooser->open(choice)) {
        notice_ = "No file chooser is installed (zenity or kdialog): the file dialog cannot open.";
        window_->invalidate();
        return;
    }
    chooser_ = std::move(chooser);
    chooserSaves_ = choice.save;
    choiceButton_ = button;
    window_->setModal(true);
}

void PluginUi::showBox(const std::string& caption, const std::string& text) {
    if (boxProgram_ != nullptr || box_) return;  // one box at a time
    auto program = std::make_unique<SystemFileChooser>();
    boxShown_ = ShownBox{caption, text};
    if (program->openMessage(caption, text)) {
        boxProgram_ = std::move(program);
        window_->setModal(true);
    } else {
        box_ = ShownBox{caption, text};
    }
    window_->invalidate();
}

void PluginUi::boxDismissed() {
    boxProgram_.reset();
    box_.reset();
    window_->setModal(false);
    window_->invalidate();
    if (!dialogAfterBox_) return;
    const WaitingDialog waiting = *dialogAfterBox_;
    dialogAfterBox_.reset();
    startChooser(waiting.choice, waiting.button);
}

intptr_t PluginUi::answerDialog(SEFileDialog& dialog, const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (path.size() + 1 > dialog.fileSize ||
        (dialog.fileTitle != nullptr && name.size() + 1 > dialog.fileTitleSize)) {
        lastDialogError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        return 0;
    }
    std::memcpy(dialog.file, path.c_str(), path.size() + 1);
    if (dialog.fileTitle != nullptr) std::memcpy(dialog.fileTitle, name.c_str(), name.size() + 1);
    return 1;
}

void PluginUi::watchChooser() {
    if (boxProgram_ != nullptr) {
        for (;;) {
            pollfd output{boxProgram_->descriptor(), POLLIN, 0};
            if (output.fd >= 0 && poll(&output, 1, 0) <= 0) return;
            if (boxProgram_->collect()) break;
        }
        if (boxProgram_->showed()) {
            boxDismissed();
        } else {
            // The program failed to show it: the box is drawn over the panel instead.
            boxProgram_.reset();
            window_->setModal(false);
            box_ = boxShown_;
            window_->invalidate();
        }
    }
    if (chooser_ == nullptr) return;
    for (;;) {
        pollfd output{chooser_->descriptor(), POLLIN, 0};
        if (output.fd >= 0 && poll(&output, 1, 0) <= 0) return;  // nothing more yet
        if (chooser_->collect()) break;
    }
    const std::optional<std::string> answer = chooser_->result();
    chooser_.reset();
    window_->setModal(false);
    if (!answer) return;  // cancelled: the editor already heard so
    choice_ = answer;
    choiceSaves_ = chooserSaves_;
    press(choiceButton_);
    choice_.reset();  // an answer the press did not ask for is not kept for a later one
}

}  // namespace lv2ui
