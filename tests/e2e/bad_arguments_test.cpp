// Bad arguments: one line on stderr naming the problem, exit status 2, nothing written. Failures after
// the arguments are accepted: exit status 1, and still no half-written file. And the help texts.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "modhost_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs modhost with command lines it must refuse and checks what a user would see: exit status,
// both output streams and the folder left behind. The fixture prepares three entries, and one
// table of cases runs through a single loop. Since each case must leave exactly those entries, the
// cases can share one folder without influencing each other. Separate tests cover an output that
// already exists, a failure that comes after the arguments are accepted, and the help texts.
struct BadCase {
    std::vector<std::string> arguments;
    std::string message;  // a part of the one-line error
};

// Files every case finds in its folder: a mono gate, a text file that is no audio and a folder with a
// picture's name.
const std::vector<std::string> preparedFiles = {"folder.png", "gate.wav", "notes.txt"};

class BadArgumentsTest : public ModhostTest {
protected:
    void SetUp() override {
        ModhostTest::SetUp();
        // One channel of 100 samples is enough for a readable audio file, so a case that names it
        // fails for the reason under test, such as asking for channel 1 when the only channel is
        // 0.
        writeWav(path("gate.wav"), 44100, {std::vector<float>(100, 1.0f)});
        // Exists but is neither audio nor a library, so info must answer "cannot load" here, where
        // missing.so gets "does not exist".
        std::ofstream(path("notes.txt")) << "not audio\n";
        // The name looks like a valid picture, so the plot cases can fail only because of what the
        // path is, not how it is spelled.
        std::filesystem::create_directory(path("folder.png"));
    }
};

// Builds a render command for KORVELLE_PATH and hands over the extra options, so a case spells out
// just the part that is wrong.
std::vector<std::string> korvelle(const std::vector<std::string>& extra) {
    return renderArguments(KORVELLE_PATH, extra);
}

// The same for the probe library, whose float, int and bool pins (Level, Count, Flag) give the
// value checks types that the Korvelle cases do not reach.
std::vector<std::string> probe(const std::vector<std::string>& extra) {
    return renderArguments(PROBE_PATH, extra);
}

TEST_F(BadArgumentsTest, OneLineExitTwoNothingWritten) {
    // Several values sit just beyond a limit. 2147483648 is one more than a 32-bit int holds, and
    // 1e39 is above the largest float, about 3.4e38. With --length 100 the samples run from 0 to
    // 99, so --at 100 is the first one past the end. 0.00001 seconds is 0.44 of a sample at 44100
    // Hz. A pin counts as given twice even when two different options, --set and --input, name it.
    const BadCase cases[] = {
        // The command line itself.
        {{}, "name a command"},
        {{"play", KORVELLE_PATH}, "unknown command 'play'"},
        {{"info"}, "info: name the library"},
        {{"info", KORVELLE_PATH, PROBE_PATH}, "one library only"},
        {{"info", KORVELLE_PATH, "--verbose"}, "unknown option '--verbose' for info"},
        {{"render", KORVELLE_PATH}, "name the output file with -o"},
        {{"render", "-o", "out.wav"}, "render: name the library"},
        {korvelle({"--bogus"}), "unknown option '--bogus' for render"},
        {korvelle({"--rate"}), "option --rate needs a value"},
        {korvelle({"--no-tempo=1"}), "option --no-tempo takes no value"},
        {korvelle({"--rate", "44.1k"}), "--rate: '44.1k' is not an integer from 1 to 1000000"},
        {korvelle({"--rate", "0"}), "--rate: '0' is not an integer"},
        {korvelle({"--block", "0"}), "--block: '0' is not an integer"},
        {korvelle({"--length", "-5"}), "--length: '-5' is not an integer"},
        {korvelle({"--seconds", "abc"}), "--seconds: 'abc' is not a positive number"},
        {korvelle({"--seconds", "0.00001"}), "less than one sample"},
        {korvelle({"--length", "10", "--seconds", "1"}), "give --length or --seconds, not both"},
        {korvelle({"--tempo", "0"}), "--tempo: '0' is not a positive number"},
        {korvelle({"--tempo", "90", "--no-tempo"}), "give --tempo or --no-tempo, not both"},
        {{"render", KORVELLE_PATH, "-o", "out.wav", "--trace", "out.wav"}, "cannot be the same file"},
        {korvelle({"--set", "Gate"}), "--set: 'Gate' is not of the form PIN=VALUE"},
        {korvelle({"--at", "Gate=1"}), "--at: 'Gate=1' is not of the form SAMPLE:PIN=VALUE"},
        {korvelle({"--at", "x:Gate=1"}), "--at: 'x' is not a sample number"},
        {korvelle({"--input", "gate.wav"}), "--input: 'gate.wav' is not of the form PIN=FILE[:CH]"},
        // Pins and values that do not fit the module.
        {korvelle({"--set", "Nope=1"}), "--set: unknown pin 'Nope'"},
        {korvelle({"--set", "20=1"}), "--set: there is no pin 20"},
        {korvelle({"--set", "Envelope Out=1"}), "pin 8 'Envelope Out' is an output"},
        {korvelle({"--set", "nodes=x"}), "pin 10 'nodes' belongs to the GUI object"},
        {korvelle({"--set", "Sustain Seg=70000"}), "'70000' does not fit pin 4 'Sustain Seg' (list)"},
        {korvelle({"--set", "Invert=Maybe"}), "expected an integer from -32768 to 32767 or one of No, Yes"},
        {korvelle({"--set", "Gate=high"}), "'high' does not fit pin 0 'Gate' (audio)"},
        {probe({"--set", "Level=abc"}), "'abc' does not fit pin 2 'Level' (float)"},
        {probe({"--set", "Level=1e39"}), "'1e39' does not fit pin 2 'Level' (float)"},
        {probe({"--set", "Level=nan"}), "'nan' does not fit pin 2 'Level' (float)"},
        {probe({"--set", "Count=1.5"}), "'1.5' does not fit pin 4 'Count' (int)"},
        {probe({"--set", "Count=2147483648"}), "'2147483648' does not fit pin 4 'Count' (int)"},
        {probe({"--set", "Flag=2"}), "'2' does not fit pin 5 'Flag' (bool): expected 0, 1, true or false"},
        {korvelle({"--set", "Gate=1", "--set", "Gate=0"}), "--set: pin 0 'Gate' is already given by --set"},
        {korvelle({"--set", "Gate=1", "--input", "Gate=gate.wav"}),
         "--input: pin 0 'Gate' is already given by --set"},
        {korvelle({"--at", "100:Gate=x"}), "--at: 'x' does not fit pin 0 'Gate'"},
        {korvelle({"--at", "0:Envelope Out=1"}), "--at: pin 8 'Envelope Out' is an output"},
        {korvelle({"--length", "100", "--at", "100:Gate=1"}),
         "--at: sample 100 is past the end of the render (100 samples)"},
        // Files.
        {korvelle({"--input", "Gate=missing.wav"}), "cannot read audio file 'missing.wav'"},
        {korvelle({"--input", "Gate=notes.txt"}), "cannot read audio file 'notes.txt'"},
        {korvelle({"--input", "Gate=gate.wav:1"}),
         "audio file 'gate.wav' has no channel 1 (it has 1, numbered from 0)"},
        {korvelle({"--input", "EnvParams=gate.wav"}), "--input: pin 9 'EnvParams' is not an audio pin"},
        {{"render", KORVELLE_PATH, "-o", "."}, "the output '.' is a folder"},
        {korvelle({"--trace", "."}), "the trace file '.' is a folder"},
        {korvelle({"--plot", "folder.png"}), "the plot 'folder.png' is a folder"},
        {{"plot", "gate.wav", "-o", "folder.png"}, "the output 'folder.png' is a folder"},
        {{"gui", KORVELLE_PATH, "-o", "."}, "the output '.' is a folder"},
        // Libraries that are not deliverables.
        {{"info", "missing.so"}, "library 'missing.so' does not exist"},
        {{"info", "notes.txt"}, "cannot load 'notes.txt'"},
        {{"info", NOT_A_MODULE_PATH}, "is not a module deliverable: it does not export getModuleProperties"},
        {{"render", PROPERTIES_ONLY_PATH, "-o", "out.wav"},
         "is not a module deliverable: it does not export makeModule"},
        {{"render", WRONG_MAGIC_PATH, "-o", "out.wav"},
         "its object record has magic 0x12345678, not 0x47554C50"},
        {{"help", "play"}, "help: there is no command 'play'"},
    };
    // The checks are EXPECTs, so one failing case does not stop the rest, and each prints the
    // joined arguments to tell which case it was.
    for (const BadCase& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        const ModhostResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_THAT(result.err, StartsWith("modhost: ")) << shown;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << shown;
        // Exactly one line break rules out a usage text or a second message after the error; the
        // prefix check above covers the start of that line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
        EXPECT_EQ(result.out, "") << shown;
        // Comparing the whole listing catches a stray output, trace or plot under any name, and
        // also shows that the next case starts from the same folder.
        EXPECT_EQ(folderContents(), preparedFiles) << shown;
    }
}

// The table checks that no new file appears; this checks a file that is already there. A render
// that opened its output before checking the pins would empty it, even though it then refused the
// arguments.
TEST_F(BadArgumentsTest, RefusedRenderKeepsAnExistingOutput) {
    std::ofstream(path("out.wav")) << "keep me";
    ASSERT_EQ(run(korvelle({"--set", "Nope=1"})).status, 2);
    std::ifstream in(path("out.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

// The command line is well formed, so the failure comes from writing and the status is 1, not 2.
// The trace could have been written by itself; its absence from the folder shows that a failed
// output leaves no trace file either.
TEST_F(BadArgumentsTest, UnwritableOutputFailsWithStatusOne) {
    const ModhostResult result =
        run({"render", KORVELLE_PATH, "-o", "no/such/folder/out.wav", "--trace", "trace.txt"});
    EXPECT_EQ(result.status, 1);
    // Here the whole text is compared, including the system's own reason for the missing folder.
    EXPECT_EQ(result.err, "modhost: cannot write 'no/such/folder/out.wav': No such file or directory\n");
    EXPECT_EQ(folderContents(), preparedFiles);
}

TEST_F(BadArgumentsTest, HelpTexts) {
    const ModhostResult general = run({"--help"});
    EXPECT_EQ(general.status, 0);
    EXPECT_THAT(general.out, HasSubstr("modhost render LIB -o OUT.wav"));
    // Both ways of asking must give the same text, so the first answer serves as the expected
    // value; the render help below is compared in the same way.
    EXPECT_EQ(run({"help"}).out, general.out);

    const ModhostResult render = run({"help", "render"});
    EXPECT_EQ(render.status, 0);
    // Options are looked up together with their value placeholders, so a help text that names an
    // option but not its form fails too.
    for (const char* option :
         {"--rate HZ", "--block N", "--length N", "--seconds S", "--input PIN=FILE[:CH]", "--set PIN=VALUE",
          "--at SAMPLE:PIN=VALUE", "--tempo BPM", "--no-tempo", "--trace FILE"})
        EXPECT_THAT(render.out, HasSubstr(option));
    EXPECT_EQ(run({"render", "--help"}).out, render.out);
    EXPECT_THAT(run({"info", "-h"}).out, HasSubstr("Usage: modhost info LIB [--json]"));
}

}  // namespace
