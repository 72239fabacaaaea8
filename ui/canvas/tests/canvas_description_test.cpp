/*
 * Checks the words a screen reader gets for the canvas: number formatting first, then the
 * selection sentence built from it, then the description on the canvas's accessibility node. The
 * last two share a fixture with one open document, and the tests change its tab's selection and
 * page directly, without commands, so ids that don't exist can be tried too.
 */
#include "ui/canvas/canvas_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "model/document.h"
#include "model/tree.h"
#include "ui/a11y/access_tree.h"
#include "ui/canvas/frame_regions.h"

namespace brendosta::ui {
namespace {

// Numbers are rounded to two decimals and lose trailing zeros. 1.005 gives "1" because the nearest
// double lies just below it, -0.001 gives "0" without a minus sign, and a value that isn't finite
// gives an empty string.
TEST(CanvasDescription, SpokenNumbers) {
    const std::vector<std::pair<double, std::string>> cases = {
        {100, "100"},
        {50.5, "50.5"},
        {1.005, "1"},
        {2.346, "2.35"},
        {-0.001, "0"},
        {-3.25, "-3.25"},
        {1e20, "100000000000000000000"},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(spoken_number(v), text) << v;
}

struct Fixture {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    model::NodeId rect = 0, frame = 0, boolean = 0;
    Fixture() {
        model::Document doc = model::new_document("D");
        const model::NodeId page = model::add_page(doc, "Cover");
        doc.current_page = page;
        // The empty names here and on the boolean make the description use the kind's word as the
        // name too, hence "Rectangle, Rectangle" and "Subtract, Subtract" below.
        rect = *model::add_new_node(doc, page, model::Rectangle{}, "", 0, 0, 100, 50.5);
        frame = *model::add_new_node(doc, page, model::Frame{}, "Hero", 0, 0, 1440.004, 900);
        boolean = *model::add_new_node(doc, page, model::BooleanOp{model::BoolOp::subtract}, "", 0, 0, 3, 4);
        app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    }
    engine::DocumentTab& tab() { return app.session.tabs[0]; }
};

TEST(CanvasDescription, TheSelectionInWords) {
    Fixture f;
    EXPECT_EQ(selection_description(f.app), "Cover, nothing selected");
    f.tab().selection = {f.rect};
    EXPECT_EQ(selection_description(f.app), "Rectangle, Rectangle, 100 by 50.5, selected");
    f.tab().selection = {f.frame};
    EXPECT_EQ(selection_description(f.app), "Hero, Frame, 1440 by 900, selected");
    f.tab().selection = {f.boolean};
    EXPECT_EQ(selection_description(f.app), "Subtract, Subtract, 3 by 4, selected");
    f.tab().selection = {f.rect, f.frame, f.boolean};
    EXPECT_EQ(selection_description(f.app), "3 layers selected");
    // An id with no layer behind it yields an empty string, not a count or the page's sentence.
    f.tab().selection = {999999};
    EXPECT_EQ(selection_description(f.app), "");
    f.tab().selection.clear();
    f.tab().page = 999999;
    EXPECT_EQ(selection_description(f.app), "Page");
    // Index 1 is past the only tab, so there is nothing to describe.
    f.app.session.active = 1;
    EXPECT_EQ(selection_description(f.app), "");
}

// The canvas's node as a screen reader is given it; none while no consumer reads the tree.
std::optional<std::string> canvas_node_description(const AppState& app, bool tree_read) {
    // Fresh memory on each call keeps a node recorded for an earlier state from being found.
    ui_support::WidgetMemory memory;
    set_access_tree_active(memory, tree_read);
    start_access_frame(memory);
    canvas_region(app, memory, {240, 40, 1000, 800});
    const AccessTree& tree = frame_access_tree(memory);
    const auto it = tree.nodes.find(ui_support::key_id("region_canvas"));
    if (it == tree.nodes.end()) return std::nullopt;
    return it->second.description;
}

TEST(CanvasDescription, TheCanvasNodeSaysTheKeyboardBoxWhileOpenElseTheSelection) {
    Fixture f;
    EXPECT_EQ(canvas_node_description(f.app, true), "Cover, nothing selected");
    f.tab().selection = {f.rect};
    EXPECT_EQ(canvas_node_description(f.app, true), "Rectangle, Rectangle, 100 by 50.5, selected");
    // The box holds two opposite corners in either order: from (10, 20) to (4, 2) it spans 6 by
    // 18, and its position is the smaller of each coordinate, 4, 2. The rectangle is still
    // selected here, so the box takes precedence.
    f.app.selection_box = geom::Rect{10, 20, 4, 2};
    EXPECT_EQ(canvas_node_description(f.app, true),
              "Selection box, 6 by 18 at 4, 2: arrows move it, Shift+arrows or Ctrl+arrows size it, Enter "
              "selects, Escape cancels");
    EXPECT_EQ(canvas_node_description(f.app, false), std::nullopt);
    // A NaN corner is left out of the minimum; its extent is not a number.
    EXPECT_EQ(selection_box_description(geom::Rect{std::nan(""), 1, 3, 2}),
              "Selection box,  by 1 at 3, 1: arrows move it, Shift+arrows or Ctrl+arrows size it, Enter "
              "selects, Escape cancels");
}

}  // namespace
}  // namespace brendosta::ui
