/*
 * Checks the pieces that make up an invite and the information a host gets about its session. One
 * part draws file ids, tokens and session epochs many times over to test their form and their
 * randomness. Another compares an offered file and token with the expected pair, and the last
 * works out where a session listens and turns a started hub, an identity and a document into
 * connection info.
 */
#include "collab-net/join.h"

#include <set>

#include <gtest/gtest.h>

#include "model/document.h"

namespace brendosta::collab_net {
namespace {

// An empty string passes, because it holds no character outside the alphabet, so the callers check
// the length separately.
bool all_of(std::string_view s, std::string_view alphabet) {
    return s.find_first_not_of(alphabet) == std::string_view::npos;
}

constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

TEST(HostedIdentity, TheFormsOfTheFileIdAndToken) {
    std::set<std::string> tokens;
    for (int i = 0; i < 64; ++i) {
        auto plain = hosted_identity(false);
        ASSERT_TRUE(plain) << plain.error();
        EXPECT_EQ(plain->file.size(), 16u);
        EXPECT_TRUE(all_of(plain->file, kHex)) << plain->file;
        EXPECT_EQ(plain->token.size(), 22u);
        EXPECT_TRUE(all_of(plain->token, kUrlSafe)) << plain->token;
        tokens.insert(plain->token);

        auto coded = hosted_identity(true);
        ASSERT_TRUE(coded) << coded.error();
        EXPECT_EQ(coded->file, "local");
        // This has to stop the test on failure, since the substr(6) below throws on a token
        // shorter than 6 characters. The length is 6 for the prefix and 11 for the hex digits.
        ASSERT_EQ(coded->token.size(), 17u);
        EXPECT_TRUE(coded->token.starts_with("local-"));
        EXPECT_TRUE(all_of(std::string_view(coded->token).substr(6), kHex)) << coded->token;
    }
    EXPECT_EQ(tokens.size(), 64u) << "tokens don't repeat";
}

TEST(HostedIdentity, SessionEpochsAreEightFreshRandomBytes) {
    std::set<std::uint64_t> epochs;
    // One value gathers the bits seen set and the other loses the bits seen clear, so they start
    // from all zeros and all ones.
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    for (int i = 0; i < 64; ++i) {
        auto e = random_session_epoch();
        ASSERT_TRUE(e) << e.error();
        EXPECT_NE(*e, 0u);
        epochs.insert(*e);
        any |= *e;
        all &= *e;
    }
    EXPECT_EQ(epochs.size(), 64u) << "epochs don't repeat";
    // Over 64 draws every bit of all eight bytes is seen both set and clear.
    EXPECT_EQ(any, ~std::uint64_t{0});
    // For random epochs a false alarm is out of reach: a given bit has a chance of 2^-64 to be set
    // in all 64 draws and the same to be clear in all, which over 64 bits comes to about 2^-57.
    EXPECT_EQ(all, 0u);
}

TEST(CheckInvite, TheFileIsCheckedBeforeTheToken) {
    const std::string token = "abcdefghijklmnopqrstuv";
    EXPECT_TRUE(check_invite("f1", token, "f1", token));
    // The two wrong tokens differ from the right one in length and in the last character alone, so
    // a comparison that stops early or accepts a part would be caught.
    EXPECT_EQ(check_invite("f1", token.substr(1), "f1", token).error(), "wrong session token");
    EXPECT_EQ(check_invite("f1", "abcdefghijklmnopqrstuw", "f1", token).error(), "wrong session token");
    // Both parts are wrong here, and the file's error is the one reported.
    EXPECT_EQ(check_invite("f2", "x", "f1", token).error(),
              "this invite is for another file or an earlier session");
    // "f" is a prefix of "f1", which isn't enough to match.
    EXPECT_EQ(check_invite("f", token, "f1", token).error(),
              "this invite is for another file or an earlier session");
}

TEST(HostedSession, WhereItListensAndWhatTheHostLearns) {
    using Kind = engine::BindTarget::Kind;
    // A local session ignores the network address it is offered, and an explicit address needs
    // none, so only the lan kind can fail for lack of one.
    EXPECT_EQ(*listen_host({Kind::local, ""}, std::string("192.168.1.20")), "127.0.0.1");
    EXPECT_EQ(*listen_host({Kind::lan, ""}, std::string("192.168.1.20")), "192.168.1.20");
    EXPECT_EQ(
        listen_host({Kind::lan, ""}, std::nullopt).error(),
        "this machine has no local network address (connect to a network, or share on this machine only)");
    EXPECT_EQ(*listen_host({Kind::address, "::1"}, std::nullopt), "::1");
    EXPECT_EQ(listen_port(std::nullopt), 47900);
    // Port 0 is a real choice and must not be mistaken for no choice: it is returned as it stands,
    // while an absent port gives 47900 or the default passed as the second argument.
    EXPECT_EQ(listen_port(std::uint16_t{0}), 0);
    EXPECT_EQ(listen_port(std::nullopt, 5000), 5000);
    EXPECT_EQ(listen_port(std::uint16_t{80}, 5000), 80);

    model::Document doc = model::new_document("Poster");
    const model::NodeId page = model::add_page(doc, "Cover");
    const HostedIdentity id{"0123456789abcdef", "abcdefghijklmnopqrstuv"};
    struct Case {
        HubStarted hub;
        std::string address;
        bool network;
    };
    // An IPv6 host needs brackets, or its own colons would run into the one before the port. Both
    // loopback addresses count as not on the network, and only the first case has a welcome size
    // to put in the link.
    const std::vector<Case> cases = {
        {{"127.0.0.1", 47900, 1, "Ann", "#112233", 5'000}, "127.0.0.1:47900", false},
        {{"::1", 5000, 1, "Ann", "#112233", std::nullopt}, "[::1]:5000", false},
        {{"192.168.1.20", 47901, 1, "Ann", "#112233", std::nullopt}, "192.168.1.20:47901", true},
    };
    for (const Case& c : cases) {
        const engine::ConnectionInfo info = hosted_connection_info(c.hub, id, doc);
        EXPECT_EQ(info.address, c.address);
        EXPECT_EQ(info.network, c.network) << c.address;
        EXPECT_EQ(info.role, engine::LiveRole::host);
        EXPECT_EQ(info.access, engine::LinkAccess::edit);
        EXPECT_EQ(info.file_name, "Poster");
        EXPECT_EQ(info.pages, (std::vector<engine::PageEntry>{{page, "Cover"}}));
        EXPECT_EQ(info.invite_link, invite_link_text(ServerAddress{c.address, "/", false}, id.file, id.token,
                                                     c.hub.welcome_bytes));
        EXPECT_EQ(info.name, "Ann");
        EXPECT_EQ(info.client_id, 1u);
    }
}

}  // namespace
}  // namespace brendosta::collab_net
