#include "base/ascii.h"

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(BaseAscii, FoldsAsciiLettersOnly) {
    EXPECT_EQ(ascii_lowered("AbZ@[`{09"), "abz@[`{09");
    // "É" stays as its two bytes: only ASCII letters fold.
    EXPECT_EQ(ascii_lowered("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_TRUE(ascii_iequal("PortRait", "portrait"));
    EXPECT_FALSE(ascii_iequal("\xC3\x89", "\xC3\xA9"));
    EXPECT_FALSE(ascii_iequal("left", "lefts"));
    EXPECT_TRUE(ascii_iequal("", ""));
    EXPECT_TRUE(ascii_alnum('z') && ascii_alnum('Q') && ascii_alnum('7'));
    EXPECT_FALSE(ascii_alnum('_') || ascii_alnum('@') || ascii_alnum('\xC3'));
}

}  // namespace
}  // namespace brendosta::base
