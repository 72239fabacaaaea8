// The layout section: the selection's shared layout and dimensions as values, the alignment box, and the
// section drawn in the design panel on built documents (commands read from the engine's journal).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui-support/draw_list_painter.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/design/grid_editor.h"
#include "ui/panels/design/layout_section.h"
#include "ui/panels/design/layout_values.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/recording_runner.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using testing::PanelInputBuilder;

// Unwraps the parse result without a test, so it takes well-formed JSON only. Expected params are
// written as text and compared by value with json_value_eq.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Sets the mode and leaves the other fields at the model's defaults. The tests below count on
// those, for example on "10" being shown as the gap of an untouched stack.
model::AutoLayout stack(model::LayoutMode mode = model::LayoutMode::horizontal) {
    model::AutoLayout l;
    l.mode = mode;
    return l;
}

// Two frames with equal layouts share one. From there the test breaks the match in three ways: a
// differing field, a layer without a layout, and an id the document doesn't hold.
TEST(LayoutValues, SharedLayoutAndTitleCases) {
    PanelInputBuilder b("Doc");
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2");
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(f1).layout = stack();
    b.node(f2).layout = stack();
    const model::Document& doc = b.document();
    const NodeId two[] = {f1, f2};
    // The state is a snapshot, so it is worked out again after each edit to the document below.
    SelectionLayoutState s = layout_section_model(doc, two).layout;
    EXPECT_TRUE(shared_auto_layout(s));
    EXPECT_TRUE(s.frame_like);
    // One differing field is enough to lose the shared layout: F1 keeps the default gap while F2
    // now has 12.
    b.node(f2).layout->gap = 12;
    s = layout_section_model(b.document(), two).layout;
    EXPECT_TRUE(std::holds_alternative<LayoutMixed>(s.shared_layout));
    // The rectangle was given no layout, so beside F1 it makes the layout mixed, and being no
    // frame it also turns frame_like off.
    const NodeId with_rect[] = {f1, r};
    s = layout_section_model(b.document(), with_rect).layout;
    EXPECT_TRUE(std::holds_alternative<LayoutMixed>(s.shared_layout));
    EXPECT_FALSE(s.frame_like);
    // An unknown id is treated in two ways: it drops out of the layout comparison, which leaves
    // F1's layout as the shared one, but it still makes frame_like false.
    const NodeId missing[] = {f1, 999999};
    s = layout_section_model(b.document(), missing).layout;
    EXPECT_TRUE(shared_auto_layout(s));  // the missing id is skipped for the layout
    EXPECT_FALSE(s.frame_like);
}

TEST(LayoutValues, DimensionsRoundAndSizingMenus) {
    PanelInputBuilder b("Doc");
    const NodeId parent = b.add(model::Frame{}, "Stack");
    b.node(parent).layout = stack();
    // 100.004 and 99.996 differ, yet both round to 100, so the selection has a shared width of
    // 100. The heights, 50 and 60, stay apart after rounding and leave the height empty.
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 100.004, 50, parent);
    const NodeId c = b.add(model::Rectangle{}, "C", 0, 0, 99.996, 60, parent);
    const NodeId text = b.add(model::Text{}, "T");
    const NodeId loose = b.add(model::Rectangle{}, "Loose");
    // Set on A and not on C, so the min width (limit 0) reports `any` without a shared value,
    // while the max width (limit 1) reports neither.
    b.node(a).child_layout->min_w = 40;
    const NodeId both[] = {a, c};
    const DimensionsState d = layout_section_model(b.document(), both).dimensions;
    EXPECT_EQ(d.width, 100.0);
    EXPECT_FALSE(d.height);
    EXPECT_TRUE(d.limits[0].any);
    EXPECT_FALSE(d.limits[0].value);  // only one has it: mixed
    EXPECT_FALSE(d.limits[1].any);
    EXPECT_TRUE(d.can_fill);

    // The `true` asks for the width's menu. The views are kept after the entries themselves are
    // gone, so the labels must point at text that lasts, such as literals.
    const auto labels = [](const DimensionsState& s) {
        std::vector<std::string_view> out;
        for (const auto& e : sizing_menu_entries(s, true))
            out.push_back(e.label);
        return out;
    };
    using V = std::vector<std::string_view>;
    // A has a min width already, so the menu offers to add just the max, and to remove what is
    // there. "Fill container" comes from the parent being a stack. The empty label stands between
    // the sizing choices and the limit actions.
    EXPECT_EQ(labels(d), (V{"Fixed", "Fill container", "", "Add max width", "Remove min and max"}));
    const NodeId texts[] = {text};
    // A text outside a stack still gets a sizing row because it can hug its contents. With no
    // layout around it there is nothing to fill and no limit to add.
    const DimensionsState td = layout_section_model(b.document(), texts).dimensions;
    EXPECT_TRUE(td.sizing_row());
    EXPECT_EQ(labels(td), (V{"Fixed", "Hug contents"}));
    // A loose rectangle in the selection is enough to drop the sizing row, although the frame
    // beside it has an auto layout of its own.
    const NodeId plain[] = {loose, parent};
    EXPECT_FALSE(layout_section_model(b.document(), plain).dimensions.sizing_row());
    // An absolute child no longer takes part in the stack's flow, so "Fill container" and the
    // limit entries go away though its parent is still a stack.
    b.node(c).child_layout->absolute = true;
    const NodeId absolute[] = {c};
    EXPECT_EQ(labels(layout_section_model(b.document(), absolute).dimensions), (V{"Fixed"}));

    // "Add min width" takes the first layer's width for every layer; removing clears both in one command.
    EXPECT_TRUE(json::json_value_eq(add_limit_props(d, 0), parse(R"({"minWidth": 100.004})")));
    // The argument picks the axis: `false` clears the two height bounds. Explicit nulls are sent,
    // since a key left out would leave its bound unmentioned.
    EXPECT_TRUE(
        json::json_value_eq(remove_limits_props(false), parse(R"({"minHeight": null, "maxHeight": null})")));
    // A mixed constrain state turns it on for all.
    EXPECT_TRUE(
        json::json_value_eq(constrain_props(Tristate::mixed), parse(R"({"constrainProportions": true})")));
    // Together with the mixed case this gives the rule that only a state of fully on turns the
    // constraint off.
    EXPECT_TRUE(
        json::json_value_eq(constrain_props(Tristate::on), parse(R"({"constrainProportions": false})")));
}

// Siblings share one walk up their parent's chain, so a child of an instance after or between loose layers
// still counts as inside it.
TEST(LayoutValues, OneWalkModelSeesTheInstanceAboveEachRunOfSiblings) {
    PanelInputBuilder b("Doc");
    const NodeId inst = b.add(model::Instance{}, "I");
    b.node(inst).layout = stack();
    const NodeId in1 = b.add(model::Frame{}, "In1", 0, 0, 40, 40, inst);
    const NodeId in2 = b.add(model::Frame{}, "In2", 0, 0, 40, 40, inst);
    const NodeId loose = b.add(model::Frame{}, "Loose", 0, 0, 40.004, 30);
    const NodeId grid = b.add(model::Frame{}, "Grid");
    b.node(grid).layout = stack(model::LayoutMode::grid);
    const NodeId cell = b.add(model::Rectangle{}, "Cell", 0, 0, 20, 20, grid);
    b.node(cell).child_layout->min_w = 5;
    const NodeId text = b.add(model::Text{}, "T", 0, 0, 20, 20, grid);
    const model::Document& doc = b.document();
    struct Case {
        std::vector<NodeId> ids;
        bool inside_instance;
    };
    // One layer inside the instance is enough, wherever it stands. In {in1, loose, in2} the parent
    // changes from the instance to none and back, so an answer remembered from the previous parent
    // must not leak into the next run. A selected instance is not inside itself, and an empty
    // selection or an unknown id counts as outside.
    const Case cases[] = {{{loose, in1}, true},    {{in1, loose, in2}, true}, {{loose}, false},
                          {{cell, text}, false},   {{inst, 999999}, false},   {{}, false},
                          {{999999, loose}, false}};
    for (const Case& c : cases) {
        const LayoutSectionModel m = layout_section_model(doc, c.ids);
        SCOPED_TRACE(c.ids.size());
        EXPECT_EQ(m.layout.inside_instance, c.inside_instance);
    }
    // The grid's children: both in its layout, one bound that only one has.
    const NodeId children[] = {cell, text};
    // Both layers sit in the grid, so the parents are grids and filling is possible. The cell's
    // min width of 5 has no counterpart on the text, which makes limit 0 present but mixed.
    const LayoutSectionModel g = layout_section_model(doc, children);
    EXPECT_TRUE(g.layout.parents_are_grids);
    EXPECT_TRUE(g.dimensions.can_fill);
    EXPECT_TRUE(g.dimensions.limits[0].any);
    EXPECT_FALSE(g.dimensions.limits[0].value);
}

// Layers may share one child record (copies do, and every layer keeping the default): a record seen
// again still counts its bounds and sizing for each layer that holds it.
TEST(LayoutValues, ASharedChildRecordCountsForEachLayer) {
    PanelInputBuilder b("Doc");
    const NodeId parent = b.add(model::Frame{}, "Stack");
    b.node(parent).layout = stack();
    const NodeId x = b.add(model::Rectangle{}, "X", 0, 0, 10, 10, parent);
    const NodeId y = b.add(model::Rectangle{}, "Y", 0, 0, 10, 10, parent);
    const NodeId hug = b.add(model::Rectangle{}, "Hug", 0, 0, 10, 10, parent);
    const NodeId p = b.add(model::Rectangle{}, "P", 0, 0, 10, 10, parent);
    const NodeId q = b.add(model::Rectangle{}, "Q", 0, 0, 10, 10, parent);
    // This write has to reach X alone, even where layers start out with a common default record:
    // the {p, q} case below expects no bound at all.
    b.node(x).child_layout->min_w = 5;
    // The order matters: X's bound is set first, so Y gets the 5 with the record and without a
    // write of its own.
    b.node(y).child_layout = b.node(x).child_layout;  // one record, shared
    b.node(hug).child_layout->sizing_h = model::Sizing::hug;
    struct Case {
        std::vector<NodeId> ids;
        // Empty has two meanings, told apart by any_min_w: with true the layers disagree, with
        // false none of them has a bound.
        std::optional<double> min_w;
        bool any_min_w;
        std::optional<model::Sizing> sizing_h;
    };
    // In {x, y} the second layer brings a record already seen, and the result is still a shared 5.
    // In {p, x, y} that repeated record has to be weighed against P, which has no bound, so the
    // value is mixed. The hugging layer comes first in one case and last in another, because the
    // order must not change a mixed sizing.
    const Case cases[] = {
        {{x, y}, 5, true, model::Sizing::fixed},
        {{p, x, y}, std::nullopt, true, model::Sizing::fixed},
        {{p, q}, std::nullopt, false, model::Sizing::fixed},
        {{hug, p, q}, std::nullopt, false, std::nullopt},
        {{p, q, hug}, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        const DimensionsState d = layout_section_model(b.document(), c.ids).dimensions;
        EXPECT_EQ(d.limits[0].value, c.min_w);
        EXPECT_EQ(d.limits[0].any, c.any_min_w);
        EXPECT_EQ(d.sizing_h, c.sizing_h);
    }
}

TEST(LayoutValues, AlignmentBox) {
    model::AutoLayout h = stack();
    // Spreading the items leaves no single main position, so the cross position alone decides
    // which cells are marked.
    h.main_align = model::MainAlign::spaceBetween;
    h.cross_align = model::CrossAlign::center;
    // The arguments are layout, column, row. For a horizontal stack the cross axis runs down the
    // box, so centre marks the whole middle row: (0,1), (1,1) and (2,1).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(alignment_cell_active(h, c, r), r == 1) << c << "," << r;
    // Choosing a cell keeps the spreading and changes just the cross side: row 0 gives min, and
    // column 0 is ignored.
    EXPECT_TRUE(json::json_value_eq(alignment_cell_props(h, 0, 0),
                                    parse(R"({"mainAlign": "spaceBetween", "crossAlign": "min"})")));
    // In a vertical stack the axes swap. Main max is row 2 and the default cross min is column 0,
    // which makes (0, 2) the marked cell; its mirror (2, 0) is there to catch swapped arguments.
    // Choosing (2, 1) therefore gives main centre from the row and cross max from the column.
    model::AutoLayout v = stack(model::LayoutMode::vertical);
    v.main_align = model::MainAlign::max;
    EXPECT_TRUE(alignment_cell_active(v, 0, 2));
    EXPECT_FALSE(alignment_cell_active(v, 2, 0));
    EXPECT_TRUE(json::json_value_eq(alignment_cell_props(v, 2, 1),
                                    parse(R"({"mainAlign": "center", "crossAlign": "max"})")));
    // A wrapped layout spreading its lines marks every cross position.
    v.wrap = true;
    v.content_align = model::ContentAlign::spaceBetween;
    // The row must still match the main align, max, which is row 2. Columns 1 and 2 are marked
    // there as well, though the cross align itself is min.
    EXPECT_TRUE(alignment_cell_active(v, 1, 2) && alignment_cell_active(v, 2, 2));
    // The baseline button is a toggle without memory: from centre it goes to baseline, and from
    // baseline to min, not back to centre.
    EXPECT_TRUE(json::json_value_eq(baseline_props(h), parse(R"({"crossAlign": "baseline"})")));
    h.cross_align = model::CrossAlign::baseline;
    EXPECT_TRUE(json::json_value_eq(baseline_props(h), parse(R"({"crossAlign": "min"})")));
    EXPECT_EQ(gap_mode_label(h), "Space between");
    // The sides are top, right, bottom, left. Left 8 and right 16 differ, so the horizontal pair
    // (`true`) has no combined value, while top and bottom agree on 4.
    h.padding = {4, 16, 4, 8};
    EXPECT_FALSE(combined_padding(h, true));
    EXPECT_EQ(combined_padding(h, false), 4.0);
}

TEST(LayoutValues, GridEditsKeepWhatTheyShould) {
    model::LayoutGrid g;
    g.size = 24;
    g.align = model::GridAlign::stretch;
    // Changing the alignment edits the grid in place and must leave the size of 24 alone, even
    // when coming from stretch.
    grid_align_edit(model::GridAlign::center, g);
    EXPECT_EQ(g.size, 24);
    // A chosen colour replaces red, green and blue but not the opacity: the picked alpha of 1 is
    // dropped and the grid keeps its 0.1.
    g.color = {0, 0, 1, 0.1f};
    grid_color_edit({1, 1, 0, 1}, g);
    EXPECT_EQ(g.color, (model::Color{1, 1, 0, 0.1f}));
    // Keeping the old opacity has one exception: NaN is no usable value, so the edit stores 0
    // instead.
    g.color.a = NAN;
    grid_color_edit({0, 0, 0, 1}, g);
    EXPECT_EQ(g.color.a, 0.0f);
}

// Runs the real design panel on a built document without a window. A test draws frames, finds
// controls by the texts they drew, sends input at those places, draws again so that the panel can
// react, and then looks at the commands sent and the document they left. Nothing can be found
// before the first call of frames().
struct Rig {
    AppState app;
    testing::HeadlessUi h{300, 1400};
    std::size_t journal_start = 0;
    // The session is built from the builder here, so layers must be set up before this point. Node
    // ids taken from the builder stay usable with node() afterwards.
    Rig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        // Marks where the journal stands at the start, so that commands() returns just what the
        // test itself caused.
        journal_start = app.session.journal.size();
    }
    // Copies the entries in the order they were sent and takes nothing out, so the list grows from
    // call to call. A test with several edits compares sizes or looks at the last one.
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    std::optional<std::string> tooltip;  // the last frame's
    // Input is noticed while the panel is being drawn, so most steps need a frame or more after
    // them before their effect can be checked.
    void frames(int n = 1) {
        DesignPanelHooks hooks;
        hooks.layout_section = auto_layout_section;
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                draw_design_panel(app, ui, {0, 0, 300, 1400}, hooks);
                // Read inside the frame, after the panel is drawn, because drawing is what sets
                // it. It is overwritten in each frame, so a frame without a tooltip clears it.
                tooltip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
            });
    }
    // Matches the whole drawn text: "10" does not find "100", "Layout" does not find "Auto
    // layout", and a caption cut with an ellipsis is not found by its full wording.
    std::vector<const ui_support::PaintShape*> texts(std::string_view t) const {
        std::vector<const ui_support::PaintShape*> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) out.push_back(s);
        return out;
    }
    bool shows(std::string_view t) const { return !texts(t).empty(); }
    // Clicks the nth field showing `shown`, types over it and commits with Enter. The typed text
    // replaces the old one: "20" typed into a field showing "12" gives 20, not "1220". ASSERT_GT
    // returns from this helper only, so the calling test goes on to its own checks.
    void type_into(std::string_view shown, std::string_view typed, std::size_t nth = 0) {
        const auto found = texts(shown);
        ASSERT_GT(found.size(), nth) << shown;
        const ui_support::Rect r = found[nth]->rect;
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frames(3);
        h.type(typed);
        frames();
        h.key("Enter");
        frames(2);
    }
    // Looks in the session's current tab and not in the builder, so it shows what the commands did
    // to the document.
    const model::Node& node(NodeId id) const {
        return *(*engine::current_tab(app.session))->document->nodes.find(id);
    }
};

// Neither layer is in a stack or has a layout, so there is no sizing to choose and the "Fixed"
// field must be missing, while the shared default width still shows.
TEST(LayoutSectionDrawn, PlainLayersShowOnlyTheSizeRow) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F");
    const NodeId r = b.add(model::Rectangle{}, "R");
    Rig rig(b, {f, r});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Layout"));
    EXPECT_TRUE(rig.shows("Dimensions"));
    EXPECT_TRUE(rig.shows("100"));  // both 100 wide
    EXPECT_FALSE(rig.shows("Fixed"));
    EXPECT_FALSE(rig.shows("Clip content"));  // the rectangle is no frame
}

TEST(LayoutSectionDrawn, TypedGapsAndCounts) {
    // A typed number becomes the gap even while the field says "Auto". "+4" there gives 4 and not
    // 14, so the stored gap of 10 plays no part, and "*2" has no number to work on and sends
    // nothing. A stack's gap may be negative, so -8 goes through as it is.
    const struct {
        model::LayoutMode mode;
        model::MainAlign align;
        std::string_view shown, typed;
        std::optional<std::string> props;  // none: nothing sent
    } cases[] = {
        {model::LayoutMode::vertical, model::MainAlign::spaceBetween, "Auto", "12", R"({"gap": 12.0})"},
        {model::LayoutMode::horizontal, model::MainAlign::min, "10", "-8", R"({"gap": -8.0})"},
        {model::LayoutMode::horizontal, model::MainAlign::spaceAround, "Auto", "+4", R"({"gap": 4.0})"},
        {model::LayoutMode::horizontal, model::MainAlign::spaceAround, "Auto", "*2", std::nullopt},
        // A grid's column gap is never negative.
        {model::LayoutMode::grid, model::MainAlign::min, "10", "-8", R"({"columnGap": 0.0})"},
    };
    for (const auto& c : cases) {
        PanelInputBuilder b("Doc");
        const NodeId f = b.add(model::Frame{}, "F");
        b.node(f).layout = stack(c.mode);
        b.node(f).layout->main_align = c.align;
        Rig rig(b, {f});
        rig.frames(2);
        rig.type_into(c.shown, c.typed);
        const auto cmds = rig.commands();
        // An entry that can't be worked out must leave the journal untouched, not send the old
        // value again.
        if (!c.props) {
            EXPECT_TRUE(cmds.empty()) << c.typed;
            continue;
        }
        // One command for the whole entry: the click, the typing and Enter must not send partial
        // values on the way.
        ASSERT_EQ(cmds.size(), 1u) << c.typed;
        EXPECT_EQ(cmds[0].first, "node.set");
        EXPECT_TRUE(json::json_value_eq(cmds[0].second["props"], parse(*c.props))) << cmds[0].second.dump();
    }
}

// The gap mode menu on two frames: one `node.set` for both, one undo step.
TEST(LayoutSectionDrawn, SpacingMenuSetsEveryFrameInOneStep) {
    // `shown` and `entry` are separate because the closed field and the menu word the same mode
    // differently: the field says "Fixed gap" where the menu says "Fixed".
    const struct {
        model::MainAlign from;
        std::string_view shown, entry, sent;
        model::MainAlign to;
    } cases[] = {
        {model::MainAlign::min, "Fixed gap", "Auto (space between)", "spaceBetween",
         model::MainAlign::spaceBetween},
        {model::MainAlign::spaceEvenly, "Space evenly", "Fixed", "min", model::MainAlign::min},
    };
    for (const auto& c : cases) {
        PanelInputBuilder b("Doc");
        const NodeId f1 = b.add(model::Frame{}, "F1");
        const NodeId f2 = b.add(model::Frame{}, "F2");
        for (const NodeId f : {f1, f2}) {
            b.node(f).layout = stack();
            b.node(f).layout->main_align = c.from;
        }
        Rig rig(b, {f1, f2});
        rig.frames(2);
        // The mode field by its accessible node: named "Auto gap", the shown mode its value; 96 wide, or
        // as wide as the gap's column (136) where its value needs more, and showing it whole.
        std::optional<ui_support::Rect> field;
        for (const auto& [id, node] : accessibility_frame(rig.h.memory).nodes)
            if (node.name == "Auto gap" && node.value == c.shown) field = node.bounds;
        ASSERT_TRUE(field) << c.shown;
        EXPECT_TRUE(field->x1 - field->x0 == 96 || field->x1 - field->x0 == 136) << field->x1 - field->x0;
        EXPECT_FALSE(rig.texts(c.shown).empty()) << c.shown << " is cut";
        rig.h.click((field->x0 + field->x1) / 2, (field->y0 + field->y1) / 2);
        rig.frames(3);
        // The same words can stand elsewhere in the panel, as "Fixed" does in the sizing fields,
        // so the entry is taken to be the highest match that lies below the mode field.
        const ui_support::PaintShape* entry = nullptr;
        for (const auto* s : rig.texts(c.entry))
            if (s->rect.y0 > field->y1 && (!entry || s->rect.y0 < entry->rect.y0)) entry = s;
        ASSERT_TRUE(entry) << c.entry;
        rig.h.click((entry->rect.x0 + entry->rect.x1) / 2, (entry->rect.y0 + entry->rect.y1) / 2);
        rig.frames(3);
        const auto cmds = rig.commands();
        ASSERT_EQ(cmds.size(), 1u) << c.entry;
        EXPECT_TRUE(
            json::json_value_eq(cmds[0].second["props"], json::Json{{"mainAlign", std::string(c.sent)}}))
            << cmds[0].second.dump();
        EXPECT_EQ(rig.node(f1).layout->main_align, c.to);
        EXPECT_EQ(rig.node(f2).layout->main_align, c.to);
        // Two frames changed, but a single undo has to bring both back.
        EXPECT_EQ((*engine::current_tab(rig.app.session))->history.undo.size(), 1u);
        // The field itself may now show the chosen mode, so the check is not that the text is gone
        // but that none of it starts below the field, where the menu was.
        for (const auto* s : rig.texts(c.entry))
            EXPECT_LT(s->rect.y0, field->y1) << "the menu closes";
    }
}

TEST(LayoutSectionDrawn, TypedPaddingAndCrossGap) {
    const struct {
        std::function<void(model::AutoLayout&)> setup;
        std::string_view shown, typed, props;
    } cases[] = {
        {[](model::AutoLayout& l) {
             // Right 16 and left 8 make the horizontal field read "Mixed"; top and bottom are both
             // 10, so it is the only field that does and type_into can't hit the wrong one.
             l.padding = {10, 16, 10, 8};
         },
         "Mixed", "10", R"({"paddingHorizontal": 10.0})"},
        {[](model::AutoLayout& l) {
             // Padding has a floor that a stack's gap lacks: -4 is sent as 0.
             l.padding = {10, 16, 10, 8};
         },
         "Mixed", "-4", R"({"paddingHorizontal": 0.0})"},
        {[](model::AutoLayout& l) {
             // With its lines spread, a wrapped stack shows "Auto" for the cross gap. A number
             // typed there must also end the spreading, so the same command carries contentAlign
             // "auto". The main align is left at its default, which keeps "Auto" out of the other
             // gap field.
             l.mode = model::LayoutMode::vertical;
             l.wrap = true;
             l.content_align = model::ContentAlign::spaceBetween;
         },
         "Auto", "12", R"({"crossGap": 12.0, "contentAlign": "auto"})"},
    };
    for (const auto& c : cases) {
        PanelInputBuilder b("Doc");
        const NodeId f = b.add(model::Frame{}, "F");
        model::AutoLayout l = stack();
        c.setup(l);
        b.node(f).layout = l;
        Rig rig(b, {f});
        rig.frames(2);
        rig.type_into(c.shown, c.typed);
        const auto cmds = rig.commands();
        ASSERT_EQ(cmds.size(), 1u) << c.typed;
        EXPECT_TRUE(json::json_value_eq(cmds[0].second["props"], parse(c.props))) << cmds[0].second.dump();
    }
}

// The individual padding toggle beside the combined fields shows four fields, each sending its own side.
TEST(LayoutSectionDrawn, IndividualPaddingShowsFourSides) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F");
    model::AutoLayout l = stack();
    // Four different numbers, so that each side can be recognised by its text alone.
    l.padding = {11, 12, 13, 14};  // top, right, bottom, left
    b.node(f).layout = l;
    Rig rig(b, {f});
    rig.frames(2);
    const auto mixed = rig.texts("Mixed");
    ASSERT_EQ(mixed.size(), 2u) << "left 14 and right 12, top 11 and bottom 13";
    for (const std::string_view side : {"11", "12", "13", "14"})
        EXPECT_FALSE(rig.shows(side)) << side;
    // Takes the right-hand one of the two "Mixed" fields, whichever was drawn first; the search
    // for the toggle starts at its right edge.
    const ui_support::Rect last =
        std::max(mixed[0]->rect.x0, mixed[1]->rect.x0) == mixed[0]->rect.x0 ? mixed[0]->rect : mixed[1]->rect;
    const float y = (last.y0 + last.y1) / 2;
    std::optional<float> toggle;
    // The toggle draws no text to search for, so the pointer moves right in steps of 2 points
    // until the tooltip names it. A frame is drawn after each move because the tooltip belongs to
    // the frame just drawn. The panel's width of 300 ends the search.
    for (float x = last.x1; x < 300 && !toggle; x += 2) {
        rig.h.move(x, y);
        rig.frames();
        if (rig.tooltip == "Individual padding") toggle = x;
    }
    ASSERT_TRUE(toggle) << "no toggle right of the padding fields";
    rig.h.click(*toggle, y);
    rig.frames(3);
    EXPECT_TRUE(rig.commands().empty()) << "the toggle changes only what is shown";
    EXPECT_FALSE(rig.shows("Mixed"));
    for (const std::string_view side : {"11", "12", "13", "14"})
        EXPECT_TRUE(rig.shows(side)) << side;
    // Each field sends its own side and no other. The floor of 0 holds here as well: -3 for the
    // left side becomes 0.
    const struct {
        std::string_view shown, typed, props;
    } cases[] = {
        {"12", "20", R"({"paddingRight": 20.0})"},
        {"14", "-3", R"({"paddingLeft": 0.0})"},
    };
    for (const auto& c : cases) {
        // The first edit is still in the list when the second one runs, so the check is for one
        // more command, not for one in total.
        const std::size_t before = rig.commands().size();
        rig.type_into(c.shown, c.typed);
        const auto cmds = rig.commands();
        ASSERT_EQ(cmds.size(), before + 1) << c.typed;
        EXPECT_TRUE(json::json_value_eq(cmds.back().second["props"], parse(c.props)))
            << cmds.back().second.dump();
    }
    // Right and left carry the two edits, 20 and the floored 0; top 11 and bottom 13 must come
    // through untouched.
    EXPECT_EQ(rig.node(f).layout->padding, (std::array<double, 4>{11, 20, 13, 0}));
}

// The spacing menu with no layers to set sends nothing and still closes.
TEST(LayoutSectionDrawn, SpacingMenuWithoutLayersOnlyCloses) {
    PanelInputBuilder b("Doc");
    b.add(model::Frame{}, "F");
    Rig rig(b, {});
    // Puts the menu in a bare drop-down with an empty list of layers, so the rest of the panel
    // plays no part. Field and popup are given the same id, which ties them together.
    const auto frame = [&] {
        rig.h.frame([&](ui_support::Ui& ui) {
            const ui_support::WidgetId id = ui_support::key_id("spacing");
            const ui_support::Response r = dropdown_field(ui, id, "Spacing", 120);
            dropdown_popup(ui, id, r, 160,
                           [&](ui_support::Ui& menu) { spacing_mode_menu(rig.app, menu, {}); });
        });
    };
    frame();
    // Lands in the drop-down field, the first thing drawn and 120 wide.
    rig.h.click(40, 12);
    for (int i = 0; i < 3; ++i)
        frame();
    const auto entry = rig.texts("Fixed");
    // The field reads "Spacing", so "Fixed" can come only from the open menu. That is also why its
    // absence at the end shows that the menu closed.
    ASSERT_EQ(entry.size(), 1u) << "the menu is open";
    rig.h.click((entry[0]->rect.x0 + entry[0]->rect.x1) / 2, (entry[0]->rect.y0 + entry[0]->rect.y1) / 2);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_FALSE(rig.shows("Fixed")) << "the menu closed";
}

// In an instance the direction and advanced rows come from the main component; the padding and gaps stay.
TEST(LayoutSectionDrawn, AnInstanceFadesWhatItsComponentDecides) {
    PanelInputBuilder b("Doc");
    const NodeId inst = b.add(model::Instance{}, "I");
    b.node(inst).layout = stack();
    Rig rig(b, {inst});
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Auto layout"));
    const auto included = rig.texts("Included");
    ASSERT_FALSE(included.empty());
    // A faded row is recognised by the alpha of its text: below 255 here, and exactly 255 for the
    // values that can still be edited.
    EXPECT_LT(included[0]->colour.a, 255);
    const auto padding = rig.texts("10");
    ASSERT_FALSE(padding.empty());
    for (const auto* p : padding)
        EXPECT_EQ(p->colour.a, 255);
    // Four points below the top of the text keeps the pointer inside the faded row, whose tooltip
    // gives the reason for the fading.
    rig.h.move(100, included[0]->rect.y0 + 4);
    std::optional<std::string> tip;
    DesignPanelHooks hooks;
    hooks.layout_section = auto_layout_section;
    for (int i = 0; i < 2; ++i)
        rig.h.frame([&](ui_support::Ui& ui) {
            draw_design_panel(rig.app, ui, {0, 0, 300, 1400}, hooks);
            tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
        });
    EXPECT_EQ(tip, "In an instance, this comes from the main component");
}

TEST(LayoutSectionDrawn, GridColumnsAtLeastOne) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "G");
    b.node(f).layout = stack(model::LayoutMode::grid);
    b.node(f).layout->grid_columns = 3;
    Rig rig(b, {f});
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Columns"));
    // A typed 0 is raised to 1, since a grid can't have zero columns. The result is read from the
    // document, so the test doesn't depend on how the command is written.
    rig.type_into("3", "0");
    EXPECT_EQ(rig.node(f).layout->grid_columns, 1u);
}

// A grid of three fixed columns and three rows with a child in row 3, column 2, aligned to the centre:
// the track menu, the stacking menu, the cell's alignment menu and its typed column.
TEST(LayoutSectionDrawn, GridTracksStackingAndCells) {
    enum class Pick { grid, child };
    // The last three cases have empty `params` because they are judged by the child's cell in the
    // document. The others compare the command that was sent.
    const struct {
        Pick selected;
        std::string_view caption, shown, then;    // `then` empty: `shown` is a field typed into
        std::string_view typed, command, params;  // params: "{G}" stands for the grid's id
    } cases[] = {
        {Pick::grid, "Column sizes", "Fixed", "Fill (fr)", "", "layout.setTrack",
         R"({"ids": [{G}], "axis": "columns", "index": 2, "sizing": "fill"})"},
        {Pick::grid, "Canvas stacking", "Last on top", "First on top", "", "node.set",
         R"({"ids": [{G}], "props": {"reverseZ": true}})"},
        {Pick::child, "Horizontal align", "Center", "Auto", "", "node.set", R"({"gridAlignH": null})"},
        {Pick::child, "Column", "2", "", "1", "node.set", ""},
        {Pick::child, "Column", "2", "", "0", "node.set", ""},
        {Pick::child, "Column", "2", "", "-2", "node.set", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + std::string(c.then) + std::string(c.typed));
        PanelInputBuilder b("Doc");
        const NodeId grid = b.add(model::Frame{}, "G", 0, 0, 300, 300);
        b.node(grid).layout = stack(model::LayoutMode::grid);
        b.node(grid).layout->grid_columns = 3;
        b.node(grid).layout->grid_rows = 3;
        // Three fixed tracks draw "Fixed" three times under the caption, which is why the track
        // case has to say which one it wants.
        b.node(grid).layout->column_tracks.assign(3, model::GridTrack{model::Sizing::fixed, 80});
        const NodeId child = b.add(model::Rectangle{}, "C", 0, 0, 40, 40, grid);
        // Stored positions count from 0 and the fields from 1, so column 1 is shown as "2" and row
        // 2 as "3".
        b.node(child).child_layout->grid_column = 1;
        b.node(child).child_layout->grid_row = 2;
        b.node(child).child_layout->grid_align_h = model::CellAlign::center;
        Rig rig(b, {c.selected == Pick::grid ? grid : child});
        rig.frames(2);
        // The caption's own row has the widest choice of texts: take the first text below it, the one
        // nearest it across when several share that height, and for tracks the last column's row.
        const auto below = [&](std::string_view caption, std::string_view text, std::size_t nth) {
            // EXPECT is used here and not ASSERT because gtest's ASSERT macros return without a
            // value and can't stand in a lambda that returns one. The early return of an empty
            // list lets the caller's ASSERT stop the test.
            const auto cap = rig.texts(caption);
            EXPECT_FALSE(cap.empty()) << caption;
            std::vector<const ui_support::PaintShape*> out;
            if (cap.empty()) return out;
            for (const auto* s : rig.texts(text))
                if (s->rect.y0 > cap[0]->rect.y0) out.push_back(s);
            // Sorted from top to bottom, and texts at exactly the same height by their distance
            // across from the caption, so the first one is the field belonging to it.
            std::sort(out.begin(), out.end(), [&](const auto* a, const auto* z) {
                const float da = std::abs(a->rect.x0 - cap[0]->rect.x0),
                            dz = std::abs(z->rect.x0 - cap[0]->rect.x0);
                return a->rect.y0 != z->rect.y0 ? a->rect.y0 < z->rect.y0 : da < dz;
            });
            // Drops the first nth matches, so the wanted one always ends up at index 0. With too
            // few matches the list is emptied, and the caller stops there.
            if (out.size() > nth)
                out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(nth));
            else
                out.clear();
            return out;
        };
        const auto click = [&](const ui_support::PaintShape* s) {
            rig.h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
            rig.frames(3);
        };
        // Index 2 is the third "Fixed" going down, the last column's row; the expected command
        // names the same track as index 2. The other captions take the nearest match.
        const auto target = below(c.caption, c.shown, c.caption == "Column sizes" ? 2 : 0);
        ASSERT_FALSE(target.empty()) << c.shown;
        if (c.then.empty()) {
            click(target[0]);
            rig.h.type(c.typed);
            rig.frames();
            rig.h.key("Enter");
            rig.frames(2);
        } else {
            click(target[0]);
            // The menu opens under its field.
            const ui_support::PaintShape* entry = nullptr;
            for (const auto* s : rig.texts(c.then))
                if (s->rect.y0 > target[0]->rect.y1 && (!entry || s->rect.y0 < entry->rect.y0)) entry = s;
            ASSERT_TRUE(entry) << c.then;
            click(entry);
        }
        const auto cmds = rig.commands();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].first, c.command);
        if (c.then.empty()) {
            // Counted from 1 on screen; 0 and below are the first column; the row stays.
            EXPECT_EQ(rig.node(child).child_layout->grid_column, 0u);
            EXPECT_EQ(rig.node(child).child_layout->grid_row, 2u);
            continue;
        }
        // The grid's id is known only at run time. The placeholder has to be replaced before
        // parsing, as the text isn't valid JSON with it; params without it pass through unchanged.
        std::string expected(c.params);
        if (const auto at = expected.find("{G}"); at != std::string::npos)
            expected.replace(at, 3, std::to_string(grid));
        // For the child just the props are compared; for the grid the whole params, ids included.
        const json::Json& got = c.selected == Pick::child ? cmds[0].second["props"] : cmds[0].second;
        EXPECT_TRUE(json::json_value_eq(got, parse(expected))) << got.dump();
    }
}

TEST(LayoutSectionDrawn, ScrubbingWidthIsOneEditStep) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    Rig rig(b, {r});
    rig.frames(2);
    const auto w = rig.texts("W");
    ASSERT_FALSE(w.empty());
    const float x = (w[0]->rect.x0 + w[0]->rect.x1) / 2, y = (w[0]->rect.y0 + w[0]->rect.y1) / 2;
    rig.h.move(x, y);
    rig.frames();
    // The press gets a frame of its own before the pointer moves, so the drag begins on the "W"
    // label.
    rig.h.button(true);
    rig.frames();
    // Eight moves of 10 points drag 80 to the right. At one unit a point the default width of 100
    // becomes 180.
    for (int i = 1; i <= 8; ++i) {
        rig.h.move(x + 10.0f * static_cast<float>(i), y);
        rig.frames();
    }
    rig.h.button(false);
    rig.frames(2);
    EXPECT_EQ(rig.node(r).width, 180);
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    // However many frames the drag lasts, the undo list gains a single step.
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].label, "Edit");
}

// The section's title and header action follow the shared auto layout; the rows that edit it are drawn
// only while there is one, the baseline box only for a horizontal one, clipping only for frames.
TEST(LayoutSectionDrawn, TitleActionAndRowsFollowTheSharedLayout) {
    enum class Second { same, other_gap, vertical, rectangle };
    // Two frames whose gaps differ have no shared layout, so the title falls back to "Layout" and
    // the action offers to add one, while clipping stays because both are frames. With a rectangle
    // in the selection there is no action at all and no clipping.
    const struct {
        Second second;
        std::string_view title;
        std::optional<std::string_view> action;  // the command the header's action sends
        bool rows, baseline, clip;
    } cases[] = {
        {Second::same, "Auto layout", "layout.remove", true, true, true},
        {Second::other_gap, "Layout", "layout.add", false, false, true},
        {Second::vertical, "Auto layout", "layout.remove", true, false, true},
        {Second::rectangle, "Layout", std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.second));
        PanelInputBuilder b("Doc");
        const NodeId f1 = b.add(model::Frame{}, "F1");
        b.node(f1).layout =
            stack(c.second == Second::vertical ? model::LayoutMode::vertical : model::LayoutMode::horizontal);
        // Both arms are wrapped in NodeKind because a conditional expression needs one common
        // type, which Rectangle and Frame don't have.
        const NodeId f2 = b.add(c.second == Second::rectangle ? model::NodeKind{model::Rectangle{}}
                                                              : model::NodeKind{model::Frame{}},
                                "F2");
        // Starts from an exact copy, so the two frames agree unless the next line changes one.
        // That line writes through the layout set here and must come after it.
        if (c.second != Second::rectangle) b.node(f2).layout = b.node(f1).layout;
        if (c.second == Second::other_gap) b.node(f2).layout->gap = 24;
        if (c.second == Second::rectangle) b.node(f2).layout.reset();
        Rig rig(b, {f1, f2});
        rig.frames(2);
        const auto title = rig.texts(c.title);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_FALSE(rig.shows(c.title == "Layout" ? "Auto layout" : "Layout"));
        // The gap is recognised by its caption or by its mode field, as either one shows that the
        // rows for editing a layout are there.
        EXPECT_EQ(rig.shows("Gap between items") || rig.shows("Fixed gap"), c.rows);
        EXPECT_EQ(rig.shows("Included"), c.rows);  // the strokes row
        EXPECT_EQ(rig.shows("Align text baselines"), c.baseline);
        EXPECT_EQ(rig.shows("Clip content"), c.clip);
        // The action sits at the header's right end.
        rig.h.click(300 - 20, (title[0]->rect.y0 + title[0]->rect.y1) / 2);
        rig.frames(2);
        const auto cmds = rig.commands();
        if (!c.action) {
            // The click still happens in the rectangle case and must find nothing: no action is
            // drawn at that place.
            EXPECT_TRUE(cmds.empty());
            continue;
        }
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].first, *c.action);
        // The command names both layers in the order of the selection, not just the first.
        EXPECT_TRUE(json::json_value_eq(cmds[0].second["ids"], ids_json(std::vector<NodeId>{f1, f2})))
            << cmds[0].second.dump();
    }
}

TEST(LayoutSectionDrawn, HeaderActionAndClip) {
    PanelInputBuilder b("Doc");
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2");
    b.node(f1).clip = true;
    b.node(f2).clip = false;
    Rig rig(b, {f1, f2});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Layout"));
    ASSERT_TRUE(rig.shows("Clip content"));
    const auto clip = rig.texts("Clip content");
    // The checkbox stands to the left of its label, so the click goes 8 points before the text
    // begins.
    rig.h.click(clip[0]->rect.x0 - 8, (clip[0]->rect.y0 + clip[0]->rect.y1) / 2);
    rig.frames(3);
    EXPECT_TRUE(rig.node(f1).clip && rig.node(f2).clip);  // mixed: the first click clips all
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The captions a frame drew, with their boxes.
std::vector<const ui_support::PaintShape*> caption_texts(const testing::HeadlessUi& h) {
    // Takes all the text of the frame, so it suits only frames that draw nothing but caption rows.
    return h.painter.of_kind(ui_support::PaintShape::Kind::galley);
}

TEST(CaptionRow, LongCaptionsAreCutToTheirColumnsAndShowWholeOnHover) {
    testing::HeadlessUi h(300, 200);
    const std::string first = "Offered first when swapping the instance (and in the menu)";
    const std::string second = "Preferred components of the library";
    const float second_x = 134 + 8;  // a two-column row in a 300-point panel
    const auto draw = [&] { h.frame([&](ui_support::Ui& ui) { caption_row(ui, first, second, second_x); }); };
    draw();
    const auto texts = caption_texts(h);
    ASSERT_EQ(texts.size(), 2u);
    // The first ends before the second column begins; the second inside the row.
    EXPECT_LT(texts[0]->rect.x1, texts[1]->rect.x0);
    // The right inset of the row must stay free; the half point allows for rounding of text
    // positions.
    EXPECT_LE(texts[1]->rect.x1, 300 - kRowInset + 0.5f);
    EXPECT_TRUE(texts[0]->text.ends_with("\u2026")) << texts[0]->text;
    EXPECT_TRUE(texts[1]->text.ends_with("\u2026")) << texts[1]->text;
    // Resting on a cut caption tells it whole.
    const ui_support::Rect over = texts[0]->rect;
    std::optional<std::string> tip;
    h.move((over.x0 + over.x1) / 2, (over.y0 + over.y1) / 2);
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) {
            caption_row(ui, first, second, second_x);
            // Set only in frames that have a tooltip, so one that shows late or goes again is
            // still caught within the three frames.
            if (ui.tooltip()) tip = ui.tooltip()->second;
        });
    EXPECT_EQ(tip, first);
    // Short captions are drawn as they are.
    h.frame([&](ui_support::Ui& ui) { caption_row(ui, "Width", "Height", second_x); });
    const auto plain = caption_texts(h);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0]->text, "Width");
    EXPECT_EQ(plain[1]->text, "Height");
}

// A floating window that keeps itself above the panels (as the colour picker does) and a drop-down in it.
struct FloatingDropdown {
    // Each frame draws the window, the field and, once opened, its list. The test clicks at
    // `opener`, the field's place in the last frame, and reads `chosen`, which stays empty until
    // an entry reports a click.
    testing::HeadlessUi h{800, 600};
    ui_support::Rect opener;
    std::optional<int> chosen;
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            ImGui::SetNextWindowSize(ImVec2(300, 300));
            ImGui::Begin("floating", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing);
            // Repeated in each frame, so the window keeps claiming the front while the list is
            // open. If the list didn't stay above it, a click on an entry would reach the window
            // instead.
            ui_support::keep_current_window_in_front();
            const ui_support::Response field = dropdown_field(ui, ui_support::key_id("tile"), "Grid", 120);
            opener = field.rect;
            dropdown_popup(ui, ui_support::key_id("tile"), field, 120, [&](ui_support::Ui& menu) {
                for (int i = 0; i < 3; ++i)
                    if (menu_item(menu, ui_support::keyed_number("tile_entry", i), i == 0 ? "Grid" : "Hex")) {
                        chosen = i;
                        // ImGui closes the popup that is being drawn at the time of the call, so
                        // this has to run inside the list's own drawing.
                        ImGui::CloseCurrentPopup();
                    }
            });
            ImGui::End();
        });
    }
};

TEST(Popups, AListOpenedInAFloatingWindowLiesAboveItAndTakesTheChoice) {
    FloatingDropdown f;
    // One frame has to be drawn before the click, since `opener` holds no position until then.
    f.frame();
    f.h.click((f.opener.x0 + f.opener.x1) / 2, (f.opener.y0 + f.opener.y1) / 2);
    for (int i = 0; i < 4; ++i)
        f.frame();
    // The second entry: 26-point rows inside 4 points of padding, 2 below the field.
    const float x = f.opener.x0 + 40, y = f.opener.y1 + 2 + 4 + 26 + 13;
    // The point lies 45 below the field: 2 of space, 4 of padding, the first row's 26 and half of
    // the second. The second entry reports 1, as entries count from 0. The pointer rests there for
    // some frames before the click.
    f.h.move(x, y);
    for (int i = 0; i < 3; ++i)
        f.frame();
    f.h.click(x, y);
    for (int i = 0; i < 4 && !f.chosen; ++i)
        f.frame();
    EXPECT_EQ(f.chosen, 1);
}

// The raised segments of the panel's icon choices: outlined 28 × 20 boxes inside 32-point segments.
std::vector<ui_support::Rect> raised_segments(const ui_support::RecordingPainter& painter) {
    // Goes by corner radius, line width and box width; the height isn't checked. Another icon
    // choice in the panel with a raised segment is returned too, so a caller can't take the first
    // hit for the one it wants.
    std::vector<ui_support::Rect> out;
    for (const auto* s : painter.of_kind(ui_support::PaintShape::Kind::stroke_rect))
        if (s->radius == 4 && s->width == 1 && std::abs(s->rect.width() - 28) < 0.5f) out.push_back(s->rect);
    return out;
}

TEST(LayoutSectionDrawn, TheDirectionSegmentsShowWhichDirectionIsOn) {
    std::vector<ui_support::Rect> shown[2];
    const model::LayoutMode modes[] = {model::LayoutMode::vertical, model::LayoutMode::horizontal};
    // Two separate documents, alike except for the direction, so a segment that moves between the
    // two drawings moved because of it.
    for (std::size_t i = 0; i < 2; ++i) {
        PanelInputBuilder b("Doc");
        const NodeId f = b.add(model::Frame{}, "F");
        b.node(f).layout = stack(modes[i]);
        Rig rig(b, {f});
        rig.frames(2);
        shown[i] = raised_segments(rig.h.painter);
    }
    // The same control, its second segment raised in place of the first.
    bool moved = false;
    // Looks for a pair on the same row where the horizontal drawing's box lies one segment, 32
    // points, right of the vertical one's: a box at 16 in the first and at 48 in the second would
    // do. Other raised segments stay where they are in both drawings and don't form such a pair.
    for (const ui_support::Rect& v : shown[0])
        for (const ui_support::Rect& h : shown[1])
            moved = moved || (v.y0 == h.y0 && std::abs(h.x0 - v.x0 - 32) < 0.5f);
    EXPECT_TRUE(moved) << shown[0].size() << " raised in vertical, " << shown[1].size() << " in horizontal";
}

}  // namespace
}  // namespace brendosta::ui
