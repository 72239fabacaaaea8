/*
 * Turns engine records into plain values and texts for the sharing windows, and typed ports and
 * choices into request parameters. live_share_view copies the active session's entry into one
 * record, and the status line, the panel choice, the list of people and the removal target are
 * derived from it. The order of tests matters in these derivations, as later cases lean on earlier
 * ones having returned. The remaining functions are small rules for dates, ports, addresses and
 * join codes, and nothing here keeps state between calls.
 */
#include "ui/panels/live/share_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "collab/join_codes.h"
#include "engine/live/live.h"
#include "engine/live/online_files.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

using engine::LiveConnection;

// A fixed ASCII set, independent of the locale; unlike std::isspace it is also well defined for
// the negative char values UTF-8 bytes can have.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the caller's text, so it must not outlive it; copy it to keep it, as
// share_chooser_mode does.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

LiveShareView live_share_view(const engine::Session& s) {
    LiveShareView v;
    v.session = engine::active_session_id(s);
    const engine::LiveEntry& e = engine::collab_state(s);
    v.status = e.state;
    v.attempt = e.attempt;
    v.reason = e.reason;
    // Null without a connection. The connection's file name is preferred below, with the
    // description as the fallback.
    const engine::ConnectionInfo* conn = e.connection ? &*e.connection : nullptr;
    v.in_session = conn || e.description;
    v.role = engine::entry_role(e);
    if (conn)
        v.file_name = conn->file_name;
    else if (e.description)
        v.file_name = e.description->name;
    if (const engine::FileSharing* sharing = engine::entry_sharing(e)) {
        LiveShareRecord r;
        r.online = sharing->via == engine::ShareVia::online;
        r.view_access = sharing->access == engine::LinkAccess::view;
        r.server = sharing->server;
        // A sharing record without a server borrows the one from the published record, when there
        // is one.
        if (r.server.empty() && e.published) r.server = e.published->server;
        r.links = sharing->shared;
        v.share = std::move(r);
    }
    if (e.published) {
        const engine::PublishedFile& p = *e.published;
        // Filled by position, and most fields are strings, so a changed field order in
        // LivePublishedRecord would still compile and mix up values such as the edit and view
        // links.
        v.published = LivePublishedRecord{p.server, p.file, p.name, p.edit, p.view, p.owner, p.expires};
    }
    v.publishing = e.publishing.has_value();
    for (const auto& [id, person] : e.people)
        v.people.emplace_back(id, person.name);
    if (conn) {
        LiveMeRecord me{conn->name, conn->invite_link, conn->url, conn->address, {}, false};
        for (const engine::PageEntry& p : conn->pages)
            me.pages.push_back(p.name);
        // A guest record decides view-only by itself; the connection's access counts only without
        // one.
        me.view_only = e.guest ? e.guest->view_only : conn->access == engine::LinkAccess::view;
        v.me = std::move(me);
    }
    if (e.hosting)
        v.hosting = LiveHostingNotes{e.hosting->operator_name, e.hosting->terms, e.hosting->expires};
    return v;
}

// A hook that is set has the last word, even when it says no. Without one, a missing link means no
// hosting.
bool live_can_host(const AppState& app) {
    if (app.live_share.hosting_hook) return app.live_share.hosting_hook();
    return app.session.live.link && app.session.live.link->can_host();
}

bool server_request_pending(const engine::Session& s, std::string_view command) {
    return std::any_of(s.replay.pending.begin(), s.replay.pending.end(),
                       [&](const engine::PendingServerCommand& p) { return p.command == command; });
}

bool async_command_pending(const AppState& app, std::string_view command) {
    return std::any_of(app.pending_commands.begin(), app.pending_commands.end(),
                       [&](const PendingCommand& p) { return p.id == command; });
}

// ---- The status section

std::string_view live_status_heading(const LiveShareView& v) {
    return engine::connection_active(v.status) ? tr("Live session") : tr("Share this file");
}

std::string live_people_text(std::uint64_t peers) {
    // Zero has its own sentence, so the plural forms are used from one person up. The count is of
    // the others, not the user.
    if (peers == 0) return tr_owned("nobody else here yet");
    return tr_plural("{n} person joined", "{n} people joined", peers);
}

std::optional<LiveStatusLine> live_status_line(const LiveShareView& v) {
    const auto people = [&] { return live_people_text(v.people.size()); };
    const auto success = [](std::string text) {
        return LiveStatusLine{std::move(text), LiveTextColour::success};
    };
    const auto secondary = [](std::string_view text) {
        return LiveStatusLine{std::string(text), LiveTextColour::secondary};
    };
    switch (v.status) {
        case LiveConnection::off:
            return std::nullopt;
        case LiveConnection::connecting:
            // Sharing is tested first, then publishing, and the latter only while no session
            // record exists; everything else that is connecting reads as joining.
            if (v.share) return secondary(tr("Starting to share…"));
            if (!v.in_session && v.publishing) return secondary(tr("Publishing…"));
            return secondary(tr("Joining…"));
        case LiveConnection::live:
            // Each test narrows the next: past this line a share has links, and past the
            // local-network line it is online. Host, published and joined are reached only without
            // a share.
            if (v.share && !v.share->links) return secondary(tr("Not shared"));
            if (v.share && !v.share->online)
                return success(tr_format("Sharing on your network · {people}", {{"people", people()}}));
            if (v.share) return success(tr_format("Sharing online · {people}", {{"people", people()}}));
            if (v.role == engine::LiveRole::host)
                return success(tr_format("Live · {people}", {{"people", people()}}));
            if (v.published) return success(tr_format("Published · {people}", {{"people", people()}}));
            if (v.in_session && !v.file_name.empty())
                return success(tr_format("Joined {file}", {{"file", v.file_name}}));
            return success(tr_owned("Joined"));
        case LiveConnection::reconnecting:
            return secondary(tr_format("Connection lost, reconnecting (attempt {attempt})…",
                                       {{"attempt", std::to_string(v.attempt)}}));
        case LiveConnection::failed:
            return LiveStatusLine{tr_join_size_error(v.reason), LiveTextColour::danger};
    }
    return std::nullopt;
}

LivePanel live_status_panel(const LiveShareView& v) {
    // Off and failed lead back to the chooser even if a share record remains. A share without
    // links gets the share panel only when live; while connecting or reconnecting it falls to the
    // invite. A host without a share sees the hosted links only when live, and the guest links
    // otherwise.
    if (v.status == LiveConnection::off || v.status == LiveConnection::failed) return LivePanel::chooser;
    if (v.status == LiveConnection::live && v.share && !v.share->links) return LivePanel::share_panel;
    if (v.share) return LivePanel::invite;
    if (v.status == LiveConnection::live && v.role == engine::LiveRole::host) return LivePanel::hosted_links;
    return LivePanel::guest_links;
}

std::string tr_join_size_error(std::string_view message) {
    constexpr std::string_view kEnglish = "This file is too large to join here (up to {mb} MB)";
    const std::size_t at = kEnglish.find("{mb}");
    // Splits the template around the four characters of "{mb}". For "This file is too large to
    // join here (up to 50 MB)" the part before has 43 characters and the part after 4, so the 2
    // characters between them, "50", are the number.
    const std::string_view before = kEnglish.substr(0, at), after = kEnglish.substr(at + 4);
    // The length is tested first so that the two parts cannot overlap in a short message, which
    // would make the subtraction below wrap around.
    if (message.size() < before.size() + after.size() || !message.starts_with(before) ||
        !message.ends_with(after))
        return std::string(message);
    const std::string_view mb = message.substr(before.size(), message.size() - before.size() - after.size());
    // This literal must stay the same text as kEnglish, or the message recognised and the one
    // translated would differ.
    return tr_format("This file is too large to join here (up to {mb} MB)", {{"mb", std::string(mb)}});
}

// ---- Texts of the rows

namespace {

struct CivilMinute {
    std::int64_t year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0;
};

// Days since 1970-01-01 to a proleptic Gregorian date (the civil-from-days method), in 64-bit
// arithmetic that holds for every day count an int64 of seconds gives.
CivilMinute civil_minute(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so moments before 1970 need moving to the previous day. For -1
    // the rest becomes 86399 and the day -1, giving 1969-12-31 23:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 0000-03-01. Starting years in March puts the leap day last, so it shifts no
    // other month. For 2000-02-29, days is 11016 and z is 730484; era is 4, doe 146096, yoe 399
    // and doy 365. Then mp is 11, which gives day 29, month 2 and year 399 + 1600 + 1 = 2000.
    const std::int64_t z = days + 719468;
    // The shift by 146096 makes the division round down for negative z: -1 belongs to era -1, not
    // 0.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilMinute c;
    c.day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = static_cast<unsigned>(rest / 3600);
    c.minute = static_cast<unsigned>(rest % 3600 / 60);
    return c;
}

std::string year_text(std::int64_t year) {
    // Adding 1 before negating and again afterwards avoids overflow on the lowest int64. Year -5
    // becomes 4, then 5, and prints as "-0005".
    if (year < 0) return fmt::format("-{:04}", static_cast<std::uint64_t>(-(year + 1)) + 1);
    return fmt::format("{:04}", year);
}

}  // namespace

std::string utc_date_text(std::int64_t seconds) {
    const CivilMinute c = civil_minute(seconds);
    return fmt::format("{}-{:02}-{:02}", year_text(c.year), c.month, c.day);
}

std::string utc_minute_text(std::int64_t seconds) {
    const CivilMinute c = civil_minute(seconds);
    return fmt::format("{}-{:02}-{:02} {:02}:{:02} UTC", year_text(c.year), c.month, c.day, c.hour, c.minute);
}

std::string server_expiry_text(std::int64_t expires) {
    return tr_format("The server deletes this file if nobody opens it before {date}.",
                     {{"date", utc_minute_text(expires)}});
}

std::string copy_hover_text(std::string_view label) {
    std::string lower;
    icu::UnicodeString::fromUTF8(icu::StringPiece(label.data(), static_cast<std::int32_t>(label.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lower);
    return tr_format("Copy the {label}", {{"label", lower}});
}

std::uint64_t idle_days_count(double days) {
    // Written as a negated comparison because every comparison with NaN is false. So 0.2, 1 and
    // NaN all give 1, while 2.1 goes on and becomes 3.
    if (!(days > 1)) return 1;  // also NaN
    const double up = std::ceil(days);
    // The largest double below 2^64. From there on the maximum is returned, because converting a
    // double that does not fit the integer type is undefined.
    if (up >= 18446744073709549568.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(up);
}

std::string people_here_text(const LiveShareView& v) {
    std::string line = tr_format("{name} (you)", {{"name", v.me ? v.me->name : std::string()}});
    for (const auto& [id, name] : v.people) {
        line += ", ";
        line += name;
    }
    return line;
}

// ---- Ports, keys, codes

std::optional<std::uint16_t> read_port(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Tested after the sign is removed, so a lone "+" is refused like an empty text.
    if (text.empty()) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked at each digit, so n never exceeds 655359 before the test and cannot overflow
        // however long the text is. "70000" fails on its last digit, while "00080" gives 80.
        if (n > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(n);
}

std::string canonical_port_text(std::string_view text) {
    const auto port = read_port(text);
    return port ? std::to_string(*port) : std::string();
}

bool address_carries_key(std::string_view address) {
    address = trim(address);
    const std::size_t q = address.find('?');
    if (q == std::string_view::npos) return false;
    std::string_view query = address.substr(q + 1);
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        // Each part between "&" is tried in turn: "?a=1&key=x" is true at the second. A blank key
        // does not end the search, so a later filled one still counts.
        if (part.starts_with("key=") && !trim(part.substr(4)).empty()) return true;
        if (amp == std::string_view::npos) return false;
        query.remove_prefix(amp + 1);
    }
}

std::string display_join_code(std::string_view code) {
    auto decoded = collab::decode_join_code(code);
    // A text that does not decode, or decodes to nothing, is shown as it was given.
    if (!decoded || decoded->empty()) return std::string(code);
    return collab::format_join_code(*decoded);
}

// ---- The invite section

LiveInviteCode live_invite_code(const LiveShareRecord& share) {
    LiveInviteCode out;
    if (!share.links) return out;
    const engine::SharedLink* link = nullptr;
    // With view access but no view link, the result stays empty; the edit link is never handed out
    // in its place.
    if (!share.view_access)
        link = &share.links->edit;
    else if (share.links->view)
        link = &*share.links->view;
    if (!link) return out;
    out.link = link->link;
    if (link->code && !link->code->empty()) out.code = display_join_code(*link->code);
    return out;
}

std::string_view invite_explanation(const LiveShareRecord& share) {
    // The local network is tested first, so view access makes no difference to the sentence there.
    if (!share.online)
        return tr("Anyone on your network with this code can edit the file, while this app stays open.");
    if (share.view_access) return tr("Anyone with this code can look at the file, not change it.");
    return tr("Anyone with this code can edit the file.");
}

// ---- The share chooser

LiveChooserChoice share_chooser_mode(const engine::Session& s, bool share_via_local) {
    LiveChooserChoice c;
    // Trimmed before the test, so a preference of only spaces counts as no server: the mode is
    // then local whatever was chosen, and no choice is offered.
    c.server = std::string(trim(s.prefs.publish_server));
    c.choice = !c.server.empty();
    c.local = c.server.empty() || share_via_local;
    return c;
}

json::Json share_chooser_params(const LiveChooserChoice& mode, bool this_computer_only,
                                std::string_view port_text) {
    json::Json p = json::Json::object();
    p["via"] = mode.local ? "local" : "online";
    // The online request carries nothing but `via`. Address binding and port apply to local
    // sharing, and a port text that does not read as a port is simply left out.
    if (!mode.local) return p;
    if (this_computer_only) p["bind"] = "local";
    if (auto port = read_port(port_text)) p["port"] = json::json_uint(*port);
    return p;
}

// ---- The share panel's removal target

std::optional<LiveRemovalTarget> removal_target(const LiveShareView& v, std::string_view server,
                                                const std::vector<engine::OnlineFile>& remembered) {
    if (!v.published) return std::nullopt;
    LiveRemovalTarget t{std::string(server), v.published->file};
    // An owner token in the published record is enough. Without one, the file must be among the
    // remembered files with the same id on the same server, as judged by same_server; otherwise
    // there is no target.
    if (v.published->owner) return t;
    for (const engine::OnlineFile& f : remembered)
        if (f.file == t.file && engine::same_server(f.server, server)) return t;
    return std::nullopt;
}

json::Json remove_from_server_params(const LiveRemovalTarget& target,
                                     const std::optional<std::string>& owner) {
    json::Json p = json::Json::object();
    p["server"] = target.server;
    p["file"] = target.file;
    p["action"] = "remove";
    if (owner) p["owner"] = *owner;
    return p;
}

// ---- Server information

bool server_open_to_public(const json::Json& info) {
    if (!info.is_object()) return false;
    auto it = info.find("open");
    // The type is checked before reading, so a missing `open`, or one that is a string or number,
    // counts as not open.
    return it != info.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace brendosta::ui
