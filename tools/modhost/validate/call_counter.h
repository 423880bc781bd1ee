// A count of calls that can be switched on and off from any thread: the allocator, lock and system-call
// counters count into one each while a module's routine runs. The first few calls may leave their
// names, so that a finding can say which calls they were.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CallCounter {
public:
    // `name`, a string that lives as long as the program, is kept for the first calls counted.
    void note(const char* name = nullptr) {
        if (!counting_.load(std::memory_order_relaxed)) return;
        const uint64_t index = calls_.fetch_add(1, std::memory_order_relaxed);
        if (name != nullptr && index < keptNames) names_[index].store(name, std::memory_order_relaxed);
    }
    void begin() { counting_.store(true, std::memory_order_seq_cst); }
    // Stops counting and gives the calls counted since the last reset().
    uint64_t end() {
        counting_.store(false, std::memory_order_seq_cst);
        return calls_.load(std::memory_order_relaxed);
    }
    void reset() {
        calls_.store(0, std::memory_order_relaxed);
        for (auto& name : names_) name.store(nullptr, std::memory_order_relaxed);
    }
    // The names kept since the last reset(), each once, comma-separated, in the order first called.
    std::string names() const {
        std::string text;
        for (const auto& kept : names_) {
            const char* name = kept.load(std::memory_order_relaxed);
            if (name == nullptr ||
                (", " + text + ",").find(", " + std::string(name) + ",") != std::string::npos)
                continue;
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
        return text;
    }

private:
    static constexpr uint64_t keptNames = 8;
    std::atomic<bool> counting_{false};
    std::atomic<uint64_t> calls_{0};
    std::atomic<const char*> names_[keptNames] = {};
};
