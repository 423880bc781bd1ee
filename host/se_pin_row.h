// One row of a module's fixed pin table, and the declaration the host gets from it.
#pragma once

#include <cstdint>

#include "se_abi.h"

struct SEPinRow {
    const char* name;
    int32_t direction;
    int32_t kind;
    const char* defaultText;  // null: left as the host set it
    const char* listText;     // null: left as the host set it
    int32_t flags;
};

// Fills `declaration` from `row` and the pin variable's address; texts the row leaves null stay untouched.
inline void describeFromRow(const SEPinRow& row, void* variable, SEPinDeclaration& declaration) {
    declaration.variableAddress = variable;
    declaration.direction = row.direction;
    declaration.kind = row.kind;
    declaration.name = row.name;
    if (row.defaultText != nullptr) declaration.defaultText = row.defaultText;
    if (row.listText != nullptr) declaration.listText = row.listText;
    declaration.flags = row.flags;
}
