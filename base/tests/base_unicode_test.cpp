/*
 * Checks UTF-8 decoding, encoding, counting, case mapping, trimming and character properties
 * against tables of expected values and against one another. Broken text runs through most of it:
 * first_utf8_error tells where the valid part ends, decode_utf8 puts U+FFFD for what is broken,
 * and counting, case mapping and searching have to agree with that decoding. Trimming instead
 * hands back the bytes as they were. lowered_contains and trim_white_space are also held to
 * plainer ways of getting the same answer.
 */
#include "base/unicode.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(BaseUnicode, Utf8ValidationTable) {
    struct Case {
        std::string_view text;
        // The first number is the byte index where the valid text ends, the second how many bytes
        // are broken there. A second number of 0 means the text ended in the middle of a sequence,
        // so more bytes could still complete it.
        std::optional<Utf8Error> error;
    };
    using E = Utf8Error;
    // The length covers the bytes that could still begin a character: E2 82 41 gives 2, as 41 is
    // what breaks the sequence, while ED A0 80 gives 1, as A0 may not follow ED. In the last row 8
    // letters, 2 bytes of é and 8 more letters put the error at 18.
    const Case cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"\xC3\xA9", std::nullopt},                  // é
        {"\xE2\x82\xAC", std::nullopt},              // €
        {"\xF0\x9F\x98\x80", std::nullopt},          // U+1F600
        {"\xF4\x8F\xBF\xBF", std::nullopt},          // U+10FFFF
        {"\xEF\xBF\xBF\xEE\x80\x80", std::nullopt},  // U+FFFF, U+E000
        // Overlong forms.
        {"\xC0\x80", E{0, 1}},
        {"\xC1\xBF", E{0, 1}},
        {"\xE0\x80\x80", E{0, 1}},
        {"\xE0\x9F\xBF", E{0, 1}},
        {"\xF0\x80\x80\x80", E{0, 1}},
        {"\xF0\x8F\xBF\xBF", E{0, 1}},
        // Surrogates and values past U+10FFFF.
        {"\xED\xA0\x80", E{0, 1}},
        {"\xED\xBF\xBF", E{0, 1}},
        {"\xF4\x90\x80\x80", E{0, 1}},
        {"\xF5\x80\x80\x80", E{0, 1}},
        {"\xFF", E{0, 1}},
        // Stray continuation bytes and broken sequences.
        {"\x80", E{0, 1}},
        {"a\x80", E{1, 1}},
        {"\xE2\x82\x41", E{0, 2}},
        {"\xF0\x9F\x41", E{0, 2}},
        {"\xF0\x9F\x98\x41", E{0, 3}},
        {"\xC3\x41", E{0, 1}},
        // Truncated at the end.
        {"\xC3", E{0, 0}},
        {"\xE2\x82", E{0, 0}},
        {"\xF0\x9F\x98", E{0, 0}},
        {"abc\xE2\x82", E{3, 0}},
        // Past the word-at-a-time ASCII scan.
        {"abcde\xFF"
         "fghijklmnop",
         E{5, 1}},
        {"abcdefghijklmnopqrst\xC3", E{20, 0}},
        {"abcdefgh\xC3\xA9ijklmnop\xED\xA0\x80", E{18, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_utf8_error(c.text), c.error) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(is_valid_utf8(c.text), !c.error.has_value());
    }
}

TEST(BaseUnicode, DescribesUtf8Errors) {
    // The optional is dereferenced unchecked, so each text here has to be a broken one. The two
    // wordings follow the length: 0 gives the incomplete form, any other length is written out,
    // with "bytes" even for 1.
    EXPECT_EQ(utf8_error_message(*first_utf8_error("ab\xFF")),
              "invalid utf-8 sequence of 1 bytes from index 2");
    EXPECT_EQ(utf8_error_message(*first_utf8_error("\xF0\x9F\x98\x41")),
              "invalid utf-8 sequence of 3 bytes from index 0");
    EXPECT_EQ(utf8_error_message(*first_utf8_error("abc\xE2\x82")),
              "incomplete utf-8 byte sequence from index 3");
}

TEST(BaseUnicode, DecodesAndReplacesMaximalInvalidPrefixes) {
    EXPECT_EQ(decode_utf8("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    // E2 82 is one unfinished character and becomes a single U+FFFD; the A that breaks it is not
    // swallowed but decoded in its turn.
    EXPECT_EQ(decode_utf8("a\xE2\x82"
                          "Ab\xFF"),
              U"a\uFFFDAb\uFFFD");
    EXPECT_EQ(decode_utf8("x\xF0\x9F\x98"), U"x\uFFFD");
    EXPECT_EQ(decode_utf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate: each byte on its own
    // C0 can begin no character and AF can only continue one, so each is replaced by itself.
    EXPECT_EQ(decode_utf8("\xC0\xAF"), U"\uFFFD\uFFFD");

    const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80";
    // next_char moves pos past the character it returns, so the same variable carries the walk
    // from call to call: 0, 1, 3, 7. At 7, the size of the text, there is nothing left to return.
    std::size_t pos = 0;
    EXPECT_EQ(next_char(text, pos), U'a');
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(next_char(text, pos), U'\u00E9');
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(next_char(text, pos), U'\U0001F600');
    EXPECT_EQ(pos, 7u);
    EXPECT_EQ(next_char(text, pos), std::nullopt);
    // A position past the end answers like the end itself, without reading there.
    pos = 99;
    EXPECT_EQ(next_char(text, pos), std::nullopt);
}

TEST(BaseUnicode, EncodesScalarValues) {
    struct Case {
        char32_t c;
        std::string_view utf8;
    };
    // The rows sit on both sides of the places where the encoding grows by a byte, such as 7F and
    // 80 or 7FF and 800. Surrogates and values past 10FFFF have no UTF-8 form and are written as
    // U+FFFD, EF BF BD.
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_utf8(out, c.c);
        EXPECT_EQ(out, c.utf8) << static_cast<std::uint32_t>(c.c);
    }
    const std::u32string chars = U"a\u00E9\u20AC\U0001F600";
    // The round trip holds because chars has only scalar values; a surrogate would come back as
    // U+FFFD.
    EXPECT_EQ(decode_utf8(encode_utf8(chars)), chars);
}

TEST(BaseUnicode, CountsAndIndexesByScalarValue) {
    const std::string_view text =
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
        "b";  // a é € 😀 b
    EXPECT_EQ(char_count(text), 5u);
    // The five characters take 1, 2, 3, 4 and 1 bytes, so they start at 0, 1, 3, 6 and 10. Index 5
    // is the end, 11, and an index beyond it stays there instead of failing.
    const std::size_t offsets[] = {0, 1, 3, 6, 10, 11, 11};
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(byte_offset(text, i), offsets[i]) << i;
    EXPECT_EQ(byte_offset(text, SIZE_MAX), text.size());
    EXPECT_EQ(char_substr(text, 1, 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(char_substr(text, 3),
              "\xF0\x9F\x98\x80"
              "b");
    // A count that runs past the end is cut to what is left, and a start past the end gives an
    // empty text.
    EXPECT_EQ(char_substr(text, 4, 99), "b");
    EXPECT_EQ(char_substr(text, 10, 2), "");
    EXPECT_EQ(char_substr(text, 0, 0), "");

    // é is character 100 and takes bytes 100 and 101, so character 101, the first y, starts at
    // byte 102. The long ASCII runs around it would show a count that slips by a byte when it
    // meets é.
    const std::string long_text = std::string(100, 'x') + "\xC3\xA9" + std::string(20, 'y');
    EXPECT_EQ(char_count(long_text), 121u);
    EXPECT_EQ(byte_offset(long_text, 101), 102u);

    // Broken text counts as it decodes.
    const std::string_view broken =
        "\xE2\x82"
        "A\xFF\xF0\x9F\x98";
    // E2 82, A, FF and F0 9F 98 make four characters: each broken piece counts once, however many
    // bytes it has.
    EXPECT_EQ(char_count(broken), decode_utf8(broken).size());
    EXPECT_EQ(char_count(broken), 4u);
}

// Full mapping can change the number of characters, as ß becomes SS and İ becomes i with a
// combining dot, so callers can't carry offsets from the text over to its mapped form.
TEST(BaseUnicode, FullCaseMappingInRootLocale) {
    struct Case {
        std::string_view in, upper, lower;
    };
    const Case cases[] = {
        {"Hello, World", "HELLO, WORLD", "hello, world"},
        {"stra\xC3\x9F"
         "e",
         "STRASSE",
         "stra\xC3\x9F"
         "e"},
        // Final sigma: Σ at the end of a word lowers to ς, elsewhere to σ.
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        {"\xCE\xA3\xCE\x91 \xCE\x9F\xCE\xA3.", "\xCE\xA3\xCE\x91 \xCE\x9F\xCE\xA3.",
         "\xCF\x83\xCE\xB1 \xCE\xBF\xCF\x82."},
        {"\xCE\xA3", "\xCE\xA3", "\xCF\x83"},         // alone: not final
        {"\xEF\xAC\x81", "FI", "\xEF\xAC\x81"},       // ﬁ ligature
        {"\xC4\xB0", "\xC4\xB0", "i\xCC\x87"},        // İ: root locale, not Turkish
        {"I", "I", "i"},                              // and I lowers to i, not ı
        {"a\xFF", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},  // broken bytes become U+FFFD
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
        EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    }
}

TEST(BaseUnicode, LoweredContainsMatchesLowerThenFind) {
    struct Case {
        const char* text;
        const char* lowered;
        bool found;
    };
    const Case cases[] = {
        {"Check the SPACING", "spacing", true},
        {"Check", "", true},
        {"", "a", false},
        {"Spac", "spacing", false},              // needle longer than the text
        {"SPACE", "Space", false},               // the needle is taken as already lower-cased
        {"\xCE\x9F\xCE\xA3", "\xCF\x82", true},  // non-ASCII text goes through the full mapping
        {"Stra\xC3\x9F"
         "e",
         "stra\xC3\x9F"
         "e",
         true},
        {"a\xFF", "\xEF\xBF\xBD", true},  // broken bytes compare as U+FFFD, as to_lower gives
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowered_contains(c.text, c.lowered), c.found) << c.text << " / " << c.lowered;
        // The same answer has to come from lowering the whole text and then searching. Lowering
        // character by character would not do: Σ becomes ς or σ depending on its neighbours.
        EXPECT_EQ(lowered_contains(c.text, c.lowered), to_lower(c.text).find(c.lowered) != std::string::npos)
            << c.text;
    }
}

TEST(BaseUnicode, Properties) {
    for (char32_t c :
         {U' ', U'\t', U'\n', U'\r', char32_t{0x85}, char32_t{0xA0}, char32_t{0x2028}, char32_t{0x3000}}) {
        EXPECT_TRUE(is_white_space(c)) << static_cast<std::uint32_t>(c);
    }
    for (char32_t c : {U'a', U'0', char32_t{0x200B}, char32_t{0xFEFF}}) {
        EXPECT_FALSE(is_white_space(c)) << static_cast<std::uint32_t>(c);
    }
    // The property is wider than letters: U+0345 is a combining mark and U+2160 a Roman numeral,
    // and both are alphabetic. U+2160 is numeric as well, so the two properties don't exclude each
    // other.
    for (char32_t c : {U'a', U'Z', char32_t{0xE9}, char32_t{0x4E00}, char32_t{0x345}, char32_t{0x2160}}) {
        EXPECT_TRUE(is_alphabetic(c)) << static_cast<std::uint32_t>(c);
    }
    // A value past U+10FFFF is answered with false rather than being an error.
    for (char32_t c : {U'1', U'_', char32_t{0x301}, char32_t{0x110000}}) {
        EXPECT_FALSE(is_alphabetic(c)) << static_cast<std::uint32_t>(c);
    }
    // Numeric is more than decimal digits: U+0663 is an Arabic-Indic digit and U+00BD the fraction
    // one half.
    for (char32_t c : {U'7', char32_t{0x663}, char32_t{0x2160}, char32_t{0xBD}}) {
        EXPECT_TRUE(is_numeric(c)) << static_cast<std::uint32_t>(c);
    }
    for (char32_t c : {U'a', U'.', U'x'})
        EXPECT_FALSE(is_numeric(c)) << static_cast<std::uint32_t>(c);
}

TEST(BaseUnicode, TrimsWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\n", ""},
        {"\xE3\x80\x80 a b\xC2\xA0", "a b"},  // ideographic and no-break spaces
        {"\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},                        // zero width space is not White_Space
        {" \xFF ", "\xFF"},           // a broken byte stays
        {" x\xE2\x80", "x\xE2\x80"},  // as does a truncated sequence at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

// Every character decoded from the start, the non-white ones kept with all between them.
std::string_view trim_by_decoding_all(std::string_view text) {
    // These starting values stand for nothing found: begin only goes down and end is only set by a
    // character that is kept, so text that is all white leaves begin at or after end.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const auto c = next_char(text, pos);
        // Broken bytes decode to U+FFFD, which is not white space, so they count as text to keep.
        if (c && !is_white_space(*c)) {
            // The minimum holds on to the first kept character while end moves on to the last. For
            // " a b " begin stays 1 and end goes from 2 to 4, which gives "a b".
            begin = std::min(begin, at);
            end = pos;
        }
    }
    return begin < end ? text.substr(begin, end - begin) : text.substr(0, 0);
}

// Pieces are joined at random, so broken ones can also complete each other: E2 82 followed by 80
// is a whole character, U+2080. A trim working back from the end has to see the same boundaries as
// decoding from the start.
TEST(BaseUnicode, TrimmingFindsTheEndsAsDecodingTheWholeTextDoes) {
    // White space of one to three bytes, broken and truncated sequences, ASCII that is not White_Space.
    const std::string_view pieces[] = {" ",
                                       "\t",
                                       "\n",
                                       "\x0B",
                                       "\x1C",
                                       "a",
                                       "}",
                                       "é",
                                       "\xC2\xA0",
                                       "\xE3\x80\x80",
                                       "\xE2\x80\xA8",
                                       "\xC2\x85",
                                       "\xFF",
                                       "\xC2",
                                       "\xE2\x82",
                                       "\x80",
                                       "\xF0\x9F\x98\x80"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(9);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // From 0 to 8 pieces: short enough that empty texts and texts of nothing but white space
        // turn up too.
        const std::size_t n = rng() % 9;
        for (std::size_t k = 0; k < n; ++k)
            text += pieces[rng() % std::size(pieces)];
        const std::string_view ours = trim_white_space(text);
        const std::string_view all = trim_by_decoding_all(text);
        ASSERT_EQ(ours, all) << text;
        // Equal characters could still come from another place, so the start of the view is
        // compared as well. An empty result is left out, as only its emptiness matters.
        if (!all.empty()) ASSERT_EQ(ours.data(), all.data()) << text;
    }
}

TEST(BaseUnicode, GeneralCategories) {
    using G = GeneralCategory;
    struct Case {
        char32_t c;
        G category;
    };
    // One row for each of the thirty categories, and a second Cn for a value outside Unicode. A
    // surrogate is not replaced here but has its own category, Cs.
    const Case cases[] = {
        {U'A', G::Lu},     {U'a', G::Ll},   {0x1C5, G::Lt},  {0x2B0, G::Lm},  {0x4E00, G::Lo},
        {0x301, G::Mn},    {0x903, G::Mc},  {0x20DD, G::Me}, {U'5', G::Nd},   {0x2160, G::Nl},
        {0xBD, G::No},     {U'_', G::Pc},   {U'-', G::Pd},   {U'(', G::Ps},   {U')', G::Pe},
        {0xAB, G::Pi},     {0xBB, G::Pf},   {U'!', G::Po},   {U'+', G::Sm},   {U'$', G::Sc},
        {U'^', G::Sk},     {0xA9, G::So},   {U' ', G::Zs},   {0x2028, G::Zl}, {0x2029, G::Zp},
        {0x07, G::Cc},     {0x200B, G::Cf}, {0xD800, G::Cs}, {0xE000, G::Co}, {0x378, G::Cn},
        {0x110000, G::Cn},
    };
    for (const Case& c : cases) {
        // The enumerator's value is the index into the name table. Both sides read that table, so
        // this checks the category but not that the names are in the right order.
        EXPECT_EQ(kGeneralCategoryNames[static_cast<int>(general_category(c.c))],
                  kGeneralCategoryNames[static_cast<int>(c.category)])
            << static_cast<std::uint32_t>(c.c);
    }
    // Ties the table to the enum: Cn has to stay the last enumerator, and a new category needs a
    // name of its own.
    EXPECT_EQ(std::size(kGeneralCategoryNames), static_cast<std::size_t>(G::Cn) + 1);
}

}  // namespace
}  // namespace brendosta::base
