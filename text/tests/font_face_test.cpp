/*
 * Checks a single parsed face: its names, weight and metrics, its variation axes, glyph advances
 * and outlines, its two caches and its character lookups. Style and axis values become normalised
 * coordinates, and these select the advance, the outline and the HarfBuzz font used for shaping.
 * Built-in faces come from the database shared by the whole test binary, so their caches carry
 * over between tests; the cache tests parse a fixture face of their own to start from empty. The
 * last test compares the faces' fonts with plain HarfBuzz fonts made from the same data.
 */
#include "text/font_face.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <array>
#include <thread>
#include <vector>

#include "model/text_format.h"
#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

using testing::builtin_db;
using testing::fixture_face;

// A missing face is reported here but gives null, because a fatal assertion can't be used in a
// function that returns a value. Callers therefore assert the result before using it.
SharedFace builtin(std::string_view family, std::string_view style) {
    auto f = find_face(builtin_db(), family, style);
    EXPECT_TRUE(f.has_value()) << family << " " << style;
    return f ? *f : nullptr;
}

// Keys are lower case without spaces, hyphens or underscores, so "W 7" and "w7" read alike. A w
// followed by one digit gives a hundred times that digit: "W 7" is 700 and "w-0" is 0.
TEST(FontFace, StyleKeysAndWeights) {
    EXPECT_EQ(family_key("Semi Bold-Italic_X"), "semibolditalicx");
    struct Case {
        const char* style;
        std::uint16_t weight;
    } cases[] = {{"W 7", 700}, {"w4", 400}, {"w-0", 0}, {"Semi Bold", 600}, {"Black Italic", 900}};
    for (const auto& c : cases)
        EXPECT_EQ(style_weight(c.style), c.weight) << c.style;
    // Out of the 0..9 range the word rules decide.
    EXPECT_EQ(style_weight("w12"), model::font_style_weight("w12"));
}

TEST(FontFace, BuiltinFaceTakesTableNamesAndReadsTheFont) {
    SharedFace f = builtin("Inter", "Regular");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->family, "Inter");
    EXPECT_EQ(f->style, "Regular");
    EXPECT_EQ(f->weight, 400);
    EXPECT_FALSE(f->italic);
    EXPECT_GT(f->units_per_em, 100);
    EXPECT_GT(f->ascent, 0);
    EXPECT_GT(f->descent, 0);
    EXPECT_GT(f->cap_height, 0);
    EXPECT_TRUE(face_covers_char(*f, 'A'));
    EXPECT_FALSE(face_covers_char(*f, 0x10FFFF));
    EXPECT_TRUE(face_has_feature(*f, make_tag('c', 'a', 'l', 't')));
    EXPECT_FALSE(face_has_feature(*f, make_tag('z', 'z', 'z', 'z')));
    EXPECT_TRUE(std::is_sorted(f->feature_tags.begin(), f->feature_tags.end()));

    NormCoords none = normalize_coords(*f, {});
    std::uint16_t g = face_glyph_for_char(*f, 'H');
    EXPECT_GT(glyph_advance(*f, g, none), 0);
    auto path = glyph_outline(*f, g, none);
    ASSERT_FALSE(path->empty());
    // y points down: the top of an H lies above the baseline, at negative y.
    double min_y = 0;
    // Line ends are enough here, since an H is drawn with straight strokes. Half the cap height
    // leaves room for differences in the design while still catching an outline that is upside
    // down.
    for (const auto& el : path->els)
        if (auto* m = std::get_if<geom::LineTo>(&el)) min_y = std::min(min_y, m->p.y);
    EXPECT_LT(min_y, -0.5 * f->cap_height);
    EXPECT_EQ(glyph_outline(*f, g, none), path);  // cached and shared
    EXPECT_TRUE(glyph_outline(*f, 0xFFFF, none)->empty());
    // A glyph the font doesn't have still advances by half an em, for example 500 at 1000 units
    // per em, and its outline is empty.
    EXPECT_EQ(glyph_advance(*f, 0xFFFF, none), f->units_per_em * 0.5);
}

TEST(FontFace, VariableFaceAxesInstancesAndCoords) {
    SharedFace f = builtin("Roboto", "Variable");
    ASSERT_TRUE(f);
    auto wght = find_axis(*f, "wght");
    ASSERT_TRUE(wght);
    EXPECT_EQ(wght->name, "Weight");
    EXPECT_LE(wght->min, 100);
    EXPECT_GE(wght->max, 900);
    ASSERT_TRUE(find_named_instance(*f, "bold"));
    EXPECT_FALSE(find_named_instance(*f, "Nope"));

    // Finds the position of the weight axis, because coordinate lists follow the order of the
    // axes. The loop has no end check and relies on the assertion above that the axis exists.
    std::size_t wi = 0;
    while (f->axes[wi].tag != "wght")
        ++wi;
    model::TextStyle style;
    style.font_style = "Bold";
    EXPECT_EQ(variation_coords(*f, style)[wi], 700);  // from the named instance
    style.font_style = "Black Italic";                // no such instance: the words decide
    EXPECT_EQ(variation_coords(*f, style)[wi], 900);
    // An explicit variation wins over the style name, which still says Black Italic and would give
    // 900.
    style.variations["wght"] = 5000;  // clamped into the axis
    EXPECT_EQ(variation_coords(*f, style)[wi], wght->max);

    std::vector<double> defaults;
    for (const auto& a : f->axes)
        defaults.push_back(a.def);
    // Coordinates at the defaults normalise to an empty list, not to a list of zeros. Away from
    // the defaults the list has one value per axis.
    EXPECT_TRUE(normalize_coords(*f, defaults)->empty());
    auto bold_values = defaults;
    bold_values[wi] = 700;
    NormCoords bold = normalize_coords(*f, bold_values);
    ASSERT_EQ(bold->size(), f->axes.size());
    EXPECT_GT((*bold)[wi], 0);
    // The coordinates reach the advance and the outline.
    std::uint16_t g = face_glyph_for_char(*f, 'H');
    NormCoords regular = normalize_coords(*f, defaults);
    EXPECT_NE(glyph_advance(*f, g, bold), glyph_advance(*f, g, regular));
    // Compares the paths themselves; the pointers would differ even if both outlines were equal.
    EXPECT_NE(*glyph_outline(*f, g, bold), *glyph_outline(*f, g, regular));
}

TEST(FontFace, StaticFaceHasNoCoords) {
    SharedFace f = builtin("Lato", "Bold");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->weight, 700);
    EXPECT_TRUE(variation_coords(*f, model::TextStyle{}).empty());
    EXPECT_TRUE(normalize_coords(*f, {})->empty());
}

TEST(FontFace, FixtureNamesAndFailures) {
    auto plain = fixture_face("nostyle.ttf");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->family, "Fixture Plain");
    auto italic = fixture_face("FixtureSans-BoldItalic.ttf");
    ASSERT_TRUE(italic);
    EXPECT_EQ(italic->style, "Bold Italic");
    EXPECT_TRUE(italic->italic);
    EXPECT_EQ(italic->weight, 700);
    EXPECT_EQ(italic->x_height, 500);
    EXPECT_EQ(italic->cap_height, 700);

    // Sixty-four bytes of 7 form no font header, and passing a family name doesn't make up for
    // that.
    auto junk = FontData::take(std::vector<std::uint8_t>(64, 7));
    EXPECT_FALSE(parse_face(junk, 0, std::string("X"), std::nullopt));
    auto bytes = testing::read_bytes(testing::fixture("FixtureSans-Regular.ttf"));
    EXPECT_FALSE(parse_face(FontData::take(bytes), 1, std::nullopt, std::nullopt));  // no face 1
    // Names passed in replace those of the font. This face must be parsed before the next one for
    // the id comparison below to hold.
    auto a = parse_face(FontData::take(bytes), 0, std::string("Other"), std::string("Wide"));
    auto b = parse_face(FontData::take(bytes), 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)->family, "Other");
    EXPECT_EQ((*a)->style, "Wide");
    EXPECT_LT((*a)->face_id, (*b)->face_id);  // ids grow in parse order
}

TEST(FontFace, AdvanceCacheIsEmptiedWholeAtItsLimit) {
    auto f = fixture_face("FixtureSans-Regular.ttf");
    ASSERT_TRUE(f);
    NormCoords none = normalize_coords(*f, {});
    // Runs up to and including the limit, so the cache ends one entry above it. The size is tested
    // before an entry is added: the next new glyph finds the cache over its limit, empties it and
    // is left as the only entry.
    for (std::uint32_t g = 0; g <= kAdvanceCacheLimit; ++g)
        glyph_advance(*f, static_cast<std::uint16_t>(g), none);
    EXPECT_EQ(f->advance_cache.size(), kAdvanceCacheLimit + 1);
    glyph_advance(*f, static_cast<std::uint16_t>(kAdvanceCacheLimit + 1), none);
    EXPECT_EQ(f->advance_cache.size(), 1u);
    EXPECT_EQ(glyph_advance(*f, 1, none), 510);  // still answers from the font
}

TEST(FontFace, OutlineCacheIsEmptiedWholeAtItsLimit) {
    auto f = fixture_face("FixtureSans-Regular.ttf");
    ASSERT_TRUE(f);
    NormCoords none = normalize_coords(*f, {});
    // Kept until the end of the test. While it holds the old path, a newly built one can't get the
    // same address, which makes the pointer comparison after the emptying reliable.
    auto a = glyph_outline(*f, 1, none);
    EXPECT_EQ(a->els.size(), 6u);  // move, four lines back to the start, close
    // Glyph 1 is already cached, so starting at 2 and ending at the limit plus one again gives
    // limit plus one entries. Asking for glyph 1 afterwards is a hit, adds nothing and so empties
    // nothing.
    for (std::uint32_t g = 2; g <= kOutlineCacheLimit + 1; ++g)
        glyph_outline(*f, static_cast<std::uint16_t>(g), none);
    EXPECT_EQ(f->outline_cache.size(), kOutlineCacheLimit + 1);
    EXPECT_EQ(glyph_outline(*f, 1, none), a);  // still the cached path
    glyph_outline(*f, static_cast<std::uint16_t>(kOutlineCacheLimit + 2), none);
    EXPECT_EQ(f->outline_cache.size(), 1u);
    EXPECT_NE(glyph_outline(*f, 1, none), a);
    EXPECT_EQ(*glyph_outline(*f, 1, none), *a);
}

// Every font of a face answers characters from a memo in front of the character map: its answers, found or
// not, at any coordinates and from threads asking at once, are the map's own, and shaping gives the same
// glyphs and positions as a font of HarfBuzz's own.
TEST(FontFace, CharacterLookupsAnswerAsTheFontsOwnMap) {
    struct Case {
        const char* family;
        const char* style;
    } cases[] = {{"BIZ UDPGothic", "Regular"}, {"Roboto", "Variable"}};
    // Far more characters than the memo has slots, so that many share one; absent ones and non-characters.
    std::vector<hb_codepoint_t> chars;
    // Steps of 3 over a range of 6000 give 2000 ideographs; the loop below adds 768 characters
    // from the start of Unicode.
    for (hb_codepoint_t c = 0x4E00; c < 0x4E00 + 6000; c += 3)
        chars.push_back(c);
    for (hb_codepoint_t c = 0; c < 0x300; ++c)
        chars.push_back(c);
    for (hb_codepoint_t c : {0x10FFFFu, 0x110000u, 0xFFFFFFFFu, 0xD800u, 0x1F600u})
        chars.push_back(c);
    for (const Case& k : cases) {
        SharedFace f = builtin(k.family, k.style);
        ASSERT_TRUE(f);
        // The reference font shares the face's data but not its memo, so its answers come straight
        // from HarfBuzz. They are stored in the order of chars, which lets the check compare by
        // index.
        hb_font_t* own = hb_font_create(f->hb_face);
        std::vector<std::pair<bool, hb_codepoint_t>> expected;
        for (hb_codepoint_t c : chars) {
            hb_codepoint_t g = 0;
            const bool found = hb_font_get_nominal_glyph(own, c, &g);
            expected.emplace_back(found, g);
        }
        // Weight goes to its maximum and other axes stay at their defaults. A face without axes
        // gives an empty list, so its second font stands at the defaults too.
        std::vector<double> values;
        for (const auto& a : f->axes)
            values.push_back(a.tag == "wght" ? a.max : a.def);
        hb_font_t* at_coords = instance_font(*f, normalize_coords(*f, values));
        // Counts mismatches instead of reporting each one, so thousands of lookups end in one
        // expectation and each thread can hand back a plain number.
        auto check = [&](hb_font_t* font, std::size_t from, std::size_t step) {
            int wrong = 0;
            for (std::size_t pass = 0; pass < 2; ++pass)  // the second from the memo where it kept them
                for (std::size_t i = from; i < chars.size(); i += step) {
                    hb_codepoint_t g = 0;
                    const bool found = hb_font_get_nominal_glyph(font, chars[i], &g);
                    wrong += found != expected[i].first || g != expected[i].second ? 1 : 0;
                }
            return wrong;
        };
        EXPECT_EQ(check(f->hb_font, 0, 1), 0) << k.family;
        EXPECT_EQ(check(at_coords, 0, 1), 0) << k.family;
        int wrong[4] = {};
        std::vector<std::thread> threads;
        // Threads 0 and 2 ask at_coords for the even positions, threads 1 and 3 ask the face's own
        // font for the odd ones. Each pair thus wants nearly the same characters of one font at
        // the same time. Every thread writes its own slot of wrong, read only after the joins.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] { wrong[t] = check(t % 2 ? f->hb_font : at_coords, t, 2); });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(wrong[0] + wrong[1] + wrong[2] + wrong[3], 0) << k.family;

        auto shaped = [&](hb_font_t* font) {
            hb_buffer_t* buf = hb_buffer_create();
            // Mixes Japanese, Latin with an ff pair and the single character U+FB03, so several
            // scripts and possible ligatures go through the lookup.
            hb_buffer_add_utf8(buf, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Hefty office, \xEF\xAC\x83!", -1, 0,
                               -1);
            hb_buffer_guess_segment_properties(buf);
            hb_shape(font, buf, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            std::vector<std::array<std::int64_t, 5>> out;
            // After shaping, codepoint holds the glyph number. The values are copied out because
            // both arrays belong to the buffer, which is destroyed next.
            for (unsigned i = 0; i < n; ++i)
                out.push_back(
                    {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
            hb_buffer_destroy(buf);
            return out;
        };
        EXPECT_EQ(shaped(f->hb_font), shaped(own)) << k.family;
        if (!f->axes.empty()) {
            hb_font_t* own_at_coords = hb_font_create(f->hb_face);
            const NormCoords coords = normalize_coords(*f, values);
            // HarfBuzz takes normalised coordinates as plain ints, so the values are copied into a
            // list of that type.
            std::vector<int> c(coords->begin(), coords->end());
            hb_font_set_var_coords_normalized(own_at_coords, c.data(), static_cast<unsigned>(c.size()));
            EXPECT_EQ(shaped(at_coords), shaped(own_at_coords)) << k.family;
            EXPECT_NE(shaped(at_coords), shaped(own)) << k.family;  // the coordinates reach the shaping
            hb_font_destroy(own_at_coords);
        }
        // Releases the font handed out for the coordinates, once no thread uses it. The face's own
        // hb_font is not released here, since it belongs to the face.
        hb_font_destroy(at_coords);
        hb_font_destroy(own);
    }
}

}  // namespace
}  // namespace brendosta::text
