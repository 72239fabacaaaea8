/*
 * Picks the live entry that stands for a tab and installs session documents into tabs. The state
 * lookups share one choice of entry and fall back to the local entry when the tab has none, so
 * callers get a reference in either case. Installing a document also refits the tab's page, open
 * edits and selection to it.
 */
#include "engine/live.h"

#include <algorithm>

#include "engine/history.h"
#include "model/tree.h"

namespace brendosta::engine {

std::optional<std::uint64_t> live_session_for_tab(const LiveTable& table, std::optional<std::uint64_t> tab) {
    std::optional<std::uint64_t> best;
    bool best_shared = false;
    for (const auto& [id, e] : table.entries) {
        // An empty tab matches the entries that no tab owns, because two empty optionals are
        // equal.
        if (e.owner_tab != tab) continue;
        bool shared = e.shared_tab.has_value();
        // With entries 3 and 5 shared and 9 not, the choice is 5: sharing outranks the id.
        if (!best || shared > best_shared || (shared == best_shared && id > *best)) {
            best = id;
            best_shared = shared;
        }
    }
    return best;
}

const LiveEntry& collab_state_for_tab(const Session& s, std::uint64_t tab) {
    if (auto id = live_session_for_tab(s.live, tab)) return s.live.entries.at(*id);
    return s.live.local;
}

const LiveEntry& collab_state(const Session& s) {
    auto tab = current_tab(s);
    auto id = live_session_for_tab(s.live, tab ? std::optional<std::uint64_t>((*tab)->id) : std::nullopt);
    if (id) return s.live.entries.at(*id);
    return s.live.local;
}

bool tab_is_joined(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return false;
    const LiveEntry* e = live_entry_for_tab(s, (*tab)->id);
    return e && e->guest.has_value();
}

std::optional<std::size_t> entry_tab_index(const Session& s, const LiveEntry& entry) {
    if (!entry.shared_tab) return std::nullopt;
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].id == *entry.shared_tab) return i;
    return std::nullopt;
}

void replace_tab_document(Session& s, std::uint64_t tab_id, Snapshot snapshot) {
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab || !snapshot) return;
    tab->document = std::move(snapshot);
    const auto& pages = tab->document->pages;
    // The page on show may not exist in the new document, so the first one takes over. A document
    // without pages leaves the old id.
    if (std::find(pages.begin(), pages.end(), tab->page) == pages.end() && !pages.empty())
        tab->page = pages.front();
    if (tab->text_edit && !model::contains_node(*tab->document, tab->text_edit->node)) tab->text_edit.reset();
    if (tab->vector_edit && !model::contains_node(*tab->document, tab->vector_edit->node))
        tab->vector_edit.reset();
    normalize_selection(*tab);
    ++tab->revision;
}

}  // namespace brendosta::engine
