// modhost gui: both objects of one instance, the editor opened and driven by a script; PNG pictures of
// its panel and a WAV of the audio object, all checked first and written only when the run is complete.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "audio_file.h"
#include "commands.h"
#include "errors.h"
#include "folder_checks.h"
#include "gui_console.h"
#include "gui_dialogs.h"
#include "gui_events.h"
#include "gui_host.h"
#include "gui_options.h"
#include "gui_script.h"
#include "gui_window.h"
#include "host_instance.h"
#include "library.h"
#include "number_text.h"
#include "output_file.h"
#include "panel_canvas.h"
#include "trace.h"
#include "wide_text.h"

namespace {

std::vector<ScriptEvent> loadScript(const GuiOptions& options, const PinTable& pins, EditorLists& lists) {
    if (options.scriptPath.empty()) return {};
    if (options.scriptPath == "-") return readScript(std::cin, "(standard input)", pins, &lists);
    refuseFolder(options.scriptPath, "the script");
    std::ifstream in(pathOf(options.scriptPath));
    if (!in) throw UsageError("cannot read the script '" + options.scriptPath + "'");
    return readScript(in, options.scriptPath, pins, &lists);
}

struct StartValue {
    const PinInfo* pin;
    PinValue value;
};

std::vector<StartValue> checkSets(const GuiOptions& options, const PinTable& pins, EditorLists& lists) {
    std::vector<StartValue> sets;
    for (const SetOption& set : options.sets) {
        const PinInfo& pin = pins.resolve(set.pin, "--set");
        if (!pin.isInput()) throw UsageError("--set: " + describePinForMessage(pin) + " is an output");
        for (const StartValue& earlier : sets)
            if (earlier.pin == &pin)
                throw UsageError("--set: " + describePinForMessage(pin) + " is given twice");
        const PinInfo listed = lists.withList(pin);
        const ParsedPinValue parsed = parsePinValue(listed, set.value);
        if (!parsed.value) throw UsageError("--set: " + parsed.problem);
        if (std::string note = outsideListNote(listed, *parsed.value); !note.empty())
            std::cerr << "modhost: note: --set: " << note << '\n';
        sets.push_back({&pin, *parsed.value});
    }
    return sets;
}

// The session writes its pictures as PNG and its sound as float WAV, whatever the names say: a name
// that promises another format is refused, as plot and render refuse formats they do not write.
void requireEnding(const std::string& where, const std::string& path, const std::string& ending,
                   const std::string& what) {
    const std::string tail =
        lowered(path.size() >= ending.size() ? path.substr(path.size() - ending.size()) : "");
    if (tail != ending)
        throw UsageError(where + "'" + path + "' does not end in " + ending + " (" + what + ")");
}

// What an event needs beyond its own line: -o for a render, files that are no folders, outputs for a take.
void checkEvent(const ScriptEvent& event, const std::string& source, const GuiOptions& options,
                const HostInstance& audio) {
    const std::string where = source + " line " + std::to_string(event.line) + ": ";
    if (event.kind == ScriptEvent::Kind::render && options.output.empty())
        throw UsageError(where + "'render' needs -o OUT.wav");
    if (event.kind == ScriptEvent::Kind::paint) {
        refuseFolder(event.file, "the picture");
        requireEnding(where, event.file, ".png", "pictures are PNG");
    }
    if (event.kind == ScriptEvent::Kind::take) {
        if (audio.audioOutputs().empty()) throw UsageError(where + "the module has no audio output to take");
        refuseFolder(event.file.empty() ? options.takePath : event.file, "the take");
        if (!event.file.empty()) requireEnding(where, event.file, ".wav", "takes are WAV files");
    }
}

void checkOutputs(const GuiOptions& options, const std::string& scriptName,
                  const std::vector<ScriptEvent>& script, const HostInstance& audio) {
    for (const ScriptEvent& event : script) checkEvent(event, "script " + scriptName, options, audio);
    requireEnding("--take: ", options.takePath, ".wav", "takes are WAV files");
    if (!options.output.empty()) {
        refuseFolder(options.output, "the output");
        requireEnding("-o: ", options.output, ".wav", "the session's sound is a WAV file");
        if (audio.audioOutputs().empty())
            throw UsageError("the module has no audio output to write to '" + options.output + "'");
    }
    if (!options.tracePath.empty()) refuseFolder(options.tracePath, "the trace file");
    if (!options.filesFolder.empty()) requireFolder(options.filesFolder, "--files");
}

std::string windowIdText(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The window's title: the module's file name.
[[maybe_unused]] std::string windowTitle(const Library& library) {
    const std::string& path = library.path();
    return path.substr(path.find_last_of('/') + 1) + " - modhost";
}

// Declared first in the command, so that it runs after every canvas is gone.
struct FontCachesRelease {
    ~FontCachesRelease() { PanelCanvas::releaseSharedCaches(); }
};

}  // namespace

int runGuiCommand(const std::vector<std::string>& arguments) {
    const FontCachesRelease fontCachesRelease;
    const GuiOptions options = parseGuiOptions(arguments);
    const Library library(options.library);
    library.describe();
    Trace trace;
    if (!options.tracePath.empty()) trace.enable();
    HostInstance audio(library, trace);
    EditorLists lists(library);
    const std::vector<ScriptEvent> script = loadScript(options, audio.pins(), lists);
    const std::vector<StartValue> sets = checkSets(options, audio.pins(), lists);
    checkOutputs(options, options.scriptPath == "-" ? "(standard input)" : options.scriptPath, script, audio);
    // A window session needs its display before anything is written.
    std::optional<X11Display> display;
    if (options.window) display.emplace(options.display);
    if (display && options.parentWindow != 0 && !display->windowExists(options.parentWindow))
        throw UsageError("--parent: there is no window " + windowIdText(options.parentWindow) +
                         " on the display");
    // In a window session standard input is the console, unless the script came from it.
    std::optional<ConsoleReader> console;
    if (options.window && options.scriptPath != "-") console.emplace(STDIN_FILENO);
    // Dialogs without a scripted answer ask on the terminal, unless the script itself came from there.
    const bool interactive = isatty(STDIN_FILENO) != 0 && options.scriptPath != "-";
    audio.setFilesFolder(options.filesFolder);
    GuiDialogs dialogs(audio, trace, options.filesFolder, interactive);
    if (console) dialogs.setLineSource([&console](std::string& line) { return console->readLine(line); });
    GuiHost gui(library, audio, trace, options.width, options.height);
    gui.setDialogs(&dialogs);
    // A window opens at the size the GUI object asked for, unless --size gives one.
    if (options.window && !options.sizeGiven && gui.sizeRequested())
        gui.resize(gui.requestedWidth(), gui.requestedHeight());

    // Everything is checked: from here on a failure is a run failure, and nothing half-written stays.
    std::optional<OutputFile> wavFile;
    std::unique_ptr<WavWriter> wav;
    if (!options.output.empty()) {
        wavFile.emplace(options.output);
        wav = std::make_unique<WavWriter>(*wavFile, static_cast<int32_t>(audio.audioOutputs().size()),
                                          options.rate);
    }
    std::optional<OutputFile> traceFile;
    if (!options.tracePath.empty()) {
        traceFile.emplace(options.tracePath);
        trace.attach(&*traceFile);
    }

    // Every pin starts from its default or --set value; the audio object gets those it carries.
    for (const StartValue& set : sets) gui.setStartValue(*set.pin, set.value);
    for (const PinInfo& pin : audio.pins().pins())
        if (pin.inAudioArray() && pin.isInput()) audio.setValue(pin, gui.storedValue(pin));
    audio.setRate(static_cast<float>(options.rate));
    audio.setTempo(options.tempo);
    audio.setBlockSize(options.blockSize);
    audio.activate();
    gui.deliverAudioMessages();
    for (const PinInfo& pin : audio.pins().pins())
        if (pin.inAudioArray() && pin.isInput()) audio.sendPinState(pin, SE_STATE_ONE_OFF);
    gui.deliverAudioMessages();
    gui.open(options.restore);

    GuiEventRunner events(gui, audio, dialogs, options, wav.get());
    for (const ScriptEvent& event : script) {
        if (events.closed()) break;
        events.run(event);
        trace.flushIfLarge();
    }
    std::cout.flush();
    bool displayLost = false;
#if !defined(_WIN32)
    if (display && !events.closed()) {
        WindowSession session(
            *display, gui, audio, events, trace, console ? &*console : nullptr,
            [&](const ScriptEvent& event) { checkEvent(event, "console", options, audio); });
        dialogs.setChooser([&session](const FileChoice& choice) { return session.chooseFile(choice); });
        dialogs.setBoxShower([&session](const std::string& caption, const std::string& text) {
            session.showBox(caption, text);
        });
        session.run(windowTitle(library), options.parentWindow, options.scale);
        dialogs.setChooser(nullptr);
        dialogs.setBoxShower(nullptr);
        displayLost = display->lost();
        if (displayLost) std::cerr << "modhost: the X display went away; the session ends\n";
    }
#endif
    dialogs.noteUnusedAnswers();

    std::vector<std::unique_ptr<OutputFile>> pictureFiles;
    for (const auto& [name, bytes] : events.pictures()) {
        pictureFiles.push_back(std::make_unique<OutputFile>(name));
        pictureFiles.back()->write(bytes.data(), bytes.size());
    }
    gui.dispose();
    audio.dispose();
    if (wav) wav->finish();
    trace.flush();
    if (wavFile) wavFile->commit();
    for (auto& file : pictureFiles) file->commit();
    if (traceFile) traceFile->commit();
    // What the session made is written all the same; the status says it did not end as asked.
    return displayLost ? exitRunFailure : 0;
}
