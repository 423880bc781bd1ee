// A Miravent audio object in the test host, with helpers to press its buttons, set its pins and run
// X/Y input patterns through it.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "fake_host.h"
#include "recorder_module.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace recorder_test {

// Declaration indexes of the pins.
enum Pin : int32_t {
    xIn = 0,
    yIn = 1,
    record = 2,
    play = 3,
    speed = 4,
    startRecOnMove = 5,
    beatsToStop = 6,
    startAdj = 7,
    endAdj = 8,
    loop = 9,
    save = 10,
    fileOpenDlg = 11,
    fileName = 12,
};

// Audio positions of the outputs.
constexpr int32_t xOutPosition = 12;
constexpr int32_t yOutPosition = 13;
constexpr int32_t recPosition = 14;

// The pin's position in the audio object's array: File Open Dlg has none, so File Name is one lower.
inline int32_t positionOf(Pin pin) {
    return pin == fileName ? 11 : static_cast<int32_t>(pin);
}

// What an output holds where the module did not write it.
inline bool unwritten(float value) {
    return std::isnan(value);
}

struct Frames {
    std::vector<float> x, y, rec;
};

using Input = std::function<std::pair<float, float>(int64_t clock)>;

inline Input still(float x = 0.0f, float y = 0.0f) {
    return [x, y](int64_t) { return std::pair{x, y}; };
}

// A different point on every sample.
inline Input moving() {
    return [](int64_t clock) {
        return std::pair{static_cast<float>(clock % 1000) * 0.001f, static_cast<float>(clock % 777) * 0.002f};
    };
}

struct RecorderHost {
    FakeHost host{&makeModule};
    RecorderModule& module() { return *static_cast<RecorderModule*>(host.plug()->object); }

    void start(int32_t blockSize = 1024, float rate = 44100.0f) {
        host.setRate(rate);
        host.setBlockSize(blockSize);
        host.activate();
    }
    // Writes a pin's value and sends its pin-state event, as a host does on a change.
    template <class T>
    void set(Pin pin, T value) {
        host.setValue(pin, value);
        host.pinState(positionOf(pin), SE_STATE_ONE_OFF);
    }
    void setText(Pin pin, const std::string& text) {
        host.setText(pin, text);
        host.pinState(positionOf(pin), SE_STATE_ONE_OFF);
    }
    // A button press and its release.
    void press(Pin button) {
        set(button, true);
        set(button, false);
    }
    // Makes the inputs stream, so the engine runs renderBlock and the host never suspends it.
    void streamInputs() {
        host.pinState(0, SE_STATE_STREAMING);
        host.pinState(1, SE_STATE_STREAMING);
    }

    // Runs `count` samples in blocks of the host's size, inputs from `input` at each sample's clock.
    // Outputs the module leaves unwritten read as NaN.
    Frames run(int64_t count, const Input& input = still()) {
        Frames frames;
        while (count > 0) {
            const auto n = static_cast<int32_t>(std::min<int64_t>(count, host.blockSize));
            runBlock(0, n, input, frames);
            count -= n;
        }
        return frames;
    }
    // One process call of [offset, offset + n) at the current clock.
    void runBlock(int32_t offset, int32_t n, const Input& input, Frames& frames) {
        const float marker = std::numeric_limits<float>::quiet_NaN();
        float* const xs = host.buffer(0).data();
        float* const ys = host.buffer(1).data();
        float* const outputs[3] = {host.buffer(xOutPosition).data(), host.buffer(yOutPosition).data(),
                                   host.buffer(recPosition).data()};
        for (int32_t i = offset; i < offset + n; ++i) {
            std::tie(xs[i], ys[i]) = input(host.clock + (i - offset));
            for (float* output : outputs) output[i] = marker;
        }
        host.process(offset, n);
        frames.x.insert(frames.x.end(), outputs[0] + offset, outputs[0] + offset + n);
        frames.y.insert(frames.y.end(), outputs[1] + offset, outputs[1] + offset + n);
        frames.rec.insert(frames.rec.end(), outputs[2] + offset, outputs[2] + offset + n);
    }

    // The recorded points, from index 2 on.
    std::vector<float> points() {
        const RecorderModule& m = module();
        return std::vector<float>(m.pattern.get() + 2, m.pattern.get() + 2 + std::max(m.recordedLength, 0));
    }
    // Host calls of one opcode with their clock, index and value.
    std::vector<FakeHost::Call> calls(int32_t opcode) const { return host.callsOf(opcode); }
};

// Floats as bits, so a test can compare NaNs (unwritten samples) and signed zeros exactly.
inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<uint32_t> bits;
    for (float value : values) bits.push_back(bitsOf(value));
    return bits;
}

}  // namespace recorder_test
