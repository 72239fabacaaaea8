#pragma once
// What one plug-in run, one command a plug-in calls, or one widget command may change of the session,
// captured so that all of it can be put back: each tab's document, selection, page, undo depth and redo
// steps, versions, branches and unsaved mark, the active tab, and the lengths of the journal and of the
// interface's request queue. Documents are held by reference (snapshots are shared), so capturing costs a few
// words per tab.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/session.h"

namespace brendosta::engine {

class SessionFrame {
  public:
    struct TabRecord {
        std::uint64_t id = 0;
        Snapshot document;
        std::vector<NodeId> selection;
        NodeId page = 0;
        std::size_t undo_depth = 0;
        std::size_t limit = 0;
        StepRing<UndoEntry> redo;
        VersionList versions;
        std::vector<BranchRecord> branches;
        bool extra_dirty = false;
    };
    // The records of one frame, kept by a caller that makes many frames one after another (a plug-in's
    // calls) so that each capture reuses their room; a frame leaves them holding no document.
    using Room = std::vector<TabRecord>;

    // Captures, lets the tabs' histories grow past their limit while the frame lasts (so that no step of
    // before is dropped by the steps nested commands record) and holds the tabs' live sessions, which send
    // nothing one command at a time meanwhile.
    [[gnu::always_inline]] explicit SessionFrame(Session& s, Room* room = nullptr)
        : s_(s),
          room_(room),
          active_(s.active),
          journal_(s.journal.size()),
          ui_requests_(s.ui_requests.size()),
          ui_dropped_(s.ui_requests_dropped) {
        // One tab open and no live session, the frame of nearly every call a plug-in makes once its room
        // is laid out: captured here, and let go in commit and the destructor without a walk.
        if (room && room->size() == 1 && s.tabs.size() == 1 && s.live.entries.empty()) {
            one_ = true;
            tabs_.swap(*room);
            capture(s.tabs[0], tabs_[0]);
        } else {
            capture_all();
        }
    }
    [[gnu::always_inline]] ~SessionFrame() {
        if (one_ && limits_restored_) {
            release_record(tabs_[0]);
            room_->swap(tabs_);
        } else {
            finish();
        }
    }
    SessionFrame(const SessionFrame&) = delete;
    SessionFrame& operator=(const SessionFrame&) = delete;

    // The live sessions go on sending; called by the destructor when not before.
    void release_holds() {
        if (!held_.empty()) release_held();
    }
    // The outcome stands: the steps recorded inside are cut off, and every captured tab still open whose
    // document changed (and that has no gesture open) gets one step under `label` from its captured state.
    [[gnu::always_inline]] void commit(std::string_view label) {
        // The one tab where it was with its document unchanged: no step to record.
        if (one_ && !s_.tabs.empty() && s_.tabs[0].id == tabs_[0].id &&
            s_.tabs[0].document == tabs_[0].document) {
            cut_back_undo(s_.tabs[0], tabs_[0]);
            if (!limits_restored_) restore_limit(s_.tabs[0], tabs_[0]);
            limits_restored_ = true;
            return;
        }
        commit_all(label);
    }
    // Every captured tab still open as it was, tabs opened meanwhile closed, the active tab, the journal.
    void roll_back();

    // Requests the nested commands left for the interface; dropped with drop_ui_requests.
    bool ui_requests_grew() const {
        return s_.ui_requests.size() > ui_requests_ || s_.ui_requests_dropped > ui_dropped_;
    }
    void drop_ui_requests();

    // Whether anything roll_back would put back differs from the capture: the open tabs or the active
    // one, or a tab's document, selection, page, undo or redo steps, versions, branches or unsaved mark.
    bool changed() const;

    std::size_t captured_active() const { return active_; }
    // The document the tab held when captured; null for a tab opened since.
    const Snapshot* captured_document(std::uint64_t tab) const {
        for (const auto& r : tabs_)
            if (r.id == tab) return &r.document;
        return nullptr;
    }

  private:
    [[gnu::always_inline]] static void capture(DocumentTab& t, TabRecord& r) {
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
        // Most files keep no versions or branches: the lists are compared by their revision and size.
        if (r.versions.revision() != t.versions.revision()) r.versions = t.versions;
        if (t.branches.empty())
            r.branches.clear();
        else
            r.branches = t.branches;
        r.extra_dirty = t.extra_dirty;
        t.history.limit = std::numeric_limits<std::size_t>::max();
    }
    // A room's record, holding no document or step.
    [[gnu::always_inline]] static void release_record(TabRecord& r) {
        r.document.reset();
        if (!r.redo.empty()) r.redo.clear();
        if (!r.branches.empty()) r.branches.clear();
    }
    static void restore_limit(DocumentTab& t, const TabRecord& r) {
        t.history.limit = r.limit;
        const std::size_t limit = std::max<std::size_t>(r.limit, 1);
        while (t.history.undo.size() > limit)
            t.history.undo.pop_front();
    }
    static void cut_back_undo(DocumentTab& tab, const TabRecord& r) {
        while (tab.history.undo.size() > r.undo_depth)
            tab.history.undo.pop_back();
    }
    void capture_all();
    void commit_all(std::string_view label);
    void finish();
    void release_held();
    void restore_limits();
    // The open tab of capture `i`, or null when it was closed.
    DocumentTab* tab_of(std::size_t i);

    Session& s_;
    Room* room_ = nullptr;
    std::vector<TabRecord> tabs_;
    std::vector<std::uint64_t> held_;  // live entries raised
    std::size_t active_ = 0;
    std::size_t journal_ = 0;
    std::size_t ui_requests_ = 0;
    std::uint64_t ui_dropped_ = 0;
    bool limits_restored_ = false;
    bool one_ = false;  // captured in line: one tab, in the room, nothing held
};

}  // namespace brendosta::engine
