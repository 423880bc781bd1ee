// File dialogs and message boxes as the modules call them, in the terms of the Windows calls.
#pragma once

#include <cstdint>

namespace platform {

// OPENFILENAMEA flags the modules use, with the Windows numbers.
namespace dialogflag {
constexpr uint32_t overwritePrompt = 0x2;
constexpr uint32_t noChangeDir = 0x8;
constexpr uint32_t pathMustExist = 0x800;
constexpr uint32_t fileMustExist = 0x1000;
constexpr uint32_t noNetworkButton = 0x20000;
}  // namespace dialogflag

// What GetOpenFileNameA and GetSaveFileNameA take of an OPENFILENAMEA. There is never an owner window.
struct FileDialog {
    uint32_t structSize = 76;      // the oldest form of the record, without the fields Windows 2000 added
    const char* filter = nullptr;  // display text and pattern pairs, each NUL-ended, then one more NUL
    uint32_t filterIndex = 0;
    uint32_t flags = 0;
    char* file = nullptr;  // in: the starting name; out: the full path chosen
    uint32_t fileSize = 0;
    char* fileTitle = nullptr;  // out: the name without its folder
    uint32_t fileTitleSize = 0;
    const char* initialFolder = nullptr;
    const char* title = nullptr;
    const char* defaultExtension = nullptr;
};

// MessageBoxA's type 0: one OK button, no icon; and the answer of that button.
constexpr uint32_t messageBoxOk = 0;
constexpr int32_t buttonOk = 1;

// The calls follow the Windows calls one for one (named beside each), so a Win32 backend is a thin layer.
// All run on the GUI thread and are modal: they return when the user has answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // GetOpenFileNameA: true when the user confirmed a file; file and fileTitle then hold its path and
    // name, each NUL-terminated within its size.
    virtual bool getOpenFileName(FileDialog& dialog) = 0;
    // GetSaveFileNameA: as getOpenFileName.
    virtual bool getSaveFileName(FileDialog& dialog) = 0;
    // CommDlgExtendedError: why the last dialog answered false; 0 when the user cancelled it.
    virtual uint32_t commDlgExtendedError() = 0;
    // MessageBoxA without owner window: the button pressed (buttonOk), 0 when no box could be shown.
    virtual int32_t messageBox(const char* text, const char* caption, uint32_t style) = 0;
};

// The portable backend: each call goes to the host as a GUI opcode with the record of the ABI, and the
// host runs the dialog or shows the box.
class HostDialogs final : public Dialogs {
public:
    // How the backend reaches the host: the GUI object's callback with (opcode, pointer).
    using HostCall = intptr_t (*)(void* caller, int32_t opcode, void* record);
    HostDialogs(HostCall call, void* caller) : call_(call), caller_(caller) {}

    bool getOpenFileName(FileDialog& dialog) override;
    bool getSaveFileName(FileDialog& dialog) override;
    uint32_t commDlgExtendedError() override;
    int32_t messageBox(const char* text, const char* caption, uint32_t style) override;

private:
    bool runFileDialog(int32_t opcode, FileDialog& dialog);

    HostCall call_;
    void* caller_;
};

// The portable backend over a GUI object, which offers callHost(opcode, index, value, pointer).
template <class Gui>
HostDialogs hostDialogsOf(Gui& gui) {
    return HostDialogs(
        [](void* caller, int32_t opcode, void* record) -> intptr_t {
            return static_cast<Gui*>(caller)->callHost(opcode, 0, 0, record);
        },
        &gui);
}

}  // namespace platform
