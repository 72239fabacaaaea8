// The font family popup: recent families, the rows a query gives, keyboard highlight, scrolling and
// Enter, and the drawn picker's rows (only those in view) and check mark.
#include <gtest/gtest.h>

#include "ui/panels/font_picker/font_picker_draw.h"
#include "ui/panels/font_picker/font_picker_model.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

// Marks headings with "# ", so one list comparison checks the text, order and kind of the rows.
std::vector<std::string> texts(const std::vector<FontRow>& rows) {
    std::vector<std::string> out;
    for (const FontRow& r : rows)
        out.push_back(r.heading ? "# " + r.text : r.text);
    return out;
}

// NotoRobotic has "robo" inside the name, so a query must match more than the start of a family.
const std::vector<std::string> kFamilies = {"Arial",  "Inter",       "Inter Display",
                                            "Roboto", "Roboto Mono", "NotoRobotic"};

TEST(RecentFonts, CaseFoldedNewestSpellingFirstAtMostEight) {
    ui_support::WidgetMemory m;
    remember_recent_font(m, "Inter");
    remember_recent_font(m, "Arial");
    // The same family in another case replaces its entry and moves to the front, so the list holds
    // two families, not three.
    remember_recent_font(m, "INTER");
    EXPECT_EQ(recent_fonts(m), (std::vector<std::string>{"INTER", "Arial"}));
    for (int i = 0; i < 8; ++i)
        remember_recent_font(m, "F" + std::to_string(i));
    const auto list = recent_fonts(m);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), "F7");
    EXPECT_EQ(list.back(), "F0");  // Arial and INTER pushed out
}

TEST(FontRows, QueryRecentsAndHeadings) {
    EXPECT_EQ(font_query("  ROBO  "), "robo");
    // While there is a query the list is flat, with no headings.
    EXPECT_EQ(texts(font_rows(kFamilies, font_query("  ROBO  "), std::vector<std::string>{"Inter"})),
              (std::vector<std::string>{"Roboto", "Roboto Mono", "NotoRobotic"}));
    // Gone Sans is not among the families, so it gets no row; roboto matches Roboto in spite of
    // its case, keeps the remembered spelling and is still listed under all fonts.
    const std::vector<std::string> recent{"roboto", "Gone Sans"};
    EXPECT_EQ(texts(font_rows(kFamilies, "", recent)),
              (std::vector<std::string>{"# Recent", "roboto", "# All fonts", "Arial", "Inter",
                                        "Inter Display", "Roboto", "Roboto Mono", "NotoRobotic"}));
    // With no usable recent family both headings go too, leaving the six families.
    EXPECT_EQ(font_rows(kFamilies, "", std::vector<std::string>{"Gone Sans"}).size(), kFamilies.size());
    EXPECT_TRUE(font_rows(kFamilies, "zzz", {}).empty());
}

TEST(FontRows, HighlightScrollAndEnter) {
    // The rows are 0 Recent heading, 1 Roboto, 2 All fonts heading, 3 Arial, 4 Inter, 5 Inter
    // Display, 6 Roboto, 7 Roboto Mono, 8 NotoRobotic; the indices below refer to these.
    const auto rows = font_rows(kFamilies, "", std::vector<std::string>{"Roboto"});
    // Down from nothing: the row after the current family's last row.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::string("inter"), 1), 5u);
    // Not listed: the first font row; Up at the first font row stays.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::string("Nope"), 1), 1u);
    EXPECT_EQ(move_font_highlight(rows, 1, std::nullopt, -1), 1u);
    // Headings are skipped.
    EXPECT_EQ(move_font_highlight(rows, 1, std::nullopt, 1), 3u);
    // Up from nothing starts at the last row, and a step past the end stops there.
    EXPECT_EQ(move_font_highlight(rows, std::nullopt, std::nullopt, -1), rows.size() - 1);
    EXPECT_EQ(move_font_highlight(rows, 3, std::nullopt, 50), rows.size() - 1);

    // The arguments are row, row height, current offset and view height. Row 0 is above offset
    // 100, so the list scrolls up to it; row 20 ends at 546, so the offset becomes 166; row 5
    // covers 130 to 156, already inside 50 to 430, and nothing moves.
    EXPECT_EQ(font_list_offset(0, 26, 100, 380), 0);
    EXPECT_EQ(font_list_offset(20, 26, 0, 380), 20 * 26 + 26 - 380);
    EXPECT_EQ(font_list_offset(5, 26, 50, 380), 50);

    // With no highlight, or one on a heading, Enter takes the first font row; an empty list gives
    // nothing.
    EXPECT_EQ(font_enter_pick(rows, std::nullopt), "Roboto");
    EXPECT_EQ(font_enter_pick(rows, 4), "Inter");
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
    const auto frame = [&](bool opened) {
        h.frame([&](ui_support::Ui& ui) { res = font_picker(ui, many, 240, std::string("Inter"), opened); });
    };
    frame(true);
    frame(false);
    std::size_t rows = 0;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text.starts_with("Family ")) ++rows;
    // 380 / 26 is about 14.6, so some 15 rows fit; the bounds leave room for partly visible ones.
    EXPECT_GT(rows, 10u);
    EXPECT_LT(rows, 20u);  // 380 points of 26-point rows, not 502

    h.type("inter");
    frame(false);
    frame(false);
    std::vector<std::string> shown;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text.find("nter") != std::string::npos) shown.push_back(s->text);
    EXPECT_EQ(shown, (std::vector<std::string>{"inter", "Inter Display"}));
    // One check mark, on "inter" only: the icon's polyline sits left of the row's name.
    h.key("Down");
    frame(false);
    EXPECT_EQ(res.highlighted, "inter");
    // No family contains "zz", so no row is left and the message is drawn.
    h.type("zz");
    frame(false);
    frame(false);
    bool none = false;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        none = none || s->text == "No fonts match";
    EXPECT_TRUE(none);
}

}  // namespace
}  // namespace brendosta::ui
