// Playing a session through the plug-in and through modhost.
#include "session.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "modhost_run.h"
#include "port_layout.h"
#include "wav_files.h"

namespace {

// std::to_chars without a precision writes the shortest text that reads back as the same float, so
// values lose nothing on modhost's command line: 0.1f becomes "0.1". It adds no terminating NUL,
// so the string is cut at result.ptr.
std::string text(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string symbol(const std::string& pin) {
    return lv2adapter::symbolOf(pin);
}

}  // namespace

// A linear congruential generator, so the same seed gives the same samples on each call. Only the
// upper 24 bits are used: the low bits of such a generator repeat quickly, and 24 bits fit a float
// exactly. With low -1 and high 1, a shifted state of 8388608 gives 0.
std::vector<float> noise(int64_t length, float low, float high, uint32_t seed) {
    std::vector<float> samples(static_cast<size_t>(length));
    uint32_t state = seed * 2654435761u + 1;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
    return samples;
}

Render renderPlugin(const Session& session, LilvHost& host) {
    // Starting values go in before the loop, so a change at sample 0 overrides them.
    for (const auto& [pin, value] : session.controls) host.setControl(symbol(pin), value);
    std::vector<Session::Change> changes = session.changes;
    // The stable sort keeps changes at the same sample in their listed order, so the last one
    // listed wins.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Session::Change& a, const Session::Change& b) { return a.sample < b.sample; });
    size_t nextChange = 0, nextMidi = 0, runIndex = 0;
    for (int64_t at = 0; at < session.length;) {
        for (; nextChange < changes.size() && changes[nextChange].sample <= at; ++nextChange)
            host.setControl(symbol(changes[nextChange].pin), changes[nextChange].value);
        // The size index moves on even when a run is cut. With sizes 300 and 1024 and changes at
        // 500 and 800, the runs are 0 to 300, 300 to 500, 500 to 800 and 800 to 1824. The list
        // must not be empty, since its size is the divisor.
        int64_t end =
            std::min<int64_t>(session.length, at + session.runSizes[runIndex++ % session.runSizes.size()]);
        // Changes up to `at` are already applied, so the next one lies after it and the cut cannot
        // make an empty run.
        if (nextChange < changes.size()) end = std::min(end, changes[nextChange].sample);
        if (at == 0 && session.tempo) host.addTempo(0, *session.tempo);
        // The whole list is searched for each run, so it needs no order. The half-open range gives
        // a parameter on a boundary to the later run, at offset 0.
        for (const Session::IntParameter& p : session.parameters)
            if (p.sample >= at && p.sample < end)
                host.addPatchSetInt(static_cast<uint32_t>(p.sample - at), p.key, p.value);
        // Unlike the changes, MIDI is not sorted here: the index only moves forward, so the events
        // must already be in sample order.
        for (; nextMidi < session.midi.size() && session.midi[nextMidi].sample < end; ++nextMidi)
            host.addMidi(static_cast<uint32_t>(session.midi[nextMidi].sample - at),
                         session.midi[nextMidi].bytes);
        std::map<std::string, const float*> inputs;
        // Only a pointer is handed over, so each stream needs at least session.length samples.
        for (const auto& [pin, samples] : session.streams) inputs[symbol(pin)] = samples.data() + at;
        host.run(static_cast<uint32_t>(end - at), inputs);
        at = end;
    }
    Render render;
    for (const std::string& output : host.outputSymbols()) render.channels.push_back(host.output(output));
    render.allocations = host.allocations();
    render.locks = host.locks();
    render.log = host.logText();
    return render;
}

Render renderModhost(const Session& session, const std::string& folder) {
    std::vector<std::string> arguments = {"render",   session.library,
                                          "-o",       "out.wav",
                                          "--rate",   std::to_string(static_cast<int>(session.rate)),
                                          "--block",  std::to_string(session.block),
                                          "--length", std::to_string(session.length)};
    int n = 0;
    for (const auto& [pin, samples] : session.streams) {
        const std::string file = "in" + std::to_string(n++) + ".wav";
        // The file is written into the folder but named without it in the arguments, so modhost
        // has to run there. Numbers follow the map's order: "X In" becomes in0.wav and "Y In"
        // in1.wav.
        writeWav(folder + "/" + file, static_cast<int32_t>(session.rate), {samples});
        arguments.push_back("--input");
        arguments.push_back(pin + "=" + file);
    }
    for (const auto& [pin, value] : session.controls) {
        arguments.push_back("--set");
        arguments.push_back(pin + "=" + text(value));
    }
    for (const auto& [pin, value] : session.texts) {
        arguments.push_back("--set");
        arguments.push_back(pin + "=" + value);
    }
    for (const Session::Change& change : session.changes) {
        arguments.push_back("--at");
        arguments.push_back(std::to_string(change.sample) + ":" + change.pin + "=" + text(change.value));
    }
    if (session.tempo) {
        arguments.push_back("--tempo");
        arguments.push_back(text(static_cast<float>(*session.tempo)));
    }
    arguments.insert(arguments.end(), session.modhostOptions.begin(), session.modhostOptions.end());
    Render render;
    const ModhostResult result = runModhost(arguments, folder);
    render.log = result.err;
    // Channels stay empty after a failure, which compareRenders reports together with the log.
    // Reading on could pick up an out.wav left by an earlier render in the same folder.
    if (result.status != 0) return render;
    render.channels = readWav(folder + "/out.wav").channels;
    return render;
}

std::string compareRenders(const Render& plugin, const Render& reference) {
    // Checked first, so that two empty renders do not count as equal.
    if (reference.channels.empty()) return "modhost rendered nothing: " + reference.log;
    if (plugin.channels.size() != reference.channels.size())
        return std::to_string(plugin.channels.size()) + " channels against modhost's " +
               std::to_string(reference.channels.size());
    for (size_t c = 0; c < plugin.channels.size(); ++c) {
        const std::vector<float>& a = plugin.channels[c];
        const std::vector<float>& b = reference.channels[c];
        if (a.size() != b.size())
            return "channel " + std::to_string(c) + ": " + std::to_string(a.size()) + " samples against " +
                   std::to_string(b.size());
        // Compares bits, not values: 0 and -0 differ, while a NaN equals one with the same bits.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
                return "channel " + std::to_string(c) + " sample " + std::to_string(i) + ": " + text(a[i]) +
                       " against modhost's " + text(b[i]);
    }
    return {};
}
