// Dev mode's panes drawn headless: what the focus bar, the ready-for-dev list and the Inspect tab's
// dev sections show, and what a click on them does to the real engine.
#include <gtest/gtest.h>

#include "engine/session.h"
#include "model/tree.h"
#include "ui/a11y/access_tree.h"
#include "ui/dialogs/host.h"
#include "ui/panels/design/inspect_panel.h"
#include "ui/panels/dev/dev_compare_draw.h"
#include "ui/panels/dev/dev_sections_draw.h"
#include "ui/panels/dev/focus_bar_draw.h"
#include "ui/panels/versions/branch_review.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using engine::NodeId;
using ui_support::PaintShape;

// Holds an app around a given document and a headless UI to draw it in. A test draws frames, looks
// up the painted shapes, sends input at their position and draws again so that the input takes
// effect.
struct Rig {
    AppState app;
    testing::HeadlessUi h;
    explicit Rig(model::Document doc, float width = 320, float height = 900)
        : app(app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{})),
          h(width, height) {}
    void frames(const std::function<void(ui_support::Ui&)>& body, int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame(body);
    }
    // Finds exact matches only, so a text cut with an ellipsis needs text_starting. The pointers
    // refer to the painter's shapes, so look them up again after drawing more frames.
    std::vector<const PaintShape*> texts(std::string_view text) const {
        std::vector<const PaintShape*> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    // Gives the first match in paint order, or null when no painted text starts that way.
    const PaintShape* text_starting(std::string_view start) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text.starts_with(start)) return s;
        return nullptr;
    }
    // A failed assertion here leaves only this helper, so the calling test carries on without the
    // click.
    void click_on(const PaintShape* s) {
        ASSERT_TRUE(s);
        h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    }
    engine::DocumentTab& tab() { return *active_tab(app); }
};

// Places `count` ready frames on one page at x = 0, 300, 600 and so on, each 200 wide. A count of
// 0 gives a page without frames, and the first frame's name can be replaced.
model::Document ready_doc(int count, std::string first_name = "Screen 1") {
    testing::PanelInputBuilder b("Dev");
    for (int i = 0; i < count; ++i) {
        const NodeId f = b.add(model::Frame{}, i == 0 ? first_name : "Screen " + std::to_string(i + 1),
                               300.0 * i, 0, 200, 200);
        b.node(f).dev_status = model::DevStatus::readyForDev;
    }
    return b.document();
}

TEST(DevFocusBarDrawn, ALongNameIsCutAndTheArrowsStepThroughTheReadyFrames) {
    // 120 wide letters are far more than the name's space, which forces the cut.
    const std::string long_name(120, 'W');
    Rig rig(ready_doc(3, long_name), 1000, 700);
    const model::Document& doc = *rig.tab().document;
    const NodeId first = doc.nodes.find(doc.pages[0])->children.front();
    // The bar is about a focused layer, so the focus is set directly before the first frame.
    rig.tab().focus = first;
    auto bar = [&](ui_support::Ui& ui) { dev_focus_bar(rig.app, ui, {0, 0, 1000, 700}); };
    rig.frames(bar, 2);
    const PaintShape* name = rig.text_starting("WWW");
    ASSERT_TRUE(name);
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(name->text.ends_with("\u2026"));
    // The limit is 260 points, with half a point allowed for text measuring.
    EXPECT_LE(name->rect.x1 - name->rect.x0, 260.5f);
    ASSERT_EQ(rig.texts("1 of 3").size(), 1u);
    // The next arrow sits right of the position label; the engine moves the focus.
    const PaintShape* label = rig.texts("1 of 3").front();
    // The click lands 20 points right of the label: a gap of 8, then 12 into the button.
    rig.h.click(label->rect.x1 + 8 + 12, (label->rect.y0 + label->rect.y1) / 2);
    rig.frames(bar, 3);
    ASSERT_TRUE(rig.tab().focus);
    // Checked apart from the label, so the test proves that the tab's focus moved and not just the
    // text.
    EXPECT_NE(*rig.tab().focus, first);
    EXPECT_EQ(rig.texts("2 of 3").size(), 1u);
}

TEST(DevFocusBarDrawn, ItsIconButtonsAreNamedByTheirTooltips) {
    Rig rig(ready_doc(3), 1000, 700);
    const model::Document& doc = *rig.tab().document;
    // The middle of three frames has a ready neighbour on both sides.
    rig.tab().focus = doc.nodes.find(doc.pages[0])->children[1];
    // The tree must be switched on before drawing, since the names are collected while the frames
    // run.
    set_access_tree_active(rig.h.memory, true);
    rig.frames([&](ui_support::Ui& ui) { dev_focus_bar(rig.app, ui, {0, 0, 1000, 700}); }, 2);
    std::vector<std::string> buttons;
    for (const auto& [id, node] : frame_access_tree(rig.h.memory).nodes)
        if (node.role == TreeRole::button) buttons.push_back(node.label);
    // The icon buttons paint no text, so their names can only be checked through the access tree.
    for (const char* name : {"Previous ready for dev", "Next ready for dev", "Exit focus view (Esc)"})
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), name), buttons.end()) << name;
}

// A card marked ready for dev, then its box moved, one layer deleted and one added.
model::Document compared_card(NodeId& card, NodeId& box, NodeId& gone) {
    // Returns the document and hands the three ids back through the parameters. The snapshot is
    // taken before the edits, so the comparison finds one changed, one added and one removed
    // layer.
    testing::PanelInputBuilder b("Cmp");
    card = b.add(model::Frame{}, "Card", 0, 0, 200, 100);
    box = b.add(model::Rectangle{}, "Box", 10, 10, 20, 20, card);
    gone = b.add(model::Rectangle{}, "Gone", 60, 10, 20, 20, card);
    model::Document doc = b.document();
    model::DevSnapshot snap;
    // The snapshot covers the card and its descendants, which here are the box and the layer
    // deleted below.
    for (NodeId id : model::node_and_descendants(doc, card))
        snap.nodes.push_back(doc.nodes.get(id));
    doc.dev_snapshots.insert_or_assign(card, std::make_shared<model::DevSnapshot>(snap));
    model::node_mut(doc, card)->dev_status = model::DevStatus::readyForDev;
    model::node_mut(doc, card)->dev_changed = true;
    // Moves the box from x = 10 to x = 120, the number the property lines are later searched for.
    model::node_mut(doc, box)->transform.e = 120;
    // EXPECT is used because ASSERT cannot return from a function that gives back a value.
    EXPECT_TRUE(model::delete_node(doc, gone));
    (void)model::add_new_node(doc, card, model::Rectangle{}, "New", 0, 50, 10, 10);
    return doc;
}

TEST(DevCompareWindowDrawn, RowsCarryTheirPropertyLinesAndOnlyALayerStillThereIsSelected) {
    NodeId card = 0, box = 0, gone = 0;
    Rig rig(compared_card(card, box, gone), 1000, 700);
    open_dev_compare(rig.app.dev, card);
    std::optional<std::pair<ui_support::WidgetId, std::string>> tip;
    auto window = [&](ui_support::Ui& ui) {
        dev_compare_window(rig.app, ui);
        // Read after the window is drawn, so `tip` holds what the latest frame left, or nothing.
        tip = ui.tooltip();
    };
    rig.frames(window, 2);
    ASSERT_TRUE(rig.app.dev.compare);
    EXPECT_EQ(rig.texts("3 layers \u00b7 1 changed, 1 added, 1 removed").size(), 1u);

    // The moved box's row, and under it its property lines at the review lists' indent.
    ASSERT_EQ(rig.texts("Box").size(), 1u);
    // The rectangle is copied because later frames repaint the text, while the position is needed
    // again for the hover further down.
    const ui_support::Rect box_row = rig.texts("Box").front()->rect;
    const std::vector<ReviewLayerChange>& rows = rig.app.dev.compare->cached->rows;
    // The id must be in the list, as the search result is dereferenced unchecked. The row is
    // returned by value, so `moved` is a copy that does not depend on the cached rows.
    const auto row_of = [&](NodeId id) {
        return *std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.id == id; });
    };
    const ReviewLayerChange& moved = row_of(box);
    ASSERT_FALSE(moved.properties.empty());
    // Only the new position is looked for, which leaves the exact wording of the line open.
    EXPECT_TRUE(std::any_of(moved.properties.begin(), moved.properties.end(),
                            [](const std::string& t) { return t.find("120") != std::string::npos; }));
    const PaintShape* summary = rig.texts("3 layers \u00b7 1 changed, 1 added, 1 removed").front();
    // The summary text starts 16 points in from the list's left edge, so this recovers the edge
    // that the indent is measured from.
    const float list_x = summary->rect.x0 - 16;
    // Moves down to the bottom of each line in turn, so the lines must follow the row in order
    // without overlapping.
    float below = box_row.y1;
    for (const std::string& line : moved.properties) {
        ASSERT_EQ(rig.texts(line).size(), 1u) << line;
        const PaintShape* s = rig.texts(line).front();
        EXPECT_GE(s->rect.y0, below);
        // The expected indent comes from the same function the review lists use, at the row's own
        // depth.
        EXPECT_NEAR(s->rect.x0, list_x + review_property_indent(moved.depth), 0.5f);
        below = s->rect.y1;
    }

    // The removed layer: hovered it says so and highlights, clicked it selects nothing.
    ASSERT_EQ(rig.texts("Gone").size(), 1u);
    const PaintShape* gone_row = rig.texts("Gone").front();
    rig.h.move(gone_row->rect.x0 + 4, (gone_row->rect.y0 + gone_row->rect.y1) / 2);
    rig.frames(window, 2);
    // `tip` is a snapshot of the last frame drawn, so the two frames after the pointer move are
    // what fill it.
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->second, "Removed since it was marked");
    EXPECT_EQ(rig.app.dev.compare->hovered, gone);
    ASSERT_EQ(rig.texts("Gone").size(), 1u);
    rig.click_on(rig.texts("Gone").front());
    rig.frames(window, 2);
    ASSERT_TRUE(rig.app.dev.compare);
    // The deleted layer no longer exists in the document, so its row must not put its id into the
    // selection.
    EXPECT_TRUE(rig.tab().selection.empty());

    // A layer still there: "Select layer", and a click selects it on the canvas, the window staying.
    rig.h.move(box_row.x0 + 4, (box_row.y0 + box_row.y1) / 2);
    rig.frames(window, 2);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->second, "Select layer");
    ASSERT_EQ(rig.texts("Box").size(), 1u);
    rig.click_on(rig.texts("Box").front());
    rig.frames(window, 2);
    ASSERT_TRUE(rig.app.dev.compare);
    // Compares the whole selection, so the earlier click on the removed layer must not have added
    // anything to it.
    EXPECT_EQ(rig.tab().selection, (std::vector<NodeId>{box}));
}

TEST(DevCompareWindowDrawn, TheFooterIs49High) {
    NodeId card = 0, box = 0, gone = 0;
    Rig rig(compared_card(card, box, gone), 1000, 700);
    open_dev_compare(rig.app.dev, card);
    rig.frames([&](ui_support::Ui& ui) { dev_compare_window(rig.app, ui); }, 2);
    // The window is 936 wide: the lines across its body are the header's bottom and the footer's top.
    const float inner = 936 - 2 * kDialogMargin;
    const PaintShape* footer_line = nullptr;
    for (const PaintShape* s : rig.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->rect.y1 - s->rect.y0 == 1 && s->rect.x1 - s->rect.x0 == inner &&
            (!footer_line || s->rect.y0 > footer_line->rect.y0))
            footer_line = s;
    ASSERT_TRUE(footer_line);
    // The footer's buttons are centred in the 48 points under its line.
    ASSERT_EQ(rig.texts("Resolve change").size(), 1u);
    const PaintShape* resolve = rig.texts("Resolve change").front();
    // The line is 1 point high and the area below it 48, so the centre lies 1 + 24 = 25 points
    // under the top of the line. Together they make the 49 of the test's name.
    EXPECT_NEAR((resolve->rect.y0 + resolve->rect.y1) / 2 - footer_line->rect.y0, 25, 0.75f);
    // The comparison above it fills the body less 98: the divider between the pictures and the list.
    const float body = 604 - 2 * kDialogMargin - kDialogTitleHeight;
    bool divider = false;
    for (const PaintShape* s : rig.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->rect.x1 - s->rect.x0 == 1 && s->rect.y1 == footer_line->rect.y0)
            divider = std::abs(s->rect.y1 - s->rect.y0 - (body - 98)) < 0.01f;
    EXPECT_TRUE(divider);
}

TEST(DevCompareWindowDrawn, AListBeyond2000LayersSaysSo) {
    // One layer more than the 2000 that are listed, the smallest list that needs the note.
    std::vector<ReviewLayerChange> layers(2001);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i].id = i + 1;
        layers[i].name = "L" + std::to_string(i);
    }
    testing::HeadlessUi h(330, 600);
    std::optional<NodeId> hovered, chosen;
    h.frame([&](ui_support::Ui& ui) { compare_change_list(ui, layers, false, hovered, chosen); });
    std::size_t notes = 0;
    for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
        notes += s->text == "Only the first 2000 changed layers are listed.";
    EXPECT_EQ(notes, 1u);
}

TEST(ReadyForDevListDrawn, NothingMarkedShowsTheHintUnderADimmedTitle) {
    Rig rig(ready_doc(0));
    rig.frames([&](ui_support::Ui& ui) { ready_for_dev_list(rig.app, ui); });
    ASSERT_EQ(rig.texts("Ready for dev").size(), 2u);  // the title and the filter field
    // The title is painted before the filter field, so the first match is the title.
    EXPECT_EQ(rig.texts("Ready for dev").front()->colour, ui_support::light_tokens()[6]);
    EXPECT_EQ(rig.texts("Nothing here yet. Set a frame's status to list it.").size(), 1u);
}

TEST(ReadyForDevListDrawn, AnyStatusDotsReadyFramesGreenAndCompletedOnesMuted) {
    model::Document doc = ready_doc(2);
    // The second frame becomes completed while the first stays ready, so one list shows both dot
    // colours.
    const NodeId second = doc.nodes.find(doc.pages[0])->children[1];
    model::node_mut(doc, second)->dev_status = model::DevStatus::completed;
    Rig rig(std::move(doc));
    rig.app.dev.dev_status_filter = 2;  // Any status
    rig.frames([&](ui_support::Ui& ui) { ready_for_dev_list(rig.app, ui); });
    const auto dot_of = [&](std::string_view name) -> std::optional<ui_support::Colour> {
        const PaintShape* label = rig.text_starting(name);
        if (!label) return std::nullopt;
        const float cy = (label->rect.y0 + label->rect.y1) / 2;
        // A dot belongs to a row when its radius is 4 and its centre lies within 2 points of the
        // name's centre line.
        for (const PaintShape* s : rig.h.painter.of_kind(PaintShape::Kind::circle))
            if (s->radius == 4 && std::abs((s->rect.y0 + s->rect.y1) / 2 - cy) < 2) return s->colour;
        return std::nullopt;
    };
    // A missing dot gives an empty optional, which equals no colour, so the check fails cleanly
    // instead of reading a null shape.
    EXPECT_EQ(dot_of("Screen 1"), ui_support::light_tokens()[23]);
    EXPECT_EQ(dot_of("Screen 2"), ui_support::light_tokens()[7]);
}

TEST(ReadyForDevListDrawn, ARowClickSelectsAndZooms) {
    Rig rig(ready_doc(2));
    auto list = [&](ui_support::Ui& ui) { ready_for_dev_list(rig.app, ui); };
    rig.frames(list);
    const PaintShape* row = rig.text_starting("Screen 2");
    // The click is aimed at the name, which lies inside the row.
    rig.click_on(row);
    rig.frames(list, 3);
    ASSERT_EQ(rig.tab().selection.size(), 1u);
    EXPECT_EQ(model::node_by_id(*rig.tab().document, rig.tab().selection[0])->name, "Screen 2");
    // Going to a row must not enter the focus view, which has a button of its own.
    EXPECT_FALSE(rig.tab().focus);
}

TEST(DevResourcesDrawn, ABlankLinkKeepsTheNewRowOpenAndAddsNothing) {
    Rig rig(ready_doc(1));
    const NodeId frame = rig.tab().document->nodes.find(rig.tab().document->pages[0])->children.front();
    set_access_tree_active(rig.h.memory, true);
    float right = 0;
    auto section = [&](ui_support::Ui& ui) {
        start_access_frame(ui.memory());  // as the app does each frame: this frame's nodes only
        start_accessibility_frame(ui.memory());
        // Taken before the section is drawn, because drawing moves the layout cursor. The add
        // button is found from this edge.
        right = ui.layout_cursor().x + ui.available_width();
        dev_resources_section(rig.app, ui, *rig.tab().document, frame);
    };
    // Looks a widget up by its label in the access tree first, then by its name in the
    // accessibility frame. An empty result means that neither holds it, which is how the test sees
    // that the row has closed.
    const auto centre_of = [&](std::string_view label) -> std::optional<ui_support::Point> {
        const auto centre = [](ui_support::Rect b) {
            return ui_support::Point{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
        };
        for (const auto& [id, node] : frame_access_tree(rig.h.memory).nodes)
            if (node.label == label) return centre(node.bounds);
        for (const auto& [id, node] : accessibility_frame(rig.h.memory).nodes)
            if (node.name == label) return centre(node.bounds);
        return std::nullopt;
    };
    const auto enter_link = [&](std::string_view text) {
        // The field is found by its placeholder, so this works only while the new row is open.
        const std::optional<ui_support::Point> field = centre_of("Paste a link (https://\u2026)");
        ASSERT_TRUE(field);
        rig.h.click(field->x, field->y);
        // The field needs frames after the click to take the focus, otherwise the typed text would
        // have nowhere to go.
        rig.frames(section, 2);
        rig.h.type(text);
        rig.frames(section, 2);
        rig.h.key("Enter");
        rig.frames(section, 3);
    };
    rig.frames(section);
    // The header's add button, 20 in from its right edge.
    const PaintShape* title = rig.text_starting("Dev resources");
    ASSERT_TRUE(title);
    rig.h.click(right - 20, (title->rect.y0 + title->rect.y1) / 2);
    rig.frames(section, 3);
    // Three spaces are blank once trimmed, the case in which dev_resource_add_command gives no
    // command.
    enter_link("   ");
    EXPECT_TRUE(model::node_by_id(*rig.tab().document, frame)->dev_resources().empty());
    EXPECT_TRUE(centre_of("Paste a link (https://\u2026)"));  // still open
    // A link is added and the row closes.
    enter_link("https://docs.example/card");
    // Exactly one link also proves that the blank attempt left nothing behind.
    ASSERT_EQ(model::node_by_id(*rig.tab().document, frame)->dev_resources().size(), 1u);
    EXPECT_FALSE(centre_of("Paste a link (https://\u2026)"));
}

TEST(PlaygroundDrawn, ResetIsOfferedOnlyOnceAValueIsTried) {
    testing::PanelInputBuilder b("Comp");
    const NodeId main = b.add(model::Component{}, "Button", 0, 0, 120, 40);
    // The text property gives the playground a value that can be tried.
    std::get<model::Component>(b.node(main).kind).props["Label"] = model::PropText{"Go"};
    const NodeId use = b.add(model::Instance{main, {}}, "Use", 200, 0, 120, 40);
    Rig rig(b.document());
    float right = 0;
    std::optional<std::pair<ui_support::WidgetId, std::string>> tip;
    auto section = [&](ui_support::Ui& ui) {
        right = ui.layout_cursor().x + ui.available_width();
        (void)component_playground(rig.app, ui, use, engine::CodeLanguage::Css);
        tip = ui.tooltip();
    };
    // The pointer rests where the header's action would be.
    const auto hover_action = [&] {
        rig.frames(section);
        const PaintShape* title = rig.text_starting("Playground");
        // Without the title there is no position to aim at, so the pointer stays where it was.
        if (!title) return;
        rig.h.move(right - 20, (title->rect.y0 + title->rect.y1) / 2);
        rig.frames(section, 2);
    };
    hover_action();
    // Another tooltip, or none, is accepted here. Only "Reset" would be wrong.
    EXPECT_FALSE(tip && tip->second == "Reset");
    // Set after the first frames on purpose: refresh_playground empties the values when it takes a
    // new layer in, so a value set earlier would be lost.
    rig.app.dev.playground.values["Label"] = "Hello";
    hover_action();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->second, "Reset");
}

TEST(PlaygroundDrawn, AVariantsMenuListsItsOptionsAndTriesTheChosenOne) {
    testing::PanelInputBuilder b("Comp");
    const NodeId main = b.add(model::Component{}, "Button", 0, 0, 120, 40);
    // Two options with "small" as the current value, so choosing "large" is a visible change.
    std::get<model::Component>(b.node(main).kind).props["Size"] =
        model::PropVariant{{"small", "large"}, "small"};
    const NodeId use = b.add(model::Instance{main, {}}, "Use", 200, 0, 120, 40);
    Rig rig(b.document());
    auto section = [&](ui_support::Ui& ui) {
        (void)component_playground(rig.app, ui, use, engine::CodeLanguage::Css);
    };
    rig.frames(section, 2);
    // The field shows the current value, so clicking that text opens the menu.
    rig.click_on(rig.text_starting("small"));
    rig.frames(section, 3);
    const PaintShape* large = rig.text_starting("large");
    ASSERT_TRUE(large);
    // The centre is worked out before further frames are drawn, as the shape belongs to the frame
    // that painted it.
    const float lx = (large->rect.x0 + large->rect.x1) / 2, ly = (large->rect.y0 + large->rect.y1) / 2;
    // The pointer rests on the option for two frames before the click, as a user's would.
    rig.h.move(lx, ly);
    rig.frames(section, 2);
    rig.h.click(lx, ly);
    rig.frames(section, 3);
    // An untried property reads as null here, so a click that did nothing fails the comparison.
    EXPECT_EQ(rig.app.dev.playground.values.value("Size", json::Json()), json::Json("large"));
}

TEST(InspectTabDrawn, AnInstanceShowsItsHandOffSections) {
    testing::PanelInputBuilder b("Comp");
    const NodeId main = b.add(model::Component{}, "Button", 0, 0, 120, 40);
    std::get<model::Component>(b.node(main).kind).props["Label"] = model::PropText{"Go"};
    // The link is put on the main component, not on the instance, so the instance can only show it
    // as inherited.
    b.node(main).extras->dev_resources = {{"https://docs.example/button", "Docs"}};
    const NodeId use = b.add(model::Instance{main, {}}, "Use", 200, 0, 120, 40);
    Rig rig(b.document());
    rig.tab().selection = {use};
    rig.frames([&](ui_support::Ui& ui) { inspect_panel(rig.app, ui); }, 2);
    EXPECT_TRUE(rig.texts("Status").empty());  // an instance carries no dev status
    EXPECT_EQ(rig.texts("Dev resources").size(), 1u);
    // An inherited link names the layer it comes from, here the component "Button".
    EXPECT_EQ(rig.texts("From Button").size(), 1u);
    EXPECT_EQ(rig.texts("Playground").size(), 1u);
    EXPECT_EQ(rig.texts("Label").size(), 1u);
    EXPECT_EQ(rig.texts("Connect to code").size(), 1u);
    // This hint is the one build_code_connect gives when there is no link and the chosen language
    // cannot be connected.
    EXPECT_EQ(
        rig.texts("Choose React, Leptos, SwiftUI or Compose above to connect this component to its code.")
            .size(),
        1u);
}

}  // namespace
}  // namespace brendosta::ui
