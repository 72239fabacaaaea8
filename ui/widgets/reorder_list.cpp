#include "ui/widgets/reorder_list.h"

#include <algorithm>

#include "ui/icons/icons.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

ui_support::WidgetId drag_id(ui_support::WidgetId list) {
    return ui_support::child_id(list, "dragging");
}

}  // namespace

std::optional<ReorderTarget> reorder_target(const ReorderList& list, ui_support::Point p) {
    if (list.rows.empty()) return std::nullopt;
    const ui_support::Rect& first = list.rows.front().rect;
    const ui_support::Rect& last = list.rows.back().rect;
    const float m = std::min(first.height(), last.height()) / 2;
    const float x0 = std::min({first.x0, last.x0, first.x1, last.x1});
    const float x1 = std::max({first.x0, last.x0, first.x1, last.x1});
    if (!(p.x >= x0 && p.x <= x1 && p.y >= first.y0 - m && p.y <= last.y1 + m)) return std::nullopt;
    std::optional<std::size_t> i;
    for (std::size_t k = 0; k < list.rows.size(); ++k)
        if (list.rows[k].key == list.dragged_key) i = k;
    if (!i) return std::nullopt;
    std::size_t u = 0;
    for (const ReorderRow& r : list.rows)
        if (p.y > (r.rect.y0 + r.rect.y1) / 2) ++u;
    if (u == *i || u == *i + 1) return std::nullopt;
    std::size_t target = *i < u ? u - 1 : u;
    if (list.reversed) target = list.rows.size() - 1 - target;
    return ReorderTarget{u, target};
}

ReorderList begin_reorder_list(ui_support::Ui& ui, ui_support::WidgetId list_id, bool reversed) {
    ReorderList list;
    list.list_id = list_id;
    list.reversed = reversed;
    const ui_support::WidgetId id = drag_id(list_id);
    auto key = ui.memory().get<std::uint64_t>(id);
    if (key && ui.key_pressed("Escape")) {
        ui.consume_key("Escape");
        ui.memory().remove<std::uint64_t>(id);
        key.reset();
    }
    list.dragging = key.has_value();
    list.dragged_key = key.value_or(0);
    return list;
}

void reorder_grip(ui_support::Ui& ui, ReorderList& list, std::uint64_t key, ui_support::Rect row,
                  std::string_view label) {
    const ui_support::Rect grip{row.x0, row.y0, row.x0 + 16, row.y1};
    const ui_support::WidgetId id =
        ui_support::child_id(ui_support::child_id(list.list_id, "grip"), std::to_string(key));
    // Dragged by the pointer only: the keyboard has nothing to do on it, so it is no Tab stop.
    const ui_support::Response r = ui.interact(id, grip, ui_support::Sense::drag, false);
    const bool row_hovered = ui.input().pointer_x && ui.input().pointer_y &&
                             row.contains({*ui.input().pointer_x, *ui.input().pointer_y});
    if (r.drag_started) {
        list.dragging = true;
        list.dragged_key = key;
        ui.memory().set(drag_id(list.list_id), key);
    }
    const bool this_dragged = list.dragging && list.dragged_key == key;
    if ((!list.dragging && row_hovered) || this_dragged) {
        const float cx = (grip.x0 + grip.x1) / 2, cy = (grip.y0 + grip.y1) / 2;
        const ui_support::Rect square{cx - 6, cy - 6, cx + 6, cy + 6};
        ui.painter().fill_rect(square, ui.tokens()[1], 0);
        paint_icon(ui.painter(), square, Icon::DragHandle, ui.tokens()[9], ui.ppp());
    }
    if (!list.dragging && r.hovered) ui.set_cursor(ui_support::CursorKind::grab);
    if (r.drag_started || this_dragged) list.drag_label = std::string(label);
    list.rows.push_back({key, row});
}

std::optional<ReorderMove> finish_reorder_list(ui_support::Ui& ui, ReorderList& list) {
    if (!list.dragging) return std::nullopt;
    const ui_support::FrameInput& in = ui.input();
    std::optional<ReorderTarget> pending;
    if (in.pointer_x && in.pointer_y) pending = reorder_target(list, {*in.pointer_x, *in.pointer_y});
    if (pending) {
        const std::size_t u = pending->slot, n = list.rows.size();
        float y;
        if (u == 0)
            y = list.rows.front().rect.y0;
        else if (u == n)
            y = list.rows.back().rect.y1;
        else
            y = (list.rows[u - 1].rect.y1 + list.rows[u].rect.y0) / 2;
        float left = list.rows.front().rect.x0, right = list.rows.front().rect.x1;
        for (const ReorderRow& r : list.rows) {
            left = std::min(left, r.rect.x0);
            right = std::max(right, r.rect.x1);
        }
        ui.painter().line({left + 16, y}, {right - 16, y}, kFocusColour, 2);
    }
    if (list.drag_label && in.pointer_x && in.pointer_y) {
        const auto g = ui.text(*list.drag_label, 11);
        const ui_support::Rect box{*in.pointer_x + 14, *in.pointer_y + 10, *in.pointer_x + 14 + g->width + 16,
                                   *in.pointer_y + 10 + g->height + 8};
        ui.painter().fill_rect(box, ui.tokens()[1], 5);
        ui.painter().stroke_rect(box, kFocusColour, 5, 1);
        ui.painter().galley(g, {box.x0 + 8, box.y0 + 4}, ui.tokens()[5]);
        ui.set_cursor(ui_support::CursorKind::grabbing);
    }
    if (!in.released[0]) return std::nullopt;
    ui.memory().remove<std::uint64_t>(drag_id(list.list_id));
    if (!pending) return std::nullopt;
    return ReorderMove{list.dragged_key, pending->target};
}

}  // namespace brendosta::ui
