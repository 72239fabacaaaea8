/*
 * Drives `library.publishToServer`, `library.usage` and `refresh_team_libraries` against a fake
 * relay instead of a network. A test builds a session from `Kit` or `UsingFile`, puts the
 * `FakeServer` link into `s.live.link`, runs a command, then checks the reply, the requests that
 * arrived in `asked` and the session's library cache. Publishing may first have the server keep
 * the file, which yields the link to use; it then fetches the held library and uploads the next
 * version. The link must be in place before the command runs, because the session is its way to
 * the server.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/library/library_lookup.h"
#include "engine/cmd/library/server_commands.h"
#include "engine/library/server.h"
#include "engine/live/live_link_fake.h"
#include "engine/registry.h"
#include "format/native_archive.h"

namespace brendosta::engine::testing {
namespace {

// An edit link that names a file and carries a key part. The whole string, key included, is the
// address asked and the cache key looked up.
constexpr std::string_view kEditLink = "wss://relay.example/f/7?token=edit&key=k";

// A relay server behind the fake link: it keeps one library, counts usage and keeps files.
struct FakeServer {
    std::shared_ptr<FakeLiveLink> link = std::make_shared<FakeLiveLink>();
    std::optional<std::string> archive;  // the library it keeps
    // Sent beside `archive` in a fetch reply and set by an upload. A test that assigns `archive`
    // directly leaves this number as it was.
    std::uint64_t version = 0;
    std::optional<LibraryReply> fetch_reply, upload_reply, usage_reply;  // set to answer otherwise
    KeepReply keep = KeptFile{"f9", "wss://relay.example/f/f9?token=new", "wss://relay.example/f/f9?v=1"};
    std::vector<std::pair<std::string, std::string>> asked;  // address, what

    FakeServer() {
        // The lambda captures `this`, so a FakeServer must stay at its address, uncopied and
        // unmoved, for as long as a session may still ask through `link`.
        link->answer = [this](const ServerRequest& r) -> ServerAnswer {
            const auto* req = std::get_if<LibraryRequest>(&r);
            if (!req) return error_answer(r, "not a library request");
            if (std::holds_alternative<KeepFile>(req->request)) {
                asked.emplace_back(req->address, "keep");
                return LibraryAnswer{keep};
            }
            // KeepFile is ruled out above, so the request must hold the library exchange;
            // `std::get` throws if it holds something else.
            const auto& ask = std::get<collab::LibraryRequest>(req->request);
            if (std::holds_alternative<collab::library::Usage>(ask)) {
                asked.emplace_back(req->address, "usage");
                // Without a prepared reply the answer is Empty, which the usage command reports as
                // an error. The "another answer" case relies on this.
                return LibraryAnswer{usage_reply.value_or(library_reply::Empty{})};
            }
            if (std::holds_alternative<collab::library::Fetch>(ask)) {
                asked.emplace_back(req->address, "fetch");
                // A prepared reply wins over the kept archive. With neither, the reply is Empty,
                // as from a server that has no library yet.
                if (fetch_reply) return LibraryAnswer{*fetch_reply};
                if (!archive) return LibraryAnswer{LibraryReply{library_reply::Empty{}}};
                return LibraryAnswer{LibraryReply{library_reply::Library{version, *archive}}};
            }
            asked.emplace_back(req->address, "upload");
            // A prepared reply returns before anything is stored, so `archive` and `version` keep
            // their earlier values.
            if (upload_reply) return LibraryAnswer{*upload_reply};
            archive = std::get<collab::library::Publish>(ask).archive;
            // The fake doesn't count versions itself: it reads the number out of the uploaded
            // archive, so a test of `version` checks what the command packed. An unreadable
            // archive counts as 0.
            auto stored = read_server_library(*archive);
            version = stored ? stored->manifest.version : 0;
            return LibraryAnswer{LibraryReply{library_reply::Published{version}}};
        };
    }
    // The requests in order of arrival without their addresses, so that a test can compare the
    // whole sequence at once.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& a : asked)
            out.push_back(a.second);
        return out;
    }
};

struct Kit {
    DocBuilder b;
    NodeId button = 0, card = 0;
    // Button is added before Card. The usage test lists Button first when their counts are equal,
    // so swapping these lines would change the expected order there.
    Kit() {
        b.doc.name = "Kit";
        button = b.add(model::Component{}, "Button", 10, 10, 80, 30);
        card = b.add(model::Component{}, "Card", 200, 10, 100, 100);
    }
};

// The tab joined, with edit access, to a live session on `server`.
void join_online(Session& s, std::string server) {
    LiveEntry e;
    e.owner_tab = s.tabs[0].id;
    e.shared_tab = s.tabs[0].id;
    e.guest = GuestConnection{};
    e.connection = ConnectionInfo{};
    e.server = std::move(server);
    // Needs a session with at least one tab. `emplace` leaves an existing entry under key 1 as it
    // is, so a second call on the same session changes nothing.
    s.live.entries.emplace(1, std::move(e));
}

TEST(LibraryPublishToServer, TheLinkIsChosenFromServerKeyOrSession) {
    struct Case {
        const char* what;
        Json params;
        bool online;
        std::vector<std::string> kinds;
        std::string link;
    };
    // Must equal the edit link in the default `FakeServer::keep`, since the cases that have the
    // file kept expect their later requests to go there.
    const std::string kept = "wss://relay.example/f/f9?token=new";
    // The three ways to a link: an edit link is used as given, a bare server address needs a key
    // and a keep request first, and a blank `server` falls back to the live session. The spaces
    // around the second address check that it is trimmed.
    const Case cases[] = {
        {"an edit link with a key part",
         Json{{"server", std::string(kEditLink)}},
         false,
         {"fetch", "upload"},
         std::string(kEditLink)},
        {"an address with its key",
         Json{{"server", " wss://relay.example?key=k "}},
         false,
         {"keep", "fetch", "upload"},
         kept},
        {"an address and a key",
         Json{{"server", "wss://relay.example"}, {"key", "k"}},
         false,
         {"keep", "fetch", "upload"},
         kept},
        {"the session's server; the key is ignored",
         Json{{"key", "k"}, {"server", "  "}},
         true,
         {"fetch", "upload"},
         "wss://relay.example/f/3?token=s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        Session s = kit.b.session();
        FakeServer server;
        s.live.link = server.link;
        if (c.online) join_online(s, "wss://relay.example/f/3?token=s");
        Json r = run(s, "library.publishToServer", c.params);
        EXPECT_EQ(server.kinds(), c.kinds);
        // Keep requests are left out because they are sent before the file has its link; fetch and
        // upload must both go to the chosen one.
        for (const auto& a : server.asked)
            if (a.second != "keep") {
                EXPECT_EQ(a.first, c.link);
            }
        EXPECT_EQ(r["version"], 1);
        EXPECT_EQ(r["components"], 2);
        // The reply carries the new links just when the server was asked to keep the file, that
        // is, when "keep" comes first in the expected sequence.
        EXPECT_EQ(r.contains("edit"), c.kinds.front() == "keep") << r.dump();
        if (r.contains("edit")) {
            EXPECT_EQ(r["edit"], kept);
            EXPECT_EQ(r["file"], "f9");
            EXPECT_EQ(r["view"], "wss://relay.example/f/f9?v=1");
        }
        // The session sees the version at once; the document itself keeps no publication.
        auto cached = load_library(s.libraries, c.link, kLibraryFileLimit);
        // ASSERT leaves the test on failure, so the next line never dereferences an empty result.
        ASSERT_TRUE(cached);
        EXPECT_EQ((*cached)->manifest.version, 1u);
        EXPECT_FALSE(doc_of(s).published_library);
    }
}

TEST(LibraryPublishToServer, VersionsFollowWhatTheServerKeeps) {
    Kit kit;
    Session s = kit.b.session();
    FakeServer server;
    s.live.link = server.link;
    const Json params{{"server", std::string(kEditLink)}};
    Json first = run(s, "library.publishToServer", params);
    const std::string id = first["id"];
    EXPECT_EQ(id.size(), 16u);
    // The same parameters again: the fetch now returns version 1 with the same content, so nothing
    // is uploaded and the error names that version.
    expect_error(s, "library.publishToServer", params,
                 "command `library.publishToServer` is not available right now: no changes to publish since "
                 "version 1");

    // The server holds version 4: the next one is 5, whatever the file published itself.
    auto held = read_server_library(*server.archive);
    ASSERT_TRUE(held);
    held->manifest.version = 4;
    // `server.version` is still 1 here, so the fetch replies with 1 beside an archive whose
    // manifest says 4. The expected 5 shows that the next number comes from the manifest in the
    // archive.
    server.archive = *pack_library_for_upload(*held);
    Json fifth =
        run(s, "library.publishToServer", Json{{"server", std::string(kEditLink)}, {"description", "New"}});
    EXPECT_EQ(fifth["version"], 5);
    EXPECT_EQ(fifth["id"], id);
    EXPECT_EQ(server.version, 5u);

    // The server answers the upload with the library as it stored it: that one is cached.
    held->manifest.version = 9;
    const std::string nine = *pack_library_for_upload(*held);
    // The kept library is at version 5 by now, so counting on would give 6. The reply says 9, and
    // both the result and the cache must follow it.
    server.upload_reply = library_reply::Library{9, nine};
    Json stored =
        run(s, "library.publishToServer", Json{{"server", std::string(kEditLink)}, {"description", "Newer"}});
    EXPECT_EQ(stored["version"], 9);
    EXPECT_EQ((*load_library(s.libraries, kEditLink, kLibraryFileLimit))->manifest.version, 9u);
}

TEST(LibraryPublishToServer, AFilePublishedHereFirstGoesUpAsItIs) {
    Kit kit;
    Session s = kit.b.session();
    // Publishes within the file first, giving it a library with an id and version 1. The upload
    // must carry that same id and stay at version 1 instead of counting on to 2.
    run(s, "library.publish");
    FakeServer server;
    s.live.link = server.link;
    Json r = run(s, "library.publishToServer", Json{{"server", std::string(kEditLink)}});
    EXPECT_EQ(r["version"], 1);
    EXPECT_EQ(r["id"], doc_of(s).published_library->manifest.id);
    // Excluding everything leaves nothing to upload.
    server.archive.reset();
    expect_error(
        s, "library.publishToServer", Json{{"server", std::string(kEditLink)}, {"include", Json::array()}},
        "command `library.publishToServer` is not available right now: nothing to publish: the file has "
        "no components, styles or variables to offer");
}

TEST(LibraryPublishToServer, Errors) {
    const std::string garbage = "not an archive";
    model::Document bare = model::new_document("Bare");
    // A native document written without library data: readable as an archive, yet with no library
    // in it.
    const std::string no_library = *format::write_native_document(bare, std::nullopt);
    struct Case {
        const char* what;
        Json params;
        std::function<void(FakeServer&, Session&)> setup;
        std::string error;
    };
    const Json edit{{"server", std::string(kEditLink)}};
    const Json keep{{"server", "wss://relay.example"}, {"key", "k"}};
    // The `edit` cases start at the fetch and the `keep` cases at the keep request, so the two
    // rows without a link expect different messages for the same missing link.
    const Case cases[] = {
        {"no server and no session",
         Json::object(),
         {},
         "invalid parameters for `library.publishToServer`: give `server` (an edit link of this file on a "
         "server, "
         "or the server's address with its key), or publish this file to a server first (Share ▸ Publish to "
         "server…)"},
        {"no link for a library exchange", edit, [](FakeServer&, Session& s) { s.live.link.reset(); },
         "team libraries on a server need the desktop app or the MCP server"},
        {"no link for keeping the file", keep, [](FakeServer&, Session& s) { s.live.link.reset(); },
         "publishing to a server needs the desktop app or the MCP server"},
        {"keeping refused", keep,
         [](FakeServer& f, Session&) { f.keep = KeepRefused{"that key is not valid"}; },
         "invalid parameters for `library.publishToServer`: that key is not valid"},
        {"keeping answered otherwise", keep,
         [](FakeServer& f, Session&) {
             // The `keep` field can hold just a KeepReply, so answering a keep request with a
             // library reply means replacing the whole handler.
             f.link->answer = [](const ServerRequest&) {
                 return LibraryAnswer{LibraryReply{library_reply::Empty{}}};
             };
         },
         "the server answered something else"},
        {"the fetch answered otherwise", edit,
         [](FakeServer& f, Session&) { f.fetch_reply = library_reply::Usage{}; },
         "the server answered Usage([])"},
        {"the server refused the fetch", edit,
         [](FakeServer& f, Session&) { f.fetch_reply = library_reply::Failed{"no such file"}; },
         "no such file"},
        {"a file without a library", edit,
         [&](FakeServer& f, Session&) {
             // `no_library` is captured by reference and read when `setup` runs, so it has to
             // outlive `cases`.
             f.fetch_reply = library_reply::Library{1, no_library};
         },
         "the server sent a file without a library"},
        {"the upload answered otherwise", edit,
         [](FakeServer& f, Session&) { f.upload_reply = library_reply::Unchanged{3}; },
         "the server answered Unchanged { version: 3 }"},
        {"a connection error", edit,
         [](FakeServer& f, Session&) {
             f.link->answer = [](const ServerRequest& r) { return error_answer(r, "connection refused"); };
         },
         "connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        Session s = kit.b.session();
        FakeServer server;
        s.live.link = server.link;
        // Rows with `{}` hold an empty std::function, and calling one would throw.
        if (c.setup) c.setup(server, s);
        expect_error(s, "library.publishToServer", c.params, c.error);
        // A failed publish must leave nothing in the cache, even when the fetch succeeded and the
        // upload was what failed.
        EXPECT_TRUE(s.libraries.entries.empty());
    }
    // An unreadable archive names what the reader said.
    Kit kit;
    Session s = kit.b.session();
    FakeServer server;
    s.live.link = server.link;
    server.fetch_reply = library_reply::Library{1, garbage};
    // Runs the command directly because the text in the parentheses comes from the archive reader;
    // the test fixes just the part before it.
    auto r = execute_command(s, "library.publishToServer", edit);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text().starts_with("the server sent a library that can't be read ("))
        << r.error().text();

    // No document and no link: the missing document is the one reported.
    Session empty;
    expect_error(empty, "library.publishToServer", edit, "no open document");
}

// A file that enabled the kit from its server link, with the kit cached.
struct UsingFile {
    Kit kit;
    Session s;
    FakeServer server;
    std::string id;
    UsingFile() {
        Session publisher = kit.b.session();
        run(publisher, "library.publish");
        // A copy of the handle, so the library stays usable after `publisher` goes out of scope.
        SharedLibrary lib = doc_of(publisher).published_library;
        id = lib->manifest.id;
        DocBuilder user;
        // One entry points to a server and one to a file on disk, so tests can check that the two
        // are treated differently.
        model::libraries_mut(user.doc).enabled = {{id, "Kit", std::string(kEditLink), 1},
                                                  {"local", "Local kit", "/x/kit.pelto", 1}};
        // Assigning replaces the whole session, so the link and the cached library have to be
        // added after it.
        s = user.session();
        s.live.link = server.link;
        cache_fetched_library(s.libraries, kEditLink, lib);
    }
};

TEST(LibraryUsage, FilesAndComponentsAreTallied) {
    UsingFile u;
    library_reply::Usage usage;
    // Home has 10 + 3 = 13 instances and Shop 7 + 2 = 9, together 22. Button is in both files with
    // 3 + 7 = 10, Card in one with 10. Id 999 isn't in the kit, but its 2 still count towards the
    // totals.
    usage.files.push_back({{"Home", {{u.kit.card, 10}, {u.kit.button, 3}}}, 100});
    usage.files.push_back({{"Shop", {{u.kit.button, 7}, {999, 2}}}, 200});
    u.server.usage_reply = usage;
    Json r = run(u.s, "library.usage", Json{{"library", "Kit"}});
    // One usage request and no fetch: the reply holds ids alone, so the component names come from
    // the cached kit.
    EXPECT_EQ(u.server.asked,
              (std::vector<std::pair<std::string, std::string>>{{std::string(kEditLink), "usage"}}));
    EXPECT_EQ(r["id"], u.id);
    EXPECT_EQ(r["name"], "Kit");
    EXPECT_EQ(r["instances"], 22);
    EXPECT_EQ(r["files"], Json::parse(R"([{"instances":13,"name":"Home","updated":100},
                                          {"instances":9,"name":"Shop","updated":200}])"));
    // Ten and ten: by id; an id the library doesn't list has no name.
    const Json expected = Json::array({
        Json{{"files", 2}, {"id", u.kit.button}, {"instances", 10}, {"name", "Button"}},
        Json{{"files", 1}, {"id", u.kit.card}, {"instances", 10}, {"name", "Card"}},
        Json{{"files", 1}, {"id", 999}, {"instances", 2}, {"name", nullptr}},
    });
    EXPECT_EQ(r["components"], expected);

    // Without `library`, the library of the server the file is open from.
    join_online(u.s, std::string(kEditLink));
    EXPECT_EQ(run(u.s, "library.usage")["instances"], 22);
}

TEST(LibraryUsage, Errors) {
    struct Case {
        const char* what;
        Json params;
        std::string error;
    };
    // The library can be named by name or by id: "local" is an id, and the error shows the name
    // that belongs to it.
    const Case cases[] = {
        {"no library and no session", Json::object(),
         "invalid parameters for `library.usage`: name an enabled team library, or open this file from its "
         "server"},
        {"not enabled", Json{{"library", "Other"}},
         "invalid parameters for `library.usage`: no enabled library `Other`"},
        {"a library file", Json{{"library", "local"}},
         "invalid parameters for `library.usage`: \"Local kit\" is a library file, not a team library: only "
         "a "
         "server knows which files use it"},
        {"another answer", Json{{"library", "Kit"}}, "the server answered Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsingFile u;
        expect_error(u.s, "library.usage", c.params, c.error);
    }
    UsingFile u;
    u.s.live.link.reset();
    expect_error(u.s, "library.usage", Json{{"library", "Kit"}},
                 "team libraries on a server need the desktop app or the MCP server");
    Session empty;
    expect_error(empty, "library.usage", Json{{"library", "Kit"}}, "no open document");
}

TEST(TeamLibraryRefresh, EveryServerLinkOfTheActiveFileIsAskedWithItsCachedVersion) {
    UsingFile u;
    model::Document& doc = document_make_mut(u.s.tabs[0].document);
    // The cache has nothing under this link. The entry itself says version 1, yet the request must
    // carry no version, which shows that the number comes from the cache.
    model::libraries_mut(doc).enabled.push_back({"other", "Other", "pelto://join?file=2", 1});
    refresh_team_libraries(u.s);
    ASSERT_EQ(u.server.link->fetched.size(), 1u);
    const auto& items = u.server.link->fetched[0];
    // Kit and Other, in the order they are enabled; the entry with a file path between them is
    // skipped. Both go out in one batch.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].address, kEditLink);
    EXPECT_EQ(items[0].version, 1u);
    EXPECT_EQ(items[0].usage.file, "Doc");
    EXPECT_EQ(items[1].address, "pelto://join?file=2");
    EXPECT_FALSE(items[1].version);

    // A file with only local libraries, or a session without a link, asks nothing.
    model::libraries_mut(doc).enabled.erase(model::libraries_mut(doc).enabled.begin());
    model::libraries_mut(doc).enabled.pop_back();
    refresh_team_libraries(u.s);
    EXPECT_EQ(u.server.link->fetched.size(), 1u);
    Session none;
    refresh_team_libraries(none);
}

// What a server says comes from outside: links it keeps a file under are checked, texts are cut.
TEST(LibraryExchange, WhatTheServerSaysIsCheckedAndCut) {
    const std::string huge(kMaxLinkBytes + 1, 'l');
    struct Case {
        const char* what;
        KeepReply keep;
    };
    // Each row spoils one field and leaves the others usable, so a failure points to the check for
    // that field. The oversized text is one byte over the limit.
    const Case unusable[] = {
        {"no edit link", KeptFile{"f", "", "v"}},
        {"a huge file id", KeptFile{huge, "e", "v"}},
        {"a huge edit link", KeptFile{"f", huge, "v"}},
        {"a huge view link", KeptFile{"f", "e", huge}},
    };
    const Json keep{{"server", "wss://relay.example"}, {"key", "k"}};
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.what);
        Kit kit;
        Session s = kit.b.session();
        FakeServer server;
        s.live.link = server.link;
        server.keep = c.keep;
        expect_error(s, "library.publishToServer", keep, "the server answered something else");
        // The exchange ends at the keep request: nothing is fetched or uploaded with a refused
        // link.
        EXPECT_EQ(server.kinds(), std::vector<std::string>{"keep"});
    }

    const std::string long_reason(kMaxReasonChars + 20, 'r');
    Kit kit;
    Session s = kit.b.session();
    FakeServer server;
    s.live.link = server.link;
    server.fetch_reply = library_reply::Failed{long_reason};
    expect_error(s, "library.publishToServer", Json{{"server", std::string(kEditLink)}},
                 long_reason.substr(0, kMaxReasonChars));
    // The earlier `fetch_reply` is still set but plays no part, since a refused keep ends the
    // command before the fetch. The limit applies to the server's reason alone, not to the prefix
    // put before it.
    server.keep = KeepRefused{long_reason};
    expect_error(
        s, "library.publishToServer", keep,
        "invalid parameters for `library.publishToServer`: " + long_reason.substr(0, kMaxReasonChars));

    UsingFile u;
    library_reply::Usage usage;
    // Five characters over the limit; the result must hold exactly the first
    // `kMaxOnlineNameChars`, with no mark added for the cut.
    usage.files.push_back({{std::string(kMaxOnlineNameChars + 5, 'n'), {{u.kit.card, 1}}}, 1});
    u.server.usage_reply = usage;
    Json r = run(u.s, "library.usage", Json{{"library", "Kit"}});
    EXPECT_EQ(r["files"][0]["name"], std::string(kMaxOnlineNameChars, 'n'));
}

}  // namespace
}  // namespace brendosta::engine::testing
