#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <tuple>

#include "base/unicode.h"
#include "text/break_rules.h"
#include "text/font_database.h"
#include "text/font_fallback.h"
#include "text/run_shaping.h"
#include "text/tests/fixtures.h"
#include "text/text_itemise.h"

namespace brendosta::text {
namespace {

// One store of the built-in faces for every test here: faces load lazily and stay.
FontStore& builtin_store() {
    static FontStore store([] { return build_font_database(); }, {});
    return store;
}

// The built-in faces and a colour face under an emoji family's name, so the emoji faces can be seen
// joining an itemisation.
FontStore& store_with_emoji_face() {
    static FontStore store(
        [] {
            FontDatabase db = build_font_database();
            auto face = parse_face(FontData::take(testing::read_bytes(testing::fixture("colour.ttf"))), 0,
                                   std::string(kEmojiFamilies.back()), "Regular");
            if (face) add_face(db, *face);
            return db;
        },
        {});
    return store;
}

model::TextData text_of(std::string chars, std::string family = "Inter") {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_family = std::move(family);
    t.style.font_size = 20;
    return t;
}

TEST(Itemise, EmptyTextAndEmptyDatabase) {
    EXPECT_TRUE(itemise_text(text_of(""), builtin_store()).runs.empty());
    FontStore empty([] { return FontDatabase{}; }, {});
    const Itemisation items = itemise_text(text_of("abc\ndef"), empty);
    EXPECT_TRUE(items.runs.empty());
    ASSERT_EQ(items.faces.size(), 1u);
    EXPECT_EQ(items.faces[0].primary, nullptr);
}

TEST(Itemise, MissingFamilyUsesDefaultFace) {
    const Itemisation items = itemise_text(text_of("Hi", "No Such Family"), builtin_store());
    ASSERT_EQ(items.runs.size(), 1u);
    EXPECT_EQ(items.runs[0].face->family, "Inter");
}

TEST(Itemise, NewlinesAndFallbackScripts) {
    // Latin, Arabic, CJK: each script from the first fallback face that covers it.
    const Itemisation items =
        itemise_text(text_of("ab\n\u0645\u0631\u062D\u0628\u0627 \u4E2D\u6587"), builtin_store());
    std::vector<std::string> families;
    for (const TextRun& r : items.runs)
        families.push_back(r.newline ? "\\n" : r.face->family);
    ASSERT_GE(items.runs.size(), 4u);
    EXPECT_EQ(families[0], "Inter");
    EXPECT_EQ(families[1], "\\n");
    EXPECT_EQ(items.runs[1].start, 2u);
    EXPECT_EQ(families[2], "Noto Sans Arabic");
    EXPECT_EQ(families.back(), "BIZ UDPGothic");
    EXPECT_TRUE(items.has_bidi);
    EXPECT_EQ(items.levels[3] & 1, 1);
    // Runs tile the text in logical order.
    unsigned pos = 0;
    for (const TextRun& r : items.runs) {
        EXPECT_EQ(r.start, pos);
        pos = r.end;
    }
    EXPECT_EQ(pos, items.chars.size());
}

TEST(Itemise, LevelsSplitRunsAndMarksStayWithTheirBase) {
    const Itemisation hebrew = itemise_text(text_of("ab \u05D0\u05D1 cd"), builtin_store());
    ASSERT_TRUE(hebrew.has_bidi);
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (const TextRun& r : hebrew.runs)
        ranges.emplace_back(r.start, r.end);
    // Hebrew has its own level; whatever the faces, no run crosses a level change.
    for (const TextRun& r : hebrew.runs)
        for (unsigned i = r.start; i < r.end; ++i)
            EXPECT_EQ(hebrew.levels[i], r.level);
    EXPECT_EQ(hebrew.levels[3], 1);
    EXPECT_EQ(hebrew.levels[0], 0);

    // An Arabic fatha after a Latin letter does not start a cluster, so it stays in the letter's run.
    const Itemisation mark = itemise_text(text_of("a\u064Eb"), builtin_store());
    ASSERT_EQ(mark.runs.size(), 1u);
    EXPECT_EQ(mark.runs[0].end, 3u);
}

TEST(Itemise, DistinctStyles) {
    model::TextData t = text_of("abcdef");
    model::TextStyle bold = t.style;
    bold.font_style = "Bold";
    t.runs = {{0, 2, bold}, {4, 6, bold}};
    EXPECT_EQ(itemise_text(t, builtin_store()).styles.size(), 2u);  // base + bold

    model::TextStyle nan = t.style;
    nan.font_size = std::numeric_limits<double>::quiet_NaN();
    t.runs = {{0, 2, nan}, {4, 6, nan}};
    const Itemisation items = itemise_text(t, builtin_store());
    EXPECT_EQ(items.styles.size(), 3u);
    EXPECT_EQ(effective_font_size(items.styles[0]), 12);
}

TEST(Itemise, CharactersDecodeAsTheGeneralDecoderDoes) {
    // Well-formed text takes a quick path; every irregular form must still come out as the decoder gives it.
    const std::string cases[] = {
        "a\u00E9\u4E2D\U0001F600z",  // one to four bytes
        "ab\xC3",                    // cut short at the end
        "\xE4\xB8",                  // three-byte lead with one continuation
        "\xC0\x80x",                 // overlong two-byte form
        "\xE0\x80\x80",              // overlong three-byte form
        "\xED\xA0\x80",              // an encoded surrogate
        "\xF4\x90\x80\x80",          // past the last plane
        "\x80\xBFq",                 // stray continuation bytes
        "\xF0\x9F\x98",              // four-byte lead cut short
        "\xE4\xB8\x41\xEF\xBC\xA1",  // a bad last continuation, then a well-formed U+FF21
        "\xEE\x80",                  // private-use lead cut short
        "\xE0\xA0\x80\xED\x9F\xBF",  // the first and last values the checked leads allow
    };
    for (const std::string& c : cases)
        EXPECT_EQ(itemise_text(text_of(c), builtin_store()).chars, base::decode_utf8(c)) << c;
}

// The itemisation takes quick paths for texts of plain characters; over random texts, plain ones and ones
// mixing scripts, emoji, bidi marks and combining marks, it must agree with the general look-ups.
TEST(Itemise, RandomTextsMatchTheGeneralLookUps) {
    static const char* const kPlain[] = {"\u65E5\u672C", "\u8A9E", "\u3002", "\u3072\u3089", "\u30AB\u30BF",
                                         "\uD55C\uAE00", "word",   " ",      "\n",           "\u2028",
                                         "Q.",           "\uA000"};  // the last: in none of the faces
    static const char* const kOther[] = {
        "\u05D0\u05D1", "\u0645\u0631",         "\u200F", "\u202B", "\u202C",       "e\u0301",
        "\U0001F600",   "\U0001F1EB\U0001F1F7", "\u200D", "\r\n",   "\u0E01\u0E34", "\U00020000"};
    std::mt19937 rng(11);
    int plain_texts = 0, plain_with_emoji_faces = 0;
    for (int round = 0; round < 300; ++round) {
        const bool plain = round % 2 == 0;
        model::TextData t = text_of("", round % 3 == 0 ? "Inter" : "Source Serif 4");
        for (unsigned n = rng() % 40; n-- > 0;) {
            const bool other = !plain && rng() % 3 == 0;
            t.characters +=
                other ? kOther[rng() % std::size(kOther)] : kPlain[rng() % (std::size(kPlain) - 1)];
        }
        if (plain && rng() % 4 == 0) t.characters += kPlain[std::size(kPlain) - 1];
        const std::u32string chars = base::decode_utf8(t.characters);
        const auto n = static_cast<unsigned>(chars.size());
        if (n > 2 && rng() % 2 == 0) {
            model::TextStyle bold = t.style;
            bold.font_style = "Bold";
            t.runs = {{1, 1 + rng() % (n - 1), bold}};
        }
        const std::string where = "round " + std::to_string(round) + ": " + t.characters;

        const Itemisation items = itemise_text(t, store_with_emoji_face());
        ASSERT_EQ(items.chars, chars) << where;
        const bool bidi = needs_bidi(chars);
        ASSERT_EQ(items.has_bidi, bidi) << where;
        ASSERT_EQ(items.levels, bidi ? bidi_levels(chars).levels : std::vector<std::uint8_t>(n, 0)) << where;
        std::vector<std::uint8_t> starts = grapheme_starts(std::u32string_view(chars));
        starts.resize(n, 1);
        ASSERT_EQ(items.cluster_starts, starts) << where;

        // Emoji faces: wanted for an emoji or a character none of the other faces covers.
        const std::size_t others = items.default_fallback.size() - items.emoji.size();
        bool wants = false;
        for (char32_t c : chars) {
            bool covered = is_line_separator(c);
            for (const StyleFaces& f : items.faces)
                covered = covered || (f.primary && face_covers_char(*f.primary, c));
            for (std::size_t k = 0; k < others; ++k)
                covered = covered || face_covers_char(*items.default_fallback[k], c);
            wants = wants || is_emoji_char(c) || !covered;
        }
        ASSERT_EQ(!items.emoji.empty(), wants) << where;
        if (plain) {
            ++plain_texts;
            plain_with_emoji_faces += wants ? 1 : 0;
        }

        // Runs: one per line separator, else a new one at each change of style, level or face.
        std::vector<std::tuple<unsigned, unsigned, unsigned, std::uint32_t, bool>> expected, got;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned style = (!t.runs.empty() && i >= t.runs[0].start && i < t.runs[0].end) ? 1 : 0;
            const SharedFace& face = select_face(items, style, chars[i]);
            const bool sep = is_line_separator(chars[i]);
            const bool same = !expected.empty() && !sep && !std::get<4>(expected.back()) &&
                              std::get<2>(expected.back()) == style &&
                              items.levels[i] == items.levels[i - 1] &&
                              (!starts[i] || std::get<3>(expected.back()) == face->face_id);
            if (same) {
                std::get<1>(expected.back()) = i + 1;
            } else {
                expected.emplace_back(i, i + 1, style, face->face_id, sep);
            }
        }
        for (const TextRun& r : items.runs)
            got.emplace_back(r.start, r.end, r.style, r.face->face_id, r.newline);
        ASSERT_EQ(got, expected) << where;
    }
    EXPECT_GT(plain_with_emoji_faces, 0);
    EXPECT_LT(plain_with_emoji_faces, plain_texts);
}

TEST(Itemise, SizeAndSpacingRules) {
    model::TextStyle s;
    struct Case {
        double size, want;
    };
    for (auto [size, want] : {Case{0.1, 0.5}, Case{1e9, 5000}, Case{-INFINITY, 12}, Case{14, 14}}) {
        s.font_size = size;
        EXPECT_EQ(effective_font_size(s), want) << size;
    }
    s.font_size = 20;
    s.letter_spacing = model::LetterSpacingPercent{10};
    EXPECT_EQ(letter_spacing_px(s), 2);
    s.letter_spacing = model::LetterSpacingPixels{3};
    EXPECT_EQ(letter_spacing_px(s), 3);
}

std::vector<ShapedItem> shape(const model::TextData& t) {
    return shape_runs(itemise_text(t, builtin_store()), t);
}

TEST(Shaping, ClustersRoundTripAcrossScripts) {
    const model::TextData t = text_of("Hi \u0645\u0631\u062D\u0628\u0627\n\u4E2D\u6587 e\u0301");
    const auto items = shape(t);
    const auto n = base::char_count(t.characters);
    // Every character is covered by the clusters, in logical order, and the newline is one item.
    std::vector<int> covered(n, 0);
    unsigned last_start = 0;
    for (const ShapedItem& it : items) {
        EXPECT_GE(it.cluster_start, last_start);
        last_start = it.cluster_start;
        ASSERT_LE(it.cluster_end, n);
        for (unsigned i = it.cluster_start; i < it.cluster_end; ++i)
            covered[i] = 1;
        if (it.newline) {
            EXPECT_EQ(it.ch, U'\n');
            EXPECT_EQ(it.advance, 0);
        } else {
            EXPECT_NE(it.glyph_id, 0u) << "char " << it.cluster_start;
            EXPECT_EQ(it.ch, base::decode_utf8(t.characters)[it.cluster_start]);
        }
    }
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(covered[i], 1) << i;
    // The Arabic run is right to left but its items come out first character first.
    auto first_arabic = std::find_if(items.begin(), items.end(), [](auto& it) { return it.level & 1; });
    ASSERT_NE(first_arabic, items.end());
    EXPECT_EQ(first_arabic->cluster_start, 3u);
}

TEST(Shaping, LetterSpacing) {
    model::TextData t = text_of("ab");
    t.style.letter_spacing = model::LetterSpacingPercent{10};
    for (const ShapedItem& it : shape(t))
        EXPECT_DOUBLE_EQ(it.spacing, 2);

    // A base letter and its combining mark: 2 × 10 px once, on the cluster's last glyph.
    t = text_of("e\u0301");
    t.style.letter_spacing = model::LetterSpacingPixels{10};
    const auto items = shape(t);
    double total = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        total += items[k].spacing;
        if (k + 1 < items.size()) {
            EXPECT_EQ(items[k].spacing, 0);
        }
    }
    EXPECT_EQ(total, 20);
    EXPECT_GE(items.back().advance, 20);
}

TEST(Shaping, ManyDistinctGlyphsKeepTheirOwnAdvances) {
    // Hundreds of distinct glyphs of one face in one run (ideographs, with the face's own proportional
    // letters among them), twice over: each glyph's advance is the one it has on its own.
    std::string chars;
    std::vector<std::string> singles;
    const SharedFace face = itemise_text(text_of("\u4E00"), builtin_store()).runs.at(0).face;
    const std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto add = [&](char32_t c) {
        std::string one;
        base::append_utf8(one, c);
        singles.push_back(one);
        chars += one;
    };
    for (char32_t c = 0x4E00; singles.size() < 400 && c < 0x9FFF; c += 3) {
        if (!face_covers_char(*face, c)) continue;
        add(c);
        if (singles.size() % 7 == 0 && singles.size() / 7 <= letters.size())
            add(static_cast<unsigned char>(letters[singles.size() / 7 - 1]));
    }
    ASSERT_EQ(singles.size(), 400u);
    auto in_face = [&](const std::string& c) { return text_of(c, face->family); };
    const auto items = shape(in_face(chars + chars));
    ASSERT_EQ(items.size(), 800u);
    std::set<double> distinct;
    for (std::size_t k = 0; k < singles.size(); ++k) {
        const auto alone = shape(in_face(singles[k]));
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(items[k].advance, alone[0].advance) << k;
        EXPECT_EQ(items[k + 400].advance, alone[0].advance) << k;
        distinct.insert(alone[0].advance);
    }
    EXPECT_GT(distinct.size(), 1u);  // proportional: a wrong glyph's advance would show
}

TEST(Shaping, VariableWeightsShapeAtTheirOwnCoordinates) {
    // More weights than the face keeps fonts for, in two passes: each weight's advance stays its own.
    auto width = [](double weight) {
        model::TextData t = text_of("HHHH", "Roboto");
        t.style.variations["wght"] = weight;
        const Itemisation items = itemise_text(t, builtin_store());
        EXPECT_FALSE(items.runs.at(0).face->axes.empty());
        double w = 0;
        for (const ShapedItem& it : shape_runs(items, t))
            w += it.advance;
        return w;
    };
    std::vector<double> first;
    for (double weight = 100; weight <= 900; weight += 20)
        first.push_back(width(weight));
    ASSERT_GT(first.size(), kInstanceFontLimit);
    EXPECT_GT(std::set<double>(first.begin(), first.end()).size(), 8u);  // at 1/1024 em, some repeat
    std::size_t k = 0;
    for (double weight = 900; weight >= 100; weight -= 20)
        EXPECT_EQ(width(weight), first[first.size() - 1 - k++]) << weight;
}

TEST(Shaping, SyntheticSmallCaps) {
    model::TextData t = text_of("Ab\u00DF");
    t.style.text_case = model::TextCase::smallCaps;
    const auto items = shape(t);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].scale(), 1);
    EXPECT_EQ(items[1].scale(), 0.72);
    // Sharp s: two capital S glyphs, both standing for character 2.
    EXPECT_EQ(items[2].glyph_id, items[3].glyph_id);
    EXPECT_EQ(items[2].cluster_start, 2u);
    EXPECT_EQ(items[3].cluster_start, 2u);
    EXPECT_EQ(items[3].cluster_end, 3u);
    EXPECT_EQ(items[2].scale(), 0.72);
    // The capital B is the same glyph as an unscaled "B", at 0.72 of its advance.
    const auto plain = shape(text_of("B"));
    EXPECT_EQ(items[1].glyph_id, plain[0].glyph_id);
    EXPECT_NEAR(items[1].advance, plain[0].advance * 0.72, 1e-9);
}

TEST(Shaping, TitleCaseAndFeatures) {
    model::TextData t = text_of("ab cd");
    t.style.text_case = model::TextCase::title;
    const auto title = shape(t);
    const auto caps = shape(text_of("Ab Cd"));
    ASSERT_EQ(title.size(), caps.size());
    for (std::size_t k = 0; k < title.size(); ++k)
        EXPECT_EQ(title[k].glyph_id, caps[k].glyph_id);

    // Tabular figures change digit advances in Inter; a malformed key is ignored.
    model::TextData digits = text_of("1111");
    const double proportional = shape(digits)[0].advance;
    digits.features = {{"tnum", true}};
    const double tabular = shape(digits)[0].advance;
    EXPECT_NE(proportional, tabular);
    digits.features = {{"tnum5", true}, {"tn\x01m", true}};
    EXPECT_EQ(shape(digits)[0].advance, proportional);
}

std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Runs without letter spacing or case changes take a shorter loop; a spacing of -0 pixels sends the same
// runs through the general one, which must give the same items (the spacing is -0 there instead of +0).
TEST(Shaping, PlainRunsMatchTheGeneralPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u7D44\u7248\u3059\u308B\u3002\u300C\u4E2D\u300D",
         "Inter"},
        {"AVAWAY To office fi ffl 1/2", "Inter"},
        {"e\u0301 a\u0308\u0323 n\u0303", "Source Serif 4"},
        {"\u0645\u0631\u062D\u0628\u0627 abc \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "Inter"},
        {"Mixed \u4E2D\u6587\nand \u0639\u0631\u0628\u064A \U0001F600 text.", "Montserrat"},
    };
    for (const auto& [chars, family] : cases) {
        model::TextData plain = text_of(chars, family);
        plain.style.letter_spacing = model::LetterSpacingPixels{0.0};
        model::TextData general = plain;
        general.style.letter_spacing = model::LetterSpacingPixels{-0.0};
        const std::vector<ShapedItem> a = shape(plain);
        const std::vector<ShapedItem> b = shape(general);
        ASSERT_EQ(a.size(), b.size()) << chars;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const ShapedItem& x = a[i];
            const ShapedItem& y = b[i];
            EXPECT_TRUE(bits_of(x.scale()) == bits_of(y.scale()) &&
                        bits_of(x.advance) == bits_of(y.advance) && x.spacing == y.spacing &&
                        bits_of(x.x_offset) == bits_of(y.x_offset) &&
                        bits_of(x.y_offset) == bits_of(y.y_offset) && x.cluster_start == y.cluster_start &&
                        x.cluster_end == y.cluster_end && x.style == y.style && x.run == y.run &&
                        x.glyph_id == y.glyph_id && x.ch == y.ch && x.level == y.level &&
                        x.newline == y.newline && x.cls == y.cls)
                << chars << " item " << i;
        }
    }
}

// A text's short runs are shaped once and their glyphs given again where the same characters recur:
// every item must be what shaping that run alone gives, where the same characters come in another face,
// direction (a bracket between right-to-left words is mirrored), feature set or variable weight.
TEST(Shaping, RepeatedRunsShapeAsEachRunAlone) {
    struct Case {
        const char* chars;
        const char* family;
        const char* font_style;
        bool small_caps;
    };
    const Case cases[] = {
        {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
         "\u0645\u0631\u062D\u0628\u0627 "
         "\u0628\u0627\u0644\u0639\u0627\u0644\u0645 ",
         "Inter", "Regular", false},
        {"\u0639\u0631\u0628 ( \u0639\u0631\u0628 ( \u0639\u0631\u0628\n\u65E5\u672C ( \u65E5\u672C ( "
         "\u65E5\u672C",
         "Inter", "Regular", false},
        {"\u05E9\u05DC\u05D5\u05DD abc \u05E9\u05DC\u05D5\u05DD abc 12 \u05E9\u05DC\u05D5\u05DD 12", "Inter",
         "Bold", false},
        {"\u65E5\u672C office \u65E5\u672C office \u65E5\u672C Office", "Inter", "Regular", true},
        {"\u0639\u0631\u0628 fi \u0639\u0631\u0628 fi \u0639\u0631\u0628", "Montserrat", "SemiBold", false},
    };
    for (const Case& c : cases) {
        model::TextData t = text_of(c.chars, c.family);
        t.style.font_style = c.font_style;
        if (c.small_caps) t.style.text_case = model::TextCase::smallCaps;
        // The second half in another style, at a weight of its own.
        model::StyleRun half{base::char_count(t.characters) / 2, base::char_count(t.characters), t.style};
        half.style.font_style = "Regular";
        half.style.variations["wght"] = 650;
        t.runs.push_back(half);
        const Itemisation items = itemise_text(t, builtin_store());
        const std::vector<ShapedItem> together = shape_runs(items, t);
        std::vector<ShapedItem> alone;
        for (unsigned r = 0; r < items.runs.size(); ++r)
            shape_run(items, t, r, alone);
        ASSERT_EQ(together.size(), alone.size()) << c.chars;
        for (std::size_t i = 0; i < together.size(); ++i) {
            const ShapedItem& x = together[i];
            const ShapedItem& y = alone[i];
            EXPECT_TRUE(
                bits_of(x.scale()) == bits_of(y.scale()) && bits_of(x.advance) == bits_of(y.advance) &&
                bits_of(x.spacing) == bits_of(y.spacing) && bits_of(x.x_offset) == bits_of(y.x_offset) &&
                bits_of(x.y_offset) == bits_of(y.y_offset) && x.cluster_start == y.cluster_start &&
                x.cluster_end == y.cluster_end && x.style == y.style && x.run == y.run &&
                x.glyph_id == y.glyph_id && x.ch == y.ch && x.level == y.level && x.newline == y.newline &&
                x.cls == y.cls)
                << c.chars << " item " << i;
        }
    }
}

// The shaper's buffer is filled in place rather than through its own adding call: over random texts of
// mixed scripts, combining marks, emoji, bidi and ill-formed UTF-8, and with characters that are no scalar
// values put in by hand, the glyphs and clusters of every run must be those the call gives.
TEST(Shaping, BufferFilledInPlaceMatchesTheShapersOwnAdding) {
    static const char* const kPieces[] = {"\u65E5\u672C\u8A9E",
                                          "\u3072\u3089",
                                          "word ",
                                          "e\u0301",
                                          "a\u0308\u0323",
                                          "\U0001F600",
                                          "\u0645\u0631\u062D",
                                          "\u05D0\u05D1",
                                          "\xED\xA0\x80",
                                          "\xC3",
                                          "\xF4\x90\x80\x80",
                                          "fi 1/2",
                                          "\u200F"};
    static const char32_t kNoScalars[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, 0xFFFFFFFF};
    std::mt19937 rng(23);
    hb_buffer_t* buf = hb_buffer_create();
    int long_runs = 0;
    for (int round = 0; round < 150; ++round) {
        // The second face has a glyph for U+FFFD, the shaper's stand-in for what is no scalar value.
        model::TextData t = text_of("", round % 2 ? "Inter" : "Roboto");
        // Short runs are added by the shaper's own call, long ones in place: one piece mostly, for both.
        const std::size_t main_piece = rng() % std::size(kPieces);
        for (unsigned n = 1 + rng() % 60; n-- > 0;)
            t.characters += kPieces[rng() % 4 != 0 ? main_piece : rng() % std::size(kPieces)];
        Itemisation items = itemise_text(t, builtin_store());
        if (round % 2 == 0) ASSERT_TRUE(face_covers_char(*items.faces[0].primary, 0xFFFD));
        if (round % 3 == 0)
            for (char32_t& c : items.chars)
                if (rng() % 4 == 0) c = kNoScalars[rng() % std::size(kNoScalars)];
        const std::vector<ShapedItem> shaped = shape_runs(items, t);
        const std::string where = "round " + std::to_string(round) + ": " + t.characters;

        std::size_t at = 0;  // the run's first item
        for (unsigned r = 0; r < items.runs.size(); ++r) {
            const TextRun& run = items.runs[r];
            std::size_t end = at;
            while (end < shaped.size() && shaped[end].run == r)
                ++end;
            if (run.newline) {
                at = end;
                continue;
            }
            long_runs += run.end - run.start >= 32 ? 1 : 0;
            hb_buffer_clear_contents(buf);
            hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(items.chars.data()) + run.start,
                                static_cast<int>(run.end - run.start), 0,
                                static_cast<int>(run.end - run.start));
            hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
            const bool rtl = (run.level & 1) != 0;
            hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buf);
            hb_font_t* font = instance_font(*run.face, run.coords);
            hb_shape(font, buf, nullptr, 0);
            hb_font_destroy(font);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            ASSERT_EQ(end - at, count) << where << " run " << r;
            for (unsigned k = 0; k < count; ++k) {
                const hb_glyph_info_t& g = info[rtl ? count - 1 - k : k];  // the items: in logical order
                EXPECT_EQ(shaped[at + k].glyph_id, g.codepoint) << where << " run " << r << " glyph " << k;
                EXPECT_EQ(shaped[at + k].cluster_start, run.start + g.cluster)
                    << where << " run " << r << " glyph " << k;
            }
            at = end;
        }
        ASSERT_EQ(at, shaped.size()) << where;
    }
    hb_buffer_destroy(buf);
    EXPECT_GT(long_runs, 60);
}

}  // namespace
}  // namespace brendosta::text
