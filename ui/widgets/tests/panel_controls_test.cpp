/*
 * Checks the small controls a properties panel is built from: text shortening, paint summaries,
 * swatches, disclosure toggles, variable chips, the search box, the drag ghost and the presets
 * field. Most tests draw a control in a headless UI and then read the recorded shapes, the
 * announced nodes or the entries left in UI memory. Where a faster path exists, such as the
 * shortening search or a row of swatches painted together, its result is compared with a plain
 * reference computed here. Pointer positions and expected rectangles are in points and follow from
 * where each control is placed, so a change of layout means changing both.
 */
#include "ui/widgets/panel_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "base/unicode.h"
#include "text/break_rules.h"
#include "ui/a11y/access_tree.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::PaintShape;
using ui_support::Rect;

// One character but three bytes in UTF-8, which is why lengths below are counted in characters.
const std::string kEllipsis = "\u2026";

// The shortening as stated: the whole text when it fits, else the longest prefix ending at a grapheme
// start that fits with "…" (the prefix's trailing spaces dropped), tried from the longest down, else "…".
std::string elide_oracle(ui_support::Ui& ui, std::string_view text, float max) {
    // Written as max >= width so that a NaN limit fails this test and the one in the loop, and
    // ends at the bare ellipsis.
    if (max >= ui.text_width(text, 11)) return std::string(text);
    const std::u32string chars = base::decode_utf8(text);
    const auto starts = text::grapheme_starts(std::u32string_view(chars));
    // k runs from one less than the length down to 1. The full text with an ellipsis is never
    // tried, nor is an empty prefix, which the last return covers.
    for (std::size_t k = chars.size(); k-- > 1;) {
        // Cutting anywhere but at a grapheme start would part a letter from its combining accent.
        if (!starts[k]) continue;
        std::size_t end = k;
        // "A very " becomes "A very…" and not "A very …". A prefix made only of spaces shrinks to
        // nothing and leaves the ellipsis.
        while (end > 0 && chars[end - 1] == U' ')
            --end;
        const std::string c = base::encode_utf8(std::u32string_view(chars).substr(0, end)) + kEllipsis;
        if (max >= ui.text_width(c, 11)) return c;
    }
    // Returned even when the ellipsis itself is too wide, so a text that does not fit never turns
    // into an empty string.
    return kEllipsis;
}

TEST(Elide, AgreesWithTheStatedSearchAtEveryWidth) {
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) {
        // The samples cover a text of one word, one with spaces, three-byte characters,
        // right-to-left words, letters with combining accents and a very short text.
        for (std::string_view text :
             {"Layers", "A very long layer name indeed", "\u20ac\u20ac\u20ac\u20ac",
              "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "e\u0301e\u0301e\u0301e\u0301", "ab"}) {
            const float whole = ui.text_width(text, 11);
            // The widths start below zero and end past the whole text, so both the bare ellipsis
            // and the untouched text are reached.
            for (float max = -1; max <= whole + 2; max += 0.75f) {
                const std::string got = elide_text_to_width(ui, text, 11, max);
                EXPECT_EQ(got, elide_oracle(ui, text, max)) << text << " at " << max;
                EXPECT_TRUE(base::is_valid_utf8(got));
            }
        }
    });
}

TEST(Elide, EdgesOfFitting) {
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) {
        const float exact = ui.text_width("Layers", 11);
        // A limit equal to the text's width still fits; the next smaller float already forces a
        // cut.
        EXPECT_EQ(elide_text_to_width(ui, "Layers", 11, exact), "Layers");
        const std::string one_short = elide_text_to_width(ui, "Layers", 11, std::nextafter(exact, 0.0f));
        EXPECT_TRUE(one_short.ends_with(kEllipsis));
        // Six letters shorten to at most five plus the ellipsis, so fewer than seven characters in
        // all.
        EXPECT_LT(base::char_count(one_short), 7u);
        // "ab" too wide, and "a…" too: the ellipsis alone.
        const float narrower = std::min(ui.text_width("a\u2026", 11), ui.text_width("ab", 11));
        EXPECT_EQ(elide_text_to_width(ui, "ab", 11, std::nextafter(narrower, 0.0f)), kEllipsis);
        EXPECT_EQ(elide_text_to_width(ui, "W", 11, 1), kEllipsis);
        // Each comparison with NaN is false, so nothing counts as fitting.
        EXPECT_EQ(elide_text_to_width(ui, "Layers", 11, std::numeric_limits<float>::quiet_NaN()), kEllipsis);
        // Multi-byte characters are kept whole: "€€…" or the like, never a cut sequence.
        const std::string euros =
            elide_text_to_width(ui, "\u20ac\u20ac\u20ac\u20ac", 11, ui.text_width("\u20ac\u20ac\u2026", 11));
        EXPECT_EQ(euros, "\u20ac\u20ac\u2026");
        // A combining accent stays with its letter.
        const std::string accents =
            elide_text_to_width(ui, "e\u0301e\u0301e\u0301", 11, ui.text_width("e\u0301\u2026", 11));
        EXPECT_EQ(accents, "e\u0301\u2026");
    });
}

// The cache lays out a text only on a miss, so its miss count is the number of measurements made.
// Trying 10,000 prefixes one by one would need thousands; halving the range needs about 14, since
// 2^14 is 16,384.
TEST(Elide, ALongTextCostsFewMeasurements) {
    ui_support::GlyphHooks hooks;
    ui_support::GlyphAtlas atlas(hooks);
    ui_support::GalleyCache galleys(atlas, 64, hooks);
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += static_cast<char>('a' + i % 26);
    const std::string got =
        elide_text_to_width(galleys, text, 11, ui_support::FontFamily::proportional, 1, 200);
    EXPECT_TRUE(got.ends_with(kEllipsis));
    // Read before the width checks below, because those go through the same cache and may add
    // misses of their own.
    EXPECT_LE(galleys.misses(), 16u);
    // And it is the longest that fits: one more character does not.
    const auto width = [&](std::string_view t) {
        return galleys.get(t, 11, {255, 255, 255, 255}, 0, 1)->width;
    };
    EXPECT_LE(width(got), 200);
    // The number of letters kept: all characters of the result less the ellipsis. The sample has
    // no spaces, so no trimming disturbs the count.
    const std::size_t n = base::char_count(got) - 1;
    EXPECT_GT(width(std::string(base::char_substr(text, 0, n + 1)) + kEllipsis), 200);
}

// The percentage is the colour's alpha times the paint's opacity, so 0.5 and 0.5 give 25%. It is
// left out only very near full opacity: 0.9995 shows none, while 0.9985 is still marked and rounds
// to "100%". Opacity far below zero counts as 0%.
TEST(PaintSummary, SolidColoursWithTheirOpacityAndTheOtherKinds) {
    const auto solid = [](float a, float opacity) {
        return model::Paint{model::SolidPaint{model::Color{1, 0, 0, a}}, opacity};
    };
    struct Case {
        model::Paint paint;
        std::string_view text;
    };
    const Case cases[] = {
        {solid(1, 0.5f), "FF0000 50%"},
        {solid(1, 0.9995f), "FF0000"},
        {solid(1, 1), "FF0000"},
        {solid(0.5f, 0.5f), "FF0000 25%"},
        {solid(1, 0.9985f), "FF0000 100%"},
        {solid(1, 0), "FF0000 0%"},
        {solid(1, -1e30f), "FF0000 0%"},
        {{model::Gradient{}}, "Gradient"},
        {{model::ImagePaint{}}, "Image"},
        {{model::PatternPaint{}}, "Pattern"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paint_summary_text(c.paint), c.text);
}

// Rows of swatches announce nodes only to whoever reads them: an accessibility client, or the focus
// ring of the focused swatch.
TEST(SwatchButton, AnnouncesItsColourOnlyToAConsumerOrWhenFocused) {
    testing::HeadlessUi h;
    const auto id = key_id("sw");
    const auto draw = [&](ui_support::Ui& ui) {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        swatch_button(ui, id, model::paint_solid({1, 0, 0, 1}), 14);
    };
    const auto announced = [&] {
        // A fresh accessibility frame is started before each draw, so a node counted here was
        // announced by that draw.
        start_accessibility_frame(h.memory);
        h.frame(draw);
        return accessibility_frame(h.memory).nodes.count(id) == 1;
    };
    EXPECT_FALSE(announced());
    set_access_tree_active(h.memory, true);
    ASSERT_TRUE(announced());
    EXPECT_EQ(accessibility_frame(h.memory).nodes.at(id).value, "FF0000");
    // The swatch is 14 points wide from (10, 10), and a Rect holds its two corners, hence 24 and
    // 24.
    EXPECT_EQ(accessibility_frame(h.memory).nodes.at(id).bounds, (Rect{10, 10, 24, 24}));
    set_access_tree_active(h.memory, false);
    EXPECT_FALSE(announced());
    // The client is off again by now, so the focus gained by this click is the only reason left
    // for announcing the swatch.
    h.click(15, 15);
    h.frame(draw);
    EXPECT_TRUE(announced());
}

// A row's outlines drawn together sit where each swatch's own would, on whole pixels or not.
TEST(SwatchOutlines, OneOutlinePerSwatchAtEachStep) {
    struct Case {
        float x, step, ppp;
    };
    // The cases are a whole position, a half-point start, a fractional step at two pixels per
    // point, and a scale of 1.5 where points miss the pixel grid.
    for (const Case c : {Case{16, 20, 1}, Case{16.5f, 20, 1}, Case{16, 20.25f, 2}, Case{16, 20, 1.5f}}) {
        ui_support::RecordingPainter p;
        swatch_outlines(p, {c.x, 30}, 4, 14, c.step, {0, 0, 0, 40}, c.ppp);
        const auto outlines = p.of_kind(PaintShape::Kind::stroke_rect);
        ASSERT_EQ(outlines.size(), 4u) << c.x << " " << c.step << " " << c.ppp;
        for (std::size_t i = 0; i < 4; ++i) {
            // Each position is computed from the start and not by adding up steps, and the result
            // must match exactly: with x = 16 and step = 20.25 the third outline begins at 56.5.
            const float x0 = c.x + c.step * static_cast<float>(i);
            EXPECT_EQ(outlines[i]->rect, (Rect{x0, 30, x0 + 14, 44})) << i;
            EXPECT_EQ(outlines[i]->radius, 2);
            EXPECT_EQ(outlines[i]->width, 1);
        }
    }
    ui_support::RecordingPainter none;
    // A row of no swatches must paint nothing at all.
    swatch_outlines(none, {16, 30}, 0, 14, 20, {0, 0, 0, 40}, 1);
    EXPECT_TRUE(none.shapes().empty());
}

TEST(Disclosure, AButtonWithItsExpandedStateThatOnlyReportsTheClick) {
    testing::HeadlessUi h;
    bool open = false;
    int clicks = 0;
    auto draw = [&](ui_support::Ui& ui) {
        // The toggle never changes the flag itself. It returns true on a click, and the caller
        // flips the state that the next frame shows.
        if (disclosure_toggle(ui, key_id("adv"), "Advanced", open)) {
            ++clicks;
            open = !open;
        }
    };
    h.frame(draw);
    // Copied out of the frame, so the closed state can still be read after later draws.
    const AccessNode closed = accessibility_frame(h.memory).nodes.at(key_id("adv"));
    EXPECT_EQ(closed.role, AccessRole::button);
    EXPECT_EQ(closed.name, "Advanced");
    EXPECT_EQ(closed.expanded, std::optional<bool>(false));
    const auto label = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0]->colour, ui_support::light_tokens()[6]);
    // The clickable area is the label's laid-out width plus 22, not the width of the panel.
    EXPECT_EQ(closed.bounds.width(), label[0]->galley->width + 22);
    EXPECT_EQ(closed.bounds.height(), 24);
    h.click(5, 12);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // One click is reported on one frame only; a second report would have closed the section
    // again.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(accessibility_frame(h.memory).nodes.at(key_id("adv")).expanded, std::optional<bool>(true));
}

TEST(VariableChip, ShowsTheLastPartAndHoversTheWholeName) {
    testing::HeadlessUi h;
    std::optional<std::pair<ui_support::WidgetId, std::string>> tip;
    const Rect field{0, 0, 200, 24};
    auto draw = [&](ui_support::Ui& ui) {
        variable_chip_field(ui, key_id("w"), LabelText{"W"}, field, "Brand/Primary/500");
        tip = ui.tooltip();
    };
    h.frame(draw);
    // The pointer is moved after a first draw, and the next frame then sees the field as hovered
    // and asks for the tooltip.
    h.move(100, 12);
    h.frame(draw);
    bool shown = false;
    for (const PaintShape* g : h.painter.of_kind(PaintShape::Kind::galley)) {
        // The full name belongs to the tooltip alone, and the field itself must not draw it.
        EXPECT_NE(g->text, "Brand/Primary/500");
        if (g->text == "500") shown = true;
    }
    EXPECT_TRUE(shown);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->second, "Brand/Primary/500");
    EXPECT_EQ(variable_chip_text("Plain"), "Plain");
    // The text after the last slash is shown, so a name ending in a slash shows nothing, while a
    // name without one is shown whole.
    EXPECT_EQ(variable_chip_text("a/b/"), "");
}

// The label wins when it says something, with "W" and "H" spoken in full. An empty label or none
// falls back to the variable's whole name, so the field is not left nameless.
TEST(VariableChip, AnnouncedByItsLabelOrTheVariable) {
    EXPECT_EQ(variable_field_accessible_name(LabelText{"W"}, "Brand/w"), "Width");
    EXPECT_EQ(variable_field_accessible_name(LabelText{"H"}, "Brand/h"), "Height");
    EXPECT_EQ(variable_field_accessible_name(LabelText{"X"}, "Brand/x"), "X");
    EXPECT_EQ(variable_field_accessible_name(LabelText{""}, "Brand/x"), "Brand/x");
    EXPECT_EQ(variable_field_accessible_name(LabelNone{}, "Brand/x"), "Brand/x");
    EXPECT_EQ(variable_field_accessible_name(LabelNameOnly{"Gap"}, "Brand/x"), "Gap");
}

TEST(VariableChip, DetachNeverAlsoOpensThePicker) {
    struct Case {
        float x;
        bool detach;
        bool picker;
    };
    // In a field 200 wide, x = 189 hits the detach button and x = 100 the chip. Each click must
    // lead to exactly one action, so the other counter has to stay at 0.
    for (const Case c : {Case{189, true, false}, Case{100, false, true}}) {
        testing::HeadlessUi h;
        int detaches = 0, pickers = 0;
        std::optional<ui_support::Point> anchor;
        auto draw = [&](ui_support::Ui& ui) {
            const VariableAction a =
                variable_chip_field(ui, key_id("f"), LabelNone{}, {0, 0, 200, 24}, "Gap");
            if (std::holds_alternative<DetachVariable>(a)) ++detaches;
            if (const auto* o = std::get_if<OpenVariablePicker>(&a)) {
                ++pickers;
                anchor = o->anchor;
            }
        };
        h.frame(draw);
        h.click(c.x, 12);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        EXPECT_EQ(detaches, c.detach ? 1 : 0) << c.x;
        EXPECT_EQ(pickers, c.picker ? 1 : 0) << c.x;
        if (c.picker) {
            // The picker is anchored at the field's bottom left corner, not at the click.
            EXPECT_EQ(anchor, (ui_support::Point{0, 24}));
        }
    }
}

TEST(SearchBox, AccentWhileFocusedWhereverThePointerIs) {
    testing::HeadlessUi h;
    std::string text;
    auto draw = [&](ui_support::Ui& ui) { search_box(ui, key_id("s"), text, 200, "Search"); };
    const auto outline = [&]() -> std::optional<ui_support::Colour> {
        const auto strokes = h.painter.of_kind(PaintShape::Kind::stroke_rect);
        // Only a stroke around the whole box counts as its outline; other strokes, if there are
        // some, are passed over.
        for (const PaintShape* s : strokes)
            if (s->rect == Rect{0, 0, 200, 24}) return s->colour;
        return std::nullopt;
    };
    // The pointer starts outside, so the first frame has no outline, and hovering then gives the
    // hover colour. After the click the pointer leaves again, which shows that the accent comes
    // from the focus and not from the hover.
    h.move(400, 300);
    h.frame(draw);
    EXPECT_FALSE(outline());
    h.move(100, 12);
    h.frame(draw);
    EXPECT_EQ(outline(), ui_support::light_tokens()[13]);
    h.click(100, 12);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    h.move(400, 300);
    h.frame(draw);
    EXPECT_EQ(outline(), kFocusColour);
}

TEST(DragGhost, ABoxAtThePointerAroundTheLabel) {
    testing::HeadlessUi h;
    ui_support::CursorKind cursor{};
    h.frame([&](ui_support::Ui& ui) {
        paint_drag_ghost(ui, {100, 50}, ui.text("Frame 1", 11));
        cursor = ui.cursor();
    });
    EXPECT_EQ(cursor, ui_support::CursorKind::grabbing);
    const auto fill = h.painter.of_kind(PaintShape::Kind::fill_rect);
    const auto text = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_EQ(fill.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    // The box is set off from the pointer by 14 to the right and 10 down, and it is 16 wider than
    // the text.
    EXPECT_EQ(fill[0]->rect.x0, 114);
    EXPECT_EQ(fill[0]->rect.y0, 60);
    EXPECT_EQ(fill[0]->rect.width(), text[0]->galley->width + 16);
    EXPECT_EQ(h.painter.of_kind(PaintShape::Kind::stroke_rect)[0]->colour, kFocusColour);
}

// A 52-point presets field at the top left: the button covers x 34..52.
struct PresetsField {
    testing::HeadlessUi h;
    std::string value = "2x";
    std::vector<std::string> committed;
    // The list's body runs only while the list is open, so a count that stops growing means the
    // list is closed.
    int list_frames = 0;
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            const auto body = [&](ui_support::Ui&) { ++list_frames; };
            if (auto t = presets_text_field(ui, key_id("size"), value, ui.allocate(52, kControlHeight), body,
                                            "Size"))
                committed.push_back(*t);
        });
    }
    // Draws three frames after the click, so the opening or closing has settled before a test
    // looks.
    void click(float x) {
        h.click(x, 12);
        for (int i = 0; i < 3; ++i)
            frame();
    }
    // Looking the node up with at throws when the button was not announced, so a missing node
    // fails the test.
    AccessNode button() { return accessibility_frame(h.memory).nodes.at(presets_button_id(key_id("size"))); }
    // The edit buffer exists only while the text is being edited.
    bool editing() const {
        return h.memory.get<std::string>(ui_support::child_id(key_id("size"), "buf")).has_value();
    }
};

TEST(PresetsField, TheButtonOpensAndClosesTheListWithoutEditingTheText) {
    PresetsField f;
    f.frame();
    EXPECT_EQ(f.button().name, "Presets");
    EXPECT_EQ(f.button().bounds, (Rect{34, 0, 52, 24}));
    EXPECT_EQ(f.button().expanded, std::optional<bool>(false));
    f.click(43);
    EXPECT_GT(f.list_frames, 0);
    EXPECT_EQ(f.button().expanded, std::optional<bool>(true));
    EXPECT_FALSE(f.editing());
    f.click(43);  // a second click closes it
    // The count is taken once the closing click has settled; one more frame must leave it
    // unchanged.
    const int shown = f.list_frames;
    f.frame();
    EXPECT_EQ(f.list_frames, shown);
    EXPECT_EQ(f.button().expanded, std::optional<bool>(false));
    EXPECT_FALSE(f.editing());
    EXPECT_TRUE(f.committed.empty());
}

TEST(PresetsField, TheListOpensAboveNearTheWindowsBottom) {
    struct Case {
        float top;
        bool above;
    };
    // The list is 150 high. Below a field at 560 it would begin at 584 or later and run past 600,
    // so it must open above. At 300 it would end near 474 and fits below.
    for (const Case c : {Case{0, false}, Case{560, true}, Case{300, false}}) {
        testing::HeadlessUi h;  // 600 high
        std::optional<float> list_top;
        auto draw = [&](ui_support::Ui& ui) {
            ui.move_to({0, c.top});
            presets_text_field(ui, key_id("size"), "1x", ui.allocate(52, kControlHeight),
                               [&](ui_support::Ui& u) {
                                   // Overwritten on each frame the list is drawn, so the checks
                                   // use its position after the last frame.
                                   list_top = u.layout_cursor().y;
                                   u.allocate(40, 150);
                               });
        };
        h.frame(draw);
        h.click(43, c.top + 12);
        for (int i = 0; i < 4; ++i)
            h.frame(draw);
        ASSERT_TRUE(list_top) << c.top;
        if (c.above)
            EXPECT_LT(*list_top, c.top) << c.top;
        else
            EXPECT_GT(*list_top, c.top + 24) << c.top;
    }
}

TEST(PresetsField, TheTextPartEditsAndCommits) {
    PresetsField f;
    f.frame();
    f.click(10);
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(f.list_frames, 0);
    f.h.type("3x");
    f.h.key("Enter");
    for (int i = 0; i < 3; ++i)
        f.frame();
    // Exactly one commit, and "3x" alone: the click selected "2x", so typing replaced it.
    EXPECT_EQ(f.committed, (std::vector<std::string>{"3x"}));
    EXPECT_EQ(f.list_frames, 0);
}

TEST(PresetsField, TheButtonsHoverFillAndChevron) {
    PresetsField f;
    f.h.move(43, 12);
    f.frame();
    f.frame();
    const auto fills = f.h.painter.of_kind(PaintShape::Kind::fill_rect);
    const auto hover = std::find_if(fills.begin(), fills.end(), [](const PaintShape* s) {
        // The button's rectangle, x 34 to 52 and y 0 to 24, drawn in by 2 on each side.
        return s->rect == Rect{36, 2, 50, 22};
    });
    ASSERT_NE(hover, fills.end());
    EXPECT_EQ((*hover)->colour, ui_support::light_tokens()[10]);
    EXPECT_EQ((*hover)->radius, 4);
    // Away from it: no fill there, and the field keeps its own hover outline off the button.
    f.h.move(400, 300);
    f.frame();
    for (const PaintShape* s : f.h.painter.of_kind(PaintShape::Kind::fill_rect))
        EXPECT_NE(s->rect, (Rect{36, 2, 50, 22}));
    // The chevron stays inside the 12-point square at the button's centre, in slot 9.
    bool drawn = false;
    for (const PaintShape& s : f.h.painter.shapes()) {
        if (s.colour != ui_support::light_tokens()[9]) continue;
        for (const ui_support::Point& p : s.points) {
            // Without this flag the bounds checks would pass even if no chevron had been drawn.
            drawn = true;
            // The button's centre is (43, 12), so the square spans 37 to 49 across and 6 to 18
            // down, with a little room for float error.
            EXPECT_GE(p.x, 37 - 0.01f);
            EXPECT_LE(p.x, 49 + 0.01f);
            EXPECT_GE(p.y, 6 - 0.01f);
            EXPECT_LE(p.y, 18 + 0.01f);
        }
    }
    EXPECT_TRUE(drawn);
}

TEST(SelectAll, TheWholeTextWithTheCaretAtTheEnd) {
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) { select_all_in_text_field(ui, key_id("t"), "h\u00e9llo"); });
    const auto st = h.memory.get<EditState>(ui_support::child_id(key_id("t"), "edit_state"));
    ASSERT_TRUE(st);
    EXPECT_EQ(st->anchor, 0u);
    // The caret counts characters: "héllo" has five, though its UTF-8 form takes six bytes.
    EXPECT_EQ(st->cursor, 5u);
}

// A swatch's bytes are each channel times 255 rounded half away from zero and clamped, NaN as 0: every
// float near a rounding step, the ends and beyond them, and the special values.
TEST(SwatchColour, EachByteIsTheChannelRoundedAndClamped) {
    const auto want = [](float v) {
        // NaN is handled first because clamping would pass it through, and converting NaN to an
        // integer is undefined.
        if (std::isnan(v)) return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::clamp(std::round(v * 255), 0.0f, 255.0f));
    };
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1e-30f,
                                 1e-30f,
                                 2.0f,
                                 -2.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min()};
    for (int step = 0; step <= 256; ++step) {
        // The value at which the byte changes from step - 1 to step: for step 128 it is 127.5 /
        // 255 = 0.5, which rounds up to 128. The loops then take the 64 floats from there upwards
        // and the 64 just below, where a rounding shortcut would first go wrong.
        float v = (static_cast<float>(step) - 0.5f) / 255;
        for (int k = 0; k < 64; ++k) {
            values.push_back(v);
            values.push_back(-v);
            v = std::nextafter(v, 2.0f);
        }
        v = (static_cast<float>(step) - 0.5f) / 255;
        for (int k = 0; k < 64; ++k)
            values.push_back(v = std::nextafter(v, -2.0f));
    }
    for (const float v : values) {
        // The same value serves as the red channel and as the opacity over an alpha of 1, so one
        // call checks both bytes.
        const ui_support::Colour c = swatch_colour({v, 0.5f, 0.5f, 1}, v);
        ASSERT_EQ(c.r, want(v)) << v;
        ASSERT_EQ(c.a, want(v)) << v;
    }
}

// A row of solid swatches painted together paints what painting each swatch's fill paints: the opaque
// ones as their fills, a translucent one with its board and halves.
TEST(SwatchRow, PaintedTogetherItPaintsEachSwatchsFill) {
    const std::vector<ui_support::Rect> rects = {
        {0, 0, 14, 14}, {20, 0, 34, 14}, {40, 0, 54, 14}, {60, 0, 74, 14}};
    // Two alphas, 0.9995 and 0.998, lie just under full, so both ways of painting have to agree on
    // which colours count as opaque.
    const std::vector<model::Color> colours = {
        {1, 0, 0, 1}, {0.2f, 0.4f, 0.6f, 0.5f}, {0, 0.5f, 1, 0.9995f}, {0.1f, 0.9f, 0.3f, 0.998f}};
    ui_support::RecordingPainter together, each;
    paint_solid_swatches(together, rects, colours, 1);
    for (std::size_t i = 0; i < rects.size(); ++i)
        paint_swatch_fill(each, rects[i], model::paint_solid(colours[i]), 1);
    // Swatches lie apart: only their order may differ.
    const auto key = [](const ui_support::PaintShape& s) {
        // Kind, corners, colour and radius make up the key, so two shapes that differ in one of
        // these cannot be taken for each other after sorting.
        return std::tuple{s.rect.x0,  s.rect.y0,  s.rect.x1,
                          s.rect.y1,  s.colour.r, s.colour.g,
                          s.colour.b, s.colour.a, static_cast<int>(s.kind),
                          s.radius};
    };
    std::vector<decltype(key(each.shapes().front()))> a, b;
    for (const auto& s : together.shapes())
        a.push_back(key(s));
    for (const auto& s : each.shapes())
        b.push_back(key(s));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Guards the comparison: if the translucent swatches were painted as single fills both ways,
    // the lists would match without testing the board.
    EXPECT_GT(b.size(), rects.size()) << "the translucent ones show a board";
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace brendosta::ui
