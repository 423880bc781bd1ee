// A fixture for the mouse tests: an opened editor on the GUI fake host, the panel its events carry, and
// presses, moves and releases sent through the GUI dispatcher as a host sends them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_pins.h"
#include "gui_fake_host.h"

class MouseTest : public ::testing::Test {
protected:
    static constexpr int32_t left = SE_KEY_LBUTTON;
    static constexpr int32_t right = SE_KEY_RBUTTON;
    static constexpr int32_t shift = SE_KEY_SHIFT;
    static constexpr int32_t ctrl = SE_KEY_CONTROL;

    // Opens a new editor (its values written into the pins) and forgets the calls that made.
    MouseTest() {
        host.editor().initialise(false);
        host.calls.clear();
    }

    GuiModule& editor() { return host.editor(); }
    EnvelopeShape& shape() { return host.editor().shape; }

    void down(int32_t x, int32_t y, int32_t keys = left) { send(SE_GUI_EV_MOUSE_DOWN, x, y, keys); }
    void move(int32_t x, int32_t y, int32_t keys = left) { send(SE_GUI_EV_MOUSE_MOVE, x, y, keys); }
    void up(int32_t x, int32_t y, int32_t keys = 0) { send(SE_GUI_EV_MOUSE_UP, x, y, keys); }
    // A press and a release on one pixel.
    void click(int32_t x, int32_t y, int32_t keys = 0) {
        down(x, y, keys | left);
        up(x, y, keys);
    }

    // A segment setting changed by the host, as the editor then holds it.
    void setSetting(int32_t pin, int32_t value) {
        host.setInt(pin, value);
        host.change(pin);
    }

    // Nodes from node 0 on, in editor coordinates (x in 10 ms units, y 0 at the top to 100).
    void setNodes(const std::vector<NodePoint>& nodes) {
        for (size_t k = 0; k < nodes.size(); ++k) shape().nodePoints[k] = nodes[k];
    }

    std::vector<int32_t> pinValuesWritten(int32_t pin) const {
        std::vector<int32_t> values;
        for (const GuiFakeHost::Call& call : host.callsOf(SE_GUI_SET_PIN_VALUE))
            if (call.index == pin) values.push_back(static_cast<int32_t>(call.value));
        return values;
    }
    std::vector<float> floatsWritten(int32_t pin) const {
        std::vector<float> values;
        for (const GuiFakeHost::Call& call : host.callsOf(SE_GUI_SET_PIN_VALUE))
            if (call.index == pin) values.push_back(call.opt);
        return values;
    }

    GuiFakeHost host;
    SEPanelInfo panel{200, 100, nullptr};

private:
    void send(int32_t event, int32_t x, int32_t y, int32_t keys) {
        editor().plug()->guiDispatch(editor().plug(), event, x, y, &panel, keys);
    }
};
