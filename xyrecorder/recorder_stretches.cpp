// Stretches of samples on which the engine does only the steady work of its mode (counting towards the
// next point, ramping, holding, watching for movement, resting), run in tight loops over local copies of
// the state. Each gives bit for bit what the per-sample rule gives; any sample with more to do (a due
// point, an entry action, the end of the hold, a host call) is left to that rule.
#include <algorithm>

#include "exact_runs.h"
#include "recorder_module.h"

namespace {

// Stretches of playback shorter than this keep the ramps' chains of additions.
constexpr int32_t shortestClosedRamp = 64;

}  // namespace

int32_t RecorderModule::runSteadyStretch(int32_t start, int32_t end) {
    float* const rec = recIndicator;
    const float level = indicatorLevel;
    int32_t i = start;
    switch (mode) {
        case Recording: {
            if (lastMode != Recording) return 0;
            float counter = stepCounter;
            const float period = pointPeriod;
            // A counter that is not below the period (NaN included) stops the stretch at once.
            if (counter < period) i += exact_runs::countUpTo(counter, 1.0f, period, end - i);
            std::fill(rec + start, rec + i, level);
            stepCounter = counter;
            break;
        }
        case Playing: {
            if (lastMode != Playing || !outputsChanging_) return 0;
            float counter = stepCounter, x = currentX, y = currentY;
            const float period = pointPeriod, increment = playbackIncrement, dx = slopeX, dy = slopeY;
            float* const xs = xOut;
            float* const ys = yOut;
            if (end - i >= shortestClosedRamp && !(counter >= period) &&
                exact_runs::countsExactly(counter, increment, period)) {
                // A counter that rounds nowhere (whole samples counting by 1 at the recording's tempo)
                // tells at once how many samples come before the next point is due. Over long
                // stretches the ramps are then worked out in closed form, binade by binade, so that
                // no chain of additions runs from one sample to the next; over short ones (a small
                // block) setting that up costs more than the chain, and the counter is left in the
                // chain below when fewer samples than that remain.
                const int32_t n = exact_runs::additionsToReach(counter, increment, period, end - i);
                counter += static_cast<float>(n) * increment;
                if (n >= shortestClosedRamp) {
                    x = exact_runs::fillSums(xs + i, x, dx, n);
                    y = exact_runs::fillSums(ys + i, y, dy, n);
                    i += n;
                } else {
                    for (const int32_t last = i + n; i < last; ++i) {
                        x += dx;
                        y += dy;
                        xs[i] = x;
                        ys[i] = y;
                    }
                }
                std::fill(rec + start, rec + i, level);
            } else {
                // Otherwise the counter, like the ramps, stays a chain of additions: its closed form
                // would be set up binade by binade, which costs more than it saves.
                for (; i < end && !(counter >= period); ++i) {
                    x += dx;
                    y += dy;
                    counter += increment;
                    xs[i] = x;
                    ys[i] = y;
                    rec[i] = level;
                }
            }
            stepCounter = counter;
            currentX = x;
            currentY = y;
            break;
        }
        case Armed: {
            if (lastMode != Armed) return 0;
            float px = previousX, py = previousY;
            int32_t moves = moveCount;
            const float* const xs = xIn;
            const float* const ys = yIn;
            while (i < end) {
                const float x = xs[i], y = ys[i];
                rec[i] = level;
                ++i;
                // A NaN counts as movement.
                const bool moved = x != px || y != py;
                px = x;
                py = y;
                if (moved && moves++ > armingMoves) {
                    mode = Recording;
                    break;
                }
            }
            moveCount = moves;
            previousX = px;
            previousY = py;
            return i - start;
        }
        case Idle:
            if (lastMode == Stopping) {
                // The hold: all but the sample on which the countdown reaches 0.
                if (holdCountdown < 2) return 0;
                const int32_t n = std::min(end - start, holdCountdown - 1);
                const float x = currentX, y = currentY;
                for (; i < start + n; ++i) {
                    xOut[i] = x;
                    yOut[i] = y;
                    rec[i] = level;
                }
                holdCountdown -= n;
                break;
            }
            if (lastMode == Recording || lastMode == Playing || !outputsAnnounced_) return 0;
            for (; i < end; ++i) rec[i] = level;
            break;
        default:  // a mode above 3 does nothing but the common tail
            for (; i < end; ++i) rec[i] = level;
            break;
    }
    if (i > start) {
        previousX = xIn[i - 1];
        previousY = yIn[i - 1];
    }
    return i - start;
}
