// Renders made again by the Windows build of modhost under wine, where the environment names that build
// (MODHOST_WINDOWS_BUILD: its folder, with bin/modhost.exe and the DLLs; MODHOST_WINE: the wine64
// program, by default Debian's). Both builds must write the same bytes.
#pragma once

#include <string>
#include <vector>

// The status runModhost reports when the Windows render differs from this build's or fails.
constexpr int windowsRenderDiffers = 98;

// Repeats the successful render `arguments` (run in `folder`) with the Windows build and compares the
// WAV files: empty when they are the same or no Windows build is named, else what differs.
std::string windowsRenderDifference(const std::vector<std::string>& arguments, const std::string& folder);
