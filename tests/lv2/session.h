// One session played twice: through an LV2 plug-in in the lilv test host, run by run as a DAW does, and
// through modhost render on the module's own library. The two renders are compared sample for sample.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lilv_host.h"

struct Session {
    std::string uri;      // the plug-in
    std::string library;  // the module's shared library, for modhost
    double rate = 44100.0;
    int32_t block = 1024;  // the module's block: the plug-in's maximum block length and modhost's --block
    int64_t length = 0;
    std::vector<uint32_t> runSizes = {1024};              // cycled; a run is also cut where a control changes
    std::map<std::string, std::vector<float>> streams;    // audio inputs by pin name
    std::vector<std::pair<std::string, float>> controls;  // control ports' starting values by pin name
    struct Change {
        int64_t sample;
        std::string pin;
        float value;
    };
    std::vector<Change> changes;  // control changes (on run boundaries)
    struct Midi {
        int64_t sample;
        std::vector<uint8_t> bytes;
    };
    std::vector<Midi> midi;  // for the plug-in only
    struct IntParameter {
        int64_t sample;
        std::string key;  // the parameter's URI
        int32_t value;
    };
    std::vector<IntParameter> parameters;  // patch:Set, for the plug-in only
    std::vector<std::pair<std::string, std::string>>
        texts;                                // modhost --set of pins the plug-in keeps in state
    std::optional<double> tempo;              // sent at sample 0; modhost --tempo
    std::vector<std::string> modhostOptions;  // more options for modhost alone
};

struct Render {
    std::vector<std::vector<float>> channels;  // the outputs in pin order
    uint64_t allocations = 0;
    uint64_t locks = 0;
    std::string log;
};

// The plug-in's render through an instance the caller made (so that it may set state first).
Render renderPlugin(const Session& session, LilvHost& host);
// modhost render of the same session, in `folder`.
Render renderModhost(const Session& session, const std::string& folder);
// Empty when equal; else where and how the two differ.
std::string compareRenders(const Render& plugin, const Render& reference);
// Deterministic noise in [low, high).
std::vector<float> noise(int64_t length, float low, float high, uint32_t seed);
