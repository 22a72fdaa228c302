/*
 * Returns freed heap memory to the system with glibc; elsewhere the call does nothing.
 */
#include "platform/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
