#pragma once
// What the share popover, the join and publish dialogs and the online files show, worked out from the
// engine's live-session record of the active tab each frame, and the small text rules they share
// (addresses, ports, codes, dates). No drawing here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/live/live_entry.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::ui {

struct AppState;

// ---- The live-session record, as the popover reads it

struct LiveShareRecord {
    bool online = true;                   // via a relay server, else the local network
    bool view_access = false;             // the view code is the one handed out
    std::string server;                   // the server it is kept on, as stored; empty on the local network
    std::optional<engine::Shared> links;  // present once others can get in
};
struct LiveHostingNotes {
    std::string operator_name;
    std::string terms;
    std::optional<std::uint64_t> expires;
};
struct LivePublishedRecord {
    std::string server;
    std::string file;
    std::string name;
    std::string edit;
    std::string view;
    std::optional<std::string> owner;
    std::optional<std::uint64_t> expires;
};
struct LiveMeRecord {
    std::string name;
    std::string link;
    std::string url;
    std::string address;
    std::vector<std::string> pages;
    bool view_only = false;
};
struct LiveShareView {
    std::optional<std::uint64_t> session;  // the entry id; none for the session-wide state
    engine::LiveConnection status = engine::LiveConnection::off;
    std::uint32_t attempt = 0;
    std::string reason;
    bool in_session = false;  // a session record exists
    std::optional<engine::LiveRole> role;
    std::string file_name;
    std::optional<LiveShareRecord> share;
    std::optional<LivePublishedRecord> published;
    bool publishing = false;
    std::vector<std::pair<std::uint32_t, std::string>> people;  // the others, by ascending id
    std::optional<LiveMeRecord> me;
    std::optional<LiveHostingNotes> hosting;
};

LiveShareView live_share_view(const engine::Session& s);

// Whether this build can host live sessions: the state's hook when set, else the live link's answer.
bool live_can_host(const AppState& app);
// A server request made by the command is still in flight (the engine's queue).
bool server_request_pending(const engine::Session& s, std::string_view command);
// A command run through `run_command_async` still waits for its answer.
bool async_command_pending(const AppState& app, std::string_view command);

// ---- The status section

enum class LiveTextColour : std::uint8_t { primary, secondary, success, danger };
struct LiveStatusLine {
    std::string text;  // translated, placeholders filled
    LiveTextColour colour = LiveTextColour::secondary;
    bool operator==(const LiveStatusLine&) const = default;
};
enum class LivePanel : std::uint8_t { chooser, share_panel, invite, hosted_links, guest_links };

// "Live session" or "Share this file".
std::string_view live_status_heading(const LiveShareView& v);
// None when no line is drawn.
std::optional<LiveStatusLine> live_status_line(const LiveShareView& v);
LivePanel live_status_panel(const LiveShareView& v);
// "nobody else here yet" or "{n} people joined".
std::string live_people_text(std::uint64_t peers);
// The engine's size-limit refusal in the current language; any other message unchanged.
std::string tr_join_size_error(std::string_view message);

// ---- Texts of the rows

// "The server deletes this file if nobody opens it before {date}." for a moment in seconds since 1970.
std::string server_expiry_text(std::int64_t expires);
// YYYY-MM-DD HH:MM UTC (proleptic Gregorian; the year padded to four digits, a minus sign before it).
std::string utc_minute_text(std::int64_t seconds);
std::string utc_date_text(std::int64_t seconds);
// "Copy the {label}" with the label lower-cased by Unicode rules.
std::string copy_hover_text(std::string_view label);
// The smallest whole number not below `days`, at least 1 (saturating).
std::uint64_t idle_days_count(double days);
// "{name} (you)" then the others' names, joined by ", ".
std::string people_here_text(const LiveShareView& v);

// ---- Ports, keys, codes

// An optional "+" and decimal digits worth 0–65535 (white space around is ignored); none otherwise.
std::optional<std::uint16_t> read_port(std::string_view text);
// What the Port field keeps of a committed text: the number in plain decimal, else empty.
std::string canonical_port_text(std::string_view text);
// The address has a "?" and a query part "key=" with a value that is not blank.
bool address_carries_key(std::string_view address);
// The join code laid out in groups ("K7P-2QX-9MD"); the text unchanged when it is not a code.
std::string display_join_code(std::string_view code);

// ---- The invite section

struct LiveInviteCode {
    std::optional<std::string> code;  // laid out
    std::string link;                 // the current link, empty when none
};
LiveInviteCode live_invite_code(const LiveShareRecord& share);
std::string_view invite_explanation(const LiveShareRecord& share);

// ---- The share chooser

struct LiveChooserChoice {
    bool local = false;   // the mode is the local network
    bool choice = false;  // Online / Local network is offered
    std::string server;   // the preference server, trimmed
};
LiveChooserChoice share_chooser_mode(const engine::Session& s, bool share_via_local);
json::Json share_chooser_params(const LiveChooserChoice& mode, bool this_computer_only,
                                std::string_view port_text);

// ---- The share panel's removal target

struct LiveRemovalTarget {
    std::string server;
    std::string file;
    bool operator==(const LiveRemovalTarget&) const = default;
};
std::optional<LiveRemovalTarget> removal_target(const LiveShareView& v, std::string_view server,
                                                const std::vector<engine::OnlineFile>& remembered);
json::Json remove_from_server_params(const LiveRemovalTarget& target,
                                     const std::optional<std::string>& owner);

// ---- Server information

// The cached answer's `open` is true.
bool server_open_to_public(const json::Json& info);

}  // namespace brendosta::ui
