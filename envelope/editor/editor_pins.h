// The declaration indexes of Korvelle's pins as the editor addresses them (GUI pins number every pin).
#pragma once

#include <cstdint>

namespace editorpin {

constexpr int32_t modulatedSeg = 2;
constexpr int32_t modulationType = 3;
constexpr int32_t sustainSeg = 4;
constexpr int32_t endSeg = 5;
constexpr int32_t invert = 6;
constexpr int32_t ampMod = 7;
constexpr int32_t envParams = 9;
constexpr int32_t nodes = 10;
constexpr int32_t horizZoom = 11;
constexpr int32_t horizScrollOffset = 12;
constexpr int32_t load = 13;
constexpr int32_t save = 14;
constexpr int32_t fileName = 15;
constexpr int32_t backgroundRgb = 16;
constexpr int32_t textRgb = 17;
constexpr int32_t lineRgb = 18;
constexpr int32_t nodeRgb = 19;

}  // namespace editorpin
