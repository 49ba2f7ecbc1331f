// Hands the memory the allocator keeps free back to the system.
//
// tcmalloc (which the program links) keeps what a load or a save freed for later use: reading a
// long history leaves a hundred megabytes or more resident that nothing uses. The window gives
// it back once it has settled, and later whenever much has gathered; without tcmalloc (the
// tests) glibc's trim does the same.
#pragma once

#include <cstddef>

namespace core {

// Releases the free memory when the allocator holds more than keep_bytes of it (as far as it
// tells; glibc does not, and is trimmed each time).
void release_free_memory(size_t keep_bytes = 0);

}  // namespace core
