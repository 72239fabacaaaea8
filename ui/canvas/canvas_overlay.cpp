/*
 * Paints the marks that lie over the page for one frame. draw_canvas_overlays runs the stages from
 * the bottom up, from the pixel grid through labels, outlines, the selection or vector network and
 * the tools' marks to the guides and rulers, so a later stage covers an earlier one. Geometry goes
 * from a layer's own coordinates through its world transform to the page, and from there through
 * the tab's view to the screen. Walks over the document are kept between frames in the widget
 * memory, as FrameCandidates and SelectionSummary, and are checked against the snapshot before
 * use. The painted frame labels are handed back as page-space corners, and the selection's size
 * chip is passed on to the measuring overlay.
 */
#include "ui/canvas/canvas_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/number_text.h"
#include "engine/canvas/canvas_steps.h"
#include "engine/canvas/handles.h"
#include "engine/canvas/rotation_origin.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/components/component_lookups.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/vector/boolean_operands.h"
#include "engine/vector/edit_hints.h"
#include "engine/vector/shape_builder.h"
#include "engine/vector/vector_hits.h"
#include "engine/vector/width_handles.h"
#include "engine/vector_edit_state.h"
#include "geom/path_ops.h"
#include "layout/layout_grids.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/outlines.h"
#include "text/caret.h"
#include "text/layout_cache.h"
#include "text/text_on_path.h"
#include "ui/canvas/guides.h"
#include "ui/canvas/measure_overlay.h"
#include "ui/canvas/text_edit_preview.h"
#include "ui/canvas/vector_canvas.h"
#include "ui/i18n/bidi.h"
#include "ui/icons/icons.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

Point pt(ScreenPoint p) {
    return {p.x, p.y};
}

ScreenPoint origin_of(const OverlayContext& ctx) {
    return {ctx.canvas.left, ctx.canvas.top};
}

ScreenPoint to_screen(const engine::ViewState& view, const OverlayContext& ctx, geom::Point p) {
    return doc_to_screen(view, origin_of(ctx), PagePoint{p.x, p.y});
}

// Raises a zero or negative zoom to 1e-9 so that a division by it stays finite. A NaN passes
// through, because std::max returns its first argument when the comparison fails.
double safe_zoom(double z) {
    return std::max(z, 1e-9);
}

template <class K>
bool holds(const model::Node& n) {
    return std::holds_alternative<K>(n.kind);
}

// Kinds drawn along their own outline path. A kind missing from this list is outlined as its
// four-cornered box, and so is one of these while its path is empty.
bool geometric_outline_kind(const model::Node& n) {
    return holds<model::Ellipse>(n) || holds<model::Polygon>(n) || holds<model::Star>(n) ||
           holds<model::Vector>(n) || holds<model::BooleanOp>(n);
}
bool frame_outline_kind(const model::Node& n) {
    return holds<model::Frame>(n) || holds<model::Component>(n) || holds<model::ComponentSet>(n) ||
           holds<model::Instance>(n);
}
// Sections carry a label like frames do, but they are kept out of frame_outline_kind so that the
// frame outlines view passes over them.
bool label_kind(const model::Node& n) {
    return frame_outline_kind(n) || holds<model::Section>(n);
}

void closed_quad(ui_support::Painter& painter, const ScreenQuad& q, Colour c, float width) {
    const std::array<Point, 4> pts{pt(q[0]), pt(q[1]), pt(q[2]), pt(q[3])};
    painter.polyline(pts, c, width, true);
}

ui_support::SharedGalley layout_text(OverlayContext& ctx, std::string_view text, float size,
                                     ui_support::FontFamily family, Colour colour) {
    // Without a galley cache the result is null; galley_size then gives 0 by 0, so callers still
    // paint a box of bare padding and leave out the text.
    if (!ctx.galleys) return nullptr;
    return ctx.galleys->get(text, size, colour, 0, ctx.ppp, family);
}

std::pair<float, float> galley_size(const ui_support::SharedGalley& g) {
    return g ? std::pair{g->width, g->height} : std::pair{0.0f, 0.0f};
}

// The screen rectangle of a page rectangle.
Rect screen_rect(const engine::ViewState& view, const OverlayContext& ctx, const geom::Rect& r) {
    // Two opposite corners are enough because the view scales and shifts without turning. The
    // minimum and maximum keep the result ordered even if the page rectangle came with its corners
    // swapped.
    const ScreenPoint a = to_screen(view, ctx, {r.x0, r.y0});
    const ScreenPoint b = to_screen(view, ctx, {r.x1, r.y1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool intersects(const Rect& a, const ScreenRect& b) {
    // Rectangles that merely touch count as meeting. With a NaN coordinate the comparisons fail,
    // so broken bounds are treated as off the canvas.
    return a.x0 <= b.right && a.x1 >= b.left && a.y0 <= b.bottom && a.y1 >= b.top;
}

void pixel_grid(OverlayContext& ctx, const engine::ViewState& view) {
    // The limit lies a hair under 4 so that a zoom which reached 4 through rounding still shows
    // the grid. The comparison is negated so that a NaN zoom leaves here too.
    if (!view.pixel_grid || !(view.zoom >= 3.999999999)) return;
    const double z = view.zoom;
    const double width = ctx.canvas.right - ctx.canvas.left;
    const double height = ctx.canvas.bottom - ctx.canvas.top;
    const double left = view.center_x - view.width * 0.5 / z;
    const double top = view.center_y - view.height * 0.5 / z;
    const double right = left + width / z, bottom = top + height / z;
    // One infinite or NaN edge spoils the sum, so a single test covers the four. With an infinite
    // start, adding 1 would not advance the loops below and they would not end.
    if (!std::isfinite(left + right + top + bottom)) return;
    // Starts on the whole page unit at or left of the edge. Since a unit is about 4 points or more
    // here, a canvas 2000 points wide draws about 500 lines at most.
    for (double x = std::floor(left); x <= right; x += 1) {
        const float sx = to_screen(view, ctx, {x, top}).x;
        ctx.painter.line({sx, ctx.canvas.top}, {sx, ctx.canvas.bottom}, kPixelGridColour, 1);
    }
    for (double y = std::floor(top); y <= bottom; y += 1) {
        const float sy = to_screen(view, ctx, {left, y}).y;
        ctx.painter.line({ctx.canvas.left, sy}, {ctx.canvas.right, sy}, kPixelGridColour, 1);
    }
}

// The visible children of a layer in order, the insides of open sections after each.
void frame_label_candidates(const model::Document& doc, engine::NodeId id, int depth,
                            std::vector<engine::NodeId>& out) {
    const model::Node* n = doc.nodes.find(id);
    // The depth limit ends the recursion in a chain of sections nested 32 deep, and would also end
    // it if a section were its own descendant.
    if (!n || depth >= 32) return;
    for (engine::NodeId c : n->children) {
        const model::Node* child = doc.nodes.find(c);
        // A hidden layer is dropped together with its insides, because the recursion starts from
        // layers that passed this test. Frames are listed but not entered, so a frame inside
        // another frame is no candidate.
        if (!child || !child->visible) continue;
        out.push_back(c);
        if (const auto* s = std::get_if<model::Section>(&child->kind); s && !s->contents_hidden)
            frame_label_candidates(doc, c, depth + 1, out);
    }
}

// The page's label candidates, kept while the snapshot and the page stay: a page of a thousand layers is
// walked once per change, not every frame. `all` is sorted for the focus look-up; `drawn` keeps the
// candidates' order and only those that draw a label or layout grids.
struct FrameCandidates {
    // The snapshot the lists were made from, or a later one that same_candidates found to give the
    // same lists.
    engine::Snapshot document;
    engine::NodeId page = 0;
    std::vector<engine::NodeId> all;
    std::vector<engine::NodeId> drawn;
};

// Whether the candidates of `doc` are those of `before`: every layer that differs keeps its children, its
// visibility, its kind, whether a section shows its insides and whether it has layout grids. Past this
// many changed layers they are listed again.
constexpr std::size_t kMaxComparedChanges = 256;
bool same_candidates(const model::Document& doc, const model::Document& before) {
    const auto changed = model::diff_node_ids(doc, before, kMaxComparedChanges);
    // Without a list of changes nothing can be compared, so the answer is no and the caller walks
    // the page again.
    if (!changed) return false;
    const auto section_open = [](const model::Node& n) {
        const auto* s = std::get_if<model::Section>(&n.kind);
        return s && !s->contents_hidden;
    };
    // These are the properties that frame_label_candidates and the choice of drawn layers read.
    // Whoever makes those two read another property must compare it here, or stale lists are kept.
    // The contents of a grid may differ freely, since the lists depend just on whether there is
    // one. A layer added or removed is missing on one side and counts as a difference.
    for (engine::NodeId id : *changed) {
        const model::Node* a = doc.nodes.find(id);
        const model::Node* b = before.nodes.find(id);
        if (!a || !b || a->kind.index() != b->kind.index() || a->visible != b->visible ||
            section_open(*a) != section_open(*b) || a->grids().empty() != b->grids().empty() ||
            !(a->children == b->children))
            return false;
    }
    return true;
}

// Tries the cheapest answer first: the same snapshot, then a snapshot whose changes do not touch
// the lists, then a fresh walk. The snapshot must be set, since the walk dereferences it;
// draw_canvas_overlays leaves early when it is not.
const FrameCandidates& frame_candidates(ui_support::WidgetMemory& memory, const engine::Snapshot& snapshot,
                                        engine::NodeId page) {
    const ui_support::WidgetId id = ui_support::key_id("brendosta_frame_candidates");
    if (FrameCandidates* c = memory.find<FrameCandidates>(id); c && c->page == page) {
        if (c->document == snapshot) return *c;
        // A drag or a property edit leaves the list as it was: it costs the layers it changed.
        if (c->document && snapshot && same_candidates(*snapshot, *c->document)) {
            // Moving the stored snapshot forward keeps the next comparison small: during a drag
            // each frame is compared with the one before. Against the snapshot from the drag's
            // start, the differences could pile up to the limit and force a walk.
            c->document = snapshot;
            return *c;
        }
    }
    FrameCandidates fresh;
    fresh.document = snapshot;
    fresh.page = page;
    frame_label_candidates(*snapshot, page, 0, fresh.all);
    for (engine::NodeId c : fresh.all)
        if (const model::Node* n = snapshot->nodes.find(c); n && (label_kind(*n) || !n->grids().empty()))
            fresh.drawn.push_back(c);
    // The sort has to come after drawn is filled, because drawn takes over the page order that
    // sorting destroys, and the binary search for the focused layer needs sorted ids.
    std::sort(fresh.all.begin(), fresh.all.end());
    memory.set(id, std::move(fresh));
    // The lists were moved into the memory, so fresh no longer holds them and the stored entry has
    // to be looked up.
    return *memory.find<FrameCandidates>(id);
}

// The layer's rotation on the page in degrees, as the layer grids are gated by it.
double page_rotation_degrees(const model::Document& doc, engine::NodeId id) {
    const geom::Affine m = engine::world_transform(id, doc).second;
    // The angle comes from the transformed x axis and is negated: a quarter turn with a = 0 and b
    // = 1 gives -90. The steps below turn rounding noise around zero into a plain 0 and move -180
    // to 180, so the result lies above -180 and goes up to 180.
    double deg = std::atan2(m.b, m.a) * -57.29577951308232;
    if (std::abs(deg) < 1e-9) deg = 0;
    if (deg <= -180) deg += 360;
    return deg;
}

}  // namespace

// Whether the current page's colour is dark (its relative luminance under that of mid grey).
bool page_is_dark(const model::Document& doc) {
    const model::Node* page = doc.current_page ? doc.nodes.find(*doc.current_page) : nullptr;
    const auto* p = page ? std::get_if<model::Page>(&page->kind) : nullptr;
    // Without a current page, or when the id names a layer of another kind, the page counts as
    // light.
    if (!p) return false;
    // The weights add up to 1, so a grey keeps its own value: 0.4 in each channel gives 0.4 and is
    // dark, 0.5 is not.
    return 0.2126 * p->background.r + 0.7152 * p->background.g + 0.0722 * p->background.b < 0.45;
}

// Paints the label level at its anchor first, then turns what was painted about that anchor. The
// corners returned are turned by the same angle, so they enclose the label as it appears. No value
// means that nothing was painted because the layer or the active tab is missing.
std::optional<ScreenQuad> frame_label(OverlayContext& ctx, const AppState& app,
                                      ui_support::WidgetMemory& memory, const FrameLabelColours& colours,
                                      const model::Document& doc, engine::NodeId id, bool selected,
                                      bool hovered) {
    const model::Node* layer = doc.nodes.find(id);
    if (!layer) return std::nullopt;
    const auto quad = node_screen_quad(app, doc, id, origin_of(ctx));
    if (!quad) return std::nullopt;
    // The sign tells on which side of the first vector the second one lies. For a frame that is
    // not mirrored, the top edge (w, 0) and the left side (0, h) give w * h, which is positive;
    // mirroring turns the sign.
    const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    const double ox = quad->at(0).x, oy = quad->at(0).y;
    const double ex = quad->at(1).x - ox, ey = quad->at(1).y - oy;
    const double sx = quad->at(3).x - ox, sy = quad->at(3).y - oy;
    const double len = std::hypot(ex, ey);
    // A mirrored frame keeps an upright label at its visual top-left; a turned one turns it along.
    double angle = 0, ax = ox, ay = oy;
    // A top edge of no length or an infinite one has no usable direction, so the label stays level
    // at the first corner.
    if (len > 0.001 && std::isfinite(len)) {
        double dx = ex, dy = ey;
        // Mirrored left to right: with a top edge of (-200, 0) and a side of (0, 100) the cross
        // product is -20000. The direction becomes (200, 0) and the anchor moves 200 to the left,
        // to the corner that now appears on the left. A half turn has a positive product, so it is
        // left alone and its label turns upside down with it.
        if (ex < 0 && cross(ex, ey, sx, sy) < 0) {
            dx = -ex;
            dy = -ey;
            ax += ex;
            ay += ey;
        }
        // Mirrored top to bottom: with a top edge of (200, 0) and a side of (0, -100) the product
        // is negative here too, and the anchor moves along the side to the corner that appears at
        // the top.
        if (cross(dx, dy, sx, sy) < 0) {
            ax += sx;
            ay += sy;
        }
        angle = std::atan2(dy, dx);
    }
    const float fx = static_cast<float>(ax), fy = static_cast<float>(ay);
    const float edge = std::isfinite(len) ? static_cast<float>(len) : 0;
    const bool component = holds<model::Component>(*layer) || holds<model::ComponentSet>(*layer);
    const Colour colour = component ? kComponentPurple : selected || hovered ? ctx.accent : colours.label;
    const auto name = [&](float max_width, ui_support::FontFamily family, Colour c) {
        return ctx.galleys ? layout_ui_text_bidi(memory, *ctx.galleys, layer->name, LabelFont{11, family}, c,
                                                 max_width, ctx.ppp)
                           : nullptr;
    };
    // Remembers where this label's shapes begin, so that the rotation further down leaves the
    // marks painted earlier alone.
    const std::size_t mark = ctx.painter.shape_mark();
    Rect box;
    if (const auto* section = std::get_if<model::Section>(&layer->kind)) {
        const float inset = section->contents_hidden ? 16 : 0;
        const Colour text = selected ? kWhite : colours.section_text;
        // The name gets the width of the top edge less 8 points of padding on either side and 16
        // for the eye icon: a closed section 100 points wide leaves 68. The lower bound of 20
        // keeps a tiny section's name from vanishing, and the upper bound of 480 limits a huge
        // one.
        const auto g =
            name(std::clamp(edge - 16 - inset, 20.0f, 480.0f), ui_support::FontFamily::semibold, text);
        const auto [w, h] = galley_size(g);
        box = {fx, fy, fx + w + 16 + inset, fy + h + 8};
        ctx.painter.fill_rect(box, selected ? kSelectedSectionFill : colours.section_fill, 4);
        const float mid = (box.y0 + box.y1) / 2;
        if (section->contents_hidden)
            paint_icon(ctx.painter, {fx + 14 - 6, mid - 6, fx + 14 + 6, mid + 6}, Icon::EyeOff, text,
                       ctx.ppp);
        if (g) ctx.painter.galley(g, {fx + 8 + inset, fy + 4}, text);
        // Painted before the rotation, so the badge turns with the label, but it is no part of box
        // and so not of the returned corners.
        dev_status_badge(ctx, *layer, box.x1 + 6, mid);
    } else {
        const float indent = component ? 14 : 0;
        if (component)
            paint_icon(ctx.painter, {fx, fy - 16, fx + 12, fy - 4}, Icon::Component, colour, ctx.ppp);
        const auto g = name(std::max(edge - indent, 20.0f), ui_support::FontFamily::proportional, colour);
        const auto [w, h] = galley_size(g);
        if (g) ctx.painter.galley(g, {fx + indent, fy - 16}, colour);
        // The box begins 18 points above the frame. Its height counts the text as at least 12
        // points, so a label without laid-out text still spans 14 points, from fy - 18 to fy - 4.
        box = {fx, fy - 18, fx + indent + w, fy - 16 + std::max(h, 12.0f)};
        dev_status_badge(ctx, *layer, box.x1 + 6, fy - 9);
    }
    ctx.painter.rotate_since(mark, {fx, fy}, static_cast<float>(angle));
    // The note stays upright, centred on the section, once it is large enough on screen to hold it.
    if (const auto* section = std::get_if<model::Section>(&layer->kind);
        section && section->contents_hidden && edge > 120 && std::hypot(sx, sy) > 60 && ctx.galleys) {
        const auto g = ctx.galleys->get(tr("Contents hidden"), 11, colours.hidden_note, 0, ctx.ppp,
                                        ui_support::FontFamily::proportional);
        // The mean of the four corners is the middle of the section however it is turned or
        // mirrored. The note is painted after rotate_since, which is what keeps it upright.
        float cx = 0, cy = 0;
        for (const ScreenPoint& p : *quad) {
            cx += p.x / 4;
            cy += p.y / 4;
        }
        if (g) ctx.painter.galley(g, {cx - g->width / 2, cy - g->height / 2}, colours.hidden_note);
    }
    // Repeats for the box corners the rotation that the painter applied to the shapes; both must
    // use the same anchor and angle, or the returned corners would drift off the painted label.
    const double c = std::cos(angle), sn = std::sin(angle);
    const auto turn = [&](float x, float y) {
        const double dx = x - ax, dy = y - ay;
        return ScreenPoint{static_cast<float>(ax + dx * c - dy * sn),
                           static_cast<float>(ay + dx * sn + dy * c)};
    };
    return ScreenQuad{turn(box.x0, box.y0), turn(box.x1, box.y0), turn(box.x1, box.y1), turn(box.x0, box.y1)};
}

namespace {

// A frame's visible layout grids: columns and rows filled, square grids as 1-point lines.
void layout_grids(OverlayContext& ctx, const AppState& app, const engine::ViewState& view,
                  const model::Document& doc, const model::Node& layer,
                  const ui_support::WidgetMemory& memory) {
    // The grid rectangles come in the layer's own coordinates, laid out for its width and height,
    // and this transform takes them to the page.
    const geom::Affine m = engine::world_transform(layer.id, doc).second;
    for (const model::LayoutGrid& grid : layer.grids()) {
        if (!grid.visible) continue;
        const Colour colour =
            ui_support::straight_colour(ui_support::doc_color_to_color32(memory, grid.color));
        for (const geom::Rect& r : layout::layout_grid_rects(grid, layer.width, layer.height)) {
            if (grid.kind == model::GridKind::grid) {
                // For a square grid the rectangle stands for a line from its first corner to its
                // second, so both ends are transformed and joined.
                const ScreenPoint a = to_screen(view, ctx, m.apply(geom::Point{r.x0, r.y0}));
                const ScreenPoint b = to_screen(view, ctx, m.apply(geom::Point{r.x1, r.y1}));
                ctx.painter.line(pt(a), pt(b), colour, 1);
            } else {
                const ScreenRect band =
                    screen_rect_of_points(m, app, origin_of(ctx), {r.x0, r.y0}, {r.x1, r.y1});
                ctx.painter.fill_rect({band.left, band.top, band.right, band.bottom}, colour, 0);
            }
        }
    }
}

// The components and instances whose slot frames show for the selection: a selected one itself, else
// the instance around a layer, else its main component; in selection order, once each.
std::vector<engine::NodeId> slot_containers(const model::Document& doc,
                                            std::span<const engine::NodeId> selection) {
    std::vector<engine::NodeId> containers;
    for (engine::NodeId id : selection) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        std::optional<engine::NodeId> c;
        if (holds<model::Component>(*n) || holds<model::ComponentSet>(*n) || holds<model::Instance>(*n))
            c = id;
        else if (auto i = engine::enclosing_instance_or_self(doc, id))
            c = i;
        else
            c = engine::enclosing_component_or_self(doc, id);
        // Several selected layers often share one container: three layers inside the same instance
        // add it once, at the place of the first of them. A layer outside components and instances
        // adds nothing.
        if (c && std::find(containers.begin(), containers.end(), *c) == containers.end())
            containers.push_back(*c);
    }
    return containers;
}

// A layer's outline in page space, flattened to half a screen point: the outline path of ellipses,
// polygons, stars, vectors and boolean operations as open runs, else its box as a closed quad.
struct PageOutline {
    std::vector<geom::Point> points;
    // Box outlines set this and let the painter join the last point to the first. Runs taken from
    // a path stay open and repeat their start point when the path closes.
    bool closed = false;
};
std::vector<PageOutline> node_page_outlines(const model::Document& doc, engine::NodeId id, double zoom) {
    std::vector<PageOutline> out;
    const model::Node* n = doc.nodes.find(id);
    if (!n) return out;
    const geom::Affine m = engine::world_transform(id, doc).second;
    if (geometric_outline_kind(*n)) {
        if (auto outline = render::node_geometry(doc, *n); outline && !outline->path.empty()) {
            // The tolerance is in page units, so it is divided by the zoom: at zoom 2 it is 0.25
            // of a unit, which is half a point on screen. This is why outlines kept for later
            // frames are valid for one zoom.
            const geom::Path flat = geom::flatten(outline->path, 0.5 / safe_zoom(zoom));
            PageOutline run;
            std::optional<geom::Point> start;
            // Ends the current run. A run of fewer than two points has no line to draw and is
            // dropped, and the reset lets the next contour start empty.
            auto flush = [&] {
                if (run.points.size() >= 2) out.push_back(std::move(run));
                run = {};
            };
            for (const geom::PathEl& el : flat.els) {
                if (const auto* mv = std::get_if<geom::MoveTo>(&el)) {
                    flush();
                    start = m.apply(mv->p);
                    run.points.push_back(*start);
                } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
                    run.points.push_back(m.apply(l->p));
                } else if (std::holds_alternative<geom::ClosePath>(el)) {
                    // Adds the starting point again, since the run is drawn as open and would
                    // otherwise lack its last edge.
                    if (start) run.points.push_back(*start);
                    flush();
                }
            }
            // An open contour has no closing element after it, so the last run is stored here.
            flush();
            return out;
        }
    }
    // Reached by layers of other kinds and by geometric ones without a path. The corners are
    // transformed one by one, so the box turns and mirrors with the layer.
    out.push_back({{m.apply(geom::Point{0, 0}), m.apply(geom::Point{n->width, 0}),
                    m.apply(geom::Point{n->width, n->height}), m.apply(geom::Point{0, n->height})},
                   true});
    return out;
}

void draw_page_outline(OverlayContext& ctx, const ScreenMapping& screen, const PageOutline& o, Colour colour,
                       float width) {
    // Called for every selected layer each frame: a box's four corners stay on the stack.
    std::array<Point, 8> small;
    std::vector<Point> large;
    std::span<Point> pts;
    if (o.points.size() <= small.size()) {
        pts = std::span<Point>(small.data(), o.points.size());
    } else {
        large.resize(o.points.size());
        pts = large;
    }
    for (std::size_t i = 0; i < o.points.size(); ++i)
        pts[i] = pt(screen({o.points[i].x, o.points[i].y}));
    ctx.painter.polyline(pts, colour, width, o.closed);
}

// Builds the screen mapping for a single outline. The selection overlay uses the other overload,
// so that one mapping serves its whole list.
void draw_page_outline(OverlayContext& ctx, const engine::ViewState& view, const PageOutline& o,
                       Colour colour, float width) {
    draw_page_outline(ctx, ScreenMapping(view, origin_of(ctx)), o, colour, width);
}

// What the selection's overlay reads of the document, kept while the snapshot, the selection and the
// zoom stay the same: a thousand selected layers cost their walks once, not every frame.
struct SelectionSummary {
    engine::Snapshot document;
    std::vector<engine::NodeId> selection;
    // Part of the key because the outlines were flattened for this zoom.
    double zoom = 0;
    // Set when at least one selected layer belongs to a component or an instance; the overlay of
    // the whole selection is then purple.
    bool component = false;
    std::vector<PageOutline> outlines;
    std::optional<engine::OrientedBox> box;
    // One locked layer is enough to take the handles away from the whole selection.
    bool locked = false;
    std::vector<engine::NodeId> slot_containers;
    // The layer in vector editing, if there is one. It is part of the key because the boolean
    // operands are looked up with it.
    std::optional<engine::NodeId> vector_layer;
    // The visible operands of the boolean groups around the selection, those selected left out.
    std::vector<engine::NodeId> operands;
};
constexpr std::string_view kSelectionSummaryId = "brendosta_selection_overlay";

// Gives the stored summary when the snapshot, zoom, selection and edited layer match, and
// otherwise works out the whole of it again. Unlike the label candidates, it is not carried over
// to a changed snapshot, because moving a layer changes its outline and box. The tab's effective
// snapshot must be set.
const SelectionSummary& selection_summary(ui_support::WidgetMemory& memory, const engine::DocumentTab& tab) {
    const ui_support::WidgetId id = ui_support::key_id(kSelectionSummaryId);
    const engine::Snapshot& snapshot = engine::effective_snapshot(tab);
    const std::optional<engine::NodeId> vector_layer =
        tab.vector_edit ? std::optional<engine::NodeId>(tab.vector_edit->layer) : std::nullopt;
    if (const SelectionSummary* c = memory.find<SelectionSummary>(id);
        c && c->document == snapshot && c->zoom == tab.view.zoom && c->selection == tab.selection &&
        c->vector_layer == vector_layer)
        return *c;
    SelectionSummary fresh;
    fresh.vector_layer = vector_layer;
    fresh.document = snapshot;
    fresh.selection = tab.selection;
    fresh.zoom = tab.view.zoom;
    const model::Document& doc = *snapshot;
    for (engine::NodeId sel : tab.selection) {
        // The fallback passed in is a default colour rather than the accent, so a purple answer
        // means that the walk up met a component or an instance.
        if (!fresh.component && component_tint(doc, sel, {}) == kComponentPurple) fresh.component = true;
        if (!fresh.locked && engine::locked_or_in_locked(doc, sel)) fresh.locked = true;
        for (PageOutline& o : node_page_outlines(doc, sel, tab.view.zoom))
            fresh.outlines.push_back(std::move(o));
    }
    fresh.box = engine::selection_box(doc, tab.selection);
    fresh.slot_containers = slot_containers(doc, tab.selection);
    // Operands that are selected have an outline of their own already, so they are left out here.
    for (engine::NodeId id : engine::boolean_group_operands(doc, tab.selection, vector_layer))
        if (std::find(tab.selection.begin(), tab.selection.end(), id) == tab.selection.end())
            fresh.operands.push_back(id);
    memory.set(id, std::move(fresh));
    return *memory.find<SelectionSummary>(id);
}

void hover_highlight(OverlayContext& ctx, const AppState& app, const engine::DocumentTab& tab,
                     const model::Document& doc) {
    if (!tab.hovered) return;
    const engine::Tool tool = app.session.tools.current;
    if (tool != engine::Tool::move && tool != engine::Tool::scale) return;
    // While distances are being measured the highlight stays away, even with the preference on.
    if (!app.session.prefs.highlight_on_hover || app.session.tools.overlay.measure_box) return;
    // A selected layer already carries the selection's outline.
    if (std::find(tab.selection.begin(), tab.selection.end(), *tab.hovered) != tab.selection.end()) return;
    draw_node_outline(ctx, app, doc, *tab.hovered, component_tint(doc, *tab.hovered, ctx.accent), 1.5f);
}

void outline_views(OverlayContext& ctx, const AppState& app, const engine::DocumentTab& tab,
                   const model::Document& doc) {
    const engine::ViewState& v = tab.view;
    // The walk below visits the page's whole tree, so it is skipped when none of the three views
    // is on.
    if (!v.mask_outlines && !v.frame_outlines && !v.slices) return;
    for (engine::NodeId id : model::node_and_descendants(doc, tab.page)) {
        const model::Node* n = doc.nodes.find(id);
        if (!n || !n->visible || id == tab.page) continue;
        // The first view that matches wins: a frame used as a mask gets the mask outline when both
        // views are on, and the frame outline when mask outlines are off.
        if (v.mask_outlines && n->is_mask) {
            draw_node_outline(ctx, app, doc, id, ctx.accent, 1);
        } else if (v.frame_outlines && frame_outline_kind(*n)) {
            draw_node_outline(ctx, app, doc, id, ctx.tokens[6], 1);
        } else if (v.slices && holds<model::Slice>(*n)) {
            if (auto q = node_screen_quad(app, doc, id, origin_of(ctx)))
                dashed_polyline(ctx.painter, *q, true, ctx.tokens[6], 1);
        }
    }
}

void scale_anchor(OverlayContext& ctx, const engine::ViewState& view, const engine::Session& s,
                  const engine::OrientedBox& box, Colour colour) {
    // A Scale drag keeps the anchor where the box was at its press.
    const engine::OrientedBox* from = &box;
    if (const auto* r = std::get_if<engine::ResizeLayersState>(&s.tools.interaction); r && r->scale)
        from = &r->box;
    // Columns and rows 0, 1 and 2 stand for the near edge, the middle and the far edge, and larger
    // values are held at 2. In a box 300 wide, column 1 gives 150 and column 2 gives 300. The
    // box's frame then takes the point to the page, so the anchor follows a turned box.
    const double col = std::min<int>(s.tools.scale_anchor_column, 2);
    const double row = std::min<int>(s.tools.scale_anchor_row, 2);
    const geom::Point anchor = from->frame.apply(geom::Point{col * from->width / 2, row * from->height / 2});
    const Point c = pt(to_screen(view, ctx, anchor));
    ctx.painter.circle(c, 4, kWhite, 0);
    ctx.painter.circle(c, 4, colour, 1.5f);
    ctx.painter.circle(c, 1.5f, colour, 0);
}

void transform_origin(OverlayContext& ctx, const engine::ViewState& view, const engine::DocumentTab& tab,
                      Colour colour) {
    const std::optional<geom::Point> origin = engine::shown_rotation_origin(tab);
    if (!origin) return;
    // The mark is a ring of radius 5 with four arms that start at the ring and reach 10 points
    // from the centre. Its sizes are in screen points, so it looks the same at every zoom.
    const Point c = pt(to_screen(view, ctx, *origin));
    ctx.painter.circle(c, 5, kWhite, 0);
    ctx.painter.circle(c, 5, colour, 1.5f);
    ctx.painter.line({c.x - 10, c.y}, {c.x - 5, c.y}, colour, 1.5f);
    ctx.painter.line({c.x + 5, c.y}, {c.x + 10, c.y}, colour, 1.5f);
    ctx.painter.line({c.x, c.y - 10}, {c.x, c.y - 5}, colour, 1.5f);
    ctx.painter.line({c.x, c.y + 5}, {c.x, c.y + 10}, colour, 1.5f);
    ctx.painter.circle(c, 1.5f, colour, 0);
}

void arc_and_shape_handles(OverlayContext& ctx, const AppState& app, const engine::DocumentTab& tab,
                           const model::Document& doc, Colour colour) {
    const engine::Session& s = app.session;
    // This also holds back the value chips below, not just the handles.
    if (!engine::handles_offered(s, tab)) return;
    const engine::ViewState& view = tab.view;
    const engine::CanvasOverlay& o = s.tools.overlay;
    using model::json::ArcHandleKind;
    // Arc handles exist for suitable selections alone. Of the three, the ratio and start handles
    // may be missing, while the sweep handle is there whenever the set is. The start handle has a
    // dot in its middle to tell it from the other two.
    if (auto arcs = engine::arc_handles(doc, tab.selection, view.zoom)) {
        auto handle = [&](geom::Point p, ArcHandleKind kind, bool dot) {
            const Point c = pt(to_screen(view, ctx, p));
            const float r = o.arc_hover == kind ? 5.0f : 4.0f;
            ctx.painter.circle(c, r, kWhite, 0);
            ctx.painter.circle(c, r, colour, 1);
            if (dot) ctx.painter.circle(c, 1.5f, colour, 0);
        };
        if (arcs->ratio) handle(*arcs->ratio, ArcHandleKind::ratio, false);
        if (arcs->start) handle(*arcs->start, ArcHandleKind::start, true);
        handle(arcs->sweep, ArcHandleKind::sweep, false);
    }
    if (o.arc) {
        const ScreenPoint p = to_screen(view, ctx, o.arc->at);
        draw_label_chip(ctx, p.x + 12, p.y + 12, false, o.arc->label, colour);
    }
    for (const engine::ShapeHandle& h : engine::shape_handles(doc, tab.selection, view.zoom)) {
        bool hovered = false;
        if (o.shape_hover) {
            // A hovered corner radius handle is recognised by its corner, so the other three do
            // not grow with it. Another kind of hover means the star's ratio handle, for which the
            // kind is enough.
            if (const auto* r = std::get_if<model::json::RadiusHandle>(&*o.shape_hover))
                hovered = h.kind == engine::kCornerRadiusHandle && r->corner == h.corner;
            else
                hovered = h.kind == engine::kStarRatioHandle;
        }
        const Point c = pt(to_screen(view, ctx, h.position));
        const float r = hovered ? 4.5f : 3.5f;
        ctx.painter.circle(c, r, kWhite, 0);
        ctx.painter.circle(c, r, colour, 1);
    }
    if (o.shape) {
        const ScreenPoint p = to_screen(view, ctx, o.shape->at);
        // The chip reads like "Radius 8" or "Ratio 38%": the percent sign is added for the ratio,
        // and the word is translated while the number is not.
        const bool radius = std::holds_alternative<model::json::RadiusHandle>(o.shape->handle);
        std::string text(tr(radius ? "Radius" : "Ratio"));
        text += ' ';
        text += base::format_positional(o.shape->value);
        if (!radius) text += '%';
        draw_label_chip(ctx, p.x + 12, p.y + 12, false, text, colour);
    }
}

// Draws the outlines first, then the box, handles and size chip over them. The chip's rectangle is
// returned for the measuring overlay; without a chip there is no value.
std::optional<Rect> selection_overlay(OverlayContext& ctx, const AppState& app,
                                      const engine::DocumentTab& tab, const model::Document& doc,
                                      ui_support::WidgetMemory& memory) {
    // Text and vector editing draw overlays of their own in place of this one.
    if (tab.text_edit || tab.vector_edit || tab.selection.empty()) return std::nullopt;
    const engine::Session& s = app.session;
    const SelectionSummary& summary = selection_summary(memory, tab);
    const Colour colour = summary.component ? kComponentPurple : ctx.accent;
    const ScreenMapping screen(tab.view, origin_of(ctx));
    for (const PageOutline& o : summary.outlines)
        draw_page_outline(ctx, screen, o, colour, 1);
    // The shape builder draws its regions over these outlines and needs no box or handles.
    if (s.tools.current == engine::Tool::shapeBuilder) return std::nullopt;
    const std::optional<engine::OrientedBox> box = summary.box;
    if (!box) return std::nullopt;
    const engine::ViewState& view = tab.view;
    const std::array<geom::Point, 4> corners = engine::box_corners(*box);
    ScreenQuad quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = to_screen(view, ctx, corners[i]);
    const bool measuring = s.tools.overlay.measure_box.has_value();
    // The summary already knows about locks, so the count is told not to check them again; that
    // check would look at each selected layer in every frame.
    const int handles = summary.locked ? 0
                                       : selection_handle_count(doc, tab.selection, box->width, box->height,
                                                                view.zoom, measuring, false);
    std::optional<std::string> label;
    if (!measuring)
        label = selection_size_label(doc, tab.selection, box->width, box->height, scale_drag_factor(s));
    // The box outline appears from two selected layers on, since a single layer has just had its
    // own outline drawn. The handles and the chip do not depend on that.
    const std::optional<Rect> label_rect = draw_selection_box(ctx, quad, colour, tab.selection.size() >= 2,
                                                              handles, label, s.prefs.show_dimensions);
    if (!measuring) arc_and_shape_handles(ctx, app, tab, doc, colour);
    if (s.tools.current == engine::Tool::scale) scale_anchor(ctx, view, s, *box, colour);
    transform_origin(ctx, view, tab, colour);
    return label_rect;
}

void pen_and_pencil(OverlayContext& ctx, const AppState& app, const engine::ViewState& view) {
    const engine::ToolState& t = app.session.tools;
    // Points left in the stroke are drawn even when another tool is current. With the pencil
    // itself the function ends after the stroke, so a pen path is not drawn then.
    if (t.current == engine::Tool::pencil || !t.overlay.pencil.empty()) {
        if (t.overlay.pencil.size() >= 2) {
            std::vector<Point> pts;
            pts.reserve(t.overlay.pencil.size());
            for (geom::Point p : t.overlay.pencil)
                pts.push_back(pt(to_screen(view, ctx, p)));
            // The stroke is 2 page units wide and grows with the zoom, but stays at least 1 point
            // wide: zoom 3 gives 6, and zoom 0.25 would give 0.5 and is raised to 1.
            const float width = static_cast<float>(std::max(2 * view.zoom, 1.0));
            ctx.painter.polyline(pts, Colour{0, 0, 0, 255}, width, false);
        }
        if (t.current == engine::Tool::pencil) return;
    }
    if (!t.pen || t.pen->anchors.empty()) return;
    auto handle = [&](geom::Point p) {
        const Point c = pt(to_screen(view, ctx, p));
        ctx.painter.circle(c, 3.5f, kWhite, 0);
        ctx.painter.circle(c, 3.5f, ctx.accent, 1);
    };
    for (const auto& [a, b] : t.pen->handle_lines) {
        ctx.painter.line(pt(to_screen(view, ctx, a)), pt(to_screen(view, ctx, b)), ctx.accent, 1);
        // The far end of the line gets its circle here. The anchors follow in the loop below, so
        // that their circles lie over the lines.
        handle(b);
    }
    for (geom::Point a : t.pen->anchors)
        handle(a);
    if (t.overlay.rubber) {
        const Point a = pt(to_screen(view, ctx, t.overlay.rubber->first));
        const Point b = pt(to_screen(view, ctx, t.overlay.rubber->second));
        if (!t.overlay.rubber_handle) {
            ctx.painter.line(a, b, ctx.accent, 1);
        } else {
            // A cubic through start, control, end, end, flattened at about a point.
            const Point c = pt(to_screen(view, ctx, *t.overlay.rubber_handle));
            geom::Path path;
            path.move_to({a.x, a.y});
            // The second control point equals the end, so the curve leaves the anchor along its
            // handle and runs into the pointer's end without one.
            path.cubic_to({c.x, c.y}, {b.x, b.y}, {b.x, b.y});
            std::vector<Point> pts;
            // The path is in screen points already, so the tolerance is not divided by the zoom as
            // it is for page outlines.
            for (const geom::PathEl& el : geom::flatten(path, 0.25).els) {
                if (const auto* m = std::get_if<geom::MoveTo>(&el))
                    pts.push_back({static_cast<float>(m->p.x), static_cast<float>(m->p.y)});
                else if (const auto* l = std::get_if<geom::LineTo>(&el))
                    pts.push_back({static_cast<float>(l->p.x), static_cast<float>(l->p.y)});
            }
            ctx.painter.polyline(pts, ctx.accent, 1, false);
        }
    }
}

// The slot frames of the selected components and instances: a dashed purple outline, and the slot's
// name above it when its top edge is long enough for the name and the icon.
void slot_frames(OverlayContext& ctx, const AppState& app, const model::Document& doc,
                 std::span<const engine::NodeId> containers) {
    for (engine::NodeId container : containers)
        for (const auto& [frame, name] : engine::slot_frames_in(doc, container)) {
            const auto q = node_screen_quad(app, doc, frame, origin_of(ctx));
            if (!q) continue;
            // Starts from the first corner and grows over the others, giving the upright bounds of
            // a slot that may be turned.
            Rect box{q->at(0).x, q->at(0).y, q->at(0).x, q->at(0).y};
            for (const ScreenPoint& p : *q)
                box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                       std::max(box.y1, p.y)};
            // Tested before the dashes and the text, so slots out of view cost neither.
            if (!intersects(box, ctx.canvas)) continue;
            dashed_polyline(ctx.painter, *q, true, kComponentPurple, 1);
            const ui_support::SharedGalley g =
                layout_text(ctx, name, 10, ui_support::FontFamily::proportional, kComponentPurple);
            const auto [w, th] = galley_size(g);
            const double edge = std::hypot(double(q->at(1).x) - q->at(0).x, double(q->at(1).y) - q->at(0).y);
            // The icon takes 11 points and the gap after it 3, so a name 40 points wide needs a
            // top edge of at least 54. With a shorter edge the outline stands alone.
            if (edge < w + 14) continue;
            // At least as high as the icon, so a low line of text does not push the icon onto the
            // frame's edge.
            const float h = std::max(th, 11.0f);
            const float top = q->at(0).y - (h + 2), mid = top + h / 2;
            paint_icon(ctx.painter, {q->at(0).x, mid - 5.5f, q->at(0).x + 11, mid + 5.5f}, Icon::Slot,
                       kComponentPurple, ctx.ppp);
            if (g) ctx.painter.galley(g, {q->at(0).x + 14, mid - th / 2}, kComponentPurple);
        }
}

// The instance a drop would swap: tinted, outlined and topped by a "Swap instance" badge.
void swap_target(OverlayContext& ctx, const AppState& app, const model::Document& doc, engine::NodeId id) {
    const auto q = node_screen_quad(app, doc, id, origin_of(ctx));
    if (!q) return;
    std::array<Point, 4> quad;
    std::transform(q->begin(), q->end(), quad.begin(), pt);
    // An alpha of 31 out of 255 is about 12 percent, so the instance stays visible under the tint.
    ctx.painter.fill_convex(quad, Colour{0x97, 0x47, 0xFF, 31});
    ctx.painter.polyline(quad, kComponentPurple, 2, true);
    // The badge hangs on the top left of the upright bounds, so it stays level and above the
    // instance even when that is turned.
    float left = quad[0].x, top = quad[0].y;
    for (const Point& p : quad) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
    }
    const ui_support::SharedGalley g =
        layout_text(ctx, tr("Swap instance"), 10, ui_support::FontFamily::semibold, kWhite);
    const auto [w, h] = galley_size(g);
    // The width is 6 points of margin, 10 of icon, 4 of gap, the text, and 6 of margin again,
    // which makes the text plus 26. The badge is 18 points high and ends 4 above the instance.
    const Rect badge{left, top - 22, left + w + 26, top - 4};
    const float mid = (badge.y0 + badge.y1) / 2;
    ctx.painter.fill_rect(badge, kComponentPurple, 4);
    paint_icon(ctx.painter, {left + 6, mid - 5, left + 16, mid + 5}, Icon::Instance, kWhite, ctx.ppp);
    if (g) ctx.painter.galley(g, {left + 20, mid - h / 2}, kWhite);
}

// The edited text's box, its selection and the caret, which blinks half a second on and off.
void text_edit_overlay(OverlayContext& ctx, const AppState& app, const engine::DocumentTab& tab,
                       const model::Document& tab_doc, ui_support::WidgetMemory& memory) {
    const engine::TextEditState& edit = *tab.text_edit;
    // While the input method composes, the text is laid out with the composition in it.
    const std::shared_ptr<const TextEditPreview> preview = matching_text_edit_preview(app, memory);
    // The preview's document replaces the tab's for everything below, so that the box, the layout
    // and the caret agree on the composed text.
    const model::Document& doc = preview ? *preview->document : tab_doc;
    const model::Node* n = doc.nodes.find(edit.node);
    if (!n) return;
    const std::optional<text::NodeTextLayout> laid = text::layout_node_text(*n);
    if (!laid || !laid->layout) return;
    const text::TextLayout& layout = *laid->layout;
    const engine::ViewState& view = tab.view;
    const geom::Affine m = engine::world_transform(n->id, doc).second;
    // Takes a point of the text layout to the screen. The layout's vertical offset inside the
    // layer is added before the layer's transform, so it turns and scales with the layer.
    auto screen = [&](double x, double y) {
        return pt(to_screen(view, ctx, m.apply(geom::Point{x, y + laid->offset_y})));
    };
    if (auto q = node_screen_quad(app, doc, n->id, origin_of(ctx)))
        closed_quad(ctx.painter, *q, ctx.accent, 1);
    // During a composition both ends are set to its cursor, so the selection below is empty and
    // the caret is drawn instead. Otherwise the two are put in order, since a selection made
    // backwards has its caret before its anchor.
    const auto lo = static_cast<unsigned>(preview ? preview->cursor : std::min(edit.anchor, edit.caret));
    const auto hi = static_cast<unsigned>(preview ? preview->cursor : std::max(edit.anchor, edit.caret));
    if (preview)
        for (const text::SelectionRect& r : text::text_selection_rects(
                 layout, static_cast<unsigned>(preview->start), static_cast<unsigned>(preview->end))) {
            // 35 % of the way from the baseline of the rectangle's line down to the line's bottom.
            const text::LayoutLine* line = nullptr;
            // The rectangle does not name its line, so the line is found by an equal top edge. A
            // rectangle that matches no line gets no underline.
            for (const text::LayoutLine& l : layout.lines)
                if (l.top == r.y0) line = &l;
            if (!line) continue;
            // With a top of 0, a height of 20 and a baseline at 12 this gives 12 + 0.35 * 8 =
            // 14.8.
            const double y = line->baseline + 0.35 * (line->top + line->height - line->baseline);
            // On a path both ends sit where the path puts those layout points.
            const geom::Point a = text::path_point(layout, r.x0, y), b = text::path_point(layout, r.x1, y);
            ctx.painter.line(screen(a.x, a.y), screen(b.x, b.y), ctx.tokens[5], 1);
        }
    if (lo != hi)
        for (const text::SelectionRect& r : text::text_selection_rects(layout, lo, hi)) {
            const std::array<Point, 4> quad{screen(r.x0, r.y0), screen(r.x1, r.y0), screen(r.x1, r.y1),
                                            screen(r.x0, r.y1)};
            ctx.painter.fill_convex(quad, scaled_colour(ctx.accent, 0.3));
        }
    // Asks for a frame in half a second, without which the blink would stop as soon as no input
    // arrives.
    if (app.toolkit) app.toolkit->request_repaint_after(0, 0.5);
    // At 3.2 seconds the floor of 6.4 is 6, which is even, and the caret shows; at 3.7 it is 7 and
    // the caret is hidden. A selection keeps this true throughout, so its caret does not blink.
    const bool shown = lo != hi || static_cast<long long>(std::floor(2 * ctx.now)) % 2 == 0;
    if (!shown) return;
    // An empty text still lays out one line of its font's height; its caret is the fixed one.
    if (layout.lines.empty() || layout.lines.back().char_end == 0) {
        // The fixed caret is 14 page units high, scaled by the zoom, and starts at the layout's
        // origin. It runs straight down the screen, whatever the layer's rotation.
        const Point a = screen(0, 0);
        ctx.painter.line(a, {a.x, a.y + static_cast<float>(14 * view.zoom)}, ctx.tokens[5], 1);
        return;
    }
    const text::CaretPlace place =
        text::caret_position(layout, static_cast<unsigned>(preview ? preview->cursor : edit.caret));
    // The line number is held to the last line. The list cannot be empty here, because the branch
    // above has returned in that case, so the subtraction does not wrap round.
    const text::LayoutLine& line = layout.lines[std::min<std::size_t>(place.line, layout.lines.size() - 1)];
    // Both ends go through the layer's transform, so this caret leans with a turned text.
    ctx.painter.line(screen(place.x, line.top), screen(place.x, line.top + line.height), ctx.tokens[5], 1);
}

// The regions of the cached analysis outlined on a white halo, the highlighted ones hatched.
void shape_builder_regions(OverlayContext& ctx, const AppState& app, const engine::ViewState& view) {
    const engine::SharedShapeBuilderAnalysis a = engine::cached_shape_builder_analysis(app.session);
    // Drawing relies on the analysis the engine has cached and does not start one; until there is
    // one, nothing is shown.
    if (!a) return;
    std::vector<std::vector<ScreenPoint>> highlighted;
    for (std::size_t i = 0; i < a->regions.size(); ++i) {
        const bool hot = std::find(app.session.tools.shape_builder_hover.begin(),
                                   app.session.tools.shape_builder_hover.end(),
                                   i) != app.session.tools.shape_builder_hover.end();
        for (const std::vector<geom::Point>& ring : a->regions[i].rings) {
            std::vector<ScreenPoint> pts;
            pts.reserve(ring.size());
            for (geom::Point p : ring)
                pts.push_back(to_screen(view, ctx, p));
            std::vector<Point> line(pts.size());
            std::transform(pts.begin(), pts.end(), line.begin(), pt);
            // The white line is 2.5 points wide and the accent over it 1, which leaves 0.75 of
            // white on either side, so the outline shows on dark and light shapes alike.
            ctx.painter.polyline(line, Colour{255, 255, 255, 150}, 2.5f, true);
            ctx.painter.polyline(line, ctx.accent, 1, true);
            // Collected and hatched in one call after the loop, so the hatching lies over the
            // outlines of the neighbouring regions. The points are moved from here, so they must
            // not be read after this.
            if (hot) highlighted.push_back(std::move(pts));
        }
    }
    if (!highlighted.empty())
        draw_hatched_regions(ctx.painter, highlighted,
                             app.session.tools.shape_builder_remove_mode ? ctx.tokens[22] : ctx.accent);
}

void rulers(OverlayContext& ctx, const engine::DocumentTab& tab, const model::Document& doc) {
    const engine::ViewState& view = tab.view;
    if (!view.rulers) return;
    const ScreenRect& c = ctx.canvas;
    ctx.painter.fill_rect({c.left, c.top, c.right, c.top + 20}, ctx.tokens[1], 0);
    ctx.painter.fill_rect({c.left, c.top, c.left + 20, c.bottom}, ctx.tokens[1], 0);
    // Marks the selection's extent on both strips. It comes before the ticks, so that their
    // numbers stay readable on the shade.
    if (auto bounds = model::nodes_page_bounds(doc, tab.selection); bounds && !tab.selection.empty()) {
        const Rect r = screen_rect(view, ctx, *bounds);
        const Colour shade = scaled_colour(ctx.accent, 0.15);
        ctx.painter.fill_rect({r.x0, c.top, r.x1, c.top + 20}, shade, 0);
        ctx.painter.fill_rect({c.left, r.y0, c.left + 20, r.y1}, shade, 0);
    }
    const double z = safe_zoom(view.zoom);
    const double step = engine::ruler_step(view.zoom);
    const double left = view.center_x - view.width * 0.5 / z;
    const double top = view.center_y - view.height * 0.5 / z;
    const double right = left + (c.right - c.left) / z;
    const double bottom = top + (c.bottom - c.top) / z;
    // A view this far out is broken; at most a screen's worth of ticks either way.
    constexpr int kMaxTicks = 4096;
    // Edges that are not finite, or a step of zero, would keep the loop from moving on towards its
    // end. The two axes are tested apart, so one can still be drawn when the other cannot.
    if (std::isfinite(left + right) && step > 0) {
        int n = 0;
        // Begins at the multiple of the step at or before the edge: with the edge at 130 and a
        // step of 50 the first tick is 100. It lies outside, but its number may reach into view.
        for (double v = step * std::floor(left / step); v <= right && n < kMaxTicks; v += step, ++n) {
            const float x = to_screen(view, ctx, {v, top}).x;
            ctx.painter.line({x, c.top + 14}, {x, c.top + 20}, ctx.tokens[7], 1);
            if (auto g = layout_text(ctx, format_dimension(v), 9, ui_support::FontFamily::proportional,
                                     ctx.tokens[6]))
                ctx.painter.galley(g, {x + 2, c.top + 3}, ctx.tokens[6]);
        }
    }
    if (std::isfinite(top + bottom) && step > 0) {
        int n = 0;
        for (double v = step * std::floor(top / step); v <= bottom && n < kMaxTicks; v += step, ++n) {
            const float y = to_screen(view, ctx, {left, v}).y;
            ctx.painter.line({c.left + 14, y}, {c.left + 20, y}, ctx.tokens[7], 1);
            if (auto g = layout_text(ctx, format_dimension(v), 9, ui_support::FontFamily::proportional,
                                     ctx.tokens[6]))
                ctx.painter.galley(g, {c.left + 3, y + 2}, ctx.tokens[6]);
        }
    }
    // The border lines come after the ticks of both strips and close the rulers off against the
    // canvas.
    ctx.painter.line({c.left, c.top + 20}, {c.right, c.top + 20}, ctx.tokens[3], 1);
    ctx.painter.line({c.left + 20, c.top}, {c.left + 20, c.bottom}, ctx.tokens[3], 1);
}

}  // namespace

// Takes the left edge and the vertical middle of the badge, and returns its rectangle, or nothing
// for a layer without a status. The changed flag alters the badge of a layer ready for
// development; a completed one looks the same with or without it.
std::optional<Rect> dev_status_badge(OverlayContext& ctx, const model::Node& layer, float x, float y) {
    std::string_view text;
    Colour colour;
    switch (layer.dev_status) {
        case model::DevStatus::none:
            return std::nullopt;
        case model::DevStatus::readyForDev:
            text = layer.dev_changed ? "Changed" : "Ready for dev";
            colour = layer.dev_changed ? Colour{0xA7, 0x5B, 0x00, 255} : Colour{0x08, 0x7D, 0x4F, 255};
            break;
        case model::DevStatus::completed:
            text = "Completed";
            colour = Colour{0x6E, 0x6E, 0x73, 255};
            break;
    }
    const ui_support::SharedGalley g =
        layout_text(ctx, tr(text), 10, ui_support::FontFamily::semibold, kWhite);
    const auto [w, h] = galley_size(g);
    // The badge is 4 points higher than its text, so half the text and 2 points more put its
    // middle on y. With a text 12 high and y at 100 it runs from 92 to 108.
    const float top = y - h / 2 - 2;
    const Rect r{x, top, x + w + 10, top + h + 4};
    ctx.painter.fill_rect(r, colour, 4);
    if (g) ctx.painter.galley(g, {x + 5, top + 2}, kWhite);
    return r;
}

namespace {

// One edited layer's network: segments, then (with `points`) tangent handles and vertices, the hover
// growing only what it names.
void draw_vector_network(OverlayContext& ctx, const engine::ViewState& view,
                         const engine::VectorEditReport& model, bool points, const engine::VectorHit* hover) {
    auto screen = [&](geom::Point p) { return pt(to_screen(view, ctx, p)); };
    const Colour accent = ctx.accent;
    auto contains = [](const auto& list, auto v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    for (std::size_t i = 0; i < model.segments.size(); ++i) {
        // The four points of a segment are its start, two controls and its end. They are converted
        // to the screen before flattening, so 0.25 is a quarter of a screen point at every zoom.
        const auto& c = model.segments[i];
        geom::Path path;
        const Point a = screen(c[0]), b = screen(c[1]), d = screen(c[2]), e = screen(c[3]);
        path.move_to({a.x, a.y});
        path.cubic_to({b.x, b.y}, {d.x, d.y}, {e.x, e.y});
        std::vector<Point> pts;
        for (const geom::PathEl& el : geom::flatten(path, 0.25).els) {
            if (const auto* m = std::get_if<geom::MoveTo>(&el))
                pts.push_back({static_cast<float>(m->p.x), static_cast<float>(m->p.y)});
            else if (const auto* l = std::get_if<geom::LineTo>(&el))
                pts.push_back({static_cast<float>(l->p.x), static_cast<float>(l->p.y)});
        }
        const auto* hs = hover ? std::get_if<engine::VectorHitSegment>(hover) : nullptr;
        // Selection goes before hover: a selected segment stays at 3 points even under the
        // pointer, a hovered one gets 2.5 and the rest 1.5.
        float width = contains(model.selected_segments, i) ? 3.0f : hs && hs->seg == i ? 2.5f : 1.5f;
        if (accent.a == 0) width = 0;
        ctx.painter.polyline(pts, accent, width, false);
    }
    // The width tool asks for the segments alone, since its own handles take the place of the
    // points.
    if (!points) return;
    for (const engine::VectorHandle& h : model.handles) {
        const Point v = screen(h.vertex), c = screen(h.handle);
        ctx.painter.line(v, c, accent, 1);
        const auto* hh = hover ? std::get_if<engine::VectorHitHandle>(hover) : nullptr;
        // A handle is known by its segment and by which end of that segment it belongs to, so both
        // must match before it grows.
        const float r = hh && hh->seg == h.seg && hh->start == h.start ? 4.5f : 3.5f;
        const bool selected = contains(model.selected_handles, std::pair{h.seg, h.start});
        ctx.painter.circle(c, r, selected ? accent : kWhite, 0);
        ctx.painter.circle(c, r, accent, 1);
    }
    // The vertices come last and cover the ends of the handle lines that start at them.
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        const Point c = screen(model.vertices[i]);
        const auto* hv = hover ? std::get_if<engine::VectorHitVertex>(hover) : nullptr;
        const float half = hv && hv->index == i ? 4.5f : 3.5f;
        const Rect r{c.x - half, c.y - half, c.x + half, c.y + half};
        ctx.painter.fill_rect(r, contains(model.selected_vertices, i) ? accent : kWhite, 5);
        ctx.painter.stroke_rect(r, accent, 5, 1);
        // Rings the vertex that the pen would continue from. Without an anchor the comparison
        // fails for every index.
        if (model.anchor == i) ctx.painter.circle(c, 7.5f, accent, 1);
    }
}

}  // namespace

// Draws the edited layers from the bottom up: the other layers, hatched areas, hint lines, the
// active network, then the marks of the current tool. Returns the size chip's rectangle when a box
// is drawn around the selected points.
std::optional<Rect> draw_vector_edit_overlay(OverlayContext& ctx, const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->vector_edit || !tab->document) return std::nullopt;
    const engine::VectorEditState& state = *tab->vector_edit;
    const std::optional<engine::VectorEditReport> model = engine::vector_edit_overlay(*tab->document, state);
    if (!model) return std::nullopt;
    const engine::ViewState& view = tab->view;
    const Colour accent = ctx.accent;
    const engine::VectorHover& vh = app.session.tools.vector_hover;
    auto hover_of = [&](engine::NodeId layer) {
        // Indices repeat from layer to layer, so the hover is handed out for its own layer alone;
        // otherwise hovering segment 2 of one layer would thicken segment 2 of the others.
        return vh.hit && vh.hit->first == layer ? &vh.hit->second : nullptr;
    };
    const bool points = state.tool != engine::VectorTool::width;
    // The further edited layers first, under the active one; their own selections come from the state.
    for (const engine::LayerSelection& other : state.others) {
        if (other.layer == state.layer) continue;
        // The report is made from an editing state, so one is derived that keeps the shared
        // settings and carries this layer's own selection.
        const engine::VectorEditState derived = engine::vector_state_with_selection(state, other);
        if (const auto m = engine::vector_edit_overlay(*tab->document, derived))
            draw_vector_network(ctx, view, *m, points, hover_of(other.layer));
    }
    // The paint tool's area under the pointer, hatched; a filled one is the hovered region, hatched with
    // the selected regions below as the layer draws it.
    if (vh.fill_area && state.tool == engine::VectorTool::paint && !state.region_hover) {
        std::vector<std::vector<ScreenPoint>> rings;
        // The area is in page units, so the half point of tolerance is divided by the zoom. Each
        // move starts a new ring, and a line before the first move is ignored.
        for (const geom::PathEl& el : geom::flatten(*vh.fill_area, 0.5 / safe_zoom(view.zoom)).els) {
            if (const auto* m = std::get_if<geom::MoveTo>(&el))
                rings.push_back({to_screen(view, ctx, m->p)});
            else if (const auto* l = std::get_if<geom::LineTo>(&el); l && !rings.empty())
                rings.back().push_back(to_screen(view, ctx, l->p));
        }
        draw_hatched_regions(ctx.painter, rings, accent);
    }
    // The active layer's selected and hovered regions hatched, then the tools' hint lines, under its
    // network.
    std::vector<std::vector<ScreenPoint>> regions;
    for (const std::vector<geom::Point>& ring :
         engine::vector_region_outlines(app.session, 0.5 / safe_zoom(view.zoom))) {
        std::vector<ScreenPoint>& on_screen = regions.emplace_back();
        on_screen.reserve(ring.size());
        for (geom::Point p : ring)
            on_screen.push_back(to_screen(view, ctx, p));
    }
    if (!regions.empty()) draw_hatched_regions(ctx.painter, regions, accent);
    const ScreenPoint origin = origin_of(ctx);
    const double z = safe_zoom(view.zoom);
    // The same mapping as to_screen, written as a matrix for the engine. With zoom 2, centre 100,
    // view width 400 and the canvas at 50, the view's left edge is page 0, the shift is 50, and
    // page x 10 lands on 70.
    const geom::Affine page_to_screen{view.zoom,
                                      0,
                                      0,
                                      view.zoom,
                                      origin.x - view.zoom * (view.center_x - view.width / (2 * z)),
                                      origin.y - view.zoom * (view.center_y - view.height / (2 * z))};
    const geom::Rect clip{ctx.canvas.left, ctx.canvas.top, ctx.canvas.right, ctx.canvas.bottom};
    // The lines come back in screen points already, because the engine was given the matrix and a
    // clip rectangle on the screen.
    for (const geom::Line& l : engine::vector_hint_segments(app.session, page_to_screen, clip))
        ctx.painter.line({static_cast<float>(l.p0.x), static_cast<float>(l.p0.y)},
                         {static_cast<float>(l.p1.x), static_cast<float>(l.p1.y)}, accent, 1.4f);
    draw_vector_network(ctx, view, *model, points, hover_of(state.layer));
    // The pen's open end follows the pointer with a dashed line until the next press.
    if (state.tool == engine::VectorTool::pen && model->anchor && *model->anchor < model->vertices.size() &&
        ctx.pointer && ctx.pointer->x >= ctx.canvas.left && ctx.pointer->x <= ctx.canvas.right &&
        ctx.pointer->y >= ctx.canvas.top && ctx.pointer->y <= ctx.canvas.bottom) {
        // The vertex is converted from the page, while the pointer is a screen point already.
        const std::array<ScreenPoint, 2> band{to_screen(view, ctx, model->vertices[*model->anchor]),
                                              *ctx.pointer};
        dashed_polyline(ctx.painter, band, false, accent, 1);
    }
    if (state.tool == engine::VectorTool::width) {
        for (const engine::WidthPointHandle& h :
             engine::width_point_handles(*tab->document, state, view.zoom))
            draw_width_point(app, ctx.painter, origin, accent, vh.width, state.width_point, h, false);
        // Over the stroke between points: where a press would add one, dimmed.
        if (const auto* at = std::get_if<engine::WidthStrokeHit>(&vh.width))
            for (const engine::WidthPointHandle& h :
                 engine::width_preview_handles(*tab->document, state, at->t, view.zoom))
                draw_width_point(app, ctx.painter, origin, accent, vh.width, std::nullopt, h, true);
        // The width tool has neither a box nor a size chip, so the measuring overlay gets no
        // rectangle.
        return std::nullopt;
    }
    const auto box = engine::transformable_selection_bounds(*tab->document, state);
    // When the selected points give no bounds to transform, the network stands without a box.
    if (!box) return std::nullopt;
    const std::array<geom::Point, 4> c = box->corners();
    ScreenQuad quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = to_screen(view, ctx, c[i]);
    auto len = [](ScreenPoint a, ScreenPoint b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); };
    // The sides are measured on the screen and divided by the zoom, which also works for a turned
    // box: 120 points at zoom 2 read as 60.
    const std::string label = format_dimension(len(quad[0], quad[1]) / z) + " \u00D7 " +
                              format_dimension(len(quad[0], quad[3]) / z);
    return draw_selection_box(ctx, quad, accent, true, 4, label, app.session.prefs.show_dimensions);
}

// Multiplying the premultiplied channels and the alpha by the same factor keeps the hue and makes
// the colour fainter: an opaque colour scaled by 0.6 ends with an alpha of 153.
Colour scaled_colour(Colour c, double f) {
    // To premultiplied bytes, scaled, and back to the painter's straight form.
    auto scale = [f](double v) {
        // Rounds to the nearest byte. The cap matters for factors above 1, which would otherwise
        // overflow the byte.
        return static_cast<std::uint8_t>(std::min(255.0, std::floor(v * f + 0.5)));
    };
    const ui_support::Color32 pre{ui_support::premultiply_channel(c.r, c.a),
                                  ui_support::premultiply_channel(c.g, c.a),
                                  ui_support::premultiply_channel(c.b, c.a), c.a};
    return ui_support::straight_colour({scale(pre.r), scale(pre.g), scale(pre.b), scale(pre.a)});
}

std::string format_dimension(double value) {
    if (!std::isfinite(value)) return base::format_positional(value);
    const double scaled = value * 100;
    // Rounds to two decimals with halves going away from zero, alike on both sides: 2.125 becomes
    // 2.13 and -2.125 becomes -2.13.
    const double rounded = (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)) / 100;
    const double whole = std::round(rounded);
    // A value that is whole after rounding is written as an integer: 99.999 gives "100". This also
    // turns a tiny negative such as -0.001, which rounds to minus zero, into a plain "0".
    if (std::abs(rounded - whole) <= 1e-9) {
        // Converting a double beyond the range of a 64-bit integer is undefined in C++, so such
        // values take the nearest limit instead.
        if (whole >= 9.2233720368547758e18) return base::format_int(std::numeric_limits<std::int64_t>::max());
        if (whole <= -9.2233720368547758e18)
            return base::format_int(std::numeric_limits<std::int64_t>::min());
        return base::format_int(static_cast<std::int64_t>(whole));
    }
    return base::format_positional(rounded);
}

void dashed_polyline(ui_support::Painter& painter, std::span<const ScreenPoint> points, bool closed,
                     Colour colour, float width) {
    if (points.size() < 2) return;
    // A closed line has one more segment, and the modulo below brings it back to the start: with
    // four points, i = 4 joins the fourth to the first.
    const std::size_t n = closed ? points.size() + 1 : points.size();
    // Kept from one segment to the next, so dashes run on round a corner instead of starting anew.
    double phase = 0;  // distance into the current dash-and-gap period
    constexpr double period = kDash + kDashGap;
    for (std::size_t i = 1; i < n; ++i) {
        const ScreenPoint a = points[i - 1];
        const ScreenPoint b = points[i % points.size()];
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        const double len = std::hypot(dx, dy);
        // Segments passed over here or by the length limit below leave the phase as it was, so the
        // pattern goes on at the next one drawn.
        if (!std::isfinite(len) || len <= 0) continue;
        // Bounded: a segment far longer than any screen draws no more than a screen's worth of dashes.
        if (len > 1e6) continue;
        double t = 0;
        while (t < len) {
            const bool on = phase < kDash;
            const double left_in_part = on ? kDash - phase : period - phase;
            // A step ends at the dash's or gap's end or at the segment's end, whichever comes
            // first. A dash that meets a corner is thus painted in two pieces.
            const double d = std::min(left_in_part, len - t);
            if (on) {
                const Point p0{static_cast<float>(a.x + dx * t / len),
                               static_cast<float>(a.y + dy * t / len)};
                const Point p1{static_cast<float>(a.x + dx * (t + d) / len),
                               static_cast<float>(a.y + dy * (t + d) / len)};
                painter.line(p0, p1, colour, width);
            }
            t += d;
            phase += d;
            // The small margin catches a phase that rounding left just short of the period; the
            // next step would otherwise be too small to move t forward.
            if (phase >= period - 1e-9) phase = 0;
        }
    }
}

Rect draw_label_chip(OverlayContext& ctx, float x, float y, bool centred, std::string_view text,
                     Colour colour) {
    // The text is white, so the bright accent gives way to the focus green as its ground.
    if (colour == ui_support::kBrightAccent) colour = ui_support::kFocusGreen;
    const ui_support::SharedGalley g = layout_text(ctx, text, 11, ui_support::FontFamily::semibold, kWhite);
    const auto [w, h] = galley_size(g);
    const float cw = w + 8, ch = h + 4;
    // The flag changes the meaning of x alone, from the left edge to the middle; y is the top edge
    // in both cases.
    const float left = centred ? x - cw / 2 : x;
    const Rect r{left, y, left + cw, y + ch};
    ctx.painter.fill_rect(r, colour, 3);
    if (g && !text.empty()) ctx.painter.galley(g, {r.x0 + 4, r.y0 + 2}, kWhite);
    return r;
}

// Unlike draw_label_chip, this takes the middle of the chip in both directions and has a fixed
// pink fill.
void draw_centered_chip(OverlayContext& ctx, ScreenPoint centre, std::string_view text) {
    const ui_support::SharedGalley g = layout_text(ctx, text, 10, ui_support::FontFamily::semibold, kWhite);
    const auto [w, h] = galley_size(g);
    const float cw = w + 8, ch = h + 4;
    const Rect r{centre.x - cw / 2, centre.y - ch / 2, centre.x + cw / 2, centre.y + ch / 2};
    ctx.painter.fill_rect(r, kSpacingPink, 3);
    if (g && !text.empty()) ctx.painter.galley(g, {r.x0 + 4, r.y0 + 2}, kWhite);
}

std::optional<ScreenQuad> node_screen_quad(const AppState& app, const model::Document& doc, engine::NodeId id,
                                           ScreenPoint origin) {
    const model::Node* n = doc.nodes.find(id);
    const engine::DocumentTab* tab = active_tab(app);
    if (!n || !tab) return std::nullopt;
    const geom::Affine m = engine::world_transform(id, doc).second;
    // The order matters to callers: frame_label and slot_frames take corners 0 and 1 as the top
    // edge, and frame_label takes corners 0 and 3 as the left side. After a rotation or a
    // mirroring the first corner need not be the top left one on screen.
    const geom::Point corners[4] = {{0, 0}, {n->width, 0}, {n->width, n->height}, {0, n->height}};
    ScreenQuad q;
    for (std::size_t i = 0; i < 4; ++i) {
        const geom::Point p = m.apply(corners[i]);
        // The view is that of the active tab, even when the document passed in is another one,
        // such as the preview of a text being composed.
        q[i] = doc_to_screen(tab->view, origin, PagePoint{p.x, p.y});
    }
    return q;
}

namespace {

// An outline in the layer's own coordinates, element by element on the screen.
void draw_outline_path(OverlayContext& ctx, const AppState& app, const model::Document& doc,
                       engine::NodeId id, const geom::Path& path, Colour colour, float width) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const geom::Affine m = engine::world_transform(id, doc).second;
    ScreenPolyline current;
    std::vector<ScreenPolyline> lines;
    for (const geom::PathEl& el : geom::flatten(path, 0.5 / safe_zoom(tab->view.zoom)).els)
        outline_to_screen(current, lines, m, app, origin_of(ctx), el);
    // Finished runs are in lines already; the one still open when the path ends is added here,
    // unless it is a lone point.
    if (current.size() > 1) lines.push_back(std::move(current));
    for (const ScreenPolyline& line : lines) {
        std::vector<Point> pts;
        pts.reserve(line.size());
        for (const ScreenPoint& p : line)
            pts.push_back(pt(p));
        ctx.painter.polyline(pts, colour, width, false);
    }
}

}  // namespace

void draw_node_outline(OverlayContext& ctx, const AppState& app, const model::Document& doc,
                       engine::NodeId id, Colour colour, float width) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const model::Node* n = doc.nodes.find(id);
    if (!n) return;
    // A drawn outline goes to the screen element by element; a box falls back to its four corners.
    if (geometric_outline_kind(*n))
        if (auto outline = render::node_geometry(doc, *n); outline && !outline->path.empty()) {
            draw_outline_path(ctx, app, doc, id, outline->path, colour, width);
            return;
        }
    // A geometric layer with an empty path gets here as well, and node_page_outlines then answers
    // with its box.
    for (const PageOutline& o : node_page_outlines(doc, id, tab->view.zoom))
        draw_page_outline(ctx, tab->view, o, colour, width);
}

// Gives no outline for a candidate that is selected or that contains a selected layer. Otherwise
// the outline is in the candidate's own coordinates, and draw_outline_path applies the transform.
std::optional<render::OutlinePath> overlap_candidate_bounds(const model::Document& doc,
                                                            std::span<const model::NodeId> selected,
                                                            model::NodeId candidate) {
    constexpr int kMaxWalk = 10001;
    for (model::NodeId id : selected) {
        std::optional<model::NodeId> at = id;
        // The step limit ends the climb even if parents formed a loop. A parent that is not in the
        // document ends it quietly, and the next selected layer is tried.
        for (int steps = 0; at && steps < kMaxWalk; ++steps) {
            if (*at == candidate) return std::nullopt;
            const model::Node* n = doc.nodes.find(*at);
            if (n == nullptr) break;
            at = n->parent;
        }
    }
    const model::Node* c = doc.nodes.find(candidate);
    if (c == nullptr) return std::nullopt;
    return render::node_geometry(doc, *c);
}

Colour component_tint(const model::Document& doc, engine::NodeId id, Colour fallback) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return fallback;
    // One walk up: a component set here, or a main component or an instance here or above.
    bool first = true;
    for (std::size_t step = 0; n && step < engine::kMaxPageWalk; ++step) {
        // A component set counts for the layer itself but not as an ancestor: a text inside an
        // instance is purple, while a plain layer that lies directly in a set keeps the fallback.
        if ((first && holds<model::ComponentSet>(*n)) || holds<model::Component>(*n) ||
            holds<model::Instance>(*n))
            return kComponentPurple;
        if (holds<model::Page>(*n) || !n->parent) break;
        first = false;
        n = doc.nodes.find(*n->parent);
    }
    return fallback;
}

std::string selection_size_label(const model::Document& doc, std::span<const engine::NodeId> selection,
                                 double width, double height, std::optional<double> scale_factor) {
    std::string text;
    const model::Node* only = selection.size() == 1 ? doc.nodes.find(selection.front()) : nullptr;
    // A line has a length and no height, so a single selected line shows one number.
    if (only && holds<model::Line>(*only)) {
        text = format_dimension(width);
    } else {
        text = format_dimension(width) + " \u00D7 " + format_dimension(height);
    }
    // A selection of 150 by 75 scaled by 1.5 reads "150 × 75 · 1.5x". The sign is dropped, so a
    // mirrored drag shows the same factor.
    if (scale_factor) text += " \u00B7 " + format_dimension(std::abs(*scale_factor)) + "x";
    return text;
}

int selection_handle_count(const model::Document& doc, std::span<const engine::NodeId> selection,
                           double width, double height, double zoom, bool measuring, bool check_locked) {
    if (measuring) return 0;
    if (check_locked)
        for (engine::NodeId id : selection)
            if (engine::locked_or_in_locked(doc, id)) return 0;
    const model::Node* only = selection.size() == 1 ? doc.nodes.find(selection.front()) : nullptr;
    // Tested before the size, so a short line keeps its two handles at every zoom.
    if (only && holds<model::Line>(*only)) return 2;
    // The longer side decides, in screen points: 30 units at zoom 0.5 make 15 and get no handles,
    // 32 units make 16 and get four.
    if (std::max(width, height) * zoom < 16) return 0;
    return 4;
}

std::optional<Rect> draw_selection_box(OverlayContext& ctx, const ScreenQuad& quad, Colour colour,
                                       bool outline, int handles, const std::optional<std::string>& label,
                                       bool show_dimensions) {
    if (outline) closed_quad(ctx.painter, quad, colour, colour.a == 0 ? 0.0f : 1.0f);
    // The handles are placed from the first corner on, so a count of 2 marks the two ends of the
    // box's first edge, which is what a line needs.
    for (int i = 0; i < std::clamp(handles, 0, 4); ++i) {
        const ScreenPoint c = quad[static_cast<std::size_t>(i)];
        const Rect r{c.x - 4, c.y - 4, c.x + 4, c.y + 4};
        ctx.painter.fill_rect(r, kWhite, 1);
        ctx.painter.stroke_rect(r, colour, 1, 1);
    }
    if (!label || !show_dimensions) return std::nullopt;
    float sum_x = 0, max_y = -std::numeric_limits<float>::infinity();
    for (const ScreenPoint& p : quad) {
        sum_x += p.x;
        max_y = std::max(max_y, p.y);
    }
    // The chip is centred on the mean of the corners and hangs 9 points under the lowest one, so
    // it clears a turned box as well.
    return draw_label_chip(ctx, sum_x / 4, max_y + 9, true, *label, colour);
}

std::optional<ui_support::Rect> frame_label_rename_rect(AppState& app, ui_support::GalleyCache& galleys,
                                                        float ppp) {
    AppState::LabelRename& r = app.label_rename;
    // Mode 2 means that no label is being renamed. Mode 1 is the first frame of a rename and 0 the
    // frames after it, as frame_label_rename sets them.
    if (r.mode == 2) return std::nullopt;
    const engine::DocumentTab* tab = active_tab(app);
    const std::vector<engine::LabelQuad>& records = app.session.tools.label_quads;
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const engine::LabelQuad& q) { return q.layer == r.layer; });
    const model::Node* layer = tab && tab->document ? tab->document->nodes.find(r.layer) : nullptr;
    // When the layer or its recorded label is gone, the rename ends here; the field would have no
    // place to stand.
    if (!tab || !layer || record == records.end()) {
        r = {};
        return std::nullopt;
    }
    const ScreenPoint origin{app.canvas_rect[0], app.canvas_rect[1]};
    float x0 = std::numeric_limits<float>::infinity(), x1 = -x0, y1 = -x0;
    for (const geom::Point& p : record->corners) {
        // The recorded corners are page points, so the field follows the label when the view has
        // been panned or zoomed since.
        const ScreenPoint s = doc_to_screen(tab->view, origin, PagePoint{p.x, p.y});
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    const auto g = galleys.get(layer->name, 11, kWhite, 0, ppp, ui_support::FontFamily::proportional);
    // Wide enough for the name and 24 points more, or for the label if that is wider, between 80
    // and 480: a name of 50 and a label of 60 give 74, which is raised to 80.
    const float width = std::clamp(std::max((g ? g->width : 0) + 24, x1 - x0), 80.0f, 480.0f);
    return ui_support::Rect{x0, y1 - 16, x0 + width, y1};
}

void frame_label_rename(AppState& app, ui_support::Ui& ui, ui_support::Rect field) {
    AppState::LabelRename& r = app.label_rename;
    const engine::DocumentTab* tab = active_tab(app);
    const model::Node* layer = tab && tab->document ? tab->document->nodes.find(r.layer) : nullptr;
    if (r.mode == 2 || !layer) {
        r = {};
        return;
    }
    // The id and the name are copied because r.layer is cleared below.
    const engine::NodeId id = r.layer;
    const std::string current = layer->name;
    // The key holds the layer's id, so two layers do not share the state of one text field. The
    // last argument is true in the first frame alone.
    const auto [text, editing] =
        rename_label(ui, ui_support::keyed_pair("frame_label_rename", std::to_string(id)), current, field, 11,
                     r.mode == 1);
    // The mode is updated before the command runs, so the rename is already closed when the
    // document changes.
    r.mode = editing ? 0 : 2;
    if (!editing) r.layer = 0;
    // Without a new text no command runs, and the name stays as it was.
    if (text) {
        json::Json p = json::Json::object();
        p["ids"] = json::Json::array({json::json_uint(id)});
        p["name"] = *text;
        run_ui_command(app, "object.rename", std::move(p));
    }
}

std::optional<double> scale_drag_factor(const engine::Session& s) {
    const auto* r = std::get_if<engine::ResizeLayersState>(&s.tools.interaction);
    // A press that has not moved yet has no factor to show, and neither has a resize that is not a
    // scale.
    if (!r || !r->scale || !r->moved || s.active >= s.tabs.size()) return std::nullopt;
    const engine::Snapshot& doc = s.tabs[s.active].document;
    if (!doc) return std::nullopt;
    const std::optional<engine::OrientedBox> now = engine::selection_box(*doc, s.tabs[s.active].selection);
    // Written as a negated comparison so that a NaN width is refused along with zero, which could
    // not be divided by.
    if (!now || !(std::abs(r->box.width) > 0)) return std::nullopt;
    // A mirrored box has turned its frame over: the factor is negative.
    const double sign = now->frame.determinant() * r->box.frame.determinant() < 0 ? -1 : 1;
    // The factor is today's width over the width at the press: 300 after 200 gives 1.5, and -1.5
    // when the box was mirrored on the way.
    return sign * now->width / r->box.width;
}

// Returns the frame labels painted, with their corners in page points; the list is empty without
// an active tab or a snapshot. The memory must outlive the frame, as the candidates, the selection
// summary and the guide chips are kept in it.
std::vector<FrameLabelHit> draw_canvas_overlays(OverlayContext& ctx, const AppState& app,
                                                ui_support::WidgetMemory& memory) {
    std::vector<FrameLabelHit> hits;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return hits;
    const engine::Snapshot& snapshot = engine::effective_snapshot(*tab);
    if (!snapshot) return hits;
    const model::Document& doc = *snapshot;
    const engine::ViewState& view = tab->view;
    const engine::ToolState& tools = app.session.tools;

    pixel_grid(ctx, view);

    // Focus view: the focused layer's chain ends at the current page.
    bool focus_view = false;
    if (tab->focus) {
        const model::Node* n = doc.nodes.find(*tab->focus);
        for (std::size_t step = 0; n && step < engine::kMaxPageWalk; ++step) {
            if (holds<model::Page>(*n)) {
                // A focused layer that lies on another page, or whose chain reaches no page,
                // leaves the normal view in place.
                focus_view = n->id == tab->page;
                break;
            }
            n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
        }
    }
    const FrameCandidates& listed = frame_candidates(memory, snapshot, tab->page);
    std::span<const engine::NodeId> candidates = listed.drawn;
    // Declared outside the branch because the span below may point at it for the whole of the
    // loop.
    engine::NodeId focused = 0;
    if (focus_view) {
        candidates = {};
        // In focus view the list shrinks to the focused layer, and even that is left out when it
        // is hidden, nested in a frame or inside a closed section. Nothing is listed then.
        if (std::binary_search(listed.all.begin(), listed.all.end(), *tab->focus)) {
            focused = *tab->focus;
            candidates = {&focused, 1};
        }
    }
    const double z = safe_zoom(view.zoom);
    for (engine::NodeId id : candidates) {
        const model::Node* n = doc.nodes.find(id);
        // Only titled frames and layers with layout grids draw anything here.
        if (!n || (!label_kind(*n) && n->grids().empty())) continue;
        const auto bounds = model::node_page_bounds(doc, id);
        if (!bounds) continue;
        Rect r = screen_rect(view, ctx, *bounds);
        // The margin of 20 points lets a label show while its frame is just under the canvas, as
        // labels reach 18 points above it.
        r = {r.x0 - 20, r.y0 - 20, r.x1 + 20, r.y1 + 20};
        if (!intersects(r, ctx.canvas)) continue;
        if (view.layout_grids && !n->grids().empty() && page_rotation_degrees(doc, id) < 1e-6)
            layout_grids(ctx, app, view, doc, *n, memory);
        // Focus view keeps the layout grids of its layer but paints no label.
        if (focus_view || !label_kind(*n)) continue;
        const bool selected =
            std::find(tab->selection.begin(), tab->selection.end(), id) != tab->selection.end();
        // Labels lie on the page's own colour, not on the interface: their greys follow that colour, so a
        // light page keeps dark labels under the dark theme.
        const ui_support::ThemeTokens& on =
            page_is_dark(doc) ? ui_support::dark_tokens() : ui_support::light_tokens();
        const FrameLabelColours colours{on[6], on[5], on[12], on[7]};
        if (auto corners = frame_label(ctx, app, memory, colours, doc, id, selected, tab->hovered == id)) {
            FrameLabelHit hit{id, {}};
            // Turns the label's screen corners back into page points, the reverse of to_screen:
            // with zoom 2, the canvas at 50 and page 0 on its left edge, screen x 70 becomes 10.
            const double left = view.center_x - view.width / (2 * z);
            const double top = view.center_y - view.height / (2 * z);
            for (std::size_t i = 0; i < 4; ++i)
                hit.corners[i] = {left + ((*corners)[i].x - ctx.canvas.left) / z,
                                  top + ((*corners)[i].y - ctx.canvas.top) / z};
            hits.push_back(hit);
        }
    }

    hover_highlight(ctx, app, *tab, doc);
    // The context menu's "Select layer" row under the pointer or the keyboard: the layer it would pick.
    if (app.context_menu && app.context_menu->candidate)
        if (const auto outline = overlap_candidate_bounds(doc, tab->selection, *app.context_menu->candidate);
            outline && !outline->path.empty())
            draw_outline_path(ctx, app, doc, *app.context_menu->candidate, outline->path,
                              component_tint(doc, *app.context_menu->candidate, ctx.accent), 1.5f);
    // The other operands of the boolean groups being edited, faint, so their shapes stay readable.
    if (!tab->selection.empty() || tab->vector_edit)
        for (engine::NodeId id : selection_summary(memory, *tab).operands)
            draw_node_outline(ctx, app, doc, id, scaled_colour(component_tint(doc, id, ctx.accent), 0.6), 1);
    outline_views(ctx, app, *tab, doc);

    if (const auto instance = app.session.tools.overlay.swap_target) swap_target(ctx, app, doc, *instance);
    const engine::MoveDropMarkers drop = engine::move_drop_markers(app.session);
    if (drop.insert_line) {
        const geom::Rect& l = *drop.insert_line;
        // The insertion mark comes as a rectangle and is drawn as a line between its two corners.
        ctx.painter.line(pt(to_screen(view, ctx, {l.x0, l.y0})), pt(to_screen(view, ctx, {l.x1, l.y1})),
                         ctx.accent, 2);
    }
    // The grid cell a move would drop into: a tinted area with a dashed border.
    if (drop.drop_cell) {
        const Rect r = screen_rect(view, ctx, *drop.drop_cell);
        ctx.painter.fill_rect(r, scaled_colour(ctx.accent, 0.12), 2);
        const std::array<ScreenPoint, 4> sides{ScreenPoint{r.x0, r.y0}, ScreenPoint{r.x1, r.y0},
                                               ScreenPoint{r.x1, r.y1}, ScreenPoint{r.x0, r.y1}};
        dashed_polyline(ctx.painter, sides, true, ctx.accent, 1.5f);
    }

    // Asking for the summary again is cheap: nothing in its key changes during the frame, so the
    // stored one answers.
    if (!tab->selection.empty()) slot_frames(ctx, app, doc, selection_summary(memory, *tab).slot_containers);
    std::optional<Rect> label_rect;
    if (tab->vector_edit) label_rect = draw_vector_edit_overlay(ctx, app);
    // During vector editing this stage gives no rectangle, so the one from the vector overlay is
    // kept.
    if (const auto r = selection_overlay(ctx, app, *tab, doc, memory)) label_rect = r;
    if (tools.current == engine::Tool::shapeBuilder) shape_builder_regions(ctx, app, view);
    if (tab->text_edit) text_edit_overlay(ctx, app, *tab, doc, memory);
    draw_measure_overlay(ctx, app, memory, label_rect);

    if (tools.overlay.marquee) {
        const Rect r = screen_rect(view, ctx, *tools.overlay.marquee);
        ctx.painter.fill_rect(r, scaled_colour(ctx.accent, 0.1), 0);
        ctx.painter.stroke_rect(r, ctx.accent, 0, 1);
    }
    pen_and_pencil(ctx, app, view);
    if (tools.overlay.eraser_brush) {
        const Point c = pt(to_screen(view, ctx, tools.overlay.eraser_brush->first));
        // The brush is measured in page units and grows with the zoom: a radius of 10 at zoom 2 is
        // 20 points. The wider white ring under the accent one leaves a light rim on both sides.
        const float radius = static_cast<float>(tools.overlay.eraser_brush->second * view.zoom);
        ctx.painter.circle(c, radius, kWhite, 3);
        ctx.painter.circle(c, radius, ctx.accent, 1.5f);
    }
    if (tools.overlay.lasso.size() >= 2) {
        std::vector<ScreenPoint> pts;
        pts.reserve(tools.overlay.lasso.size());
        for (geom::Point p : tools.overlay.lasso)
            pts.push_back(to_screen(view, ctx, p));
        // The loop is drawn closed while it is still being dragged, so it shows the area that it
        // encloses so far.
        dashed_polyline(ctx.painter, pts, true, ctx.accent, 1);
    }
    // The guide under the pointer (Move tool, no drag) is emphasised and shows its position.
    std::optional<std::size_t> hovered_guide;
    // With the rulers off the list is empty, so no guide is looked for under the pointer.
    const std::vector<GuideRef> guides = view.rulers ? collect_guides(app) : std::vector<GuideRef>{};
    if (ctx.pointer && !guide_drag_get(memory) && tools.current == engine::Tool::move && !tab->text_edit &&
        !tab->vector_edit)
        hovered_guide = guide_under_pointer(app, memory, guides, ctx.canvas, *ctx.pointer);
    // The chips are stored anew each frame from what was painted, so they match the guides now on
    // screen.
    guide_chips_set(memory,
                    paint_guides(ctx.painter, app, memory, ctx.canvas, hovered_guide, ctx.galleys, ctx.ppp));
    // Painted last, so that the strips cover guides, labels and outlines that run under them.
    rulers(ctx, *tab, doc);
    return hits;
}

}  // namespace brendosta::ui
