// Building the shared sine tables, publishing them to instances on any thread and keeping the holder
// count exact.
#include "sine_table.h"

#include <atomic>
#include <cmath>

namespace ensemble {

namespace {

// Tables are built once for each rate that needs one and kept for the life of the library, so a table
// an instance reads is never rewritten or freed. They live in zero-filled storage that costs memory
// only once used. Far more rates than any host offers; once all are taken, an instance that would
// build one shares the current table instead, as an instance with company does.
constexpr uint32_t tableSlots = 64;

SineTable slots[tableSlots];
// Per slot: set (release) once its table is complete.
std::atomic<bool> slotReady[tableSlots];
// Slots handed out to builders so far.
std::atomic<uint32_t> slotsTaken{0};

// The holder count (high half) and the current table (low half: slot + 1, 0 before the first), in one
// word so that counting an instance and choosing its table are a single step.
std::atomic<uint64_t> holding{0};

constexpr uint64_t countUnit = uint64_t{1} << 32;

uint32_t holderCount(uint64_t word) {
    return static_cast<uint32_t>(word >> 32);
}
uint32_t currentSlot(uint64_t word) {
    return static_cast<uint32_t>(word & (countUnit - 1));
}

const SineTable& tableAt(uint32_t slot) {
    return slots[slot - 1];
}

// A complete table for `samplesPerMs` (slot + 1), built now unless one already is; 0 when every slot
// is taken.
uint32_t tableFor(float samplesPerMs) {
    const uint32_t taken = slotsTaken.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < taken && i < tableSlots; ++i)
        if (slotReady[i].load(std::memory_order_acquire) && slots[i].samplesPerMs == samplesPerMs)
            return i + 1;
    // Claim a fresh slot; two instances building the same rate at once each fill one, which is harmless.
    uint32_t slot = slotsTaken.load(std::memory_order_relaxed);
    do {
        if (slot >= tableSlots) return 0;
    } while (!slotsTaken.compare_exchange_weak(slot, slot + 1, std::memory_order_acq_rel));
    buildSineTable(slots[slot], samplesPerMs);
    slotReady[slot].store(true, std::memory_order_release);
    return slot + 1;
}

// Any complete table (slot + 1), 0 while none is.
uint32_t anyTable() {
    const uint32_t taken = slotsTaken.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < taken && i < tableSlots; ++i)
        if (slotReady[i].load(std::memory_order_acquire)) return i + 1;
    return 0;
}

}  // namespace

void buildSineTable(SineTable& table, float samplesPerMs) {
    const float step = tablePeriodRadians / tablePeriod;
    // The angle of entry k is k * step exactly: in double precision the running sum of a float step
    // over 8001 entries never rounds. The entry is rounded to float once, at the end.
    const double amplitude = static_cast<double>(samplesPerMs) * static_cast<double>(halfMs);
    float peak = 0.0f;
    for (int32_t k = 0; k < tableEntries; ++k) {
        const double angle = static_cast<double>(k) * static_cast<double>(step);
        const auto entry = static_cast<float>(std::sin(angle) * amplitude);
        table.entries[k] = entry;
        peak = std::fmax(peak, std::fabs(entry));
    }
    for (int32_t k = tableEntries; k < tableEntries + tableGuard; ++k)
        table.entries[k] = table.entries[tableEntries - 1];
    table.samplesPerMs = samplesPerMs;
    table.peak = peak;
}

const SineTable& holdSineTable(bool& counted, float samplesPerMs) {
    uint64_t word = holding.load(std::memory_order_acquire);
    uint32_t own = 0;  // a table for this instance's rate, once looked up
    for (;;) {
        const uint32_t count = holderCount(word);
        uint32_t slot = currentSlot(word);
        // Alone with the table, an instance may take one of its own rate: nobody else reads the
        // current one, and it is left as it is for whoever took it before.
        const bool alone = counted ? count == 1 : count == 0;
        if (alone && (slot == 0 || tableAt(slot).samplesPerMs != samplesPerMs)) {
            if (own == 0) own = tableFor(samplesPerMs);
            if (own != 0) slot = own;
        }
        // Only when every slot went to builders that have not finished before any table was current.
        if (slot == 0 && (slot = anyTable()) == 0) {
            word = holding.load(std::memory_order_acquire);
            continue;
        }
        const uint64_t next = (static_cast<uint64_t>(counted ? count : count + 1) << 32) | slot;
        if (holding.compare_exchange_weak(word, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
            counted = true;
            return tableAt(slot);
        }
    }
}

void releaseSineTable(bool& counted) {
    if (!counted) return;
    holding.fetch_sub(countUnit, std::memory_order_acq_rel);
    counted = false;
}

int32_t sineTableHolders() {
    return static_cast<int32_t>(holderCount(holding.load(std::memory_order_acquire)));
}

const SineTable* sharedSineTable() {
    const uint32_t slot = currentSlot(holding.load(std::memory_order_acquire));
    return slot == 0 ? nullptr : &tableAt(slot);
}

}  // namespace ensemble
