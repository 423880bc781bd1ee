// modhost validate's selection and reporting options: --list, --only, several modules in one run,
// --quiet, --in-process, and the refusals that go with them.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "modhost_run.h"

namespace {

using ::testing::HasSubstr;

// Runs modhost validate with these arguments in a new temporary folder and removes it afterwards,
// so nothing one call writes there can reach the next.
ModhostResult validateIn(const std::vector<std::string>& arguments) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "modhost-validate-options-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why the string is not const. If no folder can be
    // made, modhost is not run and a default result comes back.
    if (mkdtemp(folder.data()) == nullptr) return {};
    std::vector<std::string> all = {"validate"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ModhostResult result = runModhost(all, folder);
    std::filesystem::remove_all(folder);
    return result;
}

TEST(ValidateOptions, ListNamesTheChecksAndRunsNone) {
    const ModhostResult result =
        validateIn({SORBELIN_PATH, "--rates", "44100", "--blocks", "64,1", "--list"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Names follow the order of the options: block 64 stands before 1 because --blocks says so.
    // The seed was not given, so 1 is its default.
    EXPECT_EQ(result.out,
              "audio description\naudio life cycle\naudio processing rate 44100 block 64 seed 1\n"
              "audio processing rate 44100 block 1 seed 1\n");
    // Korvelle makes a GUI object: its checks follow; --only picks by part of the name or by glob.
    const ModhostResult gui = validateIn({KORVELLE_PATH, "--list", "--only", "gui"});
    EXPECT_EQ(gui.out, "gui open and paint\ngui mouse and pins seed 1\n");
    const ModhostResult glob =
        validateIn({KORVELLE_PATH, "--list", "--only", "audio processing rate 8000 *"});
    // Each name ends in a newline, so counting newlines counts checks.
    EXPECT_EQ(std::count(glob.out.begin(), glob.out.end(), '\n'), 7);  // the seven default block sizes
}

// --exclude leaves out what matches, by part of the name or by glob, after --only.
TEST(ValidateOptions, ExcludeLeavesOutWhatMatches) {
    // The rate and block fixed below leave one processing check, so the full list has five names,
    // as the fourth case shows. That case also pins a difference: an --exclude that matches
    // nothing is accepted, while such an --only is refused.
    const struct {
        std::vector<std::string> selection;
        const char* names;
    } cases[] = {
        {{"--exclude", "gui"}, "audio description\naudio life cycle\naudio processing rate 8000 block 1 seed 1\n"},
        {{"--exclude", "audio *"}, "gui open and paint\ngui mouse and pins seed 1\n"},
        {{"--only", "audio", "--exclude", "processing"}, "audio description\naudio life cycle\n"},
        {{"--exclude", "nothing like it"},
         "audio description\naudio life cycle\naudio processing rate 8000 block 1 seed 1\ngui open and paint\n"
         "gui mouse and pins seed 1\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {KORVELLE_PATH, "--rates", "8000", "--blocks", "1", "--list"};
        arguments.insert(arguments.end(), c.selection.begin(), c.selection.end());
        const ModhostResult result = validateIn(arguments);
        EXPECT_EQ(result.status, 0) << c.selection.back() << result.err;
        // The last argument of the selection is enough to tell the cases apart in a failure
        // message.
        EXPECT_EQ(result.out, c.names) << c.selection.back();
    }
    // When the exclusion leaves no check to run, that is refused with status 2 instead of passing
    // with nothing checked.
    const ModhostResult everything = validateIn({SORBELIN_PATH, "--exclude", "*"});
    EXPECT_EQ(everything.status, 2);
    EXPECT_EQ(everything.err, "modhost: --exclude: every check of '" + std::string(SORBELIN_PATH) +
                                  "' matches '*' (see modhost validate LIB --list)\n");
}

// modhost's own glob, the same on every system: sets, ranges, negation, escapes and a lone '['.
TEST(ValidateOptions, GlobsMatchWholeNames) {
    // The three rates begin with 2, 4 and 8, so a set on the first digit picks among them: [!4]
    // drops 44100, [1-3] keeps 22050. The doubled backslash is one in the pattern and makes the l
    // after it plain. "audio description?" matches nothing because the ? needs one more character.
    const struct {
        const char* pattern;
        const char* names;
    } cases[] = {
        {"gui [mo]*", "gui open and paint\ngui mouse and pins seed 1\n"},
        {"audio processing rate [!4]* block 64 seed ?",
         "audio processing rate 22050 block 64 seed 1\naudio processing rate 8000 block 64 seed 1\n"},
        {"audio processing rate [1-3]* block 1 seed 1", "audio processing rate 22050 block 1 seed 1\n"},
        {"audio \\life*", "audio life cycle\n"},
        {"*[[]*", ""},  // no name holds a '['
        {"audio description?", ""},
    };
    for (const auto& c : cases) {
        const ModhostResult result = validateIn({KORVELLE_PATH, "--rates", "22050,44100,8000", "--blocks",
                                                 "64,1", "--list", "--only", c.pattern});
        // An empty expectation means that no name matches, which modhost answers with status 2.
        if (*c.names == '\0')
            EXPECT_EQ(result.status, 2) << c.pattern;
        else
            EXPECT_EQ(result.out, c.names) << c.pattern << "\n" << result.err;
    }
}

// One failing module makes the status 1 for the whole run, yet the other module still gets its own
// PASS under its own heading.
TEST(ValidateOptions, SeveralModulesQuietlyEachWithItsVerdict) {
    const ModhostResult result = validateIn({SORBELIN_PATH, ALLOCATES_PATH, "--only", "rate 8000 block 333",
                                             "--rates", "8000", "--blocks", "333", "--quiet"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(std::string("== ") + SORBELIN_PATH + "\nPASS\n== " + ALLOCATES_PATH +
                                      "\nFAIL audio processing rate 8000 block 333 seed 1: "));
    EXPECT_THAT(result.out, HasSubstr("\nFAIL\nFAIL: 1 of 2 modules\n"));
    // The match is case sensitive: --quiet drops the "pass " line of each check, while the verdict
    // PASS stays.
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("pass ")));

    const ModhostResult json = validateIn({SORBELIN_PATH, KORVELLE_PATH, "--only", "description", "--json"});
    EXPECT_EQ(json.status, 0);
    // A single newline means the whole array is written on one line.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1);
    const nlohmann::json modules = nlohmann::json::parse(json.out);
    // Asserted because the elements are indexed next. They stand in the order of the command line.
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0]["library"], SORBELIN_PATH);
    EXPECT_EQ(modules[1]["library"], KORVELLE_PATH);
    for (const nlohmann::json& module : modules) {
        EXPECT_EQ(module["result"], "PASS");
        ASSERT_EQ(module["checks"].size(), 1u);
        EXPECT_EQ(module["checks"][0]["name"], "audio description");
    }
}

TEST(ValidateOptions, InProcessRunsTheChecksInModhostItself) {
    const ModhostResult sound = validateIn(
        {SORBELIN_PATH, "--in-process", "--rates", "22050", "--blocks", "3", "--only", "processing"});
    // Without --quiet the passed check has its own line before the verdict.
    EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
    EXPECT_EQ(sound.out, "pass audio processing rate 22050 block 3 seed 1\nPASS\n");
    // A fault found in process is reported as in a child.
    const ModhostResult faulty = validateIn(
        {UNWRITTEN_PATH, "--in-process", "--rates", "22050", "--blocks", "64", "--only", "processing"});
    // Status 1 means that a check ran and failed; a command line that is refused gives 2.
    EXPECT_EQ(faulty.status, 1);
    EXPECT_THAT(faulty.out, HasSubstr("FAIL audio processing rate 22050 block 64 seed 1: "));
}

TEST(ValidateOptions, BadSelectionsAreRefused) {
    // In the "missing.so" case the first library is there, yet its checks are not listed: the
    // libraries are looked up before anything is printed.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{SORBELIN_PATH, "--only", "nothing like it"}, "--only: no check of '"},
        {{SORBELIN_PATH, "--only", ""}, "--only: give a part of a check's name"},
        {{SORBELIN_PATH, "--exclude", ""}, "--exclude: give a part of a check's name"},
        {{SORBELIN_PATH, "--json", "--quiet"}, "give --json or --quiet, not both"},
        {{SORBELIN_PATH, "missing.so", "--list"}, "library 'missing.so' does not exist"},
        {{}, "validate: name a library"},
    };
    for (const auto& [arguments, message] : cases) {
        const ModhostResult result = validateIn(arguments);
        EXPECT_EQ(result.status, 2) << message;
        // The message is matched as a part of the error output, so several cases stop before the
        // library's path, which differs between builds.
        EXPECT_THAT(result.err, HasSubstr(message));
        EXPECT_EQ(result.out, "") << message;  // refused before any check ran
    }
}

}  // namespace
