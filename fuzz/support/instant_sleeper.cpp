// The fuzz hosts' pause: returns at once, so a GUI object's pause before it reads a saved file costs
// an execution no wall time. It replaces the platform's system pause at link time.
#include "sleep.h"

namespace {

class InstantSleeper final : public platform::Sleeper {
public:
    void sleep(uint32_t) override {}
};

}  // namespace

platform::Sleeper& platform::systemSleeper() {
    static InstantSleeper sleeper;
    return sleeper;
}
