// The invite-link scheme kept in line with the preference, and the small online-file helpers.

#include <gtest/gtest.h>

#include "engine/live/invite_links.h"
#include "engine/live/live_events.h"

namespace brendosta::engine {
namespace {

// Notes each call before it decides whether to fail, so a refused attempt still shows in `calls`
// while `registered` keeps its value.
struct FakeRegistrar final : InviteSchemeRegistrar {
    bool registered = false;
    bool offered = true;
    bool fails = false;
    std::vector<bool> calls;
    bool is_registered() override { return registered; }
    bool on_by_default() override { return offered; }
    tl::expected<void, std::string> register_invite_scheme(bool on) override {
        calls.push_back(on);
        if (fails) return tl::unexpected(std::string("access denied"));
        registered = on;
        return {};
    }
};

TEST(InviteLinks, StartUpFollowsThePreference) {
    struct Case {
        std::uint8_t pref;
        bool registered, offered;
        std::vector<bool> calls;
    };
    // The preference is 0 for off, 1 for on and 2 for undecided. A call is expected just where the
    // wanted state differs from the registered one, so a start that finds things in order touches
    // nothing.
    const std::vector<Case> cases = {
        {2, false, false, {}},      // a build folder's copy is left alone
        {2, false, true, {true}},   // undecided: registered where offered
        {2, true, true, {}},        //
        {0, true, true, {false}},   // turned off: removed at the next start
        {1, false, false, {true}},  // the user's choice wins over the default
        {1, true, true, {}},
    };
    for (const Case& c : cases) {
        FakeRegistrar r;
        r.registered = c.registered;
        r.offered = c.offered;
        sync_invite_scheme(&r, c.pref);
        EXPECT_EQ(r.calls, c.calls) << int(c.pref) << c.registered << c.offered;
    }
    FakeRegistrar failing;
    failing.fails = true;
    sync_invite_scheme(&failing, 1);  // only logged
    EXPECT_EQ(failing.calls, std::vector<bool>{true});
    // Without a registrar the sync must simply return, and the state is unknown whatever the
    // preference says.
    sync_invite_scheme(nullptr, 1);
    EXPECT_EQ(invite_scheme_state(nullptr, 1), InviteSchemeState::unknown);
    FakeRegistrar build;
    build.offered = false;
    // `registered` is false in both checks, so the state shown here follows the preference, and
    // the default while undecided, not what is registered.
    EXPECT_EQ(invite_scheme_state(&build, 2), InviteSchemeState::off);
    EXPECT_EQ(invite_scheme_state(&build, 1), InviteSchemeState::on);
}

TEST(InviteLinks, OnlineFileRecordsAreCheckedBeforeTheyAreKept) {
    // The sample is untidy on purpose: blanks and a key around the server address, blanks and a
    // tab in the name, and a view link that is no link. These are tidied away and the record is
    // still kept.
    const OnlineFile good{.server = " wss://relay/?key=k ",
                          .file = "a_B-9",
                          .name = "  Plan\t ",
                          .owner = "tok",
                          .edit = "pelto://join?x",
                          .view = "no link"};
    auto kept = validate_online_file(good);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->server, "wss://relay/");
    EXPECT_EQ(kept->name, "Plan");
    EXPECT_EQ(kept->view, "");
    // Changes one field of the good record at a time, so a refusal has a single cause.
    auto with = [&](auto change) {
        OnlineFile f = good;
        change(f);
        return validate_online_file(f).has_value();
    };
    EXPECT_FALSE(with([](OnlineFile& f) { f.server = "https://relay/"; }));
    EXPECT_FALSE(with([](OnlineFile& f) { f.server = "wss://re lay/"; }));
    EXPECT_TRUE(with([](OnlineFile& f) { f.server = "wss://" + std::string(506, 'r'); }));
    EXPECT_FALSE(with([](OnlineFile& f) { f.server = "wss://" + std::string(507, 'r'); }));
    // A file id of 65 characters is too long, and a dot isn't allowed in one, while the letters,
    // digit, underscore and dash of `a_B-9` pass.
    EXPECT_FALSE(with([](OnlineFile& f) { f.file = std::string(65, 'f'); }));
    EXPECT_FALSE(with([](OnlineFile& f) { f.file = "a.b"; }));
    EXPECT_FALSE(with([](OnlineFile& f) { f.owner = ""; }));
    OnlineFile shared = good;
    // The tab in the link's id spoils the sharing details. They are dropped alone, and the record
    // itself survives.
    shared.shared = Shared{SharedLink{"id\t", "pelto://j", std::nullopt}, std::nullopt};
    auto dropped = validate_online_file(shared);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->shared);
}

TEST(InviteLinks, JoinCodeOfTheLinks) {
    Shared s{SharedLink{"e", "l", "k7m-2qx-9td"}, SharedLink{"v", "l", "bad!"}};
    // Dashes are taken out and letters raised, so k7m-2qx-9td gives K7M2QX9TD. The view link's
    // code has a character no code may hold and gives none.
    EXPECT_EQ(join_code_of(s, false), "K7M2QX9TD");
    EXPECT_EQ(join_code_of(s, true), std::nullopt);
    EXPECT_EQ(join_code_of(std::nullopt, false), std::nullopt);
    // Upper case, the default port 80 of ws and the closing slash make no difference to which
    // server is meant, but ws and wss do.
    EXPECT_TRUE(same_online_file(OnlineFile{.server = "WS://Relay:80/", .file = "f"}, "ws://relay", "f"));
    EXPECT_FALSE(same_online_file(OnlineFile{.server = "ws://relay", .file = "f"}, "wss://relay", "f"));
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(TeamLibraryFetch, AFailureNeverReplacesALibraryFetchedBefore) {
    Session s;
    const std::string address = "pelto://join?server=wss://r/&file=f&token=abc";
    using K = LibraryFetchResult::Kind;
    // With nothing cached yet, "unchanged" has no library to refer to and has to be an error.
    auto unchanged = store_library_result(s, address, LibraryFetchResult{K::unchanged, {}, {}});
    ASSERT_FALSE(unchanged);
    EXPECT_EQ(unchanged.error().text(), "the library hasn't been fetched from its server yet");
    EXPECT_EQ(
        store_library_result(s, address, LibraryFetchResult{K::no_library, {}, {}}).error().text(),
        "that file has no library on the server yet: publish it there first (Libraries ▸ Publish to server)");
    auto lib = std::make_shared<const model::PublishedLibrary>();
    // From here on a library is cached, and both a failed fetch and an unchanged one must hand
    // back this same object.
    cache_fetched_library(s.libraries, address, SharedLibrary(lib));
    auto kept = store_library_result(s, address, LibraryFetchResult{K::error, {}, "connection refused"});
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, lib);
    EXPECT_EQ(*store_library_result(s, address, LibraryFetchResult{K::unchanged, {}, {}}), lib);
    EXPECT_EQ(redact_token(address), "pelto://join?server=wss://r/&file=f&token=…");
    // The parameter name has to match whole: `mytoken` keeps its value, and the part after # is
    // kept too.
    EXPECT_EQ(redact_token("ws://h/?mytoken=1&token=2#x"), "ws://h/?mytoken=1&token=…#x");
}

}  // namespace
}  // namespace brendosta::engine
