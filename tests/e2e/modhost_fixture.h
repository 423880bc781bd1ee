// The end-to-end fixture: a fresh folder per test, modhost runs in it, and helpers to read what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modhost_run.h"
#include "wav_files.h"

class ModhostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the test's folder.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    ModhostResult run(const std::vector<std::string>& arguments) const {
        return runModhost(arguments, folder_);
    }
    // Names of the files in the test's folder, sorted.
    std::vector<std::string> folderContents() const;
    // The lines of a text file in the folder (without their line ends).
    std::vector<std::string> lines(const std::string& name) const;
    WavData wav(const std::string& name) const { return readWav(path(name)); }

private:
    std::string folder_;
};

// modhost render LIB -o out.wav --trace trace.txt, then `extra`.
std::vector<std::string> renderArguments(const char* library, const std::vector<std::string>& extra);

// The lines of `lines` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix);
