// The font family popup: recent families, the rows a query gives, keyboard highlight, scrolling and
// Enter, and the drawn picker's rows (only those in view) and check mark.
#include <gtest/gtest.h>

#include "ui/panels/font_picker/font_picker_draw.h"
#include "ui/panels/font_picker/font_picker_model.h"
#include "ui/panels/font_picker/font_previews.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

// Flattens rows into strings, marking headings with "# ", so one list comparison checks order,
// text and kind together.
std::vector<std::string> texts(const std::vector<FontRow>& rows) {
    std::vector<std::string> out;
    for (const FontRow& r : rows)
        out.push_back(r.heading ? "# " + r.text : r.text);
    return out;
}

// The order counts: expected lists and row numbers in the tests follow it. NotoRobotic has "robo"
// in the middle, which tells a match anywhere from a match at the start.
const std::vector<std::string> kFamilies = {"Arial",  "Inter",       "Inter Display",
                                            "Roboto", "Roboto Mono", "NotoRobotic"};

TEST(RecentFonts, CaseFoldedNewestSpellingFirstAtMostEight) {
    ui_support::WidgetMemory m;
    remember_recent_font(m, "Inter");
    remember_recent_font(m, "Arial");
    // Equal to the first entry apart from case, so it replaces that entry and moves to the front
    // instead of becoming a third.
    remember_recent_font(m, "INTER");
    EXPECT_EQ(recent_fonts(m), (std::vector<std::string>{"INTER", "Arial"}));
    // Eight new names fill the list exactly, newest first, from F7 down to F0.
    for (int i = 0; i < 8; ++i)
        remember_recent_font(m, "F" + std::to_string(i));
    const auto list = recent_fonts(m);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), "F7");
    EXPECT_EQ(list.back(), "F0");  // Arial and INTER pushed out
}

TEST(FontRows, QueryRecentsAndHeadings) {
    EXPECT_EQ(font_query("  ROBO  "), "robo");
    // Inter is recent but does not contain "robo": once something is typed, recent families get no
    // rows of their own.
    EXPECT_EQ(texts(font_rows(kFamilies, font_query("  ROBO  "), std::vector<std::string>{"Inter"})),
              (std::vector<std::string>{"Roboto", "Roboto Mono", "NotoRobotic"}));
    // "roboto" matches the installed Roboto and keeps its remembered spelling, while Gone Sans is
    // not installed and must not appear.
    const std::vector<std::string> recent{"roboto", "Gone Sans"};
    EXPECT_EQ(texts(font_rows(kFamilies, "", recent)),
              (std::vector<std::string>{"# Recent", "roboto", "# All fonts", "Arial", "Inter",
                                        "Inter Display", "Roboto", "Roboto Mono", "NotoRobotic"}));
    // The one recent family is not installed, so both headings go and the row count equals the
    // family count.
    EXPECT_EQ(font_rows(kFamilies, "", std::vector<std::string>{"Gone Sans"}).size(), kFamilies.size());
    EXPECT_TRUE(font_rows(kFamilies, "zzz", {}).empty());
}

TEST(FontRows, HighlightScrollAndEnter) {
    // Rows: 0 "Recent", 1 Roboto, 2 "All fonts", 3 Arial, 4 Inter, 5 Inter Display, 6 Roboto, 7
    // Roboto Mono, 8 NotoRobotic.
    const auto rows = font_rows(kFamilies, "", std::vector<std::string>{"Roboto"});
    // Down from nothing: the row after the current family's last row.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::string("inter"), 1), 5u);
    // Not listed: the first font row; Up at the first font row stays.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::string("Nope"), 1), 1u);
    EXPECT_EQ(move_font_highlight(rows, 1, std::nullopt, -1), 1u);
    // Headings are skipped.
    EXPECT_EQ(move_font_highlight(rows, 1, std::nullopt, 1), 3u);
    // With neither a highlight nor a current family, Up enters the list from the bottom.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::nullopt, -1), rows.size() - 1);
    // Fifty steps run out after five, and the highlight stays on the last row.
    EXPECT_EQ(move_font_highlight(rows, 3, std::nullopt, 50), rows.size() - 1);

    // Three cases: a row above the view scrolls to its top, a row below it scrolls until its
    // bottom edge shows, and row 5, at 130 to 156 inside 50 to 430, leaves the offset alone.
    EXPECT_EQ(font_list_offset(0, 26, 100, 380), 0);
    EXPECT_EQ(font_list_offset(20, 26, 0, 380), 20 * 26 + 26 - 380);
    EXPECT_EQ(font_list_offset(5, 26, 50, 380), 50);

    EXPECT_EQ(font_enter_pick(rows, std::nullopt), "Roboto");
    EXPECT_EQ(font_enter_pick(rows, 4), "Inter");
    // Row 0 is the "Recent" heading, so Enter falls back to the first font row.
    EXPECT_EQ(font_enter_pick(rows, 0), "Roboto");
    EXPECT_EQ(font_enter_pick(std::vector<FontRow>{}, std::nullopt), std::nullopt);
}

TEST(FontPickerDrawn, OnlyRowsInViewCheckMarkAndKeys) {
    testing::HeadlessUi h(400, 700);
    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i)
        many.push_back("Family " + std::to_string(i));
    many.push_back("inter");
    many.push_back("Inter Display");
    FontPickerResult res;
    // Draws one picker frame with Inter as the current family, which the list spells "inter"; res
    // holds the latest frame's result.
    const auto frame = [&](bool opened) {
        h.frame([&](ui_support::Ui& ui) { res = font_picker(ui, many, 240, std::string("Inter"), opened); });
    };
    // just_opened is true in the first frame only, as for a popup that then stays open.
    frame(true);
    frame(false);
    std::size_t rows = 0;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text.starts_with("Family ")) ++rows;
    // 380 / 26 is about 14.6, so around 15 rows fit; the bounds leave slack for rows that are
    // partly in view.
    EXPECT_GT(rows, 10u);
    EXPECT_LT(rows, 20u);  // 380 points of 26-point rows, not 502

    h.type("inter");
    frame(false);
    frame(false);
    std::vector<std::string> shown;
    // Looking for "nter" finds the families whichever case their first letter has.
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text.find("nter") != std::string::npos) shown.push_back(s->text);
    // The search box's text, then the two rows.
    EXPECT_EQ(shown, (std::vector<std::string>{"inter", "inter", "Inter Display"}));
    // Down from nothing: the row after the current family's ("inter", case ignored).
    h.key("Down");
    frame(false);
    EXPECT_EQ(res.highlighted, "Inter Display");
    h.key("Up");
    frame(false);
    EXPECT_EQ(res.highlighted, "inter");
    // No family contains "zz", so the list runs empty and its message must be drawn.
    h.type("zz");
    frame(false);
    frame(false);
    bool none = false;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        none = none || s->text == "No fonts match";
    EXPECT_TRUE(none);
}

TEST(FontPreviews, KeyCacheBudgetAndPlacement) {
    model::TextStyle style;
    const auto key = font_preview_key(style, "Ag", 1);
    EXPECT_NE(font_preview_key(style, "Ag", 2), key);  // another display scale
    model::TextStyle filled = style;
    filled.fills = std::vector<model::Paint>{};
    EXPECT_EQ(font_preview_key(filled, "Ag", 1), key);  // fills do not take part
    model::TextStyle heavier = style;
    heavier.variations["wght"] = 700;
    EXPECT_NE(font_preview_key(heavier, "Ag", 1), key);

    FontPreviewCache cache;
    int renders = 0, repaints = 0;
    PreviewServices services;
    // Fake services count their calls, so budget and cache are tested without fonts or a window.
    // The buffer is 4 × 2 pixels of 4 bytes, 32 in all.
    services.render = [&](const model::TextStyle&, std::string_view, float) {
        ++renders;
        return std::optional<PreviewPixels>(PreviewPixels{4, 2, std::vector<std::uint8_t>(32, 255)});
    };
    services.upload = [](const PreviewPixels&) { return std::optional<std::uint64_t>(7); };
    services.request_repaint = [&] { ++repaints; };
    int budget = kPreviewsPerFrame, made = 0;
    // Five different texts on a budget of two: two are rendered, and the other three each ask for
    // a repaint.
    for (int i = 0; i < 5; ++i)
        if (font_preview_image(cache, style, "Font " + std::to_string(i), 1, budget, services)) ++made;
    EXPECT_EQ(made, 2);
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(repaints, 3);
    // With no budget left a cached text still gets its image; "Font 0" was the first one rendered.
    budget = 0;
    EXPECT_EQ(font_preview_image(cache, style, "Font 0", 1, budget, services), (PreviewImage{7, 4, 2}));
    // 2001 held: storing one more empties the cache first.
    for (std::uint64_t k = 0; cache.size() <= kMaxFontPreviews; ++k)
        cache.store(k + 100, std::nullopt);
    cache.store(99, PreviewImage{1, 1, 1});
    EXPECT_EQ(cache.size(), 1u);

    // 200 × 40 pixels at 2 pixels a point: 100 × 20 points, cut to 60 wide at the right and 10 high in
    // the middle.
    const PreviewPlacement p = preview_placement({1, 200, 40}, 2, 10, 50, 60, 10);
    EXPECT_FLOAT_EQ(p.width, 60);
    EXPECT_FLOAT_EQ(p.u1, 0.6f);
    EXPECT_FLOAT_EQ(p.v0, 0.25f);
    EXPECT_FLOAT_EQ(p.v1, 0.75f);
    EXPECT_FLOAT_EQ(p.y0, 45);
    // A negative width limit shows nothing.
    EXPECT_EQ(preview_placement({1, 200, 40}, 2, 10, 50, -5, 10).width, 0);
    // Above the limit the limit holds; below 6 the floor does.
    EXPECT_EQ(sample_font_size(72, 16), 16);
    EXPECT_EQ(sample_font_size(4, 16), 6);
}

TEST(FontPreviews, RendersOnAThrowAwayDocument) {
    const auto pixels = render_font_preview(model::default_text_style(), "Ag", 2);
    ASSERT_TRUE(pixels);
    EXPECT_GT(pixels->width, 0u);
    EXPECT_LE(pixels->width, 800u);  // at most 400 points at 2 pixels each
    EXPECT_EQ(pixels->rgba.size(), std::size_t{pixels->width} * pixels->height * 4);
    // One non-zero byte is enough to show that something was painted.
    EXPECT_TRUE(std::any_of(pixels->rgba.begin(), pixels->rgba.end(), [](std::uint8_t b) { return b != 0; }));
    // An unknown family must give no style rather than one that previews a fallback font under its
    // name.
    EXPECT_FALSE(family_name_preview_style("No Such Family Anywhere", 13));
}

}  // namespace
}  // namespace brendosta::ui
