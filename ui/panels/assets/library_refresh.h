#pragma once
// The assets view keeps the libraries of the open document fresh while it shows: every 2 seconds the
// library files are looked at (size and time only) and those that changed are read on the render pool,
// the results kept on the UI thread; server libraries are asked for at most every 30 seconds. A
// library's newer version in the cache is what makes the updates banner appear.

#include <memory>
#include <optional>
#include <vector>

#include "engine/library/library_cache.h"
#include "engine/session.h"
#include "ui/files/pool_job.h"

namespace brendosta::ui {

inline constexpr double kLibraryFileCheckSeconds = 2;
inline constexpr double kServerLibraryCheckSeconds = 30;

struct LibraryRefresh {
    std::optional<double> files_checked;    // the toolkit clock at the last look at the files
    std::optional<double> servers_checked;  // at the last request to the servers
    std::shared_ptr<PoolJob<std::vector<engine::LibraryFileRead>>> reading;
};

// One frame's step for the session's active document: takes a finished read, looks at the files when
// due and starts the reading of those that changed (one read at a time), asks the servers when due.
// The seconds until the next look is due; none when nothing is to be looked at by the clock (no
// library links, or only a read running, whose end wakes the interface).
std::optional<double> refresh_library_sources(LibraryRefresh& refresh, engine::Session& session, double now);

}  // namespace brendosta::ui
