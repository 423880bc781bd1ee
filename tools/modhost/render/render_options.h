// The options of modhost render, checked for form and range but not yet against the module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio_format.h"
#include "plot_data.h"

struct InputOption {  // --input PIN=FILE[:CH]
    std::string pin;
    std::string file;
    int32_t channel = 0;
};

struct SetOption {  // --set PIN=VALUE
    std::string pin;
    std::string value;
};

// A data block for the audio object, as a GUI object sends it with MessageToAudio.
struct GuiMessage {
    uint32_t id = 0;   // four characters, the first in the lowest byte
    std::string data;  // the bytes sent: a text and its NUL, or nothing
};

struct AtOption {  // --at SAMPLE:PIN=VALUE, or --at SAMPLE:message=ID[:TEXT]
    int64_t sample = 0;
    std::string pin;
    std::string value;
    std::optional<GuiMessage> message;  // set for message=..., and then pin and value are empty
};

struct RenderOptions {
    std::string library;
    std::string output;
    std::string tracePath;  // empty: no trace
    int32_t rate = 44100;
    int32_t blockSize = 1024;
    std::optional<int64_t> length;        // from --length or --seconds
    std::optional<double> tempo = 120.0;  // nullopt with --no-tempo
    std::string filesFolder;              // --files: what PinFilePath resolves names against; empty: as given
    std::vector<InputOption> inputs;
    std::vector<SetOption> sets;
    std::vector<AtOption> ats;
    bool rateGiven = false;         // --rate given; else the rate follows the first input file
    std::optional<double> seconds;  // --seconds, turned into `length` at the render's rate
    std::string bits;               // --bits 16|24|32f; empty: the format's default
    AudioFormat format;             // the output's, from its extension and --bits
    bool json = false;              // --json: a summary on standard output
    std::string plotPath;           // --plot FILE.png; empty: no plot
    std::optional<XyPair> plotXy;   // --xy X,Y; else a named X/Y pair of outputs, if any
};

constexpr int32_t maxRate = 1000000;
constexpr int32_t maxBlockSize = 1 << 20;

// Raises UsageError for an unknown option, a missing LIB or -o, or a number out of range.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments);
// Sets the render's rate (when --rate was not given) and turns --seconds into a length at it.
void setRenderRate(RenderOptions& options, int32_t rate);
