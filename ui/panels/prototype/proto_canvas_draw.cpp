/*
 * Draws the prototype connections over the canvas and turns pointer input into new connections,
 * arrow selections and editor openings. Each call takes the document of the active tab and
 * computes screen geometry from it afresh through canvas_mapping, so nothing here has to be
 * invalidated after an edit. The two stages meet in WidgetMemory: proto_canvas_input writes the
 * drag under "proto_canvas_drag", and proto_connections_overlay reads it to show either the
 * handles or the drag preview. The document itself changes only through run_ui_command.
 */
#include "ui/panels/prototype/proto_canvas_draw.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "ui/canvas/frame_regions.h"
#include "ui/panels/prototype/proto_tab_draw.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;

constexpr Colour kRingWhite{255, 255, 255, 255};
constexpr int kCurveSegments = 24;
constexpr double kCurveTolerance = 0.25;  // screen points

Point pt(geom::Point p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// Alpha is scaled along with the colour channels, so a channel of 200 at 0.55 becomes 110. The
// factor has to stay within 0 to 1: a larger one could pass 255, which the 8-bit cast would wrap.
Colour scaled(Colour c, double f) {
    auto s = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * f)); };
    return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

// As many equal steps in t as keep every straight piece within kCurveTolerance of the curve, at most
// kCurveSegments: a uniform split into n pieces strays at most 3/4 of the larger second difference of
// the control points over n² from it.
int curve_segments(const Curve& c) {
    const double ax = c[0].x - 2 * c[1].x + c[2].x, ay = c[0].y - 2 * c[1].y + c[2].y;
    const double bx = c[1].x - 2 * c[2].x + c[3].x, by = c[1].y - 2 * c[2].y + c[3].y;
    const double m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    // With control points (0,0), (40,0), (60,100), (100,100) both second differences are about 102
    // long, so n is the ceiling of sqrt(0.75 * 102 / 0.25), which is 18. Evenly spaced points on a
    // straight line give 0, raised to one piece below.
    const double n = std::ceil(std::sqrt(0.75 * m / kCurveTolerance));
    if (!(n < kCurveSegments)) return kCurveSegments;  // NaN too
    return std::max(1, static_cast<int>(n));
}

void stroke_curve(ui_support::Painter& painter, const Curve& c, Colour colour, float width) {
    std::array<Point, kCurveSegments + 1> pts;
    const int n = curve_segments(c);
    // The cubic's power form stepped by forward differences: three additions a point.
    const double h = 1.0 / n;
    // Fills d with the value at t = 0 and the first, second and third differences for a step of h.
    // For t³ in two steps that is {0, 0.125, 0.75, 0.75}; stepping once gives 0.125 and twice
    // gives 1, the exact values at 0.5 and 1.
    const auto axis = [&](auto get, std::array<double, 4>& d) {
        const double p0 = get(c[0]), p1 = get(c[1]), p2 = get(c[2]), p3 = get(c[3]);
        const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 3 * p0 - 6 * p1 + 3 * p2, k = 3 * (p1 - p0);
        d = {p0, ((a * h + b) * h + k) * h, (6 * a * h + 2 * b) * h * h, 6 * a * h * h * h};
    };
    std::array<double, 4> x, y;
    axis([](const geom::Point& p) { return p.x; }, x);
    axis([](const geom::Point& p) { return p.y; }, y);
    for (int i = 0; i < n; ++i) {
        pts[i] = {static_cast<float>(x[0]), static_cast<float>(y[0])};
        // The order must ascend: each entry adds the next one as it was before this step. Going
        // downwards would add differences that had already moved on.
        for (int k = 0; k < 3; ++k) {
            x[k] += x[k + 1];
            y[k] += y[k + 1];
        }
    }
    // The end point is copied, not stepped to, so rounding in the additions can't pull the line
    // away from the curve's end.
    pts[n] = pt(c[3]);
    painter.polyline(std::span<const Point>(pts.data(), n + 1), colour, width, false);
}

// Packs the four channels into 32 bits, so two colours share a key only when they are equal. Red
// is widened first: as a plain int, 128 or more shifted by 24 would reach the sign bit, and
// widening would then smear it over the upper half.
std::uint64_t dot_key(Colour c) {
    return ui_support::keyed_number("proto_connection_dot",
                                    (std::uint64_t{c.r} << 24) | (c.g << 16) | (c.b << 8) | c.a);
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

// Size and zoom come from the view, the origin from the canvas rectangle. Without an active tab
// the result is the default mapping, with zoom 1 and an empty size.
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
    const Colour faded = scaled(accent, 0.55);
    // The start dot is the same shape for every connection of a colour.
    const std::uint64_t faded_dot = dot_key(faded), accent_dot = dot_key(accent);
    for (const ConnectionArrow& a : arrows) {
        const bool selected = std::find(selection.begin(), selection.end(), a.source) != selection.end();
        const bool is_edited = edited && edited->layer == a.source && edited->index == a.index;
        // Hover is judged for each arrow by itself, so several crossing arrows can light up
        // together, while a click takes just the first of them. During a drag none reacts to the
        // pointer.
        const bool hovered = !dragging && pointer && curve_hit(a.curve, *pointer);
        const ConnectionStyle style = connection_style(hovered, selected, is_edited);
        const Colour c = style.faded ? faded : accent;
        const float width = c.a == 0 ? 0 : style.width;
        stroke_curve(painter, a.curve, c, width);
        // The key carries nothing but the colour, so the dot drawn in the lambda may depend only
        // on colour and position. A radius or ring that varied between arrows would have to become
        // part of the key.
        painter.stamp(style.faded ? faded_dot : accent_dot, pt(a.curve[0]),
                      [c](ui_support::Painter& p, Point at) {
                          p.circle(at, 3.5f, c, 0);
                          p.circle(at, 3.5f, kRingWhite, 1);
                      });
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
        // The selection may name a layer the document doesn't hold; such an id is passed over.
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
    // Without a drag the selected layers show their handles, except during text editing, which
    // hides the handles but leaves arrows and outlines in place. With a drag, only the handle it
    // started from is painted.
    if (!drag) {
        if (tab->text_edit) return;
        for (const ConnectionHandle& h : connection_handles(doc, tab->selection, m)) {
            const bool near =
                pointer && std::hypot(pointer->x - h.at.x, pointer->y - h.at.y) <= kConnectionHandleHit;
            paint_handle(ctx.painter, h.at, near ? 8 : 7, ctx.accent);
        }
        return;
    }
    // A variant of the source's own set is asked for first, because proto_drop_target would answer
    // with the top-level frame or section around it.
    std::optional<NodeId> target = variant_drop_target(doc, m, drag->source, drag->at);
    if (!target) target = proto_drop_target(doc, page, m, drag->at);
    // The source's own frame gets no outline, as a release there creates no connection.
    if (target && own_top_level_frame(doc, drag->source) != target)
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
    // Leaving the Prototype tab in the middle of a drag discards it without running a command.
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
        // If the pointer is gone for a frame, the drag keeps its last known position, and a
        // release then drops there.
        if (pointer) drag->at = *pointer;
        request_repaint_after_secs(app, 0, "proto_canvas_drag");
        // A reported release ends the drag even when the button also reads as down in the same
        // frame.
        if (in.pointer.primary_down && !in.primary_released) {
            memory.set(drag_id, *drag);
            return true;
        }
        // The drag is forgotten before the drop is evaluated, so it ends whether or not a command
        // comes of it. The editor opens on the new interaction only when the command returned a
        // result.
        memory.remove<ProtoCanvasDrag>(drag_id);
        const engine::Snapshot doc = tab->document;
        const NodeId page = doc->current_page.value_or(0);
        if (auto c = connection_drop_command(*doc, page, m, drag->source, drag->at))
            if (const Command add = with_first_flow(*doc, page, drag->source, std::move(*c));
                auto r = run_ui_command(app, add.id, add.params))
                set_proto_editor(memory, ProtoEditorTarget{drag->source, added_interaction_index(*r)});
        return true;
    }
    // This test comes after the drag branch, so a drag goes on outside the canvas while a new
    // press there is ignored.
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
    // Handles are tested before arrows: where both are in reach, a press starts a drag and does
    // not select the arrow's source.
    if (auto h = hit_handle(handles, *pointer)) {
        // Resting on a handle shows the crosshair that dragging a connection from it keeps.
        app.session.tools.cursor = engine::Cursor{engine::CursorKind::Crosshair};
        if (!in.primary_pressed) return true;
        // Start is the pressed point, not the handle's centre, so the preview can begin up to 10
        // points away from it.
        memory.set(drag_id, ProtoCanvasDrag{h->layer, *pointer, *pointer});
        return true;
    }
    // Arrows react to presses only, so their geometry is not computed for mere pointer movement.
    if (!in.primary_pressed) return false;
    const std::vector<ConnectionArrow> arrows =
        proto_connection_arrows(*doc, doc->current_page.value_or(0), m);
    if (auto a = hit_arrow(arrows, *pointer)) {
        const Command select = select_source_command(a->source);
        run_ui_command(app, select.id, select.params);
        set_proto_editor(memory, ProtoEditorTarget{a->source, a->index});
        return true;
    }
    // A press that hits neither handle nor arrow closes the editor but still returns false,
    // leaving the press to the rest of the canvas input.
    if (proto_editor_target(memory)) set_proto_editor(memory, std::nullopt);
    return false;
}

}  // namespace brendosta::ui
