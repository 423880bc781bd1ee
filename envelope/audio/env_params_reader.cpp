// Field-by-field reader of "EnvParams": comma-ended decimal levels and increments or integer lengths.
#include "env_params_reader.h"

#include <limits>
#include <string_view>

#include "text_number.h"

namespace {

// A field beyond float range ("1e39") saturates at the largest float of its sign: an infinite level or
// increment would carry infinity to the output, and the plain conversion is not defined for it.
float toFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(value > largest ? largest : (value < -largest ? -largest : value));
}

}  // namespace

void readEnvParams(const char* text, StageArrays stages) {
    const std::string_view all = text != nullptr ? std::string_view(text) : std::string_view();
    size_t at = 0;
    // The next comma-ended field, or false when no comma is left.
    auto nextField = [&](std::string_view& field) {
        const size_t comma = all.find(',', at);
        if (comma == std::string_view::npos) return false;
        field = all.substr(at, comma - at);
        at = comma + 1;
        return true;
    };
    for (int k = 0; k < stageCount; ++k) {
        std::string_view field;
        if (!nextField(field)) return;
        stages.levels[k] = toFloat(textnumber::readDecimal(field));
        if (!nextField(field)) return;
        if (k > 0 && stages.levels[k] == stages.levels[k - 1]) {
            stages.increments[k] = 0.0f;
            stages.holdCounts[k] = textnumber::readInteger(field);
            continue;
        }
        const textnumber::DecimalField second = textnumber::readDecimalField(field);
        if (k == 0 && second.isIntegerForm) {
            // A flat first stage: the editor writes its length without a point.
            stages.increments[0] = 0.0f;
            stages.holdCounts[0] = textnumber::readInteger(field);
            continue;
        }
        stages.increments[k] = toFloat(second.value);
        // An increment of 0 between two levels is a vertical stage (two nodes at one time): a jump,
        // not a hold of whatever length an earlier text left here. A field without digits keeps it.
        if (stages.increments[k] == 0.0f && second.hasDigits) stages.holdCounts[k] = 0;
    }
}
