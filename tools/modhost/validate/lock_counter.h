// Counts calls that take or wait on a lock (pthread mutexes, read-write locks, spin locks, condition
// variables, semaphores) while a module's routine runs.
#pragma once

#include "call_counter.h"

namespace lockcount {

// Counts every lock call on any thread while it is switched on.
CallCounter& counter();

}  // namespace lockcount
