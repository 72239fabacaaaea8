/*
 * Captures every open tab when a frame starts and later settles them: either the nested steps are
 * cut off and one labelled step per changed tab takes their place, or each tab gets its captured
 * state back. Captures are matched to open tabs by id, since tabs may close or move while the
 * frame lasts. Undo limits stay lifted and live entries stay held until one of these ends runs;
 * the destructor's finish then does whatever is left of that and hands the records back to the
 * room.
 */
#include "engine/cmd/plugin/session_frame.h"

#include <algorithm>
#include <limits>

#include "engine/history.h"

namespace brendosta::engine {

void SessionFrame::capture_all() {
    // The room's old records are taken over with their storage; capture overwrites them one by
    // one, so a leftover from an earlier frame does no harm.
    if (room_) tabs_.swap(*room_);
    const std::size_t n = s_.tabs.size();
    if (tabs_.size() != n) tabs_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        capture(s_.tabs[i], tabs_[i]);
    if (s_.live.entries.empty()) return;
    for (auto& [id, e] : s_.live.entries) {
        if (!e.shared_tab || !e.guest) continue;
        const std::uint64_t shared = *e.shared_tab;
        if (std::none_of(tabs_.begin(), tabs_.end(), [&](const TabRecord& r) { return r.id == shared; }))
            continue;
        if (e.hold != std::numeric_limits<std::uint32_t>::max()) ++e.hold;
        held_.push_back(id);
    }
}

// After commit or roll_back the first two calls find nothing left to do. Without either, the holds
// and limits are put back but the session's changes stay.
void SessionFrame::finish() {
    release_holds();
    restore_limits();
    if (!room_) return;
    // The room keeps its records' storage but no document or step.
    for (TabRecord& r : tabs_)
        release_record(r);
    room_->swap(tabs_);
}

void SessionFrame::release_held() {
    for (std::uint64_t id : held_) {
        // Looked up again by id, because an entry may have ended while the frame was open.
        auto it = s_.live.entries.find(id);
        if (it != s_.live.entries.end() && it->second.hold > 0) --it->second.hold;
    }
    held_.clear();
}

DocumentTab* SessionFrame::tab_of(std::size_t i) {
    // Tabs are rarely opened or closed inside a frame: the tab is nearly always where it was.
    const std::uint64_t id = tabs_[i].id;
    if (i < s_.tabs.size() && s_.tabs[i].id == id) return &s_.tabs[i];
    return tab_by_id(s_, id);
}

void SessionFrame::restore_limits() {
    if (limits_restored_) return;
    limits_restored_ = true;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (DocumentTab* t = tab_of(i)) restore_limit(*t, tabs_[i]);
}

void SessionFrame::commit_all(std::string_view label) {
    // Most frames change nothing: a tab left unchanged gets its limit back on the one walk (no step is
    // recorded on it), and only changed tabs are visited again, to record their step before theirs.
    bool changed = false;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TabRecord& r = tabs_[i];
        DocumentTab* t = tab_of(i);
        if (!t) continue;
        // Cutting comes before recording: with 5 steps at capture and 3 nested ones, 8 go back to
        // 5 and the one labelled step makes 6.
        cut_back_undo(*t, r);
        if (t->document != r.document && !t->gesture)
            changed = true;
        else if (!limits_restored_)
            restore_limit(*t, r);
    }
    release_holds();
    if (changed) {
        for (std::size_t i = 0; i < tabs_.size(); ++i) {
            const TabRecord& r = tabs_[i];
            DocumentTab* t = tab_of(i);
            if (!t || t->document == r.document || t->gesture) continue;
            record_undo_step(s_, r.id, label, r.document, r.selection, r.page);
            // Only now may the history shrink: the limit drops the oldest steps from the front, so
            // the new step survives in a full history.
            if (!limits_restored_) restore_limit(*t, r);
        }
    }
    limits_restored_ = true;
}

void SessionFrame::roll_back() {
    std::erase_if(s_.tabs, [&](const DocumentTab& t) {
        return std::none_of(tabs_.begin(), tabs_.end(), [&](const TabRecord& r) { return r.id == t.id; });
    });
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TabRecord& r = tabs_[i];
        DocumentTab* t = tab_of(i);
        if (!t) continue;
        // The revision moves forward even though the document goes back, so the count is not wound
        // back to a number already used.
        if (t->document != r.document) ++t->revision;
        t->document = r.document;
        t->selection = r.selection;
        t->page = r.page;
        if (r.redo.empty())
            t->history.redo.clear();
        else
            t->history.redo = r.redo;
        cut_back_undo(*t, r);
        if (t->versions.revision() != r.versions.revision()) t->versions = r.versions;
        if (t->branches.size() != r.branches.size() || !r.branches.empty()) t->branches = r.branches;
        t->extra_dirty = r.extra_dirty;
        normalize_selection(*t);
    }
    // The tab that was active, wherever closed tabs have moved it.
    s_.active = std::min(active_, s_.tabs.size());
    // With tabs A, B, C and C active, closing A leaves C at index 1: the clamp gives 2 and the
    // search corrects it to 1. If the active tab itself was closed, the clamped index stands.
    for (std::size_t i = 0; i < s_.tabs.size(); ++i)
        if (active_ < tabs_.size() && s_.tabs[i].id == tabs_[active_].id) s_.active = i;
    while (s_.journal.size() > journal_) {
        // The byte count is unsigned, so the subtraction is capped to stop at zero instead of
        // wrapping.
        s_.journal_bytes -= std::min(s_.journal_bytes, s_.journal.back().bytes);
        s_.journal.pop_back();
    }
    release_holds();
    restore_limits();
}

bool SessionFrame::changed() const {
    if (s_.tabs.size() != tabs_.size() || s_.active != active_) return true;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TabRecord& r = tabs_[i];
        const DocumentTab& t = s_.tabs[i];
        if (t.id != r.id || t.document != r.document || t.selection != r.selection || t.page != r.page ||
            t.history.undo.size() != r.undo_depth || t.history.redo.size() != r.redo.size() ||
            t.versions.revision() != r.versions.revision() || t.branches.size() != r.branches.size() ||
            t.extra_dirty != r.extra_dirty)
            return true;
    }
    return false;
}

void SessionFrame::drop_ui_requests() {
    // Requests added are the growth in length plus the growth in drops. From 10 queued, 3 added
    // and 1 dropped leave 12: 1 + 2 gives the 3 to take off the back, where length alone would
    // give 2.
    std::uint64_t added = s_.ui_requests_dropped - ui_dropped_;
    if (s_.ui_requests.size() > ui_requests_) added += s_.ui_requests.size() - ui_requests_;
    while (added-- > 0 && !s_.ui_requests.empty())
        s_.ui_requests.pop_back();
}

}  // namespace brendosta::engine
