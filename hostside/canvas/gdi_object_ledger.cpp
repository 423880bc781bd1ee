// The ledger of a module's GDI objects: each live handle with the order it was made in.
#include "gdi_object_ledger.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex ledgerLock;
std::unordered_map<void*, uint64_t> alive;
uint64_t made = 0;

}  // namespace

void gdiledger::created(void* object) {
    const std::lock_guard<std::mutex> guard(ledgerLock);
    alive[object] = made++;
}

void gdiledger::deleted(void* object) {
    const std::lock_guard<std::mutex> guard(ledgerLock);
    alive.erase(object);
}

uint64_t gdiledger::mark() {
    const std::lock_guard<std::mutex> guard(ledgerLock);
    return made;
}

int gdiledger::aliveSince(uint64_t mark) {
    const std::lock_guard<std::mutex> guard(ledgerLock);
    int count = 0;
    for (const auto& [object, order] : alive)
        if (order >= mark) ++count;
    return count;
}
