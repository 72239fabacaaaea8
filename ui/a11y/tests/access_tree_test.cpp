#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/a11y/access_tree.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Response;

// One frame of a few described widgets in the headless toolkit; the first is focused.
struct Fixture {
    testing::HeadlessUi h{400, 300};
    Response button, spin, menu, row;
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            start_access_frame(ui.memory());
            button = ui.interact(ui_support::key_id("b"), ui.allocate(80, 24), ui_support::Sense::click);
            spin = ui.interact(ui_support::key_id("s"), ui.allocate(80, 24), ui_support::Sense::click);
            menu = ui.interact(ui_support::key_id("m"), ui.allocate(80, 24), ui_support::Sense::click);
            row = ui.interact(ui_support::key_id("r"), ui.allocate(80, 24), ui_support::Sense::click);
            a11y_button_with_shortcut(ui, button, "Save  Ctrl+S");
            a11y_text_input(ui, spin, "Name", "Card");
            a11y_menu_item(ui, menu, "Export", true, "not a chord++");
            a11y_layer_row(ui, row, "Frame", {"Frame", 2, true, true, true, true});
        });
    }
};

TEST(AccessTree, WithoutAConsumerOnlyTheFocusedLabelIsKept) {
    Fixture f;
    f.h.memory.set(ui_support::key_id("brendosta_focus"), ui_support::key_id("b"));
    f.frame();
    EXPECT_TRUE(frame_access_tree(f.h.memory).nodes.empty());
    EXPECT_EQ(focused_control_label(f.h.memory), "Save");
    EXPECT_TRUE(focus_off_canvas(f.h.memory));
    a11y_record(f.h.memory).canvas_id = ui_support::key_id("b");
    EXPECT_FALSE(focus_off_canvas(f.h.memory));
    f.h.memory.remove<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    EXPECT_FALSE(focus_off_canvas(f.h.memory));
    EXPECT_EQ(focused_control_label(f.h.memory), "");
}

TEST(AccessTree, NodesOfAFrameWithAConsumer) {
    Fixture f;
    set_access_tree_active(f.h.memory, true);
    f.frame();
    const AccessTree& tree = frame_access_tree(f.h.memory);
    ASSERT_EQ(tree.order.size(), 4u);
    const TreeNode& b = tree.nodes.at(f.button.id);
    EXPECT_EQ(b.role, TreeRole::button);
    EXPECT_EQ(b.label, "Save");
    EXPECT_EQ(b.shortcut, "Ctrl+S");
    EXPECT_EQ(b.bounds, f.button.rect);
    const TreeNode& s = tree.nodes.at(f.spin.id);
    EXPECT_EQ(s.role, TreeRole::text_input);
    EXPECT_EQ(s.label, "Name");
    EXPECT_EQ(s.value, "Card");
    const TreeNode& m = tree.nodes.at(f.menu.id);
    EXPECT_EQ(m.role, TreeRole::check_menu_item);
    EXPECT_EQ(m.toggled, Toggled::on);
    EXPECT_EQ(m.shortcut, "");
    EXPECT_EQ(m.description, "not a chord++");
    const TreeNode& r = tree.nodes.at(f.row.id);
    EXPECT_EQ(r.role, TreeRole::tree_item);
    EXPECT_EQ(r.level, 3u);
    EXPECT_EQ(r.description, "Frame, hidden, locked");
    EXPECT_EQ(r.expanded, true);
    // A focused widget without a label leaves the focused label empty.
    f.h.memory.set(ui_support::key_id("brendosta_focus"), ui_support::key_id("nothing_labelled"));
    f.frame();
    EXPECT_EQ(focused_control_label(f.h.memory), "");
}

// A frame's tree is the same whatever earlier frames built: nodes kept from them carry nothing over.
TEST(AccessTree, AFrameAfterOthersBuildsTheSameTreeAsAFreshOne) {
    Fixture earlier;
    set_access_tree_active(earlier.h.memory, true);
    earlier.frame();
    earlier.frame();
    testing::HeadlessUi fresh(400, 300);
    set_access_tree_active(fresh.memory, true);
    // The menu's and the row's ids come back as other kinds, and new ids take the spare nodes.
    const auto later = [](ui_support::Ui& ui) {
        start_access_frame(ui.memory());
        const auto widget = [&](std::string_view key) {
            return ui.interact(ui_support::key_id(key), ui.allocate(80, 24), ui_support::Sense::click);
        };
        const Response menu = widget("m"), row = widget("r"), a = widget("new a"), b = widget("new b");
        a11y_button(ui, menu, "Close");
        a11y_tab(ui, row, "Design", false);
        a11y_checkbox(ui, a, "", false);
        a11y_node(ui.memory(), b.id, TreeRole::group, "", b.rect);
    };
    earlier.h.frame(later);
    fresh.frame(later);
    EXPECT_EQ(frame_access_tree(earlier.h.memory), frame_access_tree(fresh.memory));
    EXPECT_EQ(frame_access_tree(earlier.h.memory).nodes.size(), 4u);
}

// The plain nodes widgets announce: a new frame holds its own only, however many came before.
TEST(AccessibilityFrame, ANewFrameHoldsOnlyItsOwnNodes) {
    ui_support::WidgetMemory memory;
    const AccessNode old_node{AccessRole::tab, "Design", "on", "hint", "Ctrl+D",
                              {0, 0, 10, 10},  true,     true, true};
    for (ui_support::WidgetId id : {1, 2, 3})
        record_node(memory, id, old_node);
    accessibility_frame(memory).focus_ring = FocusRing{1, {}, {0, 0, 4, 4}};
    start_accessibility_frame(memory);
    AccessNode fresh;
    fresh.name = "Zoom";
    record_node(memory, 7, fresh);
    record_node(memory, 2, fresh);
    fresh.value = "100%";
    record_node(memory, 7, fresh);
    const AccessibilityFrame& frame = accessibility_frame(memory);
    EXPECT_FALSE(frame.focus_ring.has_value());
    ASSERT_EQ(frame.nodes.size(), 2u);
    EXPECT_EQ(frame.nodes.at(7).value, "100%");
    const AccessNode& two = frame.nodes.at(2);
    EXPECT_EQ(two.role, AccessRole::button);
    EXPECT_EQ(two.name, "Zoom");
    EXPECT_EQ(two.value, "");
    EXPECT_EQ(two.shortcut, "");
    EXPECT_FALSE(two.checked.has_value());
    EXPECT_FALSE(two.has_popup);
}

TEST(AccessTree, MenuShortcutInPlatformNotation) {
    testing::HeadlessUi h(200, 100);
    set_access_tree_active(h.memory, true);
    Response r;
    h.frame([&](ui_support::Ui& ui) {
        start_access_frame(ui.memory());
        r = ui.interact(ui_support::key_id("m"), ui.allocate(80, 24), ui_support::Sense::click);
        a11y_menu_item(ui, r, "Save", std::nullopt, "Cmd+S");
    });
    const TreeNode& n = frame_access_tree(h.memory).nodes.at(r.id);
    EXPECT_EQ(n.role, TreeRole::menu_item);
    EXPECT_EQ(n.shortcut, "Ctrl+S");
    EXPECT_EQ(n.description, "");
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/a11y/atspi_snapshot.h"

namespace brendosta::ui {
namespace {

TEST(AtspiSnapshot, ContainersHoldTheWidgetsOverThem) {
    AccessTree tree;
    const auto put = [&](ui_support::WidgetId id, TreeNode n) {
        tree.nodes[id] = std::move(n);
        tree.order.push_back(id);
    };
    put(1, TreeNode{
               TreeRole::landmark, "Sidebar", {}, {}, {}, {}, {}, {}, {}, {}, false, false, {0, 0, 56, 800}});
    put(2, TreeNode{
               TreeRole::pane, "Design", {}, {}, {}, {}, {}, {}, {}, {}, false, false, {1000, 0, 1240, 800}});
    TreeNode tab{TreeRole::tab,       "Design", {}, {}, {}, {}, {}, true, {}, {}, false, false,
                 {1008, 56, 1064, 80}};
    put(3, tab);
    TreeNode spin{TreeRole::spin_button, "Opacity", {}, "50%", {}, 50.0, {}, {}, {}, {}, false, false,
                  {10, 10, 40, 30}};
    put(4, spin);
    const platform::AtspiTree t = atspi_snapshot(tree, "Demo", ui_support::WidgetId{3}, 2);
    ASSERT_EQ(t.nodes.size(), 6u);
    EXPECT_EQ(t.nodes[0].role, platform::AtspiRole::application);
    EXPECT_EQ(t.nodes[1].name, "Demo");
    EXPECT_EQ(t.nodes[1].children, (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(t.nodes[2].role, platform::AtspiRole::panel);
    EXPECT_EQ(t.nodes[2].attributes,
              (std::vector<std::pair<std::string, std::string>>{{"xml-roles", "navigation"}}));
    EXPECT_EQ(t.nodes[3].children, (std::vector<std::uint32_t>{4}));
    const platform::AtspiNode& tab_node = t.nodes[4];
    EXPECT_EQ(tab_node.role, platform::AtspiRole::page_tab);
    EXPECT_TRUE(platform::has_state(tab_node, platform::AtspiState::selected));
    EXPECT_TRUE(platform::has_state(tab_node, platform::AtspiState::focused));
    EXPECT_EQ(tab_node.extents, (std::array<std::int32_t, 4>{2016, 112, 112, 48}));
    EXPECT_TRUE(tab_node.actionable);
    EXPECT_EQ(t.nodes[5].parent, 2u);  // the spin button lies over the sidebar
    EXPECT_EQ(t.nodes[5].role, platform::AtspiRole::spin_button);
    EXPECT_EQ(t.nodes[5].value, 50.0);
    EXPECT_EQ(t.nodes[5].value_text, "50%");
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/a11y/atspi_bridge.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {
namespace {

// Two windows with the same control: each under its own frame (the main window's first), published as
// two objects, and a client's action on one becomes a click in that window's frame only.
TEST(WindowAccessTrees, EachWindowHasItsOwnFrameAndGetsItsOwnActions) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.windows.emplace_back().id = 1;
    ui_support::WidgetMemory memory;
    WindowAccessTrees trees;
    const auto frame = [&](std::uint64_t serial, std::string title, Rect button) {
        app.current_window = serial;
        set_access_tree_active(memory, true);
        start_access_frame(memory);
        TreeNode* save = frame_node(memory, 7);
        save->label = "Save";
        save->bounds = button;
        trees.frame_end(app, memory, std::move(title), 1);
    };
    frame(1, "Second", {10, 10, 30, 30});
    frame(0, "First", {100, 100, 120, 120});
    const platform::AtspiTree published = trees.snapshot();
    ASSERT_EQ(published.nodes[0].children.size(), 2u);
    std::vector<std::pair<std::string, std::uint64_t>> frames;  // a frame's title and its button
    for (const std::uint32_t f : published.nodes[0].children) {
        ASSERT_EQ(published.nodes[f].children.size(), 1u);
        frames.emplace_back(published.nodes[f].name, published.nodes[published.nodes[f].children[0]].widget);
    }
    const std::uint64_t second = WindowAccessTrees::published_widget(1, 7);
    EXPECT_NE(second, 7u);
    EXPECT_EQ(frames, (std::vector<std::pair<std::string, std::uint64_t>>{{"First", 7}, {"Second", second}}));

    std::vector<std::uint64_t> actions = {second, 12345};
    app.current_window = 0;
    trees.take_actions(app, memory, actions);
    EXPECT_TRUE(app.pending_input.empty());
    EXPECT_EQ(actions, std::vector<std::uint64_t>{second});  // waits for its window; the unknown one goes
    app.current_window = 1;
    trees.take_actions(app, memory, actions);
    EXPECT_TRUE(actions.empty());
    ASSERT_EQ(app.pending_input.size(), 3u);
    EXPECT_EQ(app.pending_input[0].x, 20);
    EXPECT_EQ(app.pending_input[0].y, 20);

    // A closed window's frame goes with it.
    app.windows.clear();
    frame(0, "First", {100, 100, 120, 120});
    EXPECT_EQ(trees.snapshot().nodes[0].children.size(), 1u);
}

// What a client is served after each of a run of frames, through one memory and one set of window trees
// reused from frame to frame, is what a fresh editor drawing only that frame serves; and a frame like the
// last one publishes nothing new.
struct Widget {
    std::string key;
    // b button, t tab, r layer row, s spin value, d disabled menu row, p plain node, l plain label,
    // c container, g new bounds for the widget of key `text`
    char kind;
    std::string text;
};
struct Frame {
    Frame(std::vector<Widget> w, std::string f = {}, std::string t = "Doc")
        : widgets(std::move(w)), focus(std::move(f)), title(std::move(t)) {}
    std::vector<Widget> widgets;
    std::string focus;  // the key of the focused widget, or none
    std::string title;
};

void draw(ui_support::Ui& ui, const Frame& f) {
    start_accessibility_frame(ui.memory());
    start_access_frame(ui.memory());
    for (const Widget& w : f.widgets) {
        const Response r =
            ui.interact(ui_support::key_id(w.key), ui.allocate(80, 20), ui_support::Sense::click);
        switch (w.kind) {
            case 'b':
                a11y_button_with_shortcut(ui, r, w.text);
                break;
            case 't':
                a11y_tab(ui, r, w.text, true);
                break;
            case 'r':
                a11y_layer_row(ui, r, w.text, {"Frame", 1, false, true, false, true});
                break;
            case 's':
                record_node(ui.memory(), r.id,
                            AccessNode{AccessRole::number_field, "Opacity", w.text + "%", {}, {}, r.rect});
                break;
            case 'd':
                a11y_menu_item(ui, r, w.text, std::nullopt, "Ctrl+E");
                a11y_disabled(ui, r);
                break;
            case 'c':
                a11y_node(ui.memory(), r.id, TreeRole::pane, w.text, r.rect);
                break;
            case 'g':
                a11y_disabled(ui, Response{.id = ui_support::key_id(w.text), .rect = r.rect});
                break;
            default: {
                AccessNode n;
                n.role = w.kind == 'l' ? AccessRole::label : AccessRole::toggle_button;
                n.name = w.text;
                n.bounds = r.rect;
                n.checked = true;
                record_node(ui.memory(), r.id, std::move(n));
            }
        }
    }
}

void set_focus(ui_support::WidgetMemory& memory, const std::string& key) {
    const ui_support::WidgetId focus_key = ui_support::key_id("brendosta_focus");
    if (key.empty())
        memory.remove<ui_support::WidgetId>(focus_key);
    else
        memory.set(focus_key, ui_support::key_id(key));
}

TEST(WindowAccessTrees, ReusedFramesServeWhatAFreshBuildServes) {
    const std::vector<Widget> base = {
        {"save", 'b', "Save  Ctrl+S"}, {"zoom", 'p', "100%"},     {"row", 'r', "Frame 1"}, {"op", 's', "50"},
        {"hint", 'l', "Drag"},         {"export", 'd', "Export"}, {"pane", 'c', "Layers"}};
    const auto with = [&](std::size_t i, Widget w) {
        std::vector<Widget> v = base;
        v[i] = std::move(w);
        return v;
    };
    std::vector<Widget> shorter(base.begin(), base.end() - 3);
    std::vector<Widget> moved = base;  // the row's node built again out of its place
    moved.push_back({"moved", 'g', "row"});
    std::vector<Widget> front = base;
    front.insert(front.begin(), {"new", 't', "Design"});
    std::vector<Widget> swapped = base;
    std::swap(swapped[0], swapped[2]);
    // Each frame, and whether a client sees it change from the frame before.
    const std::vector<std::pair<Frame, bool>> frames = {
        {{base}, true},
        {{base}, false},
        {{with(0, {"save", 'b', "Save as  Ctrl+Shift+S"})}, true},
        {{with(1, {"zoom", 'p', "110%"})}, true},
        {{with(1, {"zoom", 'p', "110%"})}, false},
        {{base}, true},
        {{with(4, {"hint", 'l', "Drop"})}, false},  // a plain label is not served
        {{base}, false},
        {{with(3, {"op", 'b', "Reset"})}, true},  // same place, another kind: nothing of the spin stays
        {{base}, true},
        {{shorter}, true},
        {{moved}, true},
        {{moved}, false},
        {{front}, true},
        {{front}, false},
        {{swapped}, true},
        {{with(1, {"zoom", 'b', "Zoom"})}, true},  // a built node stands for the plain one
        {{base, "row"}, true},
        {{base, "row"}, false},
        {{base, "row", "Other"}, true},
        {Frame({}), true},
        {{base}, true},
    };
    testing::HeadlessUi reused(400, 300);
    set_access_tree_active(reused.memory, true);
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    WindowAccessTrees trees;
    std::shared_ptr<const platform::AtspiTree> last;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i].first;
        const bool changes = frames[i].second;
        set_focus(reused.memory, frame.focus);
        reused.frame([&](ui_support::Ui& ui) { draw(ui, frame); });
        EXPECT_EQ(trees.frame_end(app, reused.memory, frame.title, 1.5f), changes) << "frame " << i;
        const std::shared_ptr<const platform::AtspiTree> published = trees.published();
        if (!changes) EXPECT_EQ(published, last) << "frame " << i;
        last = published;

        testing::HeadlessUi fresh(400, 300);
        set_access_tree_active(fresh.memory, true);
        set_focus(fresh.memory, frame.focus);
        fresh.frame([&](ui_support::Ui& ui) { draw(ui, frame); });
        WindowAccessTrees fresh_trees;
        fresh_trees.frame_end(app, fresh.memory, frame.title, 1.5f);
        EXPECT_EQ(*published, fresh_trees.snapshot()) << "frame " << i;
        EXPECT_EQ(frame_access_tree(reused.memory), frame_access_tree(fresh.memory)) << "frame " << i;
        // A row described twice keeps what the first builder gave it.
        const auto& nodes = frame_access_tree(reused.memory).nodes;
        if (const auto row = nodes.find(ui_support::key_id("export")); row != nodes.end()) {
            EXPECT_EQ(row->second.label, "Export") << "frame " << i;
            EXPECT_EQ(row->second.shortcut, "Ctrl+E") << "frame " << i;
            EXPECT_TRUE(row->second.disabled) << "frame " << i;
        }
    }
}

// A name holds the label alone, however a widget gave it: a tooltip, a plain button or an icon node
// with its shortcut after two spaces is served by its label, and the shortcut as the action's key binding.
TEST(WindowAccessTrees, NamesHoldTheLabelAndTheShortcutIsTheKeyBinding) {
    testing::HeadlessUi h(400, 300);
    set_access_tree_active(h.memory, true);
    set_focus(h.memory, "plain");
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // The keyboard's targets, which a tooltip names, are kept.
    ui_support::focus_targets(h.memory).rotate();
    const auto frame = [&](ui_support::Ui& ui) {
        start_accessibility_frame(ui.memory());
        start_access_frame(ui.memory());
        const auto at = [&](const char* key) {
            return ui.interact(ui_support::key_id(key), ui.allocate(80, 20), ui_support::Sense::click);
        };
        const Response mask = at("mask");
        name_by_tooltip(ui, mask.id, mask, "Als Maske verwenden  Ctrl+Alt+M");
        const Response icon = at("icon");
        record_node(
            ui.memory(), icon.id,
            AccessNode{AccessRole::button, "Komponente erstellen  Ctrl+Alt+K", {}, {}, {}, icon.rect});
        a11y_button(ui, at("plain"), "Gruppieren  Ctrl+G");
        // Two spaces and nothing after them: no shortcut, the name as given.
        a11y_button(ui, at("spaced"), "Zoom  ");
    };
    h.frame(frame);
    EXPECT_EQ(focused_control_label(h.memory), "Gruppieren");
    WindowAccessTrees trees;
    trees.frame_end(app, h.memory, "Doc", 1);
    std::map<std::string, std::string> served;  // name -> key binding
    for (const platform::AtspiNode& n : trees.snapshot().nodes)
        if (n.actionable) served[n.name] = n.shortcut;
    EXPECT_EQ(served, (std::map<std::string, std::string>{{"Als Maske verwenden", "Ctrl+Alt+M"},
                                                          {"Komponente erstellen", "Ctrl+Alt+K"},
                                                          {"Gruppieren", "Ctrl+G"},
                                                          {"Zoom  ", ""}}));
}

}  // namespace
}  // namespace brendosta::ui
