/*
 * Draws the change comparison in immediate mode, from the window down to one picture's boxes.
 * dev_compare_window refreshes the comparison, places the window and hands compare_changes_body a
 * bundle of views; the body draws the header, then a message or the two pictures, then the list
 * and the footer. Mode, split, the hovered layer and the chosen layer come back through
 * references, and a footer button through an action. The action is applied only after drawing has
 * ended, because it may drop the state the drawing reads. A layer hovered in the list in one frame
 * is highlighted in the pictures in the next.
 */
#include "ui/panels/dev/dev_compare_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui/canvas/canvas_overlay.h"
#include "ui/icons/icons.h"
#include "ui/panels/dev/change_rows_draw.h"
#include "ui/panels/dev/dev_textures_draw.h"
#include "ui/panels/section/section_status_draw.h"
#include "ui/state/app_state.h"
#include "ui/widgets/child_painting_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using engine::LayerChangeKind;
using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;

namespace {

// One point for the rule at the top and 48 for the row of buttons under it.
constexpr float kFooterHeight = 49;

Colour kind_colour(const ui_support::ThemeTokens& t, LayerChangeKind kind) {
    switch (kind) {
        case LayerChangeKind::added:
            return t[23];
        case LayerChangeKind::removed:
            return t[22];
        case LayerChangeKind::changed:
            return kChangedColour;
    }
    // Reached only by a value outside the enumerators; it gives every path a return value.
    return kChangedColour;
}

float mid(float a, float b) {
    return (a + b) / 2;
}

// Two vertical bars with a small block between them, white, in a 12-point box centred on `c`.
void split_icon(ui_support::Painter& p, Point c) {
    const Colour white{255, 255, 255, 255};
    p.fill_rect({c.x - 4, c.y - 4, c.x - 2.5f, c.y + 4}, white, 0);
    p.fill_rect({c.x + 2.5f, c.y - 4, c.x + 4, c.y + 4}, white, 0);
    p.fill_rect({c.x - 1, c.y - 1, c.x + 1, c.y + 1}, white, 0);
}

}  // namespace

// Layers are painted back to front: checkerboard, texture, outline, then the change boxes, so the
// boxes stay visible over the picture. A null side paints nothing.
void paint_compare_side(Ui& ui, const ui_support::ThemeTokens& t, std::string_view slot, Point offset,
                        float scale, const std::shared_ptr<const CompareSide>& side,
                        std::optional<engine::NodeId> highlight) {
    if (!side) return;
    ui_support::Painter& p = ui.painter();
    // The bounds' origin is taken off before scaling, so that corner lands on `offset`. With
    // bounds starting at x 100, scale 0.5 and offset 20, a layer at x 140 is drawn at 40.
    auto map = [&](double x, double y) {
        return Point{offset.x + static_cast<float>((x - side->bounds.x0) * scale),
                     offset.y + static_cast<float>((y - side->bounds.y0) * scale)};
    };
    const Point a = map(side->bounds.x0, side->bounds.y0), b = map(side->bounds.x1, side->bounds.y1);
    const Rect picture{a.x, a.y, b.x, b.y};
    checkerboard(p, picture, 8);
    // Without a texture the checkerboard stays in its place, and the boxes are still drawn over
    // it.
    if (const ui_support::Texture* tex = dev_texture(ui, slot, side, &side->image))
        draw_dev_texture(*tex, picture);
    p.stroke_rect(picture, t[3], 0, 1);
    for (const CompareBox& box : side->boxes) {
        const Point c0 = map(box.rect.x0, box.rect.y0), c1 = map(box.rect.x1, box.rect.y1);
        // Grown by one point on each side so the outline lies around the layer; a layer without
        // width still gets a box 2 points wide.
        const Rect r{std::min(c0.x, c1.x) - 1, std::min(c0.y, c1.y) - 1, std::max(c0.x, c1.x) + 1,
                     std::max(c0.y, c1.y) + 1};
        const Colour c = kind_colour(t, box.kind);
        if (highlight && *highlight == box.id) {
            p.fill_rect(r, scaled_colour(c, 0.18), 0);
            p.stroke_rect(r, c, 0, 2);
        } else {
            p.stroke_rect(r, c, 0, 1);
        }
    }
}

void compare_view(Ui& ui, const ui_support::ThemeTokens& t, Rect rect,
                  const std::shared_ptr<const CompareSide>& left, std::string_view left_label,
                  const std::shared_ptr<const CompareSide>& right, std::string_view right_label,
                  CompareMode mode, float& split, std::optional<engine::NodeId> highlight,
                  std::string_view slots) {
    ui_support::Painter& p = ui.painter();
    const std::string left_slot = std::string(slots) + "_left", right_slot = std::string(slots) + "_right";
    p.fill_rect(rect, t[1], 0);
    // The background is already filled, so a missing picture leaves a plain area.
    if (!left || !right) return;
    const ComparePlacement l = compare_view_layout(rect, *left, *right, mode);
    const float label_y = rect.y0 + 28;
    auto label = [&](std::string_view text, float x, bool right_aligned) {
        const auto g = ui.text(text, 11, FontFamily::semibold);
        p.galley(g, {right_aligned ? x - g->width : x, label_y - g->height / 2}, t[6]);
    };
    if (mode == CompareMode::side_by_side) {
        paint_compare_side(ui, t, left_slot, l.left_at, l.left_scale, left, highlight);
        paint_compare_side(ui, t, right_slot, l.right_at, l.right_scale, right, highlight);
        label(left_label, l.left_at.x, false);
        label(right_label, l.right_at.x, false);
        return;
    }
    const Rect box = l.box;
    // The right picture is painted whole and the left one over it, clipped at the split. A box
    // from 100 to 500 with split 0.25 shows the left picture up to x 200. Swapping the two calls
    // would hide the left picture wherever the right one is opaque.
    paint_compare_side(ui, t, right_slot, l.right_at, l.right_scale, right, highlight);
    const float x = box.x0 + split * (box.x1 - box.x0);
    p.push_clip({l.area.x0, l.area.y0, std::max(l.area.x0, x), l.area.y1});
    paint_compare_side(ui, t, left_slot, l.left_at, l.left_scale, left, highlight);
    p.pop_clip();
    label(left_label, box.x0, false);
    label(right_label, box.x1, true);
    const Response r = ui.interact(key_id("compare_split"), box, Sense::click_and_drag);
    // A plain press moves the split as well as a drag does, and a pointer outside the box is
    // clamped to its edge by compare_split_at.
    if ((r.held || r.dragged || r.clicked) && r.pointer) split = compare_split_at(box, r.pointer->x);
    if (r.hovered || r.dragged) ui.set_cursor(ui_support::CursorKind::resize_horizontal);
    // Computed again from the split just updated, so the handle is under the pointer in this
    // frame; the pictures above were clipped with the earlier value and follow in the next.
    const float hx = box.x0 + split * (box.x1 - box.x0), hy = mid(box.y0, box.y1);
    p.fill_rect({hx - 1, box.y0, hx + 1, box.y1}, kSplitHandleColour, 0);
    p.circle({hx, hy}, 10, kSplitHandleColour, 0);
    split_icon(p, {hx, hy});
}

void compare_message(Ui& ui, const ui_support::ThemeTokens& t, Rect rect, std::string_view text) {
    ui.painter().fill_rect(rect, t[1], 0);
    // Leaves 60 points free on each side: a rect 600 wide wraps at 480, and one under 240 wraps at
    // 120.
    const auto g = ui.text(text, 12, FontFamily::proportional, std::max(rect.x1 - rect.x0 - 120, 120.0f));
    ui.painter().galley(g, {mid(rect.x0, rect.x1) - g->width / 2, mid(rect.y0, rect.y1) - g->height / 2},
                        t[6]);
}

void compare_change_list(Ui& ui, std::span<const ReviewLayerChange> layers, bool truncated,
                         std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen) {
    const std::size_t n = std::min(layers.size(), kMaxReviewLayerRows);
    for (std::size_t i = 0; i < n; ++i) {
        const ReviewLayerChange& l = layers[i];
        const bool removed = l.change == ReviewChange::removed;
        // A removed layer has no counterpart to select, so its row still reports the hover but its
        // click is ignored below.
        const std::optional<Response> r =
            layer_change_entry(ui, keyed_number("compare_layer", l.id), l, false,
                               removed ? tr("Removed since it was marked") : tr("Select layer"));
        if (r && r->hovered) hovered = l.id;
        if (r && r->clicked && !removed) chosen = l.id;
    }
    // The note appears when the report itself was cut short or when the rows pass the cap: 2000
    // complete rows show none, 2001 do.
    if (truncated || layers.size() > n) {
        const Rect row = ui.allocate(ui.available_width(), 22);
        const auto g = ui.text(format_placeholders(tr("Only the first {n} changed layers are listed."),
                                                   {{"n", std::to_string(kMaxReviewLayerRows)}}),
                               11);
        ui.painter().galley(g, {row.x0 + 16, mid(row.y0, row.y1) - g->height / 2}, ui.tokens()[6]);
    }
}

// Positions come from `origin` and `size`, with the cursor moved explicitly before the list and
// the footer, and left under the footer at the end.
bool compare_changes_body(Ui& ui, Point size, CompareMode& mode, float& split, const CompareChangesBody& body,
                          const std::function<void(Ui&, Rect row)>& footer,
                          std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen) {
    const ui_support::ThemeTokens& t = ui.tokens();
    ui_support::Painter& p = ui.painter();
    const Point origin = ui.layout_cursor();
    const bool closed = compare_header(ui, size.x, tr("Compare changes"), body.subtitle, mode);
    const float top = origin.y + kCompareHeaderHeight;
    // The 98 covers the 48-point header and the 49-point footer with one point over: a height of
    // 600 leaves 502. Under 138 the floor of 40 applies and the body grows taller than `size`.
    const float content_h = std::max(size.y - 98, 40.0f);
    // The list's width and the one-point divider come off first: of 1000 points the pictures get
    // 669 and the list 330.
    const Rect left{origin.x, top, origin.x + std::max(size.x - kComparePanelWidth - 1, 0.0f),
                    top + content_h};
    // A message wins over the pictures. With no message and a picture missing, the area is left
    // unpainted.
    if (body.message)
        compare_message(ui, t, left, *body.message);
    else if (body.before && body.now)
        compare_view(ui, t, left, body.before, tr("Before"), body.now, tr("Now"), mode, split, body.highlight,
                     "compare");
    p.fill_rect({left.x1, top, left.x1 + 1, left.y1}, t[3], 0);
    // The summary over the scrolling list.
    const Rect panel{left.x1 + 1, top, origin.x + size.x, left.y1};
    const auto g = ui.text(body.summary, 11, FontFamily::semibold);
    p.galley(g, {panel.x0 + 16, panel.y0 + 18 - g->height / 2}, t[5]);
    ui.move_to({panel.x0, panel.y0 + 36});
    // ImGui reads a zero child size as the rest of the window, so the height has to stay positive.
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("compare_list"))),
                      ImVec2(panel.x1 - panel.x0, std::max(content_h - 36, 1.0f)), false,
                      ImGuiWindowFlags_NoBackground);
    // Pushed inside the child and popped before EndChild, because ImGui expects the style stack to
    // balance within each window. Zero spacing lets the rows touch.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    {
        // The braces end this object's life while the child is still the current window.
        const ChildListPainting painting(ui);
        compare_change_list(ui, body.layers, body.truncated, hovered, chosen);
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ui.move_to({origin.x, left.y1});
    const Rect f = ui.allocate(size.x, kFooterHeight);
    p.fill_rect({f.x0, f.y0, f.x1, f.y0 + 1}, t[3], 0);
    // Calling an empty std::function throws, hence the test.
    if (footer) footer(ui, {f.x0 + 16, f.y0 + 1, f.x1 - 16, f.y1});
    ui.move_to({origin.x, f.y1});
    return closed;
}

void dev_compare_window(AppState& app, Ui& ui) {
    const DevComparison* comparison = refresh_dev_compare(app);
    // Checked after the refresh, which can drop the state itself.
    if (!comparison || !app.dev.compare) return;
    DevCompareState& state = *app.dev.compare;
    const std::shared_ptr<const DevComparison> held = state.cached;  // alive through the frame
    const Rect screen = ui.screen();
    const Rect size = dev_compare_window_size(screen.x1 - screen.x0, screen.y1 - screen.y0);
    // The size rect's x1 and y1 serve as width and height. On a 1000 × 300 screen the window is
    // 936 × 320, so it starts 32 points in, and the floor of zero keeps its top at the screen's
    // edge.
    const Point at{std::round(screen.x0 + (screen.x1 - screen.x0 - size.x1) / 2),
                   std::round(screen.y0 + std::max(0.0f, (screen.y1 - screen.y0 - size.y1) / 2))};
    const float body_h = size.y1 - 2 * kDialogMargin - kDialogTitleHeight;
    const engine::CompareReport& report = comparison->report;
    const std::string summary = dev_change_summary(report);
    // Holds views into `summary` and the comparison, so both must outlive the window call; passing
    // the summary as a temporary would leave a dangling view.
    const CompareChangesBody body{report.name,        summary,         dev_compare_message(report),
                                  comparison->before, comparison->now, comparison->rows,
                                  report.truncated,   state.hovered};
    DevCompareAction action;
    std::optional<engine::NodeId> hovered, chosen;
    bool closed = false;
    const bool open =
        styled_window(ui, key_id("dev_compare_window"), tr("Compare changes"), at,
                      size.x1 - 2 * kDialogMargin, [&](Ui& u, float w) {
                          ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
                          closed = compare_changes_body(
                              u, {w, body_h}, state.mode, state.split, body,
                              [&](Ui& fu, Rect row) {
                                  const float bw = text_button_width(fu, tr("Resolve change")) + kRowGap +
                                                   text_button_width(fu, tr("Close"));
                                  fu.move_to({row.x1 - bw, mid(row.y0, row.y1) - kControlHeight / 2});
                                  // The buttons' 1 and 2 are the action's own codes for resolve
                                  // and close, so the choice is passed on unchanged; 0 means no
                                  // click.
                                  std::uint8_t choice = 0;
                                  resolve_change_buttons(fu, report.changed, choice);
                                  if (choice != 0) action = {choice, 0};
                              },
                              hovered, chosen);
                          ImGui::PopStyleVar();
                      });
    // Stored before the action runs, since the state may be gone afterwards. With no row hovered
    // this clears the highlight.
    state.hovered = hovered;
    // A footer button wins over a row clicked in the same frame.
    if (chosen && action.code < 0) action = {0, *chosen};
    // Copied out because `state` must not be read once the action has run.
    const engine::NodeId frame_id = state.frame;
    // The action stands first in the chain so that it is carried out even in the frame in which
    // the window closes.
    const bool keep = apply_dev_compare_action(app, frame_id, action) && open && !closed;
    // The action may have closed or replaced the state.
    if (!keep && app.dev.compare && app.dev.compare->frame == frame_id) app.dev.compare.reset();
}

}  // namespace brendosta::ui
