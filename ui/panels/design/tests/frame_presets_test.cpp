// The right panel's body by tool and tab, its pending scroll target, and the frame presets list: the
// categories' open flags, the size texts and the three commands a chosen preset runs.
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/reports/presets.h"
#include "model/document.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/design/frame_presets.h"
#include "ui/panels/design/right_panel.h"
#include "ui/shell/keyboard_pass.h"
#include "ui/state/app_state.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using json::Json;

std::vector<std::pair<std::string, Json>>& sent() {
    static std::vector<std::pair<std::string, Json>> s;
    return s;
}

template <int N>
engine::CommandResult record(engine::Session&, const Json& p) {
    static constexpr std::array<std::string_view, 3> ids = {"frame.create", "tool.set", "view.zoomSelection"};
    sent().emplace_back(std::string(ids[N]), p);
    // A failing create still lets the other two run.
    if (N == 0) return engine::fail(engine::Message{"no page"});
    return Json::object();
}

const engine::CommandRegistry& registry() {
    static const engine::CommandRegistry r({
        {"frame.create", "", "{}", record<0>, false},
        {"tool.set", "", "{}", record<1>, false},
        {"view.zoomSelection", "", "{}", record<2>, false},
    });
    return r;
}

TEST(FramePresets, SizesAndTheTable) {
    const std::vector<std::pair<std::array<double, 2>, std::string>> sizes = {
        {{595, 842}, "595\u00d7842"},
        {{393.004, 852}, "393\u00d7852"},
        {{0.5, 10.25}, "0.5\u00d710.25"},
        {{1.999999, 2.126}, "2\u00d72.13"}};
    for (const auto& [wh, text] : sizes)
        EXPECT_EQ(frame_preset_size_label(wh[0], wh[1]), text);
    EXPECT_EQ(engine::kFramePresets.size(), 35u);
}

TEST(FramePresets, OnlyPhoneOpensFirstAndTheFlagsStay) {
    ui_support::WidgetMemory memory;
    auto open_categories = [&] {
        std::vector<std::string_view> out;
        std::size_t headings = 0;
        for (const FramePresetRow& r : frame_preset_rows(memory)) {
            headings += r.heading;
            if (r.heading && r.open) out.push_back(r.category);
        }
        EXPECT_EQ(headings, 7u);
        return out;
    };
    EXPECT_EQ(open_categories(), (std::vector<std::string_view>{"Phone"}));
    EXPECT_EQ(frame_preset_rows(memory).size(), 7u + 7u);
    toggle_frame_preset_category(memory, "Paper");
    toggle_frame_preset_category(memory, "Phone");
    EXPECT_EQ(open_categories(), (std::vector<std::string_view>{"Paper"}));
}

struct PanelRig {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{280, 2000};
    int design = 0, prototype = 0;
    PanelRig() {
        sent().clear();
        app.session.registry = &registry();
        set_access_tree_active(h.memory, true);
    }
    void frames(int n = 1) {
        RightPanelBodies bodies;
        bodies.design = [&](AppState&, ui_support::Ui&) { ++design; };
        bodies.prototype = [&](AppState&, ui_support::Ui&) { ++prototype; };
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                start_access_frame(ui.memory());
                right_panel_body(app, ui, bodies);
            });
    }
    const TreeNode* node(std::string_view label) {
        for (const auto& [id, n] : frame_access_tree(h.memory).nodes)
            if (n.label == label) return &n;
        return nullptr;
    }
    void click(std::string_view label) {
        const TreeNode* n = node(label);
        ASSERT_TRUE(n) << label;
        h.click((n->bounds.x0 + n->bounds.x1) / 2, (n->bounds.y0 + n->bounds.y1) / 2);
        frames(3);
    }
};

TEST(RightPanelBody, TheToolAndTabChooseTheBody) {
    PanelRig r;
    r.frames();
    EXPECT_EQ(r.design, 1);
    r.app.session.tools.current = engine::Tool::frame;
    r.frames();
    EXPECT_EQ(r.design, 1);  // the presets instead
    EXPECT_TRUE(r.node("iPhone 16"));
    r.app.right_tab = RightTab::prototype;
    r.frames();
    EXPECT_EQ(r.prototype, 1);
    EXPECT_FALSE(r.node("iPhone 16"));
    r.app.session.tools.current = engine::Tool::comment;
    r.frames();
    EXPECT_EQ(r.prototype, 1);  // the comments, whatever the tab
}

TEST(RightPanelBody, AScrollTargetWaitsForTheCommentToolToEnd) {
    PanelRig r;
    r.app.session.tools.current = engine::Tool::comment;
    r.app.right_scroll_target = 42;
    r.frames();
    EXPECT_EQ(r.app.right_scroll_target, 42u);
    r.app.session.tools.current = engine::Tool::move;
    r.frames();
    EXPECT_FALSE(r.app.right_scroll_target);
}

TEST(RightPanelBody, TheLeastScrollThatShowsARectangle) {
    struct Case {
        float y0, y1;
        std::optional<float> to;
    };
    // A span [100, 400] scrolled by 50.
    const std::vector<Case> cases = {
        {100, 400, std::nullopt},  // exactly in view
        {450, 480, 130},           // below: its bottom at the bottom
        {90, 120, 40},             // above: its top at the top
        {20, 60, 0},               // above by more than the offset
        {380, 800, 330},           // taller than the span: its top at the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_to_show(100, 400, 50, {0, c.y0, 10, c.y1}), c.to) << c.y0;
}

// The whole panel, 400 high: the bar, then a body of 40 rows of 28 announced as buttons.
struct ScrollRig {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{280, 400};
    float top = 0, bottom = 0;  // the body's visible span in the last frame
    static ui_support::WidgetId row(int i) { return ui_support::key_id("row " + std::to_string(i)); }
    void frames(int n = 2) {
        RightPanelBodies bodies;
        bodies.design = [&](AppState&, ui_support::Ui& ui) {
            top = ImGui::GetWindowPos().y;
            bottom = top + ImGui::GetWindowSize().y;
            for (int i = 0; i < 40; ++i) {
                AccessNode node;
                node.name = "Row " + std::to_string(i);
                node.bounds = ui.allocate(ui.available_width(), 28);
                record_node(ui.memory(), row(i), std::move(node));
            }
        };
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::properties, {0, 0, 280, 400});
                right_panel_top_bar(app, ui, bodies);
            });
    }
    ui_support::Rect bounds(ui_support::WidgetId id) {
        return accessibility_frame(h.memory).nodes.at(id).bounds;
    }
};

TEST(RightPanelBody, APendingTargetScrollsItsRowIntoView) {
    ScrollRig r;
    r.frames();
    ASSERT_GT(r.bounds(ScrollRig::row(30)).y0, r.bottom);
    r.app.right_scroll_target = ScrollRig::row(30);
    r.frames();
    EXPECT_FALSE(r.app.right_scroll_target);
    EXPECT_NEAR(r.bounds(ScrollRig::row(30)).y1, r.bottom, 0.5);  // the least scroll: its bottom shows
    // A row already in view moves nothing; the bar's own widgets never scroll the body.
    const float before = r.bounds(ScrollRig::row(30)).y0;
    r.app.right_scroll_target = ScrollRig::row(28);
    r.frames();
    r.app.right_scroll_target = ui_support::child_id(ui_support::key_id("right_panel"), "share");
    r.frames();
    EXPECT_EQ(r.bounds(ScrollRig::row(30)).y0, before);
    r.app.right_scroll_target = ScrollRig::row(0);
    r.frames();
    EXPECT_NEAR(r.bounds(ScrollRig::row(0)).y0, r.top, 0.5);
}

// The whole panel, 400 high, with the Frame tool: the presets' rows run on below the fold.
struct TabRig {
    // Keyboard regions move only with a document open.
    AppState app =
        app_state_new(testing::session_for(testing::PanelInputBuilder("Demo").build()), PlatformServices{});
    testing::HeadlessUi h{280, 400};
    const ui_support::WidgetId share = ui_support::child_id(ui_support::key_id("right_panel"), "share");
    TabRig() {
        set_access_tree_active(h.memory, true);
        app.session.tools.current = engine::Tool::frame;
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                a11y_frame_pass(app, ui.memory(), ui.input());
                record_region(ui.memory(), Region::properties, {0, 0, 280, 400});
                right_panel_top_bar(app, ui, RightPanelBodies{});
            });
    }
    std::optional<ui_support::WidgetId> focused() {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    }
    void focus(ui_support::WidgetId id) { h.memory.set(ui_support::key_id("brendosta_focus"), id); }
    ui_support::Rect bounds(ui_support::WidgetId id) {
        return frame_access_tree(h.memory).nodes.at(id).bounds;
    }
    std::vector<ui_support::WidgetId> rows() {
        std::vector<ui_support::WidgetId> out;
        for (const FramePresetRow& row : frame_preset_rows(h.memory))
            out.push_back(row.heading ? frame_preset_category_id(row.category)
                                      : ui_support::keyed_number("frame_preset_row", row.preset));
        return out;
    }
};

TEST(RightPanelBody, FocusGivenToAWidgetMakesPropertiesCurrentAndEscapeStillLeaves) {
    TabRig r;
    r.frames();
    const KeyboardNav& nav = keyboard_nav(r.h.memory);
    ASSERT_EQ(nav.current_region, Region::canvas);
    const std::vector<ui_support::WidgetId> rows = r.rows();
    r.focus(rows[1]);
    r.frames();
    EXPECT_EQ(nav.current_region, Region::properties);
    EXPECT_FALSE(nav.focus_visible);
    // Escape goes back to the canvas; the focus left on the row does not take the region back.
    r.h.key("Escape");
    r.frames(3);
    EXPECT_EQ(nav.current_region, Region::canvas);
    EXPECT_EQ(r.focused(), rows[1]);
    // Focus that moves again does.
    r.focus(rows[2]);
    r.frames();
    EXPECT_EQ(nav.current_region, Region::properties);
    // With the ring shown Escape takes the focus to the canvas (none recorded here: no focus).
    r.h.key("Tab");
    r.frames();
    ASSERT_TRUE(nav.focus_visible);
    r.h.key("Escape");
    r.frames(3);
    EXPECT_EQ(nav.current_region, Region::canvas);
    EXPECT_EQ(r.focused(), std::nullopt);
}

TEST(RightPanelBody, TabStepsThroughTheRowsAndShowsTheFocusedOne) {
    TabRig r;
    r.frames();
    run_ui_request(r.app, "focus.region", Json{{"step", 1}});
    r.frames();
    ASSERT_EQ(r.focused(), r.share);  // the region's first widget
    const std::vector<ui_support::WidgetId> rows = r.rows();
    // The last row wholly in view; the next one lies below the fold.
    std::size_t k = 0;
    while (k + 1 < rows.size() && r.bounds(rows[k + 1]).y1 <= 400)
        ++k;
    ASSERT_LT(k + 1, rows.size());
    r.focus(rows[k]);
    r.h.key("Tab");
    r.frames();
    EXPECT_EQ(r.focused(), rows[k + 1]);
    EXPECT_TRUE(keyboard_nav(r.h.memory).focus_visible);
    EXPECT_NEAR(r.bounds(rows[k + 1]).y1, 400, 0.5);  // the least scroll: its bottom at the body's
    const float shown = r.bounds(rows[k]).y0;
    r.h.key("Tab", true);
    r.frames();
    EXPECT_EQ(r.focused(), rows[k]);
    EXPECT_EQ(r.bounds(rows[k]).y0, shown);  // in view already: nothing scrolls

    // Around the ends: back from the first widget to the last row, which comes into view, and on to the
    // first again.
    r.focus(r.share);
    r.h.key("Tab", true);
    r.frames();
    EXPECT_EQ(r.focused(), rows.back());
    EXPECT_LE(r.bounds(rows.back()).y1, 400.5f);
    EXPECT_GT(r.bounds(rows.back()).y0, 88);  // below the bar
    r.h.key("Tab");
    r.frames();
    EXPECT_EQ(r.focused(), r.share);
}

TEST(FramePresetsPanel, AChosenPresetCreatesSwitchesAndZooms) {
    PanelRig r;
    r.app.session.tools.current = engine::Tool::frame;
    r.frames(2);
    EXPECT_FALSE(r.node("A4"));
    r.click("Paper");
    ASSERT_TRUE(r.node("A4"));
    EXPECT_EQ(r.node("A4")->value, "595\u00d7842");
    r.click("A4");
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[0].first, "frame.create");
    EXPECT_TRUE(json::json_value_eq(sent()[0].second, Json{{"preset", "A4"}}));
    EXPECT_TRUE(json::json_value_eq(sent()[1].second, Json{{"tool", "move"}}));
    EXPECT_TRUE(json::json_value_eq(sent()[2].second, Json::object()));

    // Equal sizes stay two rows, each sending its own name; names go out exactly.
    r.click("Desktop");  // the category
    sent().clear();
    r.click("Wireframe");
    r.click("Tablet");
    r.click("iPad Pro 11\"");
    ASSERT_EQ(sent().size(), 6u);
    EXPECT_TRUE(json::json_value_eq(sent()[0].second, Json{{"preset", "Wireframe"}}));
    EXPECT_TRUE(json::json_value_eq(sent()[3].second, Json{{"preset", "iPad Pro 11\""}}));
}

// The access tree names every row by its text as a button; "Desktop" is both a category and, once it is
// open, a preset of its own, sending its own name.
TEST(FramePresetsPanel, RowsAreButtonsAndTheDesktopPresetIsNotItsCategory) {
    PanelRig r;
    r.app.session.tools.current = engine::Tool::frame;
    r.frames(2);
    r.click("Desktop");
    std::vector<const TreeNode*> desktop;
    std::size_t buttons = 0;
    for (const auto& [id, n] : frame_access_tree(r.h.memory).nodes) {
        buttons += n.role == TreeRole::button;
        if (n.label == "Desktop") desktop.push_back(&n);
    }
    EXPECT_EQ(buttons, frame_preset_rows(r.h.memory).size());  // headings and presets, nothing else
    ASSERT_EQ(desktop.size(), 2u);
    if (desktop[0]->expanded) std::swap(desktop[0], desktop[1]);
    EXPECT_EQ(desktop[1]->expanded, true);  // the category
    EXPECT_EQ(desktop[0]->role, TreeRole::button);
    EXPECT_EQ(desktop[0]->value, "1440\u00d71024");
    EXPECT_EQ(desktop[0]->expanded, std::nullopt);
    EXPECT_EQ(r.node("iPhone 16")->role, TreeRole::button);
    const ui_support::Rect row = desktop[0]->bounds;
    r.h.click((row.x0 + row.x1) / 2, (row.y0 + row.y1) / 2);
    r.frames(3);
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_TRUE(json::json_value_eq(sent()[0].second, Json{{"preset", "Desktop"}}));
}

}  // namespace
}  // namespace brendosta::ui
