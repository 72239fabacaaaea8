// The settings the programs' allocator reads at its start (jemalloc looks this symbol up by name).
//
// Huge blocks stay in the ordinary arenas: a separate arena for them gives their pages back at once, so
// work that takes and frees the same tens of megabytes call after call (opening a file, a large boolean)
// would fault them in again every time. Freed pages go back to the system over 30 seconds instead of 10,
// for the same reason; a setting in MALLOC_CONF still overrides both.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "oversize_threshold:0,dirty_decay_ms:30000";
}
