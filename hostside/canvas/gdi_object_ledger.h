// The GDI objects a module has made and not deleted, where something notes them (validate's import
// hooks do; elsewhere the ledger stays empty): GDI itself keeps no list of a program's objects.
#pragma once

#include <cstdint>

namespace gdiledger {

void created(void* object);
void deleted(void* object);
// A point in the order of creation, and the objects made since it that are still alive.
uint64_t mark();
int aliveSince(uint64_t mark);

}  // namespace gdiledger
