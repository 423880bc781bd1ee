// modhost validate: the deliverables pass a short run, each deliberately faulty module fails it with the
// fault named, and the JSON form and bad arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "modhost_run.h"

namespace {

using ::testing::HasSubstr;

// modhost in a fresh folder: its captured output goes beside the folder, so runs in parallel tests must
// not share one.
ModhostResult runInFreshFolder(const std::vector<std::string>& arguments) {
    std::string folder = (std::filesystem::temp_directory_path() / "modhost-validate-test-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return {};
    ModhostResult result = runModhost(arguments, folder);
    std::filesystem::remove_all(folder);
    std::filesystem::remove(folder + ".stdout");
    std::filesystem::remove(folder + ".stderr");
    return result;
}

// A short run for tests: two rates, the smallest and an odd block size; the full defaults are for the
// recorded figures.
ModhostResult validate(const char* library, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"validate", library, "--rates", "8000,96000", "--blocks", "1,333"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runInFreshFolder(arguments);
}

std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(ModhostValidate, TheDeliverablesAndTheSoundFixturePass) {
    for (const char* library : {KORVELLE_PATH, MIRAVENT_PATH, SORBELIN_PATH, SOUND_PATH}) {
        const ModhostResult result = validate(library);
        EXPECT_EQ(result.status, 0) << library << "\n" << result.out << result.err;
        EXPECT_EQ(lastLine(result.out), "PASS") << library;
        EXPECT_THAT(result.out, HasSubstr("pass audio processing rate 96000 block 333 seed 1\n"));
    }
}

TEST(ModhostValidate, EachFaultFailsItsCheckByName) {
    const struct {
        const char* library;
        const char* finding;
    } cases[] = {
        {ALLOCATES_PATH, "allocator calls inside the process routine (processGain)"},
        {LOCKS_PATH, "lock calls inside the process routine (processGain)"},
        {UNWRITTEN_PATH, "output samples left unwritten"},
    };
    for (const auto& c : cases) {
        const ModhostResult result = validate(c.library);
        EXPECT_EQ(result.status, 1) << c.library;
        EXPECT_EQ(lastLine(result.out), "FAIL") << c.library;
        EXPECT_THAT(result.out, HasSubstr("FAIL audio processing rate 8000 block 1 seed 1: silent inputs: "));
        EXPECT_THAT(result.out, HasSubstr(c.finding)) << result.out;
        EXPECT_THAT(result.out, HasSubstr("pass audio description\n"));
        EXPECT_THAT(result.out, HasSubstr("pass audio life cycle\n"));
    }
}

TEST(ModhostValidate, JsonHoldsEveryCheck) {
    const ModhostResult result = validate(UNWRITTEN_PATH, {"--json", "--repeat", "2", "--seed", "7"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr("\"seed\":7"));
    EXPECT_THAT(result.out, HasSubstr("{\"name\":\"audio description\",\"result\":\"pass\",\"detail\":null"));
    EXPECT_THAT(result.out,
                HasSubstr("\"name\":\"audio processing rate 96000 block 333 seed 8\",\"result\":\"fail\""));
    EXPECT_THAT(result.out, HasSubstr("\"result\":\"FAIL\"}\n"));
}

TEST(ModhostValidate, BadArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {{"validate"},
                                                         {"validate", SOUND_PATH, "--rates", "0"},
                                                         {"validate", SOUND_PATH, "--blocks", "1,x"},
                                                         {"validate", SOUND_PATH, "--repeat", "0"},
                                                         {"validate", "/nonexistent.so"}};
    for (const auto& arguments : cases) {
        const ModhostResult result = runInFreshFolder(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_THAT(result.err, HasSubstr("modhost: "));
    }
}

}  // namespace
