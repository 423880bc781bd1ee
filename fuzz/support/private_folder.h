// A folder of the fuzz run's own for every file a module writes, under $TMPDIR (or /tmp), so that long
// runs can keep their files in memory (TMPDIR=/dev/shm).
#pragma once

namespace fuzzfolder {

// Makes PREFIX_XXXXXX once and removes it at exit, after `beforeRemove` (null for nothing) has run on
// it. Aborts the run when the folder cannot be made. Up to four folders per process.
const char* make(const char* prefix, void (*beforeRemove)(const char* folder));

}  // namespace fuzzfolder
