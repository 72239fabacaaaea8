// The design panel's menus and stroke pickers: what each entry sends, and the effect edit's undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/history.h"
#include "model/colour.h"
#include "model/effect.h"
#include "model/json/effect_codec.h"
#include "model/json/layout_codec.h"
#include "model/node.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/shortcut_label.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;

// Builds a JSON array whose elements all go through json_f64, so a list such as {8, 8} is compared
// as two floating-point numbers, the form in which dashes and side weights go out.
json::Json floats(std::initializer_list<double> v) {
    json::Json a = json::Json::array();
    for (double d : v)
        a.push_back(json::json_f64(d));
    return a;
}

// Plays a whole drag through run_effect_edit and then one typed edit. The nine live frames and the
// closing live_last must leave a single undo step holding the last radius, 30. The committed edit
// that follows adds its own step, so the count goes from 1 to 2, and no gesture may be open
// afterwards.
TEST(EffectEdit, DragFramesAreOneEffectStepAndACommitIsItsOwn) {
    testing::PanelInputBuilder b;
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(r).effects.push_back(*model::default_effect("dropShadow"));
    AppState app = app_state_new(testing::session_for(b.select({r}).build()), PlatformServices{});
    const std::vector<NodeId> ids{r};
    model::Effect e = *model::default_effect("dropShadow");
    // The frames carry radii 10 to 18. None of them may show up as an undo step of its own.
    for (int i = 0; i < 9; ++i) {
        std::get<model::DropShadow>(e.kind).radius = 10 + i;
        run_effect_edit(app, ids, 0, e, EffectEditPhase::live);
    }
    std::get<model::DropShadow>(e.kind).radius = 30;
    // live_last brings the drag's final value and ends it. The next edit can only become a
    // separate step because this one has closed the run of frames.
    run_effect_edit(app, ids, 0, e, EffectEditPhase::live_last);
    // Held by reference, so the later checks see the same tab after the committed edit too. The
    // document is reached through the tab each time and is therefore the current one.
    const auto& tab = **engine::current_tab(app.session);
    ASSERT_EQ(tab.history.undo.size(), 1u);
    EXPECT_EQ(tab.history.undo.back().label, "Effect");
    EXPECT_EQ(std::get<model::DropShadow>(tab.document->nodes.find(r)->effects[0].kind).radius, 30);
    std::get<model::DropShadow>(e.kind).radius = 2;
    run_effect_edit(app, ids, 0, e, EffectEditPhase::committed);
    EXPECT_EQ(tab.history.undo.size(), 2u);
    EXPECT_FALSE(tab.gesture);
}

// The flag tells which kind the layers have now. Picking that same kind yields no command, while
// picking the other yields the matching conversion: false with frame converts to a frame, true
// with group converts to a group.
TEST(DesignMenus, FrameOrGroup) {
    const NodeId ids[] = {3, 4};
    const auto frame = frame_or_group_choice(ids, false, FrameOrGroup::frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, "object.convertToFrame");
    // The ids travel as unsigned integers in the order given, here 3 and then 4.
    EXPECT_THAT(frame->params["ids"], JsonEq(json::Json::array({json::json_uint(3), json::json_uint(4)})));
    EXPECT_FALSE(frame_or_group_choice(ids, false, FrameOrGroup::group));
    EXPECT_EQ(frame_or_group_choice(ids, true, FrameOrGroup::group)->id, "object.convertToGroup");
    EXPECT_FALSE(frame_or_group_choice(ids, true, FrameOrGroup::frame));
}

TEST(DesignMenus, StrokeAndConstraintEntries) {
    // Dash lengths depend on the stroke weight: weight 2 gives 8 on and 8 off. A solid stroke
    // sends an empty array, which clears dashes set earlier, where a patch without the key would
    // say nothing about them.
    EXPECT_THAT(stroke_style_props(true, 2)["dashes"], JsonEq(floats({8, 8})));
    EXPECT_THAT(stroke_style_props(false, 2)["dashes"], JsonEq(json::Json::array()));
    // Entries 1 to 4 put the weight in one slot and zero in the other three; 1 fills the first
    // slot and 4 the last. With no common weight to reuse (nullopt), the side gets 1. Entry 5
    // fills all four.
    EXPECT_THAT(stroke_sides_props(1, std::nullopt)["strokeSides"], JsonEq(floats({1, 0, 0, 0})));
    EXPECT_THAT(stroke_sides_props(4, 3.0)["strokeSides"], JsonEq(floats({0, 0, 0, 3})));
    EXPECT_THAT(stroke_sides_props(5, 2.0)["strokeSides"], JsonEq(floats({2, 2, 2, 2})));
    // Entry 0 sends an explicit null even though a weight of 2 is passed, so the per-side weights
    // are dropped and not set to equal numbers.
    EXPECT_TRUE(stroke_sides_props(0, 2.0)["strokeSides"].is_null());
    const json::Json c = constraint_props(true, kHorizontalConstraints[3].value);
    // The patch names one axis only. A second key here would overwrite the other axis whenever the
    // user changes this one.
    EXPECT_EQ(c["constraints"].size(), 1u);
    EXPECT_EQ(c["constraints"]["horizontal"], "center");
    // Positions matter in these two lists because the inspect menus store the chosen index, not
    // the text. Reordering a list would change what a stored choice means.
    EXPECT_EQ(kColorFormats[2], "CSS");
    EXPECT_EQ(kCodeLanguages[0], "CSS");
}

// The patch carries the whole grid list, not one element, so the grids that are not being changed
// have to be copied into it unaltered.
TEST(DesignMenus, GridKindReplacesOneGridOrNone) {
    std::vector<model::LayoutGrid> grids(2);
    // Marks the grid that must come through unchanged while its neighbour at index 1 is replaced
    // by the default grid of the new kind.
    grids[0].size = 33;
    const json::Json rows = grid_kind_props(grids, 1, model::GridKind::rows);
    EXPECT_THAT(rows["grids"][0], JsonEq(model::json::layout_grid_to_value(grids[0])));
    EXPECT_THAT(rows["grids"][1],
                JsonEq(model::json::layout_grid_to_value(default_grid(model::GridKind::rows))));
    // Index 3 lies past a list of two. The result is the same list again, with nothing appended
    // and nothing replaced.
    const json::Json past = grid_kind_props(grids, 3, model::GridKind::rows);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_THAT(past["grids"][i], JsonEq(model::json::layout_grid_to_value(grids[i])));
}

// Walks the menu's own table, so an entry added there with a name the model does not know fails
// here and not when a user clicks it. An unknown name gives no command.
TEST(DesignMenus, EffectTypesAreKnownToTheModel) {
    const NodeId ids[] = {1};
    for (const MenuEntry& e : kEffectTypes) {
        const auto c = effect_type_command(ids, 2, e.value);
        ASSERT_TRUE(c) << e.value;
        EXPECT_THAT(c->params["index"], JsonEq(json::json_uint(2)));
    }
    EXPECT_FALSE(effect_type_command(ids, 0, "sparkle"));
}

// A collection is addressed in one of two ways. One from a library goes out as
// library.setVariableMode with the second part of its pair as the collection; one with a local id
// goes out as variable.setMode. Going back to inherit needs the local id, so it yields nothing for
// the library case.
TEST(DesignMenus, VariableModesLocalAndFromALibrary) {
    const NodeId ids[] = {5};
    ModeCollection lib{
        std::nullopt, std::pair<std::string, std::string>{"L1", "key"}, {{"m1", "Light"}, {"m2", "Dark"}}};
    EXPECT_FALSE(variable_mode_command(lib, ids, std::nullopt));  // inherit: no local id
    const auto set = variable_mode_command(lib, ids, std::string("m2"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->id, "library.setVariableMode");
    EXPECT_EQ(set->params["collection"], "key");
    EXPECT_EQ(set->params["mode"], "m2");
    // Has the same modes as the library collection but a local id, so the differing results below
    // come from the id alone.
    ModeCollection local{std::string("C:1"), std::nullopt, lib.modes};
    const auto inherit = variable_mode_command(local, ids, std::nullopt);
    ASSERT_TRUE(inherit);
    EXPECT_EQ(inherit->id, "variable.setMode");
    // Inherit is sent as a null mode on the local command, not as a missing parameter.
    EXPECT_TRUE(inherit->params["mode"].is_null());
    // The checks have one slot more than the collection has modes. Slot 0 is the inherit entry and
    // the modes follow in order, so m2, the second mode, ticks slot 2. Mixed modes tick nothing,
    // not even inherit.
    EXPECT_EQ(variable_mode_checks(local, CurrentMode{std::string("m2")}),
              (std::vector<bool>{false, false, true}));
    EXPECT_EQ(variable_mode_checks(local, CurrentMode{MixedModes{}}),
              (std::vector<bool>{false, false, false}));
    EXPECT_EQ(variable_mode_checks(local, CurrentMode{InheritedMode{}}),
              (std::vector<bool>{true, false, false}));
}

TEST(StrokePickers, EntriesAndRowWidths) {
    const NodeId ids[] = {1};
    EXPECT_EQ(cap_props("endCap", 6)["endCap"], "CircleFilled");
    // A width profile and a brush are both called taper, at index 2 and index 0 of their own
    // lists, so an index from one picker must not be used with the other.
    EXPECT_EQ(width_profile_command(ids, 2).params["preset"], "taper");
    EXPECT_EQ(width_profile_command(ids, 2).id, "stroke.widthProfile");
    EXPECT_EQ(brush_command(ids, 0).params["preset"], "taper");
    // No index stands for no brush and is sent as a null preset.
    EXPECT_TRUE(brush_command(ids, std::nullopt).params["preset"].is_null());
    // The first argument is a lower bound on the row's width. From 50 the row needs 154, or 8 less
    // with the flag set, and both exceed 20. In the last case 300 exceeds the 146 needed and wins.
    EXPECT_EQ(preset_row_width(20, 50, false), 154);
    EXPECT_EQ(preset_row_width(20, 50, true), 146);
    EXPECT_EQ(preset_row_width(300, 50, true), 300);
}

// An app whose only layer is a selected rectangle with two solid fills of different colours, so a
// test can remove the first and still recognise the second.
struct PaintDoc {
    // Starts on an empty session; the constructor body assigns the real one once the builder has
    // handed out the layer's id.
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    NodeId r = 0;
    PaintDoc() {
        testing::PanelInputBuilder b;
        r = b.add(model::Rectangle{}, "R");
        b.node(r).fills = {model::Paint{model::SolidPaint{{0, 0, 1, 1}}},
                           model::Paint{model::SolidPaint{{0, 1, 0, 1}}}};
        app = app_state_new(testing::session_for(b.select({r}).build()), PlatformServices{});
    }
    // Looks the layer up afresh at each call, so a check after a command reads the edited
    // document. Needs an open tab that still holds the layer, as neither lookup is checked.
    const model::Node& node() { return *(*engine::current_tab(app.session))->document->nodes.find(r); }
};

// Drives the drawn row by mouse and keyboard: a colour name typed into the hex field must reach
// the first fill, and removing that fill must move a picker that was open on the second.
TEST(PaintRowDrawn, TypedColourAndRemovalWithThePickerOnALaterPaint) {
    PaintDoc d;
    testing::HeadlessUi h(300, 100);
    const PaintRowContext row{{d.r}, 0, true};
    const auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) {
            // The frame after a removal may find fewer fills than before, so the index is checked
            // at each frame before the paint is read.
            if (d.node().fills.size() > row.index)
                paint_row(d.app, ui, {0, 0, 300, 24}, row, d.node().fills[row.index]);
        });
    };
    // The row is drawn once before the click, so that there is a field at that spot to receive it.
    frame();
    h.click(60, 12);  // the hex field
    frame();
    frame();
    // Without the selection, the typed name would be mixed with the hex text already in the field
    // and would not parse as a colour.
    h.key("A", false, false, true);  // select all, then replace
    h.type("red");
    frame();
    h.key("Enter");
    frame();
    frame();
    EXPECT_EQ(model::color_to_hex(model::paint_get<model::SolidPaint>(d.node().fills[0].kind).color),
              "#FF0000");
    // Set by hand to the second fill while the row on screen is the first, so the removal below
    // happens in front of the picker's paint.
    d.app.color_picker_target = LayerPaintTarget{{d.r}, 1, true};
    // The sum comes to x = 286, measured from the row's right edge at 300; y = 12 is the middle of
    // the 24 high row.
    h.click(300 - 56 + 30 + 12, 12);  // the remove button
    frame();
    frame();
    // Must stop the test on failure. The picker check after it only makes sense once the first
    // fill is gone and the former second one sits at index 0.
    ASSERT_EQ(d.node().fills.size(), 1u);
    EXPECT_EQ(d.app.color_picker_target,
              (std::optional<ColorPickerTarget>(LayerPaintTarget{{d.r}, 0, true})));
}

// Every menu body runs the clicked entry's action in the frame of the click, on the context's layers:
// the property menus run nothing without layers, the distribute commands still run, and the inspect
// menus store their 0-based choice where their tab reads it.
TEST(DesignMenusDrawn, AClickedEntryRunsItsActionInThatFrame) {
    using Body = std::function<void(AppState&, ui_support::Ui&, std::span<const NodeId>)>;
    // The menus get this id as the place to store their choice, and the loop below reads the same
    // id back from the headless UI's memory.
    const ui_support::WidgetId memory = ui_support::key_id("inspect_choice");
    std::vector<model::LayoutGrid> two(2);
    two[1].kind = model::GridKind::columns;
    model::Effect blur = *model::default_effect("layerBlur");
    // The expected texts in the table are built before any case has its document. This relies on
    // the builder giving the same id each time PaintDoc is constructed.
    const NodeId r = PaintDoc{}.r;  // the same layer in every case's document
    // One menu click and what must follow. An empty `ran` means that the journal must not grow,
    // while an unset `stored` or `stored_flag` is simply not checked. A refused command has an
    // empty `ran` too and is told apart by the status line.
    struct Case {
        std::string_view what;
        Body body;
        std::string_view entry;
        bool with_ids;
        std::string ran;  // the journal's new entry: id and compact parameters ("@" the layer), or none
        std::optional<std::uint64_t> stored = std::nullopt;
        std::optional<bool> stored_flag = std::nullopt;
        std::string shown = {};  // painted beside the entries as well
        bool refused = false;    // run all the same: the engine refuses it on the status line
    };
    // The bodies capture the grids, the blur and the memory id by reference, so those locals have
    // to outlive the table. Each `entry` must match the painted text exactly, since that is how
    // the loop finds where to click.
    const std::vector<Case> cases = {
        {"centre horizontally",
         [](AppState& a, auto& ui, auto ids) { horizontal_constraint_menu(a, ui, ids); }, "Center", true,
         R"(node.set {"ids":[@],"props":{"constraints":{"horizontal":"center"}}})"},
        {"a constraint without layers",
         [](AppState& a, auto& ui, auto ids) { vertical_constraint_menu(a, ui, ids); }, "Scale", false, ""},
        {"tidy without layers", [](AppState& a, auto& ui, auto ids) { distribute_menu(a, ui, ids); },
         "Tidy up", false, "", std::nullopt, std::nullopt, shortcut_text("distribute.vertical"), true},
        {"dashes at weight 2", [](AppState& a, auto& ui, auto ids) { stroke_style_menu(a, ui, ids, 2); },
         "Dash", true, R"(node.set {"ids":[@],"props":{"dashes":[8.0,8.0]}})"},
        {"an infinite weight",
         [](AppState& a, auto& ui, auto ids) {
             // JSON has no infinity, so both dash lengths go out as null. The command is still run
             // and journalled.
             stroke_style_menu(a, ui, ids, std::numeric_limits<double>::infinity());
         },
         "Dash", true, R"(node.set {"ids":[@],"props":{"dashes":[null,null]}})"},
        {"top side of mixed weights",
         [](AppState& a, auto& ui, auto ids) { stroke_sides_menu(a, ui, ids, std::nullopt); }, "Top", true,
         R"(node.set {"ids":[@],"props":{"strokeSides":[1.0,0.0,0.0,0.0]}})"},
        {"a join", [](AppState& a, auto& ui, auto ids) { stroke_join_menu(a, ui, ids); }, "Bevel", true,
         R"(node.set {"ids":[@],"props":{"strokeJoin":"bevel"}})"},
        {"rows past the grids", [&](AppState& a, auto& ui, auto ids) { grid_kind_menu(a, ui, ids, two, 3); },
         "Rows", true,
         "node.set " + json::json_to_compact_text(json::Json{
                           {"ids", json::Json::array({json::json_uint(r)})},
                           {"props",
                            {{"grids", json::Json::array({model::json::layout_grid_to_value(two[0]),
                                                          model::json::layout_grid_to_value(two[1])})}}}})},
        {"progressive blur", [&](AppState& a, auto& ui, auto ids) { blur_type_menu(a, ui, ids, 0, blur); },
         "Progressive", true,
         "effect.set " + json::json_to_compact_text(effect_set_params(
                             std::vector<NodeId>{r}, 0, with_blur_type(blur, model::BlurType::progressive)))},
        {"colour format", [&](AppState&, auto& ui, auto) { color_format_menu(ui, memory); }, "HSL", true, "",
         3},
        {"code language", [&](AppState&, auto& ui, auto) { code_language_menu(ui, memory); }, "CSS", true, "",
         0},
        {"unit", [&](AppState&, auto& ui, auto) { css_unit_menu(ui, memory); }, "rem", true, "", std::nullopt,
         true},
    };
    // Each case gets its own document and its own headless UI, so neither the journal nor a stored
    // choice carries over from the case before.
    for (const Case& c : cases) {
        PaintDoc d;
        const std::vector<NodeId> ids = c.with_ids ? std::vector<NodeId>{d.r} : std::vector<NodeId>{};
        testing::HeadlessUi h(300, 400);
        const auto frame = [&] { h.frame([&](ui_support::Ui& ui) { c.body(d.app, ui, ids); }); };
        frame();
        // Points at a shape recorded for the frame just drawn, so its rectangle is read before the
        // next frame is run. If a text is painted twice, the later one is taken.
        const ui_support::PaintShape* entry = nullptr;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == c.entry) entry = s;
        ASSERT_NE(entry, nullptr) << c.what;
        if (!c.shown.empty()) {
            const auto shapes = h.painter.of_kind(ui_support::PaintShape::Kind::galley);
            EXPECT_TRUE(
                std::any_of(shapes.begin(), shapes.end(), [&](const auto* s) { return s->text == c.shown; }))
                << c.what << ": " << c.shown;
        }
        // Taken after the first frame, so only what the click causes is counted.
        const std::size_t before = d.app.session.journal.size();
        // Clicks 2 units inside the text's left edge at mid height, which stays within the entry
        // however short its text is.
        h.click(entry->rect.x0 + 2, (entry->rect.y0 + entry->rect.y1) / 2);
        frame();
        frame();
        if (c.ran.empty()) {
            EXPECT_EQ(d.app.session.journal.size(), before) << c.what;
        } else {
            ASSERT_EQ(d.app.session.journal.size(), before + 1) << c.what;
            const auto& e = d.app.session.journal.back();
            std::string ran = c.ran;
            // Puts the real id in place of the marker, so with id 5 "[@]" becomes "[5]". The new
            // text holds no marker, so the search ends. Expectations built from `r` have none to
            // begin with.
            for (auto at = ran.find("[@]"); at != std::string::npos; at = ran.find("[@]"))
                ran.replace(at, 3, "[" + std::to_string(r) + "]");
            // Compares command and parameters as exact text, so the number form counts as well:
            // 8.0 does not match 8.
            EXPECT_EQ(e.command + " " + json::json_to_compact_text(*e.params), ran) << c.what;
        }
        // A refused command leaves no journal entry, so the status line is the only sign that the
        // click reached the engine at all.
        if (c.refused)
            EXPECT_NE(d.app.status.text.find("command `arrange.tidy`"), std::string::npos) << c.what;
        // Tests whether an expectation was given, not its value, so the cases that expect index 0
        // are checked like the others.
        if (c.stored) EXPECT_EQ(h.memory.get<std::uint64_t>(memory), c.stored) << c.what;
        if (c.stored_flag) EXPECT_EQ(h.memory.get<bool>(memory), c.stored_flag) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
