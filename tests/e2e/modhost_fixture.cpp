// The end-to-end fixture's folder handling and file readers.
#include "modhost_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

// Gives each test its own temporary folder and deletes it afterwards. The folder and file readers
// work on the path that SetUp stores, so they need SetUp to have succeeded. The free functions at
// the end keep no state: one builds a render command line, the other filters lines already read.
void ModhostTest::SetUp() {
    std::string pattern = ::testing::TempDir() + "modhost_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists, so a failed SetUp leaves it empty and TearDown removes
    // nothing.
    folder_ = pattern;
}

void ModhostTest::TearDown() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::vector<std::string> ModhostTest::folderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ModhostTest::lines(const std::string& name) const {
    std::vector<std::string> result;
    // A file that cannot be opened gives an empty list, not an error.
    std::ifstream in(path(name));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::vector<std::string> renderArguments(const char* library, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"render", library, "-o", "out.wav", "--trace", "trace.txt"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}
