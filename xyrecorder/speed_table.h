// The playback speed table shared by every recorder of the process: Speed 0 to 10 in 257 steps of
// factor sqrt(2) per unit, 1.0 at Speed 5.
#pragma once

#include <cstdint>

namespace speed_table {

constexpr int32_t entryCount = 257;

// Entry `index`, 0 to 256. [any thread] The table is complete before any instance exists and never
// changes, so reading it needs no lock.
float entry(int32_t index);

// Writes the entryCount entries to `values`, rounded to nearest whatever rounding mode the caller (the
// loader's thread, a host's) has set, and leaves that mode as it was.
void computeEntries(float* values);

}  // namespace speed_table
