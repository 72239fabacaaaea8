/*
 * Draws the scale panel and hands what the user enters to apply_scale_request. Each frame
 * scale_panel measures the selection box, draws the size fields and then the factor row from it,
 * and runs at most one scale request after both are drawn. A click in the anchor grid takes
 * another path: it runs its own command at once, and the anchor itself is kept in the session's
 * tool state. The outline button row is independent of scaling.
 */
#include "ui/panels/vector/scale_panel_draw.h"

#include <algorithm>

#include <imgui.h>

#include "ui/panels/vector/vector_points.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Numbers the dots 0 to 8 by row and then column, so each keeps its own id from frame to frame.
WidgetId anchor_dot_id(std::uint8_t row, std::uint8_t column) {
    return ui_support::keyed_number("scale_anchor_dot", row * 3u + column);
}

}  // namespace

std::optional<std::pair<std::uint8_t, std::uint8_t>> scale_anchor_grid(Ui& ui, std::uint8_t column,
                                                                       std::uint8_t row) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(48, 48);
    ui.painter().fill_rect(r, t[12], 5);
    std::optional<std::pair<std::uint8_t, std::uint8_t>> clicked;
    for (std::uint8_t rr = 0; rr < 3; ++rr) {
        for (std::uint8_t cc = 0; cc < 3; ++cc) {
            // Three 16-unit cells fill the 48-unit square, with centres at 8, 24 and 40. The hit
            // areas reach 8 units each way, so they meet without gaps and are larger than the dots
            // drawn.
            const float cx = r.x0 + 8 + 16.0f * cc, cy = r.y0 + 8 + 16.0f * rr;
            const Response resp =
                ui.interact(anchor_dot_id(rr, cc), {cx - 8, cy - 8, cx + 8, cy + 8}, Sense::click);
            if (resp.clicked) clicked = std::pair{cc, rr};
            // The current anchor is tested before hover, so it keeps its 7-unit mark under the
            // pointer; a hovered dot is 6 units wide and the others 4.
            if (cc == column && rr == row) {
                ui.painter().fill_rect({cx - 3.5f, cy - 3.5f, cx + 3.5f, cy + 3.5f}, t[14], 2);
            } else if (resp.hovered) {
                ui.painter().fill_rect({cx - 3, cy - 3, cx + 3, cy + 3}, t[8], 1);
            } else {
                ui.painter().fill_rect({cx - 2, cy - 2, cx + 2, cy + 2}, t[9], 1);
            }
        }
    }
    ui.painter().stroke_rect(r, t[3], 5, 1);
    return clicked;
}

std::optional<ScaleRequest> scale_size_fields(Ui& ui, float row_height, const geom::Rect& box,
                                              float field_width) {
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    std::optional<ScaleRequest> out;
    ControlRow row(ui, row_height);
    for (const bool height : {false, true}) {
        row.next(field_width);
        NumberFieldArgs a;
        a.label = LabelText{height ? "H" : "W"};
        // Rounding is for display only. The request below divides by the unrounded side, so a
        // width of 100.456 shows as 100.46 but still scales by the exact ratio.
        a.value = round_hundredths(height ? h : w);
        a.width = field_width;
        a.placeholder = std::string(tr("Mixed"));
        const NumberFieldOutput o = number_field(ui, key_id(height ? "scale_h" : "scale_w"), a);
        if (auto r = scale_size_request(o.change, height ? h : w)) out = r;
    }
    return out;
}

std::optional<ScaleRequest> scale_factor_anchor_row(AppState& app, Ui& ui, float row_height, float inset,
                                                    float field_width) {
    const engine::ToolState& tools = app.session.tools;
    ControlRow row(ui, row_height);
    row.next(field_width);
    NumberFieldArgs a;
    // Fixed at 1 because the factor is relative: once a scale has run, the new size is again one
    // times itself.
    a.value = 1;
    a.suffix = "x";
    a.width = field_width;
    a.step = 0.1;
    a.placeholder = std::string(tr("Mixed"));
    const std::optional<ScaleRequest> out =
        scale_factor_request(number_field(ui, key_id("scale_k"), a).change);
    row.next(0, 0);  // 8 more than the gap
    // The grid needs its full 48 units even when the row leaves less; a row height of 52 with an
    // inset of 2 gives exactly 48.
    row.next(48, std::max(row_height - 2 * inset, 48.0f));
    if (auto dot = scale_anchor_grid(ui, tools.scale_anchor_column, tools.scale_anchor_row)) {
        // The dot is not compared with the current anchor, so clicking the marked one runs the
        // command too.
        json::Json p = json::Json::object();
        p["anchor"] = std::string(scale_anchor_name(dot->first, dot->second));
        run_ui_command(app, "tool.scaleAnchor", p);
    }
    return out;
}

bool wide_button_row(Ui& ui, WidgetId id, float row_height, float inset, ui_support::Colour outline,
                     ui_support::Colour label_colour, ui_support::Colour hover, std::string_view label) {
    // Keeps 32 units of the available width free, and the text below gives up 16 more; both stop
    // at 1 so that a very narrow panel never asks for a zero or negative width.
    const float width = std::max(ui.available_width() - 32, 1.0f);
    const auto g =
        ui.text(label, kUiFontSize, ui_support::FontFamily::proportional, std::max(width - 16, 1.0f));
    // A label wrapped onto more lines than the outline holds makes the outline and its row taller.
    const float outline_height = std::max(row_height - 2 * inset, g->height + 8);
    // Adding both insets back makes the row grow with the outline, so a wrapped label does not run
    // into the next row.
    ControlRow row(ui, outline_height + 2 * inset);
    const Rect r = row.next(width, outline_height);
    const Response resp = ui.interact(id, r, Sense::click);
    record_node(ui.memory(), id, AccessNode{AccessRole::button, std::string(label), {}, {}, {}, r});
    if (resp.hovered) ui.painter().fill_rect(r, hover, 5);
    ui.painter().stroke_rect(r, outline, 5, 1);
    ui.painter().galley(g, {(r.x0 + r.x1) / 2 - g->width / 2, (r.y0 + r.y1) / 2 - g->height / 2},
                        label_colour);
    return resp.clicked;
}

void scale_panel(AppState& app, Ui& ui, const model::Document& doc, std::span<const model::NodeId> ids) {
    // Without a box there is no size to divide by and no anchor point, so the whole section is
    // left out.
    const std::optional<geom::Rect> box = scale_selection_box(doc, ids);
    if (!box) return;
    const float w = two_column_width(ui.available_width());
    section_header(ui, tr("Scale"), {}, false);
    caption_row(ui, tr("Dimensions"));
    std::optional<ScaleRequest> request = scale_size_fields(ui, kControlRowHeight, *box, w);
    caption_row(ui, tr("Scale"), tr("Anchor"), w + kRowGap);
    // A factor entered in the same frame replaces a size request, so the selection is scaled once
    // and not twice from one box.
    if (auto factor = scale_factor_anchor_row(app, ui, 52, 2, w)) request = factor;
    if (request) apply_scale_request(app, ids, *box, request, request->phase == ScalePhase::drag_end);
}

void scale_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const model::NodeId> ids) {
    scale_panel(app, ui, doc, ids);
}

}  // namespace brendosta::ui
