// The export driver (request checks, trim areas, the outlined-text retry) and the page builder
// (boxes, the bleed clip, the layers, printer's marks, links, metadata).

#include "pdf/pdf_export.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/log.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "pdf/walk_context.h"

namespace brendosta::pdf {
namespace {

// Limits the climb through parents, so a loop in the parent links cannot hang the export.
constexpr std::size_t kMaxAncestors = 10001;

std::string number_text(double v) {
    return base::format_positional(v);
}

double round_half_away(double v) {
    return std::round(v);
}

// Demands a positive area, for boxes that are taken as the page size as they stand. rect_finite
// below also lets a flat box through, such as that of a straight line.
bool rect_valid(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
           r.x1 > r.x0 && r.y1 > r.y0;
}

bool rect_finite(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// fmin and fmax return the other operand when one is NaN, so a bad side does not spread through
// the union.
geom::Rect union_ignoring_nan(const geom::Rect& a, const geom::Rect& b) {
    return {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

// A bleed that is NaN or infinite counts as none, leaving the decision to the crop marks.
bool marks_or_bleed(const model::PrintSettings& p) {
    return std::isfinite(p.bleed) ? (p.cropMarks || p.bleed > 0) : p.cropMarks;
}

}  // namespace

// The visitor has one overload for each kind of error, so a kind added to the variant without a
// text here does not compile.
std::string pdf_export_error_text(const PdfExportError& error) {
    struct Text {
        std::string operator()(const NothingToExport&) const { return "nothing to export"; }
        std::string operator()(const TooDeep& e) const {
            return fmt::format(
                "cannot export layer {}: layer {} exceeds the maximum export depth of {}; select an "
                "inner layer or reduce nesting",
                e.root, e.layer, kMaxExportDepth);
        }
        std::string operator()(const NoSuchNode& e) const { return fmt::format("no such node {}", e.id); }
        std::string operator()(const NoExportableArea& e) const {
            return fmt::format("node {} has no exportable area", e.id);
        }
        std::string operator()(const PageTooLarge& e) const {
            return fmt::format("a {} × {} page is too large for PDF", number_text(e.width),
                               number_text(e.height));
        }
        std::string operator()(const WriterFailed& e) const { return fmt::format("PDF writer: {}", e.text); }
    };
    return std::visit(Text{}, error);
}

// The marks drawn by draw_marks end 21 points beyond the bleed distance, so 24 leaves 3 points of
// paper outside them. export_pdf checks page sizes with this value and render_pdf_pages lays pages
// out with it, so both must take it from here.
double page_margin(const model::PrintSettings& print) {
    const double d = model::clamped_bleed(print);
    return model::print_shows_marks(print) ? d + 24 : d;
}

// Checks the request, gives each page its trim area and passes the pages to render_pdf_pages, at
// most twice. An error found while checking stops the whole export before a page is written.
tl::expected<std::string, PdfExportError> export_pdf(const model::Document& doc,
                                                     std::span<const std::vector<model::NodeId>> pages,
                                                     const PdfExportOptions& options) {
    // Depth is checked for all pages first, so a tree nested too deeply is reported before its
    // bounds are measured or its layers drawn.
    for (const auto& ids : pages)
        if (auto deep = check_export_depth(doc, ids)) return tl::unexpected(TooDeep{deep->root, deep->layer});
    const double m = page_margin(options.print);
    std::vector<PdfPage> built;
    for (const auto& ids : pages) {
        // Empty pages are dropped without an error, and if none remain the result is
        // NothingToExport. This also makes ids.front() valid further down.
        if (ids.empty()) continue;
        std::optional<geom::Rect> painted;
        for (model::NodeId id : ids) {
            if (!doc.nodes.find(id)) return tl::unexpected(NoSuchNode{id});
            auto b = model::node_render_bounds(doc, id);
            // A layer without usable bounds adds nothing to the trim but still goes on the page;
            // an unknown id, by contrast, is an error.
            if (!b || !rect_finite(*b)) continue;
            painted = painted ? union_ignoring_nan(*painted, *b) : *b;
        }
        std::optional<geom::Rect> frame;
        // A single frame exported with a bleed or crop marks is trimmed to its own box, whatever
        // its painted bounds are, so the cut follows the frame's edge.
        if (ids.size() == 1 && marks_or_bleed(options.print)) {
            const model::Node* n = doc.nodes.find(ids.front());
            if (n && model::is_frame_like(n->kind))
                if (auto b = model::node_page_bounds(doc, n->id); b && rect_valid(*b)) frame = *b;
        }
        geom::Rect trim;
        // The requested area comes first, then the frame, then the painted bounds. It applies to a
        // request of one page, since several pages could not share it sensibly.
        if (pages.size() == 1 && options.page_area && rect_valid(*options.page_area)) {
            trim = *options.page_area;
        } else if (frame) {
            trim = *frame;
        } else if (painted && painted->x1 >= painted->x0 && painted->y1 >= painted->y0) {
            // Zero width or height is accepted here; the page builder widens such a side to 1.
            trim = *painted;
        } else {
            return tl::unexpected(NoExportableArea{ids.front()});
        }
        const double w = trim.x1 - trim.x0, h = trim.y1 - trim.y0;
        // The limit covers the page with its margins: a trim 199990 wide with marks and no bleed
        // makes 200038 and is refused. The error names the trim size, without the margins.
        if (w + 2 * m > kMaxPageSide || h + 2 * m > kMaxPageSide)
            return tl::unexpected(PageTooLarge{round_half_away(w), round_half_away(h)});
        built.push_back({ids, trim});
    }
    if (built.empty()) return tl::unexpected(NothingToExport{});
    auto bytes = render_pdf_pages(doc, built, options);
    // Whatever the writer's failure was, one more attempt is made with text as outlines, unless
    // the first already had them. The trim areas do not depend on this option, so built is used
    // again.
    if (bytes || options.outline_text) return bytes;
    base::log("brendosta_pdf", base::LogLevel::Warn,
              fmt::format("PDF export with embedded fonts failed ({}); retrying with outlined text",
                          pdf_export_error_text(bytes.error())));
    PdfExportOptions outlined = options;
    outlined.outline_text = true;
    return render_pdf_pages(doc, built, outlined);
}

namespace {

geom::Path rect_path(double x0, double y0, double x1, double y1) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close();
    return p;
}

// Multiplies the parents' transforms, the outermost leftmost, and stops at the page. The layer's
// own transform is left out because draw_layer applies it. A layer in a group at 10,0 inside a
// frame at 100,50 gets a shift of 110,50.
geom::Affine ancestors_transform(const model::Document& doc, const model::Node& layer) {
    geom::Affine t;
    std::optional<model::NodeId> at = layer.parent;
    for (std::size_t i = 0; at && i < kMaxAncestors; ++i) {
        const model::Node* p = doc.nodes.find(*at);
        if (!p || model::is_kind<model::Page>(p->kind)) break;
        t = p->transform * t;
        at = p->parent;
    }
    return t;
}

// Draws eight short lines for each set of marks, two at each corner. It works in page coordinates
// and must run after the bleed clip is popped, or the clip would cut the marks away.
void draw_marks(Writer& writer, const PdfExportOptions& options, double d, const geom::Rect& trim,
                const geom::Rect& bleed) {
    // Marks start 3 points outside the bleed and are 18 long. With a bleed of 9 and a trim edge at
    // x = 33, they run from 21 to 3.
    const double a = d + 3, b = d + 21;
    geom::Path marks;
    // A gives the edge a mark lines up with, while distances are measured from the trim, so crop
    // and bleed marks start and end at the same distance.
    auto set = [&](const geom::Rect& A) {
        const geom::Rect& T = trim;
        const std::pair<geom::Point, geom::Point> segs[] = {
            {{T.x0 - a, A.y0}, {T.x0 - b, A.y0}}, {{A.x0, T.y0 - a}, {A.x0, T.y0 - b}},
            {{T.x0 - a, A.y1}, {T.x0 - b, A.y1}}, {{A.x0, T.y1 + a}, {A.x0, T.y1 + b}},
            {{T.x1 + a, A.y0}, {T.x1 + b, A.y0}}, {{A.x1, T.y0 - a}, {A.x1, T.y0 - b}},
            {{T.x1 + a, A.y1}, {T.x1 + b, A.y1}}, {{A.x1, T.y1 + a}, {A.x1, T.y1 + b}},
        };
        for (const auto& [from, to] : segs) {
            marks.move_to(from);
            marks.line_to(to);
        }
    };
    if (options.print.cropMarks) set(trim);
    // Without a bleed these would fall exactly on the crop marks.
    if (options.print.bleedMarks && d > 0) set(bleed);
    auto path = to_writer_path(marks);
    if (!path) return;
    Stroke stroke;
    stroke.width = 0.25f;
    stroke.miter_limit = 10;
    stroke.cap = LineCap::butt;
    stroke.join = LineJoin::miter;
    stroke.opacity = 1;
    // In CMYK the marks use full ink in all four channels, so they show on each printing plate.
    stroke.color = options.print.cmyk ? Color{true, {255, 255, 255, 255}} : Color{false, {0, 0, 0, 0}};
    // The marks are open lines to be stroked, so a fill left by the last layer is removed first;
    // the stroke is cleared afterwards so later shapes are not outlined.
    writer.clear_fill();
    writer.set_stroke(stroke);
    writer.draw_path(*path);
    writer.clear_stroke();
}

}  // namespace

// Writes all pages with one writer and one context, so an image embedded for one page is reused on
// the next. Fields that belong to a page are set again at the top of the loop, and the first
// failure ends the export.
tl::expected<std::string, PdfExportError> render_pdf_pages(const model::Document& doc,
                                                           std::span<const PdfPage> pages,
                                                           const PdfExportOptions& options) {
    Writer writer;
    Metadata meta;
    // A title of white space alone counts as none; others are written as given, untrimmed.
    if (options.title && !base::trim_white_space(*options.title).empty()) meta.title = *options.title;
    writer.set_metadata(meta);
    const double d = model::clamped_bleed(options.print);
    const double m = page_margin(options.print);
    const bool boxes =
        options.print.cropMarks || (std::isfinite(options.print.bleed) && options.print.bleed > 0);

    PdfWalkContext context;
    context.document = &doc;
    context.options = &options;
    context.writer = &writer;
    context.bleed = d;
    for (const PdfPage& page : pages) {
        const geom::Rect& t = page.trim;
        double w = t.x1 - t.x0, h = t.y1 - t.y0;
        // A flat or NaN side becomes 1, so a horizontal line still gets a page.
        if (!(w >= 1)) w = 1;
        if (!(h >= 1)) h = 1;
        const double W = w + 2 * m, H = h + 2 * m;
        // A trim of 100 by 50 with a bleed of 9 and marks has m = 33: the page is 166 by 116, the
        // trim box runs from 33,33 to 133,83 and the bleed box from 24,24 to 142,92.
        const geom::Rect trim_box{m, m, m + w, m + h};
        const geom::Rect bleed_box{m - d, m - d, m + w + d, m + h + d};
        auto box32 = [](const geom::Rect& r) {
            return Box{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
        };
        if (!writer.start_page(float(W), float(H), boxes ? std::optional(box32(trim_box)) : std::nullopt,
                               boxes ? std::optional(box32(bleed_box)) : std::nullopt))
            return tl::unexpected(WriterFailed{"the page could not be started"});
        context.bleed_frame =
            page.layers.size() == 1 && d > 0 ? std::optional(page.layers.front()) : std::nullopt;
        context.page_layers = page.layers;
        // Moves the trim's corner to m,m on the page.
        context.page_transform = geom::Affine::translate(m - t.x0, m - t.y0);
        // Stays in document coordinates, unlike bleed_box, because raster_area compares it with
        // layer bounds.
        context.bleed_rect = {t.x0 - d, t.y0 - d, t.x1 + d, t.y1 + d};
        context.links.clear();
        bool clipped = false;
        // Artwork is cut at the bleed so that it does not run into the margin where the marks go.
        if (boxes)
            if (auto clip = to_writer_path(rect_path(bleed_box.x0, bleed_box.y0, bleed_box.x1, bleed_box.y1)))
                clipped = writer.push_clip(*clip, FillRule::nonzero);
        for (model::NodeId id : page.layers) {
            const model::Node* n = doc.nodes.find(id);
            const geom::Affine up = n ? ancestors_transform(doc, *n) : geom::Affine{};
            draw_layer(context, writer, id, context.page_transform * up, 0, false);
        }
        if (clipped) writer.pop();
        if (model::print_shows_marks(options.print)) draw_marks(writer, options, d, trim_box, bleed_box);
        // Links gather in the context while the layers are drawn, so they are written once the
        // walk is over.
        for (const PdfLink& link : context.links) {
            // Tested before the cropping below, which would turn an infinite side into the page's
            // edge and make a huge link look valid.
            if (!std::isfinite(link.x0) || !std::isfinite(link.y0) || !std::isfinite(link.x1) ||
                !std::isfinite(link.y1))
                continue;
            const std::string_view url = base::trim_white_space(link.url);
            // Crops the link to the page: one from x = -20 to 80 keeps 0 to 80, and one wholly
            // outside is dropped.
            const double x0 = std::max(link.x0, 0.0), y0 = std::max(link.y0, 0.0);
            const double x1 = std::min(link.x1, W), y1 = std::min(link.y1, H);
            if (!(x1 > x0 && y1 > y0) || url.empty() || url.size() > kMaxUriBytes) continue;
            const Box r{float(x0), float(y0), float(x1), float(y1)};
            // Checked again because rounding to float can close a narrow box: 100000.001 and
            // 100000.002 become the same number.
            if (!(r.x1 > r.x0 && r.y1 > r.y0)) continue;
            writer.add_link(r, url);
        }
        context.links.clear();
        // Fails when pushes and pops do not match, so each drawing routine must pop what it
        // pushed.
        if (!writer.finish_page()) return tl::unexpected(WriterFailed{"the drawing stack is not balanced"});
    }
    auto bytes = writer.finish();
    if (!bytes) return tl::unexpected(WriterFailed{bytes.error()});
    return std::move(*bytes);
}

}  // namespace brendosta::pdf
