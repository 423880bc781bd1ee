// The system's pause on Windows: Sleep itself.
#include <windows.h>

#include "sleep.h"

namespace platform {
namespace {

class Win32Sleeper final : public Sleeper {
public:
    void sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

Sleeper& systemSleeper() {
    static Win32Sleeper sleeper;
    return sleeper;
}

}  // namespace platform
