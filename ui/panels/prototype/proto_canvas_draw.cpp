#include "ui/panels/prototype/proto_canvas_draw.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "ui/frame_regions.h"
#include "ui/panels/prototype/proto_tab_draw.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;

constexpr Colour kRingWhite{255, 255, 255, 255};
constexpr int kCurveSegments = 24;

Point pt(geom::Point p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

Colour scaled(Colour c, double f) {
    auto s = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * f)); };
    return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

void stroke_curve(ui_support::Painter& painter, const Curve& c, Colour colour, float width) {
    std::array<Point, kCurveSegments + 1> pts;
    for (int i = 0; i <= kCurveSegments; ++i) {
        const double t = static_cast<double>(i) / kCurveSegments, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        pts[i] = {static_cast<float>(a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x),
                  static_cast<float>(a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y)};
    }
    painter.polyline(pts, colour, width, false);
}

void paint_arrow(ui_support::Painter& painter, const Curve& c, Colour colour) {
    const auto tri = arrowhead(c);
    const std::array<Point, 3> pts = {pt(tri[0]), pt(tri[1]), pt(tri[2])};
    painter.fill_convex(pts, colour);
}

void paint_handle(ui_support::Painter& painter, geom::Point at, float radius, Colour accent) {
    const Point c = pt(at);
    painter.circle(c, radius, accent, 0);
    painter.circle(c, radius, kRingWhite, 1.5f);
    painter.line({c.x - 3.5f, c.y}, {c.x + 3.5f, c.y}, kRingWhite, 1.5f);
    painter.line({c.x, c.y - 3.5f}, {c.x, c.y + 3.5f}, kRingWhite, 1.5f);
}

std::optional<ProtoCanvasDrag> drag_get(const ui_support::WidgetMemory& memory) {
    return memory.get<ProtoCanvasDrag>(ui_support::key_id("proto_canvas_drag"));
}

}  // namespace

CanvasMapping canvas_mapping(const AppState& app, const CanvasRect& canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (tab == nullptr) return {};
    const engine::ViewState& v = tab->view;
    return {v.zoom, {v.center_x, v.center_y}, v.width, v.height, {canvas.min_x, canvas.min_y}};
}

void paint_proto_connections(ui_support::Painter& painter, std::span<const ConnectionArrow> arrows,
                             std::span<const NodeId> selection,
                             const std::optional<ProtoEditorTarget>& edited,
                             std::optional<geom::Point> pointer, bool dragging, Colour accent) {
    for (const ConnectionArrow& a : arrows) {
        const bool selected = std::find(selection.begin(), selection.end(), a.source) != selection.end();
        const bool is_edited = edited && edited->layer == a.source && edited->index == a.index;
        const bool hovered = !dragging && pointer && curve_hit(a.curve, *pointer);
        const ConnectionStyle style = connection_style(hovered, selected, is_edited);
        const Colour c = style.faded ? scaled(accent, 0.55) : accent;
        const float width = c.a == 0 ? 0 : style.width;
        stroke_curve(painter, a.curve, c, width);
        painter.circle(pt(a.curve[0]), 3.5f, c, 0);
        painter.circle(pt(a.curve[0]), 3.5f, kRingWhite, 1);
        paint_arrow(painter, a.curve, c);
    }
}

void proto_connections_overlay(OverlayContext& ctx, const AppState& app,
                               const ui_support::WidgetMemory& memory, const CanvasRect& canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (app.right_tab != RightTab::prototype || tab == nullptr || !tab->document) return;
    const model::Document& doc = *tab->document;
    const CanvasMapping m = canvas_mapping(app, canvas);
    const NodeId page = doc.current_page.value_or(0);
    const std::vector<ConnectionArrow> arrows = proto_connection_arrows(doc, page, m);
    const std::optional<ProtoEditorTarget> edited = proto_editor_target(memory);
    const std::optional<ProtoCanvasDrag> drag = drag_get(memory);
    std::optional<geom::Point> pointer;
    if (ctx.pointer) pointer = geom::Point{ctx.pointer->x, ctx.pointer->y};
    paint_proto_connections(ctx.painter, arrows, tab->selection, edited, pointer, drag.has_value(),
                            ctx.accent);
    // Where the emphasised interactions lead.
    for (NodeId id : tab->selection) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        for (std::size_t i = 0; i < n->interactions.size(); ++i)
            if (auto d = first_destination(n->interactions[i]))
                if (auto b = model::node_page_bounds(doc, *d)) {
                    const geom::Rect r = m.to_screen(*b);
                    ctx.painter.stroke_rect({static_cast<float>(r.x0), static_cast<float>(r.y0),
                                             static_cast<float>(r.x1), static_cast<float>(r.y1)},
                                            scaled(ctx.accent, 0.7), 0, 1);
                }
    }
    if (!drag) {
        if (tab->text_edit) return;
        for (const ConnectionHandle& h : connection_handles(doc, tab->selection, m)) {
            const bool near =
                pointer && std::hypot(pointer->x - h.at.x, pointer->y - h.at.y) <= kConnectionHandleHit;
            paint_handle(ctx.painter, h.at, near ? 8 : 7, ctx.accent);
        }
        return;
    }
    if (auto target = proto_drop_target(doc, page, m, drag->at);
        target && own_top_level_frame(doc, drag->source) != target)
        if (auto b = model::node_page_bounds(doc, *target)) {
            const geom::Rect r = m.to_screen(*b);
            ctx.painter.stroke_rect({static_cast<float>(r.x0), static_cast<float>(r.y0),
                                     static_cast<float>(r.x1), static_cast<float>(r.y1)},
                                    ctx.accent, 0, 2);
        }
    const Curve preview = drag_preview_curve(drag->start, drag->at);
    stroke_curve(ctx.painter, preview, ctx.accent, 2);
    paint_arrow(ctx.painter, preview, ctx.accent);
    paint_handle(ctx.painter, drag->start, 8, ctx.accent);
}

bool proto_canvas_input(AppState& app, const CanvasFrameInput& in, const CanvasRect& canvas) {
    if (in.memory == nullptr) return false;
    ui_support::WidgetMemory& memory = *in.memory;
    const ui_support::WidgetId drag_id = ui_support::key_id("proto_canvas_drag");
    std::optional<ProtoCanvasDrag> drag = drag_get(memory);
    if (app.right_tab != RightTab::prototype) {
        if (drag) memory.remove<ProtoCanvasDrag>(drag_id);
        return false;
    }
    engine::DocumentTab* tab = active_tab(app);
    if (tab == nullptr || !tab->document) return false;
    const CanvasMapping m = canvas_mapping(app, canvas);
    std::optional<geom::Point> pointer;
    if (in.pointer.x && in.pointer.y) pointer = geom::Point{*in.pointer.x, *in.pointer.y};
    if (drag) {
        if (pointer) drag->at = *pointer;
        request_repaint_after_secs(app, 0, "proto_canvas_drag");
        if (in.pointer.primary_down && !in.primary_released) {
            memory.set(drag_id, *drag);
            return true;
        }
        memory.remove<ProtoCanvasDrag>(drag_id);
        const engine::Snapshot doc = tab->document;
        if (auto c = connection_drop_command(*doc, doc->current_page.value_or(0), m, drag->source, drag->at))
            if (auto r = run_ui_command(app, c->id, c->params))
                set_proto_editor(memory, ProtoEditorTarget{drag->source, added_interaction_index(*r)});
        return true;
    }
    if (!pointer || !canvas.contains(static_cast<float>(pointer->x), static_cast<float>(pointer->y)))
        return false;
    // The interaction editor floats over the canvas: what lands on it is the editor's.
    if (proto_editor_target(memory))
        if (auto area = memory.get<ui_support::Rect>(ui_support::key_id("proto_editor_area"));
            area && area->contains({static_cast<float>(pointer->x), static_cast<float>(pointer->y)}))
            return true;
    if (tab->text_edit || tab->vector_edit) return false;
    const engine::Snapshot doc = tab->document;
    const std::vector<ConnectionHandle> handles = connection_handles(*doc, tab->selection, m);
    if (auto h = hit_handle(handles, *pointer)) {
        if (!in.primary_pressed) return false;
        memory.set(drag_id, ProtoCanvasDrag{h->layer, *pointer, *pointer});
        return true;
    }
    if (!in.primary_pressed) return false;
    const std::vector<ConnectionArrow> arrows =
        proto_connection_arrows(*doc, doc->current_page.value_or(0), m);
    if (auto a = hit_arrow(arrows, *pointer)) {
        const Command select = select_source_command(a->source);
        run_ui_command(app, select.id, select.params);
        set_proto_editor(memory, ProtoEditorTarget{a->source, a->index});
        return true;
    }
    if (proto_editor_target(memory)) set_proto_editor(memory, std::nullopt);
    return false;
}

}  // namespace brendosta::ui
