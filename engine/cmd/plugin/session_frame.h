#pragma once
// What one plug-in run, one command a plug-in calls, or one widget command may change of the session,
// captured so that all of it can be put back: each tab's document, selection, page, undo depth and redo
// steps, the active tab, and the lengths of the journal and of the interface's request queue. Documents
// are held by reference (snapshots are shared), so capturing costs a few words per tab.

#include <cstddef>
#include <cstdint>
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
    };
    // The records of one frame, kept by a caller that makes many frames one after another (a plug-in's
    // calls) so that each capture reuses their room; a frame leaves them holding no document.
    using Room = std::vector<TabRecord>;

    // Captures, lets the tabs' histories grow past their limit while the frame lasts (so that no step of
    // before is dropped by the steps nested commands record) and holds the tabs' live sessions, which send
    // nothing one command at a time meanwhile.
    explicit SessionFrame(Session& s, Room* room = nullptr);
    ~SessionFrame();
    SessionFrame(const SessionFrame&) = delete;
    SessionFrame& operator=(const SessionFrame&) = delete;

    // The live sessions go on sending; called by the destructor when not before.
    void release_holds() {
        if (!held_.empty()) release_held();
    }
    // The outcome stands: the steps recorded inside are cut off, and every captured tab still open whose
    // document changed (and that has no gesture open) gets one step under `label` from its captured state.
    void commit(std::string_view label);
    // Every captured tab still open as it was, tabs opened meanwhile closed, the active tab, the journal.
    void roll_back();

    // Requests the nested commands left for the interface; dropped with drop_ui_requests.
    bool ui_requests_grew() const {
        return s_.ui_requests.size() > ui_requests_ || s_.ui_requests_dropped > ui_dropped_;
    }
    void drop_ui_requests();

    std::size_t captured_active() const { return active_; }
    // The document the tab held when captured; null for a tab opened since.
    const Snapshot* captured_document(std::uint64_t tab) const {
        for (const auto& r : tabs_)
            if (r.id == tab) return &r.document;
        return nullptr;
    }

  private:
    void release_held();
    void restore_limits();
    void restore_limit(DocumentTab& tab, const TabRecord& r);
    // The open tab of capture `i`, or null when it was closed.
    DocumentTab* tab_of(std::size_t i);
    void cut_back_undo(DocumentTab& tab, const TabRecord& r);

    Session& s_;
    Room* room_ = nullptr;
    std::vector<TabRecord> tabs_;
    std::vector<std::uint64_t> held_;  // live entries raised
    std::size_t active_ = 0;
    std::size_t journal_ = 0;
    std::size_t ui_requests_ = 0;
    std::uint64_t ui_dropped_ = 0;
    bool limits_restored_ = false;
};

}  // namespace brendosta::engine
