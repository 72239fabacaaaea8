// The export entry: the depth check, the canvas rectangle, the writer state, the layers placed under
// their ancestors, and the document element around the body and the definitions.

#include "svg/export_svg.h"

#include <cmath>

#include <fmt/format.h>

#include "base/log.h"
#include "model/export_depth.h"
#include "model/node_geometry.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"

namespace brendosta::svg {
namespace {

// Bounds the climb through parents, so that a cycle of parent links cannot loop forever.
constexpr std::size_t kMaxAncestors = 10001;

bool finite_rect(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Maps the coordinates of the layer's parent to the page. Each ancestor is multiplied on the left
// because outer transforms apply last: parent P and grandparent G give G * P. The climb stops at a
// page, whose own transform is not included, or at an id the document lacks.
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

}  // namespace

// One counter serves all prefixes, so ids stay unique within the writer even if one prefix ends
// where another goes on.
std::string SvgWriter::new_def_id(std::string_view prefix) {
    ++next_id;
    return fmt::format("{}{}", prefix, next_id);
}

// Takes the pixels only if they fit. Comparing with the remainder avoids overflow in a sum and
// relies on raster_pixels never passing the budget, which this test keeps true. A refused request
// spends nothing, so a smaller one may still fit later.
bool SvgWriter::take_raster_budget(std::uint64_t pixels) {
    if (pixels <= kRasterBudgetPixels - raster_pixels) {
        raster_pixels += pixels;
        return true;
    }
    if (!raster_budget_warned) {
        raster_budget_warned = true;
        base::log("brendosta_svg", base::LogLevel::Warn,
                  fmt::format("SVG export: embedded images exceed {} megapixels; the rest are left out",
                              kRasterBudgetPixels >> 20));
    }
    return false;
}

// Warns only once per export, however many layers ask. The shift by 20 turns pixels into units of
// 1048576.
bool SvgWriter::backdrop_work_left() {
    if (!backdrop_work.exhausted) return true;
    if (!backdrop_work_warned) {
        backdrop_work_warned = true;
        base::log("brendosta_svg", base::LogLevel::Warn,
                  fmt::format("SVG export: backdrop images and effects exceed {} megapixels of drawing; the "
                              "rest are left out",
                              options.backdrop_work.value_or(render::kExportBackdropWorkPixels) >> 20));
    }
    return false;
}

// Includes the node's own transform, unlike ancestors_transform.
geom::Affine page_transform_of(const model::Document& doc, const model::Node& node) {
    return ancestors_transform(doc, node) * node.transform;
}

std::string svg_export_error_text(const SvgExportError& error) {
    if (const auto* deep = std::get_if<TooDeep>(&error))
        return fmt::format(
            "cannot export layer {}: layer {} exceeds the maximum export depth of {}; select an inner layer "
            "or reduce nesting",
            deep->root, deep->layer, model::kMaxExportDepth);
    return "nothing to export";
}

tl::expected<std::string, SvgExportError> export_svg(const model::Document& doc,
                                                     std::span<const model::NodeId> ids,
                                                     const SvgExportOptions& options) {
    // Runs before bounds are computed or layers written, so a document that is too deep fails
    // early.
    if (auto deep = model::check_export_depth(doc, ids))
        return tl::unexpected(TooDeep{deep->root, deep->layer});
    geom::Rect area;
    // Given finite bounds are taken as they are, and then no layer needs bounds of its own. Bounds
    // with an infinite or NaN edge are ignored in favour of the union below.
    if (options.bounds && finite_rect(*options.bounds)) {
        area = *options.bounds;
    } else {
        std::optional<geom::Rect> united;
        for (model::NodeId id : ids) {
            auto b = model::node_render_bounds(doc, id);
            if (!b) continue;
            united = united ? geom::Rect{std::fmin(united->x0, b->x0), std::fmin(united->y0, b->y0),
                                         std::fmax(united->x1, b->x1), std::fmax(united->y1, b->y1)}
                            : *b;
        }
        if (!united) return tl::unexpected(NothingToExport{});
        area = *united;
    }
    SvgWriter w;
    w.document = &doc;
    w.export_ids.assign(ids.begin(), ids.end());
    w.options = options;
    if (options.backdrop_work) w.backdrop_work.pixels_left = *options.backdrop_work;
    // Puts the area's top left corner at the origin: an area from (100, 50) to (300, 150) is moved
    // by (-100, -50) and gives a canvas of 200 by 100.
    w.root_transform = geom::Affine::translate(-area.x0, -area.y0);
    for (model::NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        // The layer's own transform is left out here; the matrix passed on covers only what lies
        // above the layer.
        const geom::Affine up = n ? w.root_transform * ancestors_transform(doc, *n) : w.root_transform;
        write_svg_node(w, id, up, 0);
    }
    // The comparison is false for NaN as well, so negative and NaN sides are both written as 0.
    auto side = [](double d) { return svg_number(d > 0 ? d : 0); };
    const std::string W = side(area.x1 - area.x0), H = side(area.y1 - area.y0);
    std::string out =
        fmt::format("<svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" fill=\"none\" xmlns=\"{}\">", W, H,
                    W, H, kSvgNamespace);
    out.reserve(out.size() + w.body.size() + w.defs.size() + 24);
    // The definitions are complete only after the layers are written, and they can follow the body
    // because SVG references may point forward.
    out += w.body;
    if (!w.defs.empty()) {
        out += "<defs>";
        out += w.defs;
        out += "</defs>";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace brendosta::svg
