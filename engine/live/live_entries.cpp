/*
 * Puts a live-session entry into the table after clearing the entries it displaces. The ids to
 * drop are gathered in one pass and erased in a second, since erasing inside the range-for would
 * invalidate its iterator.
 */
#include "engine/live/live_entries.h"

#include <vector>

namespace brendosta::engine {

void insert_live_session(LiveTable& table, std::uint64_t id, LiveEntry entry) {
    std::vector<std::uint64_t> superseded;
    for (const auto& [old_id, old] : table.entries) {
        if (old.owner_tab != entry.owner_tab) continue;
        bool idle_or_failed = old.state == LiveConnection::off || old.state == LiveConnection::failed;
        // An entry under way gives way only to one that shows a tab where it shows none.
        if (idle_or_failed || (entry.shared_tab && !old.shared_tab)) superseded.push_back(old_id);
    }
    for (std::uint64_t old_id : superseded) {
        if (table.link) table.link->end_session(old_id);
        table.entries.erase(old_id);
    }
    table.entries.insert_or_assign(id, std::move(entry));
}

void add_live_session(Session& s, std::uint64_t id, LiveEntry entry) {
    std::vector<std::uint64_t> old;
    // An entry already stored under `id` is passed over, so the link is not told to end the
    // session being added.
    for (const auto& [key, e] : s.live.entries)
        if (key != id && e.owner_tab == entry.owner_tab) old.push_back(key);
    for (std::uint64_t key : old) {
        if (s.live.link) s.live.link->end_session(key);
        s.live.entries.erase(key);
    }
    s.live.entries.insert_or_assign(id, std::move(entry));
}

}  // namespace brendosta::engine
