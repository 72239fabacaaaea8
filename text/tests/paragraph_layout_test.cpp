#include "text/paragraph_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/tests/allocation_watch.h"
#include "base/unicode.h"
#include "model/style_runs.h"
#include "text/break_rules.h"
#include "text/font_database.h"
#include "text/layout_cache_hook.h"
#include "text/layout_driver.h"
#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Right-to-left text is laid out whole: the bidirectional algorithm over the whole text does not treat
// each paragraph as it does that paragraph alone.
bool laid_out_whole(const model::TextData& t) {
    return needs_bidi(base::decode_utf8(t.characters));
}

// What the paragraph measure must give: the whole text laid out afresh.
void expect_same_as_whole(const model::TextData& t, std::optional<double> width, const std::string& where) {
    const TextLayout whole =
        shape_and_break_lines(t, width.has_value(), width.value_or(0), false, 0, store());
    const auto m = measure_by_paragraphs(t, width, store());
    if (laid_out_whole(t)) {
        EXPECT_FALSE(m) << where;
        return;
    }
    ASSERT_TRUE(m) << where;
    EXPECT_EQ(m->lines, whole.lines.size()) << where;
    // Bit for bit: a box that grows by a rounding error still moves everything under it.
    EXPECT_EQ(bits(m->width), bits(whole.width)) << where << " width " << m->width << " vs " << whole.width;
    EXPECT_EQ(bits(m->height), bits(whole.height))
        << where << " height " << m->height << " vs " << whole.height;
}

bool same_coords(const LayoutGlyph& a, const LayoutGlyph& b) {
    return *a.coords() == *b.coords();
}

// Field by field, glyph by glyph; font records by what they hold.
void expect_same_layout(const TextLayout& got, const TextLayout& want, const std::string& where) {
    ASSERT_EQ(got.glyphs.size(), want.glyphs.size()) << where;
    for (std::size_t i = 0; i < got.glyphs.size(); ++i) {
        const LayoutGlyph& a = got.glyphs[i];
        const LayoutGlyph& b = want.glyphs[i];
        const bool same = a.face() == b.face() && same_coords(a, b) && bits(a.x) == bits(b.x) &&
                          bits(a.y) == bits(b.y) && bits(a.font_size()) == bits(b.font_size()) &&
                          bits(a.advance) == bits(b.advance) && a.cluster_start == b.cluster_start &&
                          a.cluster_end == b.cluster_end && a.style == b.style && a.glyph_id == b.glyph_id &&
                          got.transform_of(i) == want.transform_of(i) && a.rtl == b.rtl;
        ASSERT_TRUE(same) << where << " glyph " << i << " x " << a.x << " vs " << b.x << " y " << a.y
                          << " vs " << b.y << " cluster " << a.cluster_start << " vs " << b.cluster_start
                          << " style " << a.style << " vs " << b.style << " glyph " << a.glyph_id << " vs "
                          << b.glyph_id << " face " << (a.face() == b.face()) << " coords "
                          << same_coords(a, b) << " " << ::testing::PrintToString(*a.coords()) << " vs "
                          << ::testing::PrintToString(*b.coords());
    }
    ASSERT_EQ(got.fonts.size(), want.fonts.size()) << where;
    for (std::size_t i = 0; i < got.fonts.size(); ++i) {
        EXPECT_EQ(got.fonts[i]->face, want.fonts[i]->face) << where;
        EXPECT_EQ(*got.fonts[i]->coords, *want.fonts[i]->coords) << where;
    }
    EXPECT_EQ(got.lines, want.lines) << where;
    EXPECT_EQ(got.decorations, want.decorations) << where;
    EXPECT_EQ(got.styles, want.styles) << where;
    EXPECT_EQ(got.path.has_value(), want.path.has_value()) << where;
    EXPECT_EQ(got.glyph_transforms, want.glyph_transforms) << where;
    EXPECT_EQ(bits(got.width), bits(want.width)) << where;
    EXPECT_EQ(bits(got.height), bits(want.height)) << where;
    EXPECT_EQ(got.truncated, want.truncated) << where;
}

void expect_same_whole_layout(const model::TextData& t, std::optional<double> width,
                              std::optional<double> height, const std::string& where) {
    const TextLayout whole = shape_and_break_lines(t, width.has_value(), width.value_or(0),
                                                   height.has_value(), height.value_or(0), store());
    const auto joined = layout_by_paragraphs(t, width.has_value(), width.value_or(0), height.has_value(),
                                             height.value_or(0), store());
    if (laid_out_whole(t)) {
        EXPECT_FALSE(joined) << where;
        return;
    }
    ASSERT_TRUE(joined) << where;
    expect_same_layout(*joined, whole, where);
}

// Random texts and edits over everything that decides where lines go and how tall they are.
class RandomText {
  public:
    explicit RandomText(unsigned seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }

    std::string word() {
        static const char* const kPieces[] = {"lorem",      "ipsum", "dolor",          "sit", "amet",
                                              "\"quoted\"", "end.",  "(par)",          "x",   "wide-word",
                                              "\u2028",     "\t",    "\u202Aab\u202C", "née", "🙂",
                                              "草",         "שלום",  "مرحبا"};
        // Right-to-left words in a few texts only: such texts are laid out whole.
        return kPieces[pick(static_cast<int>(std::size(kPieces)) - (rtl_ ? 0 : 2))];
    }

    std::string paragraph() {
        std::string p;
        const int words = pick(30);
        for (int i = 0; i < words; ++i) {
            if (i) p += ' ';
            p += word();
        }
        return p;
    }

    model::TextStyle style(const model::TextStyle& base) {
        model::TextStyle s = base;
        static const char* const kFamilies[] = {"Inter", "Caladea", "Roboto", "Lato"};
        s.font_family = kFamilies[pick(4)];
        s.font_size = 8 + pick(5) * 3.5;
        if (chance(30)) s.letter_spacing = model::LetterSpacingPercent{static_cast<double>(pick(20)) - 5};
        if (chance(30)) s.line_height = model::LineHeightPercent{90.0 + pick(80)};
        if (chance(15)) s.line_height = model::LineHeightPixels{11.3 + pick(10)};
        if (chance(20)) s.text_case = static_cast<model::TextCase>(pick(5));
        if (chance(20)) s.font_style = "Bold";
        if (chance(10)) s.variations["wght"] = 300 + pick(6) * 100;
        if (chance(15)) s.decoration = static_cast<model::TextDecoration>(1 + pick(2));
        if (chance(8))
            s.decoration_look = model::DecorationLook{model::DecorationStyle::wavy, model::LineHeightAuto{},
                                                      model::LineHeightAuto{}, chance(50), std::nullopt};
        return s;
    }

    model::TextData text() {
        rtl_ = chance(10);
        model::TextData t;
        t.style.font_size = 14;
        const int paragraphs = 1 + pick(8);
        for (int i = 0; i < paragraphs; ++i) {
            if (i) t.characters += '\n';
            t.characters += paragraph();
        }
        if (chance(20)) t.characters += '\n';
        t.auto_resize = static_cast<model::TextAutoResize>(pick(4));
        if (t.auto_resize == model::TextAutoResize::truncate)
            t.max_lines = static_cast<std::uint32_t>(pick(5));
        t.align_h = static_cast<model::TextAlignH>(pick(4));
        t.paragraph_spacing = chance(50) ? 0 : 3.3 * pick(4);
        t.list_spacing = chance(50) ? 0 : 1.7 * pick(4);
        t.paragraph_indent = chance(70) ? 0 : 9.5;
        t.hanging_punctuation = chance(30);
        t.hanging_list = chance(30);
        t.leading_trim = chance(30) ? model::LeadingTrim::capHeight : model::LeadingTrim::none;
        if (chance(40)) t.list = static_cast<model::ListStyle>(pick(3));
        if (chance(30)) t.features["liga"] = false;
        const std::uint64_t n = model::text_char_count(t);
        const int runs = pick(6);
        for (int r = 0; r < runs && n > 0; ++r) {
            const std::uint64_t a = static_cast<std::uint64_t>(pick(static_cast<int>(n)));
            const std::uint64_t b = a + 1 + static_cast<std::uint64_t>(pick(40));
            t.runs.push_back({a, b, style(t.style)});  // may overlap and run past the end
        }
        if (chance(40)) {
            const std::uint64_t count = model::paragraph_count(t);
            for (std::uint64_t p = 0; p < count; ++p)
                t.paragraphs.push_back({static_cast<model::ListStyle>(pick(3)),
                                        static_cast<std::uint8_t>(pick(3)),
                                        static_cast<std::uint32_t>(pick(2))});
        }
        return t;
    }

    // One edit as the editor makes them: typing, deleting, a new paragraph, restyling or a list change.
    void edit(model::TextData& t) {
        const std::uint64_t n = model::text_char_count(t);
        const auto at = static_cast<std::uint64_t>(pick(static_cast<int>(n) + 1));
        switch (pick(5)) {
            case 0:
                model::replace_text_range(t, at, at, chance(50) ? std::string(1, 'a' + pick(26)) : word());
                break;
            case 1:
                model::replace_text_range(t, at, std::min<std::uint64_t>(n, at + 1 + pick(5)), "");
                break;
            case 2:
                model::replace_text_range(t, at, at, "\n");
                break;
            case 3:
                t.runs.push_back({at, at + 1 + pick(8), style(t.style)});
                break;
            default:
                if (!t.paragraphs.empty())
                    t.paragraphs[static_cast<std::size_t>(pick(static_cast<int>(t.paragraphs.size())))].list =
                        static_cast<model::ListStyle>(pick(3));
                else
                    model::replace_text_range(t, at, at, " ");
                break;
        }
    }

  private:
    std::mt19937 rng_;
    bool rtl_ = false;
};

TEST(ParagraphLayout, EditsGiveTheWholeLayoutsSize) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        RandomText gen(seed);
        model::TextData t = gen.text();
        const double widths[] = {0, 1, 60, 137.5, 300};
        const std::optional<double> width =
            gen.chance(25) ? std::nullopt : std::optional<double>(widths[gen.pick(5)]);
        for (int step = 0; step < 12; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            if (t.auto_resize == model::TextAutoResize::truncate)
                expect_same_whole_layout(t, width, 100.0, where);
            else
                expect_same_as_whole(t, width, where);
            expect_same_whole_layout(t, width, std::nullopt, where);
            if (HasFatalFailure()) return;
            gen.edit(t);
        }
    }
}

TEST(ParagraphLayout, EdgeTexts) {
    struct Case {
        const char* name;
        std::string chars;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only a line feed", "\n"},
        {"trailing line feed", "abc\n"},
        {"empty paragraphs", "\n\nab\n\n"},
        {"line separator at the end", "ab\u2028"},
        {"separator before a feed", "ab\u2028\ncd"},
        {"carriage return and feed", "ab\r\ncd"},
        {"broken bytes",
         "a\xC3\n\xFF"
         "b\n\xE2\x82"},
        {"right to left paragraph only", "abc\nשלום עולם\ndef"},
        {"embedding without right to left", "\u202Aab\u202C\ncd"},
        {"embedding and right to left", "\u202Aab\u202C\nשלום"},
        {"emoji and digit after a right-to-left paragraph", "שלום\n🙂\uFFFD3 ab"},
    };
    for (const Case& c : cases) {
        for (const bool listed : {false, true}) {
            model::TextData t;
            t.characters = c.chars;
            t.style.font_size = 16;
            t.auto_resize = model::TextAutoResize::height;
            t.paragraph_spacing = 5.5;
            if (listed) t.list = model::ListStyle::numbered;
            // The last paragraph's feed in another size: an empty last line takes the feed's height.
            const std::uint64_t n = model::text_char_count(t);
            if (n > 0) {
                model::TextStyle big = t.style;
                big.font_size = 40;
                t.runs.push_back({n - 1, n, big});
            }
            for (const std::optional<double> width : {std::optional<double>(), std::optional<double>(30.0)}) {
                const std::string where = std::string(c.name) + (listed ? " listed" : "");
                expect_same_as_whole(t, width, where);
                expect_same_whole_layout(t, width, std::nullopt, where);
            }
        }
    }
}

void expect_same_items(const std::vector<ShapedItem>& got, const std::vector<ShapedItem>& want,
                       const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const ShapedItem& a = got[i];
        const ShapedItem& b = want[i];
        const bool same = bits(a.scale()) == bits(b.scale()) && bits(a.advance) == bits(b.advance) &&
                          bits(a.spacing) == bits(b.spacing) && bits(a.x_offset) == bits(b.x_offset) &&
                          bits(a.y_offset) == bits(b.y_offset) && a.cluster_start == b.cluster_start &&
                          a.cluster_end == b.cluster_end && a.style == b.style && a.run == b.run &&
                          a.glyph_id == b.glyph_id && a.ch == b.ch && a.level == b.level &&
                          a.newline == b.newline && a.cls == b.cls;
        ASSERT_TRUE(same) << where << " item " << i;
    }
}

// Runs taken from the kept ones give the items shaping them afresh gives, wherever they now start.
TEST(ParagraphLayout, KeptRunsGiveFreshItems) {
    for (unsigned seed = 100; seed < 130; ++seed) {
        RandomText gen(seed);
        model::TextData t = gen.text();
        for (int step = 0; step < 6; ++step) {
            const Itemisation items = itemise_text(t, store());
            std::vector<ShapedItem> kept;
            shape_runs_keeping(items, t, kept);
            expect_same_items(kept, shape_runs(items, t), "seed " + std::to_string(seed));
            if (HasFatalFailure()) return;
            gen.edit(t);
        }
    }
    // The same characters in title case after a letter and after a space: only the second is capitalised.
    model::TextData t;
    t.characters = "xab ab";
    model::TextStyle title = t.style;
    title.text_case = model::TextCase::title;
    t.runs = {{1, 3, title}, {4, 6, title}};
    const Itemisation items = itemise_text(t, store());
    std::vector<ShapedItem> kept;
    shape_runs_keeping(items, t, kept);
    expect_same_items(kept, shape_runs(items, t), "title case");
}

// One paragraph typed into is all that is shaped again; a font change drops what was kept.
TEST(ParagraphLayout, TypingReshapesOnlyTheEditedParagraph) {
    clear_layout_cache();
    model::TextData t;
    for (int p = 0; p < 20; ++p)
        t.characters += "paragraph " + std::to_string(p) + " with a few words to wrap\n";
    t.characters += "last";
    t.auto_resize = model::TextAutoResize::height;
    ASSERT_TRUE(measure_by_paragraphs(t, 120.0, store()));
    const std::size_t kept = paragraph_cache_stats().entries;
    EXPECT_EQ(kept, 21u);

    model::replace_text_range(t, 15, 15, "x");  // inside the second paragraph
    expect_same_as_whole(t, 120.0, "typed");
    EXPECT_EQ(paragraph_cache_stats().entries, kept + 1);
    // A width of its own breaks the kept paragraphs again without shaping them.
    expect_same_as_whole(t, 80.0, "narrower");
    EXPECT_EQ(paragraph_cache_stats().entries, kept + 1);

    clear_layout_cache();
    EXPECT_EQ(paragraph_cache_stats().entries, 0u);
    EXPECT_EQ(paragraph_cache_stats().bytes, 0u);
}

// One paragraph of Latin sentences, at least `chars` long, growing downwards.
model::TextData long_paragraph(std::size_t chars) {
    model::TextData t;
    while (t.characters.size() < chars)
        t.characters += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    t.auto_resize = model::TextAutoResize::height;
    return t;
}

// A long text of one paragraph holds its shaped items once: its one run is not kept again beside the
// paragraph, and the layout is placed from the paragraph's own items. The layout is the whole text's, and
// a text of many paragraphs and runs still keeps and reuses its runs.
TEST(ParagraphLayout, ALongParagraphHoldsItsItemsOnce) {
    const model::TextData t = long_paragraph(30000);
    const std::size_t n = t.characters.size();
    clear_layout_cache();
    std::optional<TextLayout> joined;
    const auto watched = brendosta::testing::watch_allocations(
        [&] { joined = layout_by_paragraphs(t, true, 780, false, 0, store()); });
    ASSERT_TRUE(joined);
    const std::size_t kept = paragraph_cache_stats().bytes;
    EXPECT_LT(kept, n * (sizeof(ShapedItem) + 16));
    if (watched) {
        // The kept paragraph, the glyphs and what shaping holds a while (HarfBuzz's buffer); the items
        // held twice took some 340 bytes a character.
        EXPECT_LT(watched->peak_bytes, n * (sizeof(ShapedItem) + sizeof(LayoutGlyph) + 96))
            << watched->peak_bytes / n << " bytes a character";
    }
    expect_same_whole_layout(t, 780.0, std::nullopt, "one paragraph");

    // Three runs in one paragraph: they are kept beside it.
    model::TextData styled = t;
    model::TextStyle bold = styled.style;
    bold.font_size = 20;
    styled.runs = {{100, 200, bold}};
    clear_layout_cache();
    ASSERT_TRUE(layout_by_paragraphs(styled, true, 780, false, 0, store()));
    EXPECT_GT(paragraph_cache_stats().bytes, kept + n * sizeof(ShapedItem) / 2);
    expect_same_whole_layout(styled, 500.0, std::nullopt, "styled");
}

// A paragraph too large for the shared budget is still kept, alone: a long text is measured and laid out
// several times in a row (created, saved, exported) and is shaped once. The next such paragraph takes its
// place, so typing into a long text holds one old version at most.
TEST(ParagraphLayout, TheLastLargeParagraphIsKeptAlone) {
    const model::TextData t = long_paragraph(114000);
    clear_layout_cache();
    ASSERT_TRUE(measure_by_paragraphs(t, 780.0, store()));
    const ParagraphCacheStats first = paragraph_cache_stats();
    ASSERT_EQ(first.entries, 1u);
    EXPECT_GT(first.bytes, std::size_t{4} << 20);
    ASSERT_TRUE(layout_by_paragraphs(t, true, 780, false, 0, store()));
    EXPECT_EQ(paragraph_cache_stats().entries, 1u);
    expect_same_whole_layout(t, 780.0, std::nullopt, "kept large paragraph");

    model::TextData typed = t;
    model::replace_text_range(typed, 500, 500, "x");
    ASSERT_TRUE(measure_by_paragraphs(typed, 780.0, store()));
    EXPECT_EQ(paragraph_cache_stats().entries, 1u);
    EXPECT_LT(paragraph_cache_stats().bytes, first.bytes + first.bytes / 100);
    expect_same_as_whole(typed, 780.0, "typed into a large paragraph");
    clear_layout_cache();
    EXPECT_EQ(paragraph_cache_stats().bytes, 0u);
}

// Typing into a layer's text makes a new version of its paragraph at every key: the version it replaced
// goes, while a paragraph the new text still has, or another layer's, stays. A 9,000-key run of typing
// filled the shared budget with versions nothing would read again.
TEST(ParagraphLayout, ALayersEditedParagraphReplacesItsEarlierVersion) {
    clear_layout_cache();
    model::TextData typed = long_paragraph(3000);
    typed.characters += "\nA second paragraph that the typing leaves alone.";
    const model::TextData other = long_paragraph(4000);
    ASSERT_TRUE(layout_by_paragraphs(other, true, 500, false, 0, store(), 2));
    ASSERT_TRUE(layout_by_paragraphs(typed, true, 500, false, 0, store(), 1));
    const ParagraphCacheStats start = paragraph_cache_stats();
    ASSERT_EQ(start.entries, 3u);
    for (int i = 0; i < 200; ++i) {
        model::replace_text_range(typed, 1000, 1000, "x");
        ASSERT_TRUE(layout_by_paragraphs(typed, true, 500, false, 0, store(), 1));
        ASSERT_EQ(paragraph_cache_stats().entries, 3u) << "after key " << i;
    }
    EXPECT_LT(paragraph_cache_stats().bytes, start.bytes + start.bytes / 10);
    expect_same_whole_layout(typed, 500.0, std::nullopt, "typed");
    // The other layer's paragraph and the untouched one were kept: laying them out shapes nothing new.
    ASSERT_TRUE(layout_by_paragraphs(other, true, 500, false, 0, store(), 2));
    EXPECT_EQ(paragraph_cache_stats().entries, 3u);
    // Without an owner nothing is let go.
    model::replace_text_range(typed, 1000, 1000, "y");
    ASSERT_TRUE(layout_by_paragraphs(typed, true, 500, false, 0, store()));
    EXPECT_EQ(paragraph_cache_stats().entries, 4u);
    clear_layout_cache();
}

// Shaping a run longer than the shaper's keep size gives its room back: the thread held some fifty bytes
// a character of it through placement and export, and for as long as it lived.
TEST(ParagraphLayout, ALongRunsShapingRoomIsGivenBack) {
    const model::TextData t = long_paragraph(70000);
    const std::size_t n = t.characters.size();
    std::optional<brendosta::testing::AllocationWatch> watched;
    // A thread of its own, whose buffers all start empty inside the watch.
    std::thread([&] {
        watched = brendosta::testing::watch_allocations([&] {
            EXPECT_TRUE(layout_by_paragraphs(t, true, 780, false, 0, store()));
            clear_layout_cache();
        });
    }).join();
    if (!watched) GTEST_SKIP() << "allocations are watched only under the sanitizer";
    EXPECT_LT(watched->held_bytes, static_cast<long long>(n * 16))
        << watched->held_bytes / static_cast<long long>(n) << " bytes a character";
}

// The first text to need the installed fonts indexes them, which empties the caches: that happens before
// its paragraphs are shaped, so they are kept (shaped across it, they were not, and the next layout of the
// text shaped it all again).
TEST(ParagraphLayout, WhatIsShapedAsTheInstalledFontsAreIndexedIsKept) {
    testing::EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", "");
    FontStore fresh(build_font_database,
                    [] { return std::vector<std::filesystem::path>{testing::fixture("")}; });
    fresh.allow_system_fonts();
    clear_layout_cache();
    model::TextData t;
    t.characters = "a first paragraph of a few words\nand a second one";
    ASSERT_TRUE(measure_by_paragraphs(t, 120.0, fresh));
    EXPECT_TRUE(fresh.indexing_done());
    EXPECT_EQ(paragraph_cache_stats().entries, 2u);
    clear_layout_cache();
}

// Threads share the kept paragraphs and runs while the caches are emptied under them.
TEST(ParagraphLayout, ThreadsShareWhatIsKept) {
    model::TextData base;
    for (int p = 0; p < 30; ++p)
        base.characters += "shared paragraph " + std::to_string(p % 7) + " of some words\n";
    base.auto_resize = model::TextAutoResize::height;
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread clearer([&] {
        while (!done)
            clear_layout_cache();
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            model::TextData t = base;
            for (int step = 0; step < 15; ++step) {
                model::replace_text_range(t, static_cast<std::uint64_t>(w * 40 + step), w * 40 + step, "y");
                const TextLayout whole = shape_and_break_lines(t, true, 150, false, 0, store());
                const auto m = measure_by_paragraphs(t, 150.0, store());
                const auto joined = layout_by_paragraphs(t, true, 150, false, 0, store());
                if (!m || !joined || bits(m->height) != bits(whole.height) ||
                    joined->glyphs.size() != whole.glyphs.size() || joined->lines != whole.lines)
                    ++mismatches;
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    done = true;
    clearer.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ParagraphLayout, LeavesPathsTruncationAndManyParagraphsToTheWholeLayout) {
    model::TextData t;
    t.characters = "ab\ncd";
    t.auto_resize = model::TextAutoResize::truncate;
    EXPECT_FALSE(measure_by_paragraphs(t, 50.0, store()));
    t.auto_resize = model::TextAutoResize::height;
    // Very many short paragraphs would each cost a kept itemisation.
    model::TextData feeds;
    feeds.characters.assign(5000, '\n');
    feeds.auto_resize = model::TextAutoResize::height;
    EXPECT_FALSE(measure_by_paragraphs(feeds, 50.0, store()));
    EXPECT_FALSE(layout_by_paragraphs(feeds, true, 50, false, 0, store()));

    t.path = model::TextPath{"M0 0 Q50 -40 100 0"};
    EXPECT_FALSE(measure_by_paragraphs(t, 50.0, store()));
    // The whole layout from the kept paragraphs bends along the path as well.
    expect_same_whole_layout(t, std::nullopt, std::nullopt, "on a path");
}

}  // namespace
}  // namespace brendosta::text
