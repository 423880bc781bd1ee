// The process-wide speed table, filled once while the library loads.
#include "speed_table.h"

#include <cmath>

namespace speed_table {
namespace {

struct Table {
    float values[entryCount];
};

Table fill() {
    Table table{};
    // e_k = k * 10/256, accumulated in single precision; each step of 0.0390625 is exact.
    float exponent = 0.0f;
    for (float& value : table.values) {
        value = static_cast<float>(std::pow(std::pow(2.0, 0.5), static_cast<double>(exponent - 5.0f)));
        exponent += 0.0390625f;
    }
    return table;
}

// Built by the loader before any instance can be made, on one thread, and only read afterwards: an
// activation on one thread never writes what a pin event on another is reading.
const Table table = fill();

}  // namespace

float entry(int32_t index) {
    return table.values[index];
}

}  // namespace speed_table
