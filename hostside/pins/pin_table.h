// The pins an audio object declares, with their positions in its pin array and lookup by name or index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "se_abi.h"

struct PinInfo {
    int32_t index = 0;      // declaration index, as DescribePin numbers it
    int32_t position = -1;  // position in the audio object's pin array; -1 for a pin of the GUI object
    SEPinDeclaration declaration{};  // as the module filled it; its text pointers only while the object lives
    std::string name;                // copies of the module's texts; empty for a null text
    std::string defaultText;
    std::string listText;

    bool isInput() const { return declaration.direction == SE_DIR_IN; }
    bool isAudio() const { return declaration.kind == SE_KIND_AUDIO; }
    bool inAudioArray() const { return position >= 0; }
};

class PinTable {
public:
    // Asks DescribePin for index 0, 1, ... until the object answers 0.
    static PinTable describe(SEPlug* plug);

    const std::vector<PinInfo>& pins() const { return pins_; }
    int32_t declarationCount() const { return static_cast<int32_t>(pins_.size()); }
    int32_t positionCount() const { return positionCount_; }
    // The pin at array position `position`, or null.
    const PinInfo* atPosition(int32_t position) const;
    // A declared name (exact, else the one name that matches ignoring case) or a declaration index.
    // Raises UsageError naming `what` (the option) when nothing matches.
    const PinInfo& resolve(std::string_view pin, std::string_view what) const;

private:
    std::vector<PinInfo> pins_;
    std::vector<int32_t> indexOfPosition_;
    int32_t positionCount_ = 0;
};

// "list", "text", "bool", "audio", "float", "int", or "kind N" for a number the host does not know.
std::string pinKindName(int32_t kind);
// "in" or "out" ("direction N" for anything else).
std::string pinDirectionName(int32_t direction);
// How a pin is named in messages: pin 2 'Level'.
std::string describePinForMessage(const PinInfo& pin);
