/*
 * Gathers where the interface's regions lie during a frame and answers which region a point or a
 * keyboard step lands in. The record functions write into `regions_now` of the one KeyboardNav
 * held in widget memory under `kNavKey`, while `region_at` and `walk_regions` read only the frame
 * they are given. Region values double as indexes into `rects` and `kRegionNames`, so the three
 * orders must stay the same.
 */
#include "ui/state/keyboard_regions.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"

namespace brendosta::ui {
namespace {

using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

const WidgetId kNavKey = ui_support::key_id("brendosta_keyboard_nav");

// NaN is tested first because comparisons with it are false, so std::min and std::max would just
// return their first argument; two NaNs still give NaN.
float pick(float a, float b, bool low) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return low ? std::min(a, b) : std::max(a, b);
}

// The bottom edge is not tested, so a point below a short panel still belongs to its column.
bool within_column(const std::optional<Rect>& r, Point p) {
    return r && p.x >= r->x0 && p.x <= r->x1 && p.y >= r->y0;
}

}  // namespace

std::optional<Region> parse_region(std::string_view name) {
    for (std::size_t i = 0; i < kRegionNames.size(); ++i)
        if (base::ascii_iequal(name, kRegionNames[i])) return static_cast<Region>(i);
    return std::nullopt;
}

KeyboardNav& keyboard_nav(ui_support::WidgetMemory& memory) {
    return *memory.shared<KeyboardNav>(kNavKey);
}

void record_region(ui_support::WidgetMemory& memory, Region region, Rect rect) {
    std::optional<Rect>& slot = keyboard_nav(memory).regions_now.rects[static_cast<std::size_t>(region)];
    if (!slot) {
        slot = rect;
        return;
    }
    slot = Rect{pick(slot->x0, rect.x0, true), pick(slot->y0, rect.y0, true), pick(slot->x1, rect.x1, false),
                pick(slot->y1, rect.y1, false)};
}

void record_canvas_widget(ui_support::WidgetMemory& memory, WidgetId id) {
    keyboard_nav(memory).regions_now.canvas_id = id;
}

void record_popup(ui_support::WidgetMemory& memory, WidgetId owner, WidgetId popup) {
    RegionFrame& now = keyboard_nav(memory).regions_now;
    now.popup_owner_id = owner;
    now.popup_id = popup;
}

std::optional<WidgetId> first_focusable_in_layer(ui_support::WidgetMemory& memory, WidgetId popup) {
    const unsigned layer = ui_support::imgui_id(popup);
    const WidgetId handle = ui_support::child_id(popup, "move");
    for (const ui_support::LayerTarget& t : ui_support::focus_targets(memory).layered_last)
        if (t.layer == layer && t.id != handle) return t.id;
    return std::nullopt;
}

std::optional<Region> region_at(const RegionFrame& f, Point p) {
    const auto& r = f.rects;
    if (r[0] && r[0]->contains(p)) return Region::toolbar;
    if (within_column(r[1], p)) return Region::layers;
    if (within_column(r[3], p)) return Region::properties;
    if (r[2] && r[2]->contains(p)) return Region::canvas;
    return std::nullopt;
}

Region walk_regions(Region from, std::int32_t n, const RegionFrame& shown) {
    n = std::clamp<std::int32_t>(n, -4, 4);
    int r = static_cast<int>(from);
    // The canvas counts even when unrecorded, so each lap of four uses up at least one step and
    // this many turns suffice.
    const int limit = 4 * std::max(std::abs(n), 1);
    for (int i = 0; i < limit && n != 0; ++i) {
        // Adding 4 before the second remainder wraps a backward step: from 0, −1 becomes 3.
        r = ((r + (n > 0 ? 1 : -1)) % 4 + 4) % 4;
        // With properties unrecorded and the toolbar recorded, one step forward from canvas (2)
        // passes 3 uncounted and ends on 0.
        if (r == static_cast<int>(Region::canvas) || shown.rects[static_cast<std::size_t>(r)])
            n += n > 0 ? -1 : 1;
    }
    return static_cast<Region>(r);
}

}  // namespace brendosta::ui
