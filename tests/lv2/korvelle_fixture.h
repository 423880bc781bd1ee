// A Korvelle shape for the tests, and the modhost texts that give the audio object the same shape.
#pragma once

#include <cstring>
#include <string>

#include "lilv_host.h"
#include "session.h"

namespace korvelle {

inline const char* uri = "https://quorvanta.example/lv2/korvelle";

inline std::string key(const char* name) {
    return std::string(uri) + "#" + name;
}

inline std::string integer(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Attack, decay, sustain at stage 2, release in two stages.
inline const char* shapeNodes =
    "(0.00000,0.00000)(0.20000,10.00000)(0.80000,6.00000)(1.20000,6.00000)(2.00000,2.00000)"
    "(2.50000,0.00000)(3.00000,0.00000)(3.50000,0.00000)(4.00000,0.00000)";

inline LilvHost::StateValues shapeState() {
    return {{key("nodes"), {LV2_ATOM__String, std::string(shapeNodes) + '\0'}},
            {key("sustain_seg"), {LV2_ATOM__Int, integer(2)}},
            {key("end_seg"), {LV2_ATOM__Int, integer(4)}},
            {key("modulated_seg"), {LV2_ATOM__Int, integer(1)}}};
}

// A stage setting of shapeState().
inline int32_t shapeValue(const char* name) {
    int32_t v = 0;
    std::memcpy(&v, shapeState().at(key(name)).second.data(), sizeof v);
    return v;
}

// The stage text and settings the plug-in holds now, as modhost --set values.
inline std::vector<std::pair<std::string, std::string>> modhostTexts(LilvHost& host) {
    const LilvHost::StateValues state = host.saveState();
    auto number = [&](const char* name) {
        int32_t v = 0;
        const std::string& bytes = state.at(key(name)).second;
        if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
        return std::to_string(v);
    };
    return {{"EnvParams", state.at(key("envparams")).second.c_str()},
            {"Sustain Seg", number("sustain_seg")},
            {"End Seg", number("end_seg")},
            {"Modulated Seg", number("modulated_seg")}};
}

}  // namespace korvelle
