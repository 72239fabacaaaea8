#pragma once
// What the interface keeps between frames for sharing, joining, publishing and the online files: the
// app-wide choices of the share popover, the join and publish dialogs, the server answers it cached and
// the online-file dialogs. Kept while the program runs, never saved; UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "json/value.h"

namespace brendosta::ui {

struct LivePublishDialog {
    std::string server_text;
    std::string name_text;
    std::optional<std::string> info_server;  // the trimmed address `info` answers
    json::Json info;
};

struct LiveRemoveOnlineFile {
    std::string server;
    std::string file;
    std::string name;
    bool operator==(const LiveRemoveOnlineFile&) const = default;
};

struct LiveRenameOnlineFile {
    std::string server;
    std::string file;
    std::string name;    // as edited
    bool focus = false;  // the field takes the focus on the next frame
    bool operator==(const LiveRenameOnlineFile&) const = default;
};

struct LiveShareState {
    // The share chooser and the share panel.
    bool share_via_local = false;
    bool share_this_computer_only = false;
    std::string share_port_text;
    bool live_advanced_open = false;
    bool confirm_server_removal = false;
    // Joining: the inline field's text, and the dialog's while it is open.
    std::string live_join_text;
    std::optional<std::string> join_dialog_text;
    bool join_dialog_focus = false;
    // Publishing.
    std::optional<LivePublishDialog> publish_dialog;
    bool publish_dialog_focus = false;
    std::string last_publish_server;
    std::optional<std::pair<std::string, json::Json>> server_info_cache;
    bool file_published = false;
    std::uint64_t file_published_session = 0;
    // The report form of a server file.
    std::optional<std::string> report_draft;
    bool report_focus = false;
    // The online files.
    std::optional<LiveRemoveOnlineFile> online_remove_dialog;
    std::optional<LiveRenameOnlineFile> online_rename_dialog;
    std::optional<std::uint64_t> online_section_frame;  // the frame it was last drawn on
    std::optional<std::uint64_t> pending_online_session;
    // Whether this build can host live sessions; empty: the installed live link says.
    std::function<bool()> hosting_hook;
};

}  // namespace brendosta::ui
