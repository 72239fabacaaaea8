// The online-files commands through a fake link, and the sync-changes report.

#include <gtest/gtest.h>

#include "collab/change_ops.h"
#include "engine/dispatcher.h"
#include "engine/live/live_link_fake.h"
#include "engine/tests/engine_fixture.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The placeholder for success means a test expecting a refusal fails with a readable mismatch,
// instead of reading an error from a result that holds none.
std::string error_of(const CommandResult& r) {
    return r ? std::string("(succeeded)") : r.error().text();
}

// The default owner "tok" doubles as a marker: the listing test searches the output for it, and
// the edit link's "token=" contains it too, so a leak of either would be found. Records share one
// edit link and one name, so server and file tell them apart.
OnlineFile record(std::string server, std::string file, std::string owner = "tok") {
    return OnlineFile{.server = std::move(server),
                      .file = std::move(file),
                      .name = "Doc",
                      .owner = std::move(owner),
                      .edit = "pelto://join?server=wss://relay/&file=x&token=t"};
}

struct Online {
    Session s = session_with_document(testing::doc_with_rects(2));
    // Shared with the session, so a test can set the link's answers and afterwards read what was
    // run or joined through it.
    std::shared_ptr<FakeLiveLink> link = std::make_shared<FakeLiveLink>();
    Online() { s.live.link = link; }
    CommandResult run(std::string_view id, Json params = Json::object()) {
        return execute_command(s, id, std::move(params));
    }
};

TEST(CollabOnlineFiles, ListWithoutRefreshAsksNobodyAndHidesTokens) {
    Online o;
    o.s.prefs.online_files = {record("wss://relay.example/?key=k", "a1")};
    auto r = o.run("collab.files");
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_TRUE(o.link->ran.empty());
    EXPECT_EQ((*r)["max"], 200);
    EXPECT_EQ((*r)["files"].size(), 1u);
    const std::string text = json::json_to_compact_text(*r);
    // One search covers both the owner token and the edit link; the next covers the key carried in
    // the server address's query.
    EXPECT_EQ(text.find("tok"), std::string::npos);
    EXPECT_EQ(text.find("key=k"), std::string::npos);
    // An explicit null is refused like any other non-boolean, although leaving `refresh` out is
    // accepted.
    for (const Json& bad : {Json("yes"), Json(1), Json(nullptr)})
        EXPECT_EQ(error_of(o.run("collab.files", Json{{"refresh", bad}})),
                  "invalid parameters for `collab.files`: `refresh` must be true or false");
}

TEST(CollabOnlineFiles, RefreshAsksEachServerOnceAndClassifiesAnswers) {
    Online o;
    // The first two differ only in what address normalisation removes: one server, one request.
    o.s.prefs.online_files = {record("wss://relay.example/", "a1"), record("WSS://relay.example:443", "a2"),
                              record("wss://old.example/", "b1"), record("wss://short.example/", "c1")};
    // The fake picks its answer by server name: "old" fails the request, "short" succeeds but
    // returns no entries for the one file asked about, and the remaining server answers for two
    // files.
    o.link->answer = [](const ServerRequest& r) -> ServerAnswer {
        const auto& m = std::get<ManageRequest>(r);
        const auto& asked = std::get<manage::Owned>(*m.action).files;
        HostInfo info{};
        if (m.server.find("old") != std::string::npos)
            return ManageAnswer{tl::unexpected(std::string("request couldn't be read"))};
        if (m.server.find("short") != std::string::npos)
            return ManageAnswer{ManageAnswer::Ok{info, reply::Owned{}}};
        // Both a1 and a2 must arrive in this single request, which shows that the two spellings of
        // the address were grouped.
        EXPECT_EQ(asked.size(), 2u);
        reply::Owned owned;
        // Entries are matched to the asked files by position, so this one updates a1 and the empty
        // one after it marks a2 as gone. The padded name must be stored trimmed.
        owned.files.push_back(OwnedFile{" Renamed ", {}, 99});
        owned.files.push_back(std::nullopt);  // gone
        return ManageAnswer{ManageAnswer::Ok{info, owned}};
    };
    auto r = o.run("collab.files", Json{{"refresh", true}});
    ASSERT_TRUE(r) << error_of(r);
    // Four records make three requests, because a1 and a2 share a server.
    EXPECT_EQ(o.link->ran.size(), 3u);
    const auto& files = o.s.prefs.online_files;
    EXPECT_EQ(files[0].state, OnlineFileState::online);
    EXPECT_EQ(files[0].name, "Renamed");
    EXPECT_EQ(files[0].expires, 99u);
    EXPECT_EQ(files[1].state, OnlineFileState::gone);
    // Neither a failed request nor an answer of the wrong length says anything about the file, so
    // b1 and c1 stay unknown and are not marked gone.
    EXPECT_EQ(files[2].state, OnlineFileState::unknown);
    EXPECT_EQ(files[3].state, OnlineFileState::unknown);
    const Json& problems = (*r)["problems"];
    // Only the two servers without a usable answer are reported. The unreadable request counts as
    // unsupported and has a null reason; the short answer counts as offline and has a reason in
    // words.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0]["state"], "unsupported");
    EXPECT_EQ(problems[0]["reason"], nullptr);
    EXPECT_EQ(problems[1]["state"], "offline");
    EXPECT_EQ(problems[1]["reason"], "the server answered something else");

    // A gone file cannot be opened; forgetting it says it is not on the server.
    EXPECT_EQ(
        error_of(o.run("collab.openFile", Json{{"file", "a2"}})),
        "invalid parameters for `collab.openFile`: this file is no longer on its server (it was removed or "
        "expired): `collab.forgetFile` clears it from the list");
    auto forgot = o.run("collab.forgetFile", Json{{"file", "a2"}});
    ASSERT_TRUE(forgot) << error_of(forgot);
    EXPECT_EQ((*forgot)["onServer"], false);
    // Only a2 is dropped from the four records; those in an unknown state are kept.
    EXPECT_EQ(o.s.prefs.online_files.size(), 3u);
    EXPECT_TRUE(o.s.live.online_files_changed);
}

TEST(CollabOnlineFiles, OpenMovesTheFileToTheTopAndASecondOpenSwitchesToIt) {
    Online o;
    o.s.prefs.online_files = {record("wss://a.example/", "f1"), record("wss://b.example/", "f2")};
    // The spaces around the id are deliberate: the lookup must trim them, and the reply gives the
    // plain id.
    auto r = o.run("collab.openFile", Json{{"file", " f2 "}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["status"], "connecting");
    EXPECT_EQ((*r)["alreadyOpen"], false);
    EXPECT_EQ((*r)["file"], "f2");
    EXPECT_EQ(o.s.prefs.online_files[0].file, "f2");
    EXPECT_GT(o.s.prefs.online_files[0].opened, 0u);
    ASSERT_EQ(o.link->joined.size(), 1u);
    // The join goes to the edit link stored in the record, which is now first in the list.
    EXPECT_EQ(o.link->joined[0].target, o.s.prefs.online_files[0].edit);
    auto again = o.run("collab.openFile", Json{{"file", "f2"}});
    ASSERT_TRUE(again) << error_of(again);
    EXPECT_EQ((*again)["alreadyOpen"], true);
    EXPECT_EQ((*again)["session"], (*r)["session"]);
    // Still one join after two opens: the second returns the existing session and does not connect
    // again.
    EXPECT_EQ(o.link->joined.size(), 1u);
    EXPECT_EQ(
        error_of(o.run("collab.openFile", Json{{"file", "zz"}})),
        "invalid parameters for `collab.openFile`: no online file with that id is recorded on this computer "
        "(`collab.files` lists them)");
}

TEST(CollabOnlineFiles, RecoverChecksItsNumbersBeforeReading) {
    Online o;
    o.s.prefs.online_files = {record("wss://a.example/", "f1")};
    // All the numbers here are acceptable and the path does not exist, so an error that names a
    // number shows it was checked before the file was read.
    const Json base{
        {"path", "/nonexistent/copy.pelto"}, {"file", "f1"}, {"session", 1}, {"client", 2}, {"seq", 3}};
    const struct {
        const char* key;
        Json value;
        const char* text;
    } cases[] = {
        {"client", Json(4294967296ULL), "`client` must be a client id"},
        {"seq", Json(-1), "`seq` must be a whole number"},
        {"session", Json("1"), "`session` must be a whole number"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so exactly one parameter is bad at a time.
        Json p = base;
        p[c.key] = c.value;
        EXPECT_EQ(error_of(o.run("collab.recoverFile", p)),
                  std::string("invalid parameters for `collab.recoverFile`: ") + c.text);
    }
    // A refused recovery must leave nothing behind, neither a join nor a recovered entry.
    EXPECT_TRUE(o.link->joined.empty());
    EXPECT_TRUE(o.s.live.recovered.empty());
}

TEST(CollabDiff, OneRenameIsOneOperationWithItsFrameSize) {
    Online o;
    const NodeId id = testing::first_child(o.s);
    // The rename creates the undo step that `collab.diff` compares against when `against` is left
    // out.
    ASSERT_TRUE(o.run("node.set", Json{{"ids", Json::array({id})}, {"name", "Renamed"}}));
    auto r = o.run("collab.diff");
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["count"], 1);
    ASSERT_EQ((*r)["changes"].size(), 1u);
    EXPECT_NE(json::json_to_compact_text((*r)["changes"][0]).find("Renamed"), std::string::npos);
    EXPECT_GT((*r)["bytes"].get<std::uint64_t>(), 1u);
}

TEST(CollabDiff, AgainstSavedAndRefusals) {
    Online o;
    // Making the saved copy equal to the current document gives a comparison with no changes.
    o.s.tabs[o.s.active].saved = o.s.tabs[o.s.active].document;
    auto r = o.run("collab.diff", Json{{"against", "saved"}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["count"], 0);
    // The size is one byte more than the encoded batch, and an empty batch still has a size, so
    // zero changes do not mean zero bytes.
    EXPECT_EQ((*r)["bytes"], 1 + collab::encode_batch({}).size());
    // The value is case-sensitive, and a value that is not a string, such as 7 below, is quoted in
    // the message in the same way.
    EXPECT_EQ(error_of(o.run("collab.diff", Json{{"against", "Undo"}})),
              "invalid parameters for `collab.diff`: `against` is \"undo\" or \"saved\", not \"Undo\"");
    EXPECT_EQ(error_of(o.run("collab.diff", Json{{"against", 7}})),
              "invalid parameters for `collab.diff`: `against` is \"undo\" or \"saved\", not \"7\"");
    // Nothing has been edited in this session, so the default comparison has no undo step. That is
    // reported as the command being unavailable, not as a bad parameter.
    EXPECT_EQ(error_of(o.run("collab.diff")),
              "command `collab.diff` is not available right now: nothing to undo");
}

}  // namespace
}  // namespace brendosta::engine
