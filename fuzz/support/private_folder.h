// A folder of the fuzz run's own for every file a module writes, under $TMPDIR (or /tmp), so that long
// runs can keep their files in memory (TMPDIR=/dev/shm). The folders go however the run ends: at exit,
// and, for a run that crashed, timed out or was interrupted (libFuzzer then exits without its exit
// handlers), by a small watcher process that removes them once the run is gone.
#pragma once

namespace fuzzfolder {

// Makes PREFIX_XXXXXX once and removes it when the run ends, after `beforeRemove` (null for nothing) has
// run on it. Aborts the run when the folder cannot be made. Up to four folders per process.
const char* make(const char* prefix, void (*beforeRemove)(const char* folder));

}  // namespace fuzzfolder
