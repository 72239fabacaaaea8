/*
 * Runs one frame of a prototype presentation: syncs the player with its document, lays the side
 * panels around the played frame, draws that frame through present_view and floats the navigation
 * bar over it. The player lives in AppState and is moved out at the start of the frame, so it goes
 * on only if the frame puts it back. Frame jumps and device choices are collected in
 * ChromeRequests and carried out once the windows are drawn. View options travel both ways between
 * the player and the application state. The request hooks create the player that the frame
 * function then finds.
 */
#include "ui/player/present_window.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/dev/layer_property_table.h"
#include "json/value.h"
#include "model/node_geometry.h"
#include "ui-support/draw_list_painter.h"
#include "ui/a11y/access_tree.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/panels/comments/thread_card_draw.h"
#include "ui/panels/design/inspect_panel.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/player/player_actions.h"
#include "ui/player/player_lookups.h"
#include "ui/player/present_view.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

// The sign is checked before the value is read as unsigned, where -1 would turn into a huge id. A
// missing, non-integer or negative `start` gives nothing.
std::optional<NodeId> start_of(const json::Json& p) {
    const auto it = p.find("start");
    if (it == p.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) return std::nullopt;
    return it->get<std::uint64_t>();
}

// The options kept in the application state, as `proto.presentOptions` left them.
void take_options(PlayerState& p, const PresentationOptions& o) {
    // An unknown mode name leaves the mode alone, and choose_fit_mode runs only on a real change,
    // so taking the same options twice does not choose the mode anew.
    if (const auto mode = fit_mode_from_name(o.scale); mode && *mode != p.scale_mode)
        choose_fit_mode(p, *mode);
    p.device_frame = o.device_frame;
    p.hotspot_hints = o.hotspot_hints;
    p.inspect = o.inspect;
    p.show_comments = o.comments;
}

void give_options(const PlayerState& p, PresentationOptions& o) {
    // The mode's number is the index into the names, so the name table has to keep the order of
    // ScaleMode.
    o.scale = std::string(kScaleModeNames[static_cast<std::size_t>(p.scale_mode)]);
    o.device_frame = p.device_frame;
    o.hotspot_hints = p.hotspot_hints;
    o.inspect = p.inspect;
    o.comments = p.show_comments;
}

// A panel is left out, not narrowed, when the frame would keep 320 points or less beside it.
constexpr float kNavigationWidth = 240;
constexpr float kInspectWidth = 280;

// Falls back to a default that lives as long as the program when there is no document or the page
// has no settings. Otherwise the reference points into the document, so it must not be kept past a
// change of it.
const model::PrototypeSettings& settings_of(const PlayerState& p) {
    static const model::PrototypeSettings kDefaults;
    const model::PrototypeSettings* found = p.document ? page_settings_of(*p.document, p.current) : nullptr;
    return found ? *found : kDefaults;
}

// What the chrome around the played frame asks of its host this frame.
struct ChromeRequests {
    // Empty means that nothing was asked. Both fields are filled while drawing and read by
    // present_window after its windows are closed, so neither a jump nor a settings command cuts
    // into a frame that is still being drawn.
    std::optional<NodeId> frame;
    std::optional<std::string> device;
};

// A menu button of the navigation bar: its text, four spaces, and a chevron 11 points from its right.
ui_support::Response menu_button(ui_support::Ui& ui, std::string_view id, float x, float y,
                                 std::string_view text) {
    // The spaces are measured with the text and so keep room for the chevron. navigation_bar works
    // out the same width beforehand, text plus spaces plus 16, and the two have to change together
    // or the buttons no longer fit the bar.
    const std::string label = std::string(text) + "    ";
    const auto g = ui.text(label, 11.5f);
    const ui_support::Rect r{x, y, x + g->width + 16, y + 24};
    const ui_support::Response resp = ui.interact(ui_support::key_id(id), r, ui_support::Sense::click);
    ui_support::Painter& painter = ui.painter();
    if (resp.hovered) painter.fill_rect(r, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
    painter.galley(g, {r.x0 + 8, y + 12 - g->height / 2}, token_or(ui, 5, {0x1E, 0x1E, 0x1E, 255}));
    // A square of 17 points: for a button that ends at x = 200 it spans 180.5 to 197.5.
    paint_icon(painter, {r.x1 - 11 - 8.5f, y + 12 - 8.5f, r.x1 - 11 + 8.5f, y + 12 + 8.5f}, Icon::Chevron,
               token_or(ui, 9, {0x75, 0x75, 0x75, 255}), ui.ppp());
    a11y_button(ui, resp, text);
    return resp;
}

// The device list: "No device", the presets with their sizes, "Custom size"; the chosen name.
void device_menu(ui_support::Ui& ui, ui_support::WidgetId id, const ui_support::Response& opener,
                 const model::PrototypeSettings& settings, ChromeRequests& out, bool above) {
    // The bar and the navigation panel both open this list, each with its own `id`. Row ids are
    // derived from it, so the rows of the two menus stay distinct. A choice is only noted in
    // `out`; the settings that the rows are built from are left alone while the menu is drawn.
    dropdown_popup(
        ui, id, opener, 212,
        [&](ui_support::Ui& menu) {
            const std::vector<ProtoMenuEntry> entries = device_frame_menu(settings.device);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].separator_before) menu_separator(menu);
                if (menu_check_item(menu, ui_support::child_id(id, entries[i].value), entries[i].checked,
                                    entries[i].label)) {
                    out.device = entries[i].value;
                    ImGui::CloseCurrentPopup();
                }
            }
        },
        410, above);
}

// The floating bar at the bottom of the presentation: previous frame, "n / m", next frame, the device
// and the fit mode.
// The bar is 34 points high and stands 18 above the bottom; a fitted frame keeps 12 more from it.
constexpr float kNavigationBarHeight = 24 + 10;
constexpr float kNavigationBarLift = 18;
// 18 + 34 + 12 = 64 points, handed to the view as its bottom_chrome.
constexpr float kNavigationBarSpace = kNavigationBarLift + kNavigationBarHeight + 12;

// Asked once to reserve the space under a fitted frame and once to draw the bar, so that both
// follow one rule. With no screens to list, the bar still shows if the current frame exists in the
// document.
bool shows_navigation_bar(const PlayerState& p) {
    return p.document &&
           (!present_screens(*p.document, p.current).empty() || p.document->nodes.contains(p.current));
}

// Measures its texts first, since the bar is as wide as its content and centred on `area`, then
// opens a window of that size and places the parts from left to right with `x`. Frame and device
// choices go to `out`, while the fit mode is set on the player directly.
void navigation_bar(PlayerState& p, ui_support::Ui& ui, ui_support::Rect area, ChromeRequests& out) {
    if (!shows_navigation_bar(p)) return;
    const std::vector<NodeId> frames = present_screens(*p.document, p.current);
    const NavBar bar = nav_bar(frames, p.current);
    const model::PrototypeSettings& settings = settings_of(p);
    const bool device = present_has_device(settings);
    const std::string_view device_text = tr(device_button_label(settings.device));
    const std::string_view fit_text = tr(fit_mode_label(p.scale_mode, device));
    const auto counter = ui.text(bar.counter, 11.5f);
    const float device_w = ui.text_width(std::string(device_text) + "    ", 11.5f) + 16;
    const float fit_w = ui.text_width(std::string(fit_text) + "    ", 11.5f) + 16;
    // The same steps that `x` takes below: arrow, gap, counter, gap, arrow, 13 around the divider,
    // device button, gap, fit button. With a counter 30 wide and buttons of 90 and 80 this is 281,
    // and the bar 297 with 8 points of padding at each end. A part added below has to be added
    // here too.
    const float inner = 26 + 6 + counter->width + 6 + 26 + 13 + device_w + 4 + fit_w;
    const float w = inner + 16, h = kNavigationBarHeight;
    const float mid = (area.x0 + area.x1) / 2;
    const ui_support::Rect frame{mid - w / 2, area.y1 - kNavigationBarLift - h, mid + w / 2,
                                 area.y1 - kNavigationBarLift};
    // Its own window above the played frame, so the pointer over it is the bar's and not the frame's.
    ImGui::SetNextWindowPos(ImVec2(frame.x0, frame.y0));
    ImGui::SetNextWindowSize(ImVec2(frame.x1 - frame.x0, frame.y1 - frame.y0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;
    // Dear ImGui wants an End for this Begin even when it returns false.
    if (!ImGui::Begin("present_navigation_bar", nullptr, flags)) {
        ImGui::End();
        return;
    }
    // present_window brings itself to the front as well, so the bar is raised after it to stay on
    // top. While a popup is open neither is raised, or they would cover the open menu.
    if (!ImGui::IsPopupOpen(static_cast<const char*>(nullptr), ImGuiPopupFlags_AnyPopupId))
        ui_support::keep_current_window_in_front();
    auto* list_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
    // Painter calls go to one draw list at a time: to the bar's own list from here on, and back to
    // `outer` before End. With another kind of painter nothing is swapped.
    ImDrawList* outer = list_painter ? list_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
    ui_support::Painter& painter = ui.painter();
    painter.fill_rect(frame, token_or(ui, 1, {255, 255, 255, 255}), 9);
    painter.stroke_rect(frame, token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 9, 1);
    const ui_support::Colour enabled = token_or(ui, 8, {0x1E, 0x1E, 0x1E, 255});
    const ui_support::Colour muted = token_or(ui, 9, {0x75, 0x75, 0x75, 255});
    // Without a target the arrow is still drawn and named, but in the muted colour, with no hover
    // fill and no effect on a click.
    const auto arrow = [&](ui_support::Rect r, std::string_view id, Icon icon, std::optional<NodeId> to,
                           std::string_view tip) {
        const ui_support::Response resp =
            ui.interact(ui_support::key_id(id), r, ui_support::Sense::click, true, to.has_value());
        if (resp.hovered && to) painter.fill_rect(r, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        paint_icon(painter, {cx - 10.5f, cy - 10.5f, cx + 10.5f, cy + 10.5f}, icon, to ? enabled : muted,
                   ui.ppp());
        name_by_tooltip(ui, resp.id, resp, tr(tip));
        a11y_button(ui, resp, tr(tip));
        if (resp.clicked && to) out.frame = to;
    };
    float x = frame.x0 + 8;
    const float y0 = frame.y0 + 5;
    arrow({x, y0, x + 26, y0 + 24}, "present_nav_previous", Icon::ChevronLeft, bar.previous,
          i18n::tr_key("Previous frame"));
    x += 26 + 6;
    painter.galley(counter, {x, y0 + 12 - counter->height / 2}, token_or(ui, 5, {0x1E, 0x1E, 0x1E, 255}));
    x += counter->width + 6;
    arrow({x, y0, x + 26, y0 + 24}, "present_nav_next", Icon::ChevronRight, bar.next,
          i18n::tr_key("Next frame"));
    x += 26 + 6;
    painter.line({x, y0 + 4}, {x, y0 + 20}, token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 1);
    x += 7;
    const ui_support::Response device_button = menu_button(ui, "present_device_button", x, y0, device_text);
    device_menu(ui, ui_support::key_id("present_device_menu"), device_button, settings, out, true);
    // Taken from the rectangle the device button really got, so the fit button follows the width
    // of the device text.
    x = device_button.rect.x1 + 4;
    const ui_support::Response fit_button = menu_button(ui, "present_fit_button", x, y0, fit_text);
    dropdown_popup(
        ui, ui_support::key_id("present_fit_menu"), fit_button, 212,
        [&](ui_support::Ui& menu) {
            // The modes offered and their labels depend on whether a device is set. The choice
            // changes the player at once and reaches the application state through give_options at
            // the end of the frame.
            for (const ScaleMode mode : fit_modes(device))
                if (menu_check_item(menu,
                                    ui_support::keyed_number("present_fit", static_cast<std::uint64_t>(mode)),
                                    mode == p.scale_mode, tr(fit_mode_label(mode, device)))) {
                    choose_fit_mode(p, mode);
                    ImGui::CloseCurrentPopup();
                }
        },
        0, true);
    if (list_painter) list_painter->swap_list(outer);
    ImGui::End();
}

// A side panel of the presentation in its own scrolling child window, on the surface colour with a
// divider along the edge that faces the frame.
void side_panel(ui_support::Ui& ui, const char* id, ui_support::Rect r, bool divider_right,
                const std::function<void()>& body) {
    // `body` runs inside the child window with the painter on the child's list, and is skipped
    // when the child is not visible. Padding is zero so that the content can reach the panel's
    // edges.
    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::BeginChild(id, ImVec2(r.x1 - r.x0, r.y1 - r.y0), false, ImGuiWindowFlags_NoBackground)) {
        auto* painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = painter ? painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        ui.painter().fill_rect(r, token_or(ui, 1, {255, 255, 255, 255}), 0);
        // Half a point inside, so that the line of one point lies within the panel: a right edge
        // at 240 gives 239.5, which covers 239 to 240.
        const float edge = divider_right ? r.x1 - 0.5f : r.x0 + 0.5f;
        ui.painter().line({edge, r.y0}, {edge, r.y1}, token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 1);
        body();
        if (painter) painter->swap_list(outer);
    }
    // EndChild is due whatever BeginChild returned, so it stands outside the condition.
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

// The top-level frames of the played page, the current one marked, and the page's device.
void navigation_panel(PlayerState& p, ui_support::Ui& ui, ChromeRequests& out) {
    // Needs a document; present_window draws this panel only when the player has one.
    const model::Document& doc = *p.document;
    section_header(ui, tr("Frames"), {}, false);
    for (const NodeId id : present_nav_frames(doc, p.current)) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        // The row takes 28 points, but the highlight and the click area are the inner 24, with 2
        // points free above and below and 8 at each side.
        const ui_support::Rect row = ui.allocate(ui.available_width(), 28);
        const ui_support::Rect inner{row.x0 + 8, row.y0 + 2, row.x1 - 8, row.y1 - 2};
        const ui_support::Response resp =
            ui.interact(ui_support::keyed_number("present_frame_row", id), inner, ui_support::Sense::click);
        const bool current = id == p.current;
        if (current)
            ui.painter().fill_rect(inner, token_or(ui, 12, {0xF5, 0xF5, 0xF5, 255}), 5);
        else if (resp.hovered)
            ui.painter().fill_rect(inner, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
        // The name gets the inner width less 8 on each side: a row 240 wide has 224 inside and 208
        // for the text. The accessible name below stays uncut.
        const std::string name = elide_text_to_width(ui, n->name, 11, inner.x1 - inner.x0 - 16);
        const auto g = ui.text(
            name, 11, current ? ui_support::FontFamily::semibold : ui_support::FontFamily::proportional);
        ui.painter().galley(g, {inner.x0 + 8, (inner.y0 + inner.y1) / 2 - g->height / 2},
                            token_or(ui, 5, {0x1E, 0x1E, 0x1E, 255}));
        a11y_button(ui, resp, n->name);
        // The current frame's row asks for nothing, so a click on it does not navigate to the
        // frame already shown.
        if (resp.clicked && !current) out.frame = id;
    }
    ui.allocate(ui.available_width(), 8);
    section_divider(ui);
    section_header(ui, tr("Device"), {}, false);
    const model::PrototypeSettings& settings = settings_of(p);
    const ui_support::Rect row = ui.allocate(ui.available_width(), 24);
    // The row is reserved first and the cursor then moved back into it, which insets the field by
    // 16 points on the left; the 32 taken off its width leave the same on the right.
    ui.move_to({row.x0 + 16, row.y0});
    const ui_support::WidgetId id = ui_support::key_id("present_device_field");
    const ui_support::Response field =
        dropdown_field(ui, id, tr(device_button_label(settings.device)), row.x1 - row.x0 - 32);
    // Uses another id than the bar's menu, so that opening one does not open the other.
    device_menu(ui, ui_support::key_id("present_device_list"), field, settings, out, false);
}

// The layer under the pointer: its name and property groups, or a hint while there is none.
void inspect_side(AppState& app, const PlayerState& p, ui_support::Ui& ui) {
    const model::Document& doc = *p.document;
    // Looked up anew each time: a layer deleted since it was picked counts as no layer, and the
    // hint is shown.
    const model::Node* n = p.inspected ? doc.nodes.find(*p.inspected) : nullptr;
    if (n == nullptr) {
        section_header(ui, tr("Inspect"), {}, false);
        // Inset 16 left and right, 6 above and below.
        const auto g =
            ui.text(tr("Hover a layer to see its properties"), 11, ui_support::FontFamily::proportional,
                    std::max(ui.available_width() - 32, 10.0f));
        const ui_support::Rect r = ui.allocate(ui.available_width(), g->height + 12);
        ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, token_or(ui, 6, {0x6E, 0x6E, 0x6E, 255}));
        return;
    }
    section_header(ui, n->name, {}, false);
    for (const engine::InspectSection& group : engine::layer_property_rows(doc, *p.inspected))
        property_group_view(app, ui, group);
}

}  // namespace

void install_present_hooks(AppState& app) {
    app.request_hooks["present"] = [](AppState& a, const json::Json& p) {
        const engine::DocumentTab* tab = active_tab(a);
        const std::optional<NodeId> start = start_of(p);
        // Without an open tab or a usable `start` nothing changes, so a running presentation goes
        // on. Otherwise a new player replaces it, tied to its tab by id, which present_window
        // compares or looks up again in later frames.
        if (!tab || !start) return;
        auto player = std::make_shared<PlayerState>(new_player_state(*start));
        player->tab_id = tab->id;
        // present_window writes the options back at the end of each frame it completes, so a new
        // presentation opens with the fit mode and panels last used.
        take_options(*player, a.presentation);
        a.presenter = std::move(player);
        a.stashed_presenter.reset();  // one presentation at a time
    };
    app.request_hooks["present.options"] = [](AppState& a, const json::Json&) {
        // Reaches only the player in `presenter`. While present_window is drawing it holds the
        // player itself, and a request made then finds none.
        if (a.presenter) take_options(*a.presenter, a.presentation);
    };
}

void present_window(AppState& app, ui_support::Ui& ui, std::optional<ui_support::Rect> area,
                    std::optional<std::uint64_t> own_window) {
    // Taking the player out makes closing the default: a return that puts it neither back here nor
    // into stashed_presenter ends the presentation.
    std::shared_ptr<PlayerState> player = std::move(app.presenter);
    if (!player) return;
    const engine::DocumentTab* tab = active_tab(app);
    if (own_window) {
        tab = nullptr;
        for (const engine::DocumentTab& t : app.session.tabs)
            if (t.id == player->tab_id) tab = &t;
        // Its file closed: so does the presentation.
        if (!tab) return;
    }
    // Repaint requests go to window 0 when the presentation has no window of its own.
    const std::uint64_t window = own_window.value_or(0);
    if (!tab || tab->id != player->tab_id) {
        // Another file became current: the presentation waits behind the Present tab while its file is open.
        const bool open = std::any_of(app.session.tabs.begin(), app.session.tabs.end(),
                                      [&](const engine::DocumentTab& t) { return t.id == player->tab_id; });
        if (open) app.stashed_presenter = std::move(player);
        return;
    }
    PlayerState& p = *player;
    const double now = ui.now();
    // Comes before drawing, because the panels, the bar and the view all work from the player's
    // document.
    sync_player_document(p, tab->document, now);
    const bool typing = ImGui::GetIO().WantTextInput;
    // The buttons are polled, so while the prototype listens for them a repaint is requested every
    // 1/30 second to read them again.
    if (p.gamepad && app.platform.gamepad_buttons) {
        queue_gamepad_buttons(p, app.platform.gamepad_buttons());
        if (app.toolkit) app.toolkit->request_repaint_after(window, 1.0 / 30);
    }
    // Handled before drawing, so the pins appear or vanish in this same frame. The press is
    // consumed so that the check after the view does not flip the setting back.
    if (!typing && ui.key_pressed("C", true)) {
        p.show_comments = !p.show_comments;
        ui.consume_key("C");
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ui_support::Rect place = area.value_or(ui_support::Rect{0, 0, display.x, display.y});
    const ImVec2 size(place.x1 - place.x0, place.y1 - place.y0);
    ImGui::SetNextWindowPos(ImVec2(place.x0, place.y0));
    ImGui::SetNextWindowSize(size);
    // Both style values stay pushed until navigation_bar has run, so its window has no padding and
    // square corners too. The PopStyleVar(2) below has to match these two pushes.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    PresentAction action = PresentAction::none;
    ChromeRequests asked;
    // Stays empty when the window is not drawn, and the navigation bar is then left out as well.
    std::optional<ui_support::Rect> played;
    if (ImGui::Begin("present_window", nullptr, flags)) {
        // Above the editor's windows, below its own menus.
        if (!ImGui::IsPopupOpen(static_cast<const char*>(nullptr), ImGuiPopupFlags_AnyPopupId))
            ui_support::keep_current_window_in_front();
        auto* painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = painter ? painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        // The frames list on the left while there is something to play, the inspector on the right
        // while inspecting; the played frame between them.
        ui_support::Rect main = place;
        // The list needs a window wider than 240 + 320 = 560, the inspector one wider than 840. At
        // 1280 both fit and the frame keeps 760. At 800 the list leaves 560, which is not more
        // than 280 + 320, so the inspector is dropped although p.inspect stays set.
        if (p.document && size.x > kNavigationWidth + 320) {
            main.x0 = place.x0 + kNavigationWidth;
            side_panel(ui, "present_navigation", {place.x0, place.y0, main.x0, place.y1}, true,
                       [&] { navigation_panel(p, ui, asked); });
        }
        const bool inspector = p.document && p.inspect && main.x1 - main.x0 > kInspectWidth + 320;
        if (inspector) main.x1 -= kInspectWidth;
        PresentOptions options;
        options.keys_enabled = !typing;
        if (shows_navigation_bar(p)) options.bottom_chrome = kNavigationBarSpace;
        PresentServices services;
        services.images = gl_frame_image_services();
        services.repaint_after = [&app, window](double seconds) {
            if (app.toolkit) app.toolkit->request_repaint_after(window, seconds);
        };
        // The comment pins and the bar also read what the view leaves in the player, so they have
        // to come after it.
        action = present_view(p, ui, main, now, options, services);
        // After the view, which picks the layer under the pointer: the panel shows it in the same frame.
        if (inspector && p.document)
            side_panel(ui, "present_inspect", {main.x1, place.y0, place.x1, place.y1}, false,
                       [&] { inspect_side(app, p, ui); });
        // The comment pins of the frame shown, over it, while the view's comments are on.
        if (p.show_comments && p.last_view) {
            // Pins are placed with the view's own screen position, scale and visible part, so they
            // line up with the frame as it was just drawn.
            const PlayerView& v = *p.last_view;
            present_comment_pins_view(app, ui, v.frame,
                                      PresentPlacement{v.screen_x, v.screen_y, v.scale, v.visible.x0,
                                                       v.visible.y0, v.visible.x1, v.visible.y1});
        } else {
            // Also taken when the player has no view yet, as there is nothing to place the pins
            // by.
            present_comments_off(app);
        }
        if (painter) painter->swap_list(outer);
        played = main;
    }
    ImGui::End();
    // Centred on the played area and not on the whole window, so that it stays below the frame
    // while side panels are open.
    if (played) navigation_bar(p, ui, *played, asked);
    ImGui::PopStyleVar(2);

    // A jump from the list or the bar, without a transition. The view is already drawn, so the new
    // frame shows from the next pass on.
    if (asked.frame)
        player_navigate(p, *asked.frame, model::Instant{}, 0, model::EaseOut{}, now, true, false);
    // The links are taken from the player even when the platform has no way to open them; they are
    // then dropped.
    drain_player_links(p, [&app](const std::string& url) {
        if (app.platform.open_url) app.platform.open_url(url);
    });
    // A returned text describes a failure and goes to the status line; no value means there is
    // nothing to report.
    if (const std::optional<std::string> failed = run_widget_clicks(p, app.session))
        set_status_owned(app, *failed);
    // Closing is just returning, since the player was not put back. A device choice or toggle made
    // in this last frame is lost with it, while the options saved at the end of the frame before
    // remain.
    if (action == PresentAction::close || (!typing && ui.key_pressed("Escape"))) return;
    if (!typing && ui.key_pressed("C")) {
        ui.consume_key("C");
        p.show_comments = !p.show_comments;
    }
    if (!typing && ui.key_pressed("F")) {
        ui.consume_key("F");
        // F acts on the presentation's own window if it has one, and otherwise on the editor
        // through its command.
        if (own_window && app.toolkit)
            app.toolkit->set_full_screen(*own_window, std::nullopt);
        else
            run_ui_command(app, "view.fullscreen", json::Json::object());
    }
    // The toolbar's toggles come after drawing and show in the next frame. They have to stand
    // before give_options, or the application state would keep the old values.
    if (action == PresentAction::toggle_comments) p.show_comments = !p.show_comments;
    if (action == PresentAction::toggle_inspect) p.inspect = !p.inspect;
    give_options(p, app.presentation);
    // The player goes back before the commands run, so that whatever they trigger finds a running
    // presentation. A command may replace or drop it, which is why `p` is not used from here on.
    app.presenter = std::move(player);
    if (action == PresentAction::make_fixed || action == PresentAction::make_responsive)
        run_ui_command(app, "proto.settings",
                       json::Json{{"responsive", action == PresentAction::make_responsive}});
    // The visit is forgotten only when a device was chosen and the command succeeded. The
    // presenter is read again from the application state, since the command may have changed it.
    if (asked.device && run_ui_command(app, "proto.settings", device_choice_params(*asked.device)))
        if (app.presenter) forget_player_visit(*app.presenter);
}

}  // namespace brendosta::ui
