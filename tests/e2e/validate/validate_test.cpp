// modhost validate: the deliverables pass a short run, each deliberately faulty module fails it with the
// fault named, and the JSON form and bad arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "modhost_run.h"

namespace {

using ::testing::HasSubstr;

// modhost in a fresh folder: its captured output goes beside the folder, so runs in parallel tests must
// not share one.
ModhostResult runInFreshFolder(const std::vector<std::string>& arguments) {
    // mkdtemp replaces the six X characters in place, so from the next line on folder holds the
    // real name, and the two capture files are derived from that.
    std::string folder = (std::filesystem::temp_directory_path() / "modhost-validate-test-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return {};
    ModhostResult result = runModhost(arguments, folder);
    std::filesystem::remove_all(folder);
    // The capture files are siblings of the folder, so remove_all above does not reach them.
    // Removing a file that does not exist is no error here.
    std::filesystem::remove(folder + ".stdout");
    std::filesystem::remove(folder + ".stderr");
    return result;
}

// A short run for tests: two rates, the smallest and an odd block size; the full defaults are for the
// recorded figures.
ModhostResult validate(const char* library, std::vector<std::string> extra = {}) {
    // The tests below look for check names built from these values, such as "rate 8000 block 1"
    // and "rate 96000 block 333", so changing a rate or block size here means changing the
    // expected texts too.
    std::vector<std::string> arguments = {"validate", library, "--rates", "8000,96000", "--blocks", "1,333"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runInFreshFolder(arguments);
}

// Ignores trailing newlines, then takes what follows the newline before the last text. For
// "a\nPASS\n", end is 5 and start is 1, so it returns the 4 characters from index 2, "PASS". For
// empty text end is npos, the length wraps round to 0 and the result is empty.
std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// A test-only module of validate_fixtures/.
std::string fixture(const char* name) {
    // The name is appended directly, so FIXTURES_FOLDER has to end with a slash.
    return std::string(FIXTURES_FOLDER) + name + ".so";
}

// Guards against false alarms: the same checks that must catch the faulty fixtures below have to
// accept sound modules, both with the exit status and with the final verdict line.
TEST(ModhostValidate, TheDeliverablesAndTheSoundFixturesPass) {
    for (const std::string& library :
         {std::string(KORVELLE_PATH), std::string(MIRAVENT_PATH), std::string(SORBELIN_PATH),
          fixture("ValidateSound"), fixture("ValidateGuiSound")}) {
        const ModhostResult result = validate(library.c_str());
        EXPECT_EQ(result.status, 0) << library << "\n" << result.out << result.err;
        EXPECT_EQ(lastLine(result.out), "PASS") << library;
        // A status of 0 alone would not show that the audio checks ran, so one processing line is
        // required as well. The newline in the text pins the end of the line, so neither "seed 10"
        // nor a trailing remark would match.
        EXPECT_THAT(result.out, HasSubstr("pass audio processing rate 96000 block 333 seed 1\n"));
    }
}

// Each fixture has one fault; the first check it fails and what that check says.
TEST(ModhostValidate, EachFaultFailsItsCheckByName) {
    // The first rate and block size that validate() passes, with the seed used when no --seed is
    // given. Faults of the process routine are expected here already, most of them in the part of
    // the check named "silent inputs".
    const std::string firstProcessing = "FAIL audio processing rate 8000 block 1 seed 1: ";
    const struct {
        const char* fixture;
        // The start of the output line that must report the fault. The finding is then looked for
        // in that line only.
        std::string failedCheck;
        const char* finding;
    } cases[] = {
        {"ValidateAllocates",
         firstProcessing + "silent inputs: ", "allocator calls inside the process routine (processGain)"},
        {"ValidateLocks",
         firstProcessing + "silent inputs: ", "lock calls inside the process routine (processGain)"},
        {"ValidateUnwritten", firstProcessing + "silent inputs: ", "output samples left unwritten"},
        {"ValidateSystemCalls", firstProcessing + "silent inputs: ",
         "1 system calls inside the process routine (processGain): write"},
        {"ValidateSleeps", firstProcessing + "silent inputs: ",
         "sleep or wait calls inside the process routine (processGain): "},
        {"ValidateCrashes", firstProcessing, "crashed (Illegal instruction)"},
        {"ValidateInfinite", firstProcessing, " is infinite at sample "},
        {"ValidateConstantMoves", firstProcessing, " while announced constant"},
        {"ValidateSuspendsMoving", firstProcessing, " still moved: "},
        {"ValidateWritesPast", firstProcessing + "silent inputs: ",
         "the process routine (processGain) wrote past the end of the buffer of output 2 (1 samples) in [0, 1)"},
        {"ValidateReadsPast", firstProcessing + "silent inputs: ",
         "output 2 carries at sample 0 the value that lies past the input buffers: the process routine "
         "(processGain) read past an input buffer"},
        {"ValidateLeaksActivation", "FAIL audio life cycle: ", "memory grows with every activation: "},
        {"ValidateDenormal", firstProcessing + "quiet inputs at 0: ", "output 2 is denormal (1e-40) at sample "},
        {"ValidateBigStack", firstProcessing + "silent inputs: ",
         " KiB of stack in one call (more than 256 KiB: an audio thread's stack may be no larger)"},
        {"ValidateSlow", firstProcessing + "silent inputs: ", "too slow: the process routine (processGain) took "},
        {"ValidateGuiLeaksObjects",
         "FAIL gui open and paint: ", "1 drawing objects created in paint and not deleted at 1x1"},
        {"ValidateGuiLeaksMemory", "FAIL gui open and paint: ", "memory grows with every paint: "},
        {"ValidateGuiLeaksALittle", "FAIL gui open and paint: ", "memory grows with every paint: "},
        {"ValidateGuiLeaksOnDrag", "FAIL gui mouse and pins seed 1: ",
         "1 drawing objects created in paint and not deleted while dragging from 104,56"},
    };
    for (const auto& c : cases) {
        // The temporary string from fixture() lives until the end of this statement, and
        // validate() copies the pointer's text into its argument list, so c_str() stays valid long
        // enough.
        const ModhostResult result = validate(fixture(c.fixture).c_str());
        EXPECT_EQ(result.status, 1) << c.fixture;
        EXPECT_EQ(lastLine(result.out), "FAIL") << c.fixture;
        const size_t line = result.out.find(c.failedCheck);
        // Has to stop the test here: substr below would throw when given npos. The remaining cases
        // are then not run.
        ASSERT_NE(line, std::string::npos) << c.fixture << "\n" << result.out;
        // Cuts out the one line from the failed check's name up to its newline, so a finding
        // printed by some other check does not count.
        EXPECT_THAT(result.out.substr(line, result.out.find('\n', line) - line), HasSubstr(c.finding))
            << c.fixture << "\n"
            << result.out;
        // The description check must still pass, so a module that already fails there is not taken
        // for a detected fault.
        EXPECT_THAT(result.out, HasSubstr("pass audio description\n"));
    }
}

// A module that hangs in its routine: the first check to call it runs out its budget, every later one
// gets a shorter one, so the run ends in seconds.
TEST(ModhostValidate, AfterOneCheckHangsTheOthersGetAShorterBudget) {
    // With --timeout 4 the first hanging check is reported after 4 s and a later one after 1 s. A
    // hang counts as a failed check, hence status 1 and not the 2 of a usage error.
    const ModhostResult result = validate(fixture("ValidateHangs").c_str(), {"--timeout", "4"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out,
                HasSubstr("pass audio description\nFAIL audio life cycle: did not finish within 4 s\n"));
    EXPECT_THAT(result.out,
                HasSubstr("FAIL audio processing rate 96000 block 333 seed 1: did not finish within "
                          "1 s (shortened after an earlier check hung)\n"));
}

TEST(ModhostValidate, JsonHoldsEveryCheck) {
    const ModhostResult result =
        validate(fixture("ValidateUnwritten").c_str(), {"--json", "--repeat", "2", "--seed", "7"});
    EXPECT_EQ(result.status, 1);
    // Parsing the whole of standard output also proves that --json prints nothing else there:
    // extra text would make parse throw and fail the test.
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["seed"], 7);
    EXPECT_EQ(report["result"], "FAIL");
    // Indexed by name so that the lookups below do not depend on the order of the checks in the
    // report.
    std::map<std::string, nlohmann::json> checks;
    for (const nlohmann::json& check : report["checks"]) checks[check["name"].get<std::string>()] = check;
    // Checked first because operator[] on the map would silently insert an empty entry for a
    // missing name.
    ASSERT_TRUE(checks.count("audio description"));
    EXPECT_EQ(checks["audio description"]["result"], "pass");
    EXPECT_TRUE(checks["audio description"]["detail"].is_null());
    // --repeat 2 from --seed 7: both seeds' checks are there, and the unwritten output fails them.
    ASSERT_TRUE(checks.count("audio processing rate 96000 block 333 seed 8"));
    EXPECT_EQ(checks["audio processing rate 96000 block 333 seed 8"]["result"], "fail");
    EXPECT_TRUE(checks.count("audio processing rate 96000 block 333 seed 7"));
}

// Calls runInFreshFolder directly, since validate() would add its own --rates and --blocks to the
// arguments under test. Status 2 keeps a wrong call apart from status 1, a module that failed its
// checks; a library path that does not exist counts as a wrong call.
TEST(ModhostValidate, BadArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"validate"},
        {"validate", fixture("ValidateSound"), "--rates", "0"},
        {"validate", fixture("ValidateSound"), "--blocks", "1,x"},
        {"validate", fixture("ValidateSound"), "--repeat", "0"},
        {"validate", "/nonexistent.so"}};
    for (const auto& arguments : cases) {
        const ModhostResult result = runInFreshFolder(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_THAT(result.err, HasSubstr("modhost: "));
    }
}

}  // namespace
