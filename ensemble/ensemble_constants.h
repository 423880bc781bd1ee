// The fixed design of the ensemble: voice rates and depths, gains, line and table sizes.
#pragma once

#include <cstdint>

namespace ensemble {

constexpr int32_t voiceCount = 4;

// Modulator rates on the host's pitch scale: v stands for 440 * 2^(v - 5) Hz
// (1.925669, 4.611895, 0.4692275 and 5.022340 Hz).
constexpr float voiceRates[voiceCount] = {-2.836f, -1.576f, -4.873f, -1.453f};
// How far each tap swings around the centre delay, as a share of the table's amplitude.
constexpr float voiceDepths[voiceCount] = {0.85f, 0.85f, 0.818f, 0.498f};

constexpr float pitchReference = 440.0f;
constexpr float pitchOffset = 5.0f;

constexpr float lineInputGain = 0.25f;
constexpr float ensembleOutputGain = 0.66f;
constexpr float crossfadeStep = 0.001f;
// Samples from an edge of On/Off to the last sample on which the crossfade moves, that one included.
constexpr int32_t crossfadeSamples = 1001;
constexpr float msPerSample = 0.001f;  // turns the rate into samples per millisecond
constexpr float halfMs = 0.5f;

constexpr int32_t lineLength = 128;
constexpr float lineLengthF = 128.0f;
// Slots after the line's end that the chunked forms keep equal to its first slots.
constexpr int32_t lineMirror = 16;

constexpr int32_t tableEntries = 8001;  // one period over 8000 steps plus the entry at 8000
// Entries after the last that repeat it, for reads of a neighbour at fraction 0 and for the chunked
// forms' windows.
constexpr int32_t tableGuard = 16;
constexpr float tablePeriod = 8000.0f;
// Slightly above 2 pi on purpose: the table's last entry is a little past a full turn.
constexpr float tablePeriodRadians = 6.283186f;

}  // namespace ensemble
