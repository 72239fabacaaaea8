#pragma once
// What the share popover, the join and publish dialogs and the report form do: the `collab.*` commands
// they run, through which runner, and what they keep of the answers. No drawing here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "ui/panels/live/share_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The completion that drops the answer.
void ignore_result(AppState&, Toolkit*, const json::Json&);

// "Start sharing": `collab.share` with the parameters, through the asynchronous runner.
void start_sharing(AppState& app, json::Json params);
// "Can edit" / "Can view".
void switch_share_access(AppState& app, bool view);
// "Stop sharing": one `collab.stop` at a time; false while one is still waiting.
bool stop_sharing_enabled(const AppState& app);
void stop_sharing(AppState& app);
// "Stop session" of a hosted session: at once, the answer dropped.
void stop_session(AppState& app);
void leave_session(AppState& app);
// "Remove": `collab.manageFile` of the target; "Removed from the server" once the server confirms.
void remove_from_server(AppState& app, const LiveRemovalTarget& target,
                        const std::optional<std::string>& owner);

// ---- Joining

// The text trimmed, when it is not empty.
std::optional<std::string> usable_join_code(std::string_view text);
// Runs `collab.join`; on an answer with a session id the text is emptied and the id returned.
std::optional<std::uint64_t> submit_join(AppState& app, std::string& text);
void open_join_dialog(AppState& app, std::string text);
// One Escape press (without Ctrl or Command) while the join or publish dialog is open closes both;
// says whether it did.
bool close_live_dialogs_on_escape(AppState& app, bool escape_pressed);

// ---- Publishing

// Opens the "Publish to server" dialog, or tells why it can't here.
void open_publish_dialog(AppState& app);
// `collab.serverInfo` of the address; the answer is kept by `keep_server_info`.
void request_server_info(AppState& app, std::string_view address);
void keep_server_info(AppState& app, std::string_view address, const json::Json& answer);

// What the publish body works from each frame.
struct LivePublishValues {
    std::string trimmed;
    bool carries_key = false;
    std::optional<json::Json> info;
    bool asking = false;
    bool open_to_public = false;
    bool may_publish() const { return carries_key || open_to_public; }
};
LivePublishValues publish_values(const AppState& app, const LivePublishDialog& d);
// Runs `collab.publish` of the dialog; true when it succeeded (the dialog then closes).
bool publish_now(AppState& app, const LivePublishDialog& d);
// Forgets the pending server-information requests and their completion.
void drop_server_info_requests(AppState& app);

// ---- The report form

// Runs `collab.report` with the trimmed reason; true when it answered (the form closes).
bool send_report(AppState& app, std::string_view reason);
// "Your name": `pref.userName` with the committed text.
void set_user_name(AppState& app, std::string_view name);

}  // namespace brendosta::ui
