// Word boundaries for caret moves, deletion and double clicks.

#include "engine/cmd/text/text_words.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

// Separators are skipped on the way to a word: from 5, the comma and space are passed and the end
// of "world", 12, is returned. Going back from 7 skips them too and reaches 0. A position past the
// end, 99, is clamped.
TEST(TextWords, LatinWordsAndSeparators) {
    const std::u32string text = U"hello, world";
    EXPECT_EQ(next_word_end(text, 0), 5u);
    EXPECT_EQ(next_word_end(text, 5), 12u);
    EXPECT_EQ(previous_word_start(text, 12), 7u);
    EXPECT_EQ(previous_word_start(text, 7), 0u);
    EXPECT_EQ(next_word_end(text, 99), 12u);
    EXPECT_EQ(next_word_end(U"", 0), 0u);
    EXPECT_EQ(previous_word_start(U"", 0), 0u);
    EXPECT_EQ(next_word_end(U"  ", 0), 2u);
}

// A change of script ends a word without any space: Han 0 to 2, katakana 2 to 5, hiragana 5 to 7.
// Index 7 is past the last character and gives other.
TEST(TextWords, ScriptsMakeWordsOfTheirOwn) {
    const std::u32string text = U"東京タワーです";
    EXPECT_EQ(next_word_end(text, 0), 2u);
    EXPECT_EQ(next_word_end(text, 2), 5u);
    EXPECT_EQ(next_word_end(text, 5), 7u);
    EXPECT_EQ(previous_word_start(text, 7), 5u);
    EXPECT_EQ(word_class_at(text, 0), WordClass::han);
    EXPECT_EQ(word_class_at(text, 2), WordClass::katakana);
    EXPECT_EQ(word_class_at(text, 5), WordClass::hiragana);
    EXPECT_EQ(word_class_at(U"한", 0), WordClass::hangul);
    EXPECT_EQ(word_class_at(text, 7), WordClass::other);
}

// The accent at 1 takes the class of the letter before it. At the start of a text it has no such
// letter and gives other.
TEST(TextWords, MarksBelongToTheirLetter) {
    const std::u32string text = U"e\u0301a b";
    EXPECT_EQ(word_class_at(text, 1), WordClass::word);
    EXPECT_EQ(next_word_end(text, 0), 3u);
    EXPECT_EQ(word_class_at(U"\u0301x", 0), WordClass::other);
}

}  // namespace
}  // namespace brendosta::engine
