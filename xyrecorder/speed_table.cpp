// The process-wide speed table and its count of activated instances.
#include "speed_table.h"

#include <cmath>

namespace speed_table {
namespace {

float table[entryCount] = {};
int32_t instances = 0;

void fill() {
    // e_k = k * 10/256, accumulated in single precision; each step of 0.0390625 is exact.
    float exponent = 0.0f;
    for (float& value : table) {
        value = static_cast<float>(std::pow(std::pow(2.0, 0.5), static_cast<double>(exponent - 5.0f)));
        exponent += 0.0390625f;
    }
}

}  // namespace

void addInstance() {
    if (instances == 0) fill();
    ++instances;
}

void removeInstance() {
    if (instances > 0) --instances;
}

float entry(int32_t index) {
    return table[index];
}

}  // namespace speed_table
