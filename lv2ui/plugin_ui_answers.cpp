// The GUI object's calls to its host: its pins answered from the pins the plug-in announced (the host
// side's pin answers), its file dialogs through the desktop's chooser, its message boxes over the panel.
#include <cstring>

#include "file_chooser.h"
#include "panel_limits.h"
#include "plugin_ui.h"

namespace lv2ui {

intptr_t PluginUi::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float opt) {
    return static_cast<PluginUi*>(handle)->answer(opcode, index, value, pointer, opt);
}

intptr_t PluginUi::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    if (lv2adapter::GuiPinAnswers::handles(opcode))
        return pinAnswers_->answer(opcode, index, value, pointer, opt);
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
            if (window_ != nullptr) {
                const int32_t height = requestedHeight_ + (window_->height() - panel_.height);
                window_->requestSize(requestedWidth_, height);
                if (resize_ != nullptr) resize_->ui_resize(resize_->handle, requestedWidth_, height);
            }
            return 0;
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
    FileChoice choice;
    choice.save = save;
    choice.confirmOverwrite = (dialog->flags & SE_DIALOG_OVERWRITE_PROMPT) != 0;
    if (dialog->title != nullptr) choice.title = dialog->title;
    choice.start = std::string(dialog->file, strnlen(dialog->file, dialog->fileSize));
    for (const char* text = dialog->filter; text != nullptr && *text != '\0'; text += std::strlen(text) + 1)
        choice.filters.emplace_back(text);
    SystemFileChooser chooser;
    if (!chooser.open(choice)) {
        notice_ = "No file chooser is installed (zenity or kdialog): the file dialog cannot open.";
        window_->invalidate();
        return 0;
    }
    window_->waitModally(chooser.descriptor(), [&chooser] { return chooser.collect(); });
    if (!chooser.result()) return 0;
    const std::string& path = *chooser.result();
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (path.size() + 1 > dialog->fileSize ||
        (dialog->fileTitle != nullptr && name.size() + 1 > dialog->fileTitleSize)) {
        lastDialogError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        return 0;
    }
    std::memcpy(dialog->file, path.c_str(), path.size() + 1);
    if (dialog->fileTitle != nullptr) std::memcpy(dialog->fileTitle, name.c_str(), name.size() + 1);
    return 1;
}

}  // namespace lv2ui
