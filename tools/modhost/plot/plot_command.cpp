// modhost plot: any audio file libsndfile reads, drawn as a PNG.
#include <sndfile.h>
#include <sys/stat.h>

#include <vector>

#include "command_line.h"
#include "commands.h"
#include "errors.h"
#include "folder_checks.h"
#include "plot_file.h"
#include "plot_options.h"
#include "standard_input_audio.h"

namespace {

// Turns an audio file or standard input into a PNG, checking as much as possible before any sample
// is read. Options come first, then the sound is opened and its channel count is held against the
// names and the X/Y pair. The layout must exist before PlotData, which needs the time axis's width
// to know how many columns to gather. Samples then stream through in blocks, and commit() comes
// last, so an error on the way leaves no half-made picture under the output's name.
const std::vector<OptionSpec> plotSpecs = {{"-o", true},     {"--output", true}, {"--xy", true},
                                           {"--size", true}, {"--title", true},  {"--names", true}};

// Empty or unset means the option was not given: an empty title is replaced by plotTitle(), empty
// names by "channel 0" and so on, and an unset `xy` lets namedXyPair() look for a pair.
struct PlotOptions {
    std::string input, output, title;
    std::optional<XyPair> xy;
    PlotSize size;
    std::vector<std::string> names;  // --names: one per channel
};

// Keeps empty pieces, so the result has one name more than the list has commas: "A,,B" gives "A",
// "" and "B", and an empty list gives one empty name. runPlotCommand() compares that count with
// the channels.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    for (size_t start = 0;;) {
        const size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The piece just added ran to the end of the list; this is the loop's only way out.
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

PlotOptions parsePlotOptions(const std::vector<std::string>& arguments) {
    const ParsedCommandLine command = parseCommandLine(arguments, plotSpecs, "plot");
    PlotOptions options;
    for (const ParsedOption& option : command.options) {
        if (option.name == "-o" || option.name == "--output")
            options.output = option.value;
        else if (option.name == "--xy")
            options.xy = parseXyOption(option.name, option.value);
        else if (option.name == "--size")
            options.size = parsePlotSize(option.name, option.value);
        else if (option.name == "--title")
            options.title = option.value;
        else if (option.name == "--names")
            options.names = splitNames(option.value);
    }
    if (command.positionals.empty())
        throw UsageError("plot: name the audio file (modhost plot FILE -o OUT.png)");
    if (command.positionals.size() > 1)
        throw UsageError("plot: one audio file only, got '" + command.positionals[1] + "' too");
    options.input = command.positionals.front();
    // The output's name is checked before the audio is opened, so a mistake in it shows at once
    // and not after a long file was read.
    if (options.output.empty()) throw UsageError("plot: name the picture with -o OUT.png");
    requirePngName("-o", options.output);
    refuseFolder(options.output, "the output");
    return options;
}

// The file to plot; "-" is standard input, read whole, as render's --input PIN=- reads it.
class SoundFile {
public:
    // Either leaves `file_` open or throws. A constructor that throws runs no destructor, so
    // sf_close() never gets the null of a failed open.
    explicit SoundFile(const std::string& path) {
        if (path == "-") {
            file_ = standardInput_.open(info_);
            // A failed open leaves no handle to ask, so sf_strerror() gets null and reports the
            // error of the open itself.
            if (file_ == nullptr)
                throw UsageError(std::string("cannot read audio from standard input: ") + sf_strerror(nullptr));
            return;
        }
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) throw UsageError("audio file '" + path + "' does not exist");
        // stat() follows symbolic links, so a link to a regular file passes, while a folder, FIFO
        // or device is refused here.
        if (!S_ISREG(status.st_mode)) throw UsageError("audio file '" + path + "' is not a file");
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
        if (file_ == nullptr)
            throw UsageError("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
    }
    // The body runs before the members are destroyed, so `file_` is closed while the
    // `standardInput_` it may read from still exists.
    ~SoundFile() { sf_close(file_); }
    // A copy would close the same handle a second time.
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    const SF_INFO& info() const { return info_; }
    SNDFILE* get() { return file_; }

private:
    StandardInputFile standardInput_;  // what file_ reads for "-"
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

}  // namespace

int runPlotCommand(const std::vector<std::string>& arguments) {
    const PlotOptions options = parsePlotOptions(arguments);
    SoundFile sound(options.input);
    const SF_INFO& info = sound.info();
    if (info.frames <= 0)
        throw UsageError("audio file '" + options.input + "' holds no samples: there is nothing to plot");
    if (info.channels > maxPlotChannels)
        throw UsageError("audio file '" + options.input + "' has " + std::to_string(info.channels) +
                         " channels; a plot shows at most " + std::to_string(maxPlotChannels));
    std::vector<std::string> names = options.names;
    if (names.empty())
        for (int32_t c = 0; c < info.channels; ++c) names.push_back("channel " + std::to_string(c));
    else if (names.size() != static_cast<size_t>(info.channels))
        throw UsageError("--names: " + std::to_string(names.size()) + " name" +
                         (names.size() == 1 ? "" : "s") + " for the " + std::to_string(info.channels) +
                         " channel" + (info.channels == 1 ? "" : "s") + " of '" + options.input + "'");
    // An explicit --xy wins and must name existing channels. Otherwise the names decide: "X Out"
    // and "Y Out" make a pair, the default "channel 0", "channel 1" do not.
    std::optional<XyPair> xy = options.xy;
    if (xy)
        requireXyChannels(*xy, info.channels, "'" + options.input + "'");
    else
        xy = namedXyPair(names);
    const PlotLayout layout = plotLayout(options.size, info.channels, xy.has_value());
    PlotData data(names, info.samplerate, info.frames, layout.timeWidth, xy);
    // Room for 4096 frames, not samples: a stereo file takes 8192 floats. The number must match
    // the one given to sf_readf_float() below.
    std::vector<float> block(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
    // A file of 10000 frames arrives as 4096, 4096 and 1808. Running dry before the promised count
    // is an error, so a truncated file is not plotted as if it were complete.
    for (sf_count_t done = 0; done < info.frames;) {
        const sf_count_t got = sf_readf_float(sound.get(), block.data(), 4096);
        if (got <= 0)
            throw RunError("cannot read audio file '" + options.input + "': " + sf_strerror(sound.get()));
        data.take(block.data(), got);
        done += got;
    }
    const std::string title =
        !options.title.empty() ? options.title
                               : plotTitle(options.input == "-" ? "standard input" : options.input, info.samplerate,
                                           info.frames);
    writePlot(options.output, data, layout, title)->commit();
    return 0;
}
