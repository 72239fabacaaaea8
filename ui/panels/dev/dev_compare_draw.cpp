#include "ui/panels/dev/dev_compare_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui/a11y/access_tree.h"
#include "ui/app_state.h"
#include "ui/canvas_overlay.h"
#include "ui/icons/icons.h"
#include "ui/panels/dev/dev_textures_draw.h"
#include "ui/panels/section/section_status_draw.h"
#include "ui/right/list_containers.h"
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

constexpr float kFooterHeight = 52;

Colour kind_colour(const ui_support::ThemeTokens& t, LayerChangeKind kind) {
    switch (kind) {
        case LayerChangeKind::added:
            return t[23];
        case LayerChangeKind::removed:
            return t[22];
        case LayerChangeKind::changed:
            return kChangedColour;
    }
    return kChangedColour;
}

std::string_view kind_word(LayerChangeKind kind) {
    switch (kind) {
        case LayerChangeKind::added:
            return tr("Added");
        case LayerChangeKind::removed:
            return tr("Removed");
        case LayerChangeKind::changed:
            return tr("Changed");
    }
    return {};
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

void compare_header(Ui& ui, const ui_support::ThemeTokens& t, Rect strip, std::string_view title,
                    std::string_view subtitle, DevCompareMode& mode, bool& open) {
    ui_support::Painter& p = ui.painter();
    const float cy = mid(strip.y0, strip.y1);
    const auto tg = ui.text(title, 13, FontFamily::semibold);
    p.galley(tg, {strip.x0 + 16, cy - tg->height / 2}, t[5]);
    const std::string sub = elide_text_to_width(ui, subtitle, 11, 320);
    const auto sg = ui.text(sub, 12);
    p.galley(sg, {strip.x0 + 16 + tg->width + 12, cy - sg->height / 2}, t[6]);
    // The segmented control, laid out leftwards from 48 before the right edge: Overlay, then Side by side.
    float right = strip.x1 - 48;
    const std::pair<DevCompareMode, std::string_view> options[2] = {
        {DevCompareMode::overlay, tr("Overlay")}, {DevCompareMode::side_by_side, tr("Side by side")}};
    for (const auto& [value, label] : options) {
        const auto g = ui.text(label, 11);
        const float w = g->width + 20;
        const Rect r{right - w, cy - 12, right, cy + 12};
        const auto id = keyed_number("compare_mode", static_cast<std::uint64_t>(value));
        const Response resp = ui.interact(id, r, Sense::click);
        const bool selected = mode == value;
        if (selected) {
            p.fill_rect(r, t[11], 5);
            p.stroke_rect(r, t[3], 5, 1);
        } else if (resp.hovered) {
            p.fill_rect(r, t[10], 5);
        }
        p.galley(g, {r.x0 + 10, cy - g->height / 2}, selected ? t[5] : t[6]);
        a11y_tab(ui, resp, label, selected);
        if (resp.clicked) mode = value;
        right = r.x0 - 4;
    }
    const Rect close{strip.x1 - 24 - 12, cy - 12, strip.x1 - 24 + 12, cy + 12};
    if (icon_button(ui, key_id("compare_close"), close, Icon::Close, tr("Close"))) open = false;
    p.fill_rect({strip.x0, strip.y1 - 1, strip.x1, strip.y1}, t[3], 0);
}

void paint_compare_side(Ui& ui, const ui_support::ThemeTokens& t, std::string_view slot, Point offset,
                        float scale, const std::shared_ptr<const CompareSide>& side,
                        std::optional<engine::NodeId> highlight) {
    if (!side) return;
    ui_support::Painter& p = ui.painter();
    auto map = [&](double x, double y) {
        return Point{offset.x + static_cast<float>((x - side->bounds.x0) * scale),
                     offset.y + static_cast<float>((y - side->bounds.y0) * scale)};
    };
    const Point a = map(side->bounds.x0, side->bounds.y0), b = map(side->bounds.x1, side->bounds.y1);
    const Rect picture{a.x, a.y, b.x, b.y};
    checkerboard(p, picture, 8);
    if (const ui_support::Texture* tex = dev_texture(ui, slot, side, &side->image))
        draw_dev_texture(*tex, picture);
    p.stroke_rect(picture, t[3], 0, 1);
    for (const CompareBox& box : side->boxes) {
        const Point c0 = map(box.rect.x0, box.rect.y0), c1 = map(box.rect.x1, box.rect.y1);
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
                  DevCompareMode mode, float& split, std::optional<engine::NodeId> highlight) {
    ui_support::Painter& p = ui.painter();
    p.fill_rect(rect, t[1], 0);
    if (!left || !right) return;
    const ComparePlacement l = compare_view_layout(rect, *left, *right, mode);
    const float label_y = rect.y0 + 28;
    auto label = [&](std::string_view text, float x, bool right_aligned) {
        const auto g = ui.text(text, 11, FontFamily::semibold);
        p.galley(g, {right_aligned ? x - g->width : x, label_y - g->height / 2}, t[6]);
    };
    if (mode == DevCompareMode::side_by_side) {
        paint_compare_side(ui, t, "compare_left", l.left_at, l.left_scale, left, highlight);
        paint_compare_side(ui, t, "compare_right", l.right_at, l.right_scale, right, highlight);
        label(left_label, l.left_at.x, false);
        label(right_label, l.right_at.x, false);
        return;
    }
    const Rect box = l.box;
    paint_compare_side(ui, t, "compare_right", l.right_at, l.right_scale, right, highlight);
    const float x = box.x0 + split * (box.x1 - box.x0);
    p.push_clip({l.area.x0, l.area.y0, std::max(l.area.x0, x), l.area.y1});
    paint_compare_side(ui, t, "compare_left", l.left_at, l.left_scale, left, highlight);
    p.pop_clip();
    label(left_label, box.x0, false);
    label(right_label, box.x1, true);
    const Response r = ui.interact(key_id("compare_split"), box, Sense::click_and_drag);
    if ((r.held || r.dragged || r.clicked) && r.pointer) split = compare_split_at(box, r.pointer->x);
    if (r.hovered || r.dragged) ui.set_cursor(ui_support::CursorKind::resize_horizontal);
    const float hx = box.x0 + split * (box.x1 - box.x0), hy = mid(box.y0, box.y1);
    p.fill_rect({hx - 1, box.y0, hx + 1, box.y1}, kSplitHandleColour, 0);
    p.circle({hx, hy}, 10, kSplitHandleColour, 0);
    split_icon(p, {hx, hy});
}

void compare_message(Ui& ui, const ui_support::ThemeTokens& t, Rect rect, std::string_view text) {
    ui.painter().fill_rect(rect, t[1], 0);
    const auto g = ui.text(text, 12, FontFamily::proportional, std::max(rect.x1 - rect.x0 - 120, 120.0f));
    ui.painter().galley(g, {mid(rect.x0, rect.x1) - g->width / 2, mid(rect.y0, rect.y1) - g->height / 2},
                        t[6]);
}

Response dev_change_row(Ui& ui, const ui_support::ThemeTokens& t, Rect row, ui_support::WidgetId id,
                        LayerChangeKind kind, std::string_view name, std::uint64_t depth,
                        std::uint64_t layers, bool selected, std::string_view tooltip) {
    ui_support::Painter& p = ui.painter();
    const Response r = ui.interact(id, row, Sense::click);
    if (r.hovered) ui.set_tooltip(id, tooltip);
    const std::string_view word = kind_word(kind);
    a11y_list_option(ui, r, std::string(word) + " " + std::string(name), selected);
    const Rect bg{row.x0 + 8, row.y0 + 1, row.x1 - 8, row.y1 - 1};
    if (selected)
        p.fill_rect(bg, t[18], 5);
    else if (r.hovered)
        p.fill_rect(bg, t[10], 5);
    const Colour c = kind_colour(t, kind);
    const float cy = mid(row.y0, row.y1);
    const auto pill_text = ui.text(word, 9, FontFamily::semibold);
    const Rect pill{row.x1 - 16 - pill_text->width - 10, cy - 8, row.x1 - 16, cy + 8};
    p.fill_rect(pill, scaled_colour(c, 0.15), 4);
    p.galley(pill_text, {pill.x0 + 5, cy - pill_text->height / 2}, c);
    const float indent = row.x0 + dev_change_row_indent(depth);
    p.circle({indent + 3, cy}, 3, c, 0);
    const float x = indent + 12;
    const std::string label =
        elide_text_to_width(ui, dev_change_row_label(name, layers), 11, std::max(pill.x0 - x - 8, 20.0f));
    const auto g = ui.text(label, 11);
    const bool removed = kind == LayerChangeKind::removed;
    p.galley(g, {x, cy - g->height / 2}, removed ? t[6] : t[5]);
    if (removed) p.line({x, cy}, {x + g->width, cy}, t[6], 1);
    return r;
}

DevCompareAction dev_change_panel(Ui& ui, const ui_support::ThemeTokens& t, Rect rect,
                                  const engine::CompareReport& report,
                                  std::optional<engine::NodeId>& hovered) {
    DevCompareAction action;
    ui_support::Painter& p = ui.painter();
    const auto g = ui.text(dev_change_summary(report), 11, FontFamily::semibold);
    p.galley(g, {rect.x0 + 16, rect.y0 + 18 - g->height / 2}, t[5]);
    const Rect list{rect.x0, rect.y0 + 36, rect.x1, rect.y1};
    const float width = list.x1 - list.x0, height = std::max(list.y1 - list.y0, 0.0f);
    const std::size_t count = report.changes.size() + (report.truncated ? 1 : 0);
    ImGui::SetCursorScreenPos(ImVec2(list.x0, list.y0));
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("compare_list"))),
                      ImVec2(width, height), false, ImGuiWindowFlags_None);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float scroll = ImGui::GetScrollY();
    const auto [first, last] = rows_in_view(count, kChangeRowHeight, scroll, height);
    p.push_clip({list.x0, list.y0, list.x1, list.y0 + height});
    hovered.reset();
    for (std::size_t i = first; i < last; ++i) {
        const float y = origin.y + kChangeRowHeight * static_cast<float>(i);
        const Rect row{origin.x, y, origin.x + width, y + kChangeRowHeight};
        if (i == report.changes.size()) {
            const auto note = ui.text(format_placeholders(tr("Only the first {n} changed layers are listed."),
                                                          {{"n", std::to_string(report.changes.size())}}),
                                      11);
            p.galley(note, {row.x0 + 16, mid(row.y0, row.y1) - note->height / 2}, t[6]);
            continue;
        }
        const engine::LayerChange& c = report.changes[i];
        const bool removed = c.change == LayerChangeKind::removed;
        const Response r =
            dev_change_row(ui, t, row, keyed_number("compare_row", i), c.change, c.name, c.depth, c.layers,
                           false, removed ? tr("Removed since it was marked") : tr("Select layer"));
        if (r.hovered) hovered = c.id;
        if (r.clicked && !removed) action = {0, c.id};
    }
    p.pop_clip();
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, kChangeRowHeight * static_cast<float>(count)));
    ImGui::EndChild();
    return action;
}

void dev_compare_window(AppState& app, Ui& ui) {
    const DevComparison* comparison = refresh_dev_compare(app);
    if (!comparison || !app.dev.compare) return;
    DevCompareState& state = *app.dev.compare;
    const std::shared_ptr<const DevComparison> held = state.cached;  // alive through the frame
    const ui_support::ThemeTokens& t = ui.tokens();
    const Rect screen = ui.screen();
    const Rect size = dev_compare_window_size(screen.x1 - screen.x0, screen.y1 - screen.y0);
    const float w = size.x1, h = size.y1;
    const float x0 = std::round(screen.x0 + (screen.x1 - screen.x0 - w) / 2);
    const float y0 = std::round(screen.y0 + std::max(0.0f, (screen.y1 - screen.y0 - h) / 2));
    const Rect frame{x0, y0, x0 + w, y0 + h};
    ui_support::Painter& p = ui.painter();
    p.fill_rect({frame.x0, frame.y0 + 2, frame.x1, frame.y1 + 3}, t[28], 10);
    p.fill_rect(frame, t[1], 8);
    p.stroke_rect(frame, t[3], 8, 1);
    bool open = true;
    const engine::CompareReport& report = comparison->report;
    compare_header(ui, t, {frame.x0, frame.y0, frame.x1, frame.y0 + kCompareHeaderHeight},
                   tr("Compare changes"), report.name, state.mode, open);
    const Rect strip{frame.x0, frame.y0 + kCompareHeaderHeight, frame.x1, frame.y1 - kFooterHeight};
    const Rect left{strip.x0, strip.y0, std::max(strip.x0, strip.x1 - kComparePanelWidth - 1), strip.y1};
    const Rect panel{left.x1 + 1, strip.y0, strip.x1, strip.y1};
    if (const std::optional<std::string_view> message = dev_compare_message(report))
        compare_message(ui, t, left, *message);
    else if (comparison->before && comparison->now)
        compare_view(ui, t, left, comparison->before, tr("Before"), comparison->now, tr("Now"), state.mode,
                     state.split, state.hovered);
    p.fill_rect({left.x1, strip.y0, left.x1 + 1, strip.y1}, t[3], 0);
    DevCompareAction action = dev_change_panel(ui, t, panel, report, state.hovered);
    p.fill_rect({frame.x0, strip.y1, frame.x1, strip.y1 + 1}, t[3], 0);
    // The footer, its buttons at the right.
    const float bw = text_button_width(ui, tr("Resolve change")) + 8 + text_button_width(ui, tr("Close"));
    ui.move_to({frame.x1 - 16 - bw, strip.y1 + (kFooterHeight - kControlHeight) / 2});
    std::uint8_t choice = 0;
    resolve_change_buttons(ui, report.changed, choice);
    if (choice == 1) action = {1, 0};
    if (choice == 2) action = {2, 0};
    const engine::NodeId frame_id = state.frame;
    const bool keep = apply_dev_compare_action(app, frame_id, action) && open;
    // The action may have closed or replaced the state.
    if (!keep && app.dev.compare && app.dev.compare->frame == frame_id) app.dev.compare.reset();
}

}  // namespace brendosta::ui
