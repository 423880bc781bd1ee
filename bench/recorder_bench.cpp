// ns per sample of the recorder's engine in blocks of 1 to 1024 samples: recording moving inputs,
// playing back (at Speed 5 and 10), waiting armed, and idle; recording and playing also in the plain
// per-sample form.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "block_sizes.h"
#include "per_sample_report.h"
#include "recorder_module.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace {

// Samples of moving input the host streams through, a whole number of blocks of every size.
constexpr int32_t movingSamples = 65536;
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

    explicit BenchHost(int32_t samples) : blockSize(samples) {
        for (auto& buffer : buffers) buffer.assign(static_cast<size_t>(blockSize), 0.0f);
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

    // Inputs that move on every sample, made before the timing starts; the host hands the module the
    // next stretch of them each block, as a host with its own buffers does.
    std::vector<float> moving[2];
    void makeMovingInputs() {
        moving[0].resize(movingSamples);
        moving[1].resize(movingSamples);
        for (int32_t i = 0; i < movingSamples; ++i) {
            moving[0][static_cast<size_t>(i)] = static_cast<float>(i % 5000) * 0.0002f;
            moving[1][static_cast<size_t>(i)] = static_cast<float>(i % 3001) * -0.0003f;
        }
    }
    void moveInputs() {
        const auto at = static_cast<size_t>(clock % movingSamples);
        module().xIn = moving[0].data() + at;
        module().yIn = moving[1].data() + at;
    }
    void block() {
        plug->process(plug, 0, blockSize);
        clock += blockSize;
    }
    // Fails the benchmark unless X Out moves over the next 8192 samples (with moving inputs if asked).
    bool outputMoves(benchmark::State& state, bool move) {
        std::vector<float> seen;
        for (int32_t done = 0; done < 8192; done += blockSize) {
            if (move) moveInputs();
            block();
            seen.insert(seen.end(), buffers[2].begin(), buffers[2].end());
        }
        return ::outputMoves(state, seen);
    }

    int32_t blockSize;
};

void runRecording(benchmark::State& state, bool perSample) {
    BenchHost host(blockSizeOf(state));
    RecorderModule& m = host.module();
    m.perSampleReference = perSample;
    // Once, before the timing: the take grows.
    m.mode = Mode::Recording;
    m.lastMode = Mode::Idle;
    for (int32_t done = 0; done < 8192; done += host.blockSize) {
        host.moveInputs();
        host.block();
    }
    if (m.position <= 4) {
        state.SkipWithError("nothing is recorded");
        return;
    }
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
    reportPerSample(state, host.blockSize);
}

void BM_Recording(benchmark::State& state) {
    runRecording(state, false);
}
void BM_RecordingPerSample(benchmark::State& state) {
    runRecording(state, true);
}

// A whole buffer of recorded points played in a loop at Speed `speed`.
void runPlaying(benchmark::State& state, float speed, bool perSample = false) {
    BenchHost host(blockSizeOf(state));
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
    if (!host.outputMoves(state, false)) return;
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[2].data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, host.blockSize);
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
    BenchHost host(blockSizeOf(state));
    host.module().mode = Mode::Armed;
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[4].data());
    }
    reportPerSample(state, host.blockSize);
}

// Stopped: one store per sample to Rec Indicator (a host that honours AllowSuspend skips these blocks).
void BM_Idle(benchmark::State& state) {
    BenchHost host(blockSizeOf(state));
    for (int32_t done = 0; done < 4096; done += host.blockSize) host.block();
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[4].data());
    }
    reportPerSample(state, host.blockSize);
}

}  // namespace

BENCHMARK(BM_Recording)->Apply(blockSizes);
BENCHMARK(BM_RecordingPerSample)->Apply(blockSizes);
BENCHMARK(BM_Playing)->Apply(blockSizes);
BENCHMARK(BM_PlayingFastest)->Apply(blockSizes);
BENCHMARK(BM_PlayingPerSample)->Apply(blockSizes);
BENCHMARK(BM_ArmedStill)->Apply(blockSizes);
BENCHMARK(BM_Idle)->Apply(blockSizes);
BENCHMARK_MAIN();
