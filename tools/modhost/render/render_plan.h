// A render checked against the module: every pin named, every value parsed, every input file open,
// the length fixed. Building it raises UsageError for anything the run could not do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_file.h"
#include "editor_lists.h"
#include "pin_table.h"
#include "pin_values.h"
#include "render_options.h"

struct StartValue {
    const PinInfo* pin;
    PinValue value;
};

struct TimedChange {
    int64_t sample;
    const PinInfo* pin;  // null for a message
    PinValue value;
    std::optional<GuiMessage> message;  // --at SAMPLE:message=...: a MessageFromGui instead of a pin change
};

struct StreamedInput {
    const PinInfo* pin;
    std::unique_ptr<InputStream> stream;
    bool active = true;  // a --at on the pin ends the stream: the pin then holds a constant
};

struct RenderPlan {
    std::vector<StartValue> startValues;  // every input pin of the audio object, in pin order
    std::vector<StreamedInput> inputs;    // in the order given
    std::vector<TimedChange> changes;     // by sample, same-sample changes in the order given
    int64_t length = 0;
    std::vector<std::string> notes;  // said once on stderr; not errors
};

// `pins` must outlive the plan: it points into it. List values are read with `lists`.
RenderPlan planRender(const RenderOptions& options, const PinTable& pins, EditorLists& lists);
