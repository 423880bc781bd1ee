// Building the shared sine table and keeping its holder count balanced.
#include "sine_table.h"

#include <cmath>

namespace ensemble {

SineTable& sharedSineTable() {
    static SineTable table;
    return table;
}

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

void holdSineTable(SineTable& table, bool& counted, float samplesPerMs) {
    if (!counted) {
        ++table.activationCount;
        counted = true;
    }
    // Alone with the table, an instance may rebuild it: nobody else reads it.
    if (table.activationCount == 1 && table.samplesPerMs != samplesPerMs) buildSineTable(table, samplesPerMs);
}

void releaseSineTable(SineTable& table, bool& counted) {
    if (!counted) return;
    --table.activationCount;
    counted = false;
}

}  // namespace ensemble
