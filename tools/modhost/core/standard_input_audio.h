// Sound read from standard input ("-" as a file name): read once, whole, and then opened as often as
// inputs name it, so that two channels of one piped file can feed two pins.
#pragma once

#include <sndfile.h>

#include <string>

class StandardInputFile {
public:
    // Opens the bytes of standard input as a sound file for reading; null when libsndfile cannot read
    // them (sf_strerror(nullptr) says why). The handle must be closed (sf_close) before this object goes.
    SNDFILE* open(SF_INFO& info);

    // Where libsndfile reads next in the shared bytes.
    const std::string* bytes = nullptr;
    sf_count_t position = 0;
};
