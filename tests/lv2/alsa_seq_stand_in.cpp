// A stand-in for the ALSA sequencer, preloaded into Qtractor by its test. Qtractor's engine does not
// start without a sequencer client, and machines without sound in the kernel (containers, CI runners)
// have no /dev/snd/seq. These functions take the place of libasound's for every call Qtractor makes
// with a sequencer handle: the client exists, has no peers, never receives an event and accepts every
// event it sends. Calls on plain info records (port names, queue tempo fields) stay libasound's own.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

extern "C" {
struct snd_seq_t;
struct snd_seq_event_t;
}

namespace {

int readEnd = -1;  // a pipe nobody writes to: the client's descriptor, which never has input
int nextPort = 0;

snd_seq_t* standInHandle() {
    static char handle;
    return reinterpret_cast<snd_seq_t*>(&handle);
}

// libasound's own function of that name (the process has it loaded: Qtractor links it).
template <typename Function>
Function libasound(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void clearRecord(void* record, const char* sizeFunction) {
    const auto sizeOf = libasound<size_t (*)()>(sizeFunction);
    if (record != nullptr && sizeOf != nullptr) std::memset(record, 0, sizeOf());
}

}  // namespace

#define STAND_IN extern "C" __attribute__((visibility("default")))

STAND_IN int snd_seq_open(snd_seq_t** seq, const char*, int, int) {
    if (readEnd < 0) {
        int ends[2];
        if (pipe(ends) != 0) return -errno;
        readEnd = ends[0];
    }
    *seq = standInHandle();
    return 0;
}
STAND_IN int snd_seq_close(snd_seq_t*) {
    return 0;
}
STAND_IN int snd_seq_set_client_name(snd_seq_t*, const char*) {
    return 0;
}
STAND_IN int snd_seq_client_id(snd_seq_t*) {
    return 128;
}
STAND_IN int snd_seq_alloc_queue(snd_seq_t*) {
    return 0;
}
STAND_IN int snd_seq_free_queue(snd_seq_t*, int) {
    return 0;
}
STAND_IN int snd_seq_create_simple_port(snd_seq_t*, const char*, unsigned int, unsigned int) {
    return nextPort++;
}
STAND_IN int snd_seq_delete_simple_port(snd_seq_t*, int) {
    return 0;
}
STAND_IN int snd_seq_get_port_info(snd_seq_t*, int, void*) {
    return 0;
}
STAND_IN int snd_seq_set_port_info(snd_seq_t*, int, void*) {
    return 0;
}
// No other clients, ports or subscribers: the connection lists are empty.
STAND_IN int snd_seq_get_any_client_info(snd_seq_t*, int, void*) {
    return -ENOENT;
}
STAND_IN int snd_seq_get_any_port_info(snd_seq_t*, int, int, void*) {
    return -ENOENT;
}
STAND_IN int snd_seq_query_next_client(snd_seq_t*, void*) {
    return -ENOENT;
}
STAND_IN int snd_seq_query_next_port(snd_seq_t*, void*) {
    return -ENOENT;
}
STAND_IN int snd_seq_query_port_subscribers(snd_seq_t*, void*) {
    return -ENOENT;
}
STAND_IN int snd_seq_subscribe_port(snd_seq_t*, void*) {
    return 0;
}
STAND_IN int snd_seq_unsubscribe_port(snd_seq_t*, void*) {
    return 0;
}
STAND_IN int snd_seq_poll_descriptors_count(snd_seq_t*, short) {
    return 1;
}
STAND_IN int snd_seq_poll_descriptors(snd_seq_t*, pollfd* descriptors, unsigned int space, short events) {
    if (space < 1) return 0;
    descriptors[0] = pollfd{readEnd, events, 0};
    return 1;
}
STAND_IN int snd_seq_event_input(snd_seq_t*, snd_seq_event_t** event) {
    *event = nullptr;
    return -EAGAIN;
}
STAND_IN int snd_seq_event_input_pending(snd_seq_t*, int) {
    return 0;
}
STAND_IN int snd_seq_event_output(snd_seq_t*, snd_seq_event_t*) {
    return 0;
}
STAND_IN int snd_seq_event_output_direct(snd_seq_t*, snd_seq_event_t*) {
    return 0;
}
STAND_IN int snd_seq_drain_output(snd_seq_t*) {
    return 0;
}
STAND_IN int snd_seq_drop_input(snd_seq_t*) {
    return 0;
}
STAND_IN int snd_seq_drop_output(snd_seq_t*) {
    return 0;
}
STAND_IN int snd_seq_control_queue(snd_seq_t*, int, int, int, snd_seq_event_t*) {
    return 0;
}
STAND_IN int snd_seq_remove_events(snd_seq_t*, void*) {
    return 0;
}
// The queue stays at tick 0 with an even tempo skew.
STAND_IN int snd_seq_get_queue_status(snd_seq_t*, int, void* status) {
    clearRecord(status, "snd_seq_queue_status_sizeof");
    return 0;
}
STAND_IN int snd_seq_get_queue_tempo(snd_seq_t*, int, void* tempo) {
    clearRecord(tempo, "snd_seq_queue_tempo_sizeof");
    const auto setSkew = libasound<void (*)(void*, unsigned int)>("snd_seq_queue_tempo_set_skew");
    const auto setSkewBase = libasound<void (*)(void*, unsigned int)>("snd_seq_queue_tempo_set_skew_base");
    if (tempo != nullptr && setSkew != nullptr && setSkewBase != nullptr) {
        setSkew(tempo, 0x10000);
        setSkewBase(tempo, 0x10000);
    }
    return 0;
}
STAND_IN int snd_seq_set_queue_tempo(snd_seq_t*, int, void*) {
    return 0;
}
STAND_IN int snd_seq_set_queue_timer(snd_seq_t*, int, void*) {
    return 0;
}
