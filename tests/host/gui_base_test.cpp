// The kit's GUI side: every event reaches its operation, every opcode helper sends its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "se_gui_base.h"

namespace {

// Exercises a GUI object in both directions. Events sent through guiDispatch end up as lines of
// text in the log of ProbeGui, and helper calls come out through a callback that stores them as
// HostCall records. Both tests compare complete sequences, so the order of their statements is
// part of what they check.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* pointer;
    float opt;
};

struct RecordingHost {
    std::vector<HostCall> calls;
    std::string pinText = "host text";
    uint32_t pinBits = 0x3FC00000u;  // 1.5f

    // Static, so that it can be passed as a plain function pointer; the host object comes back
    // through the handle given to the constructor.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt) {
        auto* host = static_cast<RecordingHost*>(handle);
        // The pointer is stored as it is, without copying what it points to, so a test may follow
        // it only while the target is alive.
        host->calls.push_back({opcode, index, value, pointer, opt});
        // The reply is the address of the characters in pinText, valid only while that string
        // exists unchanged.
        if (opcode == SE_GUI_GET_PIN_TEXT) return reinterpret_cast<intptr_t>(host->pinText.c_str());
        // The same four bytes serve both getters: getPinFloat sees 1.5f and getPinInt sees
        // 0x3FC00000.
        if (opcode == SE_GUI_GET_PIN_VALUE) std::memcpy(pointer, &host->pinBits, 4);
        if (opcode == SE_GUI_IS_MOUSE_CAPTURED) return 1;
        return 0;
    }
};

class ProbeGui : public SEGUI_base {
public:
    using SEGUI_base::SEGUI_base;
    void initialise(bool flag) override { log.push_back("open " + std::to_string(flag)); }
    void paint(void* dc, SEPanelInfo* panel) override {
        // The device context is logged as a number and never used, which lets the test pass 77 for
        // it.
        log.push_back("paint " + std::to_string(reinterpret_cast<intptr_t>(dc)) + " " +
                      std::to_string(panel->width));
    }
    void onMouseDown(SEPanelInfo*, int32_t keys, SEPoint p) override { mouse("down", keys, p); }
    void onMouseUp(SEPanelInfo*, int32_t keys, SEPoint p) override { mouse("up", keys, p); }
    void onMouseMove(SEPanelInfo*, int32_t keys, SEPoint p) override { mouse("move", keys, p); }
    void onAudioMessage(uint32_t id, int32_t bytes, const void*) override {
        log.push_back("message " + std::to_string(id) + " " + std::to_string(bytes));
    }
    void onGuiPinChange(int32_t pin) override { log.push_back("pin " + std::to_string(pin)); }
    void mouse(const char* what, int32_t keys, SEPoint p) {
        log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                      std::to_string(keys));
    }
    std::vector<std::string> log;
};

TEST(GuiBase, EventsReachTheirOperations) {
    RecordingHost host;
    auto* gui = new ProbeGui(&RecordingHost::callback, &host);
    SEPlug* plug = gui->plug();
    EXPECT_EQ(plug->kind, SE_PLUG_GUI);
    EXPECT_EQ(plug->dispatch, nullptr);
    SEPanelInfo panel{200, 120, nullptr};
    const uint32_t open = SE_FOURCC('o', 'p', 'e', 'n');
    EXPECT_EQ(open, 0x6E65706Fu);
    plug->guiDispatch(plug, SE_GUI_EV_OPEN, 1, 0, nullptr, 0);
    plug->guiDispatch(plug, SE_GUI_EV_OPEN, 0, 0, nullptr, 0);
    plug->guiDispatch(plug, SE_GUI_EV_PAINT, 0, 77, &panel, 0);
    // For mouse events index and value carry x and y, and the key mask travels in the float
    // argument: left button with shift arrives as 5.
    plug->guiDispatch(plug, SE_GUI_EV_MOUSE_DOWN, 10, 20, &panel, SE_KEY_LBUTTON | SE_KEY_SHIFT);
    plug->guiDispatch(plug, SE_GUI_EV_MOUSE_MOVE, 11, 21, &panel, SE_KEY_LBUTTON);
    plug->guiDispatch(plug, SE_GUI_EV_MOUSE_UP, 12, 22, &panel, SE_KEY_CONTROL);
    // Here index is the byte count and value the message id; 0x6E65706F appears in the log as
    // 1852141679.
    plug->guiDispatch(plug, SE_GUI_EV_MESSAGE_FROM_AUDIO, 4, open, &panel, 0);
    plug->guiDispatch(plug, SE_GUI_EV_PIN_CHANGE, 10, 0, nullptr, 0);
    // These events must return 0 and add no line to the log, since the expected list ends with
    // "pin 10".
    for (int32_t event = 8; event <= 12; ++event)
        EXPECT_EQ(plug->guiDispatch(plug, event, 0, 0, nullptr, 0), 0) << event;
    const std::vector<std::string> expected = {
        "open 1",       "open 0",     "paint 77 200",         "down 10,20 5",
        "move 11,21 1", "up 12,22 8", "message 1852141679 4", "pin 10"};
    EXPECT_EQ(gui->log, expected);
    // Dispose comes last, after the log has been compared. The test made the object with new and
    // does not delete it, so neither gui nor plug may be used past this point.
    EXPECT_EQ(plug->guiDispatch(plug, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0), 1);
}

TEST(GuiBase, OpcodeHelpersSendTheirArguments) {
    RecordingHost host;
    ProbeGui gui(&RecordingHost::callback, &host);
    SEPanelInfo panel{1, 2, nullptr};
    char16_t path[300] = {u'a'};
    const float rate = 44100.0f;
    gui.redraw();
    gui.sendMessageToAudio(SE_FOURCC('s', 'a', 'v', 'e'), 4, &rate);
    gui.setPanelSize(100, 60);
    gui.panelSetting(1);
    gui.setPinText(9, "1.,0.,");
    EXPECT_EQ(gui.getPinText(10), "host text");
    EXPECT_EQ(gui.getPinFloat(11), 1.5f);
    EXPECT_EQ(gui.getPinInt(16), 0x3FC00000);
    gui.setPinValue(4, 3, 0.25f);
    gui.setPinList(4, "1,2,3");
    gui.captureMouse(&panel);
    gui.releaseMouse(&panel);
    EXPECT_TRUE(gui.isMouseCaptured(&panel));
    gui.resolveFileName(path, 300);

    // Literal numbers rather than the header's constants, so that renumbering an opcode fails
    // here. 14 appears twice because the float and integer getters share it.
    const std::vector<int32_t> opcodes = {0, 2, 3, 4, 6, 7, 14, 14, 15, 16, 18, 19, 20, 24};
    // An assertion that ends the test, because the checks below index into calls.
    ASSERT_EQ(host.calls.size(), opcodes.size());
    for (size_t i = 0; i < opcodes.size(); ++i) EXPECT_EQ(host.calls[i].opcode, opcodes[i]) << i;
    EXPECT_EQ(host.calls[1].index, 4);
    EXPECT_EQ(static_cast<uint32_t>(host.calls[1].value), 0x65766173u);
    EXPECT_EQ(host.calls[2].index, 100);
    EXPECT_EQ(host.calls[2].value, 60);
    EXPECT_EQ(host.calls[3].index, 1);
    EXPECT_EQ(host.calls[4].index, 9);
    EXPECT_STREQ(static_cast<const char*>(host.calls[4].pointer), "1.,0.,");
    EXPECT_EQ(host.calls[8].index, 4);
    EXPECT_EQ(host.calls[8].value, 3);
    EXPECT_EQ(host.calls[8].opt, 0.25f);
    EXPECT_EQ(host.calls[10].pointer, &panel);
    EXPECT_EQ(host.calls[13].value, 300);
    EXPECT_EQ(host.calls[13].pointer, path);
}

}  // namespace
