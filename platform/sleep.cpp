// The system's pause, from the standard library.
#include "sleep.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

class ThreadSleeper final : public Sleeper {
public:
    void sleep(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

Sleeper& systemSleeper() {
    static ThreadSleeper sleeper;
    return sleeper;
}

}  // namespace platform
