// The GUI object's calls to its host, answered from the pins the plug-in announced; its file dialogs
// through the desktop's chooser, its message boxes over the panel.
#include <poll.h>

#include <cstring>

#include "file_chooser.h"
#include "gui_options.h"
#include "plugin_ui.h"

namespace lv2ui {

using lv2adapter::ModulePin;
using lv2adapter::PinRoute;
using lv2adapter::PinStore;
using lv2adapter::PinValue;

// Serves the GUI object's host calls: callback() turns the opaque handle back into the object and
// answer() picks the reply by opcode. Pin calls go through guiPin(), which screens the index; the
// setters edit a copy of the value in store_ and hand it to setByGui(). File dialogs run in
// fileDialog(), which leaves its failure reason in lastDialogError_ for a later
// SE_GUI_DIALOG_ERROR call. Redraws, resizing and mouse capture touch window_ only when it exists.
intptr_t PluginUi::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float opt) {
    return static_cast<PluginUi*>(handle)->answer(opcode, index, value, pointer, opt);
}

// Null for an index outside pins_ or a pin without SE_PIN_GUI, so callers must test the result
// before they use the index on store_ or texts_.
const ModulePin* PluginUi::guiPin(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return nullptr;
    const ModulePin& pin = pins_[static_cast<size_t>(index)];
    return (pin.flags & SE_PIN_GUI) != 0 ? &pin : nullptr;
}

intptr_t PluginUi::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    switch (opcode) {
        case SE_GUI_REDRAW:
            if (window_ != nullptr) window_->invalidate();
            return 0;
        case SE_GUI_MESSAGE_TO_AUDIO:
            sendMessage(static_cast<uint32_t>(value), pointer, index > 0 ? static_cast<uint32_t>(index) : 0);
            return 0;
        case SE_GUI_SET_PANEL_SIZE:
            if (index <= 0 || value <= 0 || index > maxPanelSide || value > maxPanelSide) return 0;
            requestedWidth_ = index;
            requestedHeight_ = static_cast<int32_t>(value);
            // Before the window exists this sets its least size; afterwards the editor asks for this size.
            if (window_ != nullptr) {
                window_->requestSize(requestedWidth_, windowHeight(requestedHeight_));
                offerSize(requestedWidth_, requestedHeight_);
            }
            return 0;
        case SE_GUI_SET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return 0;
            PinValue stored = store_[index];
            stored.text = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            setByGui(index, stored);
            return 0;
        }
        case SE_GUI_GET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return reinterpret_cast<intptr_t>("");
            texts_[static_cast<size_t>(index)] = store_[index].text;
            return reinterpret_cast<intptr_t>(texts_[static_cast<size_t>(index)].c_str());
        }
        case SE_GUI_GET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            const uint32_t bits = pin != nullptr ? PinStore::valueBits(*pin, store_[index]) : 0;
            if (pointer != nullptr) std::memcpy(pointer, &bits, sizeof bits);
            return 0;
        }
        case SE_GUI_SET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr) return 0;
            PinValue stored = store_[index];
            switch (pin->kind) {
                case SE_KIND_FLOAT:
                    stored.number = opt;
                    break;
                case SE_KIND_LIST:
                    stored.number = static_cast<int16_t>(value);
                    break;
                case SE_KIND_BOOL:
                    stored.number = value != 0 ? 1 : 0;
                    break;
                case SE_KIND_INT:
                    stored.number = static_cast<int32_t>(value);
                    break;
                default:
                    return 0;
            }
            setByGui(index, stored);
            return 0;
        }
        case SE_GUI_CAPTURE_MOUSE:
        case SE_GUI_RELEASE_MOUSE:
            captured_ = opcode == SE_GUI_CAPTURE_MOUSE;
            if (window_ != nullptr) window_->capture(captured_);
            return 0;
        case SE_GUI_IS_MOUSE_CAPTURED:
            return captured_ ? 1 : 0;
        case SE_GUI_OPEN_FILE_DIALOG:
        case SE_GUI_SAVE_FILE_DIALOG:
            return fileDialog(opcode == SE_GUI_SAVE_FILE_DIALOG, pointer);
        case SE_GUI_DIALOG_ERROR:
            return static_cast<intptr_t>(lastDialogError_);
        case SE_GUI_MESSAGE_BOX: {
            // Shown over the panel until the next press, and answered with its first button, OK.
            const auto* box = static_cast<const SEMessageBox*>(pointer);
            if (box == nullptr) return 0;
            notice_ = std::string(box->caption != nullptr ? box->caption : "") + ": " +
                      (box->text != nullptr ? box->text : "");
            for (char& c : notice_)
                if (c == '\n' || c == '\r') c = ' ';
            if (window_ != nullptr) window_->invalidate();
            return 1;
        }
        default:
            return 0;  // panel settings, pin lists and file-name resolution need nothing here
    }
}

intptr_t PluginUi::fileDialog(bool save, void* record) {
    lastDialogError_ = 0;
    auto* dialog = static_cast<SEFileDialog*>(record);
    if (dialog == nullptr || dialog->file == nullptr || dialog->fileSize == 0) return 0;
    if (choice_ && choiceSaves_ == save) {
        const std::string path = *choice_;
        choice_.reset();
        return answerDialog(*dialog, path);
    }
    // One chooser at a time; a dialog asked for outside a button's press has no press to run it again.
    if (chooser_ != nullptr || pressing_ < 0) return 0;
    FileChoice choice;
    choice.save = save;
    choice.confirmOverwrite = (dialog->flags & SE_DIALOG_OVERWRITE_PROMPT) != 0;
    if (dialog->title != nullptr) choice.title = dialog->title;
    choice.start = std::string(dialog->file, strnlen(dialog->file, dialog->fileSize));
    for (const char* text = dialog->filter; text != nullptr && *text != '\0'; text += std::strlen(text) + 1)
        choice.filters.emplace_back(text);
    auto chooser = std::make_unique<SystemFileChooser>();
    if (!chooser->open(choice)) {
        notice_ = "No file chooser is installed (zenity or kdialog): the file dialog cannot open.";
        window_->invalidate();
        return 0;
    }
    // The host's loop goes on while the user chooses: the call answers as cancelled now, and the panel
    // takes no input until the chooser has answered, as under a modal dialog.
    chooser_ = std::move(chooser);
    chooserSaves_ = save;
    choiceButton_ = pressing_;
    window_->setModal(true);
    return 0;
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
