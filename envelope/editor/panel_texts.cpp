// Panel texts from fixed character tables and locale-free number forms.
#include "panel_texts.h"

#include <string_view>

#include "decimal_text.h"

namespace paneltext {
namespace {

constexpr std::string_view stagesChars = "12345678!";
constexpr std::string_view sustainChars = "-1234567!";
constexpr std::string_view modulatedChars = "-12345678!";
constexpr char outOfRange = '!';

// The character at `index` of a table, or '!' for an index the table does not hold.
char tableChar(std::string_view table, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(table.size())) return outOfRange;
    return table[static_cast<size_t>(index)];
}

}  // namespace

std::string levelLabel(int level) {
    return decimaltext::fixed(level, 0, 3);
}

std::string statusLine(int32_t endSeg, int32_t sustainSeg, int32_t modulatedSeg) {
    const char stages = tableChar(stagesChars, endSeg);
    // Values from 7 (sustain) or 8 (modulation) up are "none".
    const char sustain = tableChar(sustainChars, sustainSeg >= 7 ? 0 : int64_t{sustainSeg} + 1);
    const char modulated = tableChar(modulatedChars, modulatedSeg >= 8 ? 0 : int64_t{modulatedSeg} + 1);
    std::string text = "STAGES: ";
    text += stages;
    text += "  SUS: ";
    text += sustain;
    text += "  MOD: ";
    text += modulated;
    return text;
}

std::string readout(double level, double segmentMs, double envelopeMs, float zoom) {
    const int segmentDecimals = zoom <= 5.0f ? 0 : zoom <= 50.0f ? 1 : 2;
    return "LVL=" + decimaltext::fixed(level, 1, 4) +
           "  SEG=" + decimaltext::fixed(segmentMs, segmentDecimals, 4) +
           " ms  ENV=" + decimaltext::fixed(envelopeMs, 0, 4) + " ms";
}

}  // namespace paneltext
