// Counts calls to the allocator (malloc family, operator new and delete) while a module's routine runs.
#pragma once

#include <cstddef>

#include "call_counter.h"

namespace alloccount {

// Counts every allocation or free on any thread while it is switched on.
CallCounter& counter();
// How this build counts: "allocator replacement" or "sanitizer hooks".
const char* method();
// Bytes of heap memory in use by the whole process now.
size_t bytesInUse();

}  // namespace alloccount
