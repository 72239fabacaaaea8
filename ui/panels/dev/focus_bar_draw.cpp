/*
 * Draws the focus view bar over the canvas and runs the command of the button that was clicked.
 * dev_focus_bar builds the model, opens a borderless window, paints the shadow and frame, and lets
 * focus_bar_content lay the items out from left to right. The content reports where it ended, and
 * that width is stored for placing the next frame's bar. A click is held until the window is
 * closed and only then turned into steps.
 */
#include "ui/panels/dev/focus_bar_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"

#include "ui/a11y/access_tree.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/icons/icons.h"
#include "ui/panels/layer_icons.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::child_id;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;

namespace {

constexpr float kBarHeight = 40;
constexpr float kGap = 8;

// A 24-point icon button named for accessibility by its tooltip.
bool bar_icon_button(Ui& ui, float x, float cy, Icon icon, std::string_view tooltip) {
    const auto& t = ui.tokens();
    const Rect r{x, cy - 12, x + 24, cy + 12};
    // The tooltip is part of the id, so buttons drawn under the same parent id need different
    // tooltips to stay separate.
    const auto id = child_id(key_id("icon_button"), tooltip);
    const Response resp = ui.interact(id, r, Sense::click);
    if (resp.hovered) {
        ui.painter().fill_rect(r, t[10], kFieldRadius);
        ui.set_tooltip(id, tooltip);
    }
    // An inset of 5 on each side leaves a 14-point icon in the 24-point button.
    paint_icon(ui.painter(), {r.x0 + 5, r.y0 + 5, r.x1 - 5, r.y1 - 5}, icon, t[8], ui.ppp());
    a11y_button(ui, resp, tooltip);
    return resp.clicked;
}

}  // namespace

// `x` is the running left edge: each item that is shown moves it past its own width and a gap, and
// a skipped item leaves no hole. `cy` is the line on which the items are centred.
FocusBarOutcome focus_bar_content(Ui& ui, const model::Document& doc, const FocusBarModel& m, Point at,
                                  float cy) {
    const auto& t = ui.tokens();
    FocusBarOutcome out;
    bool previous = false, next = false, compare = false, exit = false;
    float x = at.x;
    paint_icon(ui.painter(), {x, cy - 7, x + 14, cy + 7}, layer_icon(&doc, m.frame), t[8], ui.ppp());
    x += 20;
    // The name is shortened to the maximum width first, and the next item follows the width it
    // really takes, so short names leave no empty space.
    const auto name = ui.text(elide_text_to_width(ui, m.name, 11, kFocusBarNameWidth, FontFamily::semibold),
                              11, FontFamily::semibold);
    ui.painter().galley(name, {x, cy - name->height / 2}, t[5]);
    x += name->width + kGap;
    if (const model::Node* node = doc.nodes.find(m.frame)) {
        OverlayContext ctx{ui.painter(), &ui.galleys(), ui.ppp(), t, ui_support::kFocusGreen,
                           {},           ui.now(),      {}};
        // Without a badge `x` stays where it was, and the next item takes its place.
        if (const std::optional<Rect> badge = dev_status_badge(ctx, *node, x, cy)) x = badge->x1 + kGap;
    }
    if (m.compare) {
        const float w = text_button_width(ui, tr("Compare changes"));
        compare = text_button_at(ui, key_id("focus_bar_compare"), {x, cy - 12, x + w, cy + 12},
                                 tr("Compare changes"), true, true)
                      .clicked;
        x += w + kGap;
    }
    if (m.navigation) {
        x += 4;
        previous = bar_icon_button(ui, x, cy, Icon::ChevronLeft, tr("Previous ready for dev"));
        x += 24 + kGap;
        const auto label = ui.text(m.position, 11);
        ui.painter().galley(label, {x, cy - label->height / 2}, t[6]);
        x += label->width + kGap;
        next = bar_icon_button(ui, x, cy, Icon::ChevronRight, tr("Next ready for dev"));
        x += 24 + kGap;
    }
    exit = bar_icon_button(ui, x, cy, Icon::Close, tr("Exit focus view (Esc)"));
    x += 24;
    // The right edge of the close button, without padding; the caller adds its own.
    out.end_x = x;
    // One action at most leaves the bar per frame, and exit wins over the others.
    if (exit)
        out.action = FocusBarAction::exit;
    else if (next)
        out.action = FocusBarAction::next;
    else if (previous)
        out.action = FocusBarAction::previous;
    else if (compare)
        out.action = FocusBarAction::compare;
    return out;
}

void dev_focus_bar(AppState& app, Ui& ui, Rect canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    const std::optional<FocusBarModel> m = build_focus_bar(app.dev, tab);
    if (!m) return;
    const auto& t = ui.tokens();
    // The width is the contents' of the last frame, so that the bar stays centred as they change.
    const auto width_id = key_id("dev_focus_bar");
    // 320 is only a starting guess for the first frame, before a measured width has been stored.
    const float width = ui.memory().get<float>(width_id).value_or(320);
    const float cx = (canvas.x0 + canvas.x1) / 2;
    // Rounding the left edge keeps the bar on whole coordinates when the width is fractional.
    const Rect frame{std::round(cx - width / 2), canvas.y0 + 12, std::round(cx - width / 2) + width,
                     canvas.y0 + 12 + kBarHeight};
    // A window of its own over the canvas, with room for the shadow around the frame.
    constexpr float kShadowRoom = 10;
    ImGui::SetNextWindowPos(ImVec2(frame.x0 - kShadowRoom, frame.y0 - kShadowRoom));
    ImGui::SetNextWindowSize(ImVec2(width + 2 * kShadowRoom, kBarHeight + 2 * kShadowRoom));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    std::optional<FocusBarAction> action;
    if (ImGui::Begin("dev_focus_bar", nullptr, flags)) {
        // The painter is pointed at this window's draw list, so that the bar lands in its own
        // window and not in the list used before. Another kind of painter has no list to swap and
        // draws as it is.
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        ui_support::Painter& p = ui.painter();
        // The shadow: three translucent rings, 2 below, fading outwards.
        for (int i = 3; i >= 1; --i) {
            // `g` runs 9, 6, 3. The rings overlap, so the area next to the frame is covered three
            // times and the outer edge once, which is why each has a third of the alpha.
            const float g = 3.0f * static_cast<float>(i);
            ui_support::Colour c = t[28];
            c.a = static_cast<std::uint8_t>(c.a / 3);
            p.fill_rect({frame.x0 - g, frame.y0 + 2 - g, frame.x1 + g, frame.y1 + 2 + g}, c, 8 + g);
        }
        p.fill_rect(frame, t[1], 8);
        p.stroke_rect(frame, t[3], 8, 1);
        const FocusBarOutcome out =
            focus_bar_content(ui, *tab->document, *m, {frame.x0 + 12, frame.y0}, (frame.y0 + frame.y1) / 2);
        // Content begins 12 inside the frame and ends 8 before its right edge. If it starts at 112
        // in a frame at 100 and ends at 400, the width is 308.
        const float used = out.end_x + 8 - frame.x0;
        // Differences of up to half a point are ignored, so rounding noise does not keep resizing
        // the bar.
        if (std::abs(used - width) > 0.5f) ui.memory().set(width_id, used);
        action = out.action;
        // The former list goes back before the window ends, so that later drawing does not land in
        // the bar.
        if (window_painter) window_painter->swap_list(outer);
    }
    // ImGui needs End after each Begin, even one that returned false, so it stands outside the
    // condition.
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Run last, when `tab` and its document are no longer read, since the steps may change the
    // app's state. The frame id comes from the model, which is a copy.
    if (action) run_ui_steps(app, act_focus_bar(*action, m->frame));
}

}  // namespace brendosta::ui
