#include "ui/shell/keyboard_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/keys/key_bindings.h"
#include "ui/a11y/access_tree.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/menus/context_menu.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/shell/key_dispatch.h"
#include "ui/shell/toolbars.h"
#include "ui/state/keyboard_regions.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

const WidgetId kFocusKey = ui_support::key_id("brendosta_focus");  // the toolkit's focused widget

// +1 for the frame's first Tab, −1 for a Shift+Tab (no other modifier); none without either.
std::optional<int> tab_step(const ui_support::FrameInput& in) {
    for (const ui_support::InputEvent& e : in.keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Tab" && !e.ctrl && !e.alt &&
            !e.super)
            return e.shift ? -1 : 1;
    return std::nullopt;
}

bool is_press(const ui_support::InputEvent& e, std::string_view name) {
    return e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == name;
}

// A press of the key this frame (repeats included) with Alt, Ctrl and the command key off and Shift as
// given.
bool pressed_exact(const ui_support::FrameInput& in, std::string_view name, bool shift) {
    return std::any_of(in.keyboard.begin(), in.keyboard.end(), [&](const ui_support::InputEvent& e) {
        return is_press(e, name) && !e.ctrl && !e.alt && !e.super && e.shift == shift;
    });
}

// The first press of this frame whose chord the default key bindings give to one of the commands: the
// command and the key's name.
std::optional<std::pair<std::string_view, std::string>> bound_key_press(const ui_support::FrameInput& in,
                                                                        std::string_view a,
                                                                        std::string_view b) {
    static constexpr std::array<std::string_view, 11> kShifted = {
        "Comma", "Backslash", "Slash",  "OpenBracket", "CloseBracket", "Backtick",
        "Minus", "Period",    "Equals", "Semicolon",   "Quote"};
    for (const ui_support::InputEvent& e : in.keyboard) {
        if (e.kind != ui_support::InputEvent::Kind::key || !e.down || e.name.empty()) continue;
        // A symbol typed with Shift is looked up without it.
        const bool typed_with_shift = std::find(kShifted.begin(), kShifted.end(), e.name) != kShifted.end() &&
                                      !e.physical.empty() && e.physical != e.name;
        engine::KeyModifiers mods;
        mods.shift = e.shift && !typed_with_shift;
        mods.alt = e.alt;
        mods.cmd = e.ctrl || e.super;
        mods.ctrl = e.ctrl;
        if (const engine::KeyBinding* k = engine::command_for_key_chord(true, 0, e.name, mods))
            for (std::string_view id : {a, b})
                if (k->id == id) return std::pair{id, e.name};
    }
    return std::nullopt;
}

void take_key(KeyboardNav& nav, std::string_view name) {
    if (std::find(nav.taken_keys.begin(), nav.taken_keys.end(), name) == nav.taken_keys.end())
        nav.taken_keys.emplace_back(name);
}

bool focusable(AccessRole role) {
    return role != AccessRole::label && role != AccessRole::region && role != AccessRole::toolbar;
}

// The pop-up layer a widget was laid out in last frame, as the toolkit's 32-bit layer id.
std::optional<unsigned> layer_of(ui_support::WidgetMemory& memory, WidgetId id) {
    for (const ui_support::LayerTarget& t : ui_support::focus_targets(memory).layered_last)
        if (t.id == id) return t.layer;
    return std::nullopt;
}

// Where a widget of the background layer (the panels) lay last frame: laid out by the toolkit or
// announced as a node; none for a pop-up's widget or one not laid out.
std::optional<Rect> background_rect(ui_support::WidgetMemory& memory, const KeyboardNav& nav, WidgetId id) {
    for (const ui_support::FocusTarget& t : ui_support::focus_targets(memory).last)
        if (t.id == id) return t.rect;
    if (layer_of(memory, id)) return std::nullopt;
    if (auto it = nav.nodes_last.find(id); it != nav.nodes_last.end() && focusable(it->second.role))
        return it->second.bounds;
    return std::nullopt;
}

bool laid_out(ui_support::WidgetMemory& memory, const KeyboardNav& nav, WidgetId id) {
    return background_rect(memory, nav, id) || layer_of(memory, id);
}

void set_current(AppState& app, KeyboardNav& nav, Region r) {
    nav.current_region = r;
    app.settings.focus_region = std::string(kRegionNames[static_cast<std::size_t>(r)]);
}

void repaint(AppState& app) {
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

// Focus follows into the pop-up that the focused panel widget opened while the keyboard navigates, and
// goes back to that widget when the pop-up closes with the focus in it.
void follow_popups(AppState& app, ui_support::WidgetMemory& memory, KeyboardNav& nav) {
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!nav.popup_layer) {
        if (!nav.focus_visible || !focus || !background_rect(memory, nav, *focus)) return;
        std::optional<WidgetId> popup;
        if (nav.regions_last.popup_owner_id == *focus) {
            popup = nav.regions_last.popup_id;
        } else if (const WidgetId derived = ui_support::child_id(*focus, "popup");
                   ImGui::GetCurrentContext() &&
                   ImGui::IsPopupOpen(ui_support::imgui_id(derived), ImGuiPopupFlags_None)) {
            popup = derived;
        }
        if (!popup) return;
        if (const std::optional<WidgetId> first = first_focusable_in_layer(memory, *popup)) {
            memory.set(kFocusKey, *first);
            nav.popup_owner = *focus;
            nav.popup_layer = *popup;
            repaint(app);
        }
        return;
    }
    // A pop-up that closed leaves the focus on a row no longer laid out: that counts as no focus.
    if (!focus || !laid_out(memory, nav, *focus)) {
        nav.popup_layer.reset();
        if (laid_out(memory, nav, nav.popup_owner)) {
            memory.set(kFocusKey, nav.popup_owner);
            repaint(app);
        }
        return;
    }
    if (layer_of(memory, *focus) == ui_support::imgui_id(*nav.popup_layer)) return;
    if (!first_focusable_in_layer(memory, *nav.popup_layer)) nav.popup_layer.reset();
}

// A text editor or a field: the keys typed while it has the focus are its own.
bool takes_typing(ui_support::WidgetMemory& memory, const KeyboardNav& nav, WidgetId id) {
    const std::vector<WidgetId>& texts = ui_support::focus_targets(memory).text_last;
    if (std::find(texts.begin(), texts.end(), id) != texts.end()) return true;
    const auto it = nav.nodes_last.find(id);
    return it != nav.nodes_last.end() &&
           (it->second.role == AccessRole::text_field || it->second.role == AccessRole::number_field);
}

// Up and Down step through the rows of the pop-up the focus followed into (wrapping), the pop-up's own
// drag handle aside; they are the pop-up's, not the canvas's.
void popup_arrows(AppState& app, ui_support::WidgetMemory& memory, KeyboardNav& nav,
                  const ui_support::FrameInput& in) {
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!nav.popup_layer || !focus) return;
    const unsigned layer = ui_support::imgui_id(*nav.popup_layer);
    if (layer_of(memory, *focus) != layer) return;
    const int step = pressed_exact(in, "Down", false) ? 1 : pressed_exact(in, "Up", false) ? -1 : 0;
    if (step == 0) return;
    take_key(nav, step > 0 ? "Down" : "Up");
    const WidgetId handle = ui_support::child_id(*nav.popup_layer, "move");
    std::vector<FocusItem> rows;
    for (const ui_support::LayerTarget& t : ui_support::focus_targets(memory).layered_last)
        if (t.layer == layer && t.id != handle) rows.push_back({t.id, t.rect});
    if (const std::optional<WidgetId> next = move_focus_in_region(rows, focus, step)) {
        memory.set(kFocusKey, *next);
        repaint(app);
    }
}

// Enter or Space on the widget the keyboard navigated to activates it as a click would. A text editor
// or field keeps them (they commit and type there); a menu, a pop-up over the panels, a rename and a
// text edit on the canvas take them first.
void key_activation(AppState& app, ui_support::WidgetMemory& memory, KeyboardNav& nav,
                    const ui_support::FrameInput& in) {
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!focus || !nav.focus_visible || focus == nav.regions_last.canvas_id) return;
    if (app.left_panel.layer_rename || app.menus.main_menu_open || app.context_menu) return;
    if (const engine::DocumentTab* tab = active_tab(app); tab && tab->text_edit) return;
    const bool in_popup = layer_of(memory, *focus).has_value();
    if (!in_popup &&
        (!background_rect(memory, nav, *focus) || ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)))
        return;
    if (takes_typing(memory, nav, *focus)) return;
    ui_support::KeyActivation key = ui_support::KeyActivation::none;
    for (const ui_support::InputEvent& e : in.keyboard) {
        for (const auto& [name, kind] : {std::pair{"Enter", ui_support::KeyActivation::enter},
                                         std::pair{"Space", ui_support::KeyActivation::space}}) {
            if (!is_press(e, name) || e.ctrl || e.alt || e.super || e.shift) continue;
            // A held key activates once; its repeats are taken all the same.
            if (!e.repeat && key == ui_support::KeyActivation::none) key = kind;
            take_key(nav, name);
        }
    }
    if (key == ui_support::KeyActivation::none) return;
    ui_support::activate_from_keyboard(memory, *focus, key);
    repaint(app);
}

// The arrows, Home and End for the toolbar and the layers list, with a widget of the current region
// focused: in the toolbar Left and Right step through its widgets and Home and End go to its ends; in
// the layers list the rename and context-menu chords run and the arrows move the selection.
void region_arrows(AppState& app, ui_support::WidgetMemory& memory, KeyboardNav& nav,
                   const ui_support::FrameInput& in) {
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!focus || focus == nav.regions_last.canvas_id || takes_typing(memory, nav, *focus)) return;
    // An open menu has the arrows; a rename has them for its text.
    if (app.menus.main_menu_open || app.context_menu || app.left_panel.layer_rename ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId))
        return;
    const std::optional<Rect> at = background_rect(memory, nav, *focus);
    if (!at ||
        region_at(nav.regions_last, {(at->x0 + at->x1) / 2, (at->y0 + at->y1) / 2}) != nav.current_region)
        return;
    const auto shown = [&] {
        nav.focus_visible = true;
        app.settings.focus_by_keyboard = true;
    };
    // Only once the keyboard navigates: after a click on a tool the arrows still nudge the selection.
    if (nav.current_region == Region::toolbar && nav.focus_visible) {
        for (const auto& [name, step] : {std::pair{"Left", -1}, std::pair{"Right", 1}})
            if (pressed_exact(in, name, false)) {
                take_key(nav, name);
                shown();
                step_focus_in_region(app, memory, Region::toolbar, step);
                return;
            }
        for (const char* name : {"Home", "End"})
            if (pressed_exact(in, name, false)) {
                take_key(nav, name);
                shown();
                const std::vector<FocusItem> c = region_focus_candidates(memory, Region::toolbar);
                if (!c.empty())
                    focus_widget(app, memory, std::string_view(name) == "Home" ? c.front().id : c.back().id);
                return;
            }
        return;
    }
    if (nav.current_region != Region::layers || !nav.regions_last.layer_rows_shown) return;
    if (const auto bound = bound_key_press(in, "object.rename", "view.contextMenu")) {
        take_key(nav, bound->second);
        run_shortcut_command(app, bound->first);
    }
    for (const char* name : {"Left", "Right", "Up", "Down"}) {
        const bool vertical = name[0] == 'U' || name[0] == 'D';
        const bool plain = pressed_exact(in, name, false);
        if (!plain && !(vertical && pressed_exact(in, name, true))) continue;
        if (!layers_arrow_key(app, name, !plain)) continue;
        take_key(nav, name);
        shown();
        nav.follow_frames = 3;
    }
}

}  // namespace

std::vector<FocusItem> region_focus_candidates(ui_support::WidgetMemory& memory, Region region) {
    const KeyboardNav& nav = keyboard_nav(memory);
    if (!nav.regions_last.rects[static_cast<std::size_t>(region)]) return {};
    const auto inside = [&](WidgetId id, const Rect& b) {
        return b.width() > 0 && b.height() > 0 && id != nav.regions_last.canvas_id &&
               region_at(nav.regions_last, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}) == region;
    };
    std::vector<FocusItem> out;
    std::set<WidgetId> seen;
    for (const ui_support::FocusTarget& t : ui_support::focus_targets(memory).last)
        if (inside(t.id, t.rect) && seen.insert(t.id).second) out.push_back({t.id, t.rect});
    std::vector<FocusItem> announced;
    for (const auto& [id, node] : nav.nodes_last)
        if (focusable(node.role) && !seen.contains(id) && inside(id, node.bounds))
            announced.push_back({id, node.bounds});
    std::sort(announced.begin(), announced.end(), [](const FocusItem& a, const FocusItem& b) {
        return a.rect.y0 != b.rect.y0 ? a.rect.y0 < b.rect.y0 : a.rect.x0 < b.rect.x0;
    });
    out.insert(out.end(), announced.begin(), announced.end());
    return out;
}

void step_focus_in_region(AppState& app, ui_support::WidgetMemory& memory, Region region, int step) {
    const std::vector<FocusItem> candidates = region_focus_candidates(memory, region);
    if (const auto next = move_focus_in_region(candidates, memory.get<WidgetId>(kFocusKey), step))
        focus_widget(app, memory, *next);
}

void focus_region(AppState& app, ui_support::WidgetMemory& memory, Region region) {
    KeyboardNav& nav = keyboard_nav(memory);
    nav.current_region = region;
    nav.focus_visible = true;
    nav.popup_layer.reset();
    nav.follow_frames = 0;
    // The pop-ups close: what the keyboard goes to next is the region, not a menu left open.
    if (const std::optional<std::string> flyout = open_flyout(memory)) toggle_flyout(memory, *flyout);
    if (ImGuiContext* g = ImGui::GetCurrentContext(); g && g->OpenPopupStack.Size > 0)
        ImGui::ClosePopupToLevel(0, false);
    app.menus.main_menu_open = false;
    app.context_menu.reset();
    app.settings.focus_region = std::string(kRegionNames[static_cast<std::size_t>(region)]);
    app.settings.focus_by_keyboard = true;
    const auto clear = [&] { memory.remove<WidgetId>(kFocusKey); };
    if (region == Region::canvas) {
        if (nav.regions_last.canvas_id)
            memory.set(kFocusKey, *nav.regions_last.canvas_id);
        else
            clear();
        repaint(app);
        return;
    }
    const std::vector<FocusItem> candidates = region_focus_candidates(memory, region);
    const std::optional<WidgetId> preferred = region == Region::toolbar  ? nav.regions_last.toolbar_focus_id
                                              : region == Region::layers ? nav.regions_last.layers_focus_id
                                                                         : std::nullopt;
    if (preferred && std::any_of(candidates.begin(), candidates.end(),
                                 [&](const FocusItem& c) { return c.id == *preferred; }))
        focus_widget(app, memory, *preferred);
    else if (!candidates.empty())
        focus_widget(app, memory, candidates.front().id);
    else
        clear();
}

void focus_widget(AppState& app, ui_support::WidgetMemory& memory, WidgetId id) {
    memory.set(kFocusKey, id);
    // The right panel scrolls: its body brings the focused widget into view.
    if (keyboard_nav(memory).current_region == Region::properties) app.right_scroll_target = id;
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

bool region_keys_open(const AppState& app) {
    // A window over the editor has the keys: a Tab, Enter or Escape of its own would move the panels'
    // focus under it. The tool windows of their own are beside it: their keys come to their own frames,
    // and this window's stay its own.
    const bool tools_over = !tools_in_own_windows(app) &&
                            (app.more_info_open || app.variables_window.has_value() || app.presenter);
    if (app.palette_open || app.home_shown || app.about_open || app.preferences_open || tools_over ||
        app.export_dialog_open || app.color_profile_choice || app.find_replace)
        return false;
    if (app.session.tabs.empty()) return false;
    // The main window's files are those no extra window lists: one without any shows Home, and its keys
    // must not reach the others' files.
    if (app.current_window == 0)
        return std::any_of(
            app.session.tabs.begin(), app.session.tabs.end(), [&](const engine::DocumentTab& t) {
                return std::none_of(app.windows.begin(), app.windows.end(), [&](const WindowRecord& w) {
                    return std::find(w.documents.begin(), w.documents.end(), t.id) != w.documents.end();
                });
            });
    for (const WindowRecord& w : app.windows)
        if (w.id == app.current_window) return !w.documents.empty();
    return false;
}

namespace {

// The pass from the gate on: region requests and keys, pop-up following, Tab and Escape.
void keyboard_steps(AppState& app, ui_support::WidgetMemory& memory, const ui_support::FrameInput& in) {
    KeyboardNav& nav = keyboard_nav(memory);
    if (!region_keys_open(app)) {
        app.focus_move = {};
        return;
    }
    const FocusMove pending = std::exchange(app.focus_move, FocusMove{});
    // F6 and Shift+F6 are found here, not by the shortcuts, which skip the frames a field has the keys
    // in: a field must not trap the keyboard in its region. A pending step adds to the key's.
    if (const auto key = bound_key_press(in, "view.nextRegion", "view.previousRegion")) {
        take_key(nav, key->second);
        const auto* by = std::get_if<FocusByRegions>(&pending);
        const std::int64_t n = std::int64_t{by ? by->step : 0} + (key->first == "view.nextRegion" ? 1 : -1);
        const auto step = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        focus_region(app, memory, walk_regions(nav.current_region, step, nav.regions_last));
        return;
    }
    if (const auto* by = std::get_if<FocusByRegions>(&pending)) {
        focus_region(app, memory, walk_regions(nav.current_region, by->step, nav.regions_last));
        return;
    }
    if (const auto* to = std::get_if<FocusToRegion>(&pending)) {
        if (auto r = parse_region(to->name)) focus_region(app, memory, *r);
        return;
    }
    follow_popups(app, memory, nav);
    // Escape with a toolbar flyout open closes only the flyout: the canvas would drop the selection.
    if (const std::optional<std::string> flyout = open_flyout(memory);
        flyout && pressed_exact(in, "Escape", false)) {
        toggle_flyout(memory, *flyout);
        take_key(nav, "Escape");
        return;
    }
    popup_arrows(app, memory, nav, in);
    // A flyout's rows take no Tab of their own; on the canvas it would select the next layer.
    if (const std::optional<WidgetId> f = memory.get<WidgetId>(kFocusKey);
        nav.popup_layer && f && open_flyout(memory) &&
        layer_of(memory, *f) == ui_support::imgui_id(*nav.popup_layer) && tab_step(in))
        take_key(nav, "Tab");
    key_activation(app, memory, nav, in);
    // Tab within a panel's region; a pop-up open or a layer being renamed keeps it. On the canvas Tab
    // stays the canvas's, and in a pop-up the pop-up's.
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    const bool on_panel = !focus || !laid_out(memory, nav, *focus) || background_rect(memory, nav, *focus);
    if (const auto tab = tab_step(in); tab && on_panel && nav.current_region != Region::canvas &&
                                       !app.left_panel.layer_rename &&
                                       !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)) {
        nav.tab_taken = true;
        take_key(nav, "Tab");
        nav.focus_visible = true;
        app.settings.focus_by_keyboard = true;
        step_focus_in_region(app, memory, nav.current_region, *tab);
    }
    if (on_panel) region_arrows(app, memory, nav, in);
    const bool escape = pressed_exact(in, "Escape", false);
    if (escape && nav.current_region != Region::canvas && !app.left_panel.layer_rename &&
        !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) && !nav.popup_layer &&
        !app.menus.main_menu_open && !open_flyout(memory) && !app.context_menu) {
        if (nav.focus_visible)
            focus_region(app, memory, Region::canvas);
        else
            set_current(app, nav, Region::canvas);
    }
    if (nav.current_region == Region::canvas && nav.focus_visible && !memory.get<WidgetId>(kFocusKey) &&
        nav.regions_last.canvas_id)
        memory.set(kFocusKey, *nav.regions_last.canvas_id);
}

}  // namespace

void a11y_frame_pass(AppState& app, ui_support::WidgetMemory& memory, const ui_support::FrameInput& in) {
    KeyboardNav& nav = keyboard_nav(memory);
    nav.regions_last = std::move(nav.regions_now);
    nav.regions_now = {};
    nav.nodes_last = std::move(accessibility_frame(memory).nodes);
    nav.tab_taken = false;
    nav.taken_keys.clear();
    ui_support::clear_key_activation(memory);
    ui_support::focus_targets(memory).rotate();
    start_accessibility_frame(memory);
    start_access_frame(memory);
    if (const auto back = std::exchange(nav.layer_focus_back, std::nullopt);
        back && nav.nodes_last.count(*back)) {
        set_current(app, nav, Region::layers);
        focus_widget(app, memory, *back);
    }
    const bool pressed = std::any_of(in.pressed.begin(), in.pressed.end(), [](bool b) { return b; });
    const bool press = pressed && in.pointer_x && in.pointer_y;
    nav.region_before_press.reset();
    if (press) {
        nav.region_before_press = nav.current_region;
        nav.focus_visible = false;
        nav.popup_layer.reset();
        nav.follow_frames = 0;
        app.settings.focus_by_keyboard = false;
        // A press in a popup or a floating window changes no region. The panels' own windows are the
        // ones that never come to the front; a pop-up, a picker, a dialog or a plug-in panel lies over them.
        const ImGuiContext* g = ImGui::GetCurrentContext();
        const ImGuiWindow* over = g && g->HoveredWindow ? g->HoveredWindow->RootWindow : nullptr;
        const bool floating = over && ((over->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) ||
                                       !(over->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus));
        if (!floating)
            if (auto r = region_at(nav.regions_last, {*in.pointer_x, *in.pointer_y}))
                set_current(app, nav, *r);
    }
    // Focus that landed on a panel widget since the last pass (given by a panel, a command or the
    // control server) makes that panel's region current. Only a move counts: a focus left on a panel
    // after Escape went back to the canvas does not take the region back.
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!press && focus && focus != nav.focus_seen) {
        if (*focus == nav.regions_last.canvas_id)
            set_current(app, nav, Region::canvas);
        else if (const std::optional<Rect> r = background_rect(memory, nav, *focus))
            if (auto region = region_at(nav.regions_last, {(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2}))
                set_current(app, nav, *region);
    }
    keyboard_steps(app, memory, in);
    nav.focus_seen = memory.get<WidgetId>(kFocusKey);
}

void popup_took_press(AppState& app, ui_support::WidgetMemory& memory) {
    KeyboardNav& nav = keyboard_nav(memory);
    if (const std::optional<Region> before = std::exchange(nav.region_before_press, std::nullopt))
        set_current(app, nav, *before);
}

void a11y_frame_end(AppState& app, ui_support::WidgetMemory& memory) {
    // Read between frames by the control server, which has no screen reader to ask.
    if (std::string control = focused_control_label(memory); control != app.settings.focus_control)
        app.settings.focus_control = std::move(control);
    // Set by the frame's own keys too (a prototype key being captured): kept, not overwritten.
    if (focus_takes_typing(memory)) app.menus.keyboard_focus_at_frame_end = true;
    KeyboardNav& nav = keyboard_nav(memory);
    if (nav.follow_frames == 0) return;
    --nav.follow_frames;
    if (const std::optional<WidgetId> row = nav.regions_now.layers_selected_id) {
        if (memory.get<WidgetId>(kFocusKey) != row) memory.set(kFocusKey, *row);
        nav.follow_frames = 0;
    }
    repaint(app);
}

bool focus_takes_typing(ui_support::WidgetMemory& memory) {
    const std::optional<WidgetId> focus = memory.get<WidgetId>(kFocusKey);
    if (!focus) return false;
    const KeyboardNav& nav = keyboard_nav(memory);
    if (focus == nav.regions_last.canvas_id) return false;
    // This frame's editors too: a field that began editing from typing draws its editor first in this
    // frame, and the keys that follow are its own.
    const std::vector<WidgetId>& now = ui_support::focus_targets(memory).text_now;
    return takes_typing(memory, nav, *focus) || std::find(now.begin(), now.end(), *focus) != now.end();
}

void keyboard_context_menu(AppState& app, ui_support::WidgetMemory& memory) {
    KeyboardNav& nav = keyboard_nav(memory);
    const auto bounds_of = [&](std::optional<WidgetId> id) -> std::optional<Rect> {
        if (!id) return std::nullopt;
        const AccessibilityFrame& now = accessibility_frame(memory);
        if (auto it = now.nodes.find(*id); it != now.nodes.end()) return it->second.bounds;
        if (auto it = nav.nodes_last.find(*id); it != nav.nodes_last.end()) return it->second.bounds;
        return std::nullopt;
    };
    std::optional<WidgetId> target;
    Point anchor;
    Region region = Region::canvas;
    bool layers_case = false;
    if (nav.current_region == Region::layers) {
        target = nav.regions_now.layers_focus_id ? nav.regions_now.layers_focus_id
                                                 : nav.regions_last.layers_focus_id;
        if (auto r = bounds_of(target)) {
            anchor = {r->x0 + 40, r->y1};
            region = Region::layers;
            layers_case = true;
        }
    }
    if (layers_case) {
        AppState::ContextMenu menu;
        menu.x = anchor.x;
        menu.y = anchor.y;
        if (const engine::DocumentTab* tab = active_tab(app)) menu.ids = tab->selection;
        app.context_menu = std::move(menu);
    } else {
        open_context_menu_from_keyboard(app);
        target = nav.regions_now.canvas_id ? nav.regions_now.canvas_id : nav.regions_last.canvas_id;
    }
    nav.focus_visible = true;
    nav.current_region = region;
    nav.popup_layer.reset();
    if (target) memory.set(kFocusKey, *target);
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace brendosta::ui
