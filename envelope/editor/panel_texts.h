// The texts the editor draws on its panel: level labels, the status line and the drag readout.
#pragma once

#include <cstdint>
#include <string>

namespace paneltext {

// "%3.0f" of the level: "  0", " 10".
std::string levelLabel(int level);

// "STAGES: %c  SUS: %c  MOD: %c" from the settings. A setting outside what the lists reach shows '!'.
std::string statusLine(int32_t endSeg, int32_t sustainSeg, int32_t modulatedSeg);

// "LVL=%4.1f  SEG=%4.Nf ms  ENV=%4.0f ms" with N 0 up to zoom 5, 1 up to zoom 50, 2 above.
std::string readout(double level, double segmentMs, double envelopeMs, float zoom);

}  // namespace paneltext
