/*
 * Builds interface font sets from the program's own faces and from fake installed ones, then
 * checks the order of the keys in the set's families and the text drawn with them. FakeInstalled
 * supplies the sources and records the covering lookups, so a test can tell what was added and
 * also what was asked for. The later tests install a set in a galley cache and look at the glyphs
 * that come out. The last two shape text apart from the cache with shape_galley_text and hand it
 * over with adopt_shaped_galley.
 */
#include "ui/style/interface_fonts.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "text/font_queries.h"
#include "text/layout_cache_hook.h"
#include "ui-support/galley.h"
#include "ui-support/galley_shaping.h"

namespace brendosta::ui {
namespace {

// The program's own faces as they are, and fake installed ones: "Noto Sans Arabic" (really the built-in
// Arabic face) for Arabic and "DejaVu Sans" (really Liberation Sans) for what it covers.
struct FakeInstalled {
    // Only the built-in source stays the default one; the constructor replaces the other four, so
    // the results do not depend on the fonts of the machine.
    UiFontSources sources = default_ui_font_sources();
    std::vector<std::pair<std::string, char32_t>> asked;
    FakeInstalled() {
        sources.installed = [](std::string_view, std::string_view) -> std::optional<text::SharedFace> {
            return std::nullopt;
        };
        // The function keeps a pointer to this object: a copied FakeInstalled would go on
        // recording into the list of the original.
        sources.installed_covering = [this](std::string_view family,
                                            char32_t c) -> std::optional<text::SharedFace> {
            asked.emplace_back(std::string(family), c);
            std::optional<text::SharedFace> f;
            if (family == "Noto Sans Arabic") f = text::resolve_font("Noto Sans Arabic", "Regular");
            if (family == "DejaVu Sans") f = text::resolve_font("Liberation Sans", "Regular");
            // Coverage is tested on the real face behind the fake name, so a lookup fails for
            // characters which that face lacks, even when the family is known.
            if (f && *f && text::face_covers_char(**f, c)) return f;
            return std::nullopt;
        };
        // With nothing counted as covered, the probes reach the installed faces; tests about
        // coverage put another function here.
        sources.standard_covers = [](std::string_view, char32_t) { return false; };
        sources.face_for_char = [](char32_t,
                                   const std::vector<std::string>&) -> std::optional<text::SharedFace> {
            return std::nullopt;
        };
    }
};

// Gives -1 for a missing key, so a check for at least 1 demands that the key is present and also
// that it is not the first.
std::ptrdiff_t position(const std::vector<std::string>& list, std::string_view key) {
    auto it = std::find(list.begin(), list.end(), key);
    return it == list.end() ? -1 : it - list.begin();
}

// Position of the last key of an installed face, or -1 without one. A key placed after it comes
// after all the installed faces.
std::ptrdiff_t last_system(const std::vector<std::string>& list) {
    std::ptrdiff_t last = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].starts_with("system-")) last = static_cast<std::ptrdiff_t>(i);
    return last;
}

TEST(UiFonts, FamiliesOfTheBuiltInFaces) {
    FakeInstalled fake;
    const ui_support::UiFontSet set = build_ui_font_set(false, 0, "en", fake.sources);
    EXPECT_TRUE(fake.asked.empty());  // installed fonts are not read
    ASSERT_FALSE(set.proportional.empty());
    EXPECT_EQ(set.proportional.front(), "inter");
    EXPECT_EQ(set.semibold.front(), "inter-semibold");
    EXPECT_EQ(set.semibold[1], "inter");
    // No Archivo anywhere: "brand" is the semibold pair and never gets fallbacks.
    EXPECT_EQ(set.brand, (std::vector<std::string>{"inter-semibold", "inter"}));
    for (const std::string& key : set.proportional)
        EXPECT_FALSE(key.starts_with("system-")) << key;
    // Only faces the program carries: Georgian, Arabic and BIZ UDPGothic, not the absent CJK face.
    EXPECT_GE(position(set.proportional, "builtin-Noto Sans Georgian-Regular"), 1);
    EXPECT_GE(position(set.proportional, "builtin-Noto Sans Arabic-Regular"), 1);
    EXPECT_GE(position(set.proportional, "builtin-BIZ UDPGothic-Regular"), 1);
    EXPECT_EQ(position(set.proportional, "builtin-Noto Sans CJK SC-Regular"), -1);
    // The semibold list has its own face in front of the regular one, hence one key more than the
    // proportional list.
    EXPECT_EQ(set.semibold.size(), set.proportional.size() + 1);
}

TEST(UiFonts, ChinesePutsTheJapaneseFaceAfterTheInstalledOnes) {
    FakeInstalled zh;
    const ui_support::UiFontSet chinese = build_ui_font_set(true, 0, "zh-Hans", zh.sources);
    const std::ptrdiff_t biz_zh = position(chinese.proportional, "builtin-BIZ UDPGothic-Regular");
    ASSERT_GE(last_system(chinese.proportional), 0);
    EXPECT_GT(biz_zh, last_system(chinese.proportional));
    // Not only behind the installed faces but the very last key: in a list of n keys its position
    // is n - 1.
    EXPECT_EQ(biz_zh, static_cast<std::ptrdiff_t>(chinese.proportional.size()) - 1);

    FakeInstalled ja;
    const ui_support::UiFontSet japanese = build_ui_font_set(true, 0, "ja", ja.sources);
    const std::ptrdiff_t biz_ja = position(japanese.proportional, "builtin-BIZ UDPGothic-Regular");
    ASSERT_GE(biz_ja, 0);
    // This also shows that an installed face was added: without one last_system gives -1, and no
    // position from 0 up is below that.
    EXPECT_LT(biz_ja, last_system(japanese.proportional));
}

TEST(UiFonts, OneInstalledFaceCoveringSeveralProbesIsAddedOnce) {
    FakeInstalled fake;
    auto liberation = text::resolve_font("Liberation Sans", "Regular");
    ASSERT_TRUE(liberation && *liberation);
    // The test means something only if one face covers both arrows, so that is made sure of first.
    // This is the face the fake hands out as "DejaVu Sans".
    ASSERT_TRUE(text::face_covers_char(**liberation, U'\u2190'));
    ASSERT_TRUE(text::face_covers_char(**liberation, U'\u2192'));
    const ui_support::UiFontSet set = build_ui_font_set(true, 0, "en", fake.sources);
    // The key is made from the names of the face found, not from the family asked for: what a
    // lookup of "DejaVu Sans" brings is listed under the family and style of the Liberation face.
    const std::string key = "system-" + (*liberation)->family + "-" + (*liberation)->style;
    EXPECT_EQ(std::count(set.proportional.begin(), set.proportional.end(), key), 1);
    EXPECT_EQ(std::count(set.semibold.begin(), set.semibold.end(), key), 1);
    EXPECT_EQ(std::count(set.brand.begin(), set.brand.end(), key), 0);
    // Once the left arrow picked the face, the right arrow is not looked up.
    const auto right = std::count_if(fake.asked.begin(), fake.asked.end(),
                                     [](const auto& a) { return a.second == U'\u2192'; });
    EXPECT_EQ(right, 0);
    // The Arabic probes find the Arabic face once: U+FE91 is covered by the face U+0628 picked.
    const auto arabic_key =
        std::count_if(set.proportional.begin(), set.proportional.end(),
                      [](const std::string& k) { return k.starts_with("system-Noto Sans Arabic"); });
    EXPECT_EQ(arabic_key, 1);
    // A probe the standard faces cover adds nothing.
    FakeInstalled covered;
    covered.sources.standard_covers = [](std::string_view, char32_t) { return true; };
    const ui_support::UiFontSet none = build_ui_font_set(true, 0, "en", covered.sources);
    EXPECT_EQ(last_system(none.proportional), -1);
    // Coverage is asked about before the installed faces are, so here no lookup happens at all.
    EXPECT_TRUE(covered.asked.empty());
}

TEST(UiFonts, GeorgianIsCarriedSoNoInstalledFaceIsAskedForIt) {
    EXPECT_TRUE(ui_fonts_have_glyph("ka", U'\u10D0'));
    EXPECT_TRUE(ui_fonts_have_glyph("en", U'\u10E8'));
    FakeInstalled fake;
    // The real coverage check is put back, because the fake one reports every character as
    // missing, Georgian included, and could not show that the carried face makes a lookup
    // unnecessary.
    fake.sources.standard_covers = default_ui_font_sources().standard_covers;
    const ui_support::UiFontSet set = build_ui_font_set(true, 0, "ka", fake.sources);
    EXPECT_GE(position(set.proportional, "builtin-Noto Sans Georgian-Regular"), 1);
    for (const auto& [family, c] : fake.asked)
        EXPECT_NE(c, U'\u10D0') << family;
}

TEST(UiFonts, AnArchivoFromAnotherFamilyIsRefused) {
    FakeInstalled fake;
    // Answers with an Inter face whatever is asked, as a font database may do. The family of the
    // face returned decides, not the one requested, so no "archivo" key appears.
    fake.sources.installed = [](std::string_view, std::string_view) {
        return text::resolve_font("Inter", "Bold");
    };
    EXPECT_FALSE(build_ui_font_set(true, 0, "en", fake.sources).has("archivo"));
    fake.sources.installed = [](std::string_view, std::string_view) -> std::optional<text::SharedFace> {
        auto f = text::resolve_font("Inter", "Bold");
        // The same bytes and index, parsed under the names Archivo and SemiBold: the family now
        // matches and the face is taken.
        auto renamed = text::parse_face((*f)->data, (*f)->index, "Archivo", "SemiBold");
        if (!renamed) return std::nullopt;
        return text::SharedFace(*renamed);
    };
    const ui_support::UiFontSet set = build_ui_font_set(true, 0, "en", fake.sources);
    ASSERT_FALSE(set.brand.empty());
    EXPECT_EQ(set.brand.front(), "archivo");
    // The brand face stays out of the proportional list, so ordinary interface text is not set in
    // it.
    EXPECT_EQ(position(set.proportional, "archivo"), -1);
    EXPECT_FALSE(build_ui_font_set(false, 0, "en", fake.sources).has("archivo"));  // installed fonts off
}

// Looks only at the first glyph, so the text should be one that a single face can set. An empty
// string stands for no layout, no glyphs or a glyph without a face.
std::string face_of_first_glyph(ui_support::GalleyCache& galleys, std::string_view text) {
    const ui_support::SharedGalley g = galleys.get(text, 12, {}, 0, 1);
    if (!g->layout || g->layout->glyphs.empty() || !g->layout->glyphs.front().face()) return "";
    return g->layout->glyphs.front().face()->family;
}

TEST(UiFonts, TheGalleysDrawWithTheInstalledSet) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache galleys(atlas, 64, none);
    FakeInstalled fake;
    install_ui_fonts(galleys, false, 0, "en", fake.sources);
    EXPECT_EQ(face_of_first_glyph(galleys, "\u0628\u0627\u0628"), "Noto Sans Arabic");
    EXPECT_EQ(face_of_first_glyph(galleys, "Layer"), "Inter");
    // A set without the Arabic face: the same text no longer finds it, and the cache was emptied.
    auto inter_only = std::make_shared<ui_support::UiFontSet>();
    inter_only->add("inter", *text::resolve_font("Inter", "Regular"));
    inter_only->proportional = {"inter"};
    galleys.install_fonts(inter_only);
    EXPECT_EQ(galleys.size(), 0u);
    // Inter is the only face left in the set, so the Arabic text is set in it.
    EXPECT_EQ(face_of_first_glyph(galleys, "\u0628\u0627\u0628"), "Inter");
}

// Spans of a galley are set in the set's semibold faces and drawn in their own colour; the rest keeps
// the family's faces and the text's colour.
TEST(UiFonts, SpansTakeTheSemiboldFacesAndTheirOwnColour) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache galleys(atlas, 64, none);
    FakeInstalled fake;
    install_ui_fonts(galleys, false, 0, "en", fake.sources);
    const ui_support::Colour accent{0, 135, 95, 255};
    ui_support::GalleyKey key{"hi @Ann ok", ui_support::FontFamily::proportional, 12, {}, 0, 1, {}};
    const ui_support::SharedGalley plain = galleys.get(key);
    // Offsets 3 up to but not including 7 are "@Ann" in "hi @Ann ok".
    key.spans = {{3, 7, accent}};
    const ui_support::SharedGalley marked = galleys.get(key);
    ASSERT_NE(plain, marked);  // the spans are part of the key
    EXPECT_GT(marked->width, plain->width);
    // Galley glyphs and layout glyphs run in parallel; the loop reads both lists at the same index
    // and needs equal lengths.
    ASSERT_EQ(marked->glyphs.size(), marked->layout->glyphs.size());
    for (std::size_t i = 0; i < marked->glyphs.size(); ++i) {
        const bool inside = marked->glyphs[i].cluster_start >= 3 && marked->glyphs[i].cluster_start < 7;
        const text::FontFace* face = marked->layout->glyphs[i].face();
        ASSERT_NE(face, nullptr);
        // The comparison works in both directions: a regular glyph inside the span fails, and so
        // does a semibold one outside it. A weight of 400 is the regular one.
        EXPECT_EQ(face->weight > 400, inside) << i;
        EXPECT_EQ(marked->glyphs[i].tinted, inside) << i;
        if (inside) EXPECT_EQ(marked->glyphs[i].tint, accent);
    }
}

// Compares two galleys field by field and without any tolerance, since both should come from the
// same computation. The texture coordinates and page are included, so the two atlases must have
// been filled in the same way for this to hold.
void expect_same_galley(const ui_support::Galley& got, const ui_support::Galley& want) {
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.rows, want.rows);
    // The loop below indexes both lists by one count, so different lengths have to stop it. The
    // assertion leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
    for (std::size_t i = 0; i < got.glyphs.size(); ++i) {
        const ui_support::GalleyGlyph& a = got.glyphs[i];
        const ui_support::GalleyGlyph& b = want.glyphs[i];
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.u0 == b.u0 &&
                    a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1 && a.page == b.page &&
                    a.colour == b.colour && a.tinted == b.tinted && a.tint == b.tint &&
                    a.cluster_start == b.cluster_start && a.cluster_end == b.cluster_end &&
                    a.pen_x0 == b.pen_x0 && a.pen_x1 == b.pen_x1 && a.rtl == b.rtl)
            << "glyph " << i;
    }
    ASSERT_TRUE(got.layout && want.layout);
    ASSERT_EQ(got.layout->glyphs.size(), want.layout->glyphs.size());
    for (std::size_t i = 0; i < got.layout->glyphs.size(); ++i) {
        const text::LayoutGlyph& a = got.layout->glyphs[i];
        const text::LayoutGlyph& b = want.layout->glyphs[i];
        // The faces are compared as pointers: equal fonts from separately loaded faces would not
        // pass, so both galleys have to be built from the same set.
        EXPECT_TRUE(a.glyph_id == b.glyph_id && a.x == b.x && a.y == b.y && a.advance == b.advance &&
                    a.face() == b.face())
            << "layout glyph " << i;
    }
    EXPECT_EQ(got.layout->lines.size(), want.layout->lines.size());
    EXPECT_EQ(got.layout->width, want.layout->width);
}

// A text shaped on another thread and placed by the cache is the galley the cache builds itself, in any
// colour and scale; the cache keeps the layout it was given.
TEST(UiFonts, AGalleyShapedOnAnotherThreadIsTheOneTheCacheBuilds) {
    ui_support::GlyphHooks none;
    FakeInstalled fake;
    const ui_support::Colour ink{20, 30, 40, 255};
    // The texts vary what shaping has to deal with: letter groups that may join into ligatures,
    // mixed directions, a wrap width, a span with its own colour, and no text at all.
    const std::vector<ui_support::GalleyKey> keys = {
        {.text = "photo1.png", .family = ui_support::FontFamily::proportional, .size = 11},
        {.text = "office ffi (v2) #4.fig", .family = ui_support::FontFamily::proportional, .size = 11},
        // Right to left, in the Arabic face.
        {.text = "\u0628\u0627\u0628 12.png", .family = ui_support::FontFamily::proportional, .size = 11},
        {.text = "Adding to Brand",
         .family = ui_support::FontFamily::semibold,
         .size = 13,
         .wrap_width = 480},
        {"hi @Ann ok", ui_support::FontFamily::proportional, 12, {}, 0, 1, {{3, 7, {0, 135, 95, 255}}}},
        {.text = "", .family = ui_support::FontFamily::proportional, .size = 11},
    };
    // The interface's set, and one unlike the text module's own choice of faces.
    auto liberation = std::make_shared<ui_support::UiFontSet>();
    liberation->add("liberation", *text::resolve_font("Liberation Sans", "Regular"));
    liberation->add("liberation bold", *text::resolve_font("Liberation Sans", "Bold"));
    liberation->proportional = {"liberation"};
    liberation->semibold = {"liberation bold"};
    for (const bool interface_set : {true, false})
        for (const float ppp : {1.0f, 2.0f})
            for (const ui_support::GalleyKey& key : keys) {
                SCOPED_TRACE(key.text + " at " + std::to_string(ppp) +
                             (interface_set ? "" : " in Liberation"));
                // Fresh atlases and caches for every combination: both sides start empty and place
                // the same glyphs, which makes their atlas coordinates comparable.
                ui_support::GlyphAtlas atlas(none), own_atlas(none);
                ui_support::GalleyCache galleys(atlas, 64, none), own(own_atlas, 64, none);
                if (interface_set)
                    install_ui_fonts(galleys, false, 0, "en", fake.sources);
                else
                    galleys.install_fonts(liberation);
                // The second cache takes over the set of the first instead of building one, so
                // that the faces in both layouts are the same objects.
                own.install_fonts(galleys.fonts());
                ui_support::ShapedGalleyText shaped;
                // Joined at once: what matters is that the shaping runs on another thread, not
                // that it overlaps other work. The join also completes the write to `shaped`
                // before it is read here.
                std::thread([&] { shaped = ui_support::shape_galley_text(key, galleys.fonts()); }).join();
                // The shaping knew neither `ink` nor `ppp`; they come in only now, so one shaped
                // text can serve any colour and scale.
                ui_support::adopt_shaped_galley(galleys, shaped, ink, ppp);
                ASSERT_EQ(galleys.size(), 1u);
                ui_support::GalleyKey drawn = key;
                // Colour and scale must be those given when the text was handed over. They belong
                // to the key, and with other values the cache would look for a different galley.
                drawn.colour = ink;
                drawn.ppp = ppp;
                const ui_support::SharedGalley placed = galleys.get(drawn);
                // The same layout object, not merely an equal one, shows that the cache kept what
                // it was given and did not shape the text itself.
                EXPECT_EQ(placed->layout, shaped.layout) << "shaped again";
                expect_same_galley(*placed, *own.get(drawn));
            }
}

// A shaped text is put in only under the fonts it was shaped with, and never over a galley kept already.
TEST(UiFonts, AShapedTextIsRefusedOnceTheFontsChanged) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache galleys(atlas, 64, none);
    FakeInstalled fake;
    install_ui_fonts(galleys, false, 0, "en", fake.sources);
    const ui_support::GalleyKey key{
        .text = "photo1.png", .family = ui_support::FontFamily::proportional, .size = 11};
    const ui_support::ShapedGalleyText shaped = ui_support::shape_galley_text(key, galleys.fonts());

    // Fills the key before the shaped text is offered. The second get must return this same
    // object, which shows that it was not replaced.
    const ui_support::SharedGalley held = galleys.get(key);
    ui_support::adopt_shaped_galley(galleys, shaped, key.colour, key.ppp);
    EXPECT_EQ(galleys.get(key), held);

    // Installing empties the cache, so a size of 0 after the hand-over means that the text was
    // refused. Equal faces are not enough; the set itself has to be the one used for shaping.
    install_ui_fonts(galleys, false, 0, "en", fake.sources);  // another set of the same faces
    ui_support::adopt_shaped_galley(galleys, shaped, key.colour, key.ppp);
    EXPECT_EQ(galleys.size(), 0u) << "shaped under the fonts before";

    const ui_support::ShapedGalleyText again = ui_support::shape_galley_text(key, galleys.fonts());
    // The galley cache keeps its font set here. Clearing the layout cache is enough by itself to
    // make `again` out of date.
    text::clear_layout_cache();  // the text module's fonts changed meanwhile
    ui_support::adopt_shaped_galley(galleys, again, key.colour, key.ppp);
    EXPECT_EQ(galleys.size(), 0u) << "shaped before the text module's fonts changed";
    // Shaped after the clearing and under the current set, the same key is accepted, so the
    // refusals above were due to the fonts and not to the key.
    ui_support::adopt_shaped_galley(galleys, ui_support::shape_galley_text(key, galleys.fonts()), key.colour,
                                    key.ppp);
    EXPECT_EQ(galleys.size(), 1u);
}

}  // namespace
}  // namespace brendosta::ui
