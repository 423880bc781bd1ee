// A small host for fuzzing a deliverable's GUI object through the C ABI: pin storage by kind, the mouse
// capture, and file dialogs answered with paths that never leave one private folder.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "null_canvas.h"
#include "se_abi.h"

class GuiFuzzHost {
public:
    // How the next file dialog is answered.
    enum class Answer : uint8_t {
        cancel,
        good,          // a file in the private folder (for an open dialog, one that exists)
        readOnly,      // a file in a folder without write permission, or under a folder that is missing
        overLong,      // a path that fills the buffer, with a name too long for the file system
        beyondBuffer,  // a path longer than the buffer: refused as the buffer being too small
    };
    static constexpr int answerCount = 5;

    // Describes the pins through the deliverable's audio object, then makes its GUI object (makeModule
    // kind 2) over this host.
    GuiFuzzHost();
    ~GuiFuzzHost();
    GuiFuzzHost(const GuiFuzzHost&) = delete;
    GuiFuzzHost& operator=(const GuiFuzzHost&) = delete;

    // The folder every dialog path and resolved file name points into, made once per process and
    // removed at exit.
    static const std::string& folder();
    // Writes `bytes` to the file the good answer gives an open dialog, so the next load reads them.
    static void writeLoadFile(const uint8_t* data, size_t size);

    void open(bool restore);
    void paint(int32_t width, int32_t height);
    void mouse(int32_t event, int32_t x, int32_t y, int32_t keys);
    void audioMessage(uint32_t id, const std::string& data);
    // Stores a value for a pin as the host holds it and reports the change to the GUI object.
    void setInt(int32_t pin, int32_t value);
    void setText(int32_t pin, const std::string& text);
    void change(int32_t pin);
    void queueAnswer(Answer answer) { answers_.push_back(answer); }

    int32_t pinCount() const { return static_cast<int32_t>(pins_.size()); }
    // Decodes GUI events from `bytes` until they run out or `events` were sent. Paint events past the
    // first `paintBudget` are decoded but not sent: a host paints once per redraw request, and a panel
    // paint can draw up to a million ticks, so unbounded paints would make an input's cost its paints.
    void run(ByteReader& bytes, int events);
    static constexpr int paintBudget = 16;

private:
    struct Pin {
        int32_t kind = SE_KIND_INT;
        uint32_t value = 0;
        std::string text;
    };

    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    intptr_t runFileDialog(bool save, SEFileDialog* dialog);
    void resolveFileName(intptr_t size, char16_t* name);
    void setRandomValue(int32_t pin, ByteReader& bytes);
    Pin* pin(int32_t index);

    SEPlug* plug_ = nullptr;
    std::vector<Pin> pins_;
    std::deque<Answer> answers_;
    NullCanvas canvas_;
    SEPanelInfo panel_{100, 60, nullptr};
    bool captured_ = false;
    uint32_t dialogError_ = 0;
    uint32_t saves_ = 0;         // the good save answers take four names in turn
    uint32_t readOnlyTurn_ = 0;  // the read-only answer alternates the read-only and the missing folder
    uint32_t sink_ = 0;          // what reads of the module's records add up to
};
