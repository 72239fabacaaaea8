// The replacement language of batch renames.

#include "engine/cmd/edit/rename_template.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

// Leaves out the limit argument, so these tests run with its default; the last test passes its
// own.
std::string expand(std::string_view templ, RenameMatch m = {}) {
    std::string out;
    expand_rename_template(templ, m, out);
    return out;
}

TEST(RenameTemplate, Counters) {
    // The number of n's is a minimum width: 7 is padded to 07, while 123 is not cut.
    EXPECT_EQ(expand("Item $nn", {.up = 7}), "Item 07");
    EXPECT_EQ(expand("Item $nn", {.up = 123}), "Item 123");
    // Padding stops at 12 characters, even though 15 n's are given.
    EXPECT_EQ(expand("$" + std::string(15, 'n'), {.up = 5}), "000000000005");
    EXPECT_EQ(expand("A$N", {.down = 3}), "A3");
    EXPECT_EQ(expand("$n$N", {.up = 18446744073709551615u, .down = 0}), "184467440737095516150");
}

TEST(RenameTemplate, MatchPartsGroupsAndLiteralDollars) {
    const RenameMatch m{"mid", "pre-", "-post"};
    EXPECT_EQ(expand("[$`|$&|$']", m), "[pre-|mid|-post]");
    EXPECT_EQ(expand("$1", m), "$1");  // a plain-text find has no groups
    const std::vector<std::optional<std::string_view>> groups = {std::nullopt, "two"};
    const RenameMatch re{"mid", "", "", &groups};
    // A group that took no part in the match gives nothing, while a number beyond the last group
    // stays as written.
    EXPECT_EQ(expand("<$1|$2|$3>", re), "<|two|$3>");
    EXPECT_EQ(expand("$0 $x $", m), "$0 $x $");
    EXPECT_EQ(expand("$$n", {.up = 4}), "$n");
    // Dollars pair up from the left: the first two give a literal dollar and the third starts the
    // counter.
    EXPECT_EQ(expand("$$$n", {.up = 4}), "$4");
}

TEST(RenameTemplate, StopsAtTheLimit) {
    std::string out;
    const RenameMatch m{.match = std::string_view("abcdefghij")};
    // The 1000 dollars are 500 pairs, which would give 501 characters with the closing "&". The
    // bound of 60 allows the limit of 50 to be passed by one match of ten characters.
    expand_rename_template(std::string(1000, '$') + "&", m, out, 50);
    EXPECT_LE(out.size(), 60u);
}

}  // namespace
}  // namespace brendosta::engine
