// The sine tables all instances of the deliverable share, and the count that decides when one is built.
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
};

// Fills the entries for `samplesPerMs`: entry k = sin(k * step) * samplesPerMs * 0.5, rounded to
// nearest whatever rounding mode the caller runs under (which it keeps).
void buildSineTable(SineTable& table, float samplesPerMs);

// [activate, any thread] Counts an activating instance (once, however often it is activated) and
// answers the table it reads from now on: the one the counted instances share, or, when this instance
// is the only one counted, one built for its own samples per millisecond. A table is complete before
// any instance gets it and never changes while an instance holds it (a table nobody holds may be
// rebuilt for another rate), so an instance processing on another thread is never disturbed. No lock;
// it waits only when more activations than there are tables run at the same moment.
const SineTable& holdSineTable(bool& counted, float samplesPerMs);
// [destruction, any thread] Uncounts a destroyed instance; one that was never activated was never counted.
void releaseSineTable(bool& counted);

// The instances counted now, and the table the next one activated with company would share (null
// before the first activation).
int32_t sineTableHolders();
const SineTable* sharedSineTable();

}  // namespace ensemble
