// The checks of modhost validate. Each runs inside a child process and returns an empty text for a pass,
// else what failed.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "pin_table.h"
#include "pin_values.h"

// getModuleProperties for indexes 0 to 3, DescribePin past the last pin, names, kinds, flags, defaults.
std::string checkDescription(const std::string& library);
// Make and dispose 100 times, activate twice, dispose without activate, rate and block changes between
// activations; memory that grows with every instance's life.
std::string checkLifeCycle(const std::string& library);
// Noise, silence, streaming and constant inputs under random pin events: every sample written, nothing
// non-finite, suspension only after the outputs were announced constant, no allocator call in a routine.
std::string checkProcessing(const std::string& library, float rate, int32_t blockSize, uint64_t seed);
// The GUI object: open with flag 0 and 1, then paint, at sizes from 1x1 to 2000x1200.
std::string checkGuiPaint(const std::string& library);
// The GUI object under random mouse events with every key combination, random pin changes and button
// releases, its file dialogs answered at random (cancel, a good path, a read-only or missing folder, a path
// longer than any buffer), every path inside the check's folder.
std::string checkGuiEvents(const std::string& library, uint64_t seed);

// Random pin values for the checks: values outside every list, negative and huge floats, random texts.
// Audio constants stay within +-1e30: a signal at the float limit overflows any gain above 1 by the
// arithmetic of the format itself.
PinValue randomPinValue(const PinInfo& pin, std::mt19937_64& random);
