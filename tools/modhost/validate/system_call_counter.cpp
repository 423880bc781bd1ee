// The counters behind systemcallcount; system_call_hooks.cpp notes the calls into them.
#include "system_call_counter.h"

#include "system_call_note.h"

namespace {

// Constant-initialised, so they count correctly even for calls made before main.
CallCounter systemCallCounter;
CallCounter waitCounter;

}  // namespace

CallCounter& systemcallcount::systemCalls() {
    return systemCallCounter;
}

CallCounter& systemcallcount::waits() {
    return waitCounter;
}

void noteSystemCall(const char* name) {
    systemCallCounter.note(name);
}

void noteWait(const char* name) {
    waitCounter.note(name);
}
