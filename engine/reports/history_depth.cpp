#include "engine/reports/history_depth.h"

#include "engine/live/live.h"

namespace brendosta::engine {
namespace {

// Any stack of entries with a label, newest last (the tab's deque or a live session's vector).
template <class Stack>
std::vector<std::string> newest_labels(const Stack& undo, std::size_t n) {
    std::vector<std::string> out;
    for (auto it = undo.rbegin(); it != undo.rend() && out.size() < n; ++it)
        out.push_back(it->label);
    return out;
}

// The shared history of the tab when it was joined in a live session.
const collab::GuestChangeState* shared_history(const Session& s, const DocumentTab& tab) {
    const LiveEntry* e = live_entry_for_tab(s, tab.id);
    return e && e->guest ? &e->guest->collab : nullptr;
}

}  // namespace

std::pair<std::size_t, std::size_t> history_depth(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return {0, 0};
    if (const auto* g = shared_history(s, **tab)) return {g->undo_stack.size(), g->redo_stack.size()};
    return {(*tab)->history.undo.size(), (*tab)->history.redo.size()};
}

std::vector<std::string> undo_labels(const Session& s, std::size_t n) {
    auto tab = current_tab(s);
    if (!tab) return {};
    if (const auto* g = shared_history(s, **tab)) return newest_labels(g->undo_stack, n);
    return newest_labels((*tab)->history.undo, n);
}

}  // namespace brendosta::engine
