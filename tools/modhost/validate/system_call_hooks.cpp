// modhost's own definitions of the C library's system calls and waits: each notes its name and passes
// the call on to the library's own (dlsym(RTLD_NEXT) on first use). Modules resolve these names to
// modhost's because modhost exports them (see CMakeLists.txt).
// No C library header is included: each declares these functions with attributes of its own, and the
// definitions here need only the calling convention. Sizes are those of x86-64 and AArch64 Linux.
#include <cstdarg>
#include <cstddef>

#include "system_call_note.h"

// Declared by hand because no header here brings it in. The compiler has nothing to compare it
// with, so the signature must be kept equal to the C library's.
extern "C" void* dlsym(void* handle, const char* name);

namespace {

using ssize = long;
using offset = long;
using File = void;  // FILE, as the compiler's own declarations of the stream calls have it

// This handle makes dlsym search the objects loaded after the one that calls it, which steps over
// modhost's own definition of the name. A default search could find the hook itself, and the hook
// would then call itself without end.
void* const nextObject = reinterpret_cast<void*>(-1L);  // RTLD_NEXT

// Returns the library's function for `name`, looked up once and then kept in `slot`. A filled slot
// is returned without a look at the name, so each hook needs a slot of its own. The slot is a
// plain pointer worked on with the compiler's atomic built-ins, as hooks can run on several
// threads at once.
void* next(void** slot, const char* name) {
    void* function = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (function == nullptr) {
        function = dlsym(nextObject, name);
        // Stops without a message: printing one through fprintf would come back into the hooks of
        // this file, and the function that was not found may be the very one that printing needs.
        if (function == nullptr) __builtin_trap();  // the C library lacks a function it declares
        // Pairs with the acquire load above. Threads that arrive together may each do the lookup,
        // but they store the same address, so it does not matter which store comes last.
        __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    }
    return function;
}

// Only casts the address to the type the caller names. Nothing checks that type against the
// library's function, so a wrong parameter or result type compiles and goes wrong when the call is
// made.
template <class Function>
Function real(void** slot, const char* name) {
    return reinterpret_cast<Function>(next(slot, name));
}

constexpr int createFlag = 0100;           // O_CREAT
// Two bits, 020000000 and 0200000, that mean a temporary file only when both are set. That is why
// takesMode compares with the whole value and does not just test for a bit that is not zero.
constexpr int temporaryFlags = 020200000;  // O_TMPFILE

// Tells whether an open call carries a mode argument. Flags 0101 contain 0100, so the answer is
// true; flags 0200000 have just one of the two temporary file bits, so the answer is false; flags
// 0 give false as well.
bool takesMode(int flags) {
    return (flags & createFlag) != 0 || (flags & temporaryFlags) == temporaryFlags;
}

}  // namespace

// A call with fixed parameters: NOTE(name), then the library's own.
#define SE_HOOK(note, result, name, parameters, arguments)         \
    extern "C" result name parameters {                            \
        note(#name);                                               \
        static void* slot = nullptr;                               \
        return real<result(*) parameters>(&slot, #name) arguments; \
    }
// The hook notes first and calls second, which execve depends on: when it succeeds it does not
// return. `parameters` serves both as the definition's parameter list and as the type of the
// library's function, so `arguments` must repeat its names in the same order. `name` is
// macro-expanded on its way to SE_HOOK, so a header that defined one of these names as a macro
// would change both the function defined and the string looked up.
#define SE_SYSTEM_CALL(result, name, parameters, arguments) \
    SE_HOOK(noteSystemCall, result, name, parameters, arguments)
// Differs from SE_SYSTEM_CALL only in the counter that gets the note. A hook with result void,
// such as thrd_yield, fits the same body, as C++ lets a void function return a void call.
#define SE_WAIT(result, name, parameters, arguments) SE_HOOK(noteWait, result, name, parameters, arguments)

// Files and descriptors.
SE_SYSTEM_CALL(int, creat, (const char* path, unsigned mode), (path, mode))
SE_SYSTEM_CALL(int, creat64, (const char* path, unsigned mode), (path, mode))
SE_SYSTEM_CALL(int, close, (int fd), (fd))
SE_SYSTEM_CALL(ssize, read, (int fd, void* buffer, size_t size), (fd, buffer, size))
SE_SYSTEM_CALL(ssize, write, (int fd, const void* buffer, size_t size), (fd, buffer, size))
SE_SYSTEM_CALL(ssize, pread, (int fd, void* buffer, size_t size, offset at), (fd, buffer, size, at))
SE_SYSTEM_CALL(ssize, pread64, (int fd, void* buffer, size_t size, offset at), (fd, buffer, size, at))
SE_SYSTEM_CALL(ssize, pwrite, (int fd, const void* buffer, size_t size, offset at), (fd, buffer, size, at))
SE_SYSTEM_CALL(ssize, pwrite64, (int fd, const void* buffer, size_t size, offset at), (fd, buffer, size, at))
SE_SYSTEM_CALL(ssize, readv, (int fd, const void* vectors, int count), (fd, vectors, count))
SE_SYSTEM_CALL(ssize, writev, (int fd, const void* vectors, int count), (fd, vectors, count))
SE_SYSTEM_CALL(offset, lseek, (int fd, offset at, int whence), (fd, at, whence))
SE_SYSTEM_CALL(offset, lseek64, (int fd, offset at, int whence), (fd, at, whence))
SE_SYSTEM_CALL(int, fsync, (int fd), (fd))
SE_SYSTEM_CALL(int, fdatasync, (int fd), (fd))
SE_SYSTEM_CALL(int, ftruncate, (int fd, offset length), (fd, length))
SE_SYSTEM_CALL(int, truncate, (const char* path, offset length), (path, length))
SE_SYSTEM_CALL(int, unlink, (const char* path), (path))
SE_SYSTEM_CALL(int, unlinkat, (int folder, const char* path, int flags), (folder, path, flags))
SE_SYSTEM_CALL(int, rename, (const char* from, const char* to), (from, to))
SE_SYSTEM_CALL(int, renameat, (int fromFolder, const char* from, int toFolder, const char* to),
               (fromFolder, from, toFolder, to))
SE_SYSTEM_CALL(int, mkdir, (const char* path, unsigned mode), (path, mode))
SE_SYSTEM_CALL(int, rmdir, (const char* path), (path))
SE_SYSTEM_CALL(int, access, (const char* path, int mode), (path, mode))
SE_SYSTEM_CALL(int, stat, (const char* path, void* status), (path, status))
SE_SYSTEM_CALL(int, stat64, (const char* path, void* status), (path, status))
SE_SYSTEM_CALL(int, lstat, (const char* path, void* status), (path, status))
SE_SYSTEM_CALL(int, fstat, (int fd, void* status), (fd, status))
SE_SYSTEM_CALL(int, fstatat, (int folder, const char* path, void* status, int flags),
               (folder, path, status, flags))
SE_SYSTEM_CALL(int, dup, (int fd), (fd))
SE_SYSTEM_CALL(int, dup2, (int fd, int to), (fd, to))
SE_SYSTEM_CALL(int, pipe, (int* fds), (fds))

// Streams.
SE_SYSTEM_CALL(File*, fopen, (const char* path, const char* mode), (path, mode))
SE_SYSTEM_CALL(File*, fopen64, (const char* path, const char* mode), (path, mode))
SE_SYSTEM_CALL(File*, freopen, (const char* path, const char* mode, File* file), (path, mode, file))
SE_SYSTEM_CALL(File*, fdopen, (int fd, const char* mode), (fd, mode))
SE_SYSTEM_CALL(int, fclose, (File * file), (file))
SE_SYSTEM_CALL(size_t, fread, (void* buffer, size_t size, size_t count, File* file),
               (buffer, size, count, file))
SE_SYSTEM_CALL(size_t, fwrite, (const void* buffer, size_t size, size_t count, File* file),
               (buffer, size, count, file))
SE_SYSTEM_CALL(int, fflush, (File * file), (file))
SE_SYSTEM_CALL(int, fputs, (const char* text, File* file), (text, file))
SE_SYSTEM_CALL(int, fputc, (int c, File* file), (c, file))
SE_SYSTEM_CALL(int, putc, (int c, File* file), (c, file))
SE_SYSTEM_CALL(char*, fgets, (char* buffer, int size, File* file), (buffer, size, file))
SE_SYSTEM_CALL(int, fgetc, (File * file), (file))
SE_SYSTEM_CALL(int, getc, (File * file), (file))
SE_SYSTEM_CALL(int, fseek, (File * file, long at, int whence), (file, at, whence))
SE_SYSTEM_CALL(long, ftell, (File * file), (file))
SE_SYSTEM_CALL(int, puts, (const char* text), (text))
SE_SYSTEM_CALL(int, putchar, (int c), (c))
SE_SYSTEM_CALL(int, vfprintf, (File * file, const char* format, va_list list), (file, format, list))
SE_SYSTEM_CALL(int, vprintf, (const char* format, va_list list), (format, list))
SE_SYSTEM_CALL(int, __vfprintf_chk, (File * file, int flag, const char* format, va_list list),
               (file, flag, format, list))
SE_SYSTEM_CALL(ssize, __read_chk, (int fd, void* buffer, size_t size, size_t room), (fd, buffer, size, room))
SE_SYSTEM_CALL(size_t, __fread_chk, (void* buffer, size_t room, size_t size, size_t count, File* file),
               (buffer, room, size, count, file))

// Memory maps, devices, sockets, processes.
SE_SYSTEM_CALL(void*, mmap, (void* at, size_t size, int protection, int flags, int fd, offset from),
               (at, size, protection, flags, fd, from))
SE_SYSTEM_CALL(void*, mmap64, (void* at, size_t size, int protection, int flags, int fd, offset from),
               (at, size, protection, flags, fd, from))
SE_SYSTEM_CALL(int, munmap, (void* at, size_t size), (at, size))
SE_SYSTEM_CALL(int, mprotect, (void* at, size_t size, int protection), (at, size, protection))
SE_SYSTEM_CALL(int, socket, (int domain, int type, int protocol), (domain, type, protocol))
SE_SYSTEM_CALL(int, connect, (int fd, const void* address, unsigned size), (fd, address, size))
SE_SYSTEM_CALL(ssize, send, (int fd, const void* buffer, size_t size, int flags), (fd, buffer, size, flags))
SE_SYSTEM_CALL(ssize, sendto,
               (int fd, const void* buffer, size_t size, int flags, const void* address,
                unsigned addressSize),
               (fd, buffer, size, flags, address, addressSize))
SE_SYSTEM_CALL(ssize, sendmsg, (int fd, const void* message, int flags), (fd, message, flags))
SE_SYSTEM_CALL(ssize, recv, (int fd, void* buffer, size_t size, int flags), (fd, buffer, size, flags))
SE_SYSTEM_CALL(ssize, recvfrom,
               (int fd, void* buffer, size_t size, int flags, void* address, unsigned* addressSize),
               (fd, buffer, size, flags, address, addressSize))
SE_SYSTEM_CALL(ssize, recvmsg, (int fd, void* message, int flags), (fd, message, flags))
SE_SYSTEM_CALL(int, fork, (), ())
SE_SYSTEM_CALL(int, execve, (const char* path, char* const* arguments, char* const* environment),
               (path, arguments, environment))
SE_SYSTEM_CALL(int, system, (const char* command), (command))
SE_SYSTEM_CALL(File*, popen, (const char* command, const char* mode), (command, mode))
SE_SYSTEM_CALL(int, kill, (int pid, int signal), (pid, signal))

// Sleeps and waits.
SE_WAIT(unsigned, sleep, (unsigned seconds), (seconds))
SE_WAIT(int, usleep, (unsigned microseconds), (microseconds))
SE_WAIT(int, nanosleep, (const void* duration, void* remaining), (duration, remaining))
SE_WAIT(int, clock_nanosleep, (int clock, int flags, const void* duration, void* remaining),
        (clock, flags, duration, remaining))
SE_WAIT(int, sched_yield, (), ())
SE_WAIT(int, pause, (), ())
SE_WAIT(int, sigsuspend, (const void* mask), (mask))
SE_WAIT(int, sigwait, (const void* set, int* signal), (set, signal))
SE_WAIT(int, sigwaitinfo, (const void* set, void* info), (set, info))
SE_WAIT(int, sigtimedwait, (const void* set, void* info, const void* timeout), (set, info, timeout))
SE_WAIT(int, poll, (void* fds, unsigned long count, int milliseconds), (fds, count, milliseconds))
SE_WAIT(int, ppoll, (void* fds, unsigned long count, const void* timeout, const void* mask),
        (fds, count, timeout, mask))
SE_WAIT(int, select, (int count, void* reads, void* writes, void* errors, void* timeout),
        (count, reads, writes, errors, timeout))
SE_WAIT(int, pselect,
        (int count, void* reads, void* writes, void* errors, const void* timeout, const void* mask),
        (count, reads, writes, errors, timeout, mask))
SE_WAIT(int, epoll_wait, (int fd, void* events, int count, int milliseconds),
        (fd, events, count, milliseconds))
SE_WAIT(int, epoll_pwait, (int fd, void* events, int count, int milliseconds, const void* mask),
        (fd, events, count, milliseconds, mask))
SE_WAIT(int, wait, (int* status), (status))
SE_WAIT(int, waitpid, (int pid, int* status, int options), (pid, status, options))
SE_WAIT(int, waitid, (int type, unsigned id, void* info, int options), (type, id, info, options))
SE_WAIT(int, wait4, (int pid, int* status, int options, void* usage), (pid, status, options, usage))
SE_WAIT(int, pthread_join, (unsigned long thread, void** result), (thread, result))
SE_WAIT(int, pthread_timedjoin_np, (unsigned long thread, void** result, const void* until),
        (thread, result, until))
SE_WAIT(int, pthread_barrier_wait, (void* barrier), (barrier))
SE_WAIT(int, thrd_sleep, (const void* duration, void* remaining), (duration, remaining))
SE_WAIT(int, thrd_join, (unsigned long thread, int* result), (thread, result))
SE_WAIT(void, thrd_yield, (), ())

// The calls with a variable argument list. open's mode is there only when the flags create a file.
unsigned modeOf(int flags, va_list list) {
    // Reads the mode only if the flags say the caller passed one, since va_arg on an argument that
    // is not there is undefined. Otherwise the mode is 0. After this call the caller may do
    // nothing with its list but end it.
    return takesMode(flags) ? va_arg(list, unsigned) : 0u;
}
// The library's function is always called with three arguments: open(path, 0) goes on as (path, 0,
// 0), while open(path, 0101, 0644) keeps its 0644. The fixed function type works for a variadic
// function here because integer and pointer arguments travel in the same registers either way on
// the platforms named at the top.
#define SE_OPEN(name)                                                                      \
    extern "C" int name(const char* path, int flags, ...) {                                \
        noteSystemCall(#name);                                                             \
        va_list list;                                                                      \
        va_start(list, flags);                                                             \
        const unsigned mode = modeOf(flags, list);                                         \
        va_end(list);                                                                      \
        static void* slot = nullptr;                                                       \
        return real<int (*)(const char*, int, unsigned)>(&slot, #name)(path, flags, mode); \
    }
// Each use of the macro makes a function with its own slot, so open and open64 are noted and
// looked up under their own names.
SE_OPEN(open)
SE_OPEN(open64)
extern "C" int openat(int folder, const char* path, int flags, ...) {
    // Written out because the folder comes before the path, which SE_OPEN has no place for; the
    // steps are the same.
    noteSystemCall("openat");
    va_list list;
    va_start(list, flags);
    const unsigned mode = modeOf(flags, list);
    // The list can end before the library is called, because the mode has already been taken out
    // of it.
    va_end(list);
    static void* slot = nullptr;
    return real<int (*)(int, const char*, int, unsigned)>(&slot, "openat")(folder, path, flags, mode);
}
// Makes no note of its own: the vfprintf it calls is the hook defined above, which notes the call
// under the name vfprintf. A note here would count each fprintf twice.
extern "C" int fprintf(File* file, const char* format, ...) {
    va_list list;
    va_start(list, format);
    // The list is read during this call, so va_end has to wait until it returns; the result is
    // kept aside for that reason.
    const int written = vfprintf(file, format, list);
    va_end(list);
    return written;
}
// Counted through the vprintf hook in the same way, so the note carries the name vprintf.
extern "C" int printf(const char* format, ...) {
    va_list list;
    va_start(list, format);
    const int written = vprintf(format, list);
    va_end(list);
    return written;
}
// The checked form that fortified builds call in place of fprintf. `flag` goes on unchanged, and
// the __vfprintf_chk hook makes the note.
extern "C" int __fprintf_chk(File* file, int flag, const char* format, ...) {
    va_list list;
    va_start(list, format);
    const int written = __vfprintf_chk(file, flag, format, list);
    va_end(list);
    return written;
}
extern "C" int ioctl(int fd, unsigned long request, ...) {
    noteSystemCall("ioctl");
    va_list list;
    va_start(list, request);
    // The request is not decoded here, so the third argument is passed on whatever the request is.
    // A pointer is as wide as a long on these platforms, so an integer argument fits too.
    void* argument = va_arg(list, void*);
    va_end(list);
    static void* slot = nullptr;
    return real<int (*)(int, unsigned long, void*)>(&slot, "ioctl")(fd, request, argument);
}
// syscall() itself: futex, the sleeps, poll, select and the waits count as waits, the rest as system
// calls (x86-64 numbers; elsewhere every one is a system call).
extern "C" long syscall(long number, ...) {
#if defined(__x86_64__)
    // System call numbers differ between architectures, hence the guard around this list. Only the
    // number is compared, so a futex call counts as a wait whatever operation its arguments ask
    // for. A further wait is added by its x86-64 number.
    constexpr long waitNumbers[] = {7, 23, 24, 34, 35, 61, 202, 230, 232, 247, 270, 271, 281};
    bool waits = false;
    // Once a number matches, `waits` stays true for the rest of the list: for 35 the first four
    // comparisons fail, the fifth succeeds and the later ones cannot undo it.
    for (long wait : waitNumbers) waits = waits || number == wait;
    // Both counters get the same name, so a note tells a wait from a system call but not which
    // number was asked for.
    if (waits)
        noteWait("syscall");
    else
        noteSystemCall("syscall");
#else
    noteSystemCall("syscall");
#endif
    va_list list;
    va_start(list, number);
    // Six is the most arguments a Linux system call takes. How many this one has is not known
    // here, so six are read in order and handed on, and the kernel uses those that the number
    // calls for.
    long a[6];
    for (long& argument : a) argument = va_arg(list, long);
    va_end(list);
    static void* slot = nullptr;
    // The type has seven parameters, the number and six arguments; one fewer would lose the last
    // argument of a six-argument call such as futex. Nothing runs after the call, so the library's
    // -1 and errno reach the caller as they are.
    return real<long (*)(long, long, long, long, long, long, long)>(&slot, "syscall")(number, a[0], a[1],
                                                                                      a[2], a[3], a[4], a[5]);
}
