// The lists a module's editor gives its pins when it opens (SetPinList), for pins the audio object
// declares without one: Korvelle's "Sustain Seg" and "End Seg" get their labels ("None") only there.
// Learnt once, on a GUI object opened beside an audio object of its own that is never run, so the
// values the editor writes as it opens change nothing of the caller's instance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library.h"
#include "pin_table.h"

class EditorLists {
public:
    explicit EditorLists(const Library& library) : library_(library) {}

    // The pin's list: the one it declares, else the one its editor gives it (empty for none).
    const std::string& listOf(const PinInfo& pin);
    // The pin with that list in place of its declared one.
    PinInfo withList(const PinInfo& pin);

private:
    const Library& library_;
    std::optional<std::vector<std::string>> lists_;  // by declaration index, once learnt
};
