// A Korvelle audio object in the test host, with helpers to set its pins and run gate patterns.
#pragma once

#include <string>
#include <vector>

#include "envelope_module.h"
#include "fake_host.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace envelope_test {

// Declaration indexes of the pins the tests set.
enum Pin : int32_t {
    gate = 0,
    modulation = 1,
    modulatedSeg = 2,
    modulationType = 3,
    sustainSeg = 4,
    endSeg = 5,
    invert = 6,
    ampMod = 7,
    out = 8,
    envParams = 9
};

struct EnvelopeHost {
    FakeHost host{&makeModule};
    Module& module() { return *static_cast<Module*>(host.plug()->object); }

    // Sets list pins and the shape, activates, and sends the pin events a host sends at start.
    void start(const std::string& shape, int16_t sustain, int16_t end, int32_t blockSize = 64,
               int32_t gateState = SE_STATE_STREAMING, int32_t modulationState = SE_STATE_ONE_OFF) {
        host.setBlockSize(blockSize);
        host.setValue(sustainSeg, sustain);
        host.setValue(endSeg, end);
        host.setText(envParams, shape);
        host.activate();
        host.pinState(gate, gateState);
        host.pinState(modulation, modulationState);
        for (int32_t p = modulatedSeg; p <= envParams; ++p)
            if (p != out) host.pinState(p, SE_STATE_ONE_OFF);
    }
    void setList(Pin pin, int16_t value) {
        host.setValue(pin, value);
        host.pinState(pin, SE_STATE_ONE_OFF);
    }

    // Streams `gate` (and `modulation`, when given) through the installed routine in blocks.
    std::vector<float> run(const std::vector<float>& gateSamples,
                           const std::vector<float>& modulationSamples = {}) {
        std::vector<float> result;
        const auto block = static_cast<size_t>(host.blockSize);
        for (size_t at = 0; at < gateSamples.size(); at += block) {
            const size_t n = std::min(block, gateSamples.size() - at);
            for (size_t i = 0; i < n; ++i) {
                host.buffer(gate)[i] = gateSamples[at + i];
                host.buffer(modulation)[i] = modulationSamples.empty() ? 0.0f : modulationSamples[at + i];
                host.buffer(out)[i] = -99.0f;
            }
            host.process(0, static_cast<int32_t>(n));
            result.insert(result.end(), host.buffer(out).begin(),
                          host.buffer(out).begin() + static_cast<long>(n));
        }
        return result;
    }
};

// A gate of `length` samples that is 1 on [on, off) and 0 elsewhere.
inline std::vector<float> gatePulse(size_t length, size_t on, size_t off) {
    std::vector<float> g(length, 0.0f);
    for (size_t i = on; i < off && i < length; ++i) g[i] = 1.0f;
    return g;
}

// Samples [from, from + n) of a render.
inline std::vector<float> slice(const std::vector<float>& v, size_t from, size_t n) {
    return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n)};
}

}  // namespace envelope_test
