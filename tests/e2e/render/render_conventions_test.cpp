// render's command-line conventions: the format from the output's extension with --bits, standard input
// and output for pipes, and the --json summary.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "modhost_fixture.h"

namespace {

using ::testing::HasSubstr;

// A rising ramp through Korvelle's first stage: 0.001 a sample to 1.
const std::vector<std::string> ramp = {"--set",    "EnvParams=1.,0.001,",
                                       "--set",    "End Seg=0",
                                       "--set",    "Sustain Seg=0",
                                       "--at",     "0:Gate=1",
                                       "--length", "2000"};

// The extra options go last, after the ramp's own, so a case can add --bits or --json without
// repeating the ramp. With "-" as output the same list asks for the sound file on standard output.
std::vector<std::string> korvelleTo(const std::string& output, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"render", KORVELLE_PATH, "-o", output};
    arguments.insert(arguments.end(), ramp.begin(), ramp.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

class RenderConventionsTest : public ModhostTest {};

TEST_F(RenderConventionsTest, TheFormatFollowsTheExtension) {
    // A render without --bits gives float samples, so this one serves as the unquantised truth the
    // other files are measured against.
    ASSERT_EQ(run(korvelleTo("float.wav", {})).status, 0);
    const std::vector<float> reference = wav("float.wav").channels.at(0);
    ASSERT_EQ(reference.size(), 2000u);
    struct Case {
        std::string file;
        std::vector<std::string> bits;
        int32_t format;
        float step;  // the quantisation step of the samples
    };
    // A step of 0 demands samples identical to the float reference. The others are one unit of the
    // whole-number format: 1/32768 for 16 bits, 1/8388608 for 24. "plain" has no extension and is
    // expected to be a float WAV, "take.WAV" shows that case does not matter, and "take.flac"
    // shows that FLAC without --bits takes 24 bits.
    const Case cases[] = {
        {"plain", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
        {"take.WAV", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0f / 8388608},
        {"take.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 8388608},
        {"take16.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768},
        {"take.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0f},
        {"take.aif", {"--bits", "16"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0f / 32768},
        {"take32.wav", {"--bits", "32f"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
    };
    for (const Case& c : cases) {
        const ModhostResult result = run(korvelleTo(c.file, c.bits));
        // The checks below read the file, so a failed render has to end the test here.
        ASSERT_EQ(result.status, 0) << c.file << result.err;
        const WavData written = wav(c.file);
        EXPECT_EQ(written.format, c.format) << c.file;
        ASSERT_EQ(written.channels.size(), 1u) << c.file;
        const std::vector<float>& samples = written.channels[0];
        ASSERT_EQ(samples.size(), reference.size()) << c.file;
        // The tolerance is a whole step, not half of one, because of full scale: the reference
        // holds 1.0, which a 16-bit file stores as 32767/32768, exactly 1/32768 lower. That still
        // passes, as the comparison allows equality.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_LE(std::fabs(samples[i] - reference[i]), c.step) << c.file << " sample " << i;
    }
    // Whole-number formats clip full scale instead of wrapping round.
    EXPECT_EQ(wav("take.aif").channels[0].back(), 32767.0f / 32768);
}

TEST_F(RenderConventionsTest, PipesThroughStandardInputAndOutput) {
    // The two channels differ from the first sample on (0 against 0.5), so picking the wrong
    // channel cannot go unnoticed.
    std::vector<float> sine(3000), cosine(3000);
    for (size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
        cosine[i] = 0.5f * std::cos(0.01f * static_cast<float>(i));
    }
    // The rate is deliberately not 44100, which render uses when nothing sets a rate; otherwise
    // the rate check below would prove nothing.
    writeWav(path("in.wav"), 22050, {sine, cosine});
    // Sorbelin switched off passes its input through; both channels of one piped file feed two runs.
    for (const char* channel : {"0", "1"}) {
        // The last argument is the file fed to standard input, and "Input=-:1" reads channel 1 of
        // it into the pin. Each run gets the file afresh, since a pipe's contents can be read only
        // once.
        const ModhostResult result =
            runModhost({"render", SORBELIN_PATH, "-o", "-", "--input", std::string("Input=-:") + channel},
                       path(""), path("in.wav"));
        ASSERT_EQ(result.status, 0) << result.err;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before wav() opens it. Binary mode and the string's own length keep zero bytes
        // intact.
        std::ofstream(path("piped.wav"), std::ios::binary) << result.out;
        const WavData piped = wav("piped.wav");
        EXPECT_EQ(piped.rate, 22050);  // the rate of the input, as no --rate was given
        EXPECT_EQ(piped.channels.at(0), channel[0] == '0' ? sine : cosine);
    }
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "piped.wav"}));  // no file for "-"

    // /dev/null ends at once, so there is not even a header to read.
    const ModhostResult empty =
        runModhost({"render", SORBELIN_PATH, "-o", "out.wav", "--input", "Input=-"}, path(""), "/dev/null");
    EXPECT_EQ(empty.status, 2);
    EXPECT_THAT(empty.err, HasSubstr("cannot read audio from standard input"));
}

TEST_F(RenderConventionsTest, JsonPrintsASummary) {
    const ModhostResult result = run(korvelleTo("out.wav", {"--json"}));
    ASSERT_EQ(result.status, 0) << result.err;
    // A single newline means the whole summary is one line, with nothing else printed beside it.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["library"], KORVELLE_PATH);
    EXPECT_EQ(summary["output"], "out.wav");
    EXPECT_EQ(summary["rate"], 44100);
    EXPECT_EQ(summary["samples"], 2000);
    // The ramp reaches 1 (1000 float increments of 0.001 fall just short of it: one sample more) and holds
    // it; two blocks of 1024.
    EXPECT_EQ(summary["outputs"], nlohmann::json::parse(R"([{"pin":8,"name":"Envelope Out","peak":1,)"
                                                        R"("peakSample":1001,"nonFinite":0}])"));
    // A first of -1 stands for a render without any suspension, since 0 would be a valid sample
    // position.
    EXPECT_EQ(summary["suspended"], nlohmann::json::parse(R"({"times":0,"samples":0,"first":-1})"));
    EXPECT_EQ(summary["processCalls"], 2);
    // This counter covers more than process calls, so it has to exceed the 2 above; the exact
    // number is left open.
    EXPECT_GT(summary["moduleCalls"].get<int>(), 2);

    // Korvelle left alone finishes at once, and is suspended after its last block.
    const ModhostResult idle = run({"render", KORVELLE_PATH, "-o", "idle.wav", "--length", "8192", "--json"});
    ASSERT_EQ(idle.status, 0) << idle.err;
    const nlohmann::json suspended = nlohmann::json::parse(idle.out)["suspended"];
    EXPECT_EQ(suspended["times"], 1);
    // The two add up to the length only if the suspension lasts to the end: one starting at sample
    // 1024 would have to cover 7168 samples.
    EXPECT_EQ(suspended["first"].get<int64_t>() + suspended["samples"].get<int64_t>(), 8192);
}

TEST_F(RenderConventionsTest, BadFormatAndPipeArguments) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {korvelleTo("out.mp3", {}), "-o: 'out.mp3' ends in .mp3, which modhost does not write"},
        {korvelleTo("out.flac", {"--bits", "32f"}), "FLAC holds whole-number samples only"},
        {korvelleTo("out.wav", {"--bits", "8"}), "--bits: '8' is not 16, 24 or 32f"},
        {korvelleTo("-", {"--json"}), "--json and -o - both want standard output"},
    };
    for (const auto& [arguments, message] : cases) {
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_THAT(result.err, HasSubstr(message));
        EXPECT_EQ(result.out, "");
        // The arguments must be refused before the output is created. The cases share one folder,
        // so a file left by one would also fail those after it.
        EXPECT_TRUE(folderContents().empty()) << message;
    }
}

// A reader that goes away before the sound file (or a command's text) is through: one line on stderr and
// status 1, no SIGPIPE.
TEST_F(RenderConventionsTest, APipeClosedEarlyIsAClearFailure) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"render", KORVELLE_PATH, "-o", "-", "--length", "100000"},
         "modhost: standard output was closed before the whole sound file was written"},
        {{"help", "render"}, "modhost: standard output was closed before all of the output was written"},
    };
    for (const auto& [arguments, message] : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // This has to happen before fork, or the child would inherit a read end of its own and its
        // writes would land in the pipe's buffer instead of failing.
        close(fds[0]);  // nobody reads: the first write fails
        std::vector<std::string> argv = {MODHOST_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // execv wants a null-terminated array of mutable pointers. They point into the strings of
        // argv, which must therefore not change from here on.
        std::vector<char*> pointers;
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        const std::string errPath = path("err.txt");
        const pid_t child = fork();
        if (child == 0) {
            // Both cases use the same err.txt, so O_TRUNC clears the message of the previous one.
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A status of 127 tells a failed setup or execv from modhost's own 1. _exit leaves
            // without flushing the test output buffers copied from the parent, which would
            // otherwise be printed twice.
            if (err < 0 || dup2(fds[1], 1) < 0 || dup2(err, 2) < 0) _exit(127);
            execv(pointers[0], pointers.data());
            _exit(127);
        }
        close(fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status below has a meaning only after a normal exit; death by SIGPIPE would end
        // the test here.
        ASSERT_TRUE(WIFEXITED(status)) << message << ": ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 1) << message;
        EXPECT_EQ(lines("err.txt"), (std::vector<std::string>{message}));
    }
}

TEST_F(RenderConventionsTest, HelpNamesTheNewOptions) {
    const std::string help = run({"help", "render"}).out;
    for (const char* option : {"--bits 16|24|32f", "--json", "'-' writes a WAV", "FILE '-' is standard input",
                               "--plot FILE.png", "--xy X,Y"})
        EXPECT_THAT(help, HasSubstr(option));
    EXPECT_THAT(run({"help", "list"}).out, HasSubstr("Usage: modhost list [DIR...] [--json]"));
    EXPECT_THAT(run({"help", "validate"}).out, HasSubstr("--in-process"));
}

}  // namespace

namespace {

// Reads the raw bytes without skipping white space; a file that cannot be opened gives an empty
// string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lowest byte first whatever the machine's own order: 48000 is 0xBB80 and becomes 80 BB 00 00.
std::string le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// With the lowest byte first, the first two of the four bytes hold the whole value: 12 becomes 0C
// 00.
std::string le16(uint16_t value) {
    return le32(value).substr(0, 2);
}

// What libsndfile's parser noted while it opened the file: a header it had to excuse shows there.
std::string sndfileLog(const std::string& path) {
    // libsndfile requires the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return "cannot open";
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    // The log belongs to the open handle, so it is copied out before this.
    sf_close(file);
    return log;
}

TEST_F(RenderConventionsTest, WavFilesReadQuietlyEverywhere) {
    // Float WAV: RIFF, a format chunk of 18 bytes (IEEE float, cbSize 0), fact, data; nothing else.
    ASSERT_EQ(run({"render", MIRAVENT_PATH, "-o", "float.wav", "--length", "10", "--rate", "48000"}).status, 0);
    const std::string bytes = fileBytes(path("float.wav"));
    const uint16_t channels = 3;  // Miravent's audio outputs
    const uint32_t data = 10u * 4u * channels;
    // The RIFF size counts all that follows it: 4 for "WAVE", 26 for the format chunk with its
    // 8-byte head, 12 for fact, 8 for the head of data and 120 of samples, 170 in all. The header
    // is thus 58 bytes and the file 178.
    const std::string header = "RIFF" + le32(4 + 26 + 12 + 8 + data) + "WAVE" + "fmt " + le32(18) + le16(3) +
                               le16(channels) + le32(48000) + le32(48000 * 4 * channels) + le16(4 * channels) +
                               le16(32) + le16(0) + "fact" + le32(4) + le32(10) + "data" + le32(data);
    ASSERT_EQ(bytes.size(), header.size() + data);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(wav("float.wav").channels.size(), channels);
    // The same through a pipe.
    const ModhostResult piped = run({"render", MIRAVENT_PATH, "-o", "-", "--length", "10", "--rate", "48000"});
    // Equal bytes mean that the piped header carries the final sizes too, although a pipe cannot
    // be rewound to fill them in afterwards.
    EXPECT_EQ(piped.out, bytes);

    ASSERT_EQ(run(korvelleTo("pcm16.wav", {"--bits", "16"})).status, 0);
    ASSERT_EQ(run(korvelleTo("pcm24.wav", {"--bits", "24"})).status, 0);
    for (const char* name : {"float.wav", "pcm16.wav", "pcm24.wav"}) {
        // -V2 makes sox print its warnings, and -n discards the audio. The stat effect reports on
        // standard error as well, so the check looks for WARN and not for an empty text.
        const ModhostResult sox = runProgram({"/usr/bin/sox", "-V2", path(name), "-n", "stat"}, path(""));
        EXPECT_EQ(sox.status, 0) << name;
        EXPECT_THAT(sox.err, ::testing::Not(HasSubstr("WARN"))) << name << ": " << sox.err;
        const std::string log = sndfileLog(path(name));
        // Without its first letter the word matches both "Warning" and "warning".
        EXPECT_THAT(log, ::testing::Not(HasSubstr("arning"))) << name << ":\n" << log;
        EXPECT_THAT(log, ::testing::Not(HasSubstr("***"))) << name << ":\n" << log;
    }
    // Python's wave reads integer PCM only (it refuses any float WAV): the PCM files.
    for (const char* name : {"pcm16.wav", "pcm24.wav"}) {
        // Reading every frame tests the data chunk as well as the header. An exception in the
        // script shows as a non-zero status and a traceback on standard error.
        const ModhostResult python = runProgram(
            {"/usr/bin/python3", "-c", "import sys, wave; w = wave.open(sys.argv[1]); w.readframes(w.getnframes())",
             path(name)},
            path(""));
        EXPECT_EQ(python.status, 0) << name << ": " << python.err;
        EXPECT_EQ(python.err, "") << name;
    }
}

}  // namespace
