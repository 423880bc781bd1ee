// The two texts the editor builds from its shape, "nodes" and "EnvParams", and the reader of "nodes".
#pragma once

#include <string>
#include <string_view>

#include "envelope_shape.h"

namespace nodetext {

// The text an empty "nodes" pin stands for: nine nodes one unit (100 ms) apart at level 0.
constexpr std::string_view defaultNodes =
    "(0.0,0.0)(1.0,0.0)(2.0,0.0)(3.0,0.0)(4.0,0.0)(5.0,0.0)(6.0,0.0)(7.0,0.0)(8.0,0.0)";

// Nine items "(t,v)", t = x * 0.1 in units of 100 ms and v = 10 - y * 0.1, each as "%3.5f".
std::string buildNodes(const EnvelopeShape& shape);

// Sixteen comma-ended fields, level and second value of stages 0 to 7, at `sampleRate`; stores each
// stage's level and increment into shape.stageLevels and shape.stageRates.
std::string buildEnvParams(EnvelopeShape& shape, float sampleRate);

// Reads "(t,v)" items into nodes 0 to 8 (an empty text reads as defaultNodes). True when the text was
// read to its end, which is when the caller rebuilds "EnvParams"; nodes read before a cut keep their values.
bool parseNodes(std::string_view text, EnvelopeShape& shape);

}  // namespace nodetext
