#pragma once

#include <QtGlobal>

namespace platform {

// Gives the memory freed so far back to the system. The C library keeps freed blocks of up to 32 MiB
// for reuse: after a large template was read, decoded and shown, its buffers would stay resident.
// It costs the page faults of the next use of that memory: call it after large work only.
void returnFreedMemory();

// From this size of text on, the buffers of its reading and the former text, once freed, are given back to
// the system (smaller ones are quicker to reuse: a keystroke on 1 MB would cost twice as much). The main
// window and the editor both go by it.
inline constexpr qsizetype kGiveBackAfterBytes = 4 * 1024 * 1024;

} // namespace platform
