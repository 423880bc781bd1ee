// ns per sample of the recorder's engine: recording moving inputs, playing back (at Speed 5 and 10),
// waiting armed, and idle; recording and playing also in the plain per-sample form.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "per_sample_report.h"
#include "recorder_module.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace {

constexpr int32_t blockSize = 1024;
using Mode = RecorderModule::RecorderMode;

// The least a host does for the engine: five buffers, a clock, a tempo record, a pin count.
struct BenchHost {
    std::vector<float> buffers[5];  // X In, Y In, X Out, Y Out, Rec Indicator
    unsigned char timeInfo[64] = {};
    int64_t clock = 0;
    SEPlug* plug = nullptr;

    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t, void*, float) {
        auto* host = static_cast<BenchHost*>(handle);
        switch (opcode) {
            case SE_HOST_PIN_TOTAL:
                return RecorderModule::pinTotal;
            case SE_HOST_CURRENT_TIME:
                return static_cast<intptr_t>(host->clock);
            case SE_HOST_TIME_INFO:
                return reinterpret_cast<intptr_t>(host->timeInfo);
            case SE_HOST_BUFFER_ADDRESS:
                return reinterpret_cast<intptr_t>(host->buffers[index < 2 ? index : index - 10].data());
            default:
                return 0;
        }
    }

    BenchHost() {
        for (auto& buffer : buffers) buffer.assign(blockSize, 0.0f);
        const double tempo = 120.0;
        std::memcpy(timeInfo + SE_TIME_INFO_TEMPO_OFFSET, &tempo, sizeof tempo);
        plug = makeModule(0, SE_PLUG_AUDIO, &BenchHost::callback, this);
        plug->dispatch(plug, SE_EV_BLOCK_CHANGE, 0, blockSize, nullptr, 0.0f);
        plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
        plug->dispatch(plug, SE_EV_PIN_STATE, 0, SE_STATE_STREAMING, nullptr, 0.0f);
        plug->dispatch(plug, SE_EV_PIN_STATE, 1, SE_STATE_STREAMING, nullptr, 0.0f);
        makeMovingInputs();
    }
    ~BenchHost() { plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f); }
    RecorderModule& module() { return *static_cast<RecorderModule*>(plug->object); }

    // Inputs that move on every sample: eight different blocks in turn, made before the timing starts.
    std::vector<float> moving[8][2];
    int32_t nextMoving = 0;
    void makeMovingInputs() {
        for (int32_t b = 0; b < 8; ++b) {
            moving[b][0].resize(blockSize);
            moving[b][1].resize(blockSize);
            for (int32_t i = 0; i < blockSize; ++i) {
                moving[b][0][i] = static_cast<float>((b * blockSize + i) % 5000) * 0.0002f;
                moving[b][1][i] = static_cast<float>((b * blockSize + i) % 3001) * -0.0003f;
            }
        }
    }
    void moveInputs() {
        // Copied, not swapped: the module keeps the buffer addresses it got on Activate.
        std::copy(moving[nextMoving][0].begin(), moving[nextMoving][0].end(), buffers[0].begin());
        std::copy(moving[nextMoving][1].begin(), moving[nextMoving][1].end(), buffers[1].begin());
        nextMoving = (nextMoving + 1) % 8;
    }
    void block() {
        plug->process(plug, 0, blockSize);
        clock += blockSize;
    }
};

void runRecording(benchmark::State& state, bool perSample) {
    BenchHost host;
    RecorderModule& m = host.module();
    m.perSampleReference = perSample;
    for (auto _ : state) {
        // A full buffer ends a recording after 6600 points; the next block starts a new one.
        if (m.mode != Mode::Recording) {
            m.mode = Mode::Recording;
            m.lastMode = Mode::Idle;
        }
        host.moveInputs();
        host.block();
        benchmark::DoNotOptimize(host.buffers[4].data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, blockSize);
}

void BM_Recording(benchmark::State& state) {
    runRecording(state, false);
}
void BM_RecordingPerSample(benchmark::State& state) {
    runRecording(state, true);
}

// A whole buffer of recorded points played in a loop at Speed `speed`.
void runPlaying(benchmark::State& state, float speed, bool perSample = false) {
    BenchHost host;
    RecorderModule& m = host.module();
    m.perSampleReference = perSample;
    m.mode = Mode::Recording;
    while (m.mode == Mode::Recording) {
        host.moveInputs();
        host.block();
    }
    m.loop = true;
    m.speed = speed;
    host.plug->dispatch(host.plug, SE_EV_PIN_STATE, RecorderModule::speedPosition, SE_STATE_ONE_OFF, nullptr,
                        0.0f);
    m.mode = Mode::Playing;
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[2].data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, blockSize);
}

void BM_Playing(benchmark::State& state) {
    runPlaying(state, 5.0f);
}
void BM_PlayingFastest(benchmark::State& state) {
    runPlaying(state, 10.0f);
}
void BM_PlayingPerSample(benchmark::State& state) {
    runPlaying(state, 5.0f, true);
}

// Waiting for movement that never comes.
void BM_ArmedStill(benchmark::State& state) {
    BenchHost host;
    host.module().mode = Mode::Armed;
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[4].data());
    }
    reportPerSample(state, blockSize);
}

// Stopped: one store per sample to Rec Indicator (a host that honours AllowSuspend skips these blocks).
void BM_Idle(benchmark::State& state) {
    BenchHost host;
    for (int i = 0; i < 4; ++i) host.block();
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[4].data());
    }
    reportPerSample(state, blockSize);
}

}  // namespace

BENCHMARK(BM_Recording);
BENCHMARK(BM_RecordingPerSample);
BENCHMARK(BM_Playing);
BENCHMARK(BM_PlayingFastest);
BENCHMARK(BM_PlayingPerSample);
BENCHMARK(BM_ArmedStill);
BENCHMARK(BM_Idle);
BENCHMARK_MAIN();
