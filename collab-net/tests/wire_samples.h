/*
 * Builds the messages that the round-trip test and the comparison with the Python script feed
 * through the codec. Small builders make texts, operation batches, presences and records from a
 * seed, and two list functions wrap them into client and server messages. There is no randomness:
 * a seed gives the same messages on each run, so a failure can be repeated from its seed. Optional
 * parts depend on the seed's remainders by small numbers, so a run of consecutive seeds mixes
 * present and absent parts.
 */
#pragma once
// One message of every kind, nested requests and replies included, with values varied by a seed:
// texts with escapes and non-ASCII, ids past 32 bits, absent and present options, empty and full lists.

#include <cstdint>
#include <string>
#include <vector>

#include "collab-net/wire.h"
#include "json/value.h"

namespace brendosta::collab_net::testing {

// Seed 0 gives the empty text, and seeds six apart share one. Callers pass seed + 1 where they
// want a second text that differs from the first.
inline std::string sample_text(std::uint64_t seed) {
    static const char* const kTexts[] = {"",     "a", "Ünïcode ✓", "quote \" and \\ slash", "line\nbreak",
                                         "x&y=z"};
    return kTexts[seed % 6];
}

inline collab::ChangeBatch sample_batch(std::uint64_t seed) {
    using namespace collab;
    ChangeBatch b;
    // Seed 1 gives 4294967303, past 32 bits, while seed 0 gives 7. The + 7 also keeps id - 1 below
    // from wrapping.
    const NodeId id = (seed << 32) + 7;
    Json kind = Json::object();
    kind["type"] = "frame";
    kind["name"] = sample_text(seed);
    // Odd seeds give the node a parent and even seeds leave it out.
    CreateOp create{id, kind, seed % 2 ? std::optional<NodeId>(id - 1) : std::nullopt, "a0", {}};
    if (seed % 3 == 0) create.props.emplace_back(NodeProp::opacity, Json(0.25));
    b.push_back(create);
    b.push_back(SetOp{id, NodeProp::name, Json(sample_text(seed + 1))});
    b.push_back(DeleteOp{id + 1});
    // A number under a name is fine here: the wire carries the value as JSON text of any type.
    b.push_back(SetDocOp{DocProp::name, Json(seed)});
    b.push_back(PutOp{CommentEntry{seed}, Json::array({1, 2.5, "three"})});
    b.push_back(RemoveOp{StyleEntry{"S:" + std::to_string(seed)}});
    // Six operations are built and the first seed % 7 are kept, so seed 0 gives an empty batch,
    // seed 1 just the create and seed 6 all of them. A further operation needs a larger modulus,
    // or it would be cut off for every seed.
    b.resize(seed % 7);
    return b;
}

inline Presence sample_presence(std::uint64_t seed) {
    Presence p;
    if (seed % 2) p.cursor = Cursor{seed, 1.5, -2.25};
    if (seed % 3) p.selection = std::vector<NodeId>{seed, (seed << 32) | 1};
    if (seed % 5) p.viewport = Viewport{seed + 1, 0, 0, 1920.5, 1080};
    // The inner pair is present for even seeds, so seed 2 gives an editing text with it and seed 1
    // one without it.
    if (seed % 4)
        p.editing_text = EditingText{
            seed, seed * 3,
            seed % 2 ? std::nullopt : std::optional(std::pair<std::uint64_t, std::uint64_t>{1, 4})};
    return p;
}

// The fields are filled by position, so a new or moved field in FileInfo must be matched here; the
// same goes for the link and plugin builders below.
inline FileInfo sample_file(std::uint64_t seed) {
    return {"f" + std::to_string(seed),          sample_text(seed), seed, seed + 1, seed * 9, 1u << 20,
            static_cast<std::uint32_t>(seed % 5)};
}
// Odd seeds give view access and even seeds edit, so a reply holding links for s and s + 1 carries
// both.
inline NewLink sample_link(std::uint64_t seed) {
    return {
        {"l" + std::to_string(seed), "f", seed % 2 ? Access::view : Access::edit, sample_text(seed), seed},
        "tok" + std::to_string(seed)};
}
inline PluginEntry sample_plugin(std::uint64_t seed) {
    return {"p",      sample_text(seed),          "1.0.0",       "d",  "a",    3,
            "read",   {"run", sample_text(seed)}, seed % 2 == 0, seed, "ab12", seed,
            {"1.0.0"}};
}
// Present for odd seeds only.
inline std::optional<std::uint64_t> sample_expiry(std::uint64_t seed) {
    return seed % 2 ? std::optional<std::uint64_t>(1'800'000'000 + seed) : std::nullopt;
}

// One action of each ManageAction kind, in the order of their wire numbers: CreateLink, fourth
// here, is sent as 3. The round-trip test counts outer message kinds and not these, so a new
// action has to be added here by hand to be covered.
inline std::vector<ManageAction> sample_actions(std::uint64_t s) {
    return {manage::Publish{sample_text(s), sample_batch(s)},
            manage::Files{},
            manage::Links{"f"},
            manage::CreateLink{"f", Access::view, sample_text(s)},
            manage::Revoke{"f", "l"},
            manage::Remove{"f"},
            manage::Rename{"f", sample_text(s)},
            manage::Listing{},
            manage::Reports{},
            manage::Block{"1.2.3.4"},
            manage::Unblock{"1.2.3.4"},
            manage::Blocked{},
            manage::Code{"f", "t"},
            manage::Owned{{{"a", "b"}, {sample_text(s), "c"}}},
            manage::RemovePerson{"f", static_cast<std::uint32_t>(s)}};
}

// Must hold at least one message of each ClientMessage kind for every seed, since the round-trip
// test asks for all 15 with each seed it tries.
inline std::vector<ClientMessage> sample_client_messages(std::uint64_t s) {
    std::vector<ClientMessage> out;
    client::Join join{kProtocol, "f" + std::to_string(s),  "tok",       sample_text(s),
                      "",        std::string(kClientLong), std::nullopt};
    // The resume point closes the Join, so even seeds test a frame that ends with the absent tag.
    if (s % 2) join.resume = Resume{s, static_cast<std::uint32_t>(s + 1), s * 2};
    out.push_back(join);
    // When s is a multiple of 3, the first number is the largest 64-bit value, which needs all ten
    // bytes of the variable-length form.
    out.push_back(client::Changes{s % 3 ? s : UINT64_MAX, s + 1, sample_batch(s)});
    out.push_back(client::PresenceUpdate{sample_presence(s)});
    out.push_back(client::Mark{s});
    out.push_back(client::Ping{});
    out.push_back(client::OpenManage{kProtocol, sample_text(s), std::string(kClientShort)});
    // The loop keeps the returned list alive until it ends, so its actions can be moved out and
    // not copied.
    for (ManageAction& a : sample_actions(s))
        out.push_back(client::Manage{std::move(a)});
    out.push_back(client::OpenLibrary{kProtocol, "f", "t", std::string(kClientShort)});
    // Version and usage vary apart from each other: seed 0 has neither, 1 both, 2 only the usage
    // and 3 only the version.
    library::Fetch fetch;
    if (s % 2) fetch.version = s;
    if (s % 3) fetch.usage = Usage{sample_text(s), {{s << 32, 3}, {1, 0}}};
    out.push_back(client::Library{fetch});
    // The length is given because the text starts with a zero byte; without it the string would
    // come out empty. The bytes 0xFF and 0x80 are not valid UTF-8, which an archive may hold and a
    // text may not.
    out.push_back(client::Library{library::Publish{std::string("\x00\xff\x80zip", 6)}});
    out.push_back(client::Library{library::Usage{}});
    out.push_back(client::SignalSend{{"chat", sample_text(s)}});
    out.push_back(client::OpenDirectory{kProtocol, "", std::string(kClientShort)});
    out.push_back(client::Directory{directory::List{sample_text(s)}});
    out.push_back(
        client::Directory{directory::Fetch{"p", s % 2 ? std::optional<std::string>("1.0") : std::nullopt}});
    // From 0 to 299 bytes, empty for seed 0.
    out.push_back(
        client::Directory{directory::Publish{std::string(static_cast<std::size_t>(s % 300), '\x01')}});
    out.push_back(client::Directory{directory::Unpublish{"p", std::nullopt}});
    out.push_back(client::OpenOwner{kProtocol, std::string(kClientLong), "", ""});
    out.push_back(client::Report{sample_text(s)});
    out.push_back(client::Resolve{kProtocol, std::string(kClientLong), "ABCDEFGHJ"});
    return out;
}

// As with the client list, each seed must yield every one of the 15 ServerMessage kinds.
inline std::vector<ServerMessage> sample_server_messages(std::uint64_t s) {
    std::vector<ServerMessage> out;
    const auto id = static_cast<std::uint32_t>(s);
    // One Welcome is sent in two forms. This first one catches up by snapshot, lists a peer and
    // grants edit access.
    server::Welcome w{s,
                      id,
                      s * 3,
                      collab::SnapshotCatchUp{sample_batch(s)},
                      {s, {1, 2, s}},
                      {{1, "Host", "#ff0000"}},
                      Access::edit};
    out.push_back(w);
    // push_back copied the first form, so the same object can be changed: now it catches up by
    // deltas, the second of them with an empty batch, has no peers and grants view access.
    w.catch_up = collab::DeltaCatchUp{
        {collab::Accepted{s, id, 4, sample_batch(s + 1)}, collab::Accepted{s + 1, 2, 5, {}}}};
    w.access = Access::view;
    w.peers.clear();
    out.push_back(w);
    out.push_back(server::Changes{collab::Accepted{s, id, s, sample_batch(s)}});
    out.push_back(server::Reject{s, sample_text(s), sample_batch(s + 2)});
    out.push_back(server::PresenceOf{id, sample_presence(s)});
    out.push_back(server::PeerJoined{{id, sample_text(s), "#00ff00"}});
    out.push_back(server::PeerLeft{id});
    out.push_back(server::Refused{sample_text(s)});
    out.push_back(server::Pong{});
    using namespace manage_reply;
    // One reply of each of the 13 ManageReply kinds. Links is an empty list, and Owned puts an
    // absent entry between two present ones, so that a misread option tag would shift the entry
    // after it.
    const std::vector<ManageReply> manage = {
        Ready{},
        Published{sample_file(s), sample_link(s), sample_link(s + 1)},
        Files{{sample_file(s), sample_file(s + 1)}},
        Links{{}},
        Link{sample_link(s)},
        Done{},
        Failed{sample_text(s)},
        Hosted{sample_file(s), sample_link(s), sample_link(s + 1), "owner", sample_expiry(s)},
        Listing{{FileRow{sample_file(s), s, sample_expiry(s), s % 2 == 0, "::1", 2}}},
        Reports{{ReportInfo{s, "f", "n", "l", "127.0.0.1", sample_text(s)}}},
        Blocked{{"a", "b"}},
        Code{"ABCDEFGHJ"},
        Owned{{OwnedFile{"n", {"l1"}, sample_expiry(s)}, std::nullopt,
               OwnedFile{sample_text(s), {}, std::nullopt}}},
    };
    for (const ManageReply& r : manage)
        out.push_back(server::Admin{r});
    // The names are qualified because manage_reply, opened above, has its own Ready, Published and
    // Failed. The archive needs its explicit length, since it starts with a zero byte.
    const std::vector<LibraryReply> library = {
        library_reply::Ready{Access::view},
        library_reply::Library{s, std::string("\0arch", 5)},
        library_reply::Unchanged{s},
        library_reply::Empty{},
        library_reply::Published{s + 1},
        library_reply::Usage{{FileUsage{{sample_text(s), {{1, 2}}}, s}, FileUsage{{"b", {}}, 0}}},
        library_reply::Failed{sample_text(s)},
    };
    for (const LibraryReply& r : library)
        out.push_back(server::Library{r});
    out.push_back(server::SignalFrom{id, {"spotlight", sample_text(s)}});
    // One reply of each DirectoryReply kind, among them an empty Removed list and a bundle that is
    // empty for seed 0.
    const std::vector<DirectoryReply> directory = {
        directory_reply::Ready{s % 2 == 1},
        directory_reply::List{{sample_plugin(s), sample_plugin(s + 1)}},
        directory_reply::Bundle{sample_plugin(s), std::string(static_cast<std::size_t>(s % 70), 'z')},
        directory_reply::Published{sample_plugin(s)},
        directory_reply::Removed{{}},
        directory_reply::Failed{sample_text(s)},
    };
    for (const DirectoryReply& r : directory)
        out.push_back(server::Plugins{r});
    // The flag is set for even seeds and the expiry is present for odd ones, so the two are never
    // both set.
    out.push_back(
        server::Hosting{{s % 2 == 0, sample_text(s), "https://example.test/terms", s, 64, sample_expiry(s)}});
    out.push_back(server::Reported{s % 2 ? std::optional<std::string>(sample_text(s)) : std::nullopt});
    out.push_back(server::Resolved{"f", "t"});
    return out;
}

}  // namespace brendosta::collab_net::testing
