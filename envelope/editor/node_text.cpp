// Writers of "nodes" and "EnvParams" and the "nodes" reader; numbers never depend on the locale.
#include "node_text.h"

#include "decimal_text.h"
#include "text_number.h"
#include "whole_numbers.h"

namespace nodetext {
namespace {

// The texts scale by the single-precision 0.1, products taken in double: 100 * 0.1f lies just above 10,
// so a node at the bottom (y 100) is written with the level -0.00000 and reads back as y 100.
constexpr double textScale = static_cast<double>(0.1f);

// A level field as the audio object reads it.
float readLevel(std::string_view field) {
    return static_cast<float>(textnumber::readDecimal(field));
}

}  // namespace

std::string buildNodes(const EnvelopeShape& shape) {
    std::string text;
    for (const NodePoint& node : shape.nodePoints) {
        const double time = static_cast<double>(node.x) * textScale;
        const double level = 10.0 - static_cast<double>(node.y) * textScale;
        text += '(';
        text += decimaltext::fixed(time, 5, 3);
        text += ',';
        text += decimaltext::fixed(level, 5, 3);
        text += ')';
    }
    return text;
}

std::string buildEnvParams(EnvelopeShape& shape, float sampleRate) {
    std::string text;
    float previousLevel = 0.0f;  // the level of the stage before, as the audio object reads it
    for (int k = 0; k < shapeStageCount; ++k) {
        if (k > shape.endSeg) {
            shape.stageLevels[k] = 0.0f;
            shape.stageRates[k] = 0.0f;
            text += "0.,0,";
            previousLevel = 0.0f;
            continue;
        }
        const NodePoint& from = shape.nodePoints[k];
        const NodePoint& to = shape.nodePoints[k + 1];
        const float dx = to.x - from.x;
        const float dy = from.y - to.y;
        const auto level = static_cast<float>(1.0 - static_cast<double>(to.y) * 0.01);
        const std::string levelText = decimaltext::general7(level);
        // The audio object takes a stage as flat when it reads the level of the stage before; a stage
        // whose levels differ below the text's seven digits is written as a hold then, so that it keeps
        // its length instead of being read as a hold of the increment's leading digits.
        const bool readsFlat = k > 0 && readLevel(levelText) == previousLevel;
        previousLevel = readLevel(levelText);
        shape.stageLevels[k] = level;
        text += levelText;
        text += ',';
        if (dy == 0.0f || readsFlat) {
            shape.stageRates[k] = 0.0f;
            const double samples = static_cast<double>(dx) * static_cast<double>(sampleRate) * 0.01;
            text += std::to_string(wholenumber::truncate(samples));
        } else {
            const float rate = dx == 0.0f ? 0.0f : (dy / dx) / sampleRate;
            shape.stageRates[k] = rate;
            text += decimaltext::general7(rate);
        }
        text += ',';
    }
    return text;
}

bool parseNodes(std::string_view text, EnvelopeShape& shape) {
    const std::string copy(text.empty() ? defaultNodes : text);
    std::string_view rest = copy;
    for (int node = 0;; ++node) {
        const size_t open = rest.find('(');
        const size_t comma = rest.find(',');
        const size_t close = rest.find(')');
        if (close == std::string_view::npos || close == 0) return false;
        // The time runs from after "(" (or the start) to the ","; to the end when the "," is missing or
        // comes before the "(". The level runs from after the "," to the ")", or to the end when the ","
        // comes after the ")"; without a "," there is no level text.
        const size_t timeStart = open == std::string_view::npos ? 0 : open + 1;
        const size_t timeEnd = comma == std::string_view::npos || comma < timeStart ? rest.size() : comma;
        std::string_view levelText;
        if (comma != std::string_view::npos) {
            const size_t levelEnd = comma < close ? close : rest.size();
            levelText = rest.substr(comma + 1, levelEnd - comma - 1);
        }
        const auto time =
            static_cast<float>(textnumber::readDecimal(rest.substr(timeStart, timeEnd - timeStart)));
        const auto level = static_cast<float>(textnumber::readDecimal(levelText));
        if (node < shapeNodeCount) shape.nodePoints[node] = {time * 10.0f, (10.0f - level) * 10.0f};
        rest = rest.substr(close + 1);
        if (rest.empty()) return true;
    }
}

}  // namespace nodetext
