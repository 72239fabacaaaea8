#include "engine/cmd/plugin/session_frame.h"

#include <algorithm>
#include <limits>

#include "engine/history.h"

namespace brendosta::engine {

SessionFrame::SessionFrame(Session& s, Room* room)
    : s_(s),
      room_(room),
      active_(s.active),
      journal_(s.journal.size()),
      ui_requests_(s.ui_requests.size()),
      ui_dropped_(s.ui_requests_dropped) {
    if (room_) tabs_.swap(*room_);
    const std::size_t n = s.tabs.size();
    if (tabs_.size() != n) tabs_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        DocumentTab& t = s.tabs[i];
        TabRecord& r = tabs_[i];
        r.id = t.id;
        r.document = t.document;
        // Most calls find nothing selected: the kept record is emptied instead of assigned.
        if (t.selection.empty())
            r.selection.clear();
        else
            r.selection = t.selection;
        r.page = t.page;
        r.undo_depth = t.history.undo.size();
        r.limit = t.history.limit;
        // An empty redo list is put back by clearing: its slots are not worth a copy on every call.
        if (t.history.redo.empty())
            r.redo.clear();
        else
            r.redo = t.history.redo;
        t.history.limit = std::numeric_limits<std::size_t>::max();
    }
    if (s.live.entries.empty()) return;
    for (auto& [id, e] : s.live.entries) {
        if (!e.shared_tab || !e.guest) continue;
        const std::uint64_t shared = *e.shared_tab;
        if (std::none_of(tabs_.begin(), tabs_.end(), [&](const TabRecord& r) { return r.id == shared; }))
            continue;
        if (e.hold != std::numeric_limits<std::uint32_t>::max()) ++e.hold;
        held_.push_back(id);
    }
}

SessionFrame::~SessionFrame() {
    release_holds();
    restore_limits();
    if (!room_) return;
    // The room keeps its records' storage but no document or step.
    for (TabRecord& r : tabs_) {
        r.document.reset();
        if (!r.redo.empty()) r.redo.clear();
    }
    room_->swap(tabs_);
}

void SessionFrame::release_held() {
    for (std::uint64_t id : held_) {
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

void SessionFrame::restore_limit(DocumentTab& t, const TabRecord& r) {
    t.history.limit = r.limit;
    const std::size_t limit = std::max<std::size_t>(r.limit, 1);
    while (t.history.undo.size() > limit)
        t.history.undo.pop_front();
}

void SessionFrame::restore_limits() {
    if (limits_restored_) return;
    limits_restored_ = true;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (DocumentTab* t = tab_of(i)) restore_limit(*t, tabs_[i]);
}

void SessionFrame::cut_back_undo(DocumentTab& tab, const TabRecord& r) {
    while (tab.history.undo.size() > r.undo_depth)
        tab.history.undo.pop_back();
}

void SessionFrame::commit(std::string_view label) {
    // Most frames change nothing: a tab left unchanged gets its limit back on the one walk (no step is
    // recorded on it), and only changed tabs are visited again, to record their step before theirs.
    bool changed = false;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TabRecord& r = tabs_[i];
        DocumentTab* t = tab_of(i);
        if (!t) continue;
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
        if (t->document != r.document) ++t->revision;
        t->document = r.document;
        t->selection = r.selection;
        t->page = r.page;
        if (r.redo.empty())
            t->history.redo.clear();
        else
            t->history.redo = r.redo;
        cut_back_undo(*t, r);
        normalize_selection(*t);
    }
    // The tab that was active, wherever closed tabs have moved it.
    s_.active = std::min(active_, s_.tabs.size());
    for (std::size_t i = 0; i < s_.tabs.size(); ++i)
        if (active_ < tabs_.size() && s_.tabs[i].id == tabs_[active_].id) s_.active = i;
    while (s_.journal.size() > journal_) {
        s_.journal_bytes -= std::min(s_.journal_bytes, s_.journal.back().bytes);
        s_.journal.pop_back();
    }
    release_holds();
    restore_limits();
}

void SessionFrame::drop_ui_requests() {
    std::uint64_t added = s_.ui_requests_dropped - ui_dropped_;
    if (s_.ui_requests.size() > ui_requests_) added += s_.ui_requests.size() - ui_requests_;
    while (added-- > 0 && !s_.ui_requests.empty())
        s_.ui_requests.pop_back();
}

}  // namespace brendosta::engine
