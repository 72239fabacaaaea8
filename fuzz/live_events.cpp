// Events of the live link, drawn from the bytes, applied to a session with a hosted and a joining
// session: statuses, welcomes, people with their names, presence and signals, document messages, host
// endings, published files, share links, server self-descriptions and report outcomes. Whatever
// arrives, what the session keeps stays within its bounds (names, chats, people, terms, the online-file
// list) and every tab keeps a document.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "collab/guest_state.h"
#include "collab/host_session.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link_fake.h"
#include "engine/session.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "json/value.h"
#include "model/tree.h"

using namespace brendosta;
using namespace brendosta::engine;

namespace {

// Feeds a session generated live-link events in rounds and checks its limits after each round. The
// entry point gives the session a FakeLiveLink, which must be in place before the host and join
// commands run. event_of then builds events, taking strings from text and document messages from
// server_message; they are pushed into the link, and poll_background_jobs brings them into the
// session. text joins up to three pieces, each a listed word or a run of one letter, so both
// meaningful and oversized strings turn up.
std::string text(fuzz::ByteSource& in) {
    // Holds an empty word, blanks, a control character and two addresses, of which one starts with
    // "http" and one doesn't, which matters to the terms check. The last entry is five bytes but
    // two characters, so limits counted in characters differ from byte lengths.
    static constexpr const char* kWords[] = {"",
                                             "Ann",
                                             "on",
                                             "ready",
                                             "chat",
                                             "spotlight",
                                             "https://t.example/x",
                                             "wss://relay/",
                                             "  ",
                                             "\t\x01",
                                             "K7M-2QX-9TD",
                                             "\xc3\xa9\xe2\x80\x8b"};
    const std::size_t n = in.below(4);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // A run is 0 to 1020 letters long, four per byte value, which can take it well past the
        // 100-character limit on chats.
        if (in.below(3) == 0)
            out.append(static_cast<std::size_t>(in.byte()) * 4, static_cast<char>('a' + in.below(26)));
        else
            out += kWords[in.below(std::size(kWords))];
    }
    return out;
}

collab::ServerMessage server_message(fuzz::ByteSource& in) {
    static collab::HostSession host = [] {
        model::Document doc = model::new_document("shared");
        const model::NodeId page = model::add_page(doc, "Page");
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 10, 10);
        return collab::start_hosting(std::move(doc), 3, "t");
    }();
    switch (in.below(3)) {
        case 0: {
            // The handshake works on a copy. The static host outlives a single run, so changing it
            // would make one message depend on earlier ones.
            collab::HostSession h = host;
            auto hello =
                collab::check_protocol_version(h, collab::make_hello("t", "f", "g", "#000"), in.below(2));
            if (hello && !hello->messages.empty()) return hello->messages.front().message;
            return collab::server::Pong{};
        }
        case 1: {
            // The batch carries no operations; only its sequence number and author vary, each from
            // 0 to 255, whatever the receiver expects next.
            collab::Accepted a;
            a.seq = in.byte();
            a.author = in.byte();
            return collab::server::Changes{a};
        }
        default:
            return collab::server::Reject{in.byte(), text(in), {}};
    }
}

LiveEvent event_of(fuzz::ByteSource& in) {
    // Just eight client ids, so that additions, removals, presence and signals can hit the same
    // person.
    const std::uint32_t client = static_cast<std::uint32_t>(in.below(8));
    switch (in.below(12)) {
        case 0:
            return event::StatusChanged{static_cast<event::Status>(in.below(5)), in.byte(), text(in)};
        case 1: {
            event::Connected c;
            c.info.client_id = client;
            c.info.role = in.below(2) ? LiveRole::host : LiveRole::guest;
            c.info.file_name = text(in);
            c.info.name = text(in);
            c.info.pages.push_back(PageEntry{in.byte(), text(in)});
            // The long list puts pressure on the kMaxLivePeers bound. Peer ids count from 0, so
            // they overlap the client ids that other events use.
            const std::size_t n = in.below(4) == 0 ? 5000 : in.below(6);
            for (std::size_t i = 0; i < n; ++i)
                c.peers.push_back(collab::Peer{static_cast<std::uint32_t>(i), text(in), text(in)});
            return c;
        }
        case 2:
            return event::PeerAdded{collab::Peer{client, text(in), text(in)}};
        case 3:
            return event::PeerRemoved{client};
        case 4: {
            Presence p;
            p.page = in.byte();
            p.cursor = geom::Point{in.number(true), in.number(true)};
            // Either 20000 entries or at most three, all with the same id, so a selection can be
            // huge and full of duplicates.
            p.selection.assign(in.below(3) == 0 ? 20000 : in.below(4), 7);
            p.viewport =
                PresenceViewport{in.number(true), in.number(true), in.number(true), in.number(true), true};
            return event::PresenceChanged{client, std::move(p)};
        }
        case 5:
            return event::SignalReceived{client, collab::Signal{text(in), text(in)}};
        case 6:
            return event::ServerChanges{server_message(in)};
        case 7:
            return event::HostEnded{text(in)};
        case 8:
            return event::Published{PublishedRecord{
                text(in), text(in), text(in), text(in), text(in),
                in.below(2) ? std::optional<std::string>(text(in)) : std::nullopt, std::nullopt}};
        case 9: {
            if (in.below(2)) return event::SharedLinks{tl::unexpected(text(in))};
            Shared s;
            s.edit = SharedLink{text(in), text(in), text(in)};
            return event::SharedLinks{s};
        }
        case 10:
            return event::HostInfoReceived{
                HostInfo{in.below(2) == 1, text(in), text(in), in.byte(), in.byte(), {}}};
        default:
            return event::ReportAnswered{in.below(2) ? std::optional<std::string>(text(in)) : std::nullopt};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteSource in(data, size);
    model::Document doc = model::new_document("mine");
    (void)model::add_page(doc, "Page");
    Session s = session_with_document(std::move(doc));
    auto link = std::make_shared<FakeLiveLink>();
    s.live.link = link;
    (void)execute_command(s, "collab.host", json::Json::object());
    (void)execute_command(s, "collab.join", json::Json{{"link", "pelto://join?host=h&file=f&token=t"}});
    for (int round = 0; round < 64 && !in.empty(); ++round) {
        // One to eight events arrive between two polls. Their session ids run from 1 to 3 although
        // only two sessions were asked for, so an event can name a session that isn't there.
        const std::size_t n = 1 + in.below(8);
        for (std::size_t i = 0; i < n; ++i)
            link->push(1 + in.below(3), event_of(in));
        poll_background_jobs(s);
        // Checked after every round, so a limit broken in one round is seen before events of later
        // rounds can hide it.
        for (const auto& [id, e] : s.live.entries) {
            FUZZ_CHECK(e.people.size() <= kMaxLivePeers, "the people of a session are bounded");
            for (const auto& [cid, p] : e.people)
                FUZZ_CHECK(base::char_count(p.name) <= kMaxDisplayNameChars, "names are cut");
            for (const auto& [cid, chat] : e.peer_chats)
                FUZZ_CHECK(base::char_count(chat) <= 100, "chats are cut");
            // Hosting and guest data are optional, so each is checked only when the entry has it;
            // empty terms are allowed.
            if (e.hosting)
                FUZZ_CHECK(e.hosting->terms.empty() || e.hosting->terms.starts_with("http"),
                           "terms are web addresses");
            if (e.guest) FUZZ_CHECK(e.guest->received.size() <= kMaxQueuedServerMessages, "queue bounded");
        }
        // This list belongs to the preferences and not to one session, so it is checked once per
        // round.
        FUZZ_CHECK(s.prefs.online_files.size() <= kMaxOnlineFiles, "online files bounded");
        for (const DocumentTab& t : s.tabs)
            FUZZ_CHECK(t.document != nullptr, "every tab has a document");
    }
    return 0;
}
