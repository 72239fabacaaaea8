// Entries of the online-files list and of its server problems.

#include <gtest/gtest.h>

#include "engine/live/online_files.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/document.h"

namespace brendosta::engine {
namespace {

// Fixed ids 11 and 12 let session references name a tab. Results give the tab's index instead, so
// 11 appears as 0 and 12 as 1.
Session two_tabs() {
    Session s;
    s.tabs.push_back(new_tab_from_document(model::new_document("A")));
    s.tabs.push_back(new_tab_from_document(model::new_document("B")));
    s.tabs[0].id = 11;
    s.tabs[1].id = 12;
    return s;
}

// The server has mixed case, a path, a trailing slash and a key, so that the tests show which of
// these survive in an entry.
OnlineFile file_record() {
    OnlineFile f;
    f.server = "https://Srv.example/x/?key=abc";
    f.file = "f1";
    f.name = "Plan";
    f.created = 100;
    f.opened = 200;
    return f;
}

TEST(OnlineFiles, ServerLabel) {
    // The label drops the scheme, the query and trailing slashes, and keeps the path and port.
    EXPECT_EQ(server_label("https://srv.example/x/?key=abc"), "srv.example/x");
    EXPECT_EQ(server_label("srv.example:8080//"), "srv.example:8080");
    // The query has to be cut before the scheme is looked for. Done the other way round, the text
    // after the slashes, c, would be left instead of a.
    EXPECT_EQ(server_label("a?b://c"), "a");
    EXPECT_EQ(server_label(""), "");
}

TEST(OnlineFiles, ServerAddressNormalisation) {
    struct Case {
        const char* address;
        const char* normalised;
    };
    // The port is dropped when it is the scheme's default, 80 for ws and 443 for wss, so 80 on wss
    // stays. Without a scheme, 80 is dropped as well. Just the host's port counts: the colons
    // inside an IPv6 address and the :80 in a path are kept.
    const Case cases[] = {
        {" WS://Relay:80/ ", "ws://relay"},
        {"ws://relay", "ws://relay"},
        {"wss://relay:443/room//?key=abc", "wss://relay/room"},
        {"wss://relay:80", "wss://relay:80"},
        {"ws://relay:8080/", "ws://relay:8080"},
        {"relay:80", "relay"},
        {"ws://[fe80::1]:80/", "ws://[fe80::1]"},
        {"ws://relay:80/a:80", "ws://relay/a:80"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_server_address(c.address), c.normalised) << c.address;
    EXPECT_TRUE(same_server(" WS://Relay:80/ ", "ws://relay?key=1"));
    // Both have the same host, but the scheme is kept in normalised form, so they are different
    // servers.
    EXPECT_FALSE(same_server("ws://relay", "wss://relay"));
    EXPECT_TRUE(same_server("ws://relay/Room", "WS://RELAY/room/"));  // the path is lowered too
}

TEST(OnlineFiles, UnsharedFileWithoutSession) {
    Session s = two_tabs();
    // The reported server loses its key but keeps its case and trailing slash, since it is not
    // normalised for display. With no session references given, `session` and `document` are null
    // even though tabs are open.
    EXPECT_EQ(json::json_to_compact_text(online_file_entry(s, {}, file_record())),
              R"({"code":null,"created":100,"document":null,"expires":null,"file":"f1","hasOwnerToken":true,)"
              R"("host":"Srv.example/x","name":"Plan","opened":200,"server":"https://Srv.example/x/",)"
              R"("session":null,"shared":false,"state":"unknown","viewCode":null})");
}

TEST(OnlineFiles, SharedCodesAndSession) {
    Session s = two_tabs();
    OnlineFile f = file_record();
    f.state = OnlineFileState::gone;
    f.expires = 5000;
    f.shared = Shared{SharedLink{"e1", "https://srv.example/j/e1", "K7M2QX9TD"}, std::nullopt};
    // Session 7 has the right file on another server. Sessions 8 and 9 both match, and the first
    // in the list wins, so the document is tab 12 at index 1.
    const OnlineSessionRef live[] = {
        {7, "https://other.example", "f1", 12},
        {8, "https://srv.example/x", "f1", 12},
        {9, "https://srv.example/x", "f1", 11},
    };
    json::Json e = online_file_entry(s, live, f);
    EXPECT_EQ(e["shared"], true);
    // A nine-character code is shown in groups of three; the twenty-character view code further
    // down is shown in groups of five.
    EXPECT_EQ(e["code"], "K7M-2QX-9TD");
    EXPECT_TRUE(e["viewCode"].is_null());
    EXPECT_EQ(e["state"], "gone");
    EXPECT_EQ(e["expires"], 5000u);
    EXPECT_EQ(e["session"], 8u);
    EXPECT_EQ(e["document"], 1u);

    f.shared->view = SharedLink{"v1", "https://srv.example/j/v1", "ABCDEFGHJKMNPQRSTVWX"};
    EXPECT_EQ(online_file_entry(s, live, f)["viewCode"], "ABCDE-FGHJK-MNPQR-STVWX");
    // A link can exist without a code. The file stays shared and just `viewCode` becomes null.
    f.shared->view->code.reset();
    EXPECT_TRUE(online_file_entry(s, live, f)["viewCode"].is_null());

    // A session bound to a tab that was closed.
    const OnlineSessionRef unbound[] = {{4, "https://srv.example/x", "f1", 99},
                                        {5, "https://srv.example/x", "f1", std::nullopt}};
    json::Json u = online_file_entry(s, unbound, f);
    EXPECT_EQ(u["session"], 4u);
    EXPECT_TRUE(u["document"].is_null());
}

// The map sorts by full address, so the entry added second is listed first. The query is removed
// from both `server` and `host`, which keeps keys out of the output. Just the offline problem has
// text for `reason`; the unsupported one reports null.
TEST(OnlineFiles, ProblemsInAddressOrderWithoutKeys) {
    std::map<std::string, ServerProblem, std::less<>> problems;
    problems["https://srv.example/b"] = ServerUnsupported{};
    problems["https://srv.example/a?key=s3cret"] = ServerOffline{"connection refused"};
    EXPECT_EQ(json::json_to_compact_text(server_problem_entries(problems)),
              R"([{"host":"srv.example/a","reason":"connection refused","server":"https://srv.example/a",)"
              R"("state":"offline"},{"host":"srv.example/b","reason":null,"server":"https://srv.example/b",)"
              R"("state":"unsupported"}])");
}

}  // namespace
}  // namespace brendosta::engine
