// Preparing the engine at activation, releasing it, and the plain per-sample rule.
#include "ensemble_engine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine_steps.h"
#include "sine_table.h"

namespace ensemble {

namespace {

// Increments of 8000 entries or more a sample (rates below the modulators' own frequencies, about
// 5 Hz) are taken round the table once here, so the single wrap per sample keeps phases in 0..8000.
// Sampling a sine at whole turns more or less gives the same values.
float phaseIncrement(float rate, float sampleRate) {
    double increment = std::pow(2.0, static_cast<double>(rate) - static_cast<double>(pitchOffset)) *
                       static_cast<double>(pitchReference) * static_cast<double>(tablePeriod) /
                       static_cast<double>(sampleRate);
    if (!(increment <= static_cast<double>(tablePeriod)))
        increment = std::fmod(increment, static_cast<double>(tablePeriod));
    return static_cast<float>(increment);
}

// The farthest any tap swings from the centre delay with this table.
double widestSwing(float tablePeak) {
    return static_cast<double>(*std::max_element(std::begin(voiceDepths), std::end(voiceDepths))) *
           static_cast<double>(tablePeak);
}

// The chunked forms may read the line itself where they write a run's input into it before reading
// it: a run must then be shorter than the distance between the longest delay and the line's end, and
// every read must lie strictly behind the slot just written. The bounds come from the table actually
// held (it may have been built at another rate) with a margin for rounding. 0: no run fits.
int32_t longestChunkInLine(float baseDelay, float tablePeak) {
    constexpr int32_t shortest = 8;
    const double swing = widestSwing(tablePeak);
    const double margin = 0.5 + 1e-4 * (static_cast<double>(baseDelay) + swing);
    const double shortestDelay = static_cast<double>(baseDelay) - swing - margin;
    const double longestDelay = static_cast<double>(baseDelay) + swing + margin;
    if (!(shortestDelay > 0.0) || !(longestDelay < static_cast<double>(lineLength - shortest))) return 0;
    const auto room = static_cast<int32_t>(static_cast<double>(lineLength - 1) - std::floor(longestDelay));
    return room >= shortest ? std::min(chunkSamples, room) : 0;
}

// Elsewhere they read a run's straight history, which holds every delay the ring holds, as long as
// every read position's floor is exact and converts to an int: the positions stay within the centre
// delay, the swing and two line lengths of 0. False for absurd rates and infinite delays.
bool historyReachesEveryRead(float baseDelay, float tablePeak) {
    const double swing = widestSwing(tablePeak);
    const double reach =
        std::fabs(static_cast<double>(baseDelay)) + swing + 2.0 * static_cast<double>(lineLength);
    return reach < 0x1p22;
}

}  // namespace

float tapOutsideLine(const float* line, float position) {
    if (!std::isfinite(position)) return line[0];
    const float whole = std::floor(position);
    double slot = std::fmod(static_cast<double>(whole), static_cast<double>(lineLength));
    if (slot < 0.0) slot += static_cast<double>(lineLength);
    const auto k = static_cast<int32_t>(slot);
    const float g = position - whole;
    return line[k] + g * (line[(k + 1) & (lineLength - 1)] - line[k]);
}

void EnsembleEngine::prepare(float sampleRate) {
    samplesPerMs = sampleRate * msPerSample;
    baseDelay = samplesPerMs * halfMs;
    const SineTable& held = holdSineTable(holdsTable, samplesPerMs);
    table = &held;
    std::fill(std::begin(delayLine), std::end(delayLine), 0.0f);
    for (int32_t v = 0; v < voiceCount; ++v) {
        lfoIncrement[v] = phaseIncrement(voiceRates[v], sampleRate);
        lfoPhase[v] = 0.0f;
    }
    // The line itself only where it takes whole chunks: shorter ones (from about 68 kHz up) cost more
    // than the history's copy of the line.
    chunkLimit = longestChunkInLine(baseDelay, held.peak);
    throughHistory = chunkLimit < chunkSamples && historyReachesEveryRead(baseDelay, held.peak);
    if (throughHistory) chunkLimit = chunkSamples;
    form = chunkLimit == 0
               ? RenderForm::perSample
               : (__builtin_cpu_supports("avx2") ? RenderForm::chunkedAvx2 : RenderForm::chunkedVector128);
}

void EnsembleEngine::release() {
    releaseSineTable(holdsTable);
}

void EnsembleEngine::process(const float* input, const float* onOff, float* output, int32_t count) {
    if (count <= 0 || table == nullptr) return;
    if (chunkLimit == 0 || form == RenderForm::perSample || count < shortestChunkedBlock)
        processPerSample(input, onOff, output, count);
    else if (form == RenderForm::chunkedAvx2)
        renderChunkedAvx2(*this, input, onOff, output, count, table->entries);
    else if (form == RenderForm::chunkedVector128)
        renderChunkedVector128(*this, input, onOff, output, count, table->entries);
    else
        renderChunkedPortable(*this, input, onOff, output, count, table->entries);
}

void EnsembleEngine::processPerSample(const float* input, const float* onOff, float* output, int32_t count) {
    if (table == nullptr) return;
    const float* const entries = table->entries;
    int32_t w = writeIndex;
    float previous = previousSwitch;
    float wet = wetAmount;
    for (int32_t n = 0; n < count; ++n) {
        const float x = input[n];
        const float s = onOff[n];
        wet = nextWetAmount(wet, s, previous);
        previous = s;
        float sum = x;
        if (wet > 0.0f) sum = runningSample(x, delayLine, w, lfoPhase, lfoIncrement, baseDelay, entries);
        output[n] = mixOutput(x, sum, wet);
    }
    writeIndex = w;
    previousSwitch = previous;
    wetAmount = wet;
}

}  // namespace ensemble
