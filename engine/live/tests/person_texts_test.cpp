// Initials of names and the cleaned text of reports.

#include <string>

#include <gtest/gtest.h>

#include "engine/live/person_texts.h"

namespace brendosta::engine {
namespace {

// Takes the first character of each word, up to the given count, and keeps its case: three
// lower-case words with a limit of 2 give "al".
TEST(PersonTexts, NameInitials) {
    EXPECT_EQ(name_initials("Ada Lovelace", 2), "AL");
    EXPECT_EQ(name_initials("  ada\t\t lovelace  byron ", 2), "al");
    EXPECT_EQ(name_initials("\xC3\x89milie", 2), "\xC3\x89");  // one character, two bytes
    EXPECT_EQ(name_initials("a\xE3\x80\x80"
                            "b",
                            2),
              "ab");  // ideographic space splits words
    EXPECT_EQ(name_initials("   ", 2), "");
    EXPECT_EQ(name_initials("x y", 0), "");
    // Unlike name_initials, which returns nothing for a blank name, person_initials falls back to
    // a question mark so there is something to show.
    EXPECT_EQ(person_initials(" \t"), "?");
    EXPECT_EQ(person_initials("Bo"), "B");
}

TEST(PersonTexts, ReportText) {
    EXPECT_EQ(report_text("first\nsecond", 500), "first second");
    // DEL and the two-byte control character U+0085 each become one space.
    EXPECT_EQ(report_text("a\x7F"
                          "b\xC2\x85"
                          "c",
                          500),
              "a b c");
    // The limit counts characters, not bytes: 600 two-byte characters cut to 500 leave 1000 bytes,
    // with none split.
    std::string long_text;
    for (int i = 0; i < 600; ++i)
        long_text += "\xC3\xA9";
    EXPECT_EQ(report_text(long_text, 500), long_text.substr(0, 1000));
    EXPECT_EQ(report_text("abc", 0), "");
    EXPECT_EQ(report_text("", 5), "");
}

}  // namespace
}  // namespace brendosta::engine
