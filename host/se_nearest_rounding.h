// Rounds to nearest for the span of a table's fill, whatever rounding mode the calling thread runs
// under, and gives the thread its own mode back afterwards.
#pragma once

#include <cfenv>

// A process-wide table outlives the call that fills it and is read by every instance, so it must not
// carry the rounding mode of whichever host thread happened to build it. The routines themselves run in
// the host's mode (docs/decisions.md, "What a host's floating-point environment changes").
class SENearestRounding {
public:
    SENearestRounding() : mode_(std::fegetround()) {
        if (mode_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    }
    ~SENearestRounding() {
        if (mode_ != FE_TONEAREST) std::fesetround(mode_);
    }
    SENearestRounding(const SENearestRounding&) = delete;
    SENearestRounding& operator=(const SENearestRounding&) = delete;

private:
    int mode_;
};
