// modhost on Miravent: its description, recording and playback sample for sample, pattern files saved
// with --at SAMPLE:message=save:PATH and loaded through --files, the tempo rules, and write errors.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "modhost_fixture.h"
#include "read_only_paths.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// X In rises by one per sample and Y In falls, so every recorded point names its sample.
void writeRamps(const std::string& x, const std::string& y, size_t length) {
    // Floats hold whole numbers exactly up to 2^24, so a recorded 542 names sample 542 without
    // rounding and the tests can compare with ==.
    std::vector<float> up(length), down(length);
    for (size_t i = 0; i < length; ++i) up[i] = static_cast<float>(i), down[i] = -static_cast<float>(i);
    writeWav(x, 44100, {up});
    writeWav(y, 44100, {down});
}

// Record pressed and released at 100, Record and Play at 4520: ten points (at 100 + 442 k) are recorded
// and then played from sample 4520.
std::vector<std::string> recordThenPlay(const std::vector<std::string>& extra = {}) {
    // An eleventh point would fall at 100 + 442 * 10 = 4520, the very sample where Record is
    // pressed again, so the recording ends with the tenth, taken at 4078. Moving either event
    // changes how many points the helpers below must expect.
    std::vector<std::string> arguments = {"render",  MIRAVENT_PATH,         "-o",       "out.wav",
                                          "--trace", "trace.txt",           "--length", "20000",
                                          "--input", "X In=x.wav",          "--input",  "Y In=y.wav",
                                          "--set",   "Start Rec on Move=0", "--at",     "100:Record=1",
                                          "--at",    "100:Record=0",        "--at",     "4520:Record=1",
                                          "--at",    "4520:Record=0",       "--at",     "4520:Play=1",
                                          "--at",    "4520:Play=0"};
    // The extras come last on the command line. The block size runs rely on that: they pass a
    // second -o, and the later one names the file they read.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The pairs lie x, y, x, y in one flat vector, twenty floats from 100, -100 to 4078, -4078. A
// saved pattern has the same layout after its header, so this list serves both as input for
// playedX and as the expected body of the file.
std::vector<float> recordedPoints() {
    std::vector<float> points;
    for (int k = 0; k < 10; ++k) points.insert(points.end(), {100.0f + 442 * k, -100.0f - 442 * k});
    return points;
}

// X Out of a playback at m = 1 from `start`: each point on its due sample, one point period apart, and
// in between the ramp towards the next one by the increment (next - point) / 440.99999 per sample.
std::vector<float> playedX(const std::vector<float>& points, size_t length) {
    // Spelled as bits so that the factor is this float to the last place; the ramps built from it
    // are compared with ==, and a neighbouring value could make them differ.
    uint32_t bits = 0x3b149b93;  // 1 / 440.99999 as a float
    float periodInverse;
    // Copying the bytes is the defined way to view an integer's bits as a float; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&periodInverse, &bits, sizeof bits);
    std::vector<float> x;
    // Two floats make a point; the Y halves at the odd places are skipped.
    const size_t count = points.size() / 2;
    // The length is tested between points, so a ramp once begun is finished and may run up to 440
    // samples past it. Ten points give 9 * 441 + 1 = 3970 values, below both lengths the tests ask
    // for.
    for (size_t k = 0; k < count && x.size() < length; ++k) {
        float current = points[2 * k];
        // The last point has no successor, and taking itself keeps the index inside the vector.
        const float next = k + 1 < count ? points[2 * k + 2] : current;
        // Difference and product are taken in double and rounded to float once. For points 442
        // apart the slope is about 1.00227 per sample.
        const auto slope = static_cast<float>((static_cast<double>(next) - current) * periodInverse);
        x.push_back(current);
        // The slope is added step by step in float, because current + i * slope would round
        // differently and miss the exact comparison. Each ramp starts again from its recorded
        // point, so rounding does not carry over to the next one. The last point is pushed once,
        // without a ramp.
        for (int i = 1; i < 441 && k + 1 < count; ++i) x.push_back(current += slope);
    }
    return x;
}

std::vector<float> floatsOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened yields no bytes, so the caller's comparison fails on an empty vector.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

using MiraventTest = ModhostTest;

TEST_F(MiraventTest, InfoShowsTheDescriptionAndThePinTable) {
    const ModhostResult result = run({"info", MIRAVENT_PATH});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("name:         Miravent\nidentifier:   morvane Miravent 1.0.5+\n"
                                      "about:        Miravent V1.0.10\n"));
    EXPECT_THAT(result.out, HasSubstr("sdk version:  2230\nkinds:        1 2\npins:         16\n"));
    // The index column counts all sixteen pins, while pos leaves out File Open Dlg, so the two
    // differ by one after it: File Name is index 12 but pos 11, X Out index 13 but pos 12. The pin
    // numbers in the trace lines of the later tests are those of pos.
    EXPECT_THAT(
        result.out,
        HasSubstr("index  pos  name               dir  kind   flags   default               list\n"
                  "0      0    X In               in   audio  0x0     \"0\"                   -\n"
                  "1      1    Y In               in   audio  0x0     \"0\"                   -\n"
                  "2      2    Record             in   bool   0x8400  -                     -\n"
                  "3      3    Play               in   bool   0x8400  -                     -\n"
                  "4      4    Speed              in   float  0x8400  \"5\"                   -\n"
                  "5      5    Start Rec on Move  in   bool   0x8400  \"10\"                  -\n"
                  "6      6    Beats to Stop      in   list   0x8400  \"1\"                   "
                  "\"1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8\"\n"
                  "7      7    Start Adj          in   float  0x8400  \"0\"                   -\n"
                  "8      8    End Adj            in   float  0x8400  \"10\"                  -\n"
                  "9      9    Loop               in   bool   0x8400  -                     -\n"
                  "10     10   Save               in   bool   0x8400  -                     -\n"
                  "11     -    File Open Dlg      in   bool   0x400   -                     -\n"
                  "12     11   File Name          in   text   0x8410  \"WarpPattern001.qvw\"  \"qvw\"\n"
                  "13     12   X Out              out  audio  0x0     \"0\"                   -\n"
                  "14     13   Y Out              out  audio  0x0     \"0\"                   -\n"
                  "15     14   Rec Indicator      out  audio  0x0     \"0\"                   -\n"));
}

TEST_F(MiraventTest, RecordsStopsAndPlaysSampleForSample) {
    writeRamps(path("x.wav"), path("y.wav"), 20000);
    const ModhostResult result = run(recordThenPlay());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The local variable hides the fixture's function of the same name, hence this->.
    const WavData wav = this->wav("out.wav");
    // One channel for each audio output, in pin order: X Out, Y Out, Rec Indicator. The assertion
    // stops the test before a missing channel is indexed.
    ASSERT_EQ(wav.channels.size(), 3u);
    const std::vector<float>& x = wav.channels[0];
    const std::vector<float>& rec = wav.channels[2];
    // The empty buffer plays 0 at start; X Out holds it while recording, unwritten.
    for (size_t i = 0; i < 4520; ++i) ASSERT_EQ(x[i], 0.0f) << i;
    EXPECT_EQ(rec[0], 0.5f);  // one sample of playing, the stop step follows
    for (size_t i = 1; i < 100; ++i) ASSERT_EQ(rec[i], 0.0f) << i;
    // The indicator reads 1 while recording, 0.5 while playing and 0 when stopped. Both changes
    // must land on the sample of their event: 99 is still 0 and 100 already 1, 4519 is still 1 and
    // 4520 already 0.5.
    for (size_t i = 100; i < 4520; ++i) ASSERT_EQ(rec[i], 1.0f) << i;
    // Playback: ten points at the increment 1 (recorded and played at 120 bpm), then the hold and stop.
    const std::vector<float> expected = playedX(recordedPoints(), 20000);
    // With 3970 expected values this covers samples 4520 to 8489, the last point included.
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(x[4520 + i], expected[i]) << "playback sample " << i;
        ASSERT_EQ(rec[4520 + i], 0.5f) << i;
    }
    // Nine periods after the start: 4520 + 3969 = 8489, where X is 4078.
    const size_t lastPoint = 4520 + 9 * 441;
    EXPECT_EQ(x[lastPoint], 100.0f + 442 * 9);
    // Without Loop the indicator drops on the sample right after the last point, not a period
    // later, while X Out keeps that point's value to the end of the render.
    for (size_t i = lastPoint + 1; i < 20000; ++i) {
        ASSERT_EQ(x[i], x[lastPoint]) << i;
        ASSERT_EQ(rec[i], 0.0f) << i;
    }
    // Y is checked at the second point, recorded at sample 542 and due one period after playback
    // starts.
    EXPECT_EQ(wav.channels[1][4520 + 441], -542.0f);

    // The recording was never announced changing while X Out went unwritten, and the stop is announced.
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_TRUE(linesStartingWith(trace, "! ").empty() ||
                linesStartingWith(trace, "! 100 Unwritten").empty());
    // Pin 12 is X Out by its pos. Its announced state becomes 1 on the sample where recording
    // starts and 2 where playback starts.
    EXPECT_THAT(trace, Contains("100 AnnounceOutput pin=12 state=1 time=100"));
    EXPECT_THAT(trace, Contains("4520 AnnounceOutput pin=12 state=2 time=4520"));

    // The same samples in other block sizes.
    for (const char* block : {"1", "7", "4096"}) {
        // Neither 100 nor 4520 is a multiple of 7 or 4096, so in those runs the events fall inside
        // a block. Were they applied at block borders instead, the output would shift and the
        // comparison fail.
        const ModhostResult other =
            run(recordThenPlay({"-o", std::string("b") + block + ".wav", "--block", block}));
        ASSERT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(this->wav(std::string("b") + block + ".wav").channels, wav.channels) << block;
    }
}

TEST_F(MiraventTest, LoopPlaysTheRangeAgainAndAgain) {
    writeRamps(path("x.wav"), path("y.wav"), 20000);
    const ModhostResult result = run(recordThenPlay({"--set", "Loop=1"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const WavData out = wav("out.wav");
    const std::vector<float>& x = out.channels[0];
    for (size_t cycle = 0; cycle < 3; ++cycle) {
        // The last point also gets a full period before the first returns, so a round takes 10 *
        // 441 = 4410 samples and the rounds checked start at 4520, 8930 and 13340.
        const size_t start = 4520 + cycle * 4410;
        for (size_t k = 0; k < 10; ++k) ASSERT_EQ(x[start + 441 * k], 100.0f + 442 * k) << cycle << " " << k;
    }
    // Sample 19999 lies in the fourth round, so the module is still playing; without Loop the
    // indicator is 0 from sample 8490 on.
    EXPECT_EQ(out.channels[2][19999], 0.5f);
}

TEST_F(MiraventTest, APatternSavedByMessageLoadsBackThroughTheFilesFolder) {
    writeRamps(path("x.wav"), path("y.wav"), 20000);
    // The folder must be there before the save, which does not create it: WriteErrorsReachTheTrace
    // shows the error a missing folder gives.
    std::filesystem::create_directory(path("patterns"));
    // Sample 5000 lies within the playback, so the points are saved while they are being played.
    ModhostResult result = run(recordThenPlay({"--at", "5000:message=save:patterns/take.qvw"}));
    ASSERT_EQ(result.status, 0) << result.err;
    // The file opens with two floats, the first being the tempo of the recording; the ten pairs
    // follow, 22 floats in all.
    std::vector<float> header = {120.0f, 0.0f};
    std::vector<float> expectedFile = header;
    for (float v : recordedPoints()) expectedFile.push_back(v);
    EXPECT_EQ(floatsOfFile(path("patterns/take.qvw")), expectedFile);
    // The 17 characters of the path travel with a closing zero, hence 18 bytes and data that ends
    // in 00.
    EXPECT_THAT(lines("trace.txt"),
                Contains("> 5000 MessageFromGui id=save bytes=18 data=7061747465726e732f74616b652e71767700 "
                         "text=\"patterns/take.qvw\""));

    result = run({"render", MIRAVENT_PATH, "-o", "loaded.wav", "--trace", "loaded.txt", "--length", "6000",
                  "--files", "patterns", "--set", "File Name=take.qvw"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("loaded.txt");
    // Pin 11 is File Name by its pos. The answer joins the --files folder and the pin's text, and
    // size is the room the module offers for it.
    EXPECT_THAT(trace, Contains("0 PinFilePath pin=11 size=300 -> \"patterns/take.qvw\""));
    EXPECT_THAT(trace, Contains(HasSubstr("0 MessageToGui id=file bytes=18 ")));
    EXPECT_THAT(trace, Contains(HasSubstr("text=\"patterns/take.qvw\"")));
    const WavData loaded = wav("loaded.wav");
    // This run sends no Play: the loaded pattern starts by itself at sample 0, so the indexes
    // below need no offset of 4520.
    const std::vector<float> expected = playedX(recordedPoints(), 6000);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(loaded.channels[0][i], expected[i]) << i;
        ASSERT_EQ(loaded.channels[2][i], 0.5f) << i;
    }

    // The File Name pin's default loads when that file is there.
    std::filesystem::copy_file(path("patterns/take.qvw"), path("WarpPattern001.qvw"));
    // With neither --files nor a File Name given, the default text finds the copy in the run's own
    // folder.
    result = run({"render", MIRAVENT_PATH, "-o", "default.wav", "--length", "6000"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(wav("default.wav").channels, loaded.channels);
}

TEST_F(MiraventTest, ARecordingPlaysAtItsOwnSpeedAtItsOwnTempo) {
    writeRamps(path("x.wav"), path("y.wav"), 20000);
    // Both rounds save to the same take.qvw, so 133.5 must stay last: the fast run below loads
    // what that round left behind.
    for (const char* tempo : {"90", "133.5"}) {
        const ModhostResult result =
            run(recordThenPlay({"--tempo", tempo, "--at", "5000:message=save:take.qvw"}));
        ASSERT_EQ(result.status, 0) << result.err;
        const WavData out = wav("out.wav");
        const std::vector<float>& x = out.channels[0];
        // Recording and playback share one tempo here, so the increment stays 1 and the points
        // stay 441 samples apart.
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(x[4520 + 441 * k], 100.0f + 442 * k) << tempo << " " << k;
    }
    // The pattern made at 133.5 bpm, played at twice that tempo: a point every 221 samples.
    const ModhostResult fast = run({"render", MIRAVENT_PATH, "-o", "fast.wav", "--length", "3000", "--tempo",
                                    "267", "--set", "File Name=take.qvw"});
    ASSERT_EQ(fast.status, 0) << fast.err;
    const WavData out = wav("fast.wav");
    const std::vector<float>& x = out.channels[0];
    // Half of 441 is 220.5, and a point falls on the next whole sample. The count starts afresh at
    // each point: the third is due at 442, where carrying the half sample along would give 441.
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(x[221 * k], 100.0f + 442 * k) << k;
}

TEST_F(MiraventTest, WriteErrorsReachTheTrace) {
    std::vector<std::string> arguments = {
        "render",    MIRAVENT_PATH, "-o",  "out.wav", "--trace",
        "trace.txt", "--length",    "100", "--at",    "10:message=save:missing/take.qvw"};
    std::filesystem::create_directory(path("locked"));
    ReadOnlyPaths readOnly;
    const bool locked = readOnly.add(path("locked"));
    // The second save is asked for only where the folder could be locked; elsewhere it would
    // succeed and prove nothing.
    if (locked) arguments.insert(arguments.end(), {"--at", "20:message=save:locked/take.qvw"});
    const ModhostResult result = run(arguments);
    // A failed save does not fail the render; the module's answer in the trace tells of it.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("trace.txt");
    // The ten bytes are the character 2 (0x32) and nine zeros. This check stands before the skip,
    // so the missing folder is tested even where no folder can be locked.
    EXPECT_THAT(trace, Contains("10 MessageToGui id=uerr bytes=10 data=32000000000000000000 text=\"2\""));
    if (!locked) GTEST_SKIP() << "cannot make a folder read-only here";
    // "locked/take.qvw" has 15 characters, 16 bytes with its closing zero.
    EXPECT_THAT(trace, Contains(HasSubstr("20 MessageToGui id=rdon bytes=16 ")));
    EXPECT_THAT(trace, Contains(HasSubstr("text=\"locked/take.qvw\"")));
    // Access is given back before the folder is looked into; finding it empty then shows that the
    // refused save left no partial file.
    readOnly.restore();
    EXPECT_TRUE(std::filesystem::is_empty(path("locked")));
}

TEST_F(MiraventTest, FileNamesThatDoNotFitAreAnsweredEmpty) {
    // 300 characters fill the 300 bytes offered and leave no room for a closing zero. The name is
    // answered as empty rather than cut short, and the render goes on.
    const std::string name(300, 'n');
    const ModhostResult result = run({"render", MIRAVENT_PATH, "-o", "out.wav", "--trace", "trace.txt",
                                      "--length", "10", "--set", "File Name=" + name});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(lines("trace.txt"), Contains("0 PinFilePath pin=11 size=300 -> \"\" (300 bytes do not fit)"));
}

TEST_F(MiraventTest, MessageAndFilesOptionsAreChecked) {
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    };
    const Case cases[] = {
        {{"--at", "5:message=sav:x"}, "message id 'sav' is not four printable characters"},
        {{"--at", "5:message=:x"}, "message id '' is not four printable characters"},
        {{"--at", "50:message=save:x"}, "sample 50 is past the end of the render"},
        {{"--files", "no-such-folder"}, "--files: 'no-such-folder' is not a folder"},
        {{"--files", "out.wav"}, "is not a folder"},
    };
    // Gives the last case a path that exists but is a plain file. The temporary stream closes at
    // the end of the statement, before modhost runs.
    std::ofstream(path("out.wav")) << "keep";
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"render", MIRAVENT_PATH, "-o", "new.wav", "--length", "20"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        // A refusal must come before the output file is created. The cases share one folder, so a
        // file left by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(path("new.wav")));
    }
    // A message without text carries no data.
    const ModhostResult bare = run({"render", MIRAVENT_PATH, "-o", "new.wav", "--length", "20", "--trace",
                                    "trace.txt", "--at", "5:message=open"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    // Without text there is no closing zero either: 0 bytes, not 1.
    EXPECT_THAT(lines("trace.txt"), Contains("> 5 MessageFromGui id=open bytes=0"));
}

TEST_F(MiraventTest, HelpNamesTheNewOptions) {
    const ModhostResult render = run({"help", "render"});
    EXPECT_THAT(render.out, HasSubstr("--at SAMPLE:message=ID[:TEXT]"));
    EXPECT_THAT(render.out, HasSubstr("--files DIR"));
}

}  // namespace

namespace {

// A default text that does not fit its kind ("10" for a bool) is said by the commands that describe or
// judge a module, once; a render starts the pin at 0 without a word.
using MiraventDefaultTextNote = ModhostTest;

TEST_F(MiraventDefaultTextNote, InfoAndValidateSayItOnceRenderSaysNothing) {
    const std::string note =
        "modhost: note: the default text of pin 5 'Start Rec on Move' does not fit its kind; it starts at 0\n";
    // Comparing the whole error output, here and below, is what proves "nothing" and "once"; a
    // substring match would let a repeated note pass.
    const ModhostResult render = run({"render", MIRAVENT_PATH, "--length", "10", "-o", "out.wav"});
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.err, "");
    const ModhostResult info = run({"info", MIRAVENT_PATH});
    EXPECT_EQ(info.err, note);
    // One check is enough, as the note concerns the description; --only also keeps the status free
    // of the other checks' results.
    const ModhostResult validate = run({"validate", MIRAVENT_PATH, "--only", "audio description"});
    EXPECT_EQ(validate.status, 0);
    EXPECT_EQ(validate.err, note);
}

}  // namespace
