/*
 * Lets the user reshape one layer's paint, blur or auto layout by dragging handles on the canvas,
 * and draws those handles. Pointer handling and drawing look for a target in the same order:
 * gradient, progressive blur, image crop, then padding and gap. A press opens a gesture and puts a
 * HandleDrag in the widget memory; while the button is held, each call turns the pointer into a
 * new value and runs a command on the document. Letting go ends the gesture and clears the drag.
 * Targets and screen positions are worked out afresh on each call, so the stored drag is the only
 * state that spans frames, besides the selected gradient stop.
 */
#include "ui/canvas/handles.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_steps.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "layout/grid_layout.h"
#include "layout/primitives.h"
#include "model/json/effect_codec.h"
#include "model/json/paint_codec.h"
#include "model/node_geometry.h"
#include "ui-support/theme.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

// Null without an active tab, a document or a node of that id. Drags remember only the id, so this
// lookup is how they notice that their layer has gone.
const model::Node* node_of(const AppState& app, engine::NodeId id) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->document ? tab->document->nodes.find(id) : nullptr;
}

Point pt(ScreenPoint p) {
    return {p.x, p.y};
}

// The first operand is widened to double, so the subtraction is done in double rather than float.
double dist(ScreenPoint a, ScreenPoint b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

engine::Cursor cursor(engine::CursorKind k, double angle = 0) {
    return {k, angle};
}
const engine::Cursor kGrab = cursor(engine::CursorKind::Grab);
const engine::Cursor kGrabbing = cursor(engine::CursorKind::Grabbing);
// Angle 90 is the up and down cursor, 0 the left and right one; the crop corners use 45 and 135 on
// the same scale.
const engine::Cursor kResizeVertical = cursor(engine::CursorKind::Resize, 90);
const engine::Cursor kResizeHorizontal = cursor(engine::CursorKind::Resize, 0);

// One memory slot serves the four kinds of drag, so storing a new one replaces whatever was there
// and two handles cannot be dragged at once.
void store(ui_support::WidgetMemory& memory, HandleDrag d) {
    memory.set(ui_support::key_id(kHandleDragId), std::move(d));
}

// The commands take a list of ids, while a handle edits a single layer.
json::Json ids_of(engine::NodeId id) {
    return json::Json::array({json::json_uint(id)});
}

// Commands of a drag run inside its gesture; their results are not read.
void run(AppState& app, std::string_view id, json::Json params) {
    (void)engine::execute_command(app.session, id, std::move(params));
}

// The index comes from the colour picker or from a drag begun earlier, and the list may have
// shrunk since, hence the bounds check. The pointer aims into the node's own list, so callers copy
// the paint before they run a command that changes it.
const model::Paint* paint_at(const model::Node& n, bool fill, std::size_t index) {
    const std::vector<model::Paint>& list = fill ? n.fills : n.strokes;
    return index < list.size() ? &list[index] : nullptr;
}

// Sends the whole paint, not just the changed part. Callers therefore start from a copy of the
// current paint and alter only what the handle controls.
void send_paint(AppState& app, engine::NodeId layer, bool fill, std::size_t index,
                const model::Paint& paint) {
    run(app, fill ? "fill.set" : "stroke.set",
        json::Json{{"ids", ids_of(layer)},
                   {"index", json::json_uint(index)},
                   {"paint", model::json::paint_to_value(paint)}});
}

void handle_circle(ui_support::Painter& p, ScreenPoint c, Colour accent) {
    p.circle(pt(c), 5, kWhite, 0);
    p.circle(pt(c), 5, accent, 1.5f);
}

// The white line is wider and goes first, leaving a light rim on both sides of the darker one.
// Swapping the two would hide the shade.
void shaded_line(ui_support::Painter& p, ScreenPoint a, ScreenPoint b) {
    p.line(pt(a), pt(b), kWhite, 2);
    p.line(pt(a), pt(b), kHandleLineShade, 1);
}

// Stop 0 when none was chosen yet. The number is kept apart from the gradient it was chosen in, so
// it can lie past the end of the present list; users of it must allow for that.
std::size_t selected_stop(const ui_support::WidgetMemory& memory) {
    return memory.get<std::size_t>(ui_support::key_id(kSelectedStopId)).value_or(0);
}
void select_stop(ui_support::WidgetMemory& memory, std::size_t i) {
    memory.set(ui_support::key_id(kSelectedStopId), i);
}

// The gradient's points on the screen; none when any fails to map.
struct GradientScreen {
    // Here width is a point like the other two, the third handle of a gradient that is not linear,
    // and not a length.
    ScreenPoint from, to, width;
};
std::optional<GradientScreen> gradient_screen(const AppState& app, const ScreenRect& canvas,
                                              const GradientTarget& t) {
    const auto f = layer_unit_to_screen(app, canvas, t.layer, t.gradient.from);
    const auto to = layer_unit_to_screen(app, canvas, t.layer, t.gradient.to);
    const auto w = layer_unit_to_screen(app, canvas, t.layer, t.gradient.width);
    if (!f || !to || !w) return std::nullopt;
    return GradientScreen{*f, *to, *w};
}
// Linear between the two ends: with from.x 100, to.x 300 and position 0.25 the centre is at x 150.
ScreenPoint stop_centre(const GradientScreen& g, float position) {
    return {g.from.x + (g.to.x - g.from.x) * position, g.from.y + (g.to.y - g.from.y) * position};
}

// Measures the direction of the layer's x axis on the page, in degrees above -180 and up to 180.
// The sign is flipped, so an axis with a = 0 and b = 1 reads as -90.
double rotation_on_page(const model::Document& doc, engine::NodeId id) {
    const geom::Affine m = model::node_transform_to_page(doc, id);
    double deg = -std::atan2(m.b, m.a) * 180 / 3.14159265358979323846;
    // Rounding noise and negative zero become a plain 0.
    if (std::abs(deg) < 1e-9) deg = 0;
    // Negating atan2 can yield exactly -180; it is reported as 180 so that a half turn has one
    // value.
    if (deg <= -180) deg += 360;
    return deg;
}

// ---- Gradient

HandleInput gradient_press(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                           const GradientTarget& t, const HandlePointer& in) {
    HandleInput out;
    const auto g = gradient_screen(app, canvas, t);
    // With no pointer, or with a point that fails to map, the input is left for others.
    if (!g || !in.at) return out;
    const ScreenPoint p = *in.at;
    const bool linear = t.gradient.kind == model::GradientKind::linear;
    std::optional<std::size_t> handle;
    // The ends are tried before the stops. A stop at position 0 has the same centre as the from
    // handle, so a pointer there takes the end and not the stop.
    if (dist(g->from, p) <= kHandleHitRadius)
        handle = 0;
    else if (dist(g->to, p) <= kHandleHitRadius)
        handle = 1;
    else if (!linear && dist(g->width, p) <= kHandleHitRadius)
        handle = 2;
    else
        for (std::size_t i = 0; i < t.gradient.stops.size(); ++i)
            if (dist(stop_centre(*g, t.gradient.stops[i].position), p) <= kHandleHitRadius) {
                // Handle numbers 0, 1 and 2 are from, to and width; stops follow from 3. Stop 2 is
                // handle 5, and gradient_drag subtracts the 3 again.
                handle = 3 + i;
                break;
            }
    // Hovering already takes the pointer and sets the cursor; a gesture and a drag need the press.
    if (handle) {
        out.taken = true;
        out.cursor = kGrab;
        if (in.pressed) {
            (void)engine::begin_gesture(app.session, "Edit gradient");
            // Grabbing a stop also selects it, which makes it the one the delete key removes. The
            // ends and the width point leave the selection alone.
            if (*handle >= 3) select_stop(memory, *handle - 3);
            store(memory, GradientDrag{t.fill, t.layer, t.index, *handle});
        }
        return out;
    }
    // No handle was hit, so the gradient line itself is tested for a place to add a stop.
    const double dx = static_cast<double>(g->to.x) - g->from.x, dy = static_cast<double>(g->to.y) - g->from.y;
    const double len2 = dx * dx + dy * dy;
    // Written as a negation so that NaN is refused along with a line too short to divide by.
    if (!(len2 >= 1e-6)) return out;
    // Fraction along the line of the point nearest the pointer. From (100, 50) to (300, 50) with
    // the pointer at (150, 53): 50 * 200 / 40000 = 0.25, so the nearest point is (150, 50), 3 away
    // and within the limit of 5. The clamp makes a pointer beyond an end be measured against that
    // end.
    const double tt = std::clamp(((p.x - g->from.x) * dx + (p.y - g->from.y) * dy) / len2, 0.0, 1.0);
    const ScreenPoint on{static_cast<float>(g->from.x + tt * dx), static_cast<float>(g->from.y + tt * dy)};
    if (dist(on, p) > 5) return out;
    out.taken = true;
    out.cursor = cursor(engine::CursorKind::Copy);
    if (!in.pressed) return out;
    model::Gradient next = t.gradient;
    // The stop goes to the end of the list whatever its position, so the indices of the existing
    // stops stay as they were. Its colour is taken from the current gradient at that position.
    next.stops.push_back(
        {static_cast<float>(tt), model::gradient_color_at(t.gradient, static_cast<float>(tt))});
    (void)engine::begin_gesture(app.session, "Add gradient stop");
    // Sent after the gesture has begun, so that adding the stop and then dragging it belong to the
    // same gesture.
    set_gradient_paint(app, t.layer, t.fill, t.index, next);
    // The target's list lacks the new stop, so its size is the new index: with two stops before,
    // the new one is index 2 and handle 5. The same press goes on to drag it.
    const std::size_t i = t.gradient.stops.size();
    select_stop(memory, i);
    store(memory, GradientDrag{t.fill, t.layer, t.index, 3 + i});
    return out;
}

// Starts from the paint now in the document and not from a copy made at the press. If the layer,
// the paint or the mapping is missing, this frame sends nothing.
void gradient_drag(AppState& app, const ScreenRect& canvas, const GradientDrag& d, ScreenPoint at) {
    const auto unit = screen_to_layer_unit(app, canvas, d.layer, at);
    const model::Node* n = node_of(app, d.layer);
    if (!unit || !n) return;
    const model::Paint* current = paint_at(*n, d.fill, d.index);
    if (!current) return;
    model::Paint paint = *current;
    if (auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        if (d.handle == 0 || d.handle == 1) {
            (d.handle == 0 ? g->from : g->to) = *unit;
            // A linear gradient offers no width handle, so its width point has to be rebuilt
            // whenever an end moves. For the other kinds it stays where it is.
            if (g->kind == model::GradientKind::linear) {
                // A size that is not finite and positive would spoil the divisions below; both
                // sides then count as 1, which treats the layer as a square.
                double w = 1, h = 1;
                if (std::isfinite(n->width) && n->width > 0 && std::isnormal(n->height) && n->height > 0) {
                    w = n->width;
                    h = n->height;
                }
                // The width arm is the gradient arm turned a quarter in layer pixels, then brought
                // back to units, hence the side ratios. For a 200 by 100 layer with from (0, 0.5)
                // and to (1, 0.5), ex is 1 and width becomes (0, 2.5): 2 units of height are 200
                // pixels, as long as the arm and square to it.
                const double ex = g->to.x - g->from.x, ey = g->to.y - g->from.y;
                g->width = {g->from.x - ey * h / w, g->from.y + ex * w / h};
            }
        } else if (d.handle == 2) {
            g->width = *unit;
        } else {
            // A stop slides along the line as seen on the screen: the pointer is projected onto it
            // and the clamped fraction becomes the position. The old position stays when the line
            // is too short or the stop no longer exists. Stops passing one another are not
            // reordered, which keeps the handle number valid.
            const auto f = layer_unit_to_screen(app, canvas, d.layer, g->from);
            const auto to = layer_unit_to_screen(app, canvas, d.layer, g->to);
            const std::size_t i = d.handle - 3;
            if (f && to && i < g->stops.size())
                if (auto t = project_on_segment(*f, *to, at)) g->stops[i].position = static_cast<float>(*t);
        }
    }
    send_paint(app, d.layer, d.fill, d.index, paint);
}

// The end circles are painted last and so cover a stop lying beneath them, in keeping with
// gradient_press, where the ends also win.
void draw_gradient(OverlayContext& ctx, const AppState& app, const ui_support::WidgetMemory& memory,
                   const GradientTarget& t) {
    const auto g = gradient_screen(app, ctx.canvas, t);
    if (!g) return;
    ui_support::Painter& p = ctx.painter;
    shaded_line(p, g->from, g->to);
    const bool linear = t.gradient.kind == model::GradientKind::linear;
    if (!linear) {
        const std::array<ScreenPoint, 2> dash{g->from, g->width};
        dashed_polyline(p, dash, false, kWhite, 1);
    }
    const std::size_t selected = selected_stop(memory);
    for (std::size_t i = 0; i < t.gradient.stops.size(); ++i) {
        const ScreenPoint c = stop_centre(*g, t.gradient.stops[i].position);
        model::Color colour = t.gradient.stops[i].color;
        // The swatch shows the stop's colour at full opacity, otherwise a transparent stop would
        // be hard to find. Only the local copy changes.
        colour.a = 1;
        const Rect r{c.x - 6, c.y - 6, c.x + 6, c.y + 6};
        p.fill_rect(r, ui_support::straight_colour(ui_support::doc_color_to_color32(memory, colour)), 2);
        p.stroke_rect(r, kWhite, 2, 2);
        // The mark is a second frame 2 points outside the swatch. A remembered index past the list
        // matches no stop and nothing is marked.
        if (i == selected) p.stroke_rect({r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2}, ctx.accent, 3, 1.5f);
    }
    handle_circle(p, g->from, ctx.accent);
    handle_circle(p, g->to, ctx.accent);
    if (!linear) handle_circle(p, g->width, ctx.accent);
}

// ---- Blur

void blur_drag(AppState& app, const ScreenRect& canvas, const BlurDrag& d, ScreenPoint at) {
    const auto unit = screen_to_layer_unit(app, canvas, d.layer, at);
    const model::Node* n = node_of(app, d.layer);
    // The effect list may have become shorter since the press, so the stored index is checked on
    // each frame.
    if (!unit || !n || d.index >= n->effects.size()) return;
    model::Effect effect = n->effects[d.index];
    // Layer and background blur share the Blur base, so one setter serves both; an effect holds
    // one kind, so at most one of the two calls below runs.
    auto set = [&](model::Blur& b) { (d.handle == 0 ? b.start : b.end) = *unit; };
    if (auto* l = std::get_if<model::LayerBlur>(&effect.kind)) set(*l);
    if (auto* b = std::get_if<model::BackgroundBlur>(&effect.kind)) set(*b);
    run(app, "effect.set",
        json::Json{{"ids", ids_of(d.layer)},
                   {"index", json::json_uint(d.index)},
                   {"effect", model::json::effect_to_value(effect)}});
}

// ---- Crop

std::optional<std::array<ScreenPoint, 4>> unit_rect_screen_quad(const AppState& app, const ScreenRect& canvas,
                                                                engine::NodeId layer, const geom::Rect& r) {
    // The corners go round from (x0, y0), so the corner opposite i is (i + 2) % 4. crop_drag lists
    // them in the same order and relies on the handle numbers given here; change both together.
    const geom::Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    std::array<ScreenPoint, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto s = layer_unit_to_screen(app, canvas, layer, corners[i]);
        // A quad with a corner missing is of no use to drawing or hitting, so one failure drops it
        // all.
        if (!s) return std::nullopt;
        out[i] = *s;
    }
    return out;
}

HandleInput crop_press(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                       const CropTarget& t, const HandlePointer& in) {
    HandleInput out;
    const auto quad = unit_rect_screen_quad(app, canvas, t.layer, t.rect);
    if (!quad || !in.at) return out;
    std::optional<std::size_t> handle;
    // The corners come before the inside test, since they overlap it; the first one in reach wins.
    for (std::size_t i = 0; i < 4 && !handle; ++i)
        if (dist((*quad)[i], *in.at) <= kHandleHitRadius) {
            handle = i;
            // Corners 0 and 2 lie on one diagonal, 1 and 3 on the other.
            out.cursor = cursor(engine::CursorKind::Resize, i % 2 == 0 ? 45 : 135);
        }
    // The inside test is done in the layer's own units, so it also holds for a rotated layer,
    // whose quad is slanted on the screen.
    const auto unit = screen_to_layer_unit(app, canvas, t.layer, *in.at);
    if (!handle && unit) {
        const geom::Rect& r = t.rect;
        // A crop with a negative scale gives a rectangle with x0 above x1 or y0 above y1, so the
        // bounds are sorted first.
        if (unit->x >= std::min(r.x0, r.x1) && unit->x <= std::max(r.x0, r.x1) &&
            unit->y >= std::min(r.y0, r.y1) && unit->y <= std::max(r.y0, r.y1)) {
            // Handle 4 is the image as a whole, after the four corners.
            handle = 4;
            out.cursor = cursor(engine::CursorKind::Move);
        }
    }
    if (!handle) return out;
    out.taken = true;
    if (in.pressed && unit) {
        (void)engine::begin_gesture(app.session, "Crop image");
        // The press point and the rectangle of that moment go into the drag; crop_drag measures
        // from them instead of adding up small steps.
        store(memory, CropDrag{t.fill, t.layer, t.index, *handle, *unit, t.rect});
    }
    return out;
}

// Each frame computes the rectangle anew from the one at the press, so rounding does not build up
// and returning the pointer restores the start. The pointer works in layer units, where the layer
// spans 0 to 1.
void crop_drag(AppState& app, const ScreenRect& canvas, const CropDrag& d, ScreenPoint at, bool shift) {
    const auto p = screen_to_layer_unit(app, canvas, d.layer, at);
    const model::Node* n = node_of(app, d.layer);
    if (!p || !n) return;
    geom::Rect next;
    const geom::Rect& r = d.rect;
    if (d.handle == 4) {
        // Moving keeps the size: pressed at (0.5, 0.5) and now at (0.6, 0.5), both x edges shift
        // by 0.1.
        const double dx = p->x - d.press.x, dy = p->y - d.press.y;
        next = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    } else {
        const geom::Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        // The corner opposite the grabbed one stays fixed. ox and oy span from it to the grabbed
        // corner at the press, dx and dy from it to the pointer.
        const geom::Point a = corners[(d.handle + 2) % 4];
        const geom::Point c = corners[d.handle % 4];
        const double ox = c.x - a.x, oy = c.y - a.y;
        double dx = p->x - a.x, dy = p->y - a.y;
        if (!shift) {
            const double w = n->width, h = n->height;
            // Without Shift the proportions hold: the axis that grew more sets one scale for both.
            // With a span of 1 by 1 and the pointer at 1.2 by 0.9, s is 1.2 and both become 1.2.
            // The floors avoid dividing by zero. With Shift each axis follows the pointer by
            // itself.
            const double s = std::max(std::abs(dx * w) / std::max(std::abs(ox * w), 1e-9),
                                      std::abs(dy * h) / std::max(std::abs(oy * h), 1e-9));
            dx = s * ox;
            dy = s * oy;
        }
        // The image cannot collapse or turn over.
        if (std::abs(dx) < 0.001 || std::abs(dy) < 0.001 || (dx < 0) != (ox < 0) || (dy < 0) != (oy < 0))
            return;
        // Sorted, because the fixed corner may be at either end of each axis.
        next = {std::min(a.x, a.x + dx), std::min(a.y, a.y + dy), std::max(a.x, a.x + dx),
                std::max(a.y, a.y + dy)};
    }
    const model::Paint* current = paint_at(*n, d.fill, d.index);
    if (!current) return;
    model::Paint paint = *current;
    if (auto* image = model::paint_if<model::ImagePaint>(&paint.kind)) {
        // The stored crop goes the other way, from layer units to image units: (x - x0) / w. An
        // image lying from -0.5 to 1.5 has w = 2, so the scale is 0.5 and the offset 0.25, taking
        // -0.5 to 0 and 1.5 to 1.
        const double w = std::max(next.x1 - next.x0, 1e-6), h = std::max(next.y1 - next.y0, 1e-6);
        image->crop = geom::Affine{1 / w, 0, 0, 1 / h, -next.x0 / w, -next.y0 / h};
    }
    send_paint(app, d.layer, d.fill, d.index, paint);
}

void draw_crop(OverlayContext& ctx, const AppState& app, const CropTarget& t) {
    const auto quad = unit_rect_screen_quad(app, ctx.canvas, t.layer, t.rect);
    if (!quad) return;
    const std::array<Point, 4> pts{pt((*quad)[0]), pt((*quad)[1]), pt((*quad)[2]), pt((*quad)[3])};
    ctx.painter.polyline(pts, kWhite, 2, true);
    ctx.painter.polyline(pts, ctx.accent, 1, true);
    for (const ScreenPoint& c : *quad) {
        const Rect r{c.x - 4, c.y - 4, c.x + 4, c.y + 4};
        ctx.painter.fill_rect(r, kWhite, 0);
        ctx.painter.stroke_rect(r, ctx.accent, 0, 1);
    }
}

// ---- Padding and gap

constexpr std::array<std::string_view, 4> kPaddingKeys = {"paddingTop", "paddingRight", "paddingBottom",
                                                          "paddingLeft"};

// These alignments hand out the free space between items, so the distance seen differs from the
// stored gap. layout_handles then shows the measured distance and layout_drag switches the
// alignment.
bool spread(model::MainAlign a) {
    return a == model::MainAlign::spaceBetween || a == model::MainAlign::spaceAround ||
           a == model::MainAlign::spaceEvenly;
}

// Padding bands come before gap bands and the first match wins, so where the top and right bands
// overlap the top one is taken. drag is written only on a hit and carries the pointer and value of
// that moment.
std::optional<engine::Cursor> band_hit(const LayoutHandles& h, ScreenPoint p, HandleDrag& drag) {
    for (const PaddingBand& b : h.paddings)
        if (b.rect.contains(pt(p))) {
            drag = PaddingDrag{h.layer, b.side, p, b.value};
            return b.side % 2 == 0 ? kResizeVertical : kResizeHorizontal;
        }
    for (const GapBand& b : h.gaps)
        if (b.rect.contains(pt(p))) {
            drag = GapDrag{b.vertical, h.layer, p, b.value, b.key};
            return b.vertical ? kResizeVertical : kResizeHorizontal;
        }
    return std::nullopt;
}

void layout_drag(AppState& app, const HandleDrag& drag, ScreenPoint at, bool shift) {
    const engine::DocumentTab* tab = active_tab(app);
    // Pointer distances are in screen points and are divided by the zoom to become layout units;
    // the floor guards the division.
    const double z = tab ? std::max(tab->view.zoom, 1e-6) : 1;
    json::Json props = json::Json::object();
    engine::NodeId layer = 0;
    if (const auto* p = std::get_if<PaddingDrag>(&drag)) {
        layer = p->layer;
        // The sign is chosen so that moving inwards grows the padding: down for the top, left for
        // the right side.
        const double change = p->side == 0   ? at.y - p->press.y
                              : p->side == 1 ? p->press.x - at.x
                              : p->side == 2 ? p->press.y - at.y
                                             : at.x - p->press.x;
        // Whole numbers, not below 0. A top padding of 16 dragged down 20 points at zoom 2 becomes
        // 16 + 10 = 26.
        const double value = std::max(0.0, std::round(p->start + change / z));
        std::string key(kPaddingKeys[p->side % 4]);
        // Shift writes the key for both opposite sides, giving them the same value.
        if (shift) key = p->side % 2 == 0 ? "paddingVertical" : "paddingHorizontal";
        props[key] = value;
    } else if (const auto* g = std::get_if<GapDrag>(&drag)) {
        layer = g->layer;
        const double change = g->vertical ? at.y - g->press.y : at.x - g->press.x;
        props[g->key] = std::max(0.0, std::round(g->start + change / z));
        const model::Node* n = node_of(app, g->layer);
        // A fixed gap has no say while the alignment spreads the items, so the drag also turns
        // that alignment off. The drag started from the measured distance, so the value continues
        // from what was on the screen. A grid keeps its main alignment.
        if (n && n->layout) {
            if (g->key == "gap" && n->layout->mode != model::LayoutMode::grid &&
                spread(n->layout->main_align))
                props["mainAlign"] = "min";
            if (g->key == "crossGap" && n->layout->content_align == model::ContentAlign::spaceBetween)
                props["contentAlign"] = "auto";
        }
    } else {
        return;
    }
    run(app, "node.set", json::Json{{"ids", ids_of(layer)}, {"props", std::move(props)}});
}

void draw_layout(OverlayContext& ctx, const LayoutHandles& h, const std::optional<HandleDrag>& drag) {
    constexpr Colour kLine{0xF2, 0x48, 0x8C, 153}, kPad{0xF2, 0x48, 0x8C, 64}, kGap{0xF2, 0x48, 0x8C, 77};
    for (const auto& [a, b] : h.grid_lines) {
        // Dashes and gaps of 3 points.
        const double len = dist(a, b);
        // Drops empty and NaN lengths, and caps the dash count for lines made huge by a deep zoom.
        if (!(len > 0) || len > 1e6) continue;
        // For a length of 8 the dashes are 0 to 3 and 6 to 8; the last is cut at the end of the
        // line.
        for (double t = 0; t < len; t += 6) {
            const double e = std::min(t + 3, len);
            ctx.painter.line({static_cast<float>(a.x + (b.x - a.x) * t / len),
                              static_cast<float>(a.y + (b.y - a.y) * t / len)},
                             {static_cast<float>(a.x + (b.x - a.x) * e / len),
                              static_cast<float>(a.y + (b.y - a.y) * e / len)},
                             kLine, 1);
        }
    }
    const PaddingDrag* pd = drag ? std::get_if<PaddingDrag>(&*drag) : nullptr;
    const GapDrag* gd = drag ? std::get_if<GapDrag>(&*drag) : nullptr;
    auto hovered = [&](const Rect& r) { return ctx.pointer && r.contains(pt(*ctx.pointer)); };
    for (const PaddingBand& b : h.paddings) {
        // While a padding is dragged the stored side decides, so its band stays lit when the
        // pointer leaves it; otherwise hovering does.
        if (!(pd ? pd->side == b.side : hovered(b.rect))) continue;
        ctx.painter.fill_rect(b.rect, kPad, 0);
        draw_centered_chip(ctx, {(b.rect.x0 + b.rect.x1) / 2, (b.rect.y0 + b.rect.y1) / 2},
                           format_dimension(b.value));
    }
    for (const GapBand& b : h.gaps) {
        // Matching by key lights all bands of that gap during a drag, since they share the one
        // value being changed.
        if (!(gd ? gd->key == b.key : hovered(b.rect))) continue;
        ctx.painter.fill_rect(b.rect, kGap, 0);
        const ScreenPoint c{(b.rect.x0 + b.rect.x1) / 2, (b.rect.y0 + b.rect.y1) / 2};
        ctx.painter.line({c.x - 3, c.y}, {c.x + 3, c.y}, kSpacingPink, 1);
        draw_centered_chip(ctx, c, format_dimension(b.value));
    }
}

// Padding and gap handles appear for the Move tool at rest. A drag in progress counts too, so they
// remain visible until it ends.
bool layout_family_allowed(const AppState& app, const ui_support::WidgetMemory& memory) {
    return handle_drag_get(memory) ||
           (app.session.tools.current == engine::Tool::move &&
            std::holds_alternative<engine::IdleState>(app.session.tools.interaction));
}

}  // namespace

// Unit coordinates run from (0, 0) to (1, 1) across the layer: (0.5, 0.5) in a 200 by 100 layer is
// the local point (100, 50), which the layer's transform and then the view carry to the screen.
std::optional<ScreenPoint> layer_unit_to_screen(const AppState& app, const ScreenRect& canvas,
                                                engine::NodeId id, geom::Point unit) {
    const engine::DocumentTab* tab = active_tab(app);
    const model::Node* n = node_of(app, id);
    // A node can be found only through a document, so this check also covers the dereference of
    // the document below.
    if (!tab || !n) return std::nullopt;
    const geom::Affine m = engine::world_transform(id, *tab->document).second;
    const geom::Point p = m.apply(geom::Point{unit.x * n->width, unit.y * n->height});
    return doc_to_screen(tab->view, {canvas.left, canvas.top}, {p.x, p.y});
}

// The reverse of layer_unit_to_screen. The result is not clamped: a pointer outside the layer
// gives values below 0 or above 1, which handles lying outside it need.
std::optional<geom::Point> screen_to_layer_unit(const AppState& app, const ScreenRect& canvas,
                                                engine::NodeId id, ScreenPoint s) {
    const engine::DocumentTab* tab = active_tab(app);
    const model::Node* n = node_of(app, id);
    if (!tab || !n) return std::nullopt;
    const engine::ViewState& v = tab->view;
    const double z = std::max(v.zoom, 1e-9);
    // The view's centre sits in the middle of the canvas. With left 0, width 800, zoom 2 and
    // centre 100, screen x 400 gives 200 + 100 - 200 = 100, the centre again.
    const double px = (s.x - canvas.left) / z + v.center_x - v.width / (2 * z);
    const double py = (s.y - canvas.top) / z + v.center_y - v.height / (2 * z);
    const geom::Affine inv = model::inverse_unchecked(engine::world_transform(id, *tab->document).second);
    const geom::Point local = inv.apply(geom::Point{px, py});
    // A layer without width or height is divided by a tiny number instead of zero.
    return geom::Point{local.x / std::max(n->width, 1e-9), local.y / std::max(n->height, 1e-9)};
}

// Returns a fraction, not a point: for (0, 0) to (100, 0), the pointer (30, 40) gives 0.3 and
// (150, 0) gives 1.
std::optional<double> project_on_segment(ScreenPoint a, ScreenPoint b, ScreenPoint p) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 >= 1e-6)) return std::nullopt;  // shorter than 0.001
    return std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
}

// The gradient is editable on the canvas while the colour picker points at a gradient paint of
// exactly one layer. The picker's index is looked up again in the document, where the paint may
// have changed kind or gone.
std::optional<GradientTarget> gradient_edit_target(const AppState& app) {
    const LayerPaintTarget* t = layer_paint_target(app.color_picker_target);
    if (!t || t->ids.size() != 1) return std::nullopt;
    const model::Node* n = node_of(app, t->ids.front());
    if (!n) return std::nullopt;
    const model::Paint* paint = paint_at(*n, t->is_fill, t->index);
    const auto* g = paint ? model::paint_if<model::Gradient>(&paint->kind) : nullptr;
    if (!g) return std::nullopt;
    return GradientTarget{n->id, t->index, t->is_fill, *g};
}

// Replaces only the kind of the paint, so its other properties are sent back as they were. Without
// such a paint nothing is sent.
void set_gradient_paint(AppState& app, engine::NodeId layer, bool fill, std::size_t index,
                        const model::Gradient& gradient) {
    const model::Node* n = node_of(app, layer);
    const model::Paint* current = n ? paint_at(*n, fill, index) : nullptr;
    if (!current) return;
    model::Paint paint = *current;
    paint.kind = gradient;
    send_paint(app, layer, fill, index, paint);
}

// Returns false when there is no gradient to edit or the remembered stop is past the list. It
// returns true otherwise, even when the minimum of two stops prevents the removal.
bool delete_gradient_stop_key(AppState& app, ui_support::WidgetMemory& memory) {
    const std::optional<GradientTarget> t = gradient_edit_target(app);
    if (!t) return false;
    const std::size_t n = t->gradient.stops.size(), i = selected_stop(memory);
    if (n < 3) return true;  // a gradient keeps two stops
    if (i >= n) return false;
    model::Gradient next = t->gradient;
    next.stops.erase(next.stops.begin() + static_cast<std::ptrdiff_t>(i));
    // The selection moves to the stop before, so removing stop 2 selects stop 1; removing stop 0
    // leaves 0 selected.
    select_stop(memory, i == 0 ? 0 : i - 1);
    (void)engine::begin_gesture(app.session, "Remove gradient stop");
    set_gradient_paint(app, t->layer, t->fill, t->index, next);
    (void)engine::end_gesture(app.session);
    return true;
}

std::optional<CropTarget> active_crop_target(const AppState& app) {
    const LayerPaintTarget* t = layer_paint_target(app.color_picker_target);
    if (!t || t->ids.size() != 1) return std::nullopt;
    const engine::DocumentTab* tab = active_tab(app);
    const model::Node* n = node_of(app, t->ids.front());
    if (!tab || !n) return std::nullopt;
    const model::Paint* paint = paint_at(*n, t->is_fill, t->index);
    const auto* image = paint ? model::paint_if<model::ImagePaint>(&paint->kind) : nullptr;
    // Other scale modes have no crop rectangle to drag.
    if (!image || image->scale_mode != model::ImageScaleMode::crop) return std::nullopt;
    // The crop transform depends on the image's pixel size, so an image absent from the document
    // has no target.
    const model::StoredImage* stored = tab->document->images.find(image->image);
    if (!stored) return std::nullopt;
    // This transform takes layer units to image units, so the edges come from solving a * x + e
    // for 0 and 1. With a = 0.5 and e = 0.25 they are -0.5 and 1.5, the reverse of what crop_drag
    // writes.
    const geom::Affine c = model::image_crop_transform(*image, std::max<double>(stored->width, 1),
                                                       std::max<double>(stored->height, 1),
                                                       std::max(n->width, 1e-6), std::max(n->height, 1e-6));
    // Where the image's unit square lands in the layer's unit box.
    const geom::Rect rect{-c.e / c.a, -c.f / c.d, (1 - c.e) / c.a, (1 - c.f) / c.d};
    return CropTarget{*paint, n->id, t->index, t->is_fill, rect};
}

// The id is built from the effect's index alone. active_blur_target reads the flag under it to
// decide whether the blur handles show.
ui_support::WidgetId effect_settings_open_id(std::size_t index) {
    return ui_support::keyed_number("fx_open", index);
}

std::optional<BlurTarget> active_blur_target(const AppState& app, const ui_support::WidgetMemory& memory) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || app.right_tab != RightTab::design || tab->selection.size() != 1) return std::nullopt;
    const model::Node* n = node_of(app, tab->selection.front());
    if (!n) return std::nullopt;
    // The first effect that passes all the tests wins, so one blur at most has handles.
    for (std::size_t i = 0; i < n->effects.size(); ++i) {
        const model::Effect& e = n->effects[i];
        const model::Blur* b = nullptr;
        if (const auto* l = std::get_if<model::LayerBlur>(&e.kind)) b = l;
        if (const auto* bg = std::get_if<model::BackgroundBlur>(&e.kind)) b = bg;
        if (!e.visible || !b || b->blur_type != model::BlurType::progressive) continue;
        // No stored flag counts as closed.
        if (!memory.get<bool>(effect_settings_open_id(i)).value_or(false)) continue;
        // Replacement comes before the clamp, because clamping NaN leaves it NaN. Each axis falls
        // back by itself; the defaults run from the middle of the top edge to the middle of the
        // bottom edge.
        auto safe = [](geom::Point p, geom::Point fallback) {
            if (!std::isfinite(p.x)) p.x = fallback.x;
            if (!std::isfinite(p.y)) p.y = fallback.y;
            return geom::Point{std::clamp(p.x, -1000.0, 1000.0), std::clamp(p.y, -1000.0, 1000.0)};
        };
        return BlurTarget{n->id, i, safe(b->start, {0.5, 0}), safe(b->end, {0.5, 1})};
    }
    return std::nullopt;
}

std::optional<LayoutHandles> layout_handles(const AppState& app, const ScreenRect& canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document || tab->selection.size() != 1 || tab->text_edit || tab->vector_edit)
        return std::nullopt;
    const model::Document& doc = *tab->document;
    const model::Node* n = doc.nodes.find(tab->selection.front());
    // The bands are upright rectangles and their drags follow the screen axes, so a layer turned
    // by more than 0.01 degrees gets none.
    if (!n || !n->layout || std::abs(rotation_on_page(doc, n->id)) > 0.01) return std::nullopt;
    const model::AutoLayout& al = *n->layout;
    const geom::Affine m = model::node_transform_to_page(doc, n->id);
    auto screen = [&](double x, double y) {
        const geom::Point p = m.apply(geom::Point{x, y});
        return doc_to_screen(tab->view, {canvas.left, canvas.top}, {p.x, p.y});
    };
    // Maps two opposite corners and sorts them, since a mirrored layer swaps its sides on the
    // screen.
    auto rect = [&](double x0, double y0, double x1, double y1) {
        const ScreenPoint a = screen(x0, y0), b = screen(x1, y1);
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    LayoutHandles out;
    out.layer = n->id;
    const double W = n->width, H = n->height;
    const auto& pad = al.padding;  // top, right, bottom, left
    // Each band is at least 4 layer units thick, so that a padding of 0 can still be grabbed,
    // while the value carried along is the true one. The sides 0 to 3 follow the order of
    // kPaddingKeys, which layout_drag indexes with them.
    out.paddings = {{rect(0, 0, W, std::max(pad[0], 4.0)), 0, pad[0]},
                    {rect(W - std::max(pad[1], 4.0), 0, W, H), 1, pad[1]},
                    {rect(0, H - std::max(pad[2], 4.0), W, H), 2, pad[2]},
                    {rect(0, 0, std::max(pad[3], 4.0), H), 3, pad[3]}};

    if (al.mode == model::LayoutMode::grid) {
        const std::optional<layout::GridLayout> grid = layout::compute_grid_layout(doc, n->id);
        if (!grid) return out;
        // Without tracks the bounds fall back to the box inside the padding.
        const double r0 = grid->rows.empty() ? pad[0] : grid->rows.front().start;
        const double r1 = grid->rows.empty() ? H - pad[2] : grid->rows.back().end;
        const double c0 = grid->columns.empty() ? pad[3] : grid->columns.front().start;
        const double c1 = grid->columns.empty() ? W - pad[1] : grid->columns.back().end;
        // The i + 1 form also holds for an empty list, where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < grid->columns.size(); ++i)
            out.gaps.push_back(
                {"gap", rect(grid->columns[i].end, r0, grid->columns[i + 1].start, r1), al.gap, false});
        for (std::size_t i = 0; i + 1 < grid->rows.size(); ++i)
            out.gaps.push_back(
                {"crossGap", rect(c0, grid->rows[i].end, c1, grid->rows[i + 1].start), al.cross_gap, true});
        // Both edges of each track are drawn, so a gap between tracks shows as two lines.
        for (const layout::TrackSpan& c : grid->columns)
            for (double x : {c.start, c.end})
                out.grid_lines.push_back({screen(x, r0), screen(x, r1)});
        for (const layout::TrackSpan& r : grid->rows)
            for (double y : {r.start, r.end})
                out.grid_lines.push_back({screen(c0, y), screen(c1, y)});
        return out;
    }

    const bool horizontal = al.mode == model::LayoutMode::horizontal;
    struct Item {
        double m0, m1, c0, c1;  // main and cross extents in the frame
    };
    std::vector<Item> items;
    for (engine::NodeId id : layout::flow_child_ids(doc, n->id)) {
        const model::Node* c = doc.nodes.find(id);
        if (!c) continue;
        // A child may be rotated inside the frame, so its four corners are transformed and the box
        // around them stands for it.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (geom::Point p : {geom::Point{0, 0}, geom::Point{c->width, 0}, geom::Point{c->width, c->height},
                              geom::Point{0, c->height}}) {
            const geom::Point q = c->transform.apply(p);
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        // From here on the geometry is in main and cross terms, which lets one piece of code serve
        // both directions; band turns it back into x and y.
        items.push_back(horizontal ? Item{x0, x1, y0, y1} : Item{y0, y1, x0, x1});
    }
    std::vector<std::vector<Item>> lines;
    for (const Item& it : items) {
        // Line breaks are inferred from positions: an item starting before the previous one ended
        // opens a new line. After items at 0 to 100 and 110 to 210, one starting at 0 does so. The
        // small tolerance keeps items that just touch on one line.
        if (lines.empty() || (al.wrap && it.m0 < lines.back().back().m1 - 1e-6)) lines.emplace_back();
        lines.back().push_back(it);
    }
    const double main_size = horizontal ? W : H, cross_size = horizontal ? H : W;
    const double main_start_pad = horizontal ? pad[3] : pad[0], main_end_pad = horizontal ? pad[1] : pad[2];
    const double cross_start_pad = horizontal ? pad[0] : pad[3], cross_end_pad = horizontal ? pad[2] : pad[1];
    auto band = [&](double m0, double c0, double m1, double c1) {
        return horizontal ? rect(m0, c0, m1, c1) : rect(c0, m0, c1, m1);
    };
    std::vector<std::pair<double, double>> cross_extents;
    for (const std::vector<Item>& line : lines) {
        // Without wrapping, the bands fill the frame between its cross paddings; with it, they
        // cover only the extent of the line's own items, so bands of different lines stay apart.
        double lo = cross_start_pad, hi = cross_size - cross_end_pad;
        if (al.wrap) {
            lo = INFINITY;
            hi = -INFINITY;
            for (const Item& it : line) {
                lo = std::min(lo, it.c0);
                hi = std::max(hi, it.c1);
            }
        }
        cross_extents.push_back({lo, hi});
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // Under a spreading alignment the value is the measured distance: items ending at 50
            // and starting at 70 give 20, whatever gap is stored.
            const double value = spread(al.main_align) ? line[i + 1].m0 - line[i].m1 : al.gap;
            // The last field tells which way the drag goes: up and down when the items are stacked
            // vertically.
            out.gaps.push_back({"gap", band(line[i].m1, lo, line[i + 1].m0, hi), value, !horizontal});
        }
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // The band fills the space from the end of one line to the start of the next. It lies
        // across the flow, so its drag direction is the opposite of the item gaps'.
        const double from = cross_extents[i].second, to = cross_extents[i + 1].first;
        const double value =
            al.wrap && al.content_align == model::ContentAlign::spaceBetween ? to - from : al.cross_gap;
        out.gaps.push_back(
            {"crossGap", band(main_start_pad, from, main_size - main_end_pad, to), value, horizontal});
    }
    return out;
}

std::optional<HandleDrag> handle_drag_get(const ui_support::WidgetMemory& memory) {
    return memory.get<HandleDrag>(ui_support::key_id(kHandleDragId));
}

// A press only starts a drag; values change from the next call on, except for a newly added
// gradient stop.
HandleInput edit_handles_pointer(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                 const HandlePointer& in) {
    HandleInput out;
    // A drag in progress comes before any search for targets, so it keeps the pointer even when it
    // has moved off the handle or over another one.
    if (std::optional<HandleDrag> drag = handle_drag_get(memory)) {
        out.taken = true;
        out.cursor = kGrabbing;
        if (in.down && in.at) {
            // Padding and gap share the last branch, which passes the whole variant because
            // layout_drag tells them apart itself.
            std::visit(
                [&](const auto& d) {
                    using D = std::decay_t<decltype(d)>;
                    if constexpr (std::is_same_v<D, GradientDrag>)
                        gradient_drag(app, canvas, d, *in.at);
                    else if constexpr (std::is_same_v<D, BlurDrag>)
                        blur_drag(app, canvas, d, *in.at);
                    else if constexpr (std::is_same_v<D, CropDrag>)
                        crop_drag(app, canvas, d, *in.at, in.shift);
                    else
                        layout_drag(app, *drag, *in.at, in.shift);
                },
                *drag);
        }
        // Either sign of release ends the drag, even with the pointer's position unknown. Skipping
        // the two steps below would leave the gesture open and the pointer taken.
        if (in.down && !in.released) return out;
        (void)engine::end_gesture(app.session);
        memory.remove<HandleDrag>(ui_support::key_id(kHandleDragId));
        return out;
    }
    if (!in.at) return out;
    // An editable gradient settles the matter, hit or miss: the handles further down are not
    // tried.
    if (const auto g = gradient_edit_target(app)) return gradient_press(app, memory, canvas, *g, in);
    // Unlike the gradient, a blur whose ends are both missed lets the search go on to the crop and
    // the layout bands.
    if (const auto b = active_blur_target(app, memory)) {
        const auto s = layer_unit_to_screen(app, canvas, b->layer, b->start);
        const auto e = layer_unit_to_screen(app, canvas, b->layer, b->end);
        std::optional<std::size_t> handle;
        if (s && dist(*s, *in.at) <= kHandleHitRadius)
            handle = 0;
        else if (e && dist(*e, *in.at) <= kHandleHitRadius)
            handle = 1;
        if (handle) {
            out.taken = true;
            out.cursor = kGrab;
            if (in.pressed) {
                (void)engine::begin_gesture(app.session, "Edit progressive blur");
                store(memory, BlurDrag{b->layer, b->index, *handle});
            }
            return out;
        }
    }
    if (const auto c = active_crop_target(app)) return crop_press(app, memory, canvas, *c, in);
    if (!layout_family_allowed(app, memory)) return out;
    const std::optional<LayoutHandles> h = layout_handles(app, canvas);
    if (!h) return out;
    // A placeholder for band_hit to fill; it is read only after a hit.
    HandleDrag drag = PaddingDrag{};
    if (auto c = band_hit(*h, *in.at, drag)) {
        out.taken = true;
        out.cursor = c;
        if (in.pressed) {
            (void)engine::begin_gesture(app.session,
                                        std::holds_alternative<PaddingDrag>(drag) ? "Padding" : "Gap");
            // Moved from last, since the gesture's name above is chosen by looking at the drag.
            store(memory, std::move(drag));
        }
    }
    return out;
}

// One family of handles is drawn at a time, and the first target found ends the search.
void draw_edit_handles(OverlayContext& ctx, const AppState& app, const ui_support::WidgetMemory& memory) {
    if (const auto g = gradient_edit_target(app)) {
        draw_gradient(ctx, app, memory, *g);
        return;
    }
    if (const auto b = active_blur_target(app, memory)) {
        const auto s = layer_unit_to_screen(app, ctx.canvas, b->layer, b->start);
        const auto e = layer_unit_to_screen(app, ctx.canvas, b->layer, b->end);
        // The blur needs both ends on the screen; with one missing nothing is drawn.
        if (!s || !e) return;
        shaded_line(ctx.painter, *s, *e);
        handle_circle(ctx.painter, *s, ctx.accent);
        handle_circle(ctx.painter, *e, ctx.accent);
        return;
    }
    if (const auto c = active_crop_target(app)) {
        draw_crop(ctx, app, *c);
        return;
    }
    if (!layout_family_allowed(app, memory)) return;
    // The current drag goes along so that the dragged band stays lit wherever the pointer is.
    if (const auto h = layout_handles(app, ctx.canvas)) draw_layout(ctx, *h, handle_drag_get(memory));
}

}  // namespace brendosta::ui
