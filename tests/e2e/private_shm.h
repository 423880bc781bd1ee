// A /dev/shm of the test's own for a JACK server it starts: JACK keeps its registry of servers (room for
// eight), its sockets and its semaphores there, and a server killed before it deregisters keeps its
// entry. In a mount namespace of the process's own nothing the server leaves reaches the machine, and the
// machine's own servers cannot fill the registry the test needs.
#pragma once

#include <string>

// Moves this thread, and every process it starts from then on, into a mount namespace of its own with an
// empty tmpfs on /dev/shm: directly as root, else through a user namespace in which the user is root (that
// needs a process with one thread). Returns an empty text, or why no such namespace could be made.
std::string enterPrivateShm();
