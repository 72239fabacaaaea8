/*
 * Turns what the network link reports into changes of the session's live entries, and runs their
 * regular upkeep. poll_live_link drains the link's events into apply_live_event, which first deals
 * with answers that belong to no entry and then picks a handler by event type. Messages about the
 * document are only queued once a guest state exists; refresh_live_sessions applies them later and
 * sends out local changes. Handlers may erase or reset an entry, so a pointer into the table has
 * to be looked up again after such a call. Peer names, presence and failure reasons are cut to
 * size before they are kept.
 */
#include "engine/live/live_events.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <fmt/format.h>

#include "base/log.h"
#include "base/overloaded.h"
#include "base/unicode.h"
#include "collab/host_session.h"
#include "engine/jobs.h"
#include "engine/live/library_reply.h"
#include "engine/live/live.h"
#include "engine/live/online_files.h"
#include "engine/live/presence.h"
#include "engine/live/server_replay.h"
#include "engine/values/text_cutting.h"
#include "format/archive_entries.h"
#include "format/native_archive.h"
#include "model/json/join_code.h"

namespace brendosta::engine {

namespace {

// Null once the id has left the table. The pointer dangles after the entry is erased.
LiveEntry* entry_of(Session& s, std::uint64_t id) {
    auto it = s.live.entries.find(id);
    return it == s.live.entries.end() ? nullptr : &it->second;
}

// ASCII bytes are whole characters: they are tested without decoding (state.json holds hundreds of
// tokens and links, read at every start).
bool has_white_space(std::string_view text) {
    // Filled once, on the first call, from the same test that the decoded characters go through,
    // so both branches agree on what white space is.
    static const std::array<bool, 128> kAscii = [] {
        std::array<bool, 128> t{};
        for (char32_t c = 0; c < 128; ++c)
            t[c] = base::is_white_space(c);
        return t;
    }();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (kAscii[b]) return true;
            ++pos;
        } else if (auto c = base::next_char(text, pos); c && base::is_white_space(*c)) {
            return true;
        }
    }
    return false;
}

// Finds the ASCII controls, DEL and U+0080 to U+009F. The upper range is tested on decoded
// characters because its values also occur as continuation bytes: "Å" is C3 85, and its second
// byte alone would look like U+0085.
bool has_control(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b <= 0x1f || b == 0x7f) return true;
            ++pos;
        } else if (auto c = base::next_char(text, pos); c && *c >= 0x7f && *c <= 0x9f) {
            return true;
        }
    }
    return false;
}

// 1 to `max` bytes, no white space, no control character.
bool is_compact_token(std::string_view text, std::size_t max) {
    return !text.empty() && text.size() <= max && !has_white_space(text) && !has_control(text);
}

bool is_link(std::string_view text) {
    return is_compact_token(text, 2048) && text.find("://") != std::string_view::npos;
}

// Counts bytes, not characters, so it suits links, ids and colours; names and reasons go through
// take_printable_chars instead.
std::string bounded(std::string_view text, std::size_t bytes) {
    return std::string(text.substr(0, std::min(text.size(), bytes)));
}

Presence bounded_presence(Presence p) {
    if (p.selection.size() > kMaxPresenceSelection) p.selection.resize(kMaxPresenceSelection);
    return p;
}

// Drops what held only for one connection. `followed` stays on purpose: apply_connected ends the
// following only if that person is not among the peers of the new connection.
void forget_connection_people(LiveEntry& e) {
    e.people.clear();
    e.peer_chats.clear();
    e.peer_colors.clear();
    e.presence_sent.reset();
    e.host_supports_signals = false;
    e.chat.clear();
    e.spotlighting.reset();
}

void stop_following(LiveEntry& e) {
    e.followed.reset();
    e.applied_view.reset();
}

// The link is told first, then the entry goes; references to it are dead afterwards, so callers
// return without touching it.
void end_and_remove(Session& s, std::uint64_t id) {
    if (s.live.link) s.live.link->end_session(id);
    s.live.entries.erase(id);
}

void add_peer(LiveEntry& e, const collab::Peer& peer) {
    // Only a new id counts against the limit. Someone already listed still gets a changed name or
    // colour when the table is full.
    if (!e.people.contains(peer.client_id) && e.people.size() >= kMaxLivePeers) return;
    Participant& p = e.people[peer.client_id];
    p.name = clean_peer_name(peer.name);
    e.peer_colors[peer.client_id] = bounded(peer.color, 7);
}

// The host ended the connection of a joined copy, or it could not get back: the copy goes on locally and
// the entry keeps the change state, so that joining again resumes as the same person.
void cut_live_session(Session& s, std::uint64_t id, std::string text) {
    LiveEntry* e = entry_of(s, id);
    std::optional<CutSession> cut;
    // A rejoin needs a guest state, a tab that is still open and a connection record. If one is
    // missing, the entry just fails.
    if (e && e->guest && e->shared_tab && tab_by_id(s, *e->shared_tab) && e->connection) {
        // The invite is preferred, with the connected address as fallback; with neither, there is
        // nothing to join again with and no cut is kept.
        std::string link =
            !e->connection->invite_link.empty() ? e->connection->invite_link : e->connection->url;
        if (!link.empty())
            cut = CutSession{*e->shared_tab, std::move(*e->guest), std::move(link), *e->connection,
                             e->identity};
    }
    // This resets the entry, guest state included, so the state had to be moved into `cut`
    // beforehand, and `cut` can be attached only afterwards.
    fail_live_session(s, id, text);
    e = entry_of(s, id);
    if (!cut || !e) return;
    collab::connection_lost(cut->guest.collab);
    e->cut = std::move(cut);
    // Replaces the plain failure notice that fail_live_session has just set.
    s.notice = fmt::format(
        "{}. This copy is no longer shared: what you change stays here until you join again", text);
}

void apply_status(Session& s, std::uint64_t id, LiveEntry& e, const event::StatusChanged& st) {
    switch (st.status) {
        case event::Status::off:
            // Erases the entry that `e` refers to, so nothing may use `e` after this call.
            end_and_remove(s, id);
            return;
        case event::Status::connecting:
            e.state = LiveConnection::connecting;
            return;
        case event::Status::live:
            e.state = LiveConnection::live;
            return;
        case event::Status::reconnecting:
            e.state = LiveConnection::reconnecting;
            e.attempt = st.attempt;
            forget_connection_people(e);
            // The change state outlives the lost connection, so it is told of the loss here rather
            // than being thrown away with the peers.
            if (e.guest) collab::connection_lost(e.guest->collab);
            return;
        case event::Status::failed:
            cut_live_session(s, id, take_printable_chars(st.reason, kMaxReasonChars));
            return;
    }
}

void apply_connected(LiveEntry& e, event::Connected c) {
    ConnectionInfo info = std::move(c.info);
    info.name = clean_peer_name(info.name);
    info.file_name = take_printable_chars(info.file_name, kMaxOnlineNameChars);
    if (info.pages.size() > kMaxLivePages) info.pages.resize(kMaxLivePages);
    for (PageEntry& p : info.pages)
        p.name = take_printable_chars(p.name, kMaxOnlineNameChars);
    info.invite_link = bounded(info.invite_link, kMaxLinkBytes);
    info.url = bounded(info.url, kMaxLinkBytes);
    info.address = bounded(info.address, kMaxLinkBytes);
    info.color = bounded(info.color, 7);
    // A repeated connect may come without file details. The earlier name and pages are copied over
    // now, before the old record is overwritten below.
    if (e.connection && info.file_name.empty()) {
        info.file_name = e.connection->file_name;
        info.pages = e.connection->pages;
    }
    e.connection = std::move(info);
    e.state = LiveConnection::live;
    e.attempt = 0;
    // Kept aside so that a peer who is still present under the same client id keeps the last known
    // presence. After a "reconnecting" status the list is already empty and nothing carries over.
    std::map<std::uint32_t, Participant> before = std::move(e.people);
    e.people.clear();
    e.peer_colors.clear();
    for (const collab::Peer& peer : c.peers) {
        // The peer list may include this client itself, which is not shown as another participant.
        if (peer.client_id == e.connection->client_id) continue;
        add_peer(e, peer);
        auto old = before.find(peer.client_id);
        // add_peer may have refused the peer at the limit; without the second test, operator[]
        // would add a nameless participant past it.
        if (old != before.end() && e.people.contains(peer.client_id))
            e.people[peer.client_id].presence = std::move(old->second.presence);
    }
    // Chats, following and spotlight survive only for people who are in the new list.
    std::erase_if(e.peer_chats, [&](const auto& kv) { return !e.people.contains(kv.first); });
    if (e.followed && !e.people.contains(*e.followed)) stop_following(e);
    if (e.spotlighting && !e.people.contains(*e.spotlighting)) e.spotlighting.reset();
    e.presence_sent.reset();
}

void apply_signal(Session& s, std::uint64_t id, LiveEntry& e, const event::SignalReceived& sig) {
    // Peers' texts are cleaned the way the host cleans them before they are kept.
    std::optional<collab::Signal> signal = collab::check_signal(sig.signal);
    if (!signal) return;
    if (signal->kind == "ready") {
        // "ready" counts only under this client's own id, and is handled before the lookup in
        // `people`, where apply_connected leaves that id out.
        if (!e.connection || sig.client != e.connection->client_id) return;
        e.host_supports_signals = true;
        // A spotlight switched on before the host was known to understand signals is announced
        // now.
        if (e.spotlight && s.live.link)
            s.live.link->send_to_session(id, collab::client::SignalSend{collab::Signal{"spotlight", "on"}});
        return;
    }
    // Signals from someone not in the list, for example a peer refused at the limit, are ignored.
    auto person = e.people.find(sig.client);
    if (person == e.people.end()) return;
    const std::string& name = person->second.name;
    if (signal->kind == "chat") {
        if (signal->text.empty())
            e.peer_chats.erase(sig.client);
        else
            e.peer_chats[sig.client] = signal->text;
    } else if (signal->kind == "spotlight") {
        if (signal->text == "on") {
            // The latest spotlight wins. It takes over the following, clears the view applied so
            // far, and switches off this user's own spotlight.
            e.spotlighting = sig.client;
            e.followed = sig.client;
            e.applied_view.reset();
            e.spotlight = false;
            s.notice = fmt::format("{} is spotlighting: you follow their view (move it to stop)", name);
        } else if (e.spotlighting == sig.client) {
            // Reached only for the person whose spotlight is on. If client 3 starts, then client
            // 5, a later stop from 3 changes nothing, because `spotlighting` is 5 by then.
            e.spotlighting.reset();
            // The user may have chosen to follow someone else meanwhile; that following is left
            // alone.
            if (e.followed == sig.client) stop_following(e);
            s.notice = fmt::format("{} stopped spotlighting", name);
        }
    }
}

// Handles two kinds of message, told apart by whether the entry has a guest state. Without one the
// message is the welcome, which opens or refreshes the tab and creates the state; with one it is a
// later change, queued for apply_remote_batches.
void open_joined_document(Session& s, std::uint64_t id, collab::ServerMessage message) {
    LiveEntry* e = entry_of(s, id);
    if (!e) return;
    if (e->guest) {
        // A full queue fails the session rather than dropping a single message. The entry is
        // reset, so the queue and the change state go with it.
        if (e->guest->received.size() >= kMaxQueuedServerMessages) {
            fail_live_session(s, id, "The live session fell too far behind; join again");
            return;
        }
        e->guest->received.push_back(std::move(message));
        return;
    }
    // Without a connection record the welcome cannot be placed; the link sends it first.
    if (!e->connection) return;
    auto state = collab::from_welcome(message);
    if (!state) {
        fail_live_session(
            s, id, fmt::format("Couldn't open the shared file: {}", collab::fmt_collab_error(state.error())));
        return;
    }
    // Read now, like the snapshot below, because `state` is moved into the guest connection near
    // the end.
    const bool view_only = state->access;
    Snapshot snapshot = make_snapshot(state->local.doc);
    std::uint64_t tab_id = 0;
    DocumentTab* tab = e->shared_tab ? tab_by_id(s, *e->shared_tab) : nullptr;
    // Edits made in a hosted tab while its session was starting are not in the welcome: they go out as
    // this client's first change instead of being lost. (A published tab takes no edits until then.)
    std::optional<std::string> edited_since;
    if (tab) {
        // Must be asked before the document is replaced, since the answer describes the tab as the
        // user left it.
        const bool clean = !has_unsaved_changes(*tab);
        tab_id = tab->id;
        // Compares the shared pointers, not the contents: a tab still holding the very snapshot
        // last synced has not been edited.
        if (e->last_synced && tab->document != e->last_synced) {
            // The newest undo step names the change that will be sent. It is read here because the
            // history is cleared below; an empty string means edited but without a label.
            edited_since = tab->history.undo.empty() ? std::string() : tab->history.undo.back().label;
            if (tab->document->client_id != state->client_id)
                model::enter_client_id_space(document_make_mut(tab->document), state->client_id);
        } else {
            replace_tab_document(s, tab_id, snapshot);
        }
        tab = tab_by_id(s, tab_id);
        // Steps recorded before the welcome are dropped in both cases, whether the tab took the
        // snapshot or kept its own edits.
        tab->history.undo.clear();
        tab->history.redo.clear();
        // Without this, a tab that had nothing unsaved would count as changed merely because its
        // document was exchanged.
        if (clean) tab->saved = tab->document;
    } else {
        DocumentTab fresh = new_tab_from_document(*snapshot);
        fresh.document = snapshot;
        // `document` and `saved` share one snapshot, so a freshly joined tab starts with nothing
        // unsaved.
        fresh.saved = snapshot;
        tab_id = fresh.id;
        s.tabs.push_back(std::move(fresh));
        s.active = s.tabs.size() - 1;
        s.notice = fmt::format("Joined {}", snapshot->name);
        e = entry_of(s, id);
    }
    // With view-only access only the move and hand tools stay selected. The tool belongs to the
    // whole session, so it is switched only if this tab is the one shown.
    if (view_only && active_tab_id(s) == tab_id && s.tools.current != Tool::move &&
        s.tools.current != Tool::hand)
        s.tools.current = Tool::move;
    e->owner_tab = tab_id;
    e->shared_tab = tab_id;
    // This is the welcome's snapshot even when the tab kept its own edits: the difference between
    // the two is what gets sent at the end.
    e->last_synced = snapshot;
    e->connection->file_name = take_printable_chars(snapshot->name, kMaxOnlineNameChars);
    e->connection->pages.clear();
    for (NodeId page : snapshot->pages) {
        const model::Node* n = snapshot->nodes.find(page);
        e->connection->pages.push_back(PageEntry{page, n ? n->name : std::string()});
    }
    e->identity = SessionIdentity{state->session, 0, state->client_id};
    // From here on, further messages for this entry are queued instead of being read as a welcome.
    e->guest = GuestConnection{.view_only = view_only, .collab = std::move(*state)};
    e->guest->collab.send_allowance = 0;  // paced from now on
    e->publishing.reset();
    // Comes last because it needs the shared tab, `last_synced` and the guest state set above.
    if (edited_since)
        live_state_for_tab(s, tab_id,
                           edited_since->empty() ? std::optional<std::string_view>()
                                                 : std::optional<std::string_view>(*edited_since));
}

void record_online_file(Session& s, const PublishedRecord& r) {
    // Without an owner token no record is kept, as validate_online_file requires one.
    if (!r.owner) return;
    const std::time_t now = std::time(nullptr);
    OnlineFile f;
    f.server = std::string(trim_server_address(r.server));
    f.file = r.file;
    f.name = r.name;
    f.owner = *r.owner;
    f.edit = r.edit;
    f.view = r.view;
    // std::time returns -1 on failure; that is stored as 0 rather than wrapping to a huge unsigned
    // number.
    f.created = f.opened = now > 0 ? static_cast<std::uint64_t>(now) : 0;
    f.expires = r.expires;
    auto checked = validate_online_file(std::move(f));
    if (!checked) return;
    auto& files = s.prefs.online_files;
    // Publishing the same file again replaces its record and moves it to the front, so the list
    // holds no duplicate of it.
    std::erase_if(files, [&](const OnlineFile& o) {
        return o.file == checked->file && same_server(o.server, checked->server);
    });
    files.insert(files.begin(), std::move(*checked));
    // New records go in at the front, so the cut takes those at the back: with 200 kept, adding
    // one drops the last.
    if (files.size() > kMaxOnlineFiles) files.resize(kMaxOnlineFiles);
    s.live.online_files_changed = true;
}

void apply_published(Session& s, LiveEntry& e, const PublishedRecord& r) {
    const FileSharing* sharing = entry_sharing(e);
    // Worked out before the sharing is moved below, since `sharing` points into the entry.
    const bool has_links = sharing && sharing->shared;
    const std::string name = take_printable_chars(r.name, kMaxOnlineNameChars);
    if (!has_links) s.notice = fmt::format("Published {} to the server", name);
    PublishedFile p;
    p.server = bounded(r.server, kMaxLinkBytes);
    p.file = bounded(r.file, 64);
    p.name = name;
    p.edit = bounded(r.edit, kMaxLinkBytes);
    p.view = bounded(r.view, kMaxLinkBytes);
    if (r.owner) p.owner = bounded(*r.owner, 512);
    p.expires = r.expires;
    // The sharing of an earlier publication comes first; otherwise the one kept while the upload
    // ran moves over. From then on it lives in `published` alone, where entry_sharing looks first.
    if (e.published) p.sharing = std::move(e.published->sharing);
    if (!p.sharing && e.share) p.sharing = std::move(e.share);
    e.share.reset();
    e.published = std::move(p);
    e.publishing.reset();
    // Gets the record as received, because validate_online_file makes its own checks and rejects
    // an overlong value instead of cutting it.
    record_online_file(s, r);
}

void apply_shared(Session& s, std::uint64_t id, const event::SharedLinks& ev) {
    // A failure here concerns only the links; the entry keeps its published file.
    if (!ev.shared) {
        s.notice = fmt::format("The file is on the server, but couldn't be shared: {}",
                               take_printable_chars(ev.shared.error(), kMaxReasonChars));
        return;
    }
    Shared shared = normalize_share_codes(*ev.shared);
    LiveEntry* e = entry_of(s, id);
    if (!e) return;
    // When server and file are known, every session showing the file takes the new links.
    // Otherwise they go to this entry alone, into whichever place holds its sharing.
    if (auto where = session_server_and_file(*e)) {
        update_sessions_for_file(s, where->first, where->second, shared);
    } else if (e->published && e->published->sharing) {
        e->published->sharing->shared = std::move(shared);
    } else if (e->share) {
        e->share->shared = std::move(shared);
    }
}

// The open tab's document comes first because it has the current name; the names recorded at
// connecting and publishing are fallbacks. Empty when none is known.
std::string file_label_name(const Session& s, const LiveEntry& e) {
    if (e.shared_tab) {
        for (const DocumentTab& t : s.tabs)
            if (t.id == *e.shared_tab && t.document) return t.document->name;
    }
    if (e.connection && !e.connection->file_name.empty()) return e.connection->file_name;
    if (e.published && !e.published->name.empty()) return e.published->name;
    return {};
}

}  // namespace

// Blanks the value of every `token` parameter: "a?token=abc&b=1" becomes "a?token=…&b=1". There
// the name starts at 2, the value at 8, and the "&" at 11 ends it.
std::string redact_token(std::string_view address) {
    std::string out(address);
    std::size_t from = 0;
    while (true) {
        const std::size_t at = out.find("token=", from);
        if (at == std::string::npos) return out;
        // Only a whole parameter name counts, at the start of the text or after "?" or "&";
        // "mytoken=abc" is left as it is.
        const bool starts = at == 0 || out[at - 1] == '?' || out[at - 1] == '&';
        const std::size_t value = at + 6;
        if (!starts) {
            from = value;
            continue;
        }
        const std::size_t end = out.find_first_of("&#", value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "…");
        // The search goes on behind the inserted sign, whose length is taken in bytes, so later
        // tokens are found and this one is not visited twice.
        from = value + std::string_view("…").size();
    }
}

// Turns a fetch result into a library or an error text, and decides whether the cache changes. A
// version fetched earlier outlives every kind of failure; the caller then gets that version and
// the failure is only logged.
EngineResult<SharedLibrary> store_library_result(Session& s, std::string_view address,
                                                 const LibraryFetchResult& result) {
    constexpr std::string_view kNoLibrary =
        "that file has no library on the server yet: publish it there first (Libraries ▸ Publish to server)";
    // Holds its own share of the cached library, empty if the address is unknown or its last
    // result was an error.
    SharedLibrary cached;
    if (auto it = s.libraries.entries.find(std::string(address)); it != s.libraries.entries.end())
        if (const auto* lib = std::get_if<SharedLibrary>(&it->second.result)) cached = *lib;
    std::variant<SharedLibrary, std::string> outcome;
    switch (result.kind) {
        case LibraryFetchResult::Kind::bytes: {
            auto library = read_server_library(result.bytes);
            if (!library)
                outcome = std::move(library.error());
            else
                outcome = std::make_shared<const model::PublishedLibrary>(std::move(*library));
            break;
        }
        // "Unchanged" brings no bytes, so it succeeds only if an earlier version is at hand.
        case LibraryFetchResult::Kind::unchanged:
            if (cached)
                outcome = cached;
            else
                outcome = std::string("the library hasn't been fetched from its server yet");
            break;
        case LibraryFetchResult::Kind::no_library:
            outcome = std::string(kNoLibrary);
            break;
        case LibraryFetchResult::Kind::other:
            outcome =
                fmt::format("the server answered {}", take_printable_chars(result.text, kMaxReasonChars));
            break;
        case LibraryFetchResult::Kind::error:
            outcome = take_printable_chars(result.text, kMaxReasonChars);
            break;
    }
    if (cached && std::holds_alternative<std::string>(outcome)) {
        if (base::log_enabled(kLibraryServerLogTarget, base::LogLevel::Info))
            base::log(kLibraryServerLogTarget, base::LogLevel::Info,
                      fmt::format("team library {}: {}; the last version fetched stays in use",
                                  redact_token(address), std::get<std::string>(outcome)));
        // Returns before the cache is written, so the good entry is not overwritten by the error.
        return cached;
    }
    // Without an earlier version the error text itself is cached for this address.
    cache_fetched_library(s.libraries, address, outcome);
    if (const auto* lib = std::get_if<SharedLibrary>(&outcome)) return *lib;
    return fail(Message{std::get<std::string>(outcome)});
}

std::string clean_peer_name(std::string_view name) {
    // Trimmed again after the cut, because the limit can fall just behind a space inside the name
    // and leave it at the end.
    std::string cut = take_printable_chars(base::trim_white_space(name), kMaxDisplayNameChars);
    return std::string(base::trim_white_space(cut));
}

HostInfo clean_host_info(HostInfo info) {
    info.operator_name = take_printable_chars(base::trim_white_space(info.operator_name), 120);
    info.terms = take_printable_chars(base::trim_white_space(info.terms), 500);
    // The terms are kept only as a web link without white space; anything else becomes empty,
    // while the operator's name is kept regardless.
    const bool web = info.terms.starts_with("https://") || info.terms.starts_with("http://");
    if (!web || has_white_space(info.terms)) info.terms.clear();
    return info;
}

namespace {
void normalize_code(SharedLink& link) {
    if (!link.code) return;
    auto code = model::json::normalize_join_code(*link.code);
    // A code that does not normalize to nine characters is dropped, but the link it came with
    // stays usable.
    if (code && code->size() == 9)
        link.code = std::move(*code);
    else
        link.code.reset();
}
}  // namespace

Shared normalize_share_codes(Shared shared) {
    normalize_code(shared.edit);
    if (shared.view) normalize_code(*shared.view);
    return shared;
}

// Returns the record tidied, or none. A bad server address, file id, owner token or edit link
// rejects it; a bad view link or bad sharing is only removed, so the rest of the record survives.
std::optional<OnlineFile> validate_online_file(OnlineFile r) {
    r.server = std::string(trim_server_address(r.server));
    // Checked after trimming: only web socket addresses pass, up to 512 bytes.
    if (!(r.server.starts_with("ws://") || r.server.starts_with("wss://")) ||
        !is_compact_token(r.server, 512))
        return std::nullopt;
    // The empty id needs its own test, since all_of is true for an empty range.
    if (r.file.empty() || r.file.size() > 64 || !std::all_of(r.file.begin(), r.file.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-';
        }))
        return std::nullopt;
    if (!is_compact_token(r.owner, 512)) return std::nullopt;
    if (!is_link(r.edit)) return std::nullopt;
    if (!is_link(r.view)) r.view.clear();
    r.name = take_printable_chars(base::trim_white_space(r.name), kMaxOnlineNameChars);
    if (r.shared) {
        auto good = [](const SharedLink& l) {
            return is_link(l.link) && l.id.size() <= 64 && !has_control(l.id);
        };
        // Sharing without a usable edit link is dropped as a whole; a bad view link costs only the
        // view part.
        if (!good(r.shared->edit)) {
            r.shared.reset();
        } else {
            if (r.shared->view && !good(*r.shared->view)) r.shared->view.reset();
            r.shared = normalize_share_codes(std::move(*r.shared));
        }
    }
    return r;
}

// Tells the user which file a notice is about when it is not the one shown. The leading space lets
// it be appended directly: "Guest joined" and " Plan" give "Guest joined Plan".
std::string place_label(const Session& s, const LiveEntry& entry) {
    const auto active = active_tab_id(s);
    // `active` is tested first because two empty optionals compare equal, so an entry without a
    // tab would otherwise match when no tab is shown.
    if (active && (entry.owner_tab == active || entry.shared_tab == active)) return {};
    std::string name = file_label_name(s, entry);
    if (name.empty()) return {};
    return " " + name;
}

// Leaves a bare failed entry: only the owner tab is carried over, so guest state, shared tab and
// links are gone. `text` must not point into the entry, as the notice is built from it after the
// reset.
void fail_live_session(Session& s, std::uint64_t id, std::string_view text) {
    live_log(s, id, text);
    if (LiveEntry* e = entry_of(s, id)) {
        LiveEntry reset;
        reset.owner_tab = e->owner_tab;
        reset.state = LiveConnection::failed;
        reset.reason = std::string(text);
        *e = std::move(reset);
    }
    s.notice = std::string(text);
}

void apply_live_event(Session& s, std::uint64_t id, LiveEvent ev) {
    // Server answers and fetched libraries are handled before the entry is looked up, since they
    // matter even when no entry has this id.
    if (auto* done = std::get_if<event::RequestFinished>(&ev)) {
        deliver_server_answer(s, done->request, std::move(done->answer));
        return;
    }
    if (auto* lib = std::get_if<event::LibraryFetched>(&ev)) {
        (void)store_library_result(s, lib->address, lib->result);
        return;
    }
    LiveEntry* e = entry_of(s, id);
    if (!e) return;  // the user left meanwhile
    // Taken before the event is applied, because a handler may remove the entry the name is read
    // from.
    const std::string label = place_label(s, *e);
    std::visit(base::Overloaded{
                   [&](event::StatusChanged& st) { apply_status(s, id, *e, st); },
                   [&](event::Connected& c) { apply_connected(*e, std::move(c)); },
                   [&](event::PeerAdded& p) {
                       add_peer(*e, p.peer);
                       // A peer refused at the limit is not in the list, and so is not announced.
                       if (auto it = e->people.find(p.peer.client_id); it != e->people.end())
                           s.notice = fmt::format("{} joined{}", it->second.name, label);
                   },
                   [&](event::PeerRemoved& p) {
                       e->peer_chats.erase(p.client);
                       e->peer_colors.erase(p.client);
                       if (e->spotlighting == p.client) e->spotlighting.reset();
                       if (e->followed == p.client) stop_following(*e);
                       auto it = e->people.find(p.client);
                       // Chat, colour and following are cleared above even for an unlisted client;
                       // only the notice needs the name.
                       if (it == e->people.end()) return;
                       s.notice = fmt::format("{} left{}", it->second.name, label);
                       e->people.erase(it);
                   },
                   [&](event::PresenceChanged& p) {
                       auto it = e->people.find(p.client);
                       if (it != e->people.end())
                           it->second.presence = bounded_presence(std::move(p.presence));
                   },
                   [&](event::SignalReceived& sig) { apply_signal(s, id, *e, sig); },
                   [&](event::ServerChanges& c) { open_joined_document(s, id, std::move(c.message)); },
                   [&](event::HostEnded& h) {
                       const std::string reason = take_printable_chars(h.reason, kMaxReasonChars);
                       // substr(1) removes the label's leading space, giving "Plan: reason"; for
                       // the shown tab the reason stands alone.
                       s.notice = label.empty() ? reason : fmt::format("{}: {}", label.substr(1), reason);
                       end_and_remove(s, id);
                   },
                   [&](event::Published& p) { apply_published(s, *e, p.record); },
                   [&](event::SharedLinks& sh) { apply_shared(s, id, sh); },
                   [&](event::HostInfoReceived& h) { e->hosting = clean_host_info(std::move(h.info)); },
                   [&](event::ReportAnswered& r) {
                       s.notice = r.error ? fmt::format("The report wasn't sent: {}",
                                                        take_printable_chars(*r.error, kMaxReasonChars))
                                          : std::string("Your report was sent to the server's operator");
                   },
                   [&](event::LibraryFetched&) {},
                   [&](event::RequestFinished&) {},
               },
               ev);
}

// True when at least one event was applied. The events are taken out as one batch and applied in
// the order received.
bool poll_live_link(Session& s) {
    if (!s.live.link) return false;
    std::vector<KeyedLiveEvent> events = s.live.link->poll_live_events();
    if (events.empty()) return false;
    for (KeyedLiveEvent& k : events)
        apply_live_event(s, k.session, std::move(k.event));
    return true;
}

void refresh_live_sessions(Session& s) {
    // Done before the early return, so that recovered changes are handled even when no session
    // exists.
    if (!s.live.recovered.empty()) apply_recovered_changes(s);
    if (s.live.entries.empty()) return;
    reconcile_live_sessions(s);
    // The ids are copied because the calls below may remove entries, which would break a loop over
    // the table itself.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, e] : s.live.entries)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        // Received batches go in first, so the tab's own change is then worked out against what
        // the session has by now. After that go the held batches, and presence last.
        apply_remote_batches(s, id);
        // Looked up after the batches were applied, since that step may have failed or removed the
        // entry.
        LiveEntry* e = entry_of(s, id);
        if (e && e->shared_tab) live_state_for_tab(s, *e->shared_tab, std::nullopt);
        send_held_batches(s, id);
        if (s.live.entries.contains(id)) publish_presence(s, id);
    }
}

}  // namespace brendosta::engine
