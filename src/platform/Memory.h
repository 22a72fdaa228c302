#pragma once

#include <QtGlobal>

namespace platform {

// Gives the memory freed so far back to the system. The C library keeps freed blocks of up to 32 MiB
// for reuse: after a large template was read, decoded and shown, its buffers would stay resident.
// It costs the page faults of the next use of that memory: call it after large work only.
void returnFreedMemory();

} // namespace platform
