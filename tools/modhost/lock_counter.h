// Counts calls that take or wait on a lock (pthread mutexes, read-write locks, spin locks, condition
// variables, semaphores) while a module's routine runs.
#pragma once

#include <cstdint>

namespace lockcount {

// Starts or resumes counting; every lock call on any thread from now on is counted.
void begin();
// Stops counting and gives the number of calls counted since the last reset().
uint64_t end();
void reset();

}  // namespace lockcount
