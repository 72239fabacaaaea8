// The annotation callouts' cards: which layers show, card heights, cards moving down below earlier
// ones, the note cut at six lines, focus view, the filter and when the canvas shows them at all.
#include "ui/panels/annotations/callouts.h"

#include <gtest/gtest.h>

#include "engine/dev/pinned_properties.h"
#include "model/node.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

// One row per line of the note, 14 points each.
CalloutMeasure lines_measure() {
    CalloutMeasure m;
    // Never wraps, however long the line is, so the number of rows in a test depends only on its
    // line breaks and not on a font.
    m.wrap_note = [](std::string_view line) { return std::vector<std::string>{std::string(line)}; };
    m.note_line_height = 14;
    return m;
}

// Page points are screen points: zoom 1, the view's top-left at the page origin.
CalloutView flat_view() {
    // The centre (500, 400) is half of the 1000 by 800 view, which is what puts the page origin in
    // its top-left corner and lets the tests state card positions in page numbers.
    return {500, 400, 1, 1000, 800, {0, 0}, {0, 0, 1000, 800}};
}

// Fills in what most cases here leave alone: no focused layer, the "all" filter and the flat view.
// Selection and page come from the input's tab.
std::vector<CalloutCard> plan(const PanelInput& in, const std::vector<model::NodeId>& layers,
                              std::optional<model::NodeId> focus = {}, AnnotationFilter filter = {},
                              CalloutView view = flat_view()) {
    return plan_callouts(*in.document, layers, in.tab.selection, focus, in.tab.page, view, filter,
                         lines_measure());
}

TEST(Callouts, HeightsFromTheCardsParts) {
    // A fixed 16 plus 18 for a pinned row: 16 + 2 * 18 = 52. The 6 in the next case appears only
    // with pins below a note or category, so neither this card nor the note-only one (16 + 14 =
    // 30) has it.
    EXPECT_EQ(callout_card_height(0, false, 2), 52);
    EXPECT_EQ(callout_card_height(28, true, 1), 16 + 28 + 18 + 6 + 18);
    EXPECT_EQ(callout_card_height(14, false, 0), 30);

    testing::PanelInputBuilder b("Cards");
    const auto a = b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    b.node(a).extras->annotations = {{"", {"width", "height"}, std::nullopt}};
    const PanelInput in = b.build();
    const auto cards = plan(in, {a});
    ASSERT_EQ(cards.size(), 1u);
    // The card starts 24 to the right of the layer's right edge (100 + 24 = 124), is 220 wide (344
    // - 124) and lines up with the layer's top.
    EXPECT_EQ(cards[0].rect, (ui_support::Rect{124, 0, 344, 52}));
    EXPECT_TRUE(cards[0].first);
    EXPECT_EQ(cards[0].anchor, (ui_support::Point{100, 0}));
    EXPECT_FALSE(cards[0].category);
}

TEST(Callouts, ALongNoteStopsAtSixLines) {
    const auto lines = callout_note_lines("1\n2\n3\n4\n5\n6\n7\n8\n9\n10", lines_measure().wrap_note);
    ASSERT_EQ(lines.size(), 6u);
    // The cut is marked on the last row kept, so the sixth row is "6" with an ellipsis. Exactly
    // six rows, as below, stay unmarked.
    EXPECT_EQ(lines[5], "6\u2026");
    EXPECT_EQ(callout_note_lines("1\n2\n3\n4\n5\n6", lines_measure().wrap_note).back(), "6");
}

// Worked through: A's cards take y 0 to 52 and 58 to 92. B's would start at y 10 and overlaps them
// sideways, so it moves down to 92 + 6 = 98.
TEST(Callouts, OverlappingCardsMoveDownOwnCardsStack) {
    testing::PanelInputBuilder b("Cards");
    const auto a = b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    const auto c = b.add(model::Rectangle{}, "B", 20, 10, 100, 50);
    b.node(a).extras->annotations = {{"", {"width", "height"}, std::nullopt}, {"", {"width"}, std::nullopt}};
    b.node(c).extras->annotations = {{"", {"width", "height"}, std::nullopt}};
    b.select({c});
    const PanelInput in = b.build();
    const auto cards = plan(in, {a, c});
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[1].rect.y0, cards[0].rect.y1 + 6);  // a layer's own cards 6 apart
    EXPECT_FALSE(cards[1].first);
    // B's first card would touch A's: it starts 6 below the lowest it touches; its line still starts at B.
    EXPECT_EQ(cards[2].rect.y0, cards[1].rect.y1 + 6);
    EXPECT_TRUE(cards[2].first);
    // The anchor stays at B's top-right corner (20 + 100 = 120, 10) although the card itself has
    // moved down.
    EXPECT_EQ(cards[2].anchor, (ui_support::Point{120, 10}));
    EXPECT_TRUE(cards[2].selected);
    EXPECT_FALSE(cards[0].selected);
}

TEST(Callouts, HiddenOffscreenFocusAndFilter) {
    testing::PanelInputBuilder b("Cards");
    const auto frame = b.add(model::Frame{}, "Frame", 0, 0, 300, 300);
    const auto inside = b.add(model::Rectangle{}, "In", 10, 10, 50, 50, frame);
    const auto outside = b.add(model::Rectangle{}, "Out", 400, 0, 50, 50);
    const auto hidden = b.add(model::Rectangle{}, "Hidden", 600, 0, 50, 50);
    const auto far = b.add(model::Rectangle{}, "Far", 5000, 0, 50, 50);
    // Both annotations name a category id, but "gone" matches no category in the document, so it
    // counts as having none.
    for (auto id : {frame, inside, outside, hidden, far})
        b.node(id).extras->annotations = {{"Note", {}, std::string("development")},
                                          {"Loose", {}, std::string("gone")}};
    b.node(hidden).visible = false;
    const PanelInput in = b.build();
    const std::vector<model::NodeId> all = {frame, inside, outside, hidden, far};

    // Drops only neighbouring repeats, so it relies on a layer's cards being next to each other in
    // the plan.
    auto layers_of = [](const std::vector<CalloutCard>& cards) {
        std::vector<model::NodeId> out;
        for (const CalloutCard& c : cards)
            if (out.empty() || out.back() != c.layer) out.push_back(c.layer);
        return out;
    };
    // Leaves out the invisible layer and the one at x 5000, far beyond the 1000-wide view.
    EXPECT_EQ(layers_of(plan(in, all)), (std::vector<model::NodeId>{frame, inside, outside}));
    // Focus keeps the frame and the layer inside it, and drops the visible one outside.
    EXPECT_EQ(layers_of(plan(in, all, frame)), (std::vector<model::NodeId>{frame, inside}));
    // "none" takes the annotation whose category names nothing; a category id only its own.
    const auto none = plan(in, {outside}, {}, {AnnotationFilter::Kind::none, {}});
    ASSERT_EQ(none.size(), 1u);
    // The index counts within the layer's own list, not among the cards shown, so it is 1 here
    // while the card is still the layer's first.
    EXPECT_EQ(none[0].annotation, 1u);
    EXPECT_TRUE(none[0].first);
    const auto dev = plan(in, {outside}, {}, {AnnotationFilter::Kind::category, "development"});
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_EQ(dev[0].category, "Development");
    ASSERT_TRUE(dev[0].category_colour);
    ASSERT_EQ(dev[0].note_lines.size(), 1u);
}

TEST(Callouts, ShownOnlyOnInspectWithoutAPresentation) {
    testing::PanelInputBuilder b("Cards");
    const auto a = b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    b.node(a).extras->annotations = {{"Note", {}, std::nullopt}};
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    EXPECT_FALSE(callouts_shown(app));
    app.right_tab = RightTab::prototype;
    EXPECT_FALSE(callouts_shown(app));
    app.right_tab = RightTab::inspect;
    EXPECT_TRUE(callouts_shown(app));

    const auto layers = refresh_annotated_layers(app);
    EXPECT_EQ(std::vector<model::NodeId>(layers.begin(), layers.end()), std::vector<model::NodeId>{a});
    // Keeps the snapshot the layer list was made from; refreshing again on an unchanged document
    // must leave an equal one.
    const engine::Snapshot seen = app.annotated_layers.document;
    refresh_annotated_layers(app);
    EXPECT_EQ(app.annotated_layers.document, seen);
    // The document has not changed since the last refresh, yet the stale filter is still reset, so
    // that check cannot depend on a new snapshot.
    app.annotation_filter = {AnnotationFilter::Kind::category, "deleted"};
    refresh_annotated_layers(app);
    EXPECT_EQ(app.annotation_filter.kind, AnnotationFilter::Kind::all);
}

}  // namespace
}  // namespace brendosta::ui
