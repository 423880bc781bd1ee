// A count of calls that can be switched on and off from any thread: the allocator and lock counters
// count into one each while a module's routine runs.
#pragma once

#include <atomic>
#include <cstdint>

class CallCounter {
public:
    void note() {
        if (counting_.load(std::memory_order_relaxed)) calls_.fetch_add(1, std::memory_order_relaxed);
    }
    void begin() { counting_.store(true, std::memory_order_seq_cst); }
    // Stops counting and gives the calls counted since the last reset().
    uint64_t end() {
        counting_.store(false, std::memory_order_seq_cst);
        return calls_.load(std::memory_order_relaxed);
    }
    void reset() { calls_.store(0, std::memory_order_relaxed); }

private:
    std::atomic<bool> counting_{false};
    std::atomic<uint64_t> calls_{0};
};
