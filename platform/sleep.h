// Pausing the calling thread, as the Windows Sleep call does.
#pragma once

#include <cstdint>

namespace platform {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Sleep: returns after at least `milliseconds`.
    virtual void sleep(uint32_t milliseconds) = 0;
};

// The system's pause.
Sleeper& systemSleeper();

}  // namespace platform
