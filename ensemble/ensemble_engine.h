// The ensemble's signal processing: one short line read by four sine-modulated taps, crossfaded with
// the dry input by the On/Off signal.
#pragma once

#include <cstdint>

#include "ensemble_constants.h"

namespace ensemble {

struct SineTable;

// Which form renders a block: the plain per-sample rule, or chunks of samples worked across at once
// (bit-identical, chosen at every rate a host offers): in scalar code, on 128-bit vectors (any processor's
// baseline vector unit), or with AVX2.
enum class RenderForm : int32_t { perSample, chunked, chunkedAvx2, chunkedVector128 };

// The most samples the chunked forms work across at once.
constexpr int32_t chunkSamples = 64;
// Blocks shorter than this take the per-sample rule: a chunk's set-up costs more than it saves there.
constexpr int32_t shortestChunkedBlock = 8;

class EnsembleEngine {
public:
    // [activate] Sets the rate-dependent values, clears the line and the phases and holds the shared
    // table (building it when no other instance holds it). The crossfade and write position carry on.
    void prepare(float sampleRate);
    // [destruction] Lets go of the shared table.
    void release();

    // [process routine] Renders `count` samples; nothing happens for 0 or fewer. No allocation, lock,
    // call into the host or I/O. `form` is fixed by `prepare`; tests and the benchmark may set it.
    void process(const float* input, const float* onOff, float* output, int32_t count);

    // The plain per-sample rule, on its own: what every other form must match bit for bit.
    void processPerSample(const float* input, const float* onOff, float* output, int32_t count);

    // Per-instance state.
    int32_t writeIndex = 0;       // the slot that takes the next input sample, 0..127
    float previousSwitch = 0.0f;  // the On/Off sample before this one
    float wetAmount = 0.0f;       // 0 dry, about 1 ensemble only; ramps by 0.001 a sample
    float samplesPerMs = 0.0f;
    float baseDelay = 0.0f;               // the centre delay of every tap, half a millisecond in samples
    float lfoIncrement[voiceCount] = {};  // table entries advanced per sample
    float lfoPhase[voiceCount] = {};      // positions in the table, in (0, 8000] once running
    // The line, then the mirror of its first slots that the chunked forms keep.
    float delayLine[lineLength + lineMirror] = {};

    RenderForm form = RenderForm::perSample;
    // The longest run of samples the chunked forms may work across (0: the per-sample rule only).
    int32_t chunkLimit = 0;
    // Whether the chunked forms read a run's history (any rate, any table) rather than the line itself
    // (where every delay lies inside the line with room for a chunk, which saves copying the line).
    bool throughHistory = false;
    // The shared table this instance reads, chosen by `prepare`; it never changes while held.
    const SineTable* table = nullptr;
    bool holdsTable = false;
};

// The chunked form in scalar code, on 128-bit vectors and with AVX2 (only for processors that have it).
void renderChunkedPortable(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                           int32_t count, const float* table);
void renderChunkedVector128(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                            int32_t count, const float* table);
void renderChunkedAvx2(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                       int32_t count, const float* table);

}  // namespace ensemble
