// Sorbelin's audio object in the test host, and bit-level helpers for the ensemble's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ensemble_module.h"
#include "fake_host.h"
#include "float_bits.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);
extern "C" int32_t getModuleProperties(int32_t index, SEModuleInfo* info);

namespace ensemble_test {

enum Pin : int32_t { input = 0, onOff = 1, output = 2 };

struct EnsembleHost {
    FakeHost host{&makeModule};
    EnsembleModule& module() { return *static_cast<EnsembleModule*>(host.plug()->object); }

    // Sets rate and block size, activates, and sends the pin events a host sends at start.
    void start(int32_t blockSize = 64, int32_t inputState = SE_STATE_STREAMING,
               int32_t onOffState = SE_STATE_STREAMING, float rate = 44100.0f) {
        host.setRate(rate);
        host.setBlockSize(blockSize);
        host.activate();
        host.pinState(input, inputState);
        host.pinState(onOff, onOffState);
    }

    // Streams `in` and `sw` through the installed routine in blocks and gathers the output.
    std::vector<float> run(const std::vector<float>& in, const std::vector<float>& sw) {
        std::vector<float> result;
        const auto block = static_cast<size_t>(host.blockSize);
        for (size_t at = 0; at < in.size(); at += block) {
            const size_t n = std::min(block, in.size() - at);
            for (size_t i = 0; i < n; ++i) {
                host.buffer(input)[i] = in[at + i];
                host.buffer(onOff)[i] = sw[at + i];
                host.buffer(output)[i] = -99.0f;
            }
            host.process(0, static_cast<int32_t>(n));
            result.insert(result.end(), host.buffer(output).begin(),
                          host.buffer(output).begin() + static_cast<long>(n));
        }
        return result;
    }
};

}  // namespace ensemble_test
