// The least a host does for a benchmark of a module with two audio inputs and one audio output:
// their buffers, a clock, a pin count, and one block at a time through the process entry.
#pragma once

#include <cstdint>
#include <vector>

#include "se_abi.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

template <class ModuleClass>
struct BenchHost {
    explicit BenchHost(int32_t samples) : blockSamples(samples) {
        for (std::vector<float>& buffer : buffers) buffer.assign(static_cast<size_t>(samples), 0.0f);
        plug = makeModule(0, SE_PLUG_AUDIO, &BenchHost::callback, this);
        plug->dispatch(plug, SE_EV_BLOCK_CHANGE, 0, samples, nullptr, 0.0f);
    }
    ~BenchHost() { plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f); }
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    ModuleClass& module() { return *static_cast<ModuleClass*>(plug->object); }
    void pinState(int32_t position, int32_t state) {
        plug->dispatch(plug, SE_EV_PIN_STATE, position, state, nullptr, 0.0f);
    }
    void block() {
        plug->process(plug, 0, blockSamples);
        clock += blockSamples;
    }

    // Inputs at positions 0 and 1; the output, at whatever position, in the third buffer.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t, void*, float) {
        auto* host = static_cast<BenchHost*>(handle);
        if (opcode == SE_HOST_PIN_TOTAL) return ModuleClass::pinTotal;
        if (opcode == SE_HOST_CURRENT_TIME) return static_cast<intptr_t>(host->clock);
        if (opcode == SE_HOST_BUFFER_ADDRESS)
            return reinterpret_cast<intptr_t>(host->buffers[index == 0 ? 0 : index == 1 ? 1 : 2].data());
        return 0;
    }

    int32_t blockSamples;
    std::vector<float> buffers[3];
    int64_t clock = 0;
    SEPlug* plug = nullptr;
};
