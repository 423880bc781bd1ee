// The recorder's per-sample engine: arming on movement, recording points, playing them back at speed and
// tempo with ramps, and the stop sequence that holds the outputs for a block before suspension.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "recorder_module.h"

namespace {

// Time-information request: the host answers a record with the tempo at byte offset 32.
constexpr intptr_t timeInfoSelection = 0x600;
constexpr double tempoWithoutHost = 120.0;
// The steepest ramp step.
constexpr double maxRampSlope = 0x1p100;

}  // namespace

void RecorderModule::renderBlock(int32_t offset, int32_t count) {
    double hostTempo = tempoWithoutHost;
    const intptr_t timeInfo = callHost(SE_HOST_TIME_INFO, 0, timeInfoSelection, nullptr);
    if (timeInfo != 0)
        std::memcpy(&hostTempo, reinterpret_cast<const unsigned char*>(timeInfo) + SE_TIME_INFO_TEMPO_OFFSET,
                    sizeof hostTempo);
    tempo = static_cast<float>(hostTempo);
    hostTempo_ = hostTempo;
    // m and L change only with the values they are made of; the reference form makes them on every
    // block, so that a change the comparison missed shows against it.
    const BlockRateInputs inputs{true,
                                 std::bit_cast<uint64_t>(hostTempo),
                                 std::bit_cast<uint32_t>(speedFactor),
                                 std::bit_cast<uint32_t>(recordTempoInverse),
                                 std::bit_cast<uint32_t>(beatScale),
                                 beatsToStop};
    if (perSampleReference || !(inputs == rateInputs_)) {
        setPlaybackIncrement();
        stopThreshold = static_cast<float>(beatScale / hostTempo * beatsToStop);
        rateInputs_ = inputs;
    }
    int64_t time = currentTime();
    if (count < 1 || pattern == nullptr) return;
    // A host that gave no buffer for a pin leaves nothing to render into.
    if (xIn == nullptr || yIn == nullptr || xOut == nullptr || yOut == nullptr || recIndicator == nullptr)
        return;

    const int32_t end = offset + count;
    for (int32_t i = offset; i < end;) {
        // Stretches of steady samples run in tight loops; every other sample takes the full rule, and
        // so does a last sample alone, where a stretch would save nothing.
        const int32_t steady = perSampleReference || end - i < 2 ? 0 : runSteadyStretch(i, end);
        if (steady > 0) {
            i += steady;
            time += steady;
            continue;
        }
        fullSample(i, time);
        ++i;
        ++time;
    }
}

void RecorderModule::fullSample(int32_t i, int64_t time) {
    const float x = xIn[i];
    const float y = yIn[i];
    switch (mode) {
        case Armed:
            armedSample(x, y, time);
            break;
        case Recording:
            recordingSample(x, y, time);
            break;
        case Playing:
            playingSample(i, time);
            break;
        case Idle:
            idleSample(i, time);
            break;
        default:
            break;
    }
    // The common tail of every sample.
    recIndicator[i] = indicatorLevel;
    previousX = x;
    previousY = y;
}

void RecorderModule::renderBlockOrSuspend(int32_t offset, int32_t count) {
    renderBlock(offset, count);
    // Suspension waits for the stop step of a recording or playback that ended on the block's last
    // sample: without it Rec Indicator and the recorded length would keep their running values.
    if (holdCountdown <= 0 && mode == Idle && lastMode != Recording && lastMode != Playing) allowSuspend();
}

void RecorderModule::armedSample(float x, float y, int64_t time) {
    if (lastMode != Armed) {
        indicatorLevel = 0.0f;
        announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
        moveCount = 0;
    }
    // The outputs stop being written: they are announced constant if playback or its hold left them
    // announced changing, or if nothing announced them yet.
    if (lastMode == Playing || lastMode == Stopping || !outputsAnnounced_) announceOutputsConstant(time);
    if (lastMode == Playing) {
        previousX = x;
        previousY = y;
    }
    lastMode = Armed;
    // A NaN counts as movement.
    if (x != previousX || y != previousY) {
        if (moveCount > armingMoves) mode = Recording;
        ++moveCount;
    }
}

void RecorderModule::recordingSample(float x, float y, int64_t time) {
    if (lastMode != Recording) {
        stepCounter = pointPeriod;
        pattern[0] = tempo;
        pattern[1] = 0.0f;
        position = 2;
        recordedLength = 2;
        indicatorLevel = 1.0f;
        announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
        if (lastMode == Playing || lastMode == Stopping || !outputsAnnounced_) announceOutputsConstant(time);
        lastMode = Recording;
        sameCount = 0;
    }
    if (stepCounter < pointPeriod) {
        stepCounter += 1.0f;
        return;
    }
    // A point is due. It is stored at position and position + 1, so position must lie in 0..lastPairStart.
    if (position < 0 || position > lastPairStart) {
        mode = Idle;
        return;
    }
    if (patternAt(position - 2) == x && patternAt(position - 1) == y)
        sameCount += 2;
    else
        sameCount = 0;
    if (sameCount >= stopThreshold) {
        // Still long enough: drop the stored repeats, keep the last distinct point and hold it.
        position = position + 2 - sameCount;
        mode = Idle;
        currentX = patternAt(position - 2);
        currentY = patternAt(position - 1);
        return;
    }
    pattern[position] = x;
    pattern[position + 1] = y;
    position += 2;
    stepCounter = 0.0f;
}

void RecorderModule::playingSample(int32_t i, int64_t time) {
    // A playback runs only once its start has announced the outputs changing: after a clear, whose stop
    // sets lastMode to Playing, a button that starts playback on the same sample starts it afresh.
    if (lastMode != Playing || !outputsChanging_) {
        indicatorLevel = 0.5f;
        announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
        if (lastMode == Recording) {
            // A recording or a load just ended.
            recordedLength = position - 2;
            setStartIndex();
            setEndIndex();
            takeTempoFromPattern();
        }
        position = startIndex;
        stepCounter = pointPeriod;
        announceOutput(xOutPosition, SE_STATE_STREAMING, time);
        announceOutput(yOutPosition, SE_STATE_STREAMING, time);
        outputsAnnounced_ = true;
        outputsChanging_ = true;
        lastMode = Playing;
    }
    if (stepCounter >= pointPeriod) {
        stepCounter = 0.0f;
        currentX = patternAt(position);
        currentY = patternAt(position + 1);
        position += 2;
        if (position <= endIndex) {
            slopeX = rampSlope(patternAt(position), currentX);
            slopeY = rampSlope(patternAt(position + 1), currentY);
        } else if (loop) {
            position = startIndex;
        } else {
            mode = Idle;
        }
    } else {
        currentX += slopeX;
        currentY += slopeY;
    }
    stepCounter += playbackIncrement;
    xOut[i] = currentX;
    yOut[i] = currentY;
}

float RecorderModule::rampSlope(float next, float current) const {
    // The ramp covers one point period whatever the speed, formed in double and rounded once.
    const double slope = (static_cast<double>(next) - current) * pointPeriodInverse;
    // A slow playback runs a ramp on for many periods. With steps of at most 2^100 its sums stay finite
    // from any finite start (past 2^126 such a step no longer changes a float); no pattern of real
    // movement comes near that steepness.
    return static_cast<float>(std::clamp(slope, -maxRampSlope, maxRampSlope));
}

void RecorderModule::endRecording(int64_t time) {
    recordedLength = position - 2;
    setStartIndex();
    setEndIndex();
    takeTempoFromPattern();
    holdCountdown = blockSize();
    indicatorLevel = 0.0f;
    announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
    lastMode = Stopping;
}

void RecorderModule::idleSample(int32_t i, int64_t time) {
    switch (lastMode) {
        case Recording:
            endRecording(time);
            break;
        case Playing:
            holdCountdown = blockSize();
            indicatorLevel = 0.0f;
            announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
            xOut[i] = currentX;
            yOut[i] = currentY;
            lastMode = Stopping;
            break;
        case Stopping: {
            const int32_t before = holdCountdown;
            if (before > INT32_MIN) --holdCountdown;
            if (before < 0) break;
            xOut[i] = currentX;
            yOut[i] = currentY;
            if (holdCountdown == 0) {
                lastMode = Idle;
                announceOutputsConstant(time);
                allowSuspend();
            }
            break;
        }
        default:
            // Idle from the start (Play or Record pressed and released before the first block): the
            // start-up playback never ran, so the outputs are announced constant once, as its stop would.
            if (!outputsAnnounced_) {
                announceOutput(recIndicatorPosition, SE_STATE_ONE_OFF, time);
                announceOutputsConstant(time);
            }
            break;
    }
}

void RecorderModule::announceOutputsConstant(int64_t time) {
    announceOutput(xOutPosition, SE_STATE_ONE_OFF, time);
    announceOutput(yOutPosition, SE_STATE_ONE_OFF, time);
    outputsAnnounced_ = true;
    outputsChanging_ = false;
}

void RecorderModule::setPlaybackIncrement() {
    playbackIncrement =
        static_cast<float>(static_cast<double>(speedFactor) * recordTempoInverse * hostTempo_);
    // A tempo word of 0, infinity or NaN, or a host tempo of 0 or less, gives no usable increment: the
    // pattern then plays as if it had been made at the current tempo.
    if (!(playbackIncrement > 0.0f) || !std::isfinite(playbackIncrement)) playbackIncrement = speedFactor;
}

void RecorderModule::takeTempoFromPattern() {
    recordTempoInverse = 1.0f / patternAt(0);
    // A recording that ends inside a block plays the rest of it at the new reference already.
    setPlaybackIncrement();
}
