#include "engine/history.h"

#include <algorithm>

#include "engine/snapshots.h"
#include "model/tree.h"

namespace brendosta::engine {

const LiveEntry* live_entry_for_tab(const Session& s, std::uint64_t tab_id) {
    for (const auto& [id, e] : s.live.entries)
        if (e.shared_tab == tab_id) return &e;
    return nullptr;
}

std::optional<std::string_view> edit_block_reason(const Session& s, std::uint64_t tab_id) {
    const LiveEntry* e = live_entry_for_tab(s, tab_id);
    if (!e) return std::nullopt;
    if (e->guest) {
        if (e->guest->view_only) return kViewOnlyReason;
        return std::nullopt;
    }
    bool connected = e->state == LiveConnection::connecting || e->state == LiveConnection::live ||
                     e->state == LiveConnection::reconnecting;
    if (connected && (!e->has_session_description || e->role_is_guest)) return kPublishingReason;
    return std::nullopt;
}

void record_undo_step(Session& s, std::uint64_t tab_id, std::optional<std::string_view> label,
                      Snapshot before, std::vector<NodeId> before_selection, NodeId before_page) {
    if (const LiveEntry* e = live_entry_for_tab(s, tab_id); e && e->guest) {
        // The change belongs to the live session, which sends it from its own synchronised state.
        return;
    }
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab || !label) return;
    auto& h = tab->history;
    h.undo.push_back(
        UndoEntry{std::string(*label), std::move(before_selection), std::move(before), before_page});
    std::size_t limit = std::max<std::size_t>(h.limit, 1);
    if (h.undo.size() > limit) h.undo.erase(h.undo.begin(), h.undo.begin() + (h.undo.size() - limit));
    h.redo.clear();
}

EngineResult<void> begin_gesture(Session& s, std::string_view label) {
    if (auto tab = current_tab(s)) cancel_text_preview(**tab);
    if (auto tab = current_tab(s)) {
        if (auto reason = edit_block_reason(s, (*tab)->id)) return unavailable(label, std::string(*reason));
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (t.preview) return unavailable(label, std::string(kEarlierVersionReason));
    if (!t.gesture) t.gesture = Gesture{std::string(label), t.selection, t.document};
    return {};
}

EngineResult<void> end_gesture(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture) return {};
    Gesture g = std::move(*t.gesture);
    t.gesture.reset();
    ++t.revision;
    if (t.document != g.document && !document_snapshot_eq(*t.document, *g.document)) {
        record_undo_step(s, t.id, g.label, std::move(g.document), std::move(g.selection), t.page);
    } else {
        t.document = std::move(g.document);
    }
    return {};
}

EngineResult<void> cancel_gesture(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture) return {};
    t.document = std::move(t.gesture->document);
    t.selection = std::move(t.gesture->selection);
    t.gesture.reset();
    normalize_selection(t);
    ++t.revision;
    return {};
}

bool history_result(Session& s, bool /*undo*/) {
    auto tab = current_tab(s);
    if (!tab) return false;
    const LiveEntry* e = live_entry_for_tab(s, (*tab)->id);
    if (!e || !e->guest) return false;
    // Stepping a guest's own change history needs the live-session change history, which this
    // build does not have: no step is taken.
    return false;
}

namespace {

EngineResult<bool> step(Session& s, bool undo) {
    std::string_view id = undo ? "edit.undo" : "edit.redo";
    if (auto tab = current_tab(s)) cancel_text_preview(**tab);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (t.preview) return unavailable(id, std::string(kEarlierVersionReason));
    if (t.gesture) {
        if (undo && live_entry_for_tab(s, t.id)) t.document = t.gesture->document;
        t.gesture.reset();
    }
    t.text_edit.reset();
    if (const LiveEntry* e = live_entry_for_tab(s, t.id); e && e->guest) return history_result(s, undo);

    auto& from = undo ? t.history.undo : t.history.redo;
    auto& to = undo ? t.history.redo : t.history.undo;
    if (from.empty()) return false;
    UndoEntry e = std::move(from.back());
    from.pop_back();
    to.push_back(UndoEntry{e.label, t.selection, t.document, t.page});
    t.document = std::move(e.document);
    t.selection = std::move(e.selection);
    if (std::find(t.document->pages.begin(), t.document->pages.end(), e.page) != t.document->pages.end())
        t.page = e.page;
    normalize_selection(t);
    ++t.revision;
    if (undo && s.component_records_tab == t.id) {
        std::erase_if(s.component_records, [&](const auto& kv) {
            auto n = model::node_by_id(*t.document, kv.first);
            return !n || !(model::is_kind<model::Component>(n->kind) ||
                           model::is_kind<model::ComponentSet>(n->kind));
        });
    }
    return true;
}

}  // namespace

EngineResult<bool> session_undo(Session& s) {
    return step(s, true);
}
EngineResult<bool> session_redo(Session& s) {
    return step(s, false);
}

}  // namespace brendosta::engine
