// RecorderGui: Miravent's GUI object. It runs the pattern file dialogs for the audio object's save and
// for the File Open Dlg button, and shows the boxes of a failed save.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs.h"
#include "se_gui_base.h"
#include "sleep.h"

class RecorderGui : public SEGUI_base {
public:
    // Declaration indexes: the GUI object numbers every pin.
    static constexpr int32_t fileOpenDlgPin = 11;
    static constexpr int32_t fileNamePin = 12;
    // A message's text is copied into this many characters first.
    static constexpr size_t messageSize = 400;
    // The save dialog's file buffer holds messageSize characters, of which the dialog may use this many;
    // the rest leaves room for the appended extension.
    static constexpr uint32_t saveDialogFileSize = 300;
    static constexpr uint32_t openDialogFileSize = 260;
    static constexpr uint32_t titleSize = 260;
    // Between the "save" message and the File Name update, so the audio object is writing by then.
    static constexpr uint32_t savePauseMilliseconds = 10;

    RecorderGui(SEHostCallback callback, void* hostHandle);
    ~RecorderGui() override = default;

    // [GuiOpen] empties fileTitle and filePath, whatever the flag.
    void initialise(bool flag) override;
    // [MessageFromAudio] "save": the save dialog; "file": the name just loaded; "rdon": the read-only
    // box, then the save dialog again; "uerr": the error-number box. Other ids are ignored.
    void onAudioMessage(uint32_t id, int32_t byteCount, const void* data) override;
    // [GuiPinChange] File Open Dlg reading 0 (the button's release) runs the open dialog; nothing else.
    void onGuiPinChange(int32_t pin) override;

    // The save dialog starting at `initialName`; a confirmed path goes to the audio object as "save" and
    // its name to the File Name pin.
    void runSaveDialog(const char* initialName);
    // The open dialog starting at filePath; a confirmed file's name goes to the File Name pin, emptied first.
    void runOpenDialog();

    // The dialogs and the pause used: the host's and the system's, or a test's stand-ins.
    void useDialogs(platform::Dialogs& dialogs) { dialogs_ = &dialogs; }
    void useSleeper(platform::Sleeper& sleeper) { sleeper_ = &sleeper; }

    std::string fileTitle;  // the name without folder last chosen in a dialog
    std::string filePath;   // the full path last chosen, or the name the audio object last reported

private:
    void showError(const char* text);

    platform::HostDialogs hostDialogs_ = platform::hostDialogsOf(*this);
    platform::Dialogs* dialogs_ = &hostDialogs_;
    platform::Sleeper* sleeper_ = &platform::systemSleeper();
};
