#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "model/node.h"
#include "ui-support/painter.h"
#include "ui/a11y/focus_ring.h"
#include "ui/canvas/frame_regions.h"
#include "ui/player/player_state.h"
#include "ui/shell/key_dispatch.h"
#include "ui/shell/keyboard_pass.h"
#include "ui/shell/toolbars.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;

RegionFrame shown(bool toolbar, bool layers, bool properties) {
    RegionFrame f;
    if (toolbar) f.rects[0] = Rect{300, 700, 500, 740};
    if (layers) f.rects[1] = Rect{0, 40, 240, 800};
    f.rects[2] = Rect{240, 40, 1000, 800};
    if (properties) f.rects[3] = Rect{1000, 40, 1240, 800};
    return f;
}

TEST(KeyboardRegions, WalkSkipsHiddenRegionsButNeverTheCanvas) {
    const RegionFrame all = shown(true, true, true);
    EXPECT_EQ(walk_regions(Region::canvas, 1, all), Region::properties);
    EXPECT_EQ(walk_regions(Region::canvas, -1, all), Region::layers);
    EXPECT_EQ(walk_regions(Region::canvas, 1, shown(true, true, false)), Region::toolbar);
    EXPECT_EQ(walk_regions(Region::canvas, 2, all), Region::toolbar);
    EXPECT_EQ(walk_regions(Region::canvas, 7, all), walk_regions(Region::canvas, 4, all));
    EXPECT_EQ(walk_regions(Region::canvas, 4, all), Region::canvas);
    EXPECT_EQ(walk_regions(Region::layers, 1, shown(false, false, false)), Region::canvas);
    EXPECT_EQ(walk_regions(Region::canvas, 3, shown(false, false, false)), Region::canvas);
}

TEST(KeyboardRegions, RegionUnderAPoint) {
    const RegionFrame f = shown(true, true, true);
    EXPECT_EQ(region_at(f, {400, 720}), Region::toolbar);  // the toolbar floats over the canvas
    EXPECT_EQ(region_at(f, {100, 2000}), Region::layers);  // no bottom limit
    EXPECT_EQ(region_at(f, {1100, 300}), Region::properties);
    EXPECT_EQ(region_at(f, {500, 300}), Region::canvas);
    EXPECT_EQ(region_at(f, {500, 10}), std::nullopt);
}

struct Window {
    AppState app;
    testing::HeadlessUi h{1240, 800};
    explicit Window(bool with_document) : app(make(with_document)) {}
    static AppState make(bool with_document) {
        testing::PanelInputBuilder b("Demo");
        b.add(model::Rectangle{}, "Box");
        return app_state_new(with_document ? testing::session_for(b.build()) : engine::Session{},
                             PlatformServices{});
    }
    bool canvas_widget = false;  // the canvas records its widget
    bool floating = false;       // a window floats over the canvas at (400, 300)–(600, 400)
    bool menu_over = false;      // the window's own menu takes the pointer
    static inline const ui_support::WidgetId kCanvas = ui_support::key_id("canvas widget");
    // A frame that draws the three panels with one focusable button each.
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            a11y_frame_pass(app, ui.memory(), ui.input());
            if (menu_over) popup_took_press(app, ui.memory());
            if (canvas_widget) record_canvas_widget(ui.memory(), kCanvas);
            record_region(ui.memory(), Region::layers, {0, 40, 240, 800});
            record_region(ui.memory(), Region::canvas, {240, 40, 1000, 800});
            record_region(ui.memory(), Region::properties, {1000, 40, 1240, 800});
            AccessNode button;
            button.name = "Share";
            button.bounds = {1100, 50, 1200, 80};
            record_node(ui.memory(), ui_support::key_id("share"), button);
            button.name = "Layer";
            button.bounds = {10, 50, 200, 80};
            record_node(ui.memory(), ui_support::key_id("layer"), button);
            if (floating) {
                ImGui::SetNextWindowPos(ImVec2(400, 300));
                ImGui::SetNextWindowSize(ImVec2(200, 100));
                ImGui::Begin("floating", nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                ImGui::End();
            }
        });
    }
    Region current() { return keyboard_nav(h.memory).current_region; }
    std::optional<ui_support::WidgetId> focused() {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    }
};

TEST(KeyboardRegions, RequestsMoveRegionsAndFocusTheirFirstWidget) {
    Window w(true);
    w.frame();
    // Two requests before one pass move two regions: canvas → properties → layers (no toolbar shown).
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    EXPECT_EQ(w.current(), Region::layers);
    EXPECT_EQ(w.focused(), ui_support::key_id("layer"));
    EXPECT_TRUE(keyboard_nav(w.h.memory).focus_visible);
    EXPECT_EQ(w.app.settings.focus_region, "layers");
    EXPECT_FALSE(w.app.right_scroll_target);
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    w.frame();
    EXPECT_EQ(w.current(), Region::properties);
    EXPECT_EQ(w.focused(), ui_support::key_id("share"));
    // The right panel brings what takes the focus there into view.
    EXPECT_EQ(w.app.right_scroll_target, ui_support::key_id("share"));
    // Escape goes back to the canvas, except while a layer is being renamed.
    w.h.key("Escape");
    w.frame();
    EXPECT_EQ(w.current(), Region::canvas);
    EXPECT_EQ(w.focused(), std::nullopt);
}

// F6 and Shift+F6 are the pass's own keys, taken from the frame: they move the regions in their frame,
// also while a field holds the keys (the shortcuts skip such frames), and add to a pending request.
TEST(KeyboardRegions, RegionKeysMoveInTheirFrameWhateverHasTheFocus) {
    Window w(true);
    // A press in its frame, where it must act, then the release's frame.
    const auto press = [&](std::string_view key, bool shift) {
        w.h.key(key, shift);
        w.frame();
        const Region in_its_frame = w.current();
        EXPECT_EQ(keyboard_nav(w.h.memory).taken_keys, std::vector<std::string>{std::string(key)});
        w.frame();
        return in_its_frame;
    };
    w.frame();
    EXPECT_EQ(press("F6", false), Region::properties);
    EXPECT_EQ(press("F6", true), Region::canvas);
    // The focused widget of the properties is a field, which holds the keys: F6 still leaves for the layers.
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_EQ(w.focused(), ui_support::key_id("share"));
    // Laid out as a text editor this frame: the next pass counts it as one.
    ui_support::focus_targets(w.h.memory).text_now = {ui_support::key_id("share")};
    EXPECT_EQ(press("F6", false), Region::layers);
    // A request posted before the frame and the frame's F6 move two regions: layers → canvas → properties.
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    EXPECT_EQ(press("F6", false), Region::properties);
    EXPECT_EQ(w.app.focus_move, FocusMove{});
}

TEST(KeyboardRegions, EscapeWhileRenamingALayerStays) {
    Window w(true);
    w.frame();
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    w.frame();
    ASSERT_EQ(w.current(), Region::layers);
    w.app.left_panel.layer_rename = LayerRename{};
    w.h.key("Escape");
    w.frame();
    EXPECT_EQ(w.current(), Region::layers);
}

TEST(KeyboardRegions, ClosedWhileThePaletteIsOpenOrNoDocument) {
    Window w(true);
    w.frame();
    w.app.palette_open = true;
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    EXPECT_EQ(w.current(), Region::canvas);
    w.app.palette_open = false;
    w.frame();  // the request was dropped, not kept
    EXPECT_EQ(w.current(), Region::canvas);
    Window bare(false);
    bare.frame();
    run_ui_request(bare.app, "focus.region", json::Json{{"step", 1}});
    bare.frame();
    EXPECT_EQ(bare.current(), Region::canvas);
}

// A window over the editor (a dialog, the presentation, the home screen) has the keys: Tab and Escape are
// left to it, and a region request made while it shows is dropped.
TEST(KeyboardRegions, AWindowOverTheEditorClosesTheRegionKeys) {
    using Open = void (*)(AppState&, bool);
    const std::vector<std::pair<std::string_view, Open>> windows = {
        {"palette", [](AppState& a, bool on) { a.palette_open = on; }},
        {"about", [](AppState& a, bool on) { a.about_open = on; }},
        {"more info", [](AppState& a, bool on) { a.more_info_open = on; }},
        {"preferences", [](AppState& a, bool on) { a.preferences_open = on; }},
        {"variables",
         [](AppState& a, bool on) {
             a.variables_window =
                 on ? std::optional<VariablesWindowState>(VariablesWindowState{}) : std::nullopt;
         }},
        {"export", [](AppState& a, bool on) { a.export_dialog_open = on; }},
        {"colour profile",
         [](AppState& a, bool on) {
             a.color_profile_choice = on ? std::optional<ColorProfile>(ColorProfile::srgb) : std::nullopt;
         }},
        {"presentation",
         [](AppState& a, bool on) { a.presenter = on ? std::make_shared<PlayerState>() : nullptr; }},
        {"home", [](AppState& a, bool on) { a.home_shown = on; }},
        {"find and replace",
         [](AppState& a, bool on) {
             a.find_replace = on ? std::optional<FindReplaceState>(FindReplaceState{}) : std::nullopt;
         }},
    };
    for (const auto& [name, open] : windows) {
        Window w(true);
        w.frame();
        run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
        w.frame();
        ASSERT_EQ(w.current(), Region::properties) << name;
        open(w.app, true);
        w.h.key("Tab");
        w.frame();
        EXPECT_TRUE(keyboard_nav(w.h.memory).taken_keys.empty()) << name;
        w.h.key("Escape");
        w.frame();
        w.frame();
        EXPECT_EQ(w.current(), Region::properties) << name;
        EXPECT_EQ(w.focused(), ui_support::key_id("share")) << name;
        run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
        w.frame();
        open(w.app, false);
        w.frame();
        EXPECT_EQ(w.current(), Region::properties) << name;
    }
}

// A toolkit that shows windows besides the main one.
class ExtraWindows final : public Toolkit {
  public:
    double now() const override { return 0; }
    void repaint(std::uint64_t) override {}
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
    bool shows_extra_windows() const override { return true; }
};

// The tool windows that stand in windows of their own leave this window its keys: Tab moves its focus.
TEST(KeyboardRegions, AToolWindowOfItsOwnLeavesTheRegionKeysOpen) {
    using Open = void (*)(AppState&);
    const std::vector<std::pair<std::string_view, Open>> windows = {
        {"variables", [](AppState& a) { a.variables_window = VariablesWindowState{}; }},
        {"presentation", [](AppState& a) { a.presenter = std::make_shared<PlayerState>(); }},
        {"more info", [](AppState& a) { a.more_info_open = true; }},
    };
    for (const auto& [name, open] : windows) {
        Window w(true);
        ExtraWindows toolkit;
        w.app.toolkit = &toolkit;
        w.frame();
        run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
        w.frame();
        ASSERT_EQ(w.current(), Region::properties) << name;
        open(w.app);
        w.h.key("Tab");
        w.frame();
        EXPECT_TRUE(keyboard_nav(w.h.memory).tab_taken) << name;
        w.app.toolkit = nullptr;
    }
}

TEST(KeyboardRegions, TabIsTheCanvasOwnAndARenamesOwn) {
    Window w(true);
    w.frame();
    w.h.key("Tab");
    w.frame();
    EXPECT_FALSE(keyboard_nav(w.h.memory).tab_taken);  // on the canvas Tab selects the next layer
    EXPECT_EQ(w.focused(), std::nullopt);
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_EQ(w.focused(), ui_support::key_id("share"));
    w.h.key("Tab");
    w.frame();
    EXPECT_TRUE(keyboard_nav(w.h.memory).tab_taken);
    EXPECT_EQ(w.focused(), ui_support::key_id("share"));  // the region's only widget
    w.frame();
    EXPECT_FALSE(keyboard_nav(w.h.memory).tab_taken);  // one frame only
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_EQ(w.current(), Region::layers);
    w.app.left_panel.layer_rename = LayerRename{};
    w.h.key("Tab", true);
    w.frame();
    EXPECT_FALSE(keyboard_nav(w.h.memory).tab_taken);
}

TEST(KeyboardRegions, WithTheRingOnTheCanvasAndNothingFocusedTheCanvasTakesTheFocus) {
    Window w(true);
    w.frame();
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    w.h.key("Escape");
    w.frame();
    ASSERT_EQ(w.current(), Region::canvas);
    EXPECT_EQ(w.focused(), std::nullopt);  // no canvas widget known yet
    w.canvas_widget = true;
    w.frame();
    w.frame();
    EXPECT_EQ(w.focused(), Window::kCanvas);
    EXPECT_EQ(w.current(), Region::canvas);
    // Without the ring the canvas is left unfocused.
    keyboard_nav(w.h.memory).focus_visible = false;
    w.h.memory.remove<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    w.frame();
    EXPECT_EQ(w.focused(), std::nullopt);
}

TEST(KeyboardRegions, APointerPressPicksTheRegionAndHidesTheRing) {
    Window w(true);
    w.frame();
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_TRUE(keyboard_nav(w.h.memory).focus_visible);
    keyboard_nav(w.h.memory).follow_frames = 3;  // an arrow key's follow still running
    w.h.click(100, 400);
    w.frame();
    w.frame();
    EXPECT_EQ(w.current(), Region::layers);
    EXPECT_FALSE(keyboard_nav(w.h.memory).focus_visible);
    EXPECT_EQ(keyboard_nav(w.h.memory).follow_frames, 0);  // the row no longer pulls the focus
}

// The context menu or the main menu over the canvas takes a press on its rows: the region stays, the ring
// goes.
TEST(KeyboardRegions, APressTheWindowsOwnMenuTookChangesNoRegion) {
    Window w(true);
    w.frame();
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_EQ(w.current(), Region::properties);
    w.menu_over = true;
    w.h.click(500, 300);
    w.frame();
    w.frame();
    EXPECT_EQ(w.current(), Region::properties);
    EXPECT_EQ(w.app.settings.focus_region, "properties");
    EXPECT_FALSE(keyboard_nav(w.h.memory).focus_visible);
    w.menu_over = false;
    w.h.click(500, 300);
    w.frame();
    w.frame();
    EXPECT_EQ(w.current(), Region::canvas);
}

// A window floating over the canvas (a picker, a plug-in panel) takes its press: the region stays; the
// canvas beside it is the canvas's.
TEST(KeyboardRegions, APressInAFloatingWindowChangesNoRegion) {
    Window w(true);
    w.floating = true;
    w.frame();
    run_ui_request(w.app, "focus.region", json::Json{{"step", 1}});
    w.frame();
    ASSERT_EQ(w.current(), Region::properties);
    w.h.click(450, 350);
    w.frame();
    w.frame();
    EXPECT_EQ(w.current(), Region::properties);
    EXPECT_FALSE(keyboard_nav(w.h.memory).focus_visible);
    w.h.click(800, 350);
    w.frame();
    w.frame();
    EXPECT_EQ(w.current(), Region::canvas);
}

// The canvas with the bottom toolbar over it, as the window draws them.
struct ToolbarWindow {
    AppState app = Window::make(true);
    testing::HeadlessUi h{1240, 800};
    const ui_support::Rect canvas{240, 40, 1000, 800};
    const ui_support::WidgetId chevron = ui_support::keyed_pair("flyout", "shape");
    const ui_support::WidgetId first_row = ui_support::keyed_pair("fly", "rectangle");
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::canvas, canvas);
                bottom_toolbar(ui, app, canvas, false);
                toolbar_region(ui.memory(), bottom_toolbar_area(ui.memory(), canvas));
                ring.clear();
                paint_keyboard_focus_ring(ring, ui.memory(), ui.tokens(), {0, 0, 1240, 800});
            });
    }
    ui_support::RecordingPainter ring;  // this frame's focus ring
    std::optional<ui_support::WidgetId> focused() {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    }
    void focus(ui_support::WidgetId id) { h.memory.set(ui_support::key_id("brendosta_focus"), id); }
};

TEST(KeyboardRegions, AFlyoutOpenedFromTheKeyboardTakesTheFocusAndGivesItBack) {
    ToolbarWindow w;
    w.frames();
    // Opened while the pointer is in use (no ring): the focus stays on the chevron.
    w.focus(w.chevron);
    toggle_flyout(w.h.memory, "shape");
    w.frames(3);
    EXPECT_EQ(w.focused(), w.chevron);
    toggle_flyout(w.h.memory, "shape");
    w.frames();
    // From the keyboard: Shift+F6 to the toolbar, the focus on the shapes' chevron, the flyout opened.
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    w.frames();
    ASSERT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    w.focus(w.chevron);
    w.frames();
    EXPECT_EQ(w.focused(), w.chevron);  // no flyout open yet: nothing to follow
    toggle_flyout(w.h.memory, "shape");
    w.frames(2);
    EXPECT_EQ(w.focused(), w.first_row);
    EXPECT_EQ(keyboard_nav(w.h.memory).regions_last.popup_owner_id, w.chevron);
    // Tab inside the flyout is the flyout's, and Escape closes only the flyout.
    w.h.key("Tab");
    w.frames();
    EXPECT_FALSE(keyboard_nav(w.h.memory).tab_taken);
    EXPECT_EQ(w.focused(), w.first_row);
    EXPECT_EQ(keyboard_nav(w.h.memory).taken_keys, std::vector<std::string>{"Tab"});  // not the canvas's
    w.h.key("Escape");
    w.frames();
    EXPECT_FALSE(open_flyout(w.h.memory));
    EXPECT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    w.frames(2);  // the pass after the first frame without the flyout
    EXPECT_EQ(w.focused(), w.chevron);
    EXPECT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    EXPECT_TRUE(keyboard_nav(w.h.memory).focus_visible);
    EXPECT_FALSE(keyboard_nav(w.h.memory).regions_last.popup_owner_id);
    // A flyout row picked: it closes and the focus goes back to its button as well.
    toggle_flyout(w.h.memory, "shape");
    w.frames(2);
    ASSERT_EQ(w.focused(), w.first_row);
    toolbar_flyout_picked(w.app, w.h.memory, kToolGroups[2], engine::Tool::star);
    w.frames(2);
    EXPECT_EQ(w.focused(), w.chevron);
    EXPECT_EQ(w.app.session.tools.current, engine::Tool::star);
}

// A flyout row lights itself where the keyboard is: the ring goes around the chevron, not around the row.
TEST(KeyboardRegions, AFlyoutRowTheKeyboardIsOnGetsNoRing) {
    ToolbarWindow w;
    w.frames();
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    w.frames();
    w.focus(w.chevron);
    w.frames();
    ASSERT_TRUE(keyboard_nav(w.h.memory).focus_visible);
    EXPECT_EQ(w.ring.of_kind(ui_support::PaintShape::Kind::stroke_rect).size(), 1u);
    toggle_flyout(w.h.memory, "shape");
    w.frames(2);
    ASSERT_EQ(w.focused(), w.first_row);
    EXPECT_EQ(accessibility_frame(w.h.memory).self_drawn_focus_id, w.first_row);
    EXPECT_TRUE(w.ring.of_kind(ui_support::PaintShape::Kind::stroke_rect).empty());
    // The row is still the focused menu item for a screen reader.
    EXPECT_EQ(focused_control_label(w.h.memory), "Rectangle");
}

// One key press and the frame that handles it, then the frame of its release; the keys the first frame
// took.
std::vector<std::string> press(ToolbarWindow& w, std::string_view key) {
    w.h.key(key);
    w.frames();
    std::vector<std::string> taken = keyboard_nav(w.h.memory).taken_keys;
    w.frames();
    return taken;
}

TEST(KeyboardRegions, TheKeyboardAloneOpensAFlyoutPicksAToolAndPlacesIt) {
    ToolbarWindow w;
    ASSERT_TRUE(run_ui_command(w.app, "tool.set", json::Json{{"tool", "rectangle"}}));
    w.frames(2);
    const auto tool = [](std::string_view g) { return ui_support::keyed_pair("tool", g); };
    const auto mode = [](std::uint64_t i) { return ui_support::keyed_number("mode", i); };
    // The toolbar is entered at the current tool's button, not at its first one.
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    w.frames();
    ASSERT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    EXPECT_EQ(w.focused(), tool("shape"));
    struct Step {
        std::string_view key;
        ui_support::WidgetId focus;
    };
    for (const Step& s :
         {Step{"End", mode(3)}, Step{"Home", tool("move")}, Step{"Left", mode(3)},
          Step{"Right", tool("move")}, Step{"Right", ui_support::keyed_pair("flyout", "move")},
          Step{"Right", tool("frame")}}) {
        // The toolbar's keys are no one else's: the canvas would go to a frame with Home or nudge.
        EXPECT_EQ(press(w, s.key), std::vector<std::string>{std::string(s.key)}) << s.key;
        EXPECT_EQ(w.focused(), s.focus) << s.key;
    }
    press(w, "Right");
    press(w, "Right");
    press(w, "Right");
    ASSERT_EQ(w.focused(), w.chevron);
    // Enter on the chevron opens the flyout; the focus follows to its first row and Down steps the rows.
    press(w, "Enter");
    EXPECT_EQ(open_flyout(w.h.memory), "shape");
    w.frames(2);
    ASSERT_EQ(w.focused(), w.first_row);
    // Escape closes the flyout and no more: the canvas would drop the selection with it.
    EXPECT_EQ(press(w, "Escape"), std::vector<std::string>{"Escape"});
    EXPECT_FALSE(open_flyout(w.h.memory));
    w.frames();
    ASSERT_EQ(w.focused(), w.chevron);
    press(w, "Enter");
    w.frames(2);
    ASSERT_EQ(w.focused(), w.first_row);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(press(w, "Down"), std::vector<std::string>{"Down"});
    EXPECT_EQ(w.focused(), ui_support::keyed_pair("fly", "ellipse"));
    press(w, "Up");
    press(w, "Down");
    press(w, "Space");
    EXPECT_EQ(w.app.session.tools.current, engine::Tool::ellipse);
    EXPECT_FALSE(open_flyout(w.h.memory));
    w.frames(2);
    EXPECT_EQ(w.focused(), w.chevron);
    // Space on the group's button chooses its tool again; only Enter places a shape with it and sends
    // the keyboard to the canvas.
    press(w, "Left");
    ASSERT_EQ(w.focused(), tool("shape"));
    press(w, "Space");
    EXPECT_TRUE(engine::selected_ids(w.app.session).empty());
    press(w, "Enter");
    ASSERT_EQ(engine::selected_ids(w.app.session).size(), 1u);
    const model::Node* placed = (*engine::current_tab(w.app.session))
                                    ->document->nodes.find(engine::selected_ids(w.app.session).front());
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(model::is_kind<model::Ellipse>(placed->kind));
    w.frames();
    EXPECT_EQ(keyboard_nav(w.h.memory).current_region, Region::canvas);
}

TEST(KeyboardRegions, KeysOnAToolClickedWithThePointerStayTheCanvas) {
    ToolbarWindow w;
    w.frames(2);
    const ui_support::Rect shape = main_toolbar_layout(w.canvas).groups[2];
    w.h.click((shape.x0 + shape.x1) / 2, (shape.y0 + shape.y1) / 2);
    w.frames(3);
    ASSERT_EQ(w.app.session.tools.current, engine::Tool::rectangle);
    ASSERT_EQ(w.focused(), ui_support::keyed_pair("tool", "shape"));
    ASSERT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    for (std::string_view key : {"Enter", "Space", "Right", "Home"}) {
        EXPECT_TRUE(press(w, key).empty()) << key;
        EXPECT_EQ(w.focused(), ui_support::keyed_pair("tool", "shape")) << key;
    }
    EXPECT_TRUE(engine::selected_ids(w.app.session).empty());  // no Enter placed a shape
}

// Enter and Space activate the focused widget once, by its first interaction, when it senses clicks and
// is enabled; a text editor keeps them.
TEST(KeyboardRegions, EnterAndSpaceActivateTheFocusedButtonButNotAField) {
    AppState app = Window::make(true);
    testing::HeadlessUi h{1240, 800};
    const ui_support::WidgetId button = ui_support::key_id("apply"), field = ui_support::key_id("name");
    struct Case {
        ui_support::Sense sense;
        bool enabled;
        bool clicked;
    };
    for (const Case& c :
         {Case{ui_support::Sense::click, true, true}, Case{ui_support::Sense::drag, true, true},
          Case{ui_support::Sense::click, false, false}, Case{ui_support::Sense::hover, true, false}}) {
        std::vector<ui_support::Response> seen;
        testing::HeadlessUi one{400, 300};
        ui_support::activate_from_keyboard(one.memory, button, ui_support::KeyActivation::space);
        one.frame([&](ui_support::Ui& ui) {
            seen.push_back(
                ui.interact(ui_support::key_id("other"), {0, 0, 50, 20}, c.sense, true, c.enabled));
            seen.push_back(ui.interact(button, {0, 30, 50, 50}, c.sense, true, c.enabled));
            seen.push_back(ui.interact(button, {0, 30, 50, 50}, c.sense, true, c.enabled));
        });
        EXPECT_FALSE(seen[0].clicked);
        EXPECT_EQ(seen[1].clicked, c.clicked);
        EXPECT_EQ(seen[1].activated_by,
                  c.clicked ? ui_support::KeyActivation::space : ui_support::KeyActivation::none);
        EXPECT_FALSE(seen[2].clicked);  // taken once
    }
    // In a panel: a button and a text field in the properties region.
    std::string text = "Box";
    int clicks = 0;
    bool field_enter = false;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::canvas, {240, 40, 1000, 800});
                record_region(ui.memory(), Region::properties, {1000, 40, 1240, 800});
                if (ui.interact(button, {1010, 50, 1100, 80}, ui_support::Sense::click).clicked) ++clicks;
                if (text_editor(ui, field, text, {1010, 90, 1200, 114}, 11, false).keys.enter)
                    field_enter = true;
            });
    };
    // A press and its frame, then the release's frame; the keys the first frame took.
    const auto press = [&](std::string_view key, bool shift) {
        h.key(key, shift);
        frames(1);
        std::vector<std::string> taken = keyboard_nav(h.memory).taken_keys;
        frames(1);
        return taken;
    };
    const auto focused = [&] {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    };
    frames(2);
    run_ui_request(app, "focus.region", json::Json{{"step", 1}});
    frames(1);
    ASSERT_EQ(focused(), button);
    EXPECT_EQ(press("Enter", false), std::vector<std::string>{"Enter"});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(press("Enter", true).empty());  // Shift+Enter is not an activation
    EXPECT_EQ(clicks, 1);
    press("Tab", false);
    ASSERT_EQ(focused(), field);
    EXPECT_TRUE(press("Enter", false).empty());
    EXPECT_TRUE(field_enter);
    EXPECT_EQ(clicks, 1);
}

// The shortcuts skip a frame while a field holds the focus, and the frame after its end; a button that
// took the focus with a click leaves them to the canvas.
TEST(KeyboardRegions, ShortcutsSkipWhileAFieldHoldsTheFocusButNotAClickedButton) {
    AppState app = Window::make(true);
    testing::HeadlessUi h{1240, 800};
    const ui_support::WidgetId button = ui_support::key_id("apply"), field = ui_support::key_id("name");
    std::string text = "Box";
    bool drop_focus = false;
    // One frame as the window runs it: the region pass, the shortcuts with this frame's skip flag,
    // the panel's widgets, the frame's end.
    const auto frame = [&](std::vector<KeyboardEvent> keys = {}) {
        h.frame([&](ui_support::Ui& ui) {
            a11y_frame_pass(app, ui.memory(), ui.input());
            record_region(ui.memory(), Region::canvas, {240, 40, 1000, 800});
            record_region(ui.memory(), Region::properties, {1000, 40, 1240, 800});
            key_dispatch(app, keys, 0, keyboard_skip(app, focus_takes_typing(ui.memory())));
            (void)ui.interact(button, {1010, 50, 1100, 80}, ui_support::Sense::click);
            (void)text_editor(ui, field, text, {1010, 90, 1200, 114}, 11, false);
            if (std::exchange(drop_focus, false)) ui.surrender_focus(field);
            a11y_frame_end(app, ui.memory());
        });
    };
    const auto tool_after_key = [&](std::string_view key) {
        app.session.tools.current = engine::Tool::move;
        KeyboardEvent e;
        e.key = key;
        e.physical = key;
        frame({e});
        return app.session.tools.current;
    };
    frame();
    h.click(1050, 65);
    frame();
    frame();
    ASSERT_EQ(h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus")), button);
    EXPECT_FALSE(focus_takes_typing(h.memory));
    EXPECT_EQ(tool_after_key("R"), engine::Tool::rectangle);

    h.click(1100, 100);
    frame();
    frame();
    ASSERT_EQ(h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus")), field);
    EXPECT_TRUE(focus_takes_typing(h.memory));
    EXPECT_TRUE(app.menus.keyboard_focus_at_frame_end);
    EXPECT_EQ(tool_after_key("R"), engine::Tool::move);
    // The frame that lets the field go still skips; the next one is the canvas's.
    drop_focus = true;
    EXPECT_EQ(tool_after_key("R"), engine::Tool::move);
    EXPECT_FALSE(app.menus.keyboard_focus_at_frame_end);
    EXPECT_EQ(tool_after_key("R"), engine::Tool::rectangle);
}

TEST(KeyboardRegions, EscapeFocusesTheCanvasWidgetWithItsRingInside) {
    AppState app = Window::make(true);
    testing::HeadlessUi h{1240, 800};
    const ui_support::Rect canvas{240, 40, 1000, 800};
    ui_support::RecordingPainter ring;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                canvas_region(app, ui.memory(), canvas);
                record_region(ui.memory(), Region::properties, {1000, 40, 1240, 800});
                ui.interact(ui_support::key_id("share"), {1100, 50, 1200, 80}, ui_support::Sense::click);
                ring.clear();
                paint_keyboard_focus_ring(ring, ui.memory(), ui.tokens(), {0, 0, 1240, 800});
            });
    };
    const auto focused = [&] {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    };
    frames(2);
    run_ui_request(app, "focus.region", json::Json{{"step", 1}});
    frames(1);
    ASSERT_EQ(focused(), ui_support::key_id("share"));
    h.key("Escape");
    frames(1);
    EXPECT_EQ(keyboard_nav(h.memory).current_region, Region::canvas);
    EXPECT_EQ(focused(), ui_support::key_id("region_canvas"));
    // The canvas is no candidate of another region, and its ring lies 3 points inside it (the 2-point
    // stroke centred a point outside the ring's rectangle).
    EXPECT_TRUE(region_focus_candidates(h.memory, Region::canvas).empty());
    const auto strokes = ring.of_kind(ui_support::PaintShape::Kind::stroke_rect);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0]->rect, (ui_support::Rect{242, 42, 998, 798}));
}

// Moving to a region closes what was open over the window: the toolkit's pop-ups, the main menu, a
// toolbar flyout and the context menu.
TEST(KeyboardRegions, MovingToARegionClosesThePopups) {
    ToolbarWindow w;
    const unsigned popup = ui_support::imgui_id(ui_support::key_id("some popup"));
    bool open = true, was_open = false;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            w.h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(w.app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::canvas, w.canvas);
                bottom_toolbar(ui, w.app, w.canvas, false);
                toolbar_region(ui.memory(), bottom_toolbar_area(ui.memory(), w.canvas));
                if (std::exchange(open, false)) ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
                if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_NoTitleBar)) ImGui::EndPopup();
                was_open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
            });
    };
    frames(2);
    toggle_flyout(w.h.memory, "shape");
    w.app.menus.main_menu_open = true;
    w.app.context_menu = AppState::ContextMenu{.x = 300, .y = 300};
    frames(1);
    ASSERT_TRUE(was_open);
    run_ui_request(w.app, "focus.region", json::Json{{"step", -1}});
    bool still_open = true;
    w.h.frame([&](ui_support::Ui& ui) {
        a11y_frame_pass(w.app, ui.memory(), ui.input());
        still_open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
    });
    EXPECT_EQ(keyboard_nav(w.h.memory).current_region, Region::toolbar);
    EXPECT_FALSE(still_open);
    EXPECT_FALSE(open_flyout(w.h.memory));
    EXPECT_FALSE(w.app.menus.main_menu_open);
    EXPECT_FALSE(w.app.context_menu);
}

// A panel widget whose toolkit pop-up has the id derived from its own: a drag handle, then an item.
TEST(KeyboardRegions, FocusFollowsIntoAToolkitPopupPastItsHandle) {
    AppState app = Window::make(true);
    testing::HeadlessUi h{1240, 800};
    const ui_support::WidgetId opener = ui_support::key_id("opener");
    const ui_support::WidgetId popup = ui_support::child_id(opener, "popup");
    const ui_support::WidgetId item = ui_support::key_id("popup item");
    bool open = false, close = false;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::canvas, {240, 40, 1000, 800});
                record_region(ui.memory(), Region::properties, {1000, 40, 1240, 800});
                ui.interact(opener, {1010, 50, 1100, 80}, ui_support::Sense::click);
                const unsigned iid = ui_support::imgui_id(popup);
                if (std::exchange(open, false)) ImGui::OpenPopupEx(iid, ImGuiPopupFlags_None);
                if (ImGui::BeginPopupEx(iid, ImGuiWindowFlags_NoTitleBar)) {
                    ui.interact(ui_support::child_id(popup, "move"), {1010, 90, 1100, 100},
                                ui_support::Sense::drag);
                    ui.interact(item, {1010, 100, 1100, 130}, ui_support::Sense::click);
                    if (std::exchange(close, false)) ImGui::CloseCurrentPopup();
                    ImGui::EndPopup();
                }
            });
    };
    const auto focused = [&] {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    };
    frames(2);  // the toolkit's record of focusable widgets starts with the first pass
    run_ui_request(app, "focus.region", json::Json{{"step", 1}});
    frames(1);
    ASSERT_EQ(focused(), opener);
    open = true;
    frames(3);
    EXPECT_EQ(focused(), item);
    EXPECT_EQ(first_focusable_in_layer(h.memory, popup), item);
    close = true;
    frames(3);
    EXPECT_EQ(focused(), opener);
    EXPECT_EQ(keyboard_nav(h.memory).current_region, Region::properties);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(FocusRing, Geometry) {
    const ui_support::Rect screen{0, 0, 1000, 800};
    AccessibilityRecord rec;
    rec.canvas_id = 7;
    // The canvas 3 inside, others 1 outside.
    EXPECT_EQ(focus_ring_geometry(7, ui_support::Rect{240, 40, 1000, 800}, rec, std::nullopt, screen),
              (RingPaint{{243, 43, 997, 797}, screen}));
    EXPECT_EQ(focus_ring_geometry(9, ui_support::Rect{10, 10, 50, 34}, rec, std::nullopt, screen),
              (RingPaint{{9, 9, 51, 35}, screen}));
    // Self-drawn focus, unknown widget and empty rectangles paint nothing.
    EXPECT_EQ(focus_ring_geometry(9, ui_support::Rect{10, 10, 50, 34}, rec, 9, screen), std::nullopt);
    EXPECT_EQ(focus_ring_geometry(5, std::nullopt, rec, 9, screen), std::nullopt);
    EXPECT_EQ(focus_ring_geometry(7, ui_support::Rect{0, 0, 4, 4}, rec, 9, screen), std::nullopt);
}

TEST(FocusRing, KeyboardContextMenuFallsBackToTheCanvasCentre) {
    testing::PanelInputBuilder b("Demo");
    const engine::NodeId far = b.add(model::Rectangle{}, "Far", 90000, 90000, 10, 10);
    b.select({far});
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    app.canvas_rect = {240, 40, 1000, 800};
    active_tab(app)->view = engine::ViewState{};  // centred on the origin: the layer is off screen
    ui_support::WidgetMemory memory;
    keyboard_nav(memory).current_region = Region::layers;  // no row known: the canvas case
    keyboard_context_menu(app, memory);
    ASSERT_TRUE(app.context_menu);
    EXPECT_EQ(app.context_menu->x, 620);
    EXPECT_EQ(app.context_menu->y, 420);
    EXPECT_EQ(app.context_menu->ids, (std::vector<engine::NodeId>{far}));
    EXPECT_EQ(keyboard_nav(memory).current_region, Region::canvas);
    EXPECT_TRUE(keyboard_nav(memory).focus_visible);
}

}  // namespace
}  // namespace brendosta::ui
