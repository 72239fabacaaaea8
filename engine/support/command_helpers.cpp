/*
 * Stateless helpers for commands on layers and vector paths: loose text and name handling,
 * snapping extents and page-space bounds, picking and joining path regions, eraser and open-end
 * geometry, and recognising rows, columns and full grids among layers. The region helpers build on
 * one another, with merge_region_paths choosing indices and join_region_outlines copying their
 * outlines. So do the grid helpers, where detect_selection_grid tightens what
 * detect_rows_and_columns finds through overlap_runs. Where no answer exists, the result is an
 * empty optional or an error text, not a partial value.
 */
#include "engine/support/command_helpers.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/values/code_numbers.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

// ---- Texts and names

bool text_eq_loose(std::string_view a, std::string_view b) {
    return base::to_lower(base::trim_white_space(a)) == base::to_lower(base::trim_white_space(b));
}

std::string size_text(double a, double b) {
    if (a == b) return decimal_text(a);
    // The two escaped bytes are the UTF-8 multiplication sign, written so that the source encoding
    // does not matter. Equal sides give a single number.
    return decimal_text(a) + "\xC3\x97" + decimal_text(b);
}

std::string wrapper_name(const model::Document& doc, WrapperKind kind, std::string_view base) {
    if (kind == WrapperKind::booleanOp) return std::string(base);
    return model::next_numbered_name(doc, base);
}

std::optional<VectorTool> parse_vector_tool(std::string_view text) {
    for (std::size_t i = 0; i < kVectorToolNames.size(); ++i) {
        // The index is cast straight to the enum, so the name table must list its entries in the
        // order of the enumerators.
        if (base::ascii_iequal(text, kVectorToolNames[i])) return static_cast<VectorTool>(i);
    }
    return std::nullopt;
}

// Anything but a string under a key, or a link that is not an object, reads as empty text instead
// of throwing. Links lacking both fields therefore share one key.
std::pair<std::string, std::string> connect_link_key(const json::Json& link) {
    auto text_of = [&](const char* key) -> std::string {
        if (!link.is_object()) return {};
        auto it = link.find(key);
        return it != link.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return {text_of("component"), text_of("language")};
}

// True for every key outside the list, so an unknown or newly added key counts as not the
// instance's own until it is listed here.
bool not_instance_own_key(std::string_view key) {
    static constexpr std::string_view kOwn[] = {"props",    "exports",   "position",
                                                "resizing", "component", "interactions"};
    return std::find(std::begin(kOwn), std::end(kOwn), key) == std::end(kOwn);
}

// ---- Snapping and guides

std::optional<std::pair<double, double>> span_extent_at(std::span<const SnapSpan> spans, double x) {
    // The union runs from the lowest start to the highest end and bridges gaps: spans 0 to 50 and
    // 80 to 120 at the same position give 0 to 120.
    std::optional<std::pair<double, double>> out;
    for (const SnapSpan& s : spans) {
        // Written as a negated less-than so that a NaN position is skipped too.
        if (!(std::abs(s.position - x) < 1e-6)) continue;
        if (!out) {
            out = std::pair{s.start, s.end};
        } else {
            out->first = std::min(out->first, s.start);
            out->second = std::max(out->second, s.end);
        }
    }
    if (out) {
        // Limits unbounded spans to finite ends that can still be drawn or measured.
        out->first = std::max(out->first, -1e6);
        out->second = std::min(out->second, 1e6);
    }
    return out;
}

std::optional<geom::Rect> page_bounds_of_rect(const model::Document& doc, NodeId id, const geom::Rect& rect) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    geom::Affine m = n->transform;
    std::optional<NodeId> up = n->parent;
    // The step limit ends the climb even if parent links form a loop. A parent that is not found
    // also ends it, keeping the transforms gathered so far.
    for (std::size_t step = 0; up && step < model::kMaxUpSteps; ++step) {
        const model::Node* p = doc.nodes.find(*up);
        if (!p) break;
        // The parent goes on the left, so a point passes through the layer's own transform first
        // and the outermost one last.
        m = p->transform * m;
        up = p->parent;
    }
    // All four corners are needed, since under rotation or skew any of them can be the extreme
    // one.
    const geom::Point corners[] = {
        {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
    geom::Rect out;
    bool first = true;
    for (geom::Point c : corners) {
        const geom::Point p = m.apply(c);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        if (first) {
            out = {p.x, p.y, p.x, p.y};
            first = false;
        } else {
            out = out.union_with(p);
        }
    }
    return out;
}

GuideSpans guides_in_page_space(const model::Node& layer, const geom::Affine& transform,
                                const geom::Rect& extent) {
    GuideSpans out;
    for (const model::Guide& g : layer.guides) {
        if (g.vertical) {
            // Only the coordinate across the guide is transformed; its length comes from `extent`.
            // With a shift of 100 along x, a vertical guide at offset 20 lands at 120.
            out.vertical.push_back({transform.apply(geom::Point{g.offset, 0}).x, extent.y0, extent.y1});
        } else {
            out.horizontal.push_back({transform.apply(geom::Point{0, g.offset}).y, extent.x0, extent.x1});
        }
    }
    return out;
}

// ---- Shape builder

std::optional<std::size_t> region_at_point(std::span<const pathops::PathRegion> regions, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        auto box = geom::bounding_box(regions[i].path);
        // The box is half-open, so a point on the right or bottom edge of one region's box is left
        // to its neighbour. The box also spares the costlier winding test for most misses.
        if (!box || x < box->x0 || x >= box->x1 || y < box->y0 || y >= box->y1) continue;
        if (geom::winding(regions[i].path, {x, y}) != 0) return i;
    }
    return std::nullopt;
}

namespace {

bool finite_point(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite_element(const geom::PathEl& el) {
    return std::visit(
        [](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, geom::ClosePath>) {
                return true;
            } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                return finite_point(e.c1) && finite_point(e.c2) && finite_point(e.p);
            } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                return finite_point(e.c) && finite_point(e.p);
            } else {
                return finite_point(e.p);
            }
        },
        el);
}

constexpr std::string_view kInvalidCoordinates = "path contains invalid coordinates";

}  // namespace

tl::expected<geom::Path, std::string> join_region_outlines(std::span<const pathops::PathRegion> regions,
                                                           std::span<const std::size_t> which) {
    geom::Path out;
    for (std::size_t i : which) {
        // Indices past the end are skipped silently, whereas a single non-finite coordinate fails
        // the whole join.
        if (i >= regions.size()) continue;
        for (const geom::PathEl& el : regions[i].path.els) {
            if (!finite_element(el)) return tl::unexpected(std::string(kInvalidCoordinates));
            out.els.push_back(el);
        }
    }
    return out;
}

// Collects the regions that lie under shape `input` and are not yet used, in ascending order.
// `used` may be shorter than `regions`; those beyond its end count as unused. The path is the
// outlines laid end to end, so edges between neighbouring regions remain in it.
tl::expected<MergedRegions, std::string> merge_region_paths(std::span<const pathops::PathRegion> regions,
                                                            const std::vector<bool>& used,
                                                            std::uint32_t input) {
    MergedRegions out;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (i < used.size() && used[i]) continue;
        const auto& cov = regions[i].covering;
        // The binary search requires each `covering` list to be sorted ascending.
        if (std::binary_search(cov.begin(), cov.end(), input)) out.regions.push_back(i);
    }
    auto path = join_region_outlines(regions, out.regions);
    if (!path) return tl::unexpected(path.error());
    out.path = std::move(*path);
    return out;
}

// ---- Vector tools

double eraser_crossing(const geom::CubicBez& segment, geom::Point centre, double radius, double a, double b) {
    // Slightly under the radius, so a point on the circle itself counts as outside despite
    // rounding.
    const double limit = radius * 0.999999999 - 1e-9;
    auto inside = [&](double t) {
        const geom::Point p = geom::eval(segment, t);
        return std::hypot(p.x - centre.x, p.y - centre.y) < limit;
    };
    const bool a_inside = inside(a);
    double lo = a, hi = b;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        if (inside(mid) == a_inside)
            lo = mid;
        else
            hi = mid;
    }
    // Returns the bracket's outer end in both cases, so the kept piece of curve does not start or
    // stop inside the circle.
    return a_inside ? hi : lo;
}

geom::Vec2 open_end_direction(const model::VectorNetwork& network, double length, std::uint64_t vertex,
                              geom::Vec2 fallback) {
    const model::Segment* only = nullptr;
    std::size_t count = 0;
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const model::Segment& s = network.segments[i];
        if (!network.valid_segment_ends(i) || (s.a != vertex && s.b != vertex)) continue;
        only = &s;
        ++count;
    }
    // Only a vertex with exactly one valid segment is an open end; with none or several there is
    // no single direction to continue.
    if (count == 1 && network.valid_vertex(vertex)) {
        const bool at_start = only->a == vertex;
        const geom::Vec2 handle = at_start ? only->ta : only->tb;
        const double handle_len = std::hypot(handle.x, handle.y);
        // The handle points back into the segment, so it is reversed to lead onward: handle (3, 4)
        // with length 10 gives (-6, -8). Without a usable handle, the line from the far end
        // through the vertex serves instead.
        if (handle_len > 1e-9) return handle * (-length / handle_len);
        const geom::Vec2 along = network.point(vertex) - network.point(at_start ? only->b : only->a);
        const double along_len = std::hypot(along.x, along.y);
        if (along_len > 1e-9) return along * (length / along_len);
    }
    return fallback * length;
}

// ---- Grids of layers

namespace {

struct Placed {
    NodeId id = 0;
    geom::Rect box;
};

// Runs of boxes overlapping along one axis, in order of their low edge.
std::vector<RowsAndColumns::Line> overlap_runs(std::vector<Placed> items, bool vertical, double& gap) {
    auto lo = [&](const Placed& p) { return vertical ? p.box.y0 : p.box.x0; };
    auto hi = [&](const Placed& p) { return vertical ? p.box.y1 : p.box.x1; };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Placed& a, const Placed& b) { return lo(a) < lo(b); });
    // `ends` runs parallel to `lines` and holds the furthest edge each run has reached. Intervals
    // 0 to 10, 5 to 20 and 30 to 40 make two runs, starting at 0 and 30, with a gap of 10.
    std::vector<RowsAndColumns::Line> lines;
    std::vector<double> ends;
    for (const Placed& p : items) {
        // Boxes that merely touch start a new run, which gives a gap of zero.
        if (lines.empty() || lo(p) >= ends.back()) {
            lines.push_back({lo(p), {}});
            ends.push_back(hi(p));
        }
        lines.back().layers.push_back(p.id);
        ends.back() = std::max(ends.back(), hi(p));
    }
    gap = 0;
    if (lines.size() > 1) {
        double sum = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            sum += lines[i].position - ends[i - 1];
        // The mean of the gaps, so uneven spacing is averaged, not rejected. A single run keeps
        // the gap at zero.
        gap = sum / static_cast<double>(lines.size() - 1);
    }
    return lines;
}

}  // namespace

std::optional<RowsAndColumns> detect_rows_and_columns(const model::Document& doc,
                                                      std::span<const NodeId> ids) {
    std::vector<Placed> items;
    items.reserve(ids.size());
    for (NodeId id : ids) {
        auto box = model::node_page_bounds(doc, id);
        // One layer without finite bounds rejects the whole set, since leaving it out would
        // misstate the rows and the gaps.
        if (!box || !std::isfinite(box->x0) || !std::isfinite(box->y0) || !std::isfinite(box->x1) ||
            !std::isfinite(box->y1))
            return std::nullopt;
        items.push_back({id, *box});
    }
    if (items.empty()) return std::nullopt;
    RowsAndColumns out;
    out.rows = overlap_runs(items, true, out.row_gap);
    out.columns = overlap_runs(items, false, out.column_gap);
    return out;
}

std::optional<SelectionGrid> detect_selection_grid(const model::Document& doc, std::span<const NodeId> ids) {
    if (ids.size() < 2) return std::nullopt;
    auto found = detect_rows_and_columns(doc, ids);
    // Every cell must be filled: six layers in two rows and three columns pass, five do not.
    if (!found || found->rows.size() * found->columns.size() != ids.size()) return std::nullopt;
    SelectionGrid grid;
    grid.rows = found->rows.size();
    grid.columns = found->columns.size();
    grid.row_gap = found->row_gap;
    grid.column_gap = found->column_gap;
    // In a lone row or column the layers need not share an edge, so alignment is tested only when
    // both directions have several lines.
    const bool check_positions = grid.rows > 1 && grid.columns > 1;
    auto index_in = [](const std::vector<RowsAndColumns::Line>& lines,
                       NodeId id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::find(lines[i].layers.begin(), lines[i].layers.end(), id) != lines[i].layers.end())
                return i;
        return std::nullopt;
    };
    for (NodeId id : ids) {
        auto row = index_in(found->rows, id);
        auto column = index_in(found->columns, id);
        if (!row || !column) return std::nullopt;
        if (check_positions) {
            // The bounds can be read unchecked, as detect_rows_and_columns has already obtained
            // them for every id.
            auto box = model::node_page_bounds(doc, id);
            if (std::abs(box->y0 - found->rows[*row].position) > 0.01 ||
                std::abs(box->x0 - found->columns[*column].position) > 0.01)
                return std::nullopt;
        }
        // A second layer in the same cell, or a repeated id, fails here even though the count
        // matched.
        if (!grid.cells.emplace(std::pair{*row, *column}, id).second) return std::nullopt;
    }
    return grid;
}

}  // namespace brendosta::engine
