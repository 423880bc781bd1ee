// "-o -": the finished sound file written to standard output, for pipes into sox and the like. The file
// is made in the temporary folder first (its header needs its final sizes) and then copied out.
#pragma once

#include <string>

// A target in the temporary folder ($TMPDIR, else /tmp) for an OutputFile that is never committed.
std::string standardOutputStaging();
// Copies the whole file open at `descriptor` to standard output. Raises RunError when standard output
// takes it no longer (a pipe closed early) or fails.
void copyToStandardOutput(int descriptor);
