#include "collab-net/join.h"

#include <set>

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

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
        ASSERT_EQ(coded->token.size(), 17u);
        EXPECT_TRUE(coded->token.starts_with("local-"));
        EXPECT_TRUE(all_of(std::string_view(coded->token).substr(6), kHex)) << coded->token;
    }
    EXPECT_EQ(tokens.size(), 64u) << "tokens don't repeat";
}

TEST(CheckInvite, TheFileIsCheckedBeforeTheToken) {
    const std::string token = "abcdefghijklmnopqrstuv";
    EXPECT_TRUE(check_invite("f1", token, "f1", token));
    EXPECT_EQ(check_invite("f1", token.substr(1), "f1", token).error(), "wrong session token");
    EXPECT_EQ(check_invite("f1", "abcdefghijklmnopqrstuw", "f1", token).error(), "wrong session token");
    EXPECT_EQ(check_invite("f2", "x", "f1", token).error(),
              "this invite is for another file or an earlier session");
    EXPECT_EQ(check_invite("f", token, "f1", token).error(),
              "this invite is for another file or an earlier session");
}

}  // namespace
}  // namespace brendosta::collab_net
