/*
 * Lays out and draws the bar's two rows, then the chosen tab's body in a child window below them.
 * right_panel_top_bar takes the cached texts from top_bar_look, measures them and hands the widths
 * to top_bar_geometry; the controls are then hit-tested, painted and announced, with a pop-up set
 * up where popup_may_show agrees. right_panel_body runs inside the child window and ends with
 * scroll_to_pending_target, which needs the positions the body's widgets recorded in the same
 * frame. The bar has to be announced before the body runs: that is how a scroll target in the bar
 * is told from one in the body.
 */
#include "ui/panels/design/right_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "base/number_text.h"
#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "ui/a11y/access_tree.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/comments/comments_panel_draw.h"
#include "ui/panels/design/frame_presets.h"
#include "ui/panels/design/inspect_panel.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/panels/live/people_list_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Untranslated keys, turned into the shown texts in top_bar_look. The same index picks a tab's
// label here, its value in kTabValues and its id in kTabIds, so the three arrays must keep one
// order.
constexpr std::array<std::string_view, 2> kTabLabels = {i18n::tr_key("Design"), i18n::tr_key("Prototype")};
// Inspect has no entry, so while it is the chosen tab neither label is drawn as selected.
constexpr std::array<RightTab, 2> kTabValues = {RightTab::design, RightTab::prototype};

float centre_y(Rect r) {
    return (r.y0 + r.y1) / 2;
}

// Only the vertical position is centred; x is the text's left edge. Half the galley's own height
// is taken off the centre line, so r may be taller or shorter than the text.
void draw_text_v_centred(Ui& ui, const ui_support::SharedGalley& g, float x, Rect r, Colour c) {
    ui.painter().galley(g, {x, centre_y(r) - g->height / 2}, c);
}

// The icon fills a square of 10 points round the given centre.
void chevron(Ui& ui, Point centre, Colour c) {
    paint_icon(ui.painter(), {centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5}, Icon::Chevron, c,
               ui.ppp());
}

// Records an accessibility node for this frame. The bounds serve scrolling too:
// scroll_to_pending_target reads them back by id, and right_panel_body drops a target whose node
// is already there when it starts. Without a value for checked the node says nothing of a checked
// state.
void announce(Ui& ui, WidgetId id, AccessRole role, std::string name, Rect bounds, std::string value = {},
              std::optional<bool> checked = std::nullopt, bool has_popup = false) {
    AccessNode node;
    node.role = role;
    node.name = std::move(name);
    node.value = std::move(value);
    node.bounds = bounds;
    node.checked = checked;
    node.has_popup = has_popup;
    record_node(ui.memory(), id, std::move(node));
}

// The bar's ids, made once.
const WidgetId kBase = ui_support::key_id("right_panel");
// The child ids are derived from kBase as the program starts, in order of definition, so kBase has
// to stay above them.
const WidgetId kShareId = ui_support::child_id(kBase, "share");
const WidgetId kPlayId = ui_support::child_id(kBase, "play");
const WidgetId kPlayMenuId = ui_support::child_id(kBase, "play_menu");
const WidgetId kZoomId = ui_support::child_id(kBase, "zoommenu");
// The ids come from the untranslated labels, so a change of language leaves them as they are.
const std::array<WidgetId, 2> kTabIds = {ui_support::keyed_pair("rtab", kTabLabels[0]) ^ kBase,
                                         ui_support::keyed_pair("rtab", kTabLabels[1]) ^ kBase};
const WidgetId kLookKey = ui_support::key_id("right_panel_top_bar_look");
// The body's scroll window by a number: its name is not hashed and formatted every frame.
const ImGuiID kBodyWindowId = ui_support::imgui_id(ui_support::child_id(kBase, "body"));
// The order is Share, Present menu, zoom; right_panel_top_bar passes the matching index 0, 1 or 2
// to popup_may_show.
const std::array<WidgetId, 3> kPopupWasOpen = {anchored_popup_was_open_key(kShareId),
                                               anchored_popup_was_open_key(kPlayMenuId),
                                               anchored_popup_was_open_key(kZoomId)};

// A closed pop-up that nothing could open this frame (no toggle, no press, no pop-up open, not open last
// frame) is not set up at all: neither its keys nor its body's function.
bool popup_may_show(Ui& ui, std::size_t popup, bool toggle, bool any_popup_open) {
    // A press anywhere counts, not just one on the pop-up's own control. A flag that was never
    // stored reads as closed. One still set from the last frame gets the pop-up set up once more,
    // even when nothing is open now.
    return toggle || ui.input().pressed[0] || any_popup_open ||
           ui.memory().get<bool>(kPopupWasOpen[popup]).value_or(false);
}

// What the bar draws alike from frame to frame, worked out again only when what it comes from changes:
// the texts with the language, their galleys with the texts (and the cache, size and colour), the zoom's
// text with the zoom.
struct TopBarLook {
    // top_bar_look compares this with the current generation and refills the texts together when
    // they differ.
    std::uint64_t texts = 0;  // the interface texts' generation the texts below were translated under
    std::string share, share_tip, present, present_menu, zoom;
    std::array<std::string, 2> tabs;
    std::string shortcut, present_tip;
    ui_support::GalleyMemo share_label, zoom_label;
    std::array<ui_support::GalleyMemo, 2> tab_labels;
    // Needed because percent_zoom starts out empty, which is also the value for no document tab.
    // Without the flag that case would look up to date and show an empty text instead of 100%.
    bool percent_made = false;
    std::optional<double> percent_zoom;
    std::string percent;
};

// Finds the look in the widget memory or adds it on first use, then brings its texts up to date.
// The zoom's percentage is left to percent_text, since it changes with the view and not with the
// language.
TopBarLook& top_bar_look(ui_support::WidgetMemory& memory) {
    TopBarLook& look = memory.find_or_add<TopBarLook>(kLookKey);
    if (look.texts != interface_texts_generation()) {
        look.texts = interface_texts_generation();
        look.share = tr("Share");
        look.share_tip = tr("Share: live session, export");
        look.present = tr("Present");
        look.present_menu = tr("Present or preview");
        look.zoom = tr("Zoom");
        for (std::size_t i = 0; i < 2; ++i)
            look.tabs[i] = tr(kTabLabels[i]);
        look.shortcut = present_shortcut_text();
        // Built from the shortcut set just above, so the two lines must keep this order.
        look.present_tip = present_tooltip(look.shortcut);
    }
    return look;
}

// The exact zoom is compared, not its text, so going from 1.001 to 1.002 makes "100%" again. A
// zoom that is not a number differs from itself and is formatted anew at each call.
const std::string& percent_text(TopBarLook& look, std::optional<double> zoom) {
    if (!look.percent_made || look.percent_zoom != zoom) {
        look.percent = zoom_percent_text(zoom);
        look.percent_zoom = zoom;
        look.percent_made = true;
    }
    return look.percent;
}

}  // namespace

// The first row is laid out from its right edge leftwards, the tabs from the left. With a first
// row of 0 to 260 across and a Share text 30 wide, Share gets 190 to 246, Present 140 to 182 and
// the people 12 to 134.
TopBarGeometry top_bar_geometry(Rect first, Rect second, float share_text_width,
                                const std::array<float, 2>& tab_label_widths) {
    TopBarGeometry g;
    const float cy = centre_y(first);
    // 12 points of padding on either side of the text, and never narrower than 56: a text of 30
    // gives 54, so 56 is used.
    const float w = std::max(share_text_width + 24, 56.0f);
    g.share = {first.x1 - 14 - w, cy - 16, first.x1 - 14, cy + 16};
    // Present is 42 wide and stands 8 points left of Share, which makes the 50.
    const float left = g.share.x0 - 50;
    g.present = {left, cy - 14, left + 42, cy + 14};
    // The play and menu parts, 26 and 16 wide, meet without a gap and together cover present
    // exactly. The bar can therefore paint one hover background for both.
    g.play = {left, g.present.y0, left + 26, g.present.y1};
    g.play_menu = {left + 26, g.present.y0, left + 42, g.present.y1};
    g.people = {first.x0 + 12, first.y0, left - 6, first.y1};
    const float cy2 = centre_y(second);
    float x = second.x0 + 8;
    for (std::size_t i = 0; i < 2; ++i) {
        // The 16 is 8 points of padding on each side; the bar draws the label at x0 + 8 to match.
        // A label 35 wide starting at 8 gives a tab from 8 to 59, and the next tab starts at 61.
        g.tabs[i] = {x, cy2 - 12, x + tab_label_widths[i] + 16, cy2 + 12};
        x = g.tabs[i].x1 + 2;
    }
    g.zoom = {second.x1 - 64, cy2 - 12, second.x1 - 8, cy2 + 12};
    return g;
}

std::string zoom_percent_text(std::optional<double> zoom) {
    // An infinite zoom or one that is not a number reads as 100%, like no zoom at all.
    if (!zoom || !std::isfinite(*zoom)) return "100%";
    const double v = std::round(*zoom * 100);  // halves away from zero
    // A tiny negative zoom rounds to minus zero; swapping in plain 0.0 keeps a minus sign out of
    // the text. For an ordinary value, 0.125 becomes 12.5, then 13, then "13%".
    return base::format_positional(v == 0 ? 0.0 : v) + "%";
}

std::optional<double> active_zoom(const AppState& app) {
    if (const engine::DocumentTab* tab = active_tab(app)) return tab->view.zoom;
    return std::nullopt;
}

std::string present_shortcut_text() {
    // The bindings are fixed for the process: the search through them is made once, not every frame.
    static const std::string text = [] {
        const auto chord = engine::shortcut_for("proto.present", true);
        return chord ? engine::format_shortcut(*chord, true) : std::string();
    }();
    return text;
}

std::string present_tooltip(std::string_view shortcut) {
    return std::string(tr("Present")) + "  " + std::string(shortcut);
}

void choose_right_tab(AppState& app, RightTab tab) {
    // Returning here leaves an open interaction editor alone when the chosen tab is clicked again.
    if (tab == app.right_tab) return;
    // The callback may be unset. It runs while right_tab still holds the old tab.
    if (app.menus.keyboard.close_interaction_editor) app.menus.keyboard.close_interaction_editor();
    app.right_tab = tab;
}

void right_panel_body(AppState& app, Ui& ui, const RightPanelBodies& bodies) {
    // No vertical spacing is added between items. The push needs its PopStyleVar on both ways out
    // of this function.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    // The Comment tool shows the comments in place of the tab's body; a scroll asked meanwhile waits.
    if (app.session.tools.current == engine::Tool::comment) {
        // This branch returns without touching right_scroll_target, so the target is still there
        // when another tool brings back the tab's body.
        comments_panel(app, ui);
        add_space(ui, 80);
        ImGui::PopStyleVar();
        return;
    }
    // A target announced or laid out before the body runs lies outside it (the bar above): no scroll for
    // it.
    const auto& nodes = accessibility_frame(ui.memory()).nodes;
    // May be null when no layout record exists. Both records are looked at because a widget can be
    // laid out without announcing a node.
    const ui_support::FocusTargets* laid_out = ui_support::find_focus_targets(ui.memory());
    if (const auto& target = app.right_scroll_target;
        target &&
        (nodes.contains(*target) ||
         (laid_out && std::any_of(laid_out->now.begin(), laid_out->now.end(),
                                  [&](const ui_support::FocusTarget& t) { return t.id == *target; }))))
        app.right_scroll_target.reset();
    switch (app.right_tab) {
        case RightTab::design:
            // The Frame tool goes before the caller's Design body, which is then not called. The
            // bodies are tested first because calling an empty std::function throws.
            if (app.session.tools.current == engine::Tool::frame)
                frame_presets_panel(app, ui);
            else if (bodies.design)
                bodies.design(app, ui);
            break;
        case RightTab::prototype:
            if (bodies.prototype) bodies.prototype(app, ui);
            break;
        case RightTab::inspect:
            inspect_panel(app, ui);
            break;
    }
    add_space(ui, 80);
    ImGui::PopStyleVar();
    // Has to follow the body: before it, this frame's bounds of the body's widgets are not
    // recorded yet.
    scroll_to_pending_target(app, ui);
}

// With a span of 100 to 500 scrolled by 50, a widget at 80 to 110 gives 30 and one at 480 to 520
// gives 70. One at 450 to 900 is taller than the span and gives 400, which brings its top to 100.
std::optional<float> scroll_to_show(float top, float bottom, float scroll, Rect r) {
    if (r.y0 >= top && r.y1 <= bottom) return std::nullopt;
    // Upwards, or a widget taller than the area: its top edge at the area's top.
    if (r.y0 < top || r.height() > bottom - top) return std::max(0.0f, scroll - (top - r.y0));
    // No upper limit is applied here; Dear ImGui holds the offset to the window's scroll range.
    return scroll + (r.y1 - bottom);
}

void scroll_to_pending_target(AppState& app, Ui& ui) {
    // The target is taken out before the search, so one that is not found is dropped and not tried
    // again next frame.
    const std::optional<WidgetId> target = std::exchange(app.right_scroll_target, std::nullopt);
    if (!target) return;
    const auto& nodes = accessibility_frame(ui.memory()).nodes;
    // The announced node's bounds win. The layout record is searched only without them, and there
    // the last entry with the id counts.
    std::optional<Rect> bounds;
    if (const auto it = nodes.find(*target); it != nodes.end()) bounds = it->second.bounds;
    // A widget that announced no node: where the toolkit laid it out.
    if (const ui_support::FocusTargets* laid_out = ui_support::find_focus_targets(ui.memory());
        laid_out && !bounds)
        for (const ui_support::FocusTarget& t : laid_out->now)
            if (t.id == *target) bounds = t.rect;
    if (!bounds) return;
    // These calls read the current ImGui window, so this must run between BeginChild and EndChild
    // of the body.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    if (const auto to = scroll_to_show(at.y, at.y + size.y, ImGui::GetScrollY(), *bounds)) {
        ImGui::SetScrollY(*to);
        // The new offset shows from the next frame on.
        if (app.toolkit) app.toolkit->request_repaint(app.current_window);
    }
}

void right_panel_top_bar(AppState& app, Ui& ui, const RightPanelBodies& bodies) {
    const auto& t = ui.tokens();
    TopBarLook& look = top_bar_look(ui.memory());
    const Rect first = ui.allocate(ui.available_width(), kTopBarFirstRow);

    // The labels are shaped before anything is placed, since their widths decide the geometry.
    const auto& share_label = ui.text(look.share_label, look.share, 11.5f, FontFamily::semibold);
    const std::array<const ui_support::SharedGalley*, 2> tab_labels = {
        &ui.text(look.tab_labels[0], look.tabs[0], 11, FontFamily::semibold),
        &ui.text(look.tab_labels[1], look.tabs[1], 11, FontFamily::semibold)};
    // The second row's rectangle is known only after the first is allocated; its x extent is the same.
    const Rect second_guess{first.x0, first.y1, first.x1, first.y1 + kTopBarSecondRow};
    // Places the controls of both rows at once. Anything that took up layout height between the
    // two allocate calls would move the second row away from its controls.
    const TopBarGeometry g = top_bar_geometry(first, second_guess, share_label->width,
                                              {(*tab_labels[0])->width, (*tab_labels[1])->width});

    // Share.
    const ui_support::Response share = ui.interact(kShareId, g.share, Sense::click);
    name_by_tooltip(ui, kShareId, share, look.share_tip);
    ui.painter().fill_rect(g.share, share.hovered ? t[15] : t[14], 6);
    ui.painter().galley(
        share_label,
        {(g.share.x0 + g.share.x1 - share_label->width) / 2, centre_y(g.share) - share_label->height / 2},
        t[16]);
    announce(ui, kShareId, AccessRole::button, look.share, g.share, {}, std::nullopt, true);
    a11y_button(ui, share, look.share);
    // Asked once, before this frame's pop-ups are set up, and used for all three. The two flags
    // together match a pop-up of any id at any level.
    const bool any_popup_open = ImGui::IsPopupOpen(
        static_cast<const char*>(nullptr), ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    if (popup_may_show(ui, 0, share.clicked, any_popup_open))
        anchored_popup(ui, kShareId, g.share, 300, share.clicked, false,
                       [&] { return share_popup_body(ui, app); });

    // Present: the play part and the menu part.
    const ui_support::Response play = ui.interact(kPlayId, g.play, Sense::click);
    const ui_support::Response play_menu = ui.interact(kPlayMenuId, g.play_menu, Sense::click);
    name_by_tooltip(ui, kPlayId, play, look.present_tip);
    name_by_tooltip(ui, kPlayMenuId, play_menu, look.present_menu);
    if (play.hovered || play_menu.hovered) ui.painter().fill_rect(g.present, t[10], 5);
    // The triangle's reference point is 7 points left of Present's centre and the chevron 12
    // points right of it. With Present at 140 to 182 the triangle spans 149 to 161 and the chevron
    // is centred on 173, each within its own part.
    const float mx = (g.present.x0 + g.present.x1) / 2 - 7, my = centre_y(g.present);
    const std::array<Point, 3> triangle = {Point{mx - 5, my - 7}, Point{mx + 7, my}, Point{mx - 5, my + 7}};
    ui.painter().fill_convex(triangle, t[8]);
    if (t[8].a != 0) ui.painter().polyline(triangle, t[8], 1.4f, true);
    chevron(ui, {(g.present.x0 + g.present.x1) / 2 + 12, my}, t[9]);
    // Filled in by hand because announce takes no shortcut.
    AccessNode play_node;
    play_node.role = AccessRole::button;
    play_node.name = look.present;
    play_node.shortcut = look.shortcut;
    play_node.bounds = g.play;
    record_node(ui.memory(), kPlayId, std::move(play_node));
    a11y_button_with_shortcut(ui, play, look.present_tip);
    announce(ui, kPlayMenuId, AccessRole::button, look.present_menu, g.play_menu, {}, std::nullopt, true);
    if (play.clicked) run_ui_command(app, "proto.present", json::Json::object());
    if (popup_may_show(ui, 1, play_menu.clicked, any_popup_open))
        anchored_popup(ui, kPlayMenuId, g.play_menu, 200, play_menu.clicked, true, [&] {
            return present_menu(ui, app, look.shortcut, bodies.preview_open && bodies.preview_open(app));
        });
    // The people of the active tab's live session have the rest of the row.
    people_list(app, ui, g.people);

    // Second row: the tabs and the zoom control.
    const Rect second = ui.allocate(ui.available_width(), kTopBarSecondRow);
    ui.painter().line({second.x0, second.y0 + 0.5f}, {second.x1, second.y0 + 0.5f}, t[3], 1);
    for (std::size_t i = 0; i < 2; ++i) {
        const Rect r = g.tabs[i];
        const WidgetId id = kTabIds[i];
        const ui_support::Response resp = ui.interact(id, r, Sense::click);
        const bool selected = app.right_tab == kTabValues[i];
        if (selected) ui.painter().fill_rect(r, t[10], 5);
        draw_text_v_centred(ui, *tab_labels[i], r.x0 + 8, r, selected ? t[5] : t[6]);
        announce(ui, id, AccessRole::tab, look.tabs[i], r, {}, selected);
        a11y_tab(ui, resp, look.tabs[i], selected);
        // Handled after the tab is drawn, so its highlight follows in the next frame, while the
        // body further down already shows the new tab in this one.
        if (resp.clicked) choose_right_tab(app, kTabValues[i]);
    }
    const ui_support::Response zoom = ui.interact(kZoomId, g.zoom, Sense::click);
    if (zoom.hovered) ui.painter().fill_rect(g.zoom, t[10], 5);
    const std::string& percent = percent_text(look, active_zoom(app));
    draw_text_v_centred(ui, ui.text(look.zoom_label, percent, 11), g.zoom.x0 + 6, g.zoom, t[5]);
    chevron(ui, {g.zoom.x1 - 9, centre_y(g.zoom)}, t[9]);
    announce(ui, kZoomId, AccessRole::button, look.zoom, g.zoom, percent, std::nullopt, true);
    a11y_button(ui, zoom, look.zoom);
    // a11y_button is given just the name, so the percentage and the pop-up mark are added to the
    // node here, if there is one.
    if (TreeNode* n = frame_node(ui.memory(), kZoomId)) {
        n->value = percent;
        n->has_popup = true;
    }
    if (popup_may_show(ui, 2, zoom.clicked, any_popup_open))
        anchored_popup(ui, kZoomId, g.zoom, 200, zoom.clicked, true, [&] { return zoom_view_menu(ui, app); });
    ui.painter().line({second.x0, second.y1 - 0.5f}, {second.x1, second.y1 - 0.5f}, t[3], 1);

    // The body scrolls vertically under the fixed bar.
    ImGui::BeginChild(kBodyWindowId, ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
    // The body paints through the panel's painter: what scrolls above the body stays off the bar.
    const ImVec2 body_at = ImGui::GetWindowPos(), body_size = ImGui::GetWindowSize();
    ui.painter().push_clip({body_at.x, body_at.y, body_at.x + body_size.x, body_at.y + body_size.y});
    // Runs with the child window current and the clip pushed. The clip is popped before EndChild,
    // which Dear ImGui wants called whatever BeginChild returned.
    right_panel_body(app, ui, bodies);
    ui.painter().pop_clip();
    ImGui::EndChild();
}

}  // namespace brendosta::ui
