// The lock counter behind lockcount: modhost defines the pthread and semaphore lock calls itself, counts
// them, and passes each on to the C library's own.
// Modules resolve these names to modhost's because modhost exports them (see CMakeLists.txt).
#include "lock_counter.h"

#include <pthread.h>
#include <semaphore.h>

#include "next_symbol.h"

namespace {

// Constant-initialised, so it counts correctly even for calls made before main.
CallCounter calls;

// The counter is given no name here, unlike the notes in system_call_hooks.cpp, so it is not told
// which lock function was called.
inline void note() {
    calls.note();
}

}  // namespace

// Hands out the very object the functions below note into; a copy would miss their calls.
CallCounter& lockcount::counter() {
    return calls;
}

extern "C" {

// The call is noted before it is passed on, so one that blocks or fails counts as well. The slot
// belongs to this function alone: nextSymbol returns a filled slot without looking at the name, so
// a slot shared by two functions would send one of them to the other's library function.
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_mutex_t*)>(slot, "pthread_mutex_lock")(mutex);
}
// Counts the attempt, whatever comes of it: a trylock that finds the mutex held and returns EBUSY
// counts the same as one that takes it.
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_mutex_t*)>(slot, "pthread_mutex_trylock")(mutex);
}
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* until) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_mutex_t*, const timespec*)>(slot, "pthread_mutex_timedlock")(mutex,
                                                                                                   until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_wrlock")(lock);
}
int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_tryrdlock")(lock);
}
int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_trywrlock")(lock);
}
int pthread_spin_lock(pthread_spinlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_spinlock_t*)>(slot, "pthread_spin_lock")(lock);
}
int pthread_spin_trylock(pthread_spinlock_t* lock) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_spinlock_t*)>(slot, "pthread_spin_trylock")(lock);
}
// Noted once, while the caller still holds the mutex and before the wait gives it up. A caller
// that loops around its condition adds one for each call.
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_cond_t*, pthread_mutex_t*)>(slot, "pthread_cond_wait")(condition,
                                                                                             mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)>(
        slot, "pthread_cond_timedwait")(condition, mutex, until);
}
// The definitions here cover taking and waiting; pthread_mutex_unlock and sem_post have none, so
// releases add nothing to the count.
int sem_wait(sem_t* semaphore) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(sem_t*)>(slot, "sem_wait")(semaphore);
}
int sem_trywait(sem_t* semaphore) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(sem_t*)>(slot, "sem_trywait")(semaphore);
}
// Nothing runs after the library's function returns, so the errno it sets on a timeout reaches the
// caller unchanged.
int sem_timedwait(sem_t* semaphore, const timespec* until) {
    note();
    static std::atomic<void*> slot{nullptr};
    return nextSymbol<int (*)(sem_t*, const timespec*)>(slot, "sem_timedwait")(semaphore, until);
}

}  // extern "C"
