// Room for texts in the instance and for events on the atom ports, shared by the instance and its Turtle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv2adapter {

// Texts set from run() fit this many bytes without allocating.
constexpr size_t textRoom = 16384;

// The bytes an atom port asks of the host (rsz:minimumSize). One run writes at most the parameters'
// announcement and the UI's repeated messages on `notify`; the longest text's patch:Set alone is
// textRoom plus about 100 bytes. Twice that leaves room for the other parameters and messages beside it;
// a host that gives less still gets everything, over several runs. The control port gets as much, for
// a UI's patch:Set of the longest text.
constexpr uint32_t eventPortMinimumSize = 2 * textRoom;

}  // namespace lv2adapter
