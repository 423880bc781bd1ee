// The sine table all instances of the deliverable share, and the count that decides when it is built.
#pragma once

#include <cstdint>

#include "ensemble_constants.h"

namespace ensemble {

struct SineTable {
    // Entries 0..8000, each already in samples of delay, then the guard entries repeating entry 8000.
    float entries[tableEntries + tableGuard] = {};
    // The samples per millisecond the entries were built for, and the largest magnitude among them.
    float samplesPerMs = 0.0f;
    float peak = 0.0f;
    // Instances counted as holding the table: each activated instance once, until it is destroyed.
    int32_t activationCount = 0;
};

// The one table of the loaded library. It is never freed.
SineTable& sharedSineTable();

// Fills the entries for `samplesPerMs`: entry k = sin(k * step) * samplesPerMs * 0.5.
void buildSineTable(SineTable& table, float samplesPerMs);

// Counts an activating instance (once, however often it is activated) and builds the table when this
// instance is the only one holding it and it was built for another rate, or never.
void holdSineTable(SineTable& table, bool& counted, float samplesPerMs);
// Uncounts a destroyed instance; one that was never activated was never counted.
void releaseSineTable(SineTable& table, bool& counted);

}  // namespace ensemble
