/*
 * Plays a prototype over the whole application window. The "present" request puts a new player
 * into app.presenter, and each call of present_window draws one frame of it: it takes the player
 * out, syncs it with the tab's document, handles input, draws the view with the navigation bar and
 * comment pins on top, and puts the player back if the presentation goes on. The options exist
 * twice, in the player and in app.presentation; take_options copies them into the player and
 * give_options copies them back after a frame.
 */
#include "ui/proto/player/present_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "json/value.h"
#include "model/node_geometry.h"
#include "ui-support/draw_list_painter.h"
#include "ui/icons/icons.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/panels/comments/thread_card_draw.h"
#include "ui/proto/player/player_actions.h"
#include "ui/proto/player/present_view.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Accepts only an integer that is not negative. A missing or different value gives none, and the
// request then does nothing.
std::optional<NodeId> start_of(const json::Json& p) {
    const auto it = p.find("start");
    if (it == p.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) return std::nullopt;
    return it->get<std::uint64_t>();
}

// The options kept in the application state, as `proto.presentOptions` left them.
void take_options(PlayerState& p, const PresentationOptions& o) {
    // An unknown name leaves the mode alone, and choose_fit_mode runs only when the mode really
    // changes.
    if (const auto mode = fit_mode_from_name(o.scale); mode && *mode != p.scale_mode)
        choose_fit_mode(p, *mode);
    p.device_frame = o.device_frame;
    p.hotspot_hints = o.hotspot_hints;
    p.inspect = o.inspect;
    p.show_comments = o.comments;
}

void give_options(const PlayerState& p, PresentationOptions& o) {
    // The mode's number is the index here, so kScaleModeNames has to list the names in the order
    // of ScaleMode.
    o.scale = std::string(kScaleModeNames[static_cast<std::size_t>(p.scale_mode)]);
    o.device_frame = p.device_frame;
    o.hotspot_hints = p.hotspot_hints;
    o.inspect = p.inspect;
    o.comments = p.show_comments;
}

// The floating bar at the bottom of the presentation: previous frame, "n / m", next frame. The frame
// asked for, if any.
std::optional<NodeId> navigation_bar(PlayerState& p, ui_support::Ui& ui, float width, float height) {
    if (!p.document) return std::nullopt;
    const model::Document& doc = *p.document;
    std::optional<NodeId> page;
    NodeId at = p.current;
    // Climbs from the current frame to its page. The step limit ends the walk even if the parents
    // form a loop, and without a page there is no bar.
    for (int step = 0; step < 10000; ++step) {
        const model::Node* n = doc.nodes.find(at);
        if (n == nullptr) break;
        if (std::holds_alternative<model::Page>(n->kind)) {
            page = at;
            break;
        }
        if (!n->parent) break;
        at = *n->parent;
    }
    if (!page) return std::nullopt;
    const NavBar bar = nav_bar(model::top_level_frames(doc, *page), p.current);
    const auto counter = ui.text(bar.counter, 11.5f);
    // Two arrows of 26 and two gaps of 6 round the counter, then 8 of padding at each end: a
    // counter 30 wide gives 94 inside and a bar of 110.
    const float inner = 26 + 6 + counter->width + 6 + 26;
    const float w = inner + 16, h = 24 + 10;
    const ui_support::Rect frame{width / 2 - w / 2, height - 18 - h, width / 2 + w / 2, height - 18};
    ui_support::Painter& painter = ui.painter();
    // A token equal to the default Colour counts as not set and is replaced by the fallback.
    const auto token = [&](std::size_t i, ui_support::Colour fallback) {
        const ui_support::Colour c = ui.tokens()[i];
        return c == ui_support::Colour{} ? fallback : c;
    };
    painter.fill_rect(frame, token(1, {255, 255, 255, 255}), 9);
    painter.stroke_rect(frame, token(3, {0xE6, 0xE6, 0xE6, 255}), 9, 1);
    const ui_support::Colour enabled = token(8, {0x1E, 0x1E, 0x1E, 255});
    const ui_support::Colour muted = token(9, {0x75, 0x75, 0x75, 255});
    std::optional<NodeId> asked;
    // Draws one arrow and records its target in asked when it is clicked. Without a target it is
    // muted, gets no hover fill and ignores clicks.
    const auto arrow = [&](ui_support::Rect r, std::string_view id, Icon icon, std::optional<NodeId> to,
                           std::string_view tip) {
        const ui_support::Response resp =
            ui.interact(ui_support::key_id(id), r, ui_support::Sense::click, true, to.has_value());
        if (resp.hovered && to) painter.fill_rect(r, token(10, {0xF5, 0xF5, 0xF5, 255}), 5);
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        paint_icon(painter, {cx - 10.5f, cy - 10.5f, cx + 10.5f, cy + 10.5f}, icon, to ? enabled : muted,
                   ui.ppp());
        if (resp.hovered) ui.set_tooltip(resp.id, tr(tip));
        if (resp.clicked && to) asked = to;
    };
    float x = frame.x0 + 8;
    const float y0 = frame.y0 + 5;
    arrow({x, y0, x + 26, y0 + 24}, "present_nav_previous", Icon::ChevronLeft, bar.previous,
          "Previous frame");
    x += 26 + 6;
    painter.galley(counter, {x, y0 + 12 - counter->height / 2}, token(5, {0x1E, 0x1E, 0x1E, 255}));
    x += counter->width + 6;
    arrow({x, y0, x + 26, y0 + 24}, "present_nav_next", Icon::ChevronRight, bar.next, "Next frame");
    return asked;
}

}  // namespace

void install_present_hooks(AppState& app) {
    app.request_hooks["present"] = [](AppState& a, const json::Json& p) {
        const engine::DocumentTab* tab = active_tab(a);
        const std::optional<NodeId> start = start_of(p);
        if (!tab || !start) return;
        auto player = std::make_shared<PlayerState>(new_player_state(*start));
        // Ties the player to this tab; present_window ends the presentation once another tab is
        // active.
        player->tab_id = tab->id;
        take_options(*player, a.presentation);
        a.presenter = std::move(player);
    };
    app.request_hooks["present.options"] = [](AppState& a, const json::Json&) {
        // The request's own parameters are not read, so app.presentation must hold the new values
        // before this runs.
        if (a.presenter) take_options(*a.presenter, a.presentation);
    };
}

void present_window(AppState& app, ui_support::Ui& ui) {
    // Moving the player out leaves app.presenter empty, so each return before it is put back ends
    // the presentation. The local pointer keeps the player alive for the rest of this frame.
    std::shared_ptr<PlayerState> player = std::move(app.presenter);
    if (!player) return;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || tab->id != player->tab_id) return;
    PlayerState& p = *player;
    const double now = ui.now();
    sync_player_document(p, tab->document, now);
    const bool typing = ImGui::GetIO().WantTextInput;
    if (p.gamepad && app.platform.gamepad_buttons) {
        queue_gamepad_buttons(p, app.platform.gamepad_buttons());
        // The buttons are read only when a frame is drawn, so another frame is asked for 1/30 s
        // later; otherwise a press could go unnoticed while the picture is still.
        if (app.toolkit) app.toolkit->request_repaint_after(0, 1.0 / 30);
    }
    if (!typing && ui.key_pressed("C", true)) {
        p.show_comments = !p.show_comments;
        // Used up here, so that nothing later in the frame acts on the same key press.
        ui.consume_key("C");
    }
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    PresentAction action = PresentAction::none;
    if (ImGui::Begin("present_window", nullptr, flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        auto* painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // Sends the painter's output to this window's draw list. The former list is put back
        // before End, so that later drawing does not land in this window.
        ImDrawList* outer = painter ? painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        PresentOptions options;
        options.keys_enabled = !typing;
        PresentServices services;
        services.images = gl_frame_image_services();
        services.repaint_after = [&app](double seconds) {
            if (app.toolkit) app.toolkit->request_repaint_after(0, seconds);
        };
        action = present_view(p, ui, {0, 0, size.x, size.y}, now, options, services);
        // Comes after the view so that the bar lies on top of it. A frame chosen here is therefore
        // shown from the next draw on, while the pins below still belong to the view just drawn.
        if (const std::optional<NodeId> to = navigation_bar(p, ui, size.x, size.y))
            player_navigate(p, *to, model::Instant{}, 0, model::EaseOut{}, now, true, false);
        // The comment pins of the frame shown, over it, while the view's comments are on.
        if (p.show_comments && p.last_view) {
            const PlayerView& v = *p.last_view;
            present_comment_pins_view(app, ui, v.frame,
                                      PresentPlacement{v.screen_x, v.screen_y, v.scale, v.visible.x0,
                                                       v.visible.y0, v.visible.x1, v.visible.y1});
        } else {
            present_comments_off(app);
        }
        if (painter) painter->swap_list(outer);
    }
    // ImGui needs End even when Begin returned false, and both style variables pushed above have
    // to be popped.
    ImGui::End();
    ImGui::PopStyleVar(2);

    // Runs before the closing check, so a link followed in the last frame is still opened.
    drain_player_links(p, [&app](const std::string& url) {
        if (app.platform.open_url) app.platform.open_url(url);
    });
    // Plug-in widgets do not run while playing yet: their clicks are dropped.
    p.widget_clicks.clear();
    // Returning without giving the player back is what closes the presentation.
    if (action == PresentAction::close || (!typing && ui.key_pressed("Escape"))) return;
    if (action == PresentAction::toggle_comments) p.show_comments = !p.show_comments;
    if (action == PresentAction::toggle_inspect) p.inspect = !p.inspect;
    // After the toggles, so that app.presentation gets their new values.
    give_options(p, app.presentation);
    app.presenter = std::move(player);
    // The command goes last, when app.presenter and app.presentation are up to date again for
    // whatever it sets off.
    if (action == PresentAction::make_fixed || action == PresentAction::make_responsive)
        run_ui_command(app, "proto.settings",
                       json::Json{{"responsive", action == PresentAction::make_responsive}});
}

}  // namespace brendosta::ui
