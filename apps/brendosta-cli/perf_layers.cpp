// The layer suite of `perf`: one plain synthetic document of n layers, built, saved, loaded, drawn,
// panned, hit, hovered, edited through commands, undone, dragged, normalised, inspected and moved whole.

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "apps/brendosta-cli/fixtures.h"
#include "apps/brendosta-cli/perf.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/history.h"
#include "engine/new_file.h"
#include "engine/reports/document_report.h"
#include "engine/sync.h"
#include "engine/synthetic_ds/sample_document.h"
#include "format/archive_entries.h"
#include "format/native_archive.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/outlines.h"
#include "render/render.h"
#include "render/retained_canvas.h"

namespace brendosta::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The centre offsets 720 and 450 in render_view and the 1440 and 900 in fit_zoom are written out,
// so a change of view size has to be made there too.
constexpr std::uint32_t kViewWidth = 1440;
constexpr std::uint32_t kViewHeight = 900;
constexpr std::size_t kSamplePoints = 2000;

// Page point at the middle of the view, with pixels per page unit.
struct View {
    double cx = 0, cy = 0, zoom = 1;
};

// Turns a centre into the top-left corner: half the view is 720 / zoom by 450 / zoom page units,
// so zoom 0.5 starts 1440 left of the centre. shift_x is in page units, not pixels. The floor on z
// keeps a zero zoom from dividing by zero, while the view still receives the zoom as given.
render::RenderView render_view(const View& v, double shift_x = 0) {
    const double z = std::max(v.zoom, 1e-9);
    return render::RenderView{v.cx + shift_x - 720 / z, v.cy - 450 / z, v.zoom, kViewWidth, kViewHeight};
}

render::RenderOptions render_options(bool lod) {
    render::RenderOptions o;
    o.lod = lod;
    return o;
}

double fit_zoom(const geom::Rect& b) {
    const double width = b.x1 - b.x0;
    const double height = b.y1 - b.y0;
    // Bounds that are not finite, or have no size either way, get 100%. One flat side is accepted:
    // the 1e-6 floor makes its ratio huge, so the other side decides.
    if (!std::isfinite(b.x0) || !(width > 0 || height > 0)) return 1.0;
    const double zx = std::max(1440.0 - 128, 50.0) / std::max(width, 1e-6);
    const double zy = std::max(900.0 - 128, 50.0) / std::max(height, 1e-6);
    const double z = zy < zx ? zy : zx;  // zx when the comparison is undefined
    return std::clamp(z, 0.02, 1.0);
}

// Repeatable scatter with no random source, so runs probe the same places. Both multipliers share
// no factor with 1000, so 1000 indexes in a row use each thousandth once per axis; i = 1 gives
// 0.919 and 0.729. The fractions stay below 1, and for i under kSamplePoints the products fit in
// 32 bits.
geom::Point sample_point(const geom::Rect& b, std::uint32_t i) {
    const double f = static_cast<double>((7919u * i) % 1000u) / 1000;
    const double g = static_cast<double>((104729u * i) % 1000u) / 1000;
    return {b.x0 + (b.x1 - b.x0) * f, b.y0 + (b.y1 - b.y0) * g};
}

// Unites the bounds of the page's direct children, passing over those that have none. Empty when
// the page is missing or no child has bounds, which perf_layer_suite reports as an empty page.
std::optional<geom::Rect> page_bounds(const model::Document& doc, NodeId page) {
    std::optional<geom::Rect> out;
    const model::Node* p = doc.nodes.find(page);
    if (!p) return out;
    for (NodeId c : p->children)
        if (auto b = model::node_page_bounds(doc, c)) out = out ? out->union_with(*b) : *b;
    return out;
}

// Draws from nothing in each run, with no frame kept between runs as time_pan does. The view is
// worked out before timing starts.
double time_renders(const model::Document& doc, NodeId page, const View& v, std::size_t runs, bool lod) {
    const render::RenderView rv = render_view(v);
    return mean_ms(runs, [&](std::size_t) {
        render::Pixmap p = render::render_scene(doc, page, rv, render_options(lod));
        (void)p;
    });
}

// The first draw, outside the timing, fills the frame so that the runs measure reuse of it.
double time_pan(const std::shared_ptr<const model::Document>& doc, NodeId page, const View& v) {
    render::RetainedFrame frame;
    const render::RenderOptions options = render_options(true);
    (void)render::render_canvas_retained(frame, doc, page, render_view(v), options);
    // 40 screen pixels in page units: at zoom 0.5 this is 80.
    const double shift = 40 / v.zoom;
    // Run 0 is shifted because the untimed draw was not; alternating from there makes each draw a
    // real 40 px pan from the one before.
    return mean_ms(10, [&](std::size_t k) {
        (void)render::render_canvas_retained(frame, doc, page, render_view(v, k % 2 == 0 ? shift : 0),
                                             options);
    });
}

// Keeps the view still and changes the document instead: two versions with the layer moved are
// made before timing, and the runs swap between them against one retained frame.
PerfResult<double> time_move_one_layer(const std::shared_ptr<const model::Document>& doc, NodeId page,
                                       const View& v) {
    auto screen = nearest_screen_to_point(*doc, page, {v.cx, v.cy});
    const model::Node* s = screen ? doc->nodes.find(*screen) : nullptr;
    // Also guards children.back() below, which needs at least one child.
    if (!s || s->children.empty()) return tl::unexpected(std::string("no screen to edit"));
    const auto versions = moved_document_series(*doc, s->children.back(), 0, 2);
    render::RetainedFrame frame;
    const render::RenderOptions options = render_options(true);
    (void)render::render_canvas_retained(frame, doc, page, render_view(v), options);
    return mean_ms(10, [&](std::size_t k) {
        (void)render::render_canvas_retained(frame, versions[k % 2], page, render_view(v), options);
    });
}

json::Json ids(NodeId id) {
    return json::Json::array({id});
}

// Runs next to each other get different colours, so a repeated fill edit does change the layer.
const char* alternating_colour(std::size_t run) {
    return run % 2 == 0 ? "#FF0000" : "#00FF00";
}

// Layers that the edit rows work on; part is the first child of a component, not the component
// itself.
struct EditTargets {
    NodeId rect = 0, title = 0, part = 0;
};

// Finds all three in one walk of the page, and fails with the name of the first one missing.
PerfResult<EditTargets> find_edit_targets(const model::Document& doc, NodeId page, std::uint64_t n) {
    std::optional<NodeId> rect, title, comp;
    std::uint64_t rect_matches = 0;
    for (NodeId id : model::node_and_descendants(doc, page)) {
        // Takes the match with index n / 100, so n = 10000 picks the 101st rectangle and n below
        // 100 the first. The counter moves only on a match, because it stands after the name test.
        if (!rect && is_rectangle_named_rectangle(doc, id) && rect_matches++ == n / 100) rect = id;
        if (!title && is_named_title(doc, id)) title = id;
        if (!comp && is_component(doc, id)) comp = id;
    }
    if (!rect) return tl::unexpected(std::string("no rect"));
    if (!title) return tl::unexpected(std::string("no title"));
    if (!comp) return tl::unexpected(std::string("no component"));
    const model::Node* c = doc.nodes.find(*comp);
    if (!c || c->children.empty()) return tl::unexpected(std::string("no button layers"));
    return EditTargets{*rect, *title, c->children.front()};
}

}  // namespace

// Uses a small document of its own, so the layer count of the main one has no bearing here. If the
// page or the union can't be made it returns without adding rows.
void perf_boolean_suite(PerfTable& table, std::size_t c) {
    model::Document doc = engine::new_file_document(std::string("booleans"));
    if (doc.pages.empty()) return;
    model::Node u =
        model::new_node(model::take_new_id(doc), model::BooleanOp{model::BoolOp::union_}, "Union", 0, 0);
    auto union_id = model::insert_node(doc, std::move(u), doc.pages.front());
    if (!union_id) return;
    // The union must already be in the document, since the circles are added under its id, and its
    // box is fitted once they exist.
    const std::vector<NodeId> circles = add_circle_ring(doc, *union_id, 0, 24);
    (void)model::fit_group_to_children(doc, *union_id);
    // Each frame starts from a fresh copy, so shifts don't add up and the copy is part of the
    // time. The c and k terms give each frame its own offset: c = 2 and k = 0 move the circle by
    // 2000.37 across.
    auto drag = [&](std::size_t operand, std::size_t k) {
        if (operand >= circles.size()) return;
        model::Document copy = doc;
        if (model::Node* n = model::node_mut(copy, circles[operand])) {
            n->transform.e += 1000 * static_cast<double>(c) + 0.37 * static_cast<double>(k + 1);
            n->transform.f += 0.11 * static_cast<double>(k);
        }
        if (const model::Node* un = copy.nodes.find(*union_id)) (void)render::node_geometry(copy, *un);
    };
    record_perf_value(table, c, "boolean of 24: drag frame, top operand",
                      mean_ms(20, [&](std::size_t k) { drag(23, k); }));
    // Starting k at 100 keeps these offsets apart from those of the top operand: 37.37 and up,
    // against at most 7.4, before the shared c term.
    record_perf_value(table, c, "boolean of 24: drag frame, bottom operand",
                      mean_ms(5, [&](std::size_t k) { drag(0, 100 + k); }));
}

// Runs the steps in a fixed order on one document, which moves from the builder to a shared
// pointer, back, and then into a session; node ids found earlier stay in use throughout. The first
// failure ends the suite, and rows already recorded stay in the table.
PerfResult<void> perf_layer_suite(PerfRun& run, PerfTable& table, std::size_t c, std::uint64_t n) {
    auto record = [&](std::string_view label, double v) { record_perf_value(table, c, label, v); };

    auto start = Clock::now();
    auto built = synthetic_ds::build_synthetic_document(n);
    // The time is recorded before the result is checked, so a failed build still leaves its row.
    record("build + normalize (like open)", elapsed_ms(start, Clock::now()));
    if (!built) return tl::unexpected(std::move(built.error()));
    model::Document doc = std::move(built->document);
    const NodeId page = built->page;

    start = Clock::now();
    auto bytes = format::write_native_document(doc, std::nullopt);
    record("save .pelto", elapsed_ms(start, Clock::now()));
    if (!bytes) return tl::unexpected(format::load_error_text(bytes.error()));

    start = Clock::now();
    {
        // The inner scope destroys the loaded document before the clock is read, so the row
        // includes freeing it.
        auto loaded = format::read_native_document(*bytes);
        if (!loaded) return tl::unexpected(format::load_error_text(loaded.error()));
    }
    record("load .pelto", elapsed_ms(start, Clock::now()));
    // Releases the archive bytes, which nothing below needs.
    bytes = std::string();

    const auto bounds = page_bounds(doc, page);
    if (!bounds) return tl::unexpected(std::string("empty page"));
    // Centre (720, 450) at zoom 1 puts the view's corner at page (0, 0); the hover events below
    // rely on this.
    const View at_100{720, 450, 1.0};
    const double fz = fit_zoom(*bounds);
    const double bcx = (bounds->x0 + bounds->x1) / 2, bcy = (bounds->y0 + bounds->y1) / 2;
    const View fit{bcx, bcy, fz};
    const View out{bcx, bcy, 2 * fz};

    record("render 1440×900 @100%", time_renders(doc, page, at_100, 5, true));
    record("render 1440×900 zoomed to fit", time_renders(doc, page, fit, 5, true));
    record("render 1440×900 zoomed to fit, exact (no LOD)", time_renders(doc, page, fit, 3, false));

    // The retained canvas takes a shared document. Moving avoids a copy, but doc must not be read
    // until it is refilled below.
    auto shared = std::make_shared<model::Document>(std::move(doc));
    record("render 1440×900 zoomed out (2× fit)", time_renders(*shared, page, out, 5, true));
    record("pan 40 px @100% (retained)", time_pan(shared, page, at_100));
    record("pan 40 px zoomed out (retained)", time_pan(shared, page, out));
    for (auto [label, view] : {std::pair{"move one layer, re-render @100% (retained)", at_100},
                               std::pair{"move one layer, re-render zoomed out (retained)", out}}) {
        auto ms = time_move_one_layer(shared, page, view);
        if (!ms) return tl::unexpected(std::move(ms.error()));
        record(label, *ms);
    }
    // Takes the document back without copying when no one else holds it; otherwise a copy leaves
    // the other holder's document intact.
    doc = shared.use_count() == 1 ? std::move(*shared) : model::Document(*shared);
    shared.reset();

    {
        // Holds doc by reference, so it must be gone before doc moves into the session; the
        // enclosing block sees to that.
        const model::BooleanOutlineProvider outline =
            [&doc](const model::Node& node) -> std::optional<geom::Path> {
            auto g = render::node_geometry(doc, node);
            if (!g) return std::nullopt;
            return std::move(g->path);
        };
        std::vector<geom::Point> points;
        for (std::uint32_t i = 0; i < kSamplePoints; ++i)
            points.push_back(sample_point(*bounds, i));
        // mean_ms gives milliseconds, so 0.004 becomes 4 µs. The points are made beforehand to
        // stay out of the time.
        record("hit test (µs each)", 1000 * mean_ms(kSamplePoints, [&](std::size_t i) {
                                         (void)model::hit_test_page(doc, page, points[i], 1.0, outline);
                                     }));
    }

    perf_boolean_suite(table, c);

    // The session owns the document from here on, and doc is not read again.
    engine::Session s = engine::session_with_document(std::move(doc));
    s.registry = run.registry;
    auto tab = engine::current_tab(s);
    if (!tab) return tl::unexpected(tab.error().text());
    auto targets = find_edit_targets(*(*tab)->document, page, n);
    if (!targets) return tl::unexpected(std::move(targets.error()));
    const EditTargets t = *targets;

    {
        std::vector<engine::CanvasPointerEvent> hovers;
        for (std::uint32_t i = 0; i < kSamplePoints; ++i) {
            const geom::Point p = sample_point(*bounds, i);
            engine::CanvasPointerEvent e;
            e.x = p.x;
            e.y = p.y;
            // The 100% view shows the page from (0, 0): screen and page points agree.
            e.screen_x = p.x;
            e.screen_y = p.y;
            e.zoom = 1.0;
            e.kind = engine::CanvasPointerEventKind::Hover;
            hovers.push_back(e);
        }
        record("hover pointer move (µs each)", 1000 * mean_ms(kSamplePoints, [&](std::size_t i) {
                                                   (void)engine::handle_canvas_event(s, hovers[i]);
                                               }));
    }

    record("node.set fill on one layer", mean_ms(20, [&](std::size_t k) {
               run_measured(run, s, "node.set",
                            json::Json{{"ids", ids(t.rect)}, {"fill", alternating_colour(k)}});
           }));
    // transform.move is given no ids and works on the selection, so the rectangle is selected
    // first, outside the timing.
    run_measured(run, s, "select.set", json::Json{{"ids", ids(t.rect)}});
    // Twenty runs of +1 and -1 in turn bring the layer back to where it began.
    record("transform.move one layer", mean_ms(20, [&](std::size_t k) {
               run_measured(run, s, "transform.move", json::Json{{"dx", k % 2 == 0 ? 1 : -1}, {"dy", 0}});
           }));
    // The run number makes each text differ from the last.
    record("edit text in an auto layout frame", mean_ms(20, [&](std::size_t k) {
               run_measured(run, s, "node.set",
                            json::Json{{"ids", ids(t.title)}, {"characters", fmt::format("Title {}", k)}});
           }));
    record("edit main component (all instances follow)", mean_ms(5, [&](std::size_t k) {
               run_measured(run, s, "node.set",
                            json::Json{{"ids", ids(t.part)}, {"fill", alternating_colour(k)}});
           }));
    // Depends on the edits above for steps to take back; the ten redos then reapply what the ten
    // undos removed.
    record("undo", mean_ms(10, [&](std::size_t) { (void)engine::session_undo(s); }));
    record("redo", mean_ms(10, [&](std::size_t) { (void)engine::session_redo(s); }));

    // Selects the rectangle again after the undo and redo runs, before the gesture opens. The
    // preview steps must fall between begin_gesture and end_gesture.
    run_measured(run, s, "select.set", json::Json{{"ids", ids(t.rect)}});
    (void)engine::begin_gesture(s, "Move");
    record("drag preview frame (one layer)",
           mean_ms(20, [&](std::size_t k) { (void)drag_preview_step(s, static_cast<std::int64_t>(k)); }));
    (void)engine::end_gesture(s);

    {
        // Fetched again because the document has been edited since the first call.
        tab = engine::current_tab(s);
        if (!tab) return tl::unexpected(tab.error().text());
        const model::Document base = *(*tab)->document;
        // base stays unchanged, so each run normalises a single opacity edit from the same start.
        // Copying the document counts in the time.
        record("normalize after a one-node edit", mean_ms(50, [&](std::size_t k) {
                   model::Document copy = base;
                   if (model::Node* r = model::node_mut(copy, t.rect)) r->opacity = k % 2 == 0 ? 0.5f : 1.0f;
                   engine::sync_document_after_edit(copy, base);
               }));
    }
    record("document.inspect (depth 8)", mean_ms(3, [&](std::size_t) {
               json::Json report = engine::inspect_report(s, 8, false);
               (void)report;
           }));

    // Clears the selection before the clock starts, so the row covers selecting everything and
    // moving it. It is one run, not a mean.
    run_measured(run, s, "select.none", json::Json::object());
    start = Clock::now();
    run_measured(run, s, "select.all", json::Json::object());
    run_measured(run, s, "transform.move", json::Json{{"dx", 10}, {"dy", 0}});
    record("select all + move every screen", elapsed_ms(start, Clock::now()));
    return {};
}

}  // namespace brendosta::cli
