// Counts calls to the allocator (malloc family, operator new and delete) while a module's routine runs.
#pragma once

#include <cstdint>

namespace alloccount {

// Starts or resumes counting; every allocation or free on any thread from now on is counted.
void begin();
// Stops counting and gives the number of calls counted since the last reset().
uint64_t end();
void reset();
// How this build counts: "allocator replacement" or "sanitizer hooks".
const char* method();

}  // namespace alloccount
