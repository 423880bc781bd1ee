// A fresh folder per test in the system's temporary folder, removed afterwards with all it holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class Win32TestFolder {
public:
    Win32TestFolder();
    ~Win32TestFolder();
    Win32TestFolder(const Win32TestFolder&) = delete;
    Win32TestFolder& operator=(const Win32TestFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> contents() const;

private:
    std::string path_;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);

// A path in the read-only fixture the test run prepares: "locked.qv8" (holding "kept") and the folder
// "locked" refuse every write. Empty when the tests run without the fixture.
std::string readOnlyFixture(const std::string& name);
