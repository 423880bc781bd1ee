// Counts the C library's file, device, network and process calls (system calls) and its sleeps and
// waits while a module's routine runs: a routine that makes them can stall the audio thread.
#pragma once

#include "call_counter.h"

namespace systemcallcount {

// open, read, write, fopen, fwrite, printf, mmap, ioctl, socket, syscall, fork and the like.
CallCounter& systemCalls();
// sleep, usleep, nanosleep, sched_yield, poll, select, waitpid, pthread_join and the like.
CallCounter& waits();

}  // namespace systemcallcount
