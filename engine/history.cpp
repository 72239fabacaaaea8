#include "engine/history.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "base/log.h"
#include "collab/errors.h"
#include "engine/snapshots.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

void prefetch_lines(const void* p, std::size_t bytes) {
    const auto* at = static_cast<const char*>(p);
    for (std::size_t i = 0; i < bytes; i += 64)
        __builtin_prefetch(at + i, 1);
}

// A full history drops its oldest step at every step, and that step was written long ago: it is cold,
// and each of its parts is only known once the part before is read (the slot, the document it names,
// the document's count, node tree and the blocks it frees). The steps next in line are fetched a part per
// step ahead, so that a drop finds what it lets go of in cache. Hints only: nothing is read that a drop would
// not.
void fetch_next_drops(const StepRing<UndoEntry>& undo, std::size_t limit) {
    if (undo.size() < limit) return;
    if (undo.size() > 2) prefetch_lines(&undo[2], sizeof(UndoEntry));
    if (undo.size() > 1) {
        if (const model::Document* d = undo[1].document.get()) {
            prefetch_lines(d, sizeof(model::Document));
            // The count of a document made with make_shared sits right before it.
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(d) - 16), 1);
        }
    }
    if (const model::Document* d = undo[0].document.get()) {
        d->nodes.prefetch_root();
        // Freeing a block reads the allocator's header just before it.
        if (!d->pages.empty()) __builtin_prefetch(reinterpret_cast<const char*>(d->pages.data()) - 8, 1);
    }
}

}  // namespace

void record_undo_step(Session& s, std::uint64_t tab_id, std::optional<std::string_view> label,
                      Snapshot before, std::vector<NodeId> before_selection, NodeId before_page) {
    if (const LiveEntry* e = live_entry_for_tab(s, tab_id); e && e->guest) {
        // The session's own history undoes it; the batch goes out from the last synchronised state.
        live_state_for_tab(s, tab_id, label);
        return;
    }
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab || !label) return;
    auto& h = tab->history;
    h.undo.push_back(
        UndoEntry{std::string(*label), std::move(before_selection), std::move(before), before_page});
    std::size_t limit = std::max<std::size_t>(h.limit, 1);
    while (h.undo.size() > limit) {
        // The oldest step is cold: its tree goes over the next steps, a level each, fetched ahead.
        const Snapshot& oldest = h.undo.front().document;
        if (oldest && oldest.use_count() == 1) h.dropped.add(oldest->nodes);
        h.undo.pop_front();
    }
    h.dropped.step();
    h.redo.clear();
    fetch_next_drops(h.undo, limit);
}

bool any_gesture_open(const Session& s) {
    return std::any_of(s.tabs.begin(), s.tabs.end(),
                       [](const DocumentTab& t) { return t.gesture.has_value(); });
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

bool history_result(Session& s, bool undo) {
    auto tab = current_tab(s);
    if (!tab) return false;
    const std::uint64_t tab_id = (*tab)->id;
    live_state_for_tab(s, tab_id, std::nullopt);
    auto entry_id = live_entry_id_for_tab(s, tab_id);
    if (!entry_id) return false;
    LiveEntry& e = s.live.entries.at(*entry_id);
    if (!e.guest) return false;
    collab::GuestChangeState& g = e.guest->collab;
    const std::size_t undoable = g.undo_stack.size();
    const std::size_t redoable = g.redo_stack.size();
    auto batches = [&] {
        PacedSends paced(*e.guest);
        return undo ? collab::shared_undo(g) : collab::shared_redo(g);
    }();
    if (!batches) {
        if (base::log_enabled(kLiveLogTarget, base::LogLevel::Warn))
            base::log(kLiveLogTarget, base::LogLevel::Warn,
                      fmt::format("live session: {} failed: {}", undo ? "undo" : "redo",
                                  collab::fmt_collab_error(batches.error())));
        return false;
    }
    Snapshot snapshot = make_snapshot(g.local.doc);
    const bool stepped = undo ? g.redo_stack.size() > redoable : g.undo_stack.size() > undoable;
    if (s.live.link) {
        for (collab::client::Changes& b : *batches)
            s.live.link->send_to_session(*entry_id, collab::ClientMessage(std::move(b)));
    }
    if (!stepped) return false;
    e.last_synced = snapshot;
    replace_tab_document(s, tab_id, std::move(snapshot));
    return true;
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
    to.push_back(UndoEntry{e.label, t.selection, t.document, t.page, e.merged_branch});
    if (e.merged_branch)
        for (BranchRecord& b : t.branches)
            if (b.id == *e.merged_branch) {
                b.state = undo ? BranchState::active : BranchState::merged;
                t.extra_dirty = true;
                break;
            }
    t.document = std::move(e.document);
    t.selection = std::move(e.selection);
    if (std::find(t.document->pages.begin(), t.document->pages.end(), e.page) != t.document->pages.end())
        t.page = e.page;
    normalize_selection(t);
    ++t.revision;
    auto not_a_component = [&](NodeId id) {
        auto n = model::node_by_id(*t.document, id);
        return !n ||
               !(model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind));
    };
    if (undo && s.component_records_tab == t.id)
        std::erase_if(s.component_records, [&](const auto& kv) { return not_a_component(kv.first); });
    // A pasted copy of a main component whose main the undo removed is a plain copy again.
    if (undo && s.clipboard.source_tab == t.id) std::erase_if(s.clipboard.copied_components, not_a_component);
    return true;
}

}  // namespace

EngineResult<bool> session_undo(Session& s) {
    return step(s, true);
}
EngineResult<bool> session_redo(Session& s) {
    return step(s, false);
}

EngineError nothing_to_undo_error() {
    return Unavailable{"collab.diff", "nothing to undo"};
}

}  // namespace brendosta::engine
