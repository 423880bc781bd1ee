// The kit's GUI-side opcodes decoded once for every host of a GUI object: each opcode's arguments are
// unpacked as the ABI passes them and handed to the host's member of the same name. A host derives from
// GuiOpcodes<Host> (modhost's GuiHost, the LV2 plug-in's headless editor, the LV2 UI) and defines the
// members it answers; the others come from the base and answer as a host without a window does (nothing
// drawn, no capture, dialogs and boxes cancelled, pins unknown).
//   void redraw()                                                      Redraw
//   void messageToAudio(uint32_t id, int32_t byteCount, const void* data)   MessageToAudio
//   void setPanelSize(int32_t width, intptr_t height)                   SetPanelSize
//   void panelSetting(int32_t setting)                                  PanelSetting
//   void setPinText(int32_t pin, const char* text)                      SetPinText (text may be null)
//   const char* pinText(int32_t pin)                                    GetPinText: never null
//   void pinValue(int32_t pin, void* bits)                              GetPinValue: 32 bits at `bits`
//   void setPinValue(int32_t pin, intptr_t value, float number)         SetPinValue
//   void setPinList(int32_t pin, const char* list)                      SetPinList
//   void captureMouse(bool captured)                                    CaptureMouse, ReleaseMouse
//   bool isMouseCaptured()                                              IsMouseCaptured
//   void resolveFileName(intptr_t size, char16_t* name)                 ResolveFileName
//   intptr_t fileDialog(bool save, SEFileDialog* dialog)                OpenFileDialog, SaveFileDialog
//   intptr_t dialogError()                                              DialogError
//   intptr_t messageBox(const SEMessageBox* box)                        MessageBox
//   void otherGuiOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt)
#pragma once

#include <cstdint>

#include "se_abi.h"

template <class Host>
class GuiOpcodes {
public:
    // The host callback the GUI object calls, with the host as its handle.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt) {
        return static_cast<Host*>(handle)->answerGuiOpcode(opcode, index, value, pointer, opt);
    }

    intptr_t answerGuiOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
        Host& host = static_cast<Host&>(*this);
        switch (opcode) {
            case SE_GUI_REDRAW:
                host.redraw();
                return 0;
            case SE_GUI_MESSAGE_TO_AUDIO:
                host.messageToAudio(static_cast<uint32_t>(value), index, pointer);
                return 0;
            case SE_GUI_SET_PANEL_SIZE:
                host.setPanelSize(index, value);
                return 0;
            case SE_GUI_PANEL_SETTING:
                host.panelSetting(index);
                return 0;
            case SE_GUI_SET_PIN_TEXT:
                host.setPinText(index, static_cast<const char*>(pointer));
                return 0;
            case SE_GUI_GET_PIN_TEXT:
                return reinterpret_cast<intptr_t>(host.pinText(index));
            case SE_GUI_GET_PIN_VALUE:
                host.pinValue(index, pointer);
                return 0;
            case SE_GUI_SET_PIN_VALUE:
                host.setPinValue(index, value, opt);
                return 0;
            case SE_GUI_SET_PIN_LIST:
                host.setPinList(index, static_cast<const char*>(pointer));
                return 0;
            case SE_GUI_CAPTURE_MOUSE:
            case SE_GUI_RELEASE_MOUSE:
                host.captureMouse(opcode == SE_GUI_CAPTURE_MOUSE);
                return 0;
            case SE_GUI_IS_MOUSE_CAPTURED:
                return host.isMouseCaptured() ? 1 : 0;
            case SE_GUI_RESOLVE_FILE_NAME:
                host.resolveFileName(value, static_cast<char16_t*>(pointer));
                return 0;
            case SE_GUI_OPEN_FILE_DIALOG:
            case SE_GUI_SAVE_FILE_DIALOG:
                return host.fileDialog(opcode == SE_GUI_SAVE_FILE_DIALOG, static_cast<SEFileDialog*>(pointer));
            case SE_GUI_DIALOG_ERROR:
                return host.dialogError();
            case SE_GUI_MESSAGE_BOX:
                return host.messageBox(static_cast<const SEMessageBox*>(pointer));
            default:
                host.otherGuiOpcode(opcode, index, value, pointer, opt);
                return 0;
        }
    }

protected:
    void redraw() {}
    void messageToAudio(uint32_t, int32_t, const void*) {}
    void setPanelSize(int32_t, intptr_t) {}
    void panelSetting(int32_t) {}
    void setPinText(int32_t, const char*) {}
    const char* pinText(int32_t) { return ""; }
    void pinValue(int32_t, void*) {}
    void setPinValue(int32_t, intptr_t, float) {}
    void setPinList(int32_t, const char*) {}
    void captureMouse(bool) {}
    bool isMouseCaptured() { return false; }
    void resolveFileName(intptr_t, char16_t*) {}
    intptr_t fileDialog(bool, SEFileDialog*) { return 0; }
    intptr_t dialogError() { return 0; }
    intptr_t messageBox(const SEMessageBox*) { return 0; }
    void otherGuiOpcode(int32_t, int32_t, intptr_t, void*, float) {}
};
