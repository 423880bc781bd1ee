// Building the shared sine tables, publishing them to instances on any thread and keeping the holder
// count exact.
#include "sine_table.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "se_nearest_rounding.h"

namespace ensemble {

namespace {

// Tables are built in slots of zero-filled storage that costs memory only once used. Far more rates
// than any host offers at once: a slot whose table nobody holds is rebuilt for another rate once every
// slot has been used, and a table an instance reads is never rewritten or freed.
constexpr uint32_t tableSlots = 64;

SineTable slots[tableSlots];

// Per slot, in one word: the state (low half) and, once ready, the bits of the samples per
// millisecond its table was built for (high half), so a lookup never reads a table being rebuilt.
// Claimed: one activation has the slot to itself, to build its table or to hand it to the instances as
// the current one; nobody else may claim it until it is given back.
enum SlotState : uint32_t { unused = 0, ready = 1, claimed = 2 };
std::atomic<uint64_t> slotWords[tableSlots];

uint64_t slotWord(uint32_t state, uint32_t rateBits) {
    return (static_cast<uint64_t>(rateBits) << 32) | state;
}
uint32_t stateOf(uint64_t word) {
    return static_cast<uint32_t>(word & 0xFFFFFFFFu);
}
uint32_t rateBitsOf(uint64_t word) {
    return static_cast<uint32_t>(word >> 32);
}
uint32_t bitsOf(float samplesPerMs) {
    uint32_t bits = 0;
    std::memcpy(&bits, &samplesPerMs, sizeof bits);
    return bits;
}

// The holder count (high half) and the current table (low half: slot + 1, 0 before the first), in one
// word so that counting an instance and choosing its table are a single step. Every counted instance
// holds the current table: it changes only while no other instance is counted.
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

// Claims slot i if its word is still `seen` (not claimed).
bool claim(uint32_t i, uint64_t seen) {
    return stateOf(seen) != claimed &&
           slotWords[i].compare_exchange_strong(seen, slotWord(claimed, rateBitsOf(seen)),
                                                std::memory_order_acq_rel, std::memory_order_relaxed);
}

// Gives a claimed slot back with a complete table for `rateBits`.
void giveBack(uint32_t slot, uint32_t rateBits) {
    slotWords[slot - 1].store(slotWord(ready, rateBits), std::memory_order_release);
}

// Whether the table of slot i is held: the current one while any instance is counted.
bool held(uint32_t i) {
    const uint64_t word = holding.load(std::memory_order_acquire);
    return currentSlot(word) == i + 1 && holderCount(word) > 0;
}

// Builds the table for `samplesPerMs` in claimed slot i.
uint32_t buildIn(uint32_t i, float samplesPerMs) {
    buildSineTable(slots[i], samplesPerMs);
    return i + 1;
}

// Round-robin start of the search for a slot to rebuild, so the tables built last stay longest.
std::atomic<uint32_t> nextRebuild{0};

// Claims a slot with a complete table for `samplesPerMs` (slot + 1): the one already built for it, else
// an unused one, else one whose table nobody holds, rebuilt; 0 when every slot is held or claimed.
uint32_t claimTableFor(float samplesPerMs) {
    const uint32_t rateBits = bitsOf(samplesPerMs);
    for (uint32_t i = 0; i < tableSlots; ++i) {
        const uint64_t word = slotWords[i].load(std::memory_order_acquire);
        if (stateOf(word) == ready && rateBitsOf(word) == rateBits && claim(i, word)) return i + 1;
    }
    for (uint32_t i = 0; i < tableSlots; ++i) {
        const uint64_t word = slotWords[i].load(std::memory_order_acquire);
        if (stateOf(word) == unused && claim(i, word)) return buildIn(i, samplesPerMs);
    }
    const uint32_t first = nextRebuild.fetch_add(1, std::memory_order_relaxed);
    for (uint32_t n = 0; n < tableSlots; ++n) {
        const uint32_t i = (first + n) % tableSlots;
        const uint64_t word = slotWords[i].load(std::memory_order_acquire);
        if (stateOf(word) != ready || !claim(i, word)) continue;
        // Claimed, the slot can become current only through this activation; it is rebuilt only when
        // no counted instance holds it now.
        if (held(i)) {
            slotWords[i].store(word, std::memory_order_release);
            continue;
        }
        return buildIn(i, samplesPerMs);
    }
    return 0;
}

}  // namespace

void buildSineTable(SineTable& table, float samplesPerMs) {
    // Later instances at this rate take the table as it is: it is built under round-to-nearest whatever
    // mode the activating host thread runs under.
    const SENearestRounding nearest;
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
    const uint32_t rateBits = bitsOf(samplesPerMs);
    uint64_t word = holding.load(std::memory_order_acquire);
    uint32_t own = 0;  // a claimed slot with a table for this instance's rate, once looked up
    for (;;) {
        const uint32_t count = holderCount(word);
        uint32_t slot = currentSlot(word);
        // Alone with the table, an instance may take one of its own rate: nobody else reads the
        // current one, and it is left as it is for whoever took it before. Counted and alone, it holds
        // the current table itself, which stays when its rate is right.
        const bool alone = counted ? count == 1 : count == 0;
        const bool keepsCurrent =
            counted && slot != 0 && rateBitsOf(slotWords[slot - 1].load(std::memory_order_acquire)) == rateBits;
        if (alone && !keepsCurrent) {
            if (own == 0) own = claimTableFor(samplesPerMs);
            if (own != 0) {
                slot = own;
            } else if (count == 0) {
                // Every slot claimed by activations under way (more than the slots at once): one of
                // them gives its slot back shortly.
                word = holding.load(std::memory_order_acquire);
                continue;
            }
        }
        const uint64_t next = (static_cast<uint64_t>(counted ? count : count + 1) << 32) | slot;
        if (holding.compare_exchange_weak(word, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
            // A slot this activation claimed is given back: current now, or kept for a later lookup.
            if (own != 0) giveBack(own, rateBits);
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
