// A module's pins as DescribePin gives them, with their positions in the audio object's pin array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "list_text.h"
#include "se_abi.h"

namespace lv2adapter {

struct ModulePin {
    int32_t index = 0;      // declaration index
    int32_t position = -1;  // in the audio object's pin array; -1 for a pin of the GUI object alone
    int32_t direction = SE_DIR_IN;
    int32_t kind = SE_KIND_AUDIO;
    int32_t flags = 0;
    void* variable = nullptr;  // where the value goes (the audio object's, valid while it lives)
    std::string name;
    std::string defaultText;
    std::string listText;

    bool isInput() const { return direction == SE_DIR_IN; }
    bool isAudio() const { return kind == SE_KIND_AUDIO; }
    bool inAudioArray() const { return position >= 0; }
};

using ListLabel = ListEntry<int32_t>;

// DescribePin for index 0, 1, ... until the object answers 0 (PinTable::describe), as a plug-in keeps them.
std::vector<ModulePin> describePins(SEPlug* plug);
// "No,Yes" (values by position) or "label=value" pairs, which may be mixed.
std::vector<ListLabel> listLabels(const std::string& listText);
// A pin's default text read for its kind: a number, a list label or value, "1"/"true" for a bool; an
// empty text or one that does not fit reads as 0.
double defaultNumber(const ModulePin& pin);

}  // namespace lv2adapter
