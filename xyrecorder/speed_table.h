// The playback speed table shared by every recorder of the process: Speed 0 to 10 in 257 steps of
// factor sqrt(2) per unit, 1.0 at Speed 5.
#pragma once

#include <cstdint>

namespace speed_table {

constexpr int32_t entryCount = 257;

// Counts an activated instance; the first one fills the table. The values never change afterwards.
void addInstance();
// Takes an instance out of the count.
void removeInstance();
// Entry `index`, 0 to 256.
float entry(int32_t index);

}  // namespace speed_table
