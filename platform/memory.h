#pragma once
// Hints to the operating system about how memory will be used.

#include <cstddef>

namespace brendosta::platform {

// Asks for large pages under the whole 2 MiB blocks of [p, p + bytes), before the memory is first
// touched: a buffer of tens of megabytes written once then costs a few page faults, not thousands.
// A hint only; nothing happens where the system does not offer it.
void advise_large_pages(void* p, std::size_t bytes);

// Commits the whole pages of [p, p + bytes) now, as writing them would, without changing what they
// hold: one call for many page faults, and from another thread than the one about to write them.
// A hint only; nothing happens where the system does not offer it.
void prefault_memory(void* p, std::size_t bytes);

// From now on the process keeps freed heap memory for its next allocations, up to 64 MiB beyond what
// is in use, and takes blocks up to 32 MiB from the heap: work that frees and takes the same tens of
// megabytes call after call (a large boolean's sweep, whose storage is the sweep library's own) stops
// returning them to the system and faulting them in again each time. The allocator's own adaptive
// limits never go above these. Process-wide and set once; an allocator setting given in the
// environment is left as it is.
void keep_freed_heap();

// Memory straight from the system, apart from the heap, in whole pages: null when none is to be had.
// Unmapping gives it back at once, so memory that is freed in one piece (a decoded message's arena)
// need not be returned by a purge of every arena of the heap, which would also drop the pages the
// running work is about to reuse.
void* map_memory(std::size_t bytes);
void unmap_memory(void* p, std::size_t bytes);

// Gives the heap's freed pages back to the system now. The programs' allocator keeps them (see
// keep_freed_heap and the allocator settings), each thread's in its own arena: after work of a size far
// past the usual, such as the bands of a huge render drawn on every worker in turns, they would all stay.
void return_freed_heap();

// The same once the freed pages the heap keeps are more than `keep` bytes, so that a long run of work
// (thousands of edits, each drawn on the workers) keeps at most that much beyond what is in use. True when
// pages were given back. Without the programs' allocator nothing is counted and nothing happens.
bool return_freed_heap_over(std::size_t keep);

// The bytes of freed pages the heap keeps now (a look costs a few microseconds); 0 without the
// programs' allocator.
std::size_t freed_heap_bytes();

}  // namespace brendosta::platform
