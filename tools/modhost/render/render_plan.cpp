// Checking a render's options against the module's pins and input files.
#include "render_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "errors.h"

namespace {

// A pin the user may give a value: an input the audio object carries.
const PinInfo& settableInput(const PinTable& pins, const std::string& name, const std::string& option) {
    // The option name is passed along only to open the error texts, so the same check serves
    // --set, --input and --at.
    const PinInfo& pin = pins.resolve(name, option);
    if (!pin.isInput()) throw UsageError(option + ": " + describePinForMessage(pin) + " is an output");
    if (!pin.inAudioArray())
        throw UsageError(option + ": " + describePinForMessage(pin) +
                         " belongs to the GUI object; render drives the audio object only");
    return pin;
}

// The value, read with the pin's list or, where it declares none, its editor's; a list value outside the
// list is taken (the module reads any value) with one note a pin.
PinValue parsedOrThrow(const PinInfo& pin, const std::string& text, const std::string& option, EditorLists& lists,
                       RenderPlan& plan, std::set<int32_t>& noted) {
    const PinInfo listed = lists.withList(pin);
    ParsedPinValue parsed = parsePinValue(listed, text);
    if (!parsed.value) throw UsageError(option + ": " + parsed.problem);
    if (std::string note = outsideListNote(listed, *parsed.value); !note.empty() && noted.insert(pin.index).second)
        plan.notes.push_back(option + ": " + note);
    return *parsed.value;
}

// Each pin gets its value from one place: a second --set or --input for it is a mistake.
void claim(std::map<int32_t, std::string>& claimed, const PinInfo& pin, const std::string& option) {
    // The key is the resolved pin index, not the text the user typed. emplace leaves an existing
    // entry alone, so entry->second still names the earlier option: --set and then --input on one
    // pin reports "--input: ... is already given by --set".
    const auto [entry, added] = claimed.emplace(pin.index, option);
    if (!added)
        throw UsageError(option + ": " + describePinForMessage(pin) + " is already given by " +
                         entry->second);
}

}  // namespace

RenderPlan planRender(const RenderOptions& options, const PinTable& pins, EditorLists& lists) {
    RenderPlan plan;
    std::set<int32_t> noted;
    std::map<int32_t, std::string> claimed;
    std::map<int32_t, PinValue> setValues;
    for (const SetOption& set : options.sets) {
        const PinInfo& pin = settableInput(pins, set.pin, "--set");
        claim(claimed, pin, "--set");
        setValues[pin.index] = parsedOrThrow(pin, set.value, "--set", lists, plan, noted);
    }
    for (const InputOption& input : options.inputs) {
        const PinInfo& pin = settableInput(pins, input.pin, "--input");
        if (!pin.isAudio())
            throw UsageError("--input: " + describePinForMessage(pin) + " is not an audio pin");
        claim(claimed, pin, "--input");
        auto stream = std::make_unique<InputStream>(input.file, input.channel, options.blockSize);
        // Samples taken at another rate would play at another speed: that is never what is wanted.
        if (stream->sampleRate() != options.rate)
            throw UsageError("--input: '" + input.file + "' is at " + std::to_string(stream->sampleRate()) +
                             " Hz and the render at " + std::to_string(options.rate) + " Hz" +
                             (options.rateGiven ? " (--rate)" : " (the rate of the first input)") +
                             "; resample it (sox IN.wav -r " + std::to_string(options.rate) +
                             " OUT.wav) or render at its rate");
        plan.inputs.push_back({&pin, std::move(stream)});
    }
    for (const PinInfo& pin : pins.pins()) {
        if (!pin.isInput() || !pin.inAudioArray()) continue;
        const auto set = setValues.find(pin.index);
        if (set != setValues.end()) {
            plan.startValues.push_back({&pin, set->second});
            continue;
        }
        // A default that does not fit its kind starts at 0; info and validate say so, not every render.
        plan.startValues.push_back({&pin, *defaultPinValue(pin).value});
    }

    int32_t channels = 0;
    for (const PinInfo& pin : pins.pins()) channels += pin.inAudioArray() && pin.isAudio() && !pin.isInput();
    if (channels == 0) throw UsageError("the module has no audio output pin: there is nothing to render");

    if (options.length) {
        plan.length = *options.length;
    } else {
        for (const StreamedInput& input : plan.inputs)
            plan.length = std::max(plan.length, input.stream->frames());
        if (plan.length == 0) plan.length = options.rate;  // one second
    }
    if (plan.length > maxWavFrames(channels))
        throw UsageError("the render is too long for a WAV file: at most " +
                         std::to_string(maxWavFrames(channels)) + " samples with " +
                         std::to_string(channels) + " channels");

    for (const AtOption& at : options.ats) {
        if (at.sample >= plan.length)
            throw UsageError("--at: sample " + std::to_string(at.sample) +
                             " is past the end of the render (" + std::to_string(plan.length) + " samples)");
        if (at.message) {
            plan.changes.push_back({at.sample, nullptr, {}, at.message});
            continue;
        }
        const PinInfo& pin = settableInput(pins, at.pin, "--at");
        plan.changes.push_back({at.sample, &pin, parsedOrThrow(pin, at.value, "--at", lists, plan, noted), std::nullopt});
    }
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
                     [](const TimedChange& a, const TimedChange& b) { return a.sample < b.sample; });
    return plan;
}
