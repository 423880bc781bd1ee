// Counts calls to the allocator (malloc family, operator new and delete) while a module's routine runs.
#pragma once

#include <cstdint>

namespace alloccount {

// Starts counting; every allocation or free on any thread from now on is counted.
void begin();
// Stops counting and gives the number of calls since begin().
uint64_t end();
// How this build counts: "allocator replacement" or "sanitizer hooks".
const char* method();

}  // namespace alloccount
