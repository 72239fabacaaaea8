/*
 * Draws the bar at the bottom of the canvas and the round help button, and turns their clicks into
 * commands or direct changes of the app state. bottom_toolbar clears the rectangles of the
 * previous frame, chooses one bar from the session's state and draws it at a scale that fits the
 * canvas. What has to outlast a frame, such as the open flyout, the last tool picked in a group
 * and the area drawn, sits in the widget memory under string keys, so the area queries can answer
 * without drawing. The help button reads the bar's rectangle from there and avoids the current bar
 * only when it is drawn after it.
 */
#include "ui/shell/toolbars.h"

#include <algorithm>

#include <imgui.h>

#include "engine/canvas/tool_labels.h"
#include "engine/keys/key_chords.h"
#include "engine/live/live.h"
#include "ui/a11y/access_tree.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/state/keyboard_regions.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/toolbar_pieces.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using engine::Tool;
using ui_support::Colour;
using ui_support::Rect;

// Holds the id of the group whose flyout is open; no value means none is. As there is one key for
// all the groups, two flyouts can't be open at once.
constexpr std::string_view kFlyoutId = "tb_open_flyout";
// Present while the view-only bar is in use, so that its tool switch happens once per entry.
// bottom_toolbar removes it as soon as another kind of bar is chosen.
constexpr std::string_view kViewOnlyEntered = "tb_view_only_entered";

// The icon of a tool on the bar.
Icon tool_icon(Tool t) {
    switch (t) {
        case Tool::pen:
            return static_cast<Icon>(13);
        case Tool::pencil:
            return static_cast<Icon>(14);
        case Tool::shapeBuilder:
            return static_cast<Icon>(124);
        case Tool::text:
            return static_cast<Icon>(15);
        case Tool::comment:
            return static_cast<Icon>(16);
        default:
            // The remaining tools use the icon with their own number, so renumbering either enum
            // changes the pictures on the bar.
            return static_cast<Icon>(static_cast<std::uint8_t>(t));
    }
}

// Indexes the engine's names by the tool's number, so that table has to follow the order of the
// enum. The result serves both as the command parameter and as part of widget ids.
std::string_view tool_id(Tool t) {
    return engine::kToolNames[static_cast<std::size_t>(t)];
}

// A hook that is set takes the call entirely and run_ui_command is not reached. Otherwise the
// command's result is reduced to whether it succeeded.
bool run(AppState& app, const ToolbarHooks& hooks, std::string_view id, json::Json params) {
    if (hooks.run) return hooks.run(app, id, std::move(params));
    return run_ui_command(app, id, std::move(params)).has_value();
}

// A hook that is set decides alone: when it returns nothing, editing counts as allowed and the
// engine is not asked.
std::optional<std::string> block_reason(const AppState& app, const ToolbarHooks& hooks) {
    if (hooks.block_reason) return hooks.block_reason(app);
    if (auto r = engine::edit_block_reason(app.session)) return std::string(*r);
    return std::nullopt;
}

// A bar wider than the canvas less 8 on each side is drawn smaller as a whole, so that it never covers
// the panels beside the canvas (a narrow window or a large interface zoom). Below 0.3 its buttons would be
// specks no one can aim at: such a bar is left out (0), the canvas is all there is room for.
float bar_scale(Rect canvas, float width) {
    constexpr float kFloor = 0.3f;
    const float room = canvas.width() - 16;
    // Written with negations so that a NaN width also ends here with full size. A bar 504 wide on
    // a canvas 268 wide has 252 of room and gets 0.5; on a canvas 160 wide it would get 144 / 504,
    // about 0.29, which is under the floor and gives 0. A canvas narrower than 16 makes the room
    // negative and gives 0 too.
    if (!(width > room) || !(width > 0)) return 1;
    const float k = room / width;
    return k >= kFloor ? k : 0;
}

// The bar `width` wide at full size, drawn at scale `k`.
Rect bar_rect(Rect canvas, float width, float k) {
    // The gap of 12 under the bar is not scaled, so a smaller bar shrinks towards its bottom
    // centre. On a canvas from 0 to 1000 with its bottom at 600, a width of 504 at scale 1 gives
    // 248 to 752 across and 540 to 588 down.
    const float cx = (canvas.x0 + canvas.x1) / 2;
    return {cx - width * k / 2, canvas.y1 - 12 - 48 * k, cx + width * k / 2, canvas.y1 - 12};
}

constexpr std::string_view kDrawnAreaKey = "toolbars_area";
constexpr std::string_view kHiddenKey = "toolbars_hidden";

// No bar this frame: nothing drawn, nothing sensed, and its flyout closed.
void leave_out_bar(ui_support::WidgetMemory& memory) {
    // bottom_toolbar_area reads this flag to report a tiny rectangle instead of a bar. It lasts
    // until the next bottom_toolbar call, which clears it before choosing a bar.
    memory.set(ui_support::key_id(kHiddenKey), true);
    memory.remove<std::string>(ui_support::key_id(kFlyoutId));
}

// This frame's drawing so far, grown by `r`.
void record_drawn(ui_support::WidgetMemory& memory, Rect r) {
    // The union starts afresh in a frame only because bottom_toolbar removes this key first.
    // Without that the area would keep the extent of bars and flyouts long gone.
    const ui_support::WidgetId key = ui_support::key_id(kDrawnAreaKey);
    if (const std::optional<Rect> had = memory.get<Rect>(key))
        r = {std::min(had->x0, r.x0), std::min(had->y0, r.y0), std::max(had->x1, r.x1),
             std::max(had->y1, r.y1)};
    memory.set(key, r);
}

// Takes the width at full size and returns the rectangle already scaled. A caller that measured
// its text at the smaller size therefore divides that part by k before passing it in.
Rect floating_bar(ui_support::Ui& ui, Rect canvas, float width, float k) {
    const Rect bar = bar_rect(canvas, width, k);
    // The shadow reaches one point past the bar.
    record_drawn(ui.memory(), {bar.x0 - 1, bar.y0 - 1, bar.x1 + 1, bar.y1 + 1});
    // Sensed once the buttons on it are (the toolkit gives the pointer to the first item under it).
    ui.memory().set(ui_support::key_id("pill"), bar);
    // Painted from back to front. The shadow is one point larger on each side and its corner
    // radius is one larger too, which keeps its rim even around the corners.
    ui.painter().fill_rect({bar.x0 - 1, bar.y0 - 1, bar.x1 + 1, bar.y1 + 1}, Colour{0, 0, 0, 24}, 13 * k + 1);
    ui.painter().fill_rect(bar, ui.tokens()[1], 13 * k);
    ui.painter().stroke_rect(bar, ui.tokens()[3], 13 * k, 1);
    return bar;
}

void separator(ui_support::Ui& ui, float x, float c, float k) {
    ui.painter().line({x, c - 14 * k}, {x, c + 14 * k}, ui.tokens()[3], 1);
}

Rect icon_box(Rect r, float size) {
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    return {cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2};
}

// Senses, paints and names one button, and leaves the click to the caller through the returned
// response. The scale is not passed in but taken from the height, so r has to be 32 times the
// scale high: a button 16 high gets 0.5 and an icon of 9 instead of 18.
ui_support::Response toolbar_button(ui_support::Ui& ui, Rect r, ui_support::WidgetId id, Icon icon,
                                    bool active, std::string_view tooltip) {
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    // The first active button of the bar (the current tool's) is where the keyboard enters the toolbar.
    if (active) {
        std::optional<ui_support::WidgetId>& entry = keyboard_nav(ui.memory()).regions_now.toolbar_focus_id;
        if (!entry) entry = id;
    }
    const auto& t = ui.tokens();
    // 32 high at full size; a smaller bar's buttons keep their proportions.
    const float k = r.height() / 32;
    if (active)
        ui.painter().fill_rect(r, t[14], 5 * k);
    else if (resp.hovered)
        ui.painter().fill_rect(r, t[10], 5 * k);
    paint_icon(ui.painter(), icon_box(r, 18 * k), icon, active ? t[16] : t[8], ui.ppp());
    name_by_tooltip(ui, id, resp, tooltip);
    a11y_toggle_button(ui, resp, tooltip, active);
    return resp;
}

// The three points are given on a grid of 16 units and mapped to a box that is 14 wide in a strip
// 32 high. There s is 0.875, so the mark is 7 units or about 6.1 points wide.
void draw_chevron(ui_support::Ui& ui, Rect strip, Colour c) {
    const Rect box = icon_box(strip, 14 * strip.height() / 32);
    const float s = box.width() / 16;
    const std::array<ui_support::Point, 3> pts{ui_support::Point{box.x0 + 4.5f * s, box.y0 + 6 * s},
                                               ui_support::Point{box.x0 + 8 * s, box.y0 + 9.5f * s},
                                               ui_support::Point{box.x0 + 11.5f * s, box.y0 + 6 * s}};
    ui.painter().polyline(pts, c, 1.25f, false);
}

// A group's flyout above the bar. Its rows stay readable under a smaller bar; it moves left rather than
// past the canvas's edge.
Rect flyout_rect(const ToolGroup& g, Rect button, Rect bar, Rect canvas) {
    // The height is 32 per row plus 8 above and below, so three tools make 112. The outer max lets
    // the left margin win: on a canvas narrower than 236 the flyout starts 8 inside the left edge
    // and runs over the right margin. Drawing and bottom_toolbar_area both call this, which keeps
    // the reported area equal to the drawn one.
    const float n = static_cast<float>(g.members.size());
    const float x0 = std::max(canvas.x0 + 8, std::min(button.x0, canvas.x1 - 8 - 220));
    return {x0, bar.y0 - 8 - (32 * n + 16), x0 + 220, bar.y0 - 8};
}

void flyout(ui_support::Ui& ui, AppState& app, const ToolGroup& g, Rect button, Rect bar, Rect canvas,
            const ToolbarHooks& hooks) {
    const auto& t = ui.tokens();
    const Rect area = flyout_rect(g, button, bar, canvas);
    // Widens the area bottom_toolbar_area reports, which otherwise would end at the bar and its
    // shadow.
    record_drawn(ui.memory(), area);
    ui.painter().fill_rect(area, t[29], 13);
    // The rows are the flyout's layer, not the bar's: Tab on the bar passes over them and the keyboard
    // focus follows into them from the chevron.
    const ui_support::WidgetId layer = ui_support::keyed_pair("flyout_area", g.id);
    record_popup(ui.memory(), ui_support::keyed_pair("flyout", g.id), layer);
    ui.begin_layer(layer);
    for (std::size_t i = 0; i < g.members.size(); ++i) {
        const Tool tool = g.members[i];
        const float top = area.y0 + 8 + 32 * static_cast<float>(i);
        const Rect row{area.x0 + 8, top, area.x0 + 212, top + 32};
        const ui_support::Response r =
            ui.interact(ui_support::keyed_pair("fly", tool_id(tool)), row, ui_support::Sense::click);
        a11y_mark_self_drawn_focus(ui, r);
        if (r.hovered || r.has_focus) ui.painter().fill_rect(row, t[31], 5);
        const float cy = (row.y0 + row.y1) / 2;
        // Only the row of the current tool gets a tick. Its points lie on a grid of 16 units
        // shrunk into a box of 12, hence the factor 0.75.
        if (tool == app.session.tools.current) {
            const Rect box{row.x0 + 4, cy - 6, row.x0 + 16, cy + 6};
            const float s = 12.0f / 16;
            const std::array<ui_support::Point, 3> tick{
                ui_support::Point{box.x0 + 3 * s, box.y0 + 8.5f * s},
                ui_support::Point{box.x0 + 6.5f * s, box.y0 + 12 * s},
                ui_support::Point{box.x0 + 13 * s, box.y0 + 4.5f * s}};
            ui.painter().polyline(tick, t[30], 1.5f, false);
        }
        paint_icon(ui.painter(), {row.x0 + 24, cy - 8, row.x0 + 40, cy + 8}, tool_icon(tool), t[30],
                   ui.ppp());
        const auto label = ui.text(tr(engine::tool_label(tool)), 12);
        ui.painter().galley(label, {row.x0 + 48, cy - label->height / 2}, t[30]);
        const std::string key = engine::format_shortcut(engine::tool_shortcut(tool), true);
        // The shortcut is right-aligned to end 196 from the row's left edge, 8 short of its right
        // one. A tool without a shortcut leaves that space empty.
        if (!key.empty()) {
            const auto k = ui.text(key, 12);
            ui.painter().galley(k, {row.x0 + 196 - k->width, cy - k->height / 2}, t[32]);
        }
        a11y_menu_item(ui, r, tr(engine::tool_label(tool)), tool == app.session.tools.current,
                       engine::tool_shortcut(tool));
        // A pick removes the open flyout's key from the memory, but the loop goes on, so the rows
        // below are still drawn in this frame and the flyout is gone from the next.
        if (r.clicked) toolbar_flyout_picked(app, ui.memory(), g, tool, hooks);
    }
    ui.end_layer();
    // The gaps between the rows are the flyout's, not the canvas's.
    ui.interact(ui_support::keyed_pair("flyout_area", g.id), area, ui_support::Sense::click, false);
    // Checked only while a flyout is being drawn, so Escape is not looked at here when none is
    // open.
    if (ui.key_pressed("Escape")) ui.memory().remove<std::string>(ui_support::key_id(kFlyoutId));
}

void main_toolbar(ui_support::Ui& ui, AppState& app, Rect canvas, const ToolbarHooks& hooks) {
    const MainToolbarLayout l = main_toolbar_layout(canvas);
    const float k = l.scale;
    // Has to come before the division by k below. It also closes the flyout, which would otherwise
    // stay open with no chevron to close it.
    if (k == 0) return leave_out_bar(ui.memory());
    // The layout's bar is already scaled and floating_bar scales again, so the full width is
    // recovered first: 252 / 0.5 gives 504.
    floating_bar(ui, canvas, l.bar.width() / k, k);
    const auto& t = ui.tokens();
    const float c = (l.bar.y0 + l.bar.y1) / 2;
    // Copied once before the loop. A chevron clicked further down changes the memory but not this
    // copy, so a flyout appears or disappears in the frame after the click.
    const std::optional<std::string> open = open_flyout(ui.memory());
    for (std::size_t i = 0; i < kToolGroups.size(); ++i) {
        const ToolGroup& g = kToolGroups[i];
        const Tool shown = group_shown_tool(app, ui.memory(), g);
        // The button lights up when the current tool is any member of the group, since
        // group_shown_tool then puts that same tool on it.
        const bool active =
            std::find(g.members.begin(), g.members.end(), app.session.tools.current) != g.members.end();
        const ui_support::Response r = toolbar_button(ui, l.groups[i], ui_support::keyed_pair("tool", g.id),
                                                      tool_icon(shown), active, tool_tooltip(shown));
        if (r.clicked)
            toolbar_group_clicked(app, ui.memory(), g, r.activated_by == ui_support::KeyActivation::enter,
                                  hooks);
        // A group of one tool has no chevron. For the others the strip fills exactly the 10 units
        // that main_toolbar_layout leaves after the button.
        if (g.members.size() > 1) {
            const Rect strip{l.groups[i].x1, l.groups[i].y0, l.groups[i].x1 + 10 * k, l.groups[i].y1};
            const ui_support::Response ch =
                ui.interact(ui_support::keyed_pair("flyout", g.id), strip, ui_support::Sense::click);
            if (ch.hovered) ui.painter().fill_rect(strip, t[10], 4 * k);
            draw_chevron(ui, strip, t[9]);
            // Inside this block the name means whether the group's flyout is open, not the tool on
            // the button as above.
            const bool shown = open && *open == g.id;
            a11y_list_option(ui, ch, tr(g.label), shown);
            // The popup and expanded states are added to the chevron's node when the frame has
            // one; without a node there is nothing to fill in.
            if (TreeNode* node = frame_node(ui.memory(), ch.id)) {
                node->has_popup = true;
                node->expanded = shown;
            }
            if (ch.clicked) toggle_flyout(ui.memory(), g.id);
            if (open && *open == g.id) flyout(ui, app, g, l.groups[i], l.bar, canvas, hooks);
        }
    }
    const ui_support::Response res =
        toolbar_button(ui, l.resources, ui_support::key_id("resources"), static_cast<Icon>(88), false,
                       std::string(tr("Resources")) + "  Shift+I");
    if (res.clicked) run(app, hooks, "view.assets", json::Json::object());
    // Read before the click is handled, so the button keeps its old look for the frame in which it
    // is pressed.
    const bool palette = app.palette_open;
    const ui_support::Response act =
        toolbar_button(ui, l.actions, ui_support::key_id("actions"), static_cast<Icon>(17), palette,
                       std::string(tr("Actions")));
    if (act.clicked) app.palette_open = !app.palette_open;
    separator(ui, l.separator_x, c, k);
    // The track goes down first, because the selected segment is painted over it.
    ui.painter().fill_rect(l.track, t[12], 8 * k);
    // Labels and icons share one index with toolbar_mode_selected and toolbar_mode_clicked: 0 is
    // Draw, 1 Design, 2 Prototype and 3 Inspect. Reordering one means reordering the others.
    static constexpr std::array<std::string_view, 4> kModeLabels = {
        i18n::tr_key("Draw"), i18n::tr_key("Design"), i18n::tr_key("Prototype"), i18n::tr_key("Inspect")};
    static constexpr std::array<std::uint8_t, 4> kModeIcons = {14, 3, 128, 87};
    for (int i = 0; i < 4; ++i) {
        const Rect seg = l.modes[static_cast<std::size_t>(i)];
        const ui_support::Response r = ui.interact(
            ui_support::keyed_number("mode", static_cast<std::uint64_t>(i)), seg, ui_support::Sense::click);
        const bool selected = toolbar_mode_selected(app, i);
        if (selected) {
            ui.painter().fill_rect(seg, t[1], 6 * k);
            ui.painter().stroke_rect(seg, t[3], 6 * k, 1);
        } else if (r.hovered) {
            ui.painter().fill_rect(seg, t[10], 6 * k);
        }
        paint_icon(ui.painter(), icon_box(seg, 18 * k),
                   static_cast<Icon>(kModeIcons[static_cast<std::size_t>(i)]), selected ? t[17] : t[9],
                   ui.ppp());
        name_by_tooltip(ui, r.id, r, tr(kModeLabels[static_cast<std::size_t>(i)]));
        a11y_toggle_button(ui, r, tr(kModeLabels[static_cast<std::size_t>(i)]), selected);
        if (r.clicked) toolbar_mode_clicked(app, i, hooks);
    }
}

void view_only_bar(ui_support::Ui& ui, AppState& app, Rect canvas, const std::string& reason,
                   const ToolbarHooks& hooks) {
    // Comes before the buttons are drawn, so that a switch to the move tool made here can already
    // show on them in this frame.
    view_only_tool_step(app, ui.memory(), hooks);
    const std::string label(tr(view_only_chip_label(reason)));
    // The label is measured at full size to find the scale and laid out again at the scaled size
    // for drawing. The 144 covers everything but the text: 92 up to the chip, 44 of icon and
    // padding inside it, and 8 after it.
    const float k = bar_scale(canvas, ui.text(label, 11.5f, ui_support::FontFamily::semibold)->width + 144);
    if (k == 0) return leave_out_bar(ui.memory());
    const auto g = ui.text(label, 11.5f * k, ui_support::FontFamily::semibold);
    const float w = g->width;
    // w is a scaled width, so it is divided by k to suit floating_bar. The bar ends up w + 144 * k
    // wide.
    const Rect bar = floating_bar(ui, canvas, w / k + 144, k);
    const float c = (bar.y0 + bar.y1) / 2;
    float x = bar.x0 + 8 * k;
    // These are the two tools that view_only_tool_step leaves in place.
    for (Tool tool : {Tool::move, Tool::hand}) {
        const Rect r{x, c - 16 * k, x + 32 * k, c + 16 * k};
        if (toolbar_button(ui, r, ui_support::keyed_pair("tool", tool_id(tool)), tool_icon(tool),
                           app.session.tools.current == tool, tool_tooltip(tool))
                .clicked)
            run(app, hooks, "tool.set", json::Json{{"tool", std::string(tool_id(tool))}});
        x += 36 * k;
    }
    // The same spot the loop ended at: 8 of padding and two steps of 36 make 80.
    x = bar.x0 + 80 * k;
    separator(ui, x + 2 * k, c, k);
    const Rect chip{x + 12 * k, c - 13 * k, x + 12 * k + w + 44 * k, c + 13 * k};
    // Hover is enough, as the chip does nothing when clicked. It is sensed so that the short label
    // can show the full reason as its tooltip.
    const ui_support::Response r =
        ui.interact(ui_support::key_id("view_only"), chip, ui_support::Sense::hover);
    ui.painter().fill_rect(chip, ui.tokens()[12], 13 * k);
    paint_icon(ui.painter(), {chip.x0 + 12 * k, c - 7 * k, chip.x0 + 26 * k, c + 7 * k},
               static_cast<Icon>(24), ui.tokens()[9], ui.ppp());
    ui.painter().galley(g, {chip.x0 + 32 * k, c - g->height / 2}, ui.tokens()[5]);
    name_by_tooltip(ui, r.id, r, reason);
    a11y_status(ui, r, label, reason);
}

// Labels, keys and icons are indexed by the number of the engine's vector tool, as are the names
// in kVectorToolNames. A tool added or moved in one table has to change in all of them, and the
// loop in vector_bar runs to a fixed 8.
constexpr std::array<std::string_view, 8> kVectorLabels = {
    i18n::tr_key("Move"), i18n::tr_key("Pen"), "Bend", i18n::tr_key("Paint bucket"), "Lasso", "Cut", "Eraser",
    "Variable width"};
constexpr std::array<std::string_view, 8> kVectorKeys = {"V", "P", "Cmd",     "Shift+B",
                                                         "Q", "X", "Shift+E", "Shift+W"};
constexpr std::array<std::uint8_t, 8> kVectorIcons = {0, 13, 33, 34, 35, 36, 122, 123};

void vector_bar(ui_support::Ui& ui, AppState& app, Rect canvas, engine::VectorTool current, bool cmd_down,
                const ToolbarHooks& hooks) {
    // The eight buttons take 8 + 8 * 36 = 296, where the Done button starts, and 76 remain for it
    // and the right margin.
    const float k = bar_scale(canvas, 372);
    if (k == 0) return leave_out_bar(ui.memory());
    const Rect bar = floating_bar(ui, canvas, 372, k);
    const float c = (bar.y0 + bar.y1) / 2;
    float x = bar.x0 + 8 * k;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto tool = static_cast<engine::VectorTool>(i);
        const std::string key = engine::format_shortcut(kVectorKeys[i], true);
        // Index 2 is Bend, whose key is held down rather than pressed, so its tooltip says so.
        std::string tip = i == 2 ? std::string(tr("Bend")) + "  hold " + key
                                 : std::string(tr(kVectorLabels[i])) + "  " + key;
        const Rect r{x, c - 16 * k, x + 32 * k, c + 16 * k};
        if (toolbar_button(ui, r, ui_support::keyed_pair("vtool", engine::kVectorToolNames[i]),
                           static_cast<Icon>(kVectorIcons[i]), vector_tool_active(current, tool, cmd_down),
                           tip)
                .clicked)
            run(app, hooks, "vector.edit.tool",
                json::Json{{"tool", std::string(engine::kVectorToolNames[i])}});
        x += 36 * k;
    }
    // Done ends the vector edit by command. The bar itself changes once the tab has no vector_edit
    // left, when bottom_bar_kind picks another.
    if (tool_done_button(ui, bar.x0 + 296 * k, c, k))
        run(app, hooks, "vector.edit.end", json::Json::object());
}

void shape_builder_bar(ui_support::Ui& ui, AppState& app, Rect canvas, const ToolbarHooks& hooks) {
    const bool remove = app.session.tools.shape_builder_remove_mode;
    // Without a shape builder state there is nothing to merge or remove, so the hint asks for a
    // selection whatever the mode is.
    const bool regions = app.session.tools.shape_builder != nullptr;
    const std::string alt = engine::format_shortcut("Alt", true);
    std::string hint = !regions ? std::string(tr("Select overlapping shapes"))
                       : remove ? std::string(tr("Click or drag to remove \u00B7 {alt} merges"))
                                : std::string(tr("Click or drag to merge \u00B7 {alt} removes"));
    // Filled in after translation, so that a translated hint can put the key where its grammar
    // needs it. Only the first placeholder is replaced, and the selection hint, which has none,
    // stays as it is.
    if (const std::size_t at = hint.find("{alt}"); at != std::string::npos) hint.replace(at, 5, alt);
    // The text starts 92 from the left edge of the bar and the Done button follows it directly, so
    // 88 of the 180 are left for the button and the margin.
    const float k = bar_scale(canvas, ui.text(hint, 12)->width + 180);
    if (k == 0) return leave_out_bar(ui.memory());
    const auto g = ui.text(hint, 12 * k);
    const Rect bar = floating_bar(ui, canvas, g->width / k + 180, k);
    const float c = (bar.y0 + bar.y1) / 2;
    const float x = bar.x0 + 8 * k;
    // The two mode buttons are driven by one flag, so exactly one of them is active. At full size
    // they span 8 to 40 and 44 to 76, ahead of the separator at 82.
    if (toolbar_button(ui, {x, c - 16 * k, x + 32 * k, c + 16 * k}, ui_support::keyed_pair("sbmode", "merge"),
                       static_cast<Icon>(124), !remove, tr("Merge regions"))
            .clicked)
        run(app, hooks, "shapeBuilder.mode", json::Json{{"mode", "merge"}});
    if (toolbar_button(ui, {x + 36 * k, c - 16 * k, x + 68 * k, c + 16 * k},
                       ui_support::keyed_pair("sbmode", "remove"), static_cast<Icon>(125), remove,
                       tr("Remove regions"))
            .clicked)
        run(app, hooks, "shapeBuilder.mode", json::Json{{"mode", "remove"}});
    separator(ui, bar.x0 + 82 * k, c, k);
    ui.painter().galley(g, {bar.x0 + 92 * k, c - g->height / 2}, ui.tokens()[6]);
    // Done switches to the move tool. As the bar is chosen by the current tool, that is also what
    // takes this bar away.
    if (tool_done_button(ui, bar.x0 + 92 * k + g->width, c, k))
        run(app, hooks, "tool.set", json::Json{{"tool", "move"}});
}

}  // namespace

// Picks the tool on a group's button in three steps: the current tool if the group holds it, then
// the tool last picked from its flyout, then the first member. The group must not be empty, since
// the last step takes its front.
Tool group_shown_tool(const AppState& app, const ui_support::WidgetMemory& memory, const ToolGroup& g) {
    const Tool current = app.session.tools.current;
    if (std::find(g.members.begin(), g.members.end(), current) != g.members.end()) return current;
    // The number comes from toolbar_flyout_picked. It is checked against 17 before the cast and
    // then against the members, so a value that doesn't fit this group falls back to the first
    // tool.
    if (auto last = memory.get<std::uint8_t>(ui_support::keyed_pair("tb_last", g.id)); last && *last <= 17) {
        const Tool t = static_cast<Tool>(*last);
        if (std::find(g.members.begin(), g.members.end(), t) != g.members.end()) return t;
    }
    return g.members.front();
}

std::string tool_tooltip(Tool tool) {
    return std::string(tr(engine::tool_label(tool))) + "  " +
           engine::format_shortcut(engine::tool_shortcut(tool), true);
}

// Depends on nothing but the canvas and the tool groups, so drawing and bottom_toolbar_area get
// the same places. At scale 0 the rectangles collapse to a single point, and main_toolbar checks
// for that before it uses them.
MainToolbarLayout main_toolbar_layout(Rect canvas) {
    MainToolbarLayout l;
    // The full width is a fixed 504 and not a sum of the parts. A further group moves whatever
    // follows it to the right without making the bar wider.
    const float k = l.scale = bar_scale(canvas, 504);
    l.bar = bar_rect(canvas, 504, k);
    const float c = (l.bar.y0 + l.bar.y1) / 2;
    float x = l.bar.x0 + 8 * k;
    for (std::size_t i = 0; i < kToolGroups.size(); ++i) {
        l.groups[i] = {x, c - 16 * k, x + 32 * k, c + 16 * k};
        x += 32 * k;
        // A group of one tool advances x by 36, a group with a chevron by 46.
        if (kToolGroups[i].members.size() > 1) x += 10 * k;
        x += 4 * k;
    }
    l.groups_end = x;
    l.resources = {x, c - 16 * k, x + 32 * k, c + 16 * k};
    l.actions = {x + 36 * k, c - 16 * k, x + 68 * k, c + 16 * k};
    x += 72 * k;
    l.separator_x = x + 2 * k;
    // At full size the track ends 220 after groups_end: 72 for the two buttons, then 8 to 148. Its
    // width of 140 holds four segments of 34 with 2 at each end.
    l.track = {x + 8 * k, c - 18 * k, x + 148 * k, c + 18 * k};
    for (std::size_t i = 0; i < 4; ++i) {
        const float s = l.track.x0 + 2 * k + 34 * k * static_cast<float>(i);
        l.modes[i] = {s, c - 16 * k, s + 34 * k, c + 16 * k};
    }
    return l;
}

// The first activation of a group selects its tool. Enter on a group that already holds the
// current tool goes further for tools numbered 3 to 11: it runs tool.place and sends the keyboard
// focus to the canvas. A pointer click just sets the tool again.
void toolbar_group_clicked(AppState& app, const ui_support::WidgetMemory& memory, const ToolGroup& g,
                           bool enter, const ToolbarHooks& hooks) {
    const Tool shown = group_shown_tool(app, memory, g);
    const bool holds =
        std::find(g.members.begin(), g.members.end(), app.session.tools.current) != g.members.end();
    const auto code = static_cast<std::uint8_t>(shown);
    if (holds && enter && code >= 3 && code <= 11) {
        run(app, hooks, "tool.place", json::Json::object());
        app.focus_move = FocusToRegion{"canvas"};
        return;
    }
    run(app, hooks, "tool.set", json::Json{{"tool", std::string(tool_id(shown))}});
}

void toolbar_flyout_picked(AppState& app, ui_support::WidgetMemory& memory, const ToolGroup& g, Tool tool,
                           const ToolbarHooks& hooks) {
    // The pick is remembered and the flyout closed before the command runs, so both happen even
    // when the command is refused. The group's button then offers this tool whenever the current
    // one is outside the group.
    memory.set(ui_support::keyed_pair("tb_last", g.id), static_cast<std::uint8_t>(tool));
    memory.remove<std::string>(ui_support::key_id(kFlyoutId));
    run(app, hooks, "tool.set", json::Json{{"tool", std::string(tool_id(tool))}});
}

// Draw and Design share the design tab and are told apart by the pencil alone, so changing the
// tool can move the highlight without a click on a mode. An index other than 0 to 2 counts as
// Inspect.
bool toolbar_mode_selected(const AppState& app, int index) {
    const bool pencil = app.session.tools.current == Tool::pencil;
    switch (index) {
        case 0:
            return app.right_tab == RightTab::design && pencil;
        case 1:
            return app.right_tab == RightTab::design && !pencil;
        case 2:
            return app.right_tab == RightTab::prototype;
        default:
            return app.right_tab == RightTab::inspect;
    }
}

void toolbar_mode_clicked(AppState& app, int index, const ToolbarHooks& hooks) {
    switch (index) {
        case 0:
            // The tab changes whether or not the tool does. If the pencil is refused while another
            // tool is current, Design is the mode that shows as selected.
            app.right_tab = RightTab::design;
            run(app, hooks, "tool.set", json::Json{{"tool", "pencil"}});
            return;
        case 1:
            app.right_tab = RightTab::design;
            // Only the pencil has to be given up, because it would keep Draw selected. Another
            // tool stays as it is.
            if (app.session.tools.current == Tool::pencil)
                run(app, hooks, "tool.set", json::Json{{"tool", "move"}});
            return;
        case 2:
            app.right_tab = RightTab::prototype;
            return;
        default:
            app.right_tab = RightTab::inspect;
            return;
    }
}

std::optional<std::string> open_flyout(const ui_support::WidgetMemory& memory) {
    return memory.get<std::string>(ui_support::key_id(kFlyoutId));
}

void toggle_flyout(ui_support::WidgetMemory& memory, std::string_view group) {
    const ui_support::WidgetId id = ui_support::key_id(kFlyoutId);
    // An empty optional equals no group, so a closed flyout opens. With another group's flyout
    // open, the new id replaces the old one.
    if (open_flyout(memory) == group)
        memory.remove<std::string>(id);
    else
        memory.set(id, std::string(group));
}

// The order of the tests is the priority: a blocked document shows the view-only bar even in the
// middle of a vector edit, and a vector edit hides the shape builder's bar. Without an active tab
// the first two are skipped, which also keeps the index within the tabs.
BottomBar bottom_bar_kind(const AppState& app, const ToolbarHooks& hooks) {
    const bool has_tab = app.session.active < app.session.tabs.size();
    if (has_tab && block_reason(app, hooks)) return BottomBar::view_only;
    if (has_tab && app.session.tabs[app.session.active].vector_edit) return BottomBar::vector_edit;
    if (app.session.tools.current == Tool::shapeBuilder) return BottomBar::shape_builder;
    return BottomBar::main;
}

// Returns the untranslated text, which view_only_bar passes through tr. Only an exact match with
// the engine's publishing reason gives the first label.
std::string_view view_only_chip_label(std::string_view reason) {
    return reason == engine::kPublishingReason ? "Publishing\u2026" : "View only";
}

void view_only_tool_step(AppState& app, ui_support::WidgetMemory& memory, const ToolbarHooks& hooks) {
    const ui_support::WidgetId id = ui_support::key_id(kViewOnlyEntered);
    if (memory.get<bool>(id)) return;  // once per entry, not again after a failure
    // Set before the command runs, so that a refused switch is not tried again in the following
    // frames.
    memory.set(id, true);
    const Tool t = app.session.tools.current;
    if (t != Tool::move && t != Tool::hand) run(app, hooks, "tool.set", json::Json{{"tool", "move"}});
}

// Holding Cmd lends the highlight to Bend only while Move is current: Bend is then active and Move
// is not. With Pen current and Cmd down, Pen stays active and Bend doesn't light up.
bool vector_tool_active(engine::VectorTool current, engine::VectorTool tool, bool cmd_down) {
    const bool bend_held = current == engine::VectorTool::move && cmd_down;
    if (tool == engine::VectorTool::bend) return bend_held || current == engine::VectorTool::bend;
    return current == tool && !bend_held;
}

std::vector<HelpMenuEntry> help_menu_entries() {
    static constexpr std::pair<std::string_view, std::string_view> kEntries[] = {
        {"Getting started", "help.gettingStarted"},
        {"Keyboard shortcuts", "help.shortcuts"},
        {"Help page", "help.page"},
        {"About Pelto", "help.about"},
    };
    std::vector<HelpMenuEntry> out;
    // The shortcut is looked up by command id, so the menu text doesn't repeat key names. The
    // labels stay untranslated here and help_button translates them.
    for (const auto& [label, command] : kEntries)
        out.push_back({label, command, shortcut_text(command)});
    return out;
}

bool bottom_toolbar_hidden(const ui_support::WidgetMemory& memory) {
    return memory.get<bool>(ui_support::key_id(kHiddenKey)).value_or(false);
}

Rect bottom_toolbar_area(const ui_support::WidgetMemory& memory, Rect canvas) {
    // A bar left out still yields a rectangle of 1 by 1 at the bottom centre, so the caller gets a
    // place with a size above zero.
    if (bottom_toolbar_hidden(memory)) {
        const float cx = (canvas.x0 + canvas.x1) / 2;
        return {cx - 0.5f, canvas.y1 - 13, cx + 0.5f, canvas.y1 - 12};
    }
    const MainToolbarLayout l = main_toolbar_layout(canvas);
    Rect r{l.bar.x0 - 1, l.bar.y0 - 1, l.bar.x1 + 1, l.bar.y1 + 1};
    // The area recorded by the last drawing replaces the main bar's layout, which serves only
    // until something has been drawn. That matters for the other bars, whose widths differ from
    // the main one.
    if (const std::optional<Rect> drawn = memory.get<Rect>(ui_support::key_id(kDrawnAreaKey))) r = *drawn;
    // A flyout opened last frame is drawn this frame: its window covers it from that first frame on.
    if (const std::optional<std::string> open = open_flyout(memory))
        for (std::size_t i = 0; i < kToolGroups.size(); ++i)
            if (kToolGroups[i].id == *open) {
                // Worked out from the layout because the record above can't hold a flyout that has
                // not been drawn yet. If it has been, the union changes nothing as long as the
                // canvas is the same.
                const Rect f = flyout_rect(kToolGroups[i], l.groups[i], l.bar, canvas);
                r = {std::min(r.x0, f.x0), std::min(r.y0, f.y0), std::max(r.x1, f.x1), std::max(r.y1, f.y1)};
            }
    return r;
}

ui_support::Point help_button_centre(const ui_support::WidgetMemory& memory, Rect canvas) {
    const float cx = canvas.x1 - 32, cy = canvas.y1 - 32;
    // The button normally sits 32 in from the corner and is lifted only if the bar overlaps it or
    // its shadow. On a canvas of 560 by 600 the main bar spans 28 to 532 and starts at 540; the
    // button would begin at 511, so its centre moves up to 540 - 26 = 514. On one 1000 wide the
    // bar ends at 752 and the button stays in the corner.
    if (const std::optional<Rect> bar = memory.get<Rect>(ui_support::key_id("pill"));
        bar && bar->x1 > cx - 17 && bar->x0 < cx + 17 && bar->y0 < cy + 18 && bar->y1 > cy - 17)
        return {cx, bar->y0 - 8 - 18};
    return {cx, cy};
}

Rect help_button_rect(const ui_support::WidgetMemory& memory, Rect canvas) {
    const ui_support::Point c = help_button_centre(memory, canvas);
    // The shadow reaches one point further down.
    return {c.x - 17, c.y - 17, c.x + 17, c.y + 18};
}

void help_button(ui_support::Ui& ui, AppState& app, Rect canvas, const ToolbarHooks& hooks) {
    const auto& t = ui.tokens();
    const ui_support::Point centre = help_button_centre(ui.memory(), canvas);
    const float cx = centre.x, cy = centre.y;
    const Rect r{cx - 16, cy - 16, cx + 16, cy + 16};
    const ui_support::WidgetId id = ui_support::key_id("help");
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    // The shadow has a radius of 17 and lies one point lower than the button. It reaches 18 below
    // the centre, the extent that help_button_rect and the overlap test allow for.
    ui.painter().circle({cx, cy + 1}, 17, {0, 0, 0, 20}, 0);
    ui.painter().circle({cx, cy}, 16, t[1], 0);
    const auto q = ui.text("?", 15);
    ui.painter().galley(q, {cx - q->width / 2, cy - q->height / 2}, t[5]);
    const std::string_view label = tr("Help and resources");
    name_by_tooltip(ui, id, resp, label);
    a11y_button(ui, resp, label);
    dropdown_popup(
        ui, ui_support::key_id("help_menu"), resp, 220,
        [&](ui_support::Ui& menu) {
            for (const HelpMenuEntry& e : help_menu_entries())
                if (menu_item(menu, ui_support::keyed_pair("help_entry", e.command), tr(e.label),
                              e.shortcut)) {
                    run(app, hooks, e.command, json::Json::object());
                    // Stays inside the popup's callback, as ImGui closes the popup whose content
                    // is being built at the time of the call.
                    ImGui::CloseCurrentPopup();
                }
        },
        0, true);
}

void bottom_toolbar(ui_support::Ui& ui, AppState& app, Rect canvas, bool cmd_down,
                    const ToolbarHooks& hooks) {
    // These removals come before a bar is chosen: the bars only set or grow the entries, so
    // leftovers would describe the previous frame.
    ui.memory().remove<Rect>(ui_support::key_id(kDrawnAreaKey));
    ui.memory().remove<bool>(ui_support::key_id(kHiddenKey));
    // Set again by the bar that is drawn; a bar left out leaves none behind for the help button to avoid.
    ui.memory().remove<Rect>(ui_support::key_id("pill"));
    const BottomBar kind = bottom_bar_kind(app, hooks);
    // Leaving the view-only bar forgets that it was entered, so the next entry switches the tool
    // again.
    if (kind != BottomBar::view_only) ui.memory().remove<bool>(ui_support::key_id(kViewOnlyEntered));
    // The main bar's flyout goes with the bar.
    if (kind != BottomBar::main) ui.memory().remove<std::string>(ui_support::key_id(kFlyoutId));
    switch (kind) {
        case BottomBar::view_only:
            // The reason is asked for a second time and dereferenced unchecked. That holds because
            // bottom_bar_kind returns view_only only after getting one, so a block_reason hook has
            // to answer the same twice in a row.
            view_only_bar(ui, app, canvas, *block_reason(app, hooks), hooks);
            break;
        case BottomBar::vector_edit:
            // bottom_bar_kind has already made sure that the active index is in range and that the
            // tab has a vector edit.
            vector_bar(ui, app, canvas, app.session.tabs[app.session.active].vector_edit->tool, cmd_down,
                       hooks);
            break;
        case BottomBar::shape_builder:
            shape_builder_bar(ui, app, canvas, hooks);
            break;
        case BottomBar::main:
            main_toolbar(ui, app, canvas, hooks);
            break;
    }
    // The bar between its buttons.
    if (const std::optional<Rect> pill = ui.memory().get<Rect>(ui_support::key_id("pill")))
        ui.interact(ui_support::key_id("pill"), *pill, ui_support::Sense::click, false);
}

}  // namespace brendosta::ui
