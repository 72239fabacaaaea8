// The layout section: the selection's shared layout and dimensions as values, the alignment box, and the
// section drawn in the design panel on built documents (commands read from the engine's journal).
#include <gtest/gtest.h>

#include <functional>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui/app_state.h"
#include "ui/right/design_panel.h"
#include "ui/right/grid_editor.h"
#include "ui/right/layout_section.h"
#include "ui/right/layout_values.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/recording_runner.h"

namespace brendosta::ui {
namespace {

using testing::PanelInputBuilder;

// Meant for literals written in the tests: the result is dereferenced without a check, so the text
// has to be valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Sets only the mode. The other fields keep their defaults, and tests below count on them, such as
// the gap that TypedGapsAndCounts finds drawn as "10".
model::AutoLayout stack(model::LayoutMode mode = model::LayoutMode::horizontal) {
    model::AutoLayout l;
    l.mode = mode;
    return l;
}

TEST(LayoutValues, SharedLayoutAndTitleCases) {
    PanelInputBuilder b("Doc");
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2");
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(f1).layout = stack();
    b.node(f2).layout = stack();
    const model::Document& doc = b.document();
    const NodeId two[] = {f1, f2};
    SelectionLayoutState s = selection_layout_state(doc, two);
    EXPECT_TRUE(shared_auto_layout(s));
    EXPECT_TRUE(s.frame_like);
    // One differing field is enough: the layouts were equal until this gap of 12, and now the pair
    // is mixed.
    b.node(f2).layout->gap = 12;
    s = selection_layout_state(b.document(), two);
    EXPECT_TRUE(std::holds_alternative<LayoutMixed>(s.shared_layout));
    // A rectangle has no auto layout, so next to a frame with one the layout is mixed rather than
    // shared, and the pair stops counting as frame-like.
    const NodeId with_rect[] = {f1, r};
    s = selection_layout_state(b.document(), with_rect);
    EXPECT_TRUE(std::holds_alternative<LayoutMixed>(s.shared_layout));
    EXPECT_FALSE(s.frame_like);
    const NodeId missing[] = {f1, 999999};
    s = selection_layout_state(b.document(), missing);
    EXPECT_TRUE(shared_auto_layout(s));  // the missing id is skipped for the layout
    EXPECT_FALSE(s.frame_like);
}

TEST(LayoutValues, DimensionsRoundAndSizingMenus) {
    PanelInputBuilder b("Doc");
    const NodeId parent = b.add(model::Frame{}, "Stack");
    b.node(parent).layout = stack();
    // Widths 100.004 and 99.996 differ, but both round to 100, so the selection has one width;
    // heights 50 and 60 stay apart and d.height is empty.
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 100.004, 50, parent);
    const NodeId c = b.add(model::Rectangle{}, "C", 0, 0, 99.996, 60, parent);
    const NodeId text = b.add(model::Text{}, "T");
    const NodeId loose = b.add(model::Rectangle{}, "Loose");
    b.node(a).child_layout->min_w = 40;
    const NodeId both[] = {a, c};
    const DimensionsState d = dimensions_state(b.document(), both, false);
    EXPECT_EQ(d.width, 100.0);
    EXPECT_FALSE(d.height);
    EXPECT_TRUE(d.limits[0].any);
    EXPECT_FALSE(d.limits[0].value);  // only one has it: mixed
    EXPECT_FALSE(d.limits[1].any);
    EXPECT_TRUE(d.can_fill);

    // The true argument picks the width axis. The views are returned after the entry list is gone,
    // so the labels have to refer to storage that outlasts it.
    const auto labels = [](const DimensionsState& s) {
        std::vector<std::string_view> out;
        for (const auto& e : sizing_menu_entries(s, true))
            out.push_back(e.label);
        return out;
    };
    using V = std::vector<std::string_view>;
    // The minimum width that one layer already has removes "Add min width" from the menu for both
    // and brings in "Remove min and max"; the maximum can still be added.
    EXPECT_EQ(labels(d), (V{"Fixed", "Fill container", "", "Add max width", "Remove min and max"}));
    const NodeId texts[] = {text};
    const DimensionsState td = dimensions_state(b.document(), texts, false);
    EXPECT_TRUE(td.sizing_row());
    EXPECT_EQ(labels(td), (V{"Fixed", "Hug contents"}));
    // The frame has auto layout itself, yet together with a rectangle that lies in no stack it
    // gets no sizing row.
    const NodeId plain[] = {loose, parent};
    EXPECT_FALSE(dimensions_state(b.document(), plain, false).sizing_row());
    // An absolute child is out of its parent's flow, so it can't fill the container, and Fixed is
    // the only choice left even though the parent is still a stack.
    b.node(c).child_layout->absolute = true;
    const NodeId absolute[] = {c};
    EXPECT_EQ(labels(dimensions_state(b.document(), absolute, false)), (V{"Fixed"}));

    // "Add min width" takes the first layer's width for every layer; removing clears both in one command.
    EXPECT_TRUE(json::json_value_eq(add_limit_props(d, 0), parse(R"({"minWidth": 100.004})")));
    // A null takes a bound away, and false picks the height axis, so the width bounds don't appear
    // in the command.
    EXPECT_TRUE(
        json::json_value_eq(remove_limits_props(false), parse(R"({"minHeight": null, "maxHeight": null})")));
    // A mixed constrain state turns it on for all.
    EXPECT_TRUE(
        json::json_value_eq(constrain_props(Tristate::mixed), parse(R"({"constrainProportions": true})")));
    EXPECT_TRUE(
        json::json_value_eq(constrain_props(Tristate::on), parse(R"({"constrainProportions": false})")));
}

// The section's one-walk model gives what the two models give; siblings share one walk up their parent's
// chain, so a child of an instance after or between loose layers still counts as inside it.
TEST(LayoutValues, OneWalkModelMatchesBothModels) {
    PanelInputBuilder b("Doc");
    const NodeId inst = b.add(model::Instance{}, "I");
    b.node(inst).layout = stack();
    const NodeId in1 = b.add(model::Frame{}, "In1", 0, 0, 40, 40, inst);
    const NodeId in2 = b.add(model::Frame{}, "In2", 0, 0, 40, 40, inst);
    // 40.004 rounds to the 40 of In1 and In2, so the cases that mix them also compare a width that
    // is shared only after rounding.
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
    // The unknown id stands once after and once before a real one, and one case is empty, so both
    // ways have to agree on skipped and absent layers too. The instance itself doesn't count as
    // inside an instance.
    const Case cases[] = {{{loose, in1}, true},    {{in1, loose, in2}, true}, {{loose}, false},
                          {{cell, text}, false},   {{inst, 999999}, false},   {{}, false},
                          {{999999, loose}, false}};
    for (const Case& c : cases) {
        const LayoutSectionModel m = layout_section_model(doc, c.ids);
        const SelectionLayoutState s = selection_layout_state(doc, c.ids);
        // The shared layout found in s decides the third argument here, whereas
        // layout_section_model gets only the document and the ids and has to reach the same result
        // by itself.
        const DimensionsState d = dimensions_state(doc, c.ids, shared_auto_layout(s) != nullptr);
        // The trace prints the number of ids, not the case: a 2 can be any of four cases, so look
        // at the failing values as well.
        SCOPED_TRACE(c.ids.size());
        // Compared with a written-down value before the other model, so that both models being
        // wrong in the same way still fails.
        EXPECT_EQ(m.layout.inside_instance, c.inside_instance);
        EXPECT_EQ(m.layout.inside_instance, s.inside_instance);
        EXPECT_EQ(m.layout.any_instance, s.any_instance);
        EXPECT_EQ(m.layout.frame_like, s.frame_like);
        EXPECT_EQ(m.layout.shared_layout, s.shared_layout);
        EXPECT_EQ(m.layout.parents_are_grids, s.parents_are_grids);
        EXPECT_EQ(m.layout.all_not_absolute, s.all_not_absolute);
        EXPECT_EQ(m.layout.clip_state, s.clip_state);
        const DimensionsState& md = m.dimensions;
        EXPECT_EQ(md.width, d.width);
        EXPECT_EQ(md.height, d.height);
        EXPECT_EQ(md.constrain, d.constrain);
        EXPECT_EQ(md.sizing_h, d.sizing_h);
        EXPECT_EQ(md.sizing_v, d.sizing_v);
        EXPECT_EQ(md.limits, d.limits);
        EXPECT_EQ(md.all_text, d.all_text);
        EXPECT_EQ(md.all_in_auto_layout, d.all_in_auto_layout);
        EXPECT_EQ(md.can_fill, d.can_fill);
        EXPECT_EQ(md.shows_limits, d.shows_limits);
        EXPECT_EQ(md.has_auto_layout, d.has_auto_layout);
        EXPECT_EQ(md.first_width, d.first_width);
        EXPECT_EQ(md.first_has, d.first_has);
        EXPECT_EQ(md.found_width, d.found_width);
    }
    // The grid's children: both in its layout, one bound that only one has.
    const NodeId children[] = {cell, text};
    const LayoutSectionModel g = layout_section_model(doc, children);
    EXPECT_TRUE(g.layout.parents_are_grids);
    EXPECT_TRUE(g.dimensions.can_fill);
    EXPECT_TRUE(g.dimensions.limits[0].any);
    EXPECT_FALSE(g.dimensions.limits[0].value);
}

TEST(LayoutValues, AlignmentBox) {
    model::AutoLayout h = stack();
    h.main_align = model::MainAlign::spaceBetween;
    h.cross_align = model::CrossAlign::center;
    // With spaceBetween the children fill the whole main axis, so the column says nothing: all
    // three cells of the middle row are active, the row coming from the centred cross axis. The
    // arguments are column, then row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(alignment_cell_active(h, c, r), r == 1) << c << "," << r;
    // Choosing a cell keeps the spreading and changes only the cross axis: row 0 gives min, and
    // column 0 is ignored.
    EXPECT_TRUE(json::json_value_eq(alignment_cell_props(h, 0, 0),
                                    parse(R"({"mainAlign": "spaceBetween", "crossAlign": "min"})")));
    model::AutoLayout v = stack(model::LayoutMode::vertical);
    v.main_align = model::MainAlign::max;
    // In a vertical layout the axes swap: the main axis runs down the rows, so max is row 2, and
    // the default cross alignment is column 0. Cell (0, 2) is active; (2, 0) would be if the axes
    // were confused.
    EXPECT_TRUE(alignment_cell_active(v, 0, 2));
    EXPECT_FALSE(alignment_cell_active(v, 2, 0));
    // Column 2 becomes the cross alignment max and row 1 the main alignment center.
    EXPECT_TRUE(json::json_value_eq(alignment_cell_props(v, 2, 1),
                                    parse(R"({"mainAlign": "center", "crossAlign": "max"})")));
    // A wrapped layout spreading its lines marks every cross position.
    v.wrap = true;
    v.content_align = model::ContentAlign::spaceBetween;
    EXPECT_TRUE(alignment_cell_active(v, 1, 2) && alignment_cell_active(v, 2, 2));
    EXPECT_TRUE(json::json_value_eq(baseline_props(h), parse(R"({"crossAlign": "baseline"})")));
    h.cross_align = model::CrossAlign::baseline;
    // The baseline button is a toggle that doesn't remember: coming from center it sets baseline,
    // and switching it off gives min, not center again.
    EXPECT_TRUE(json::json_value_eq(baseline_props(h), parse(R"({"crossAlign": "min"})")));
    EXPECT_EQ(gap_mode_label(h), "Space between");
    // The second and fourth values are the horizontal sides. 16 and 8 differ, so there is no
    // combined horizontal padding, while the two 4s combine to 4.
    h.padding = {4, 16, 4, 8};
    EXPECT_FALSE(combined_padding(h, true));
    EXPECT_EQ(combined_padding(h, false), 4.0);
}

TEST(LayoutValues, GridEditsKeepWhatTheyShould) {
    model::LayoutGrid g;
    g.size = 24;
    g.align = model::GridAlign::stretch;
    // Leaving stretch changes the alignment alone; the size of 24 has to survive it.
    grid_align_edit(model::GridAlign::center, g);
    EXPECT_EQ(g.size, 24);
    g.color = {0, 0, 1, 0.1f};
    // The picked colour comes with alpha 1, but the grid keeps its own 0.1; only red, green and
    // blue are taken over.
    grid_color_edit({1, 1, 0, 1}, g);
    EXPECT_EQ(g.color, (model::Color{1, 1, 0, 0.1f}));
    // A NaN alpha is the exception to keeping the alpha: it becomes 0, since a copied NaN would
    // not even compare equal to itself.
    g.color.a = NAN;
    grid_color_edit({0, 0, 0, 1}, g);
    EXPECT_EQ(g.color.a, 0.0f);
}

// Draws the design panel without a window on a built selection and drives it by mouse and
// keyboard. Results are read in three ways: the texts drawn in the last frame, the commands
// journalled since the rig was made, and the nodes of the current document.
struct Rig {
    AppState app;
    testing::HeadlessUi h{300, 1400};
    std::size_t journal_start = 0;
    Rig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        // Taken once the session exists, so that anything journalled while setting it up stays out
        // of commands().
        journal_start = app.session.journal.size();
    }
    // Counts from the rig's creation, not from the previous call, so a second call returns the
    // earlier commands again.
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    void frames(int n = 1) {
        DesignPanelHooks hooks;
        // Plugs the section under test into the panel, which is otherwise drawn with default
        // hooks.
        hooks.layout_section = auto_layout_section;
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { draw_design_panel(app, ui, {0, 0, 300, 1400}, hooks); });
    }
    // The pointers refer to shapes the painter holds, so callers take the rectangles and colours
    // they need before they draw another frame.
    std::vector<const ui_support::PaintShape*> texts(std::string_view t) const {
        std::vector<const ui_support::PaintShape*> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) out.push_back(s);
        return out;
    }
    bool shows(std::string_view t) const { return !texts(t).empty(); }
    // Clicks the nth text that reads exactly `shown`, replaces its value and confirms with Enter.
    // A failed ASSERT_GT leaves only this function, so the calling test still runs on to its own
    // checks.
    void type_into(std::string_view shown, std::string_view typed, std::size_t nth = 0) {
        const auto found = texts(shown);
        ASSERT_GT(found.size(), nth) << shown;
        const ui_support::Rect r = found[nth]->rect;
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        // The click has to be handled and the field open for editing before the typed text
        // arrives, hence frames between the two.
        frames(3);
        h.type(typed);
        frames();
        h.key("Enter");
        frames(2);
    }
    // Looks the node up anew in the session's current document, so a test sees what the commands
    // did and not the node it built. The id has to exist there.
    const model::Node& node(NodeId id) const {
        return *(*engine::current_tab(app.session))->document->nodes.find(id);
    }
};

TEST(LayoutSectionDrawn, PlainLayersShowOnlyTheSizeRow) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F");
    const NodeId r = b.add(model::Rectangle{}, "R");
    Rig rig(b, {f, r});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Layout"));
    EXPECT_TRUE(rig.shows("Dimensions"));
    EXPECT_TRUE(rig.shows("100"));  // both 100 wide
    // "Fixed" would come from the sizing row, which layers without auto layout and outside a stack
    // don't have.
    EXPECT_FALSE(rig.shows("Fixed"));
    EXPECT_FALSE(rig.shows("Clip content"));  // the rectangle is no frame
}

TEST(LayoutSectionDrawn, TypedGapsAndCounts) {
    // A spread main axis shows "Auto" in place of the gap. A plain number replaces it, and "+4"
    // gives 4, not 14, so the stored gap of 10 is no base for it; "*2" has nothing to multiply and
    // sends no command. Unlike padding, a gap may be negative.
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
        if (!c.props) {
            EXPECT_TRUE(cmds.empty()) << c.typed;
            continue;
        }
        // Exactly one command: neither opening the field nor typing the single characters may send
        // its own. It is an ASSERT because the lines below read cmds[0].
        ASSERT_EQ(cmds.size(), 1u) << c.typed;
        EXPECT_EQ(cmds[0].first, "node.set");
        EXPECT_TRUE(json::json_value_eq(cmds[0].second["props"], parse(*c.props))) << cmds[0].second.dump();
    }
}

TEST(LayoutSectionDrawn, TypedPaddingAndCrossGap) {
    const struct {
        std::function<void(model::AutoLayout&)> setup;
        std::string_view shown, typed, props;
    } cases[] = {
        {[](model::AutoLayout& l) {
             // The horizontal sides 16 and 8 show as "Mixed", while the vertical ones share 10.
             // Typing 10 sets both horizontal sides through one property and leaves the vertical
             // ones out of the command.
             l.padding = {10, 16, 10, 8};
         },
         "Mixed", "10", R"({"paddingHorizontal": 10.0})"},
        {[](model::AutoLayout& l) {
             // The same layout with a negative entry: padding stops at 0, so -4 is sent as 0
             // instead of being refused.
             l.padding = {10, 16, 10, 8};
         },
         "Mixed", "-4", R"({"paddingHorizontal": 0.0})"},
        {[](model::AutoLayout& l) {
             l.mode = model::LayoutMode::vertical;
             l.wrap = true;
             // Spread lines show their cross gap as "Auto". A typed gap also has to set
             // contentAlign back to auto in the same command, or the spreading would go on
             // deciding the distance between the lines.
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
    // Fading shows as an alpha below 255; the text is still drawn, so looking for its presence
    // alone would not notice the difference.
    EXPECT_LT(included[0]->colour.a, 255);
    const auto padding = rig.texts("10");
    ASSERT_FALSE(padding.empty());
    // Checks each text that reads 10, not just the first, since several fields can show the same
    // number and none of them may be faded.
    for (const auto* p : padding)
        EXPECT_EQ(p->colour.a, 255);
    rig.h.move(100, included[0]->rect.y0 + 4);
    std::optional<std::string> tip;
    DesignPanelHooks hooks;
    hooks.layout_section = auto_layout_section;
    // Drawn by hand instead of through rig.frames(), because the tooltip can only be read from the
    // ui inside the frame callback. Each frame overwrites `tip`, so the second one decides.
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
    // A count of 0 is raised to 1 and applied; had the entry been refused, the grid would still
    // have its 3 columns.
    rig.type_into("3", "0");
    EXPECT_EQ(rig.node(f).layout->grid_columns, 1u);
}

TEST(LayoutSectionDrawn, ScrubbingWidthIsOneEditStep) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    Rig rig(b, {r});
    rig.frames(2);
    const auto w = rig.texts("W");
    ASSERT_FALSE(w.empty());
    // The drag starts on the middle of the W label, not on the number, where a click would open
    // the field for typing.
    const float x = (w[0]->rect.x0 + w[0]->rect.x1) / 2, y = (w[0]->rect.y0 + w[0]->rect.y1) / 2;
    rig.h.move(x, y);
    rig.frames();
    rig.h.button(true);
    rig.frames();
    // Eight moves of 10 add up to 80, which takes the width from 100 to 180. Each move gets its
    // own frame, so the drag passes through values in between that must not become undo steps of
    // their own.
    for (int i = 1; i <= 8; ++i) {
        rig.h.move(x + 10.0f * static_cast<float>(i), y);
        rig.frames();
    }
    rig.h.button(false);
    rig.frames(2);
    EXPECT_EQ(rig.node(r).width, 180);
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].label, "Edit");
}

TEST(LayoutSectionDrawn, HeaderActionAndClip) {
    PanelInputBuilder b("Doc");
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2");
    // One frame clips and the other doesn't, which makes the checkbox mixed while the row is still
    // shown, as both layers are frames.
    b.node(f1).clip = true;
    b.node(f2).clip = false;
    Rig rig(b, {f1, f2});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Layout"));
    ASSERT_TRUE(rig.shows("Clip content"));
    const auto clip = rig.texts("Clip content");
    // The checkbox sits left of its label, so the click goes 8 to the left of the text, at its
    // middle height.
    rig.h.click(clip[0]->rect.x0 - 8, (clip[0]->rect.y0 + clip[0]->rect.y1) / 2);
    rig.frames(3);
    EXPECT_TRUE(rig.node(f1).clip && rig.node(f2).clip);  // mixed: the first click clips all
}

}  // namespace
}  // namespace brendosta::ui
