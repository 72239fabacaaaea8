/*
 * Pins down what the join code and invite link functions accept, refuse and print. Typed text is
 * reduced to plain code characters, then told apart by length as a relay code or a local network
 * code, which carries an address, a port and a token; a local link carries the same three as query
 * text. Error texts are compared word for word, so rewording a message means changing the tests
 * too.
 */
#include "collab/join_codes.h"

#include <gtest/gtest.h>

namespace brendosta::collab {
namespace {

std::string decoded(std::string_view typed) {
    auto r = decode_join_code(typed);
    return r ? *r : "error: " + r.error();
}

TEST(JoinCodes, TypedTextNormalises) {
    struct Row {
        std::string typed;
        std::string want;
    };
    const Row rows[] = {
        {"abc-def-ghj", "ABCDEFGHJ"},
        {"ABC.DEF_GHJ", "ABCDEFGHJ"},
        {" A B C D E F G H J ", "ABCDEFGHJ"},
        {"ab\u2013cd\u2014ef\u3000gh", "ABCDEFGH"},
        {"ILO", "110"},
        {"abu", "error: a join code has only letters and digits (and no U): check it and try again"},
        {"ab\xc3\xa9", "error: a join code has only letters and digits (and no U): check it and try again"},
        {std::string(128, ' '), "error: type the join code you were given"},
        {std::string(129, ' '), "error: that is too long to be a join code"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(decoded(r.typed), r.want) << r.typed;
    EXPECT_EQ(format_join_code("ABCDEFGHJ"), "ABC-DEF-GHJ");
    EXPECT_EQ(format_join_code(""), "");
}

TEST(JoinCodes, LocalCodesRoundTripAndCatchTypingMistakes) {
    const std::uint32_t address = (192u << 24) | (168u << 16) | (1u << 8) | 20u;
    // A token has 44 bits. The last value sets all of them, so a lost top bit would show.
    for (std::uint64_t token : {std::uint64_t{0}, std::uint64_t{42}, (std::uint64_t{1} << 44) - 1}) {
        const std::string code = encode_local_join_code(address, 47900, token);
        ASSERT_EQ(code.size(), 20u);
        auto parsed = parse_join_code(code);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(std::get<LocalCode>(*parsed), (LocalCode{address, 47900, token}));
        const std::string shown = format_join_code(code);
        // 20 characters and three dashes, the first after five characters.
        EXPECT_EQ(shown.size(), 23u);
        EXPECT_EQ(shown[5], '-');
        EXPECT_TRUE(parse_join_code(shown));
        // Any one character changed: the check byte catches almost all.
        int caught = 0;
        for (std::size_t i = 0; i < code.size(); ++i) {
            std::string typo = code;
            // A character that is already 7 becomes 8, so every pass really changes the code.
            typo[i] = typo[i] == '7' ? '8' : '7';
            auto r = parse_join_code(typo);
            if (!r) {
                EXPECT_EQ(r.error(), "that local network code has a typing mistake: check it and try again");
                ++caught;
            }
        }
        EXPECT_GE(caught, 18);
    }
    // Encoding still returns a code for a zero address or port; it is parsing that refuses it.
    EXPECT_FALSE(parse_join_code(encode_local_join_code(0, 47900, 1)));
    EXPECT_FALSE(parse_join_code(encode_local_join_code(address, 0, 1)));
    EXPECT_EQ(parse_join_code("0123456789").error(),
              "a join code has 9 characters (20 on the local network); that one has 10");
    EXPECT_EQ(std::get<RelayCode>(*parse_join_code("abc-def-ghj")).code, "ABCDEFGHJ");
}

TEST(JoinCodes, LocalInviteLinks) {
    const std::uint32_t address = (10u << 24) | 2u;
    // The token is written in hex and padded to 11 digits, 4 bits each for 44 bits: 42 becomes
    // 0000000002a.
    EXPECT_EQ(local_invite_link(address, 47900, 42),
              "pelto://join?host=10.0.0.2:47900&file=local&token=local-0000000002a");
    EXPECT_EQ(parse_invite_link(local_invite_link(address, 47900, 42)), (LocalCode{address, 47900, 42}));
    const std::string reordered = "pelto://join?file=local&token=local-0000000002a&host=10.0.0.2:47900";
    EXPECT_EQ(parse_invite_link(reordered), (LocalCode{address, 47900, 42}));
    // Matching is exact: a missing or zero port, other letter case, a 10-digit token, an escaped
    // colon or an octet above 255 each refuse the whole link.
    for (std::string bad : {
             "pelto://join?file=local&token=local-0000000002a&host=10.0.0.2",
             "pelto://join?file=local&token=local-0000000002a&host=10.0.0.2:0",
             "pelto://join?file=Local&token=local-0000000002a&host=10.0.0.2:47900",
             "pelto://join?file=local&token=local-000000002a&host=10.0.0.2:47900",
             "pelto://join?file=local&token=local-0000000002a&host=10.0.0.2%3A47900",
             "pelto://join?file=local&token=local-0000000002a&host=10.0.0.256:47900",
             "PELTO://join?file=local&token=local-0000000002a&host=10.0.0.2:47900",
         }) {
        EXPECT_EQ(parse_invite_link(bad), std::nullopt) << bad;
    }
    // The bare b has no value and is passed over, then the first b with one wins.
    EXPECT_EQ(query_value("a=1&b&b=2&b=3", "b"), std::optional<std::string_view>("2"));
    EXPECT_EQ(query_value("a=1", "A"), std::nullopt);
    EXPECT_EQ(parse_link_access(" EDIT "), LinkAccess::edit);
    EXPECT_EQ(parse_link_access("view"), LinkAccess::view);
    EXPECT_EQ(parse_link_access("owner"), LinkAccess::none);
}

}  // namespace
}  // namespace brendosta::collab
