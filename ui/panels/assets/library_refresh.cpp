/*
 * Advances the library refresh by one step per frame and tells the caller when to come back. A
 * finished read is stored first, then files are looked at and servers asked when their intervals
 * are over, and last the shorter remaining wait is returned. The caller keeps LibraryRefresh
 * between frames, because it holds both timestamps and the one running read.
 */
#include "ui/panels/assets/library_refresh.h"

#include <algorithm>

#include "engine/cmd/library/library_lookup.h"
#include "engine/file_access.h"

namespace brendosta::ui {

std::optional<double> refresh_library_sources(LibraryRefresh& refresh, engine::Session& session, double now) {
    // Comes before the check for an open document, so a finished read reaches the cache even when
    // the tab was closed meanwhile.
    if (refresh.reading && refresh.reading->done()) {
        if (auto reads = refresh.reading->take())
            for (engine::LibraryFileRead& read : *reads)
                engine::store_library_read(session.libraries, std::move(read));
        refresh.reading.reset();
    }
    auto tab = engine::current_tab(session);
    if (!tab || !(*tab)->document) return std::nullopt;
    const std::vector<model::LibraryLink>& links = (*tab)->document->libraries->enabled;

    // A clock that went back counts as due.
    const auto due = [&](const std::optional<double>& at, double seconds) {
        // A time never set is due at once. With a last look at 10 and an interval of 2, 11.9 is
        // not due, 12 is, and so is 9.
        return !at || now < *at || now - *at >= seconds;
    };
    if (!refresh.reading && due(refresh.files_checked, kLibraryFileCheckSeconds)) {
        refresh.files_checked = now;
        std::vector<std::string> addresses;
        for (const model::LibraryLink& l : links)
            addresses.push_back(l.path);
        std::vector<engine::LibraryFileRead> to_read;
        for (engine::LibraryFileRead& read :
             engine::library_files_to_read(session.libraries, addresses, engine::kLibraryFileLimit)) {
            // Entries without looked_at need no reading and go to the cache on this thread; the
            // rest are left to the worker.
            if (read.looked_at)
                to_read.push_back(std::move(read));
            else
                engine::store_library_read(session.libraries, std::move(read));
        }
        // If the job is done at once, the call below runs this function again. That ends after one
        // round, because files_checked already equals now and no second look is due.
        if (!to_read.empty()) {
            // The worker reads under the same access rules as this thread.
            refresh.reading = PoolJob<std::vector<engine::LibraryFileRead>>::start(
                [reads = std::move(to_read), guard = engine::current_access_guard()]() mutable {
                    engine::with_access_guard(guard, [&] {
                        for (engine::LibraryFileRead& read : reads)
                            engine::read_library_file(read, engine::kLibraryFileLimit);
                    });
                    // A captured vector is not moved implicitly on return, so without the move the
                    // file contents would be copied.
                    return std::move(reads);
                });
            // A pool without workers has read already.
            if (refresh.reading->done()) return refresh_library_sources(refresh, session, now);
        }
    }

    const auto server_link = [](const model::LibraryLink& l) { return engine::is_server_link(l.path); };
    std::optional<double> next;
    const auto wait = [&](const std::optional<double>& at, double seconds) {
        // A look at 10 with an interval of 2 leaves 0.5 at 11.5. The clamp keeps the wait between
        // 0 and the full interval, also when the clock went back.
        const double left = std::clamp(seconds - (now - at.value_or(now)), 0.0, seconds);
        next = std::min(next.value_or(left), left);
    };
    if (std::any_of(links.begin(), links.end(), server_link)) {
        const bool missing = std::any_of(links.begin(), links.end(), [&](const model::LibraryLink& l) {
            return server_link(l) && !session.libraries.entries.contains(l.path);
        });
        // A link not fetched yet is asked for again sooner, but never on every frame.
        const double every = missing ? kLibraryFileCheckSeconds : kServerLibraryCheckSeconds;
        if (due(refresh.servers_checked, every)) {
            refresh.servers_checked = now;
            engine::refresh_team_libraries(session);
        }
        wait(refresh.servers_checked, every);
    }
    // No wake-ups for a document without library files; a read's end wakes the interface itself.
    if (!refresh.reading && !std::all_of(links.begin(), links.end(), server_link))
        wait(refresh.files_checked, kLibraryFileCheckSeconds);
    return next;
}

}  // namespace brendosta::ui
