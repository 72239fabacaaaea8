/*
 * Builds a JSON snapshot of the active live session and of the sharing dialogs. Most members are
 * copied straight from the session entry or the app state, and a missing value becomes an explicit
 * null, so the reader finds the same keys each time. The helpers above the report turn optional
 * ids and the invite code into that form.
 */
#include "ui/panels/live/live_state_report.h"

#include <string>

#include "collab/join_codes.h"
#include "engine/live/live.h"
#include "ui/panels/live/people_session.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

namespace {

// An id of 0 is a value of its own and is kept apart from null.
json::Json optional_id(const std::optional<std::uint32_t>& id) {
    return id ? json::json_uint(*id) : json::Json(nullptr);
}

// The code the invite section shows: the current access's code of a share with links.
json::Json share_code(const engine::LiveEntry& e) {
    const engine::FileSharing* sharing = engine::entry_sharing(e);
    if (!sharing || !sharing->shared) return nullptr;
    const engine::Shared& links = *sharing->shared;
    // Points at the code of the link that matches the access, and stays null when access is view
    // but there is no view link. The test below therefore checks the pointer first and then the
    // optional it points at.
    const std::optional<std::string>* code = nullptr;
    if (sharing->access == engine::LinkAccess::view) {
        if (links.view) code = &links.view->code;
    } else {
        code = &links.edit.code;
    }
    if (!code || !*code) return nullptr;
    // Decoding and formatting again gives the code in its display form; one that does not decode
    // is reported as null.
    const auto decoded = collab::decode_join_code(**code);
    if (!decoded) return nullptr;
    return collab::format_join_code(*decoded);
}

}  // namespace

json::Json live_state_report(const AppState& app) {
    const engine::Session& s = app.session;
    const engine::LiveEntry& e = people_entry(s);
    const PeopleLiveState& st = app.live_people;
    json::Json o = json::Json::object();
    const std::uint64_t session = people_session_id(s);
    o["session"] = session ? json::json_uint(session) : json::Json(nullptr);
    o["sessions"] = json::json_uint(s.live.entries.size());
    // The state's number is the index into the names, so the enum and the table must keep the same
    // order.
    o["state"] = std::string(engine::kLiveConnectionNames[static_cast<std::size_t>(e.state)]);
    o["role"] = !e.connection                                   ? json::Json(nullptr)
                : e.connection->role == engine::LiveRole::guest ? json::Json("guest")
                                                                : json::Json("host");
    o["peers"] = json::json_uint(e.people.size());
    o["following"] = optional_id(e.followed);
    o["signals"] = e.host_supports_signals;
    o["spotlight"] = optional_id(e.spotlighting);
    o["spotlighting"] = e.spotlight;
    o["chat"] = e.chat;
    json::Json chats = json::Json::object();
    // A peer whose text is empty has no message on show and gets no member.
    for (const auto& [client, text] : e.peer_chats)
        if (!text.empty()) chats[std::to_string(client)] = text;
    o["chats"] = std::move(chats);
    // The box's own text, which can differ from "chat" above, the message held by the session.
    o["chatBox"] = st.cursor_chat
                       ? json::Json{{"editing", st.cursor_chat->editing}, {"text", st.cursor_chat->text}}
                       : json::Json(nullptr);
    json::Json shown = json::Json::array();
    for (const auto& [client, at] : st.cursors_shown)
        shown.push_back(json::json_uint(client));
    o["cursorsShown"] = std::move(shown);
    o["code"] = share_code(e);
    json::Json share = nullptr;
    // entry_sharing can return null, as share_code allows for, but its result is dereferenced here
    // untested. This condition must therefore hold only where there is a sharing to find. "share"
    // can be present while "code" is null, namely when the file has no links yet.
    if (e.share || (e.published && e.published->sharing)) {
        const engine::FileSharing& f = *engine::entry_sharing(e);
        share = json::Json{{"access", f.access == engine::LinkAccess::view ? "view" : "edit"},
                           {"shared", f.shared.has_value()},
                           {"via", f.via == engine::ShareVia::local ? "local" : "online"}};
    }
    o["share"] = std::move(share);
    const auto blocked = engine::edit_block_reason(s);
    o["readOnly"] = blocked ? json::Json(std::string(*blocked)) : json::Json(nullptr);
    // The sharing dialogs' own values.
    const LiveShareState& sharing = app.live_share;
    o["advanced"] = sharing.live_advanced_open;
    o["joinDialog"] = sharing.join_dialog_text.has_value();
    o["joinField"] = sharing.live_join_text;
    o["local"] = sharing.share_via_local;
    bool owner = false;
    // The session the dialog was opened for may have left the list since, so it is looked up by
    // id, and a missing one counts as not owned.
    if (sharing.file_published)
        if (const auto it = s.live.entries.find(sharing.file_published_session); it != s.live.entries.end())
            owner = it->second.published && it->second.published->owner;
    o["ownerDialog"] = owner;
    o["publishDialog"] = sharing.publish_dialog.has_value();
    // An open dialog without info gives null here too; "publishDialog" tells the two cases apart.
    o["publishInfo"] = sharing.publish_dialog && !sharing.publish_dialog->info.is_null()
                           ? sharing.publish_dialog->info
                           : json::Json(nullptr);
    o["report"] = sharing.report_draft ? json::Json(*sharing.report_draft) : json::Json(nullptr);
    return o;
}

}  // namespace brendosta::ui
