// The effect and layout grid editors' stored values, the grid labels and the open flags of list rows;
// and an effect drag on a real session as one undo step.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/json/effect_codec.h"
#include "ui-support/widget_memory.h"
#include "ui/panels/design/design_values.h"
#include "ui/panels/design/effect_editor.h"
#include "ui/panels/design/grid_editor.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/control_rows.h"

namespace brendosta::ui {
namespace {

// The default effect of a type, for the tests to change. The result is dereferenced unchecked, so
// the type has to be a name that default_effect knows.
model::Effect effect_of(std::string_view type) {
    return *model::default_effect(type);
}

// Puts one shown number into one field of a default effect and reads back what is stored, to fix
// each field's limits and scale.
TEST(EffectEditor, StoredValuesAreClampedByField) {
    // shown is the number as the panel's field has it and want the one the model must hold; read
    // picks the stored member out of the effect's kind.
    struct Case {
        std::string_view type;
        EffectField field;
        double shown;
        std::function<double(const model::Effect&)> read;
        double want;
    };
    // std::get throws when the effect holds another kind, so a row whose type and reader disagree
    // fails instead of reading a wrong member.
    const auto shadow = [](const model::Effect& e) { return std::get<model::DropShadow>(e.kind); };
    const auto glass = [](const model::Effect& e) { return std::get<model::Glass>(e.kind); };
    // A blur of -5 is raised to 0, while a spread of -5 is kept, as a spread may be negative.
    // Intensity and density are shown as percentages: 150 would be 1.5 and is cut to 1, 40 is
    // stored as 0.4. An angle of 200 stops at 180 and is not wrapped round to -160. A depth of 0
    // is raised to 1 and a radius of 20000 cut to 10000.
    const std::vector<Case> cases = {
        {"dropShadow", EffectField::shadow_blur, -5, [&](const auto& e) { return shadow(e).radius; }, 0},
        {"dropShadow", EffectField::spread, -5, [&](const auto& e) { return shadow(e).spread; }, -5},
        {"dropShadow", EffectField::offset_y, 7.5, [&](const auto& e) { return shadow(e).offset.y; }, 7.5},
        {"glass", EffectField::glass_intensity, 150, [&](const auto& e) { return glass(e).light_intensity; },
         1},
        {"glass", EffectField::glass_light, 200, [&](const auto& e) { return glass(e).light_angle; }, 180},
        {"glass", EffectField::glass_depth, 0, [&](const auto& e) { return glass(e).depth; }, 1},
        {"layerBlur", EffectField::blur_radius, 20000,
         [](const auto& e) { return std::get<model::LayerBlur>(e.kind).radius; }, 10000},
        {"noise", EffectField::noise_density, 40,
         [](const auto& e) { return std::get<model::Noise>(e.kind).density; }, 0.4},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh default effect, so no row depends on the one before it.
        const model::Effect e = effect_with_value(effect_of(c.type), c.field, c.shown);
        EXPECT_DOUBLE_EQ(c.read(e), c.want) << c.type << " " << static_cast<int>(c.field);
    }
}

// Two edits with an effect on a neighbouring value: setting the grain size clears the separate
// height, and changing the blur type leaves the radius alone.
TEST(EffectEditor, SizeMakesTheGrainSquareAndUniformToProgressiveKeepsTheRadius) {
    model::Effect noise = effect_of("noise");
    // A height of its own makes the grain oblong, so the edit below has something to clear.
    std::get<model::Noise>(noise.kind).size_y = 3;
    const model::Effect sized = effect_with_value(noise, EffectField::noise_size, 2);
    EXPECT_EQ(std::get<model::Noise>(sized.kind).size, 2);
    EXPECT_FALSE(std::get<model::Noise>(sized.kind).size_y);
    // The cleared height must be absent from the written form too, not stored there as a null or a
    // copy of the size.
    EXPECT_FALSE(model::json::effect_to_value(sized).contains("size_y"));

    model::Effect blur = effect_of("layerBlur");
    // The radius is set to a chosen 9, so that a value carried over can be told from one filled in
    // anew.
    std::get<model::LayerBlur>(blur.kind).radius = 9;
    const model::Effect progressive = with_blur_type(blur, model::BlurType::progressive);
    EXPECT_EQ(std::get<model::LayerBlur>(progressive.kind).radius, 9);
}

// A typed colour replaces red, green and blue, while the alpha the effect had before stays.
TEST(EffectEditor, TypedColoursKeepTheAlpha) {
    model::Effect e = effect_of("dropShadow");
    std::get<model::DropShadow>(e.kind).color.a = 0.3f;
    // Three spellings of one colour: without the hash, with it, and the short form, where each
    // digit is doubled so that F80 becomes FF8800.
    for (std::string_view typed : {"FF8800", "#FF8800", "F80"}) {
        const auto out = effect_with_typed_color(e, 0, typed);
        ASSERT_TRUE(out) << typed;
        // The dereference of effect_color relies on a shadow having a colour at index 0; the
        // optional result of the edit itself is checked just before.
        EXPECT_EQ(model::color_to_hex6(*effect_color(*out, 0)), "FF8800") << typed;
        EXPECT_FLOAT_EQ(effect_color(*out, 0)->a, 0.3f);
    }
    // Colour names are taken whatever their capitals: Orange gives FFA500.
    const auto orange = effect_with_typed_color(e, 0, "Orange");
    ASSERT_TRUE(orange);
    EXPECT_EQ(model::color_to_hex6(*effect_color(*orange, 0)), "FFA500");
    // A text that is neither hex digits nor a known name gives no effect, so the caller has
    // nothing to store.
    EXPECT_FALSE(effect_with_typed_color(e, 0, "zzz"));
    // A shadow has no second colour; a noise has.
    EXPECT_FALSE(effect_with_typed_color(e, 1, "red"));
    // The same text and index as above are accepted here, which shows that the refusal came from
    // the effect's kind and not from the word red.
    EXPECT_TRUE(effect_with_typed_color(effect_of("noise"), 1, "red"));
}

// Runs a drag through a real session as three live edits and checks that a single undo brings back
// the state before the drag.
TEST(EffectEditor, ADragIsOneEffectStep) {
    testing::PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    // The default shadow has a radius of 4, which is the value the undo must return to at the end.
    b.node(r).effects = {effect_of("dropShadow")};
    AppState app = app_state_new(testing::session_for(b.select({r}).build()), PlatformServices{});
    const std::vector<NodeId> ids{r};
    // Looks up the tab, its document and the node anew at each call. A command may replace the
    // tab's document, so a reference kept from before an edit could show an old state.
    const auto radius = [&] {
        const auto& n = *(*engine::current_tab(app.session))->document->nodes.find(r);
        return std::get<model::DropShadow>(n.effects[0].kind).radius;
    };
    // 6 and 9 are sent as live and 12, the last, as live_last, the phase that ends the drag.
    for (double v : {6.0, 9.0, 12.0}) {
        // Each edit sends a whole effect built from the default, not a change to the one before,
        // so the final radius is 12 and not a sum.
        const model::Effect e = effect_with_value(effect_of("dropShadow"), EffectField::shadow_blur, v);
        run_effect_edit(app, ids, 0, e, v == 12 ? EffectEditPhase::live_last : EffectEditPhase::live);
    }
    EXPECT_EQ(radius(), 12);
    const auto& undo = (*engine::current_tab(app.session))->history.undo;
    // The three edits have been merged into one entry. With one entry for each edit, the undo
    // below would stop at 9 instead of 4.
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].label, "Effect");
    ASSERT_TRUE(engine::session_undo(app.session));
    EXPECT_EQ(radius(), 4);
}

// Follows one column grid through changes of alignment, then checks the labels of the other kinds
// and the typed colours.
TEST(GridEditor, AlignmentLabelsAndColours) {
    model::LayoutGrid g = default_grid(model::GridKind::columns);
    // A size of 0 cannot be used once the tracks no longer stretch, so choosing min has to replace
    // it, with 60.
    g.size = 0;
    grid_align_edit(model::GridAlign::min, g);
    EXPECT_EQ(g.size, 60);
    // A count of 0 stands for as many tracks as fit and is labelled Auto.
    g.count = 0;
    EXPECT_EQ(layout_grid_label(g), "Auto columns");
    // Stretched tracks need a definite count, so the 0 becomes 1; the label then uses the
    // singular.
    grid_align_edit(model::GridAlign::stretch, g);
    EXPECT_EQ(g.count, 1u);
    EXPECT_EQ(layout_grid_label(g), "1 column");
    g.count = 12;
    EXPECT_EQ(layout_grid_label(g), "12 columns");
    model::LayoutGrid square = default_grid(model::GridKind::grid);
    // A plain grid is labelled by its size and not by a count. The fraction appears just when
    // there is one: 12.5, but 8 and not 8.0.
    square.size = 12.5;
    EXPECT_EQ(layout_grid_label(square), "Grid (12.5)");
    square.size = 8;
    EXPECT_EQ(layout_grid_label(square), "Grid (8)");
    model::LayoutGrid rows = default_grid(model::GridKind::rows);
    rows.count = 0;
    rows.align = model::GridAlign::center;
    EXPECT_EQ(layout_grid_label(rows), "Auto rows");
    // The names of min and max depend on the direction: the far end is Bottom for rows, and the
    // near end is Left for columns.
    EXPECT_EQ(grid_align_label(model::GridKind::rows, model::GridAlign::max), "Bottom");
    EXPECT_EQ(grid_align_label(model::GridKind::columns, model::GridAlign::min), "Left");

    // An alpha of 0.1, unlike what any typed text below would bring with it, so keeping it can be
    // seen.
    const model::Color kept{0, 0, 1, 0.1f};
    const auto red = grid_typed_color(kept, "red");
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, (model::Color{1, 0, 0, 0.1f}));
    // The last two digits, 80, are an alpha of their own, about 0.5. They are accepted but not
    // used: the grid's 0.1 stays.
    const auto green = grid_typed_color(kept, "#00FF0080");
    ASSERT_TRUE(green);
    EXPECT_FLOAT_EQ(green->a, 0.1f);
    EXPECT_FALSE(grid_typed_color(kept, "hello"));
}

// Open flags are stored by a row's index, so moving or removing a row must renumber them, or
// another row would appear open.
TEST(OpenFlags, RenumberedWithTheirItems) {
    ui_support::WidgetMemory memory;
    // Reads the flags of the first n rows; a row whose flag was never set is expected to read as
    // closed.
    const auto flags = [&](std::size_t n) {
        std::vector<bool> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(open_flag(memory, "grid_open", i));
        return out;
    };
    // Grid 1 open; moving 0 to 2 puts it at 0.
    set_open_flag(memory, "grid_open", 1, true);
    // The arguments are the number of rows, the old index and the new one. Rows 0, 1, 2 end up as
    // 1, 2, 0, so the open row 1 becomes row 0.
    move_open_flags(memory, "grid_open", 3, 0, 2);
    EXPECT_EQ(flags(3), (std::vector<bool>{true, false, false}));
    // The moved item carries its own flag.
    move_open_flags(memory, "grid_open", 3, 0, 2);
    // This time the open row is the one that moves: it goes from 0 to 2 and the two closed rows
    // step down.
    EXPECT_EQ(flags(3), (std::vector<bool>{false, false, true}));

    // Effects 1 and 2 open; removing 1 leaves only the new 1.
    ui_support::WidgetMemory fx;
    set_open_flag(fx, "fx_open", 1, true);
    set_open_flag(fx, "fx_open", 2, true);
    // Three rows before the removal of row 1. Its own flag goes, and that of row 2 moves down to
    // 1.
    remove_open_flag(fx, "fx_open", 3, 1);
    EXPECT_FALSE(open_flag(fx, "fx_open", 0));
    EXPECT_TRUE(open_flag(fx, "fx_open", 1));
    // The slot left over at the end must be cleared, or a row added later at index 2 would start
    // out open.
    EXPECT_FALSE(open_flag(fx, "fx_open", 2));
}

}  // namespace
}  // namespace brendosta::ui

#include "engine/reports/presets.h"
#include "ui/panels/design/frame_presets_menu.h"

namespace brendosta::ui {
namespace {

// Checks the preset table's grouping by category and the size text beside an entry.
TEST(FramePresets, HeadingsAndSizes) {
    // The menu heads each run of one category: the runs, in order.
    std::vector<std::string_view> headings;
    // A heading is added when the category differs from the last one. If the presets of one
    // category were not next to each other in the table, its name would come up twice and the
    // comparison would fail.
    for (const engine::FramePreset& p : engine::kFramePresets)
        if (headings.empty() || headings.back() != p.category) headings.push_back(p.category);
    EXPECT_EQ(headings, (std::vector<std::string_view>{"Phone", "Tablet", "Desktop", "Presentation", "Watch",
                                                       "Paper", "Social media"}));
    // The text joins the two numbers with the multiplication sign, not the letter x.
    EXPECT_EQ(frame_preset_size_text(393, 852), "393\u00d7852");
    std::vector<std::string> desktop;
    // Both names must be in the table once, and both with the size 1440 by 1024.
    for (const auto& p : engine::kFramePresets)
        if (p.name == "Desktop" || p.name == "Wireframe")
            desktop.push_back(frame_preset_size_text(p.width, p.height));
    EXPECT_EQ(desktop, (std::vector<std::string>{"1440\u00d71024", "1440\u00d71024"}));
}

}  // namespace
}  // namespace brendosta::ui

#include "json/print.h"
#include "json/text_reader.h"
#include "ui/panels/design/advanced_stroke.h"

namespace brendosta::ui {
namespace {

// Checks the advanced stroke values that are computed for display: the stroke shared by a
// selection, dashes, mitre angles, width profile names and flipped profiles.
TEST(AdvancedStroke, SharedStrokeAndShownValues) {
    testing::PanelInputBuilder b("Doc");
    const NodeId a = b.add(model::Line{}, "A");
    const NodeId c = b.add(model::Line{}, "B");
    // The two brushes are alike except for the last number, 1 here and 2 for the other line.
    b.node(a).stroke->brush = model::Brush{"stars", 1.5, 0.25, 0, 0, 1};
    b.node(c).stroke->brush = model::Brush{"stars", 1.5, 0.25, 0, 0, 2};
    // Strokes that differ only in the brush's seed are mixed altogether.
    EXPECT_FALSE(common_stroke(b.document(), std::vector<NodeId>{a, c}));
    // Node 999 does not exist and is passed over, so the one remaining line counts as the shared
    // stroke.
    EXPECT_TRUE(common_stroke(b.document(), std::vector<NodeId>{a, 999}));

    // A single dash length is used for the gap as well.
    EXPECT_EQ(dash_and_gap({6}), (std::pair<double, double>{6, 6}));
    // From a longer pattern just the first pair is shown.
    EXPECT_EQ(dash_and_gap({6, 2, 1, 2}), (std::pair<double, double>{6, 2}));
    // The angle is twice the arcsine of 1 / limit, in degrees: for 4 that is 28.955, shown as
    // 28.96.
    EXPECT_DOUBLE_EQ(miter_angle_shown(4), 28.96);
    EXPECT_DOUBLE_EQ(miter_angle_shown(100), 1.15);
    // A limit of 1000 shows the same angle as 100, so the limit is capped there; uncapped it would
    // show about 0.11.
    EXPECT_DOUBLE_EQ(miter_angle_shown(1000), 1.15);
    // A limit below 1 counts as 1, whose angle is 180. The arcsine of 1 / 0.5 would not exist.
    EXPECT_DOUBLE_EQ(miter_angle_shown(0.5), 180);

    EXPECT_EQ(width_profile_label(std::nullopt), "Uniform");
    const auto wedge = model::width_profile_preset(1);
    ASSERT_TRUE(wedge);
    EXPECT_EQ(width_profile_label(wedge), "Wedge");
    // Changing one point of a preset is enough for it to lose the preset's name, so the label goes
    // by the points' values.
    model::WidthProfile moved = *wedge;
    moved.points[0].scale += 0.5;
    EXPECT_EQ(width_profile_label(moved), "Custom");

    model::WidthProfile p;
    // Flipping turns the positions round and the order with them. The point at 1 moves to 0, and
    // its 0.5 and 0.2 are written as 0.5 × (1 - 0.2) = 0.4 and 0.5 × (1 + 0.2) = 0.6. The point at
    // 0 moves to 1; both its sides are 1.0, so that is written once.
    p.points = {{0, 1, 0}, {1, 0.5, 0.2}};
    EXPECT_TRUE(json::json_value_eq(flipped_profile_points(p),
                                    *json::json_value_from_text("[[0.0, 0.4, 0.6], [1.0, 1.0]]")))
        << json::json_to_compact_text(flipped_profile_points(p));
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/testing/headless_ui.h"
#include "ui/widgets/list_containers.h"

namespace brendosta::ui {
namespace {

// With 500 colours in the list, the row callback must run just for the rows in view.
TEST(ListContainers, OnlyTheSelectionColoursInViewAreDrawn) {
    testing::HeadlessUi h(260, 600);
    std::vector<std::size_t> drawn;
    h.frame([&](ui_support::Ui& ui) {
        // The callback notes each index it is given. The vector is not cleared, so a row drawn
        // twice would show up below as well.
        selection_colors_list(ui, 500, false,
                              [&](ui_support::Ui&, std::size_t i, ui_support::Rect) { drawn.push_back(i); });
    });
    EXPECT_EQ(drawn, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The arguments are row count, row height, scroll offset and view height; the result is the
    // first row and the one after the last. 320 / 32 = 10, and (320 + 240) / 32 = 17.5 is rounded
    // up to 18, so a row partly in view counts.
    EXPECT_EQ(rows_in_view(500, 32, 320, 240), (std::pair<std::size_t, std::size_t>{10, 18}));
    // 240 / 32 would allow 8 rows, but the end is held to the 3 there are.
    EXPECT_EQ(rows_in_view(3, 32, 0, 240), (std::pair<std::size_t, std::size_t>{0, 3}));
    EXPECT_EQ(rows_in_view(0, 32, 0, 240), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/panels/design/auto_layout_rows.h"

namespace brendosta::ui {
namespace {

// Checks the list of track rows for a grid, and how the spans and alignments of several children
// are reduced to one shown value.
TEST(AutoLayoutRows, TracksSpansAndCellAlignment) {
    testing::PanelInputBuilder b("Doc");
    const NodeId grid = b.add(model::Frame{}, "Grid", 0, 0, 900, 300);
    model::AutoLayout al;
    al.mode = model::LayoutMode::grid;
    // More columns than the panel lists, so that the limit on rows is reached.
    al.grid_columns = 30;
    al.grid_rows = 2;
    // Just two of the 30 columns have an entry of their own.
    al.column_tracks = {{model::Sizing::fixed, 40}, {model::Sizing::hug, 1}};
    b.node(grid).layout = al;
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 10, 10, grid);
    const NodeId c = b.add(model::Rectangle{}, "B", 0, 0, 10, 10, grid);
    const model::Document& doc = b.document();

    const std::vector<TrackRow> columns = track_rows(doc, grid, true);
    ASSERT_EQ(columns.size(), kMaxTrackRows);  // 30 columns, 24 rows
    EXPECT_EQ(columns[0].spec.sizing, model::Sizing::fixed);
    EXPECT_EQ(columns[0].size, 40);
    EXPECT_EQ(columns[1].spec.sizing, model::Sizing::hug);
    // Past the end of the list a track is fill 1.
    EXPECT_EQ(columns[2].spec, (model::GridTrack{model::Sizing::fill, 1}));
    // No row tracks were set at all; the two rows come from grid_rows.
    EXPECT_EQ(track_rows(doc, grid, false).size(), 2u);
    // A rectangle has no grid layout, so it yields no rows instead of an error.
    EXPECT_TRUE(track_rows(doc, a, true).empty());
    EXPECT_EQ(track_sizing_label(model::Sizing::fill), "Fill");

    // A stored span of 0 counts as 1, so it agrees with the other child's 1.
    b.node(a).child_layout->grid_column_span = 0;
    b.node(c).child_layout->grid_column_span = 1;
    EXPECT_EQ(shared_span(b.document(), std::vector<NodeId>{a, c}, true), 1u);
    b.node(c).child_layout->grid_column_span = 2;
    // Now the spans are 1 and 2, and a mixed selection has no shared value.
    EXPECT_FALSE(shared_span(b.document(), std::vector<NodeId>{a, c}, true));

    b.node(a).child_layout->grid_align_h = model::CellAlign::center;
    // One child is centred and the other has no alignment of its own, which makes the selection
    // mixed.
    EXPECT_FALSE(shared_cell_align(b.document(), std::vector<NodeId>{a, c}, true));
    // The result is an optional inside an optional. The outer one is empty for a mixed or empty
    // selection; the inner one is empty when the children agree on automatic alignment.
    const auto auto_align = shared_cell_align(b.document(), std::vector<NodeId>{c}, true);
    ASSERT_TRUE(auto_align);
    EXPECT_FALSE(*auto_align);
    // An empty selection gives the same answer as a mixed one: nothing shared.
    EXPECT_FALSE(shared_cell_align(b.document(), {}, true));
}

// Clicks the grid segment of the direction row and checks the command it sends, then checks that
// the Wrap button is left out for a grid.
TEST(AutoLayoutRows, TheDirectionRowSetsTheModeAndHidesWrapForGrids) {
    testing::PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F");
    b.node(f).layout = model::AutoLayout{};
    AppState app = app_state_new(testing::session_for(b.select({f}).build()), PlatformServices{});
    const std::size_t start = app.session.journal.size();
    testing::HeadlessUi h(260, 200);
    const std::vector<NodeId> ids{f};
    std::optional<std::string> wrap_tip;
    // The layout to draw is passed in and not read from the document, so the row can be drawn for
    // a stack or a grid whatever the click has stored.
    const auto frame = [&](const model::AutoLayout& layout) {
        h.frame([&](ui_support::Ui& ui) { layout_direction_row(app, ui, ids, layout, true); });
    };
    model::AutoLayout horizontal;
    frame(horizontal);
    // Counted while Wrap is drawn, for the comparison with the grid's frame further down.
    const std::size_t with_wrap = h.painter.shapes().size();
    // The third segment (grid) is 16 + 64 … 16 + 96 across.
    h.click(16 + 80, 16);
    // The click is handled while frames are drawn, so a few are run before the journal is read.
    for (int i = 0; i < 3; ++i)
        frame(horizontal);
    // One click must give one command, although the row was drawn three times since.
    ASSERT_EQ(app.session.journal.size(), start + 1);
    EXPECT_EQ(app.session.journal[start].command, "node.set");
    EXPECT_EQ((*app.session.journal[start].params)["props"]["layout"], "grid");
    model::AutoLayout grid;
    grid.mode = model::LayoutMode::grid;
    frame(grid);
    EXPECT_LT(h.painter.shapes().size(), with_wrap);
    // The Wrap button itself: laid out for a stack, not for a grid.
    ui_support::FocusTargets& record = ui_support::focus_targets(h.memory);
    // rotate comes before the frame so that now holds the widgets of that frame and a Wrap button
    // from an earlier one is not found.
    const auto wrap_drawn = [&](const model::AutoLayout& layout) {
        record.rotate();
        frame(layout);
        return std::any_of(record.now.begin(), record.now.end(),
                           [](const auto& t) { return t.id == ui_support::key_id("al_wrap"); });
    };
    EXPECT_TRUE(wrap_drawn(horizontal));
    EXPECT_FALSE(wrap_drawn(grid));
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/panels/typography/text_menus.h"

namespace brendosta::ui {
namespace {

// Checks the small text and argument helpers behind the typography menus.
TEST(TextMenus, EntriesSizesAndIndent) {
    EXPECT_EQ(text_menu_entry("Bold", true), "\u2713 Bold");
    // Three spaces stand in place of the tick and its space, so that unticked names roughly line
    // up with ticked ones.
    EXPECT_EQ(text_menu_entry("Bold", false), "   Bold");
    EXPECT_EQ(font_size_text(12), "12");
    EXPECT_EQ(font_size_text(12.5), "12.5");
    // The shown text is rounded, so 12.004 reads as 12.
    EXPECT_EQ(font_size_text(12.004), "12");
    EXPECT_EQ(kPresetFontSizes.size(), 15u);
    // An indent is held between 0 and 10000; a value that is not a number becomes null, since
    // neither limit could apply to it.
    EXPECT_TRUE(json::json_value_eq(paragraph_indent_value(20000), json::json_f64(10000)));
    EXPECT_TRUE(json::json_value_eq(paragraph_indent_value(-5), json::json_f64(0)));
    EXPECT_TRUE(paragraph_indent_value(std::nan("")).is_null());

    const std::vector<NodeId> ids{3, 4};
    // Without a text range the command is addressed to the layers, through ids.
    const json::Json layers = text_selection_args(json::Json::object(), ids, std::nullopt);
    EXPECT_TRUE(layers.contains("ids"));
    // The range is the node, its start and its end. Here the command names the one node by id, and
    // ids must be absent.
    const json::Json range = text_selection_args(json::Json::object(), ids, TextRange{3, 2, 5});
    EXPECT_EQ(range["id"], 3u);
    EXPECT_EQ(range["end"], 5u);
    EXPECT_FALSE(range.contains("ids"));
    // A caret (empty range) edits the layers.
    EXPECT_TRUE(text_selection_args(json::Json::object(), ids, TextRange{3, 2, 2}).contains("ids"));
}

// The same property goes out as a different command depending on whether part of the text is
// selected.
TEST(TextMenus, ASizeAppliesToTheLayersOrTheRange) {
    testing::PanelInputBuilder b("Doc");
    model::TextData data;
    data.characters = "Hello world";
    const NodeId t = b.add(model::Text{data}, "T");
    AppState app = app_state_new(testing::session_for(b.select({t}).build()), PlatformServices{});
    const std::size_t start = app.session.journal.size();
    const std::vector<NodeId> ids{t};
    apply_text_property(app, ids, std::nullopt, "fontSize", json::json_f64(16));
    // 0 to 5 covers Hello, a part of the text, so this is sent as text.style and not as node.set.
    apply_text_property(app, ids, TextRange{t, 0, 5}, "fontSize", json::json_f64(20));
    ASSERT_EQ(app.session.journal.size(), start + 2);
    EXPECT_EQ(app.session.journal[start].command, "node.set");
    EXPECT_EQ(app.session.journal[start + 1].command, "text.style");
}

}  // namespace
}  // namespace brendosta::ui

#include <fmt/format.h>
#include "model/json/layout_codec.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

// The grid's type pop-up: one node.set carrying the whole list with the edited grid.
TEST(GridEditor, ATypeChoiceIsOneNodeSetWithWhatTheTypeNeeds) {
    // from, size and count describe the grid before the choice, entry is the text to click, and
    // the rest is what must be sent.
    struct Case {
        model::GridAlign from;
        double size;
        std::uint32_t count;
        std::string_view entry;
        model::GridAlign to;
        double want_size;
        std::uint32_t want_count;
    };
    using model::GridAlign;
    // Center needs a size, so 0 becomes 60 and the count of 5 stays. Stretch needs a count, so 0
    // becomes 1, and the unused size stays 0. Right already has its size of 30 and may keep the
    // automatic count of 0.
    const std::vector<Case> cases = {
        {GridAlign::min, 0, 5, "Center", GridAlign::center, 60, 5},
        {GridAlign::center, 0, 0, "Stretch", GridAlign::stretch, 0, 1},
        {GridAlign::stretch, 30, 0, "Right", GridAlign::max, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        model::LayoutGrid grid = default_grid(model::GridKind::columns);
        grid.align = c.from;
        grid.size = c.size;
        grid.count = c.count;
        testing::PanelInputBuilder b("Doc");
        const NodeId f = b.add(model::Frame{}, "F");
        b.node(f).extras->grids = {grid};
        AppState app = app_state_new(testing::session_for(b.select({f}).build()), PlatformServices{});
        const std::size_t start = app.session.journal.size();
        const std::vector<NodeId> ids{f};
        const std::vector<model::LayoutGrid> grids{grid};
        testing::HeadlessUi h(260, 400);
        ui_support::FocusTargets& record = ui_support::focus_targets(h.memory);
        // The layout record is rotated before each frame, so the search below finds the control
        // where the latest frame put it.
        const auto frame = [&] {
            record.rotate();
            h.frame([&](ui_support::Ui& ui) { layout_grid_editor(app, ui, ids, grids, 0, grid); });
        };
        frame();
        frame();
        // The control is found by its widget id and clicked at the middle of its rectangle, so the
        // test does not depend on the editor's exact layout.
        const auto type = std::find_if(record.now.begin(), record.now.end(), [](const auto& t) {
            return t.id == ui_support::keyed_number("grid_align", 0);
        });
        ASSERT_NE(type, record.now.end());
        h.click((type->rect.x0 + type->rect.x1) / 2, (type->rect.y0 + type->rect.y1) / 2);
        // Frames for the click to be handled and the pop-up to appear.
        for (int i = 0; i < 3; ++i)
            frame();
        // An entry's text ends with its name but is longer, because a tick or spaces come before
        // it. The length test leaves out a text that is just the bare name; of several matches the
        // last drawn is taken.
        const ui_support::PaintShape* entry = nullptr;
        for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (g->text.size() > c.entry.size() && g->text.ends_with(c.entry)) entry = g;
        ASSERT_TRUE(entry);
        h.click((entry->rect.x0 + entry->rect.x1) / 2, (entry->rect.y0 + entry->rect.y1) / 2);
        for (int i = 0; i < 3; ++i)
            frame();
        // Opening the pop-up sends nothing; the choice sends one command.
        ASSERT_EQ(app.session.journal.size(), start + 1);
        EXPECT_EQ(app.session.journal[start].command, "node.set");
        // Copied from the grid before the edit, so the comparison also catches a change to a field
        // that the choice should leave alone.
        model::LayoutGrid want = grid;
        want.align = c.to;
        want.size = c.want_size;
        want.count = c.want_count;
        json::Json list = json::Json::array();
        list.push_back(model::json::layout_grid_to_value(want));
        EXPECT_THAT((*app.session.journal[start].params)["props"]["grids"], testing::JsonEq(list));
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// A grid frame of two columns, a hug one and a fixed one, with its option rows drawn.
struct TrackRig {
    // Were it declared after app, its own initialiser would set it back to 0 once make had filled
    // it in.
    NodeId frame = 0;  // before `app`, which sets it
    AppState app;
    std::size_t start = 0;
    testing::HeadlessUi h{260, 600};

    // Static because it runs while the rig's members are still being set up. It returns the app
    // and hands back the frame's id through the reference.
    static AppState make(NodeId& frame) {
        testing::PanelInputBuilder b("Doc");
        frame = b.add(model::Frame{}, "Grid", 0, 0, 300, 100);
        model::AutoLayout al;
        al.mode = model::LayoutMode::grid;
        al.grid_columns = 2;
        al.grid_rows = 1;
        // Track 0 is the hug one and track 1 the fixed one; the tests below work on track 0.
        al.column_tracks = {{model::Sizing::hug, 1}, {model::Sizing::fixed, 40}};
        b.node(frame).layout = al;
        b.add(model::Rectangle{}, "A", 0, 0, 10, 10, frame);
        return app_state_new(testing::session_for(b.select({frame}).build()), PlatformServices{});
    }
    // start is read once the app is built, so commands() leaves out whatever the journal held by
    // then.
    TrackRig() : app(make(frame)) { start = app.session.journal.size(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ui_support::focus_targets(h.memory).rotate();
            h.frame([&](ui_support::Ui& ui) {
                // Held for the frame, as the panel holds it: a command may replace the tab's.
                const engine::Snapshot doc = (*engine::current_tab(app.session))->document;
                const std::vector<NodeId> ids{frame};
                // The layout is read from the current document in each frame, so an edit made in
                // one frame is what the next one draws.
                layout_options_rows(app, ui, *doc, ids, *doc->nodes.find(frame)->layout, true);
            });
        }
    }
    // A helper that returns a value cannot use ASSERT, so a missing widget is reported as a
    // failure and the test goes on with an empty rectangle.
    ui_support::Rect rect_of(ui_support::WidgetId id) {
        for (const auto& t : ui_support::focus_targets(h.memory).now)
            if (t.id == id) return t.rect;
        ADD_FAILURE() << "no widget";
        return {};
    }
    // Name and parameters of each command since the rig was built, copied out of the journal.
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        for (std::size_t i = start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
};

// Drags the value of a hug track and checks that each command makes it fixed and that the whole
// drag is one undo step.
TEST(AutoLayoutRows, ADraggedHugTrackBecomesFixed) {
    TrackRig rig;
    rig.frames(2);
    // Finds the first text drawn that reads exactly like this and starts below the given height.
    // The result points into the painter's shapes, so it is used before another frame is drawn.
    const auto galley = [&](std::string_view text, float below) {
        return std::find_if(rig.h.painter.shapes().begin(), rig.h.painter.shapes().end(),
                            [&](const ui_support::PaintShape& s) {
                                return s.kind == ui_support::PaintShape::Kind::galley && s.text == text &&
                                       s.rect.y0 > below;
                            });
    };
    // The caption anchors the search: the text 1 may also be drawn higher up in the panel, so the
    // track's label is looked for below it.
    const auto caption = galley("Column sizes", -1);
    ASSERT_NE(caption, rig.h.painter.shapes().end());
    // The first track's label "1" scrubs its value.
    const auto label = galley("1", caption->rect.y1);
    ASSERT_NE(label, rig.h.painter.shapes().end());
    const float x = (label->rect.x0 + label->rect.x1) / 2, y = (label->rect.y0 + label->rect.y1) / 2;
    // A frame is drawn with the pointer over the label before the button goes down, so that the
    // label is hovered when the press arrives.
    rig.h.move(x, y);
    rig.frames();
    rig.h.button(true);
    rig.frames(2);
    // Six steps of 5 points each, 30 in all, with a frame after each as in a real drag.
    for (int i = 1; i <= 6; ++i) {
        rig.h.move(x + 5.0f * i, y);
        rig.frames();
    }
    rig.h.button(false);
    rig.frames(2);
    const auto commands = rig.commands();
    ASSERT_FALSE(commands.empty());
    // The number of commands is left open, but each must name track 0 of the columns and turn it
    // into a fixed one.
    for (const auto& [id, params] : commands) {
        EXPECT_EQ(id, "layout.setTrack");
        EXPECT_EQ(params["sizing"], "fixed");
        EXPECT_EQ(params["axis"], "columns");
        EXPECT_THAT(params["index"], testing::JsonEq(json::json_uint(0)));
    }
    EXPECT_EQ((*engine::current_tab(rig.app.session))->history.undo.size(), 1u);
}

// Chooses each sizing from the pop-up of track 0 and compares the complete command.
TEST(AutoLayoutRows, TheSizingPopUpSendsTheSizingAlone) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"Fixed", "fixed"}, {"Hug contents", "hug"}, {"Fill (fr)", "fill"}};
    for (const auto& c : cases) {
        const std::string_view entry = c.first, sizing = c.second;
        TrackRig rig;
        rig.frames(2);
        // The rectangle is copied, so it stays usable after later frames have replaced the layout
        // record.
        const ui_support::Rect dd = rig.rect_of(ui_support::keyed_number("al_sizing_columns", 0));
        rig.h.click((dd.x0 + dd.x1) / 2, (dd.y0 + dd.y1) / 2);
        rig.frames(3);
        // The entry must lie below the control, since the control itself may show the same text:
        // this track already hugs its contents.
        const auto found = std::find_if(rig.h.painter.shapes().begin(), rig.h.painter.shapes().end(),
                                        [&](const ui_support::PaintShape& s) {
                                            return s.kind == ui_support::PaintShape::Kind::galley &&
                                                   s.text == entry && s.rect.y0 > dd.y1;
                                        });
        ASSERT_NE(found, rig.h.painter.shapes().end()) << entry;
        rig.h.click((found->rect.x0 + found->rect.x1) / 2, (found->rect.y0 + found->rect.y1) / 2);
        rig.frames(3);
        // This holds for Hug contents too, which is the track's present sizing: choosing it again
        // still sends a command.
        ASSERT_EQ(rig.commands().size(), 1u) << entry;
        EXPECT_EQ(rig.commands()[0].first, "layout.setTrack");
        // The parameters are compared as a whole, so a size sent along with the sizing would fail
        // the test. The doubled braces are fmt's way of writing one.
        EXPECT_THAT(rig.commands()[0].second,
                    testing::JsonEq(*json::json_value_from_text(fmt::format(
                        R"({{"ids":[{}],"axis":"columns","index":0,"sizing":"{}"}})", rig.frame, sizing))));
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Compares the tick in the size menu with the exact shared size, not with its rounded text.
TEST(TextMenus, OnlyAPresetEqualToTheSharedSizeIsChecked) {
    struct Case {
        std::optional<double> size;
        std::vector<std::string> checked;
    };
    // No shared size and 12.5, which is no preset, tick nothing. 12.004 would be shown as 12 but
    // is not equal to it, so the 12 stays unticked.
    const std::vector<Case> cases = {
        {std::nullopt, {}}, {12.5, {}}, {12, {"\u2713 12"}}, {96, {"\u2713 96"}}, {12.004, {}}};
    for (const Case& c : cases) {
        // Tall enough for the whole list to be drawn, as the count of entries below requires.
        testing::HeadlessUi h(200, 800);
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        h.frame([&](ui_support::Ui& ui) { font_size_menu(app, ui, c.size, {}, std::nullopt); });
        std::vector<std::string> checked;
        std::size_t entries = 0;
        for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley)) {
            ++entries;
            if (g->text.starts_with("\u2713")) checked.push_back(g->text);
        }
        // Each text drawn is taken for one entry, so the menu may draw no other text.
        EXPECT_EQ(entries, kPresetFontSizes.size());
        // In the failure message -1 stands for no shared size.
        EXPECT_EQ(checked, c.checked) << c.size.value_or(-1);
    }
}

// Performs the same drag on an enabled and on a disabled field: the first writes one command when
// the button is released, the second none.
TEST(TextMenus, TheIndentFieldWritesOnceAtTheDragsReleaseAndNothingWhenDisabled) {
    for (const bool enabled : {true, false}) {
        testing::PanelInputBuilder b("Doc");
        model::TextData data;
        data.characters = "Hello";
        const NodeId t = b.add(model::Text{data}, "T");
        AppState app = app_state_new(testing::session_for(b.select({t}).build()), PlatformServices{});
        const std::size_t start = app.session.journal.size();
        const std::vector<NodeId> ids{t};
        testing::HeadlessUi h(260, 100);
        std::optional<std::string> tip;
        const auto frame = [&] {
            h.frame([&](ui_support::Ui& ui) {
                // The field is given 0.0 in each frame, so the distance dragged can be read
                // directly from the value written at the end.
                paragraph_indent_field(app, ui, enabled, ui.tokens()[5], 240, 0.0, ids);
                // Copied out while the frame is being built, since the tooltip is asked of the ui
                // object, which the test has just inside this callback.
                tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
            });
        };
        frame();
        // Finds the value's text to learn where the field was laid out. The pointer leads into the
        // painter's shapes, so the coordinates are taken from it before the next frame.
        const auto* zero = [&]() -> const ui_support::PaintShape* {
            for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
                if (g->text == "0") return g;
            return nullptr;
        }();
        ASSERT_TRUE(zero);
        // An unlabelled field scrubs from its 6-point left margin, just left of the value.
        const float x = zero->rect.x0 - 3, y = (zero->rect.y0 + zero->rect.y1) / 2;
        // The pointer rests on the scrub area for two frames before the press, so the field is
        // already hovered when the button goes down.
        h.move(x, y);
        frame();
        frame();
        h.button(true);
        frame();
        std::size_t during = 0;
        // Ten steps of 3 points, 30 in all. The journal is measured after each frame, and during
        // keeps the last count.
        for (int i = 1; i <= 10; ++i) {
            h.move(x + 3.0f * i, y);
            frame();
            during = app.session.journal.size() - start;
        }
        // The journal does not shrink in these frames, so a last count of 0 means that no step of
        // the drag wrote anything.
        EXPECT_EQ(during, 0u);
        h.button(false);
        frame();
        frame();
        // The disabled field leaves the journal as it was, and its tooltip says when the indent
        // applies.
        if (!enabled) {
            EXPECT_EQ(app.session.journal.size(), start);
            EXPECT_EQ(tip, "Paragraph indent applies to left-aligned text");
            continue;
        }
        ASSERT_EQ(app.session.journal.size(), start + 1);
        EXPECT_EQ(app.session.journal[start].command, "node.set");
        const json::Json& value = (*app.session.journal[start].params)["props"]["paragraphIndent"];
        // One unit for each point dragged: 30 points from a value of 0.
        EXPECT_DOUBLE_EQ(value.get<double>(), 30);
    }
}

}  // namespace
}  // namespace brendosta::ui
