// The settings the programs' allocator reads at its start (jemalloc looks this symbol up by name).
//
// Freed pages stay with the process for its next allocations, as glibc's heap keeps them, and huge
// blocks are served from the ordinary arenas rather than one that gives their pages back at once: work
// that takes and frees the same tens of megabytes call after call (opening a file, a large boolean)
// would otherwise fault them in again every time. Since nothing is given back, freed pages join into ever
// larger free runs, and small blocks may be cut from a run of any size: by default a run serves only
// blocks of at least 1/64 of it, so a call that frees a tree of many small objects and builds another
// would take fresh memory each time and the process would grow without end. A setting in MALLOC_CONF
// still overrides these.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "oversize_threshold:0,dirty_decay_ms:-1,lg_extent_max_active_fit:16";
}
