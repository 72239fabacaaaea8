/*
 * Keeps tabs and their live sessions in step in both directions. A local edit is recorded in the
 * guest's change state by live_state_for_tab and sent by send_held_batches as far as the token
 * pace allows. Arriving messages wait in the entry until apply_remote_batches handles them and
 * installs the result in the tab. last_synced holds the document last recorded or installed, which
 * is how a local edit is told from a remote one. The rest rejoins cut sessions, restores recovered
 * changes and clears entries whose tabs have closed.
 */
#include "engine/live/live.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "base/log.h"
#include "base/unicode.h"
#include "collab/diff_ops.h"
#include "collab/errors.h"
#include "engine/errors.h"
#include "engine/live/live_entries.h"
#include "engine/sync.h"
#include "engine/values/text_cutting.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Null when the entry is gone. A pointer got here must be looked up again after calls that may
// change the table or the entry's state.
LiveEntry* entry_by_id(Session& s, std::uint64_t id) {
    auto it = s.live.entries.find(id);
    return it == s.live.entries.end() ? nullptr : &it->second;
}

bool tab_open(const Session& s, std::uint64_t id) {
    return std::any_of(s.tabs.begin(), s.tabs.end(), [&](const DocumentTab& t) { return t.id == id; });
}

// A gesture, an earlier version or a text preview: changes wait until it is over.
bool tab_busy(const DocumentTab& tab) {
    return tab.gesture || tab.preview || tab.text_preview;
}

void send_batches(Session& s, std::uint64_t entry_id, std::vector<collab::client::Changes> batches) {
    if (!s.live.link) return;
    for (collab::client::Changes& b : batches)
        s.live.link->send_to_session(entry_id, collab::ClientMessage(std::move(b)));
}

// Remote changes are brought up to date the way local edits are.
void fix_up(void*, model::Document& doc, const model::Document& before, const std::set<NodeId>& touched) {
    // The ids go into the document's touched set before the sync and the whole set is cleared
    // after it, so remote changes don't linger there as part of the next local edit.
    for (NodeId id : touched)
        doc.touched.insert(id);
    if (sync_needed(doc, before)) sync_document_after_edit(doc, before);
    doc.touched.clear();
}
constexpr collab::FixUpHook kFixUp{nullptr, fix_up};

std::optional<std::uint64_t> current_tab_id(const Session& s) {
    if (auto tab = current_tab(s)) return (*tab)->id;
    return std::nullopt;
}

// Tells the network side first, then erases the entry. Pointers and references to it are dead
// afterwards, so callers read what they need beforehand.
void end_entry(Session& s, std::uint64_t id) {
    if (s.live.link) s.live.link->end_session(id);
    s.live.entries.erase(id);
}

// Adds tokens for the time passed, up to the burst limit: two seconds add twice kGuestSendRate,
// and a long pause adds no more than fills kGuestSendBurst. A clock reading that isn't later than
// the last refill adds nothing.
void refill_send_tokens(double& tokens, std::chrono::steady_clock::time_point& refilled,
                        std::chrono::steady_clock::time_point now) {
    if (now > refilled) {
        const double seconds = std::chrono::duration<double>(now - refilled).count();
        tokens = std::min(kGuestSendBurst, tokens + seconds * kGuestSendRate);
    }
    refilled = now;
}

// The first batch that waits to be sent waits for tokens (not for an answer the server owes).
bool waits_for_tokens(const collab::GuestChangeState& c) {
    if (!c.joined) return false;
    for (std::size_t i = 0; i < c.pending.size(); ++i) {
        const collab::PendingBatch& b = c.pending[i];
        if (b.sent) continue;
        const bool step = b.kind == collab::BatchKind::Undo || b.kind == collab::BatchKind::Redo;
        // The first unsent batch decides. An undo or redo behind other batches waits for their
        // answers, which tokens can't speed up. So a lone undo gives true, a sent edit followed by
        // an undo gives false, and a sent edit followed by an edit gives true.
        return !step || i == 0;
    }
    return false;
}

// Only created nodes are checked, since edits may rightly name nodes made by others. Both ends of
// the range belong to it: for 100 to 199, a new node 199 is inside and 200 is outside.
bool creates_outside_space(const collab::ChangeBatch& ops, std::uint32_t client) {
    const model::IdRange range = model::client_id_range(client);
    return std::any_of(ops.begin(), ops.end(), [&](const collab::ChangeOp& op) {
        const auto* c = std::get_if<collab::CreateOp>(&op);
        return c != nullptr && (c->id < range.first || c->id > range.last);
    });
}

}  // namespace

// Lends the guest's whole tokens to the change state as its send allowance for the life of this
// object; the destructor charges what was used. With 3.7 tokens it lends 3, and if 1 is left over,
// 2 are charged and 1.7 remain. It keeps a reference, so the guest must outlive it.
PacedSends::PacedSends(GuestConnection& guest) : guest_(guest) {
    refill_send_tokens(guest.send_tokens, guest.send_refilled, std::chrono::steady_clock::now());
    given_ = guest.send_tokens >= 1 ? static_cast<std::size_t>(guest.send_tokens) : 0;
    guest.collab.send_allowance = given_;
}

PacedSends::~PacedSends() {
    // The cap at given_ keeps the unsigned subtraction below from wrapping should the allowance
    // have grown. An allowance that was unset counts as fully used.
    const std::size_t left = std::min(guest_.collab.send_allowance.value_or(0), given_);
    guest_.send_tokens -= static_cast<double>(given_ - left);
    // Outside a paced scope the allowance is zero, so changes recorded there are queued and not
    // sent.
    guest_.collab.send_allowance = 0;
}

// Sends the waiting batches that the pace allows. Without a live connection it does nothing and
// the batches stay pending, so it can be called at any time.
void send_held_batches(Session& s, std::uint64_t entry_id) {
    LiveEntry* e = entry_by_id(s, entry_id);
    if (!e || !e->guest || e->state != LiveConnection::live || !waits_for_tokens(e->guest->collab)) return;
    GuestConnection& g = *e->guest;
    // The front batch is examined before the flush, which may change or remove it; only the result
    // in step is used afterwards.
    const collab::PendingBatch* front = g.collab.pending.empty() ? nullptr : &g.collab.pending.front();
    // An undo or redo at the front is worked out again as it goes: the tab then shows what it did.
    const bool step = front && !front->sent &&
                      (front->kind == collab::BatchKind::Undo || front->kind == collab::BatchKind::Redo);
    std::vector<collab::client::Changes> out;
    {
        // The inner block ends the pacing right after the flush, so the tokens are settled before
        // the early return below.
        PacedSends paced(g);
        out = collab::flush_pending(g.collab, kFixUp);
    }
    if (out.empty()) return;
    if (step && e->shared_tab) {
        // The same snapshot goes to last_synced and to the tab, so live_state_for_tab finds them
        // equal and doesn't record the result as a new local edit.
        Snapshot snapshot = make_snapshot(g.collab.local.doc);
        e->last_synced = snapshot;
        replace_tab_document(s, *e->shared_tab, std::move(snapshot));
    }
    send_batches(s, entry_id, std::move(out));
}

// Seconds until the soonest waiting entry has a whole token, or none when no entry waits for one.
// It refills copies of the counters, so asking changes nothing in the session.
std::optional<double> held_batches_wait(const Session& s) {
    std::optional<double> wait;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, e] : s.live.entries) {
        if (!e.guest || e.state != LiveConnection::live || !waits_for_tokens(e.guest->collab)) continue;
        double tokens = e.guest->send_tokens;
        auto refilled = e.guest->send_refilled;
        refill_send_tokens(tokens, refilled, now);
        // With 0.25 tokens the wait is 0.75 divided by kGuestSendRate; with one token or more it
        // is zero.
        const double w = tokens >= 1 ? 0.0 : (1 - tokens) / kGuestSendRate;
        wait = wait ? std::min(*wait, w) : w;
    }
    return wait;
}

std::optional<std::uint64_t> cut_session_for_tab(const Session& s, std::uint64_t tab_id) {
    // A tab that is shared in an entry again has nothing to rejoin, even if an older cut entry
    // still names it.
    if (live_entry_for_tab(s, tab_id)) return std::nullopt;
    for (const auto& [id, e] : s.live.entries)
        if (e.cut && e.cut->tab == tab_id) return id;
    return std::nullopt;
}

// Starts a new entry that carries on a cut session in the same tab. All checks and the join
// request come before anything is moved out of the old entry, so a refusal leaves the cut session
// whole and it can be tried again.
EngineResult<std::uint64_t> rejoin_cut_session(Session& s, std::string_view command, std::uint64_t entry_id) {
    LiveEntry* old = entry_by_id(s, entry_id);
    if (!old || !old->cut) return fail(Message{"this copy has no live session to join again"});
    DocumentTab* tab = tab_by_id(s, old->cut->tab);
    if (!tab) return fail(Message{"the copy of that live session was closed"});
    if (!s.live.link) return live_unavailable(command);
    collab::GuestChangeState& c = old->cut->guest.collab;
    const ResumePoint resume{c.session, c.client_id, c.last_seq};
    const std::uint64_t id = s.live.last_session_id + 1;
    auto joined = s.live.link->join(id, old->cut->link, live_display_name(s), resume);
    if (!joined) return invalid_params(command, joined.error());
    // The id is taken only once the join has been accepted; a failed attempt leaves the counter
    // alone and the next one uses the same number.
    s.live.last_session_id = id;

    // The old entry's cut state is emptied from here on, and c refers into it, so neither may be
    // read below this point.
    CutSession cut = std::move(*old->cut);
    GuestConnection g = std::move(cut.guest);
    // The resume point asks the host again for what arrived and was not applied yet.
    g.received.clear();
    // What was made here meanwhile follows what never reached the host, as one step of the shared undo.
    g.collab.send_allowance = 0;
    auto recorded = collab::record_local_change(g.collab, *tab->document, kRecoveredChangesLabel);
    LiveEntry e;
    e.owner_tab = cut.tab;
    e.shared_tab = cut.tab;
    e.state = LiveConnection::connecting;
    e.identity = cut.identity;
    e.connection = std::move(cut.connection);
    e.last_synced = tab->document;
    e.guest = std::move(g);
    // The tab's own undo steps are dropped because the edits made while apart now sit in the
    // shared undo.
    tab->history.undo.clear();
    tab->history.redo.clear();
    add_live_session(s, id, std::move(e));
    // A recording failure is reported only after the entry has been added, since live_log marks
    // the entry in the table as failed and would find none before.
    if (!recorded)
        live_log(s, id, fmt::format("Couldn't sync an edit: {}", collab::fmt_collab_error(recorded.error())));
    return id;
}

// The role of an established connection comes before the one in the description. With neither
// there is no role, which callers must not take for host.
std::optional<LiveRole> entry_role(const LiveEntry& e) {
    if (e.connection) return e.connection->role;
    if (e.description) return e.description->role;
    return std::nullopt;
}

std::optional<std::uint64_t> live_session_for_tab(const LiveTable& table, std::optional<std::uint64_t> tab) {
    std::optional<std::uint64_t> best;
    bool best_shared = false;
    for (const auto& [id, e] : table.entries) {
        if (e.owner_tab != tab) continue;
        bool shared = e.shared_tab.has_value();
        // The outcome doesn't depend on the table's order: with entry 4 shared and entry 8 not, 4
        // wins whichever is met first.
        if (!best || shared > best_shared || (shared == best_shared && id > *best)) {
            best = id;
            best_shared = shared;
        }
    }
    return best;
}

const LiveEntry& collab_state_for_tab(const Session& s, std::uint64_t tab) {
    if (auto id = live_session_for_tab(s.live, tab)) return s.live.entries.at(*id);
    return s.live.local;
}

std::optional<std::uint64_t> active_session_id(const Session& s) {
    return live_session_for_tab(s.live, active_tab_id(s));
}

LiveEntry* active_session(Session& s) {
    auto id = active_session_id(s);
    return id ? &s.live.entries.at(*id) : nullptr;
}

std::string live_display_name(const Session& s) {
    std::string_view name = base::trim_white_space(s.prefs.user_name);
    // The name "You" is sent as an empty one. The test follows the trimming, so surrounding spaces
    // don't let it through.
    if (name == "You") return {};
    return take_printable_chars(name, kMaxDisplayNameChars);
}

tl::unexpected<EngineError> live_unavailable(std::string_view command) {
    return unavailable(command, std::string(kLiveUnavailableReason));
}

const LiveEntry& collab_state(const Session& s) {
    if (auto id = live_session_for_tab(s.live, current_tab_id(s))) return s.live.entries.at(*id);
    return s.live.local;
}

// Goes by the tab the session is shared in, not by the owner: an entry the tab owns but that isn't
// shared in it yet is not found here, though live_session_for_tab would return it.
const LiveEntry* live_entry_for_tab(const Session& s, std::uint64_t tab_id) {
    for (const auto& [id, e] : s.live.entries)
        if (e.shared_tab == tab_id) return &e;
    return nullptr;
}

std::optional<std::uint64_t> live_entry_id_for_tab(const Session& s, std::uint64_t tab_id) {
    for (const auto& [id, e] : s.live.entries)
        if (e.shared_tab == tab_id) return id;
    return std::nullopt;
}

bool tab_is_joined(const Session& s) {
    auto tab = current_tab_id(s);
    if (!tab) return false;
    const LiveEntry* e = live_entry_for_tab(s, *tab);
    return e && e->guest.has_value();
}

std::optional<std::size_t> entry_tab_index(const Session& s, const LiveEntry& entry) {
    if (!entry.shared_tab) return std::nullopt;
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].id == *entry.shared_tab) return i;
    return std::nullopt;
}

std::optional<std::string_view> edit_block_reason_for_tab(const Session& s, std::uint64_t tab_id) {
    const LiveEntry* e = live_entry_for_tab(s, tab_id);
    if (!e) return std::nullopt;
    if (e->guest) {
        if (e->guest->view_only) return kViewOnlyReason;
        return std::nullopt;
    }
    // A session that isn't a guest's blocks edits while its connection is active, unless this side
    // is known to be the host. An entry with no role yet is blocked too, as none is not equal to
    // host. Once the connection is inactive the tab can be edited again.
    if (connection_active(e->state) && entry_role(*e) != LiveRole::host) return kPublishingReason;
    return std::nullopt;
}

std::optional<std::string_view> edit_block_reason(const Session& s) {
    auto tab = current_tab_id(s);
    if (!tab) return std::nullopt;
    return edit_block_reason_for_tab(s, *tab);
}

// Does nothing for a closed tab or an empty snapshot. The document is swapped first, because the
// page, the open edits and the selection are then checked against the new one. The undo history is
// left alone.
void replace_tab_document(Session& s, std::uint64_t tab_id, Snapshot snapshot) {
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab || !snapshot) return;
    tab->document = std::move(snapshot);
    const auto& pages = tab->document->pages;
    if (std::find(pages.begin(), pages.end(), tab->page) == pages.end() && !pages.empty())
        tab->page = pages.front();
    if (tab->text_edit && !model::contains_node(*tab->document, tab->text_edit->node)) tab->text_edit.reset();
    if (tab->vector_edit && !model::contains_node(*tab->document, tab->vector_edit->layer))
        tab->vector_edit.reset();
    normalize_selection(*tab);
    ++tab->revision;
}

// A file shared online is identified by the server of its sharing, otherwise by the server in the
// published record. The pair holds copies, so it stays valid when the entry changes.
std::optional<std::pair<std::string, std::string>> session_server_and_file(const LiveEntry& entry) {
    if (!entry.published) return std::nullopt;
    const PublishedFile& p = entry.published.value();
    const bool online = p.sharing && p.sharing->via == ShareVia::online;
    return std::pair<std::string, std::string>(online ? p.sharing->server : p.server, p.file);
}

std::optional<std::pair<std::uint64_t, const LiveEntry*>> session_for_online_file(const Session& s,
                                                                                  const OnlineFile& record) {
    for (const auto& [id, e] : s.live.entries) {
        if (!connection_active(e.state)) continue;
        auto where = session_server_and_file(e);
        if (where && where->second == record.file && same_server(where->first, record.server))
            return std::pair<std::uint64_t, const LiveEntry*>(id, &e);
    }
    return std::nullopt;
}

// Writes the new share links to each entry for this file and to its record in the preferences.
// Entries that have no sharing get none from this, and an empty value clears the links stored in
// the others.
void update_sessions_for_file(Session& s, std::string_view server, std::string_view file,
                              const std::optional<Shared>& shared) {
    for (auto& [id, e] : s.live.entries) {
        auto where = session_server_and_file(e);
        if (!where || where->second != file || !same_server(where->first, server)) continue;
        if (e.published->sharing) e.published->sharing->shared = shared;
    }
    auto& files = s.prefs.online_files;
    auto it = std::find_if(files.begin(), files.end(), [&](const OnlineFile& f) {
        return f.file == file && same_server(f.server, server);
    });
    // An unchanged record returns here, so online_files_changed is raised only when the
    // preferences really differ.
    if (it == files.end() || it->shared == shared) return;
    it->shared = shared;
    if (files.size() > kMaxOnlineFiles) files.resize(kMaxOnlineFiles);
    s.live.online_files_changed = true;
}

bool tab_syncs_live(const Session& s, std::uint64_t tab_id) {
    const LiveEntry* e = live_entry_for_tab(s, tab_id);
    return e && e->guest.has_value();
}

void refresh_shared_sessions(Session& s, const std::optional<Shared>& shared) {
    const auto id = live_session_for_tab(s.live, current_tab_id(s));
    if (!id) return;
    const auto it = s.live.entries.find(*id);
    if (it == s.live.entries.end()) return;
    auto where = session_server_and_file(it->second);
    if (!where) return;
    update_sessions_for_file(s, where->first, where->second, shared);
}

// Does more than log: it ends the network session and marks the entry as failed with the message
// as its reason. The entry stays in the table and the tab stays open, but apply_remote_batches and
// live_state_for_tab pass a failed entry over until it is joined again.
void live_log(Session& s, std::uint64_t entry_id, std::string_view message) {
    if (base::log_enabled(kLiveLogTarget, base::LogLevel::Warn))
        base::log(kLiveLogTarget, base::LogLevel::Warn, message);
    if (s.live.link) s.live.link->end_session(entry_id);
    LiveEntry* e = entry_by_id(s, entry_id);
    if (!e) return;
    e->state = LiveConnection::failed;
    e->attempt = 0;
    e->reason = std::string(message);
}

// Records what changed in the tab since last_synced and sends what the pace allows. While the
// entry is on hold or the tab is busy it returns without moving last_synced, so the edit isn't
// lost: a later call picks up the whole difference.
void live_state_for_tab(Session& s, std::uint64_t tab_id, std::optional<std::string_view> label) {
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab) return;
    auto entry_id = live_entry_id_for_tab(s, tab_id);
    if (!entry_id) return;
    LiveEntry& e = s.live.entries.at(*entry_id);
    if (!e.guest || e.hold > 0 || tab_busy(*tab)) return;
    // A guest that lost its connection keeps recording: the batches go out when it is back.
    const bool ready = e.state == LiveConnection::live || e.state == LiveConnection::reconnecting;
    if (!ready || tab->document == e.last_synced) return;
    if (edit_block_reason_for_tab(s, tab_id)) {
        // An edit in a tab that may not be edited is taken back by reinstalling the last synced
        // document.
        if (e.last_synced) replace_tab_document(s, tab_id, e.last_synced);
        return;
    }
    // Recorded now, sent as the pace allows (merged with what still waits).
    e.guest->collab.send_allowance = 0;
    auto batch = collab::record_local_change(e.guest->collab, *tab->document, label);
    if (!batch) {
        live_log(s, *entry_id,
                 fmt::format("Couldn't sync an edit: {}", collab::fmt_collab_error(batch.error())));
        return;
    }
    // Without this step the next call would take the same edit for a new one. It comes before the
    // sending because send_held_batches may install a newer document and set last_synced itself.
    e.last_synced = tab->document;
    send_held_batches(s, *entry_id);
}

// Handles the queued server messages and shows the result in the tab. While the tab is busy the
// messages stay queued, so a gesture never has its document replaced under it.
void apply_remote_batches(Session& s, std::uint64_t entry_id) {
    LiveEntry* e = entry_by_id(s, entry_id);
    // A failed entry applies nothing more: it has to be joined again.
    if (!e || !e->guest || e->guest->received.empty() || !e->shared_tab || e->state == LiveConnection::failed)
        return;
    const std::uint64_t tab_id = *e->shared_tab;
    DocumentTab* tab = tab_by_id(s, tab_id);
    if (!tab || tab_busy(*tab)) return;

    // Local edits are recorded first, because the document installed at the end would otherwise
    // overwrite them. That call can mark the entry as failed, so the entry is looked up and
    // checked again.
    live_state_for_tab(s, tab_id, std::nullopt);
    e = entry_by_id(s, entry_id);
    if (!e || !e->guest || e->state == LiveConnection::failed) return;

    GuestConnection& g = *e->guest;
    std::deque<collab::ServerMessage> queue = std::move(g.received);
    g.received.clear();
    std::vector<collab::client::Changes> produced;
    {
        PacedSends paced(g);
        for (const collab::ServerMessage& m : queue) {
            auto r = collab::handle_server_message(g.collab, m, kFixUp);
            // A message that can't be applied stops the whole run: the later ones are dropped,
            // nothing produced so far is sent, and the tab keeps the document it had.
            if (!r) {
                live_log(s, entry_id,
                         fmt::format("The live session got out of step ({}); join again",
                                     collab::fmt_collab_error(r.error())));
                return;
            }
            for (collab::client::Changes& b : *r)
                produced.push_back(std::move(b));
        }
    }

    // One snapshot is taken after all messages, so the tab changes once however many arrived.
    Snapshot snapshot = make_snapshot(g.collab.local.doc);
    e->last_synced = snapshot;
    // Rejections join the texts already noted and are shown as one notice, such as "first;
    // second". Both lists are emptied, so each rejection is told once.
    for (const collab::Notice& n : g.collab.notices)
        g.noted.push_back(collab::change_rejected_text(n));
    g.collab.notices.clear();
    if (!g.noted.empty()) {
        std::string text;
        for (const std::string& t : g.noted) {
            if (!text.empty()) text += "; ";
            text += t;
        }
        g.noted.clear();
        s.notice = std::move(text);
    }
    send_batches(s, entry_id, std::move(produced));
    replace_tab_document(s, tab_id, std::move(snapshot));
}

// Finds a place for each recovered copy. It opens as a tab of its own when its entry is gone or
// has ended without a guest, waits while the entry is still joining, and is otherwise compared
// with the session's document and either put into the shared tab or opened beside it.
void apply_recovered_changes(Session& s) {
    std::vector<RecoveredItem> queue = std::move(s.live.recovered);
    s.live.recovered.clear();
    std::vector<RecoveredItem> later;
    for (RecoveredItem& item : queue) {
        if (!item.tab.document) continue;
        LiveEntry* e = entry_by_id(s, item.entry);
        // The name is copied now because the tab is moved away in some of the branches below.
        const std::string name = item.tab.document->name;
        if (!e || (!e->guest && !connection_active(e->state))) {
            s.tabs.push_back(std::move(item.tab));
            s.active = s.tabs.size() - 1;
            s.notice = fmt::format(
                "{} couldn't be opened from its server: your recovered copy is open, with its unsaved "
                "changes",
                name);
            continue;
        }
        // Not joined yet: wait until the entry is connected as a guest or clearly will not be.
        if (!e->guest || e->state == LiveConnection::connecting) {
            later.push_back(std::move(item));
            continue;
        }
        if (!e->shared_tab || !tab_open(s, *e->shared_tab)) continue;
        const std::uint64_t tab_id = *e->shared_tab;
        GuestConnection& g = *e->guest;
        auto diff = collab::diff_to_ops(g.collab.local, *item.tab.document);
        // No differences means the session's document already has all the recovered changes.
        if (diff && diff->ops.empty()) continue;
        // The changes go into the shared tab only if they can be expressed as operations, the
        // guest may edit, the identity is the same one, and new nodes have ids from that client's
        // range. A failed comparison therefore ends in a separate copy, not in an error.
        const bool clean = diff && !g.view_only && e->identity == item.identity &&
                           !creates_outside_space(diff->ops, item.identity.client);
        if (!clean) {
            document_make_mut(item.tab.document).name = fmt::format("{} (recovered copy)", name);
            // The active tab isn't changed here, unlike in the branch above: the copy opens
            // without coming to the front.
            s.tabs.push_back(std::move(item.tab));
            s.notice = fmt::format(
                "{0} changed on the server before your last changes reached it: they are open beside it as "
                "\u201c{0} (recovered copy)\u201d",
                name);
            continue;
        }
        model::Document doc = *item.tab.document;
        model::enter_client_id_space(doc, item.identity.client);
        // Here last_synced is left alone on purpose: the installed document differs from it, so
        // the next call records the recovered changes as a local edit under their own label and
        // sends them.
        replace_tab_document(s, tab_id, make_snapshot(std::move(doc)));
        live_state_for_tab(s, tab_id, kRecoveredChangesLabel);
        s.notice = fmt::format("Recovered your changes to {} that hadn't reached the server", name);
    }
    // Items queued while the loop ran are appended behind those still waiting, so the assignment
    // below doesn't lose them.
    for (RecoveredItem& item : s.live.recovered)
        later.push_back(std::move(item));
    s.live.recovered = std::move(later);
}

// Settles the entries whose owner tab has closed or that have no owner. Entries with an open owner
// are kept, and so are unowned ones while there is no current tab.
void reconcile_live_sessions(Session& s) {
    const std::optional<std::uint64_t> front = current_tab_id(s);
    // The ids are copied first because end_entry erases from the table, which must not happen
    // while walking it.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, e] : s.live.entries)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        LiveEntry* e = entry_by_id(s, id);
        if (!e) continue;
        if (e->owner_tab && (tab_open(s, *e->owner_tab) || e->owner_tab == front)) continue;
        if (!e->owner_tab && !front) continue;
        if (e->shared_tab) {
            // Read before end_entry, which destroys the entry. The notice is only for sessions
            // that were live at that moment.
            const bool was_live = e->state == LiveConnection::live;
            end_entry(s, id);
            if (was_live) s.notice = std::string(kLiveFileClosedNotice);
        } else if (connection_active(e->state)) {
            // A session still being set up, with no shared tab yet, passes to the current tab. If
            // its owner 4 closes while tab 7 is current, 7 becomes the owner; with no current tab
            // it is left unowned.
            e->owner_tab = front;
        } else {
            end_entry(s, id);
        }
    }
}

}  // namespace brendosta::engine
