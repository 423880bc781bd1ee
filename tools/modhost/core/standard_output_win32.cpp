// "-o -" in the Windows build: not there (audio_format_wav.cpp refuses it before anything is written).
#include "errors.h"
#include "standard_output.h"

std::string standardOutputStaging() {
    throw UsageError("-o -: the Windows build writes its output to files only");
}

void copyToStandardOutput(int) {
    throw RunError("the Windows build writes its output to files only");
}
