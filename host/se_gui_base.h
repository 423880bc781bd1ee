// Base class of every GUI object: event dispatch and the host's GUI opcodes.
#pragma once

#include <cstdint>
#include <string>

#include "se_abi.h"

struct SEPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class SEGUI_base {
public:
    SEGUI_base(SEHostCallback callback, void* hostHandle);
    virtual ~SEGUI_base() = default;
    SEGUI_base(const SEGUI_base&) = delete;
    SEGUI_base& operator=(const SEGUI_base&) = delete;

    SEPlug* plug() { return &plug_; }

    // Overridable operations. All run on the host's GUI thread.
    // [GuiOpen] flag is 1 when the host restores an open panel.
    virtual void initialise(bool flag) { (void)flag; }
    // [GuiPaint] deviceContext: the platform drawing context; panel: the host's record.
    virtual void paint(void* deviceContext, SEPanelInfo* panel) {
        (void)deviceContext;
        (void)panel;
    }
    virtual void onMouseDown(SEPanelInfo* panel, int32_t keys, SEPoint point) {
        (void)panel, (void)keys, (void)point;
    }
    virtual void onMouseUp(SEPanelInfo* panel, int32_t keys, SEPoint point) {
        (void)panel, (void)keys, (void)point;
    }
    virtual void onMouseMove(SEPanelInfo* panel, int32_t keys, SEPoint point) {
        (void)panel, (void)keys, (void)point;
    }
    // [MessageFromAudio] `data` is the host's, valid for the call only.
    virtual void onAudioMessage(uint32_t id, int32_t byteCount, const void* data) {
        (void)id, (void)byteCount, (void)data;
    }
    virtual void onGuiPinChange(int32_t pin) { (void)pin; }

    // Host opcodes.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float opt = 0.0f);
    void redraw() { callHost(SE_GUI_REDRAW); }
    void sendMessageToAudio(uint32_t id, int32_t byteCount, const void* data);
    void setPanelSize(int32_t width, int32_t height) { callHost(SE_GUI_SET_PANEL_SIZE, width, height); }
    void panelSetting(int32_t setting) { callHost(SE_GUI_PANEL_SETTING, setting); }
    void setPinText(int32_t pin, const char* text);
    // The host's text copied at once; empty when the host has none.
    std::string getPinText(int32_t pin);
    int32_t getPinInt(int32_t pin);
    float getPinFloat(int32_t pin);
    void setPinValue(int32_t pin, int32_t value, float opt = 0.0f) {
        callHost(SE_GUI_SET_PIN_VALUE, pin, value, nullptr, opt);
    }
    void setPinList(int32_t pin, const char* list);
    void captureMouse(SEPanelInfo* panel) { callHost(SE_GUI_CAPTURE_MOUSE, 0, 0, panel); }
    void releaseMouse(SEPanelInfo* panel) { callHost(SE_GUI_RELEASE_MOUSE, 0, 0, panel); }
    bool isMouseCaptured(SEPanelInfo* panel) { return callHost(SE_GUI_IS_MOUSE_CAPTURED, 0, 0, panel) != 0; }
    // buffer: 300 UTF-16 units holding a file name; the host rewrites it in place.
    void resolveFileName(char16_t* buffer, int32_t size) {
        callHost(SE_GUI_RESOLVE_FILE_NAME, 0, size, buffer);
    }

    intptr_t dispatch(int32_t event, int32_t index, intptr_t value, void* pointer, int32_t keys);

private:
    uint32_t readPinBits(int32_t pin);

    SEPlug plug_{};
    SEHostCallback callback_;
    void* hostHandle_;
};
