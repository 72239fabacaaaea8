// Entries of the online-files list and of its server problems.

#include <gtest/gtest.h>

#include "engine/online_files.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/document.h"

namespace brendosta::engine {
namespace {

// The ids 11 and 12 differ from the positions 0 and 1, so a test can tell whether an entry gives a
// tab's id or its index.
Session two_tabs() {
    Session s;
    s.tabs.push_back(new_tab_from_document(model::new_document("A")));
    s.tabs.push_back(new_tab_from_document(model::new_document("B")));
    s.tabs[0].id = 11;
    s.tabs[1].id = 12;
    return s;
}

// The address has a capital letter, a trailing slash and a key in its query, so the entries built
// from it show what is kept and what is cut.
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
    EXPECT_EQ(server_label("https://srv.example/x/?key=abc"), "srv.example/x");
    EXPECT_EQ(server_label("srv.example:8080//"), "srv.example:8080");
    EXPECT_EQ(server_label("a?b://c"), "a");
    EXPECT_EQ(server_label(""), "");
    // Letter case, scheme and query don't count when two addresses are compared, but the path
    // does.
    EXPECT_TRUE(same_server("wss://SRV.example/", "srv.example?key=1"));
    EXPECT_FALSE(same_server("srv.example/a", "srv.example/b"));
}

TEST(OnlineFiles, UnsharedFileWithoutSession) {
    Session s = two_tabs();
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
    f.sharing = FileSharing{"K7M2QX9TD", std::nullopt};
    // All three sessions have file `f1`, but 7 is on another server. Of the two that match, the
    // earlier one, 8, is taken, and its tab 12 is reported as index 1.
    const OnlineSessionRef live[] = {
        {7, "https://other.example", "f1", 12},
        {8, "srv.example/x", "f1", 12},
        {9, "srv.example/x", "f1", 11},
    };
    json::Json e = online_file_entry(s, live, f);
    EXPECT_EQ(e["shared"], true);
    // Nine characters are shown in groups of three; the view code below is split into groups of
    // five.
    EXPECT_EQ(e["code"], "K7M-2QX-9TD");
    EXPECT_TRUE(e["viewCode"].is_null());
    EXPECT_EQ(e["state"], "gone");
    EXPECT_EQ(e["expires"], 5000u);
    EXPECT_EQ(e["session"], 8u);
    EXPECT_EQ(e["document"], 1u);

    f.sharing->view_link = ViewLink{"ABCDEFGHJKMNPQRSTVWX"};
    EXPECT_EQ(online_file_entry(s, live, f)["viewCode"], "ABCDE-FGHJK-MNPQR-STVWX");
    // A view link that holds no code reads the same as no link at all.
    f.sharing->view_link = ViewLink{};
    EXPECT_TRUE(online_file_entry(s, live, f)["viewCode"].is_null());

    // A session bound to a tab that was closed.
    const OnlineSessionRef unbound[] = {{4, "srv.example/x", "f1", 99},
                                        {5, "srv.example/x", "f1", std::nullopt}};
    // No tab has the id 99, so the document is null, yet session 4 is still reported.
    json::Json u = online_file_entry(s, unbound, f);
    EXPECT_EQ(u["session"], 4u);
    EXPECT_TRUE(u["document"].is_null());
}

TEST(OnlineFiles, ProblemsInAddressOrderWithoutKeys) {
    std::map<std::string, ServerProblem, std::less<>> problems;
    // Inserted in reverse: the map sorts by address, so `a` comes out first. The key in its query
    // appears in neither `host` nor `server`.
    problems["https://srv.example/b"] = ServerUnsupported{};
    problems["https://srv.example/a?key=s3cret"] = ServerOffline{"connection refused"};
    EXPECT_EQ(json::json_to_compact_text(server_problem_entries(problems)),
              R"([{"host":"srv.example/a","reason":"connection refused","server":"https://srv.example/a",)"
              R"("state":"offline"},{"host":"srv.example/b","reason":null,"server":"https://srv.example/b",)"
              R"("state":"unsupported"}])");
}

}  // namespace
}  // namespace brendosta::engine
