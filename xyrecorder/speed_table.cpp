// The process-wide speed table, filled once while the library loads.
#include "speed_table.h"

#include <cmath>

#include "se_nearest_rounding.h"

namespace speed_table {
namespace {

struct Table {
    float values[entryCount];
};

Table fill() {
    Table table{};
    computeEntries(table.values);
    return table;
}

// Built by the loader before any instance can be made, on one thread, and only read afterwards: an
// activation on one thread never writes what a pin event on another is reading.
const Table table = fill();

}  // namespace

void computeEntries(float* values) {
    // The powers and their rounding to float follow the rounding mode: the loader's thread may run under
    // a host's directed mode, and the table lasts for the library's life.
    const SENearestRounding nearest;
    // e_k = k * 10/256, accumulated in single precision; each step of 0.0390625 is exact.
    float exponent = 0.0f;
    for (int32_t k = 0; k < entryCount; ++k) {
        values[k] = static_cast<float>(std::pow(std::pow(2.0, 0.5), static_cast<double>(exponent - 5.0f)));
        exponent += 0.0390625f;
    }
}

float entry(int32_t index) {
    return table.values[index];
}

}  // namespace speed_table
