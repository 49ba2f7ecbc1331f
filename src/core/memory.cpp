/*
 * Returns the allocator's free memory to the system, through tcmalloc's weak hooks when they
 * resolve and through glibc's malloc_trim otherwise.
 */
#include "core/memory.h"

#include <malloc.h>

// Present only when tcmalloc is linked in.
extern "C" {
void MallocExtension_ReleaseFreeMemory(void) __attribute__((weak));
int MallocExtension_GetNumericProperty(const char* property, size_t* value) __attribute__((weak));
}

namespace core {

void release_free_memory(size_t keep_bytes) {
    if (!MallocExtension_ReleaseFreeMemory) {
        malloc_trim(0);
        return;
    }
    size_t free_bytes = 0;
    // If the property cannot be read, the release goes ahead as though keep_bytes were exceeded.
    if (keep_bytes > 0 && MallocExtension_GetNumericProperty &&
        MallocExtension_GetNumericProperty("tcmalloc.pageheap_free_bytes", &free_bytes) && free_bytes <= keep_bytes)
        return;
    MallocExtension_ReleaseFreeMemory();
}

}  // namespace core
