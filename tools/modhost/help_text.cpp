// Help texts, kept in step with docs/modhost.md.
#include "help_text.h"

// Holds the general, info and render help as constant text and picks the text for a command by its
// name. `commandHelp` compares the name with one command after another and hands back a pointer to
// constant text, which the caller does not own and must not free. The gui, validate, plot and list
// texts are defined in other files and reached through help_text.h. That include also gives
// `generalHelp` external linkage: a namespace-scope const without an earlier extern declaration
// would be local to this file, and main.cpp could not link to it.
const char* const generalHelp =
    R"(modhost: a command-line host for module deliverables (shared libraries exporting
getModuleProperties and makeModule). It loads a library with dlopen and drives it
only through the plug-in ABI.

Usage:
  modhost info LIB [--json]          describe the module and its pins
  modhost render LIB -o OUT.wav ...  run the audio object and write its outputs
  modhost gui LIB [--script FILE]    open the editor, run a script, paint PNGs
  modhost validate LIB [options]     check the module against the ABI's promises
  modhost plot FILE -o OUT.png       draw an audio file's channels (and X/Y figure)
  modhost list [DIR...]              the modules found in DIR, MODHOST_PATH and
                                     beside modhost
  modhost help [COMMAND]             this text, or the help of one command
  modhost --version

LIB is a module's file, or its name as 'modhost list' finds it (Korvelle).

Exit status: 0 done, 1 failed while running (e.g. the output could not be
written), 2 bad arguments (nothing is written). See 'modhost help COMMAND'.
)";

namespace {

const char* const infoHelp =
    R"(Usage: modhost info LIB [--json]

Shows the module's description (name, identifier, about text, flags, SDK
version), which object kinds makeModule answers (1 audio, 2 GUI), and every pin
as DescribePin gives it: index, position in the audio object's pin array (pos;
'-' for a pin of the GUI object), name, direction, kind, flags, default text and
list text. Texts are quoted; '-' marks an empty one.

Options:
  --json   one JSON object instead:
           {"name", "identifier", "about", "flags", "sdkVersion", "kinds": [1, 2],
            "pins": [{"index", "name", "direction", "kind", "default", "list",
                      "flags"}]}
           with null for a text the module leaves empty; flags are numbers.
)";

// Defaults and ranges are plain words here, not taken from constants, so a changed limit has to be
// carried over by hand. Two of the rules in numbers: `--at 90000:message=save:take1.qvw` sends 10
// bytes, nine for the name and one for its NUL, and `--seconds 0.5` at 44100 Hz renders 22050
// samples. The marker NaN lets a sample the module skipped be told from one it wrote as 0, which
// filling with zeros could not do.
const char* const renderHelp =
    R"(Usage: modhost render LIB -o OUT.wav [options]

Makes the audio object, writes every input pin's starting value, sets rate and
block size, activates it, sends one pin-state event per input pin in pin order
(state 2 for a streamed input, 1 otherwise) and runs it block by block. Every
audio output pin becomes one channel, in pin order, of the output file.

Options:
  -o, --output FILE        the sound file to write (required): .wav (or no
                           extension), .flac, .aif or .aiff; '-' writes a WAV
                           to standard output (for a pipe into sox)
  --bits 16|24|32f         sample format: 32-bit float by default (24 for FLAC,
                           which holds no floats); 16 and 24 clip at full scale
  --rate HZ                sample rate, 1 to 1000000 (the rate of the first
                           --input file, else 44100); an input at another rate
                           is refused
  --block N                block size, 1 to 1048576 (1024)
  --length N               samples to render
  --seconds S              seconds to render (rounded to the nearest sample)
                           default: the longest input file, else one second
  --input PIN=FILE[:CH]    stream channel CH (from 0; default 0) of an audio
                           file into an audio input; 0 after the file's end.
                           FILE '-' is standard input, read whole (several
                           --input may take channels of it)
  --set PIN=VALUE          an input's starting value instead of its default
                           text: a number for audio (held constant), float, int
                           and bool (0, 1, true, false) pins; a number or a
                           label of the list text for list pins; any text for
                           text pins
  --at SAMPLE:PIN=VALUE    change an input on exactly that sample (the block is
                           split there, a pin-state event with state 1 follows);
                           may repeat; on a streamed input it ends the stream
  --at SAMPLE:message=ID[:TEXT]
                           send the audio object a data block on that sample, as
                           its GUI object would (MessageFromGui): ID is four
                           characters, the data TEXT and its NUL (length + 1
                           bytes), or none without ':TEXT'. E.g. save a pattern:
                           --at 90000:message=save:take1.qvw
  --files DIR              folder against which PinFilePath resolves a relative
                           file name held by a pin (default: the current folder)
  --tempo BPM              tempo of the time-information answer (120)
  --no-tempo               answer the time-information request with null
  --trace FILE             write one line per call between modhost and the
                           module (see docs/modhost.md for the format)
  --plot FILE.png          also draw the outputs over time (as 'modhost plot'),
                           each named after its pin; Miravent's X Out and Y Out
                           make the X/Y figure as well
  --xy X,Y                 with --plot: draw output channel X against Y
  --json                   print a summary when done: samples, the peak of
                           each output, suspension, process and module calls

PIN is a declared name (exact, or the one name that matches ignoring case) or
a declaration index as 'modhost info' lists it.

Before each call every output sample is set to a marker NaN. A sample the
module leaves unwritten repeats the last value it wrote to that output (0
before any); the trace reports unwritten samples of outputs not announced
constant. A module that sends AllowSuspend while no input streams is not called
again until the next pin event or message; its outputs hold their last values.

render makes no GUI object: data blocks the audio object sends to it
(MessageToGui) appear in the trace, with their text when they hold one.
)";

}  // namespace

// main.cpp comes here both for `modhost help render` and for `modhost render --help`. A command
// added to `dispatch` needs its line here as well, or asking for its help ends in a usage error
// although the command runs.
const char* commandHelp(const std::string& command) {
    if (command == "info") return infoHelp;
    if (command == "render") return renderHelp;
    if (command == "gui") return guiHelp;
    if (command == "validate") return validateHelp;
    if (command == "plot") return plotHelp;
    if (command == "list") return listHelp;
    // `help` has no text of its own, so `modhost help help` prints the same as `modhost help`.
    if (command == "help") return generalHelp;
    // The comparison is exact and case-sensitive: `Render` ends here, and `showHelp` turns the
    // null into a UsageError naming the topic.
    return nullptr;
}
