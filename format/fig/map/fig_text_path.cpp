/*
 * Turns the vector network of a text-on-a-path layer into one SVG path, with the fraction of its
 * length where the text starts and a flip flag. map_fig_text_path hands the layer stack to
 * text_path_failure, which checks the fields, decodes the network blob and works out a scale per
 * axis. read_fig_text_path then orders the segments into a single open line or ring and measures
 * them. The first check that fails ends the work with a reason: the reason goes into a note, and
 * the layer's JSON gets no path.
 */
#include "format/fig/map/fig_text_path.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "format/fig/map/fig_map_context.h"
#include "format/import_note_texts.h"
#include "geom/bezier.h"
#include "geom/path_walk.h"
#include "geom/svg_path.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;

namespace {

// Used for both a curve's whole length and its part up to the start, so the two can be compared.
constexpr double kCurveAccuracy = 1e-9;

// One segment of the walk; `forward` is true when it is passed from its own `start` vertex to its
// `end`.
struct Step {
    std::size_t segment;
    bool forward;
};

bool finite_point(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// Gives the indexes of all marked segments, not just the first, so that the caller can tell a
// missing marker from an ambiguous one.
std::vector<std::size_t> fig_text_path_start_markers(const std::vector<FigSegment>& segments) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].style_id == kFigTextPathStartMarker) out.push_back(i);
    return out;
}

// Every x in the network, tangents included. Tangents are offsets from their vertex, so all of
// these being zero means that neither the points nor the curves between them leave x = 0.
std::vector<double> fig_network_xs(const FigVectorNetwork& network) {
    std::vector<double> out;
    out.reserve(network.vertices.size() + 2 * network.segments.size());
    for (const FigVertex& v : network.vertices)
        out.push_back(v.x);
    for (const FigSegment& s : network.segments) {
        out.push_back(s.start_tangent_x);
        out.push_back(s.end_tangent_x);
    }
    return out;
}

std::vector<double> fig_network_ys(const FigVectorNetwork& network) {
    std::vector<double> out;
    out.reserve(network.vertices.size() + 2 * network.segments.size());
    for (const FigVertex& v : network.vertices)
        out.push_back(v.y);
    for (const FigSegment& s : network.segments) {
        out.push_back(s.start_tangent_y);
        out.push_back(s.end_tangent_y);
    }
    return out;
}

// `t` is the place on the marked segment, 0 at its `start` vertex and 1 at its `end`. The segments
// may be stored in any order and direction; they are accepted only when they form one unbranched
// chain or ring using all of them.
tl::expected<model::TextPath, std::string> read_fig_text_path(const FigVectorNetwork& network, double scale_x,
                                                              double scale_y, double t, bool forward) {
    using Fail = tl::unexpected<std::string>;
    // The finite test is needed as well: NaN would pass both comparisons.
    if (!std::isfinite(t) || t < 0 || t > 1) return Fail("invalid start parameter");
    if (!std::isfinite(scale_x) || !std::isfinite(scale_y) || scale_x <= 0 || scale_y <= 0)
        return Fail("invalid path scale");
    const auto markers = fig_text_path_start_markers(network.segments);
    if (markers.size() != 1) return Fail("missing or ambiguous start segment marker");
    const std::size_t start_segment = markers[0];
    const auto& segs = network.segments;
    const std::size_t n_vertices = network.vertices.size();

    std::vector<std::vector<std::size_t>> incident(n_vertices);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].start >= n_vertices || segs[i].end >= n_vertices)
            return Fail("invalid path vertex index");
        // Such a segment would be listed twice at its vertex, and other_end could not tell its two
        // ends apart.
        if (segs[i].start == segs[i].end)
            return Fail("path contains a segment that starts and ends at the same vertex");
        incident[segs[i].start].push_back(i);
        incident[segs[i].end].push_back(i);
    }
    // With at most two segments at a vertex, the walk never has a choice of where to go on. A
    // vertex with one segment is an end of the chain: a chain has two, a ring none. Vertices with
    // no segments are ignored.
    std::vector<std::size_t> endpoints;
    for (std::size_t v = 0; v < n_vertices; ++v) {
        if (incident[v].size() > 2) return Fail("branched path network");
        if (incident[v].size() == 1) endpoints.push_back(v);
    }
    if (!endpoints.empty() && endpoints.size() != 2) return Fail("disconnected or malformed path network");

    std::vector<bool> used(segs.size(), false);
    auto first_unused = [&](std::size_t vertex) -> std::optional<std::size_t> {
        for (std::size_t s : incident[vertex])
            if (!used[s]) return s;
        return std::nullopt;
    };
    // `from` has to be one of the segment's two vertices.
    auto other_end = [&](std::size_t s, std::size_t from) {
        return segs[s].start == from ? std::size_t{segs[s].end} : std::size_t{segs[s].start};
    };
    std::vector<Step> walk;
    const bool cycle = endpoints.empty();
    // A ring has no end to begin from, so it begins with the marked segment in its own direction,
    // and the walk stops on coming back to that segment's `start`. Two segments joining the same
    // two vertices already make a ring.
    if (cycle) {
        const FigSegment& s = segs[start_segment];
        std::vector<bool> reached(n_vertices, false);
        reached[s.start] = reached[s.end] = true;
        // The start segment is walked first, so it must not be walked again on the way back.
        used[start_segment] = true;
        walk.push_back({start_segment, true});
        std::size_t current = s.end;
        while (current != s.start) {
            auto next = first_unused(current);
            if (!next) return Fail("disconnected path cycle");
            used[*next] = true;
            const std::size_t other = other_end(*next, current);
            if (other != s.start) {
                if (reached[other]) return Fail("path cycle is not simple");
                reached[other] = true;
            }
            walk.push_back({*next, segs[*next].start == current});
            current = other;
        }
    } else {
        // The choice of end is only a fixed one; the marker decides the final direction below.
        std::size_t current = std::min(endpoints[0], endpoints[1]);
        while (auto next = first_unused(current)) {
            used[*next] = true;
            walk.push_back({*next, segs[*next].start == current});
            current = other_end(*next, current);
        }
        auto at = std::find_if(walk.begin(), walk.end(),
                               [&](const Step& step) { return step.segment == start_segment; });
        if (at == walk.end()) return Fail("disconnected start segment");
        // The marked segment has to be passed forward, because `t` is measured from its own start.
        // Turning the whole walk round means reversing the order and also each step's direction.
        if (!at->forward) {
            std::reverse(walk.begin(), walk.end());
            for (Step& step : walk)
                step.forward = !step.forward;
        }
    }
    // Catches what counting ends cannot: a chain with a separate ring beside it has two ends, yet
    // the walk never reaches the ring.
    if (std::find(used.begin(), used.end(), false) != used.end()) return Fail("disconnected path network");

    geom::Path path;
    double total = 0, offset = 0;
    for (const Step& step : walk) {
        const FigSegment& s = segs[step.segment];
        const FigVertex& a = network.vertices[s.start];
        const FigVertex& b = network.vertices[s.end];
        const geom::Point p0{a.x * scale_x, a.y * scale_y}, p3{b.x * scale_x, b.y * scale_y};
        const geom::Vec2 t0{s.start_tangent_x * scale_x, s.start_tangent_y * scale_y};
        const geom::Vec2 t1{s.end_tangent_x * scale_x, s.end_tangent_y * scale_y};
        // Checked after scaling, since finite coordinates can overflow when multiplied; the
        // control points are checked again below, after their addition.
        if (!finite_point(p0) || !finite_point(p3) || !std::isfinite(t0.x) || !std::isfinite(t0.y) ||
            !std::isfinite(t1.x) || !std::isfinite(t1.y))
            return Fail("invalid path coordinates");
        const bool straight_tangents = t0.x == 0 && t0.y == 0 && t1.x == 0 && t1.y == 0;
        geom::Point c1 = straight_tangents ? p0 : p0 + t0;
        geom::Point c2 = straight_tangents ? p3 : p3 + t1;
        geom::Point from = p0, to = p3;
        // A cubic passed backwards has the same shape with its ends and its control points
        // swapped.
        if (!step.forward) {
            std::swap(from, to);
            std::swap(c1, c2);
        }
        if (!finite_point(c1) || !finite_point(c2)) return Fail("invalid path coordinates");
        // Only one move is needed: each step begins at the vertex where the one before it ended.
        if (path.els.empty()) path.move_to(from);
        double length = 0, partial = 0;
        if (c1 == from && c2 == to) {
            path.line_to(to);
            length = std::hypot(to.x - from.x, to.y - from.y);
            partial = t * length;
        } else {
            path.cubic_to(c1, c2, to);
            const geom::CubicBez curve{from, c1, c2, to};
            length = geom::arc_length(curve, kCurveAccuracy);
            // Equal steps of a curve's parameter are not equal lengths, so the part up to `t` is
            // cut out and measured, where a line can just take `t * length`.
            partial = t == 0 ? 0 : geom::arc_length(geom::subsegment(curve, 0, t), kCurveAccuracy);
        }
        if (!std::isfinite(length) || length <= 1e-10) return Fail("zero-length path segment");
        if (step.segment == start_segment) {
            if (!std::isfinite(partial)) return Fail("invalid path length");
            offset = total + partial;
        }
        total += length;
    }
    // The last step already came back to the first point, so closing adds nothing to `total`.
    if (cycle) path.close();
    if (!std::isfinite(total) || total <= 1e-10) return Fail("zero-length path");
    model::TextPath out;
    out.d = geom::to_svg_path(path);
    // For lengths 10 and 30 with the marker on the second and `t` 0.5, the offset is 10 + 15 = 25
    // of 40, so the start is 0.625. When not `forward` it is measured from the other end, 0.375,
    // and the path data stays as it is.
    out.start = std::clamp(offset / total, 0.0, 1.0);
    if (!forward) out.start = 1 - out.start;
    out.flip = !forward;
    // The text layout measures the path from its data: it has to read back as a path it can walk.
    auto parsed = geom::parse_svg_path(out.d);
    auto walked = geom::walk_path_elements(parsed ? *parsed : geom::Path{});
    // Written as a negated comparison so that a NaN length fails too.
    if (!walked || walked->empty() || !(walked->front().total_length() > 1e-9))
        return Fail("cannot be measured by text renderer");
    return out;
}

namespace {

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
std::optional<std::string> text_path_failure(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    // Returns the reason for failing, worded to follow "text path", or nothing on success. `obj`
    // is written only at the very end, so a failure leaves it as it was.
    const KiwiValue* start = stack_field(stack, "textPathStart");
    if (!start) return "has no start data";
    const auto* start_object = std::get_if<model::json::KiwiObject>(&start->v);
    auto t = start_object ? fig_number_field(*start, "tValue") : std::nullopt;
    auto forward = start_object ? fig_bool(kiwi_field(*start, "forward")) : std::nullopt;
    if (!start_object || start_object->empty() || !t || !forward) return "has invalid start data";

    const KiwiValue* data = stack_field(stack, "vectorData");
    if (!data) return "has no vector data";
    const auto* data_object = std::get_if<model::json::KiwiObject>(&data->v);
    const KiwiValue* blob_value = data_object ? kiwi_field(*data, "vectorNetworkBlob") : nullptr;
    auto blob =
        blob_value && !std::holds_alternative<bool>(blob_value->v) ? fig_number(blob_value) : std::nullopt;
    // The number has to be a whole index within `ctx.blobs` before it is cast; NaN fails the trunc
    // comparison, as it equals nothing.
    if (!data_object || data_object->empty() || !blob || *blob < 0 || std::trunc(*blob) != *blob ||
        *blob >= static_cast<double>(ctx.blobs.size()))
        return "has no vector network";
    auto network = decode_vector_network_blob(ctx.blobs[static_cast<std::size_t>(*blob)]);
    if (!network) return "has damaged vector data";

    const KiwiValue* normalized = kiwi_field(*data, "normalizedSize");
    if (!normalized) return "has invalid normalized size";
    const KiwiValue* size = stack_field(stack, "size");
    auto nx = fig_number_field(*normalized, "x"), ny = fig_number_field(*normalized, "y");
    auto sx = size ? fig_number_field(*size, "x") : std::nullopt;
    auto sy = size ? fig_number_field(*size, "y") : std::nullopt;
    if (!nx || !ny || !sx || !sy) return "has invalid dimensions";
    // Scale from the network's own size `n` to the layer's size `s`: 200 wide in a layer 100 wide
    // gives 0.5. On a flat axis there is nothing to divide by, and 1 is returned because
    // read_fig_text_path refuses a scale of zero.
    auto axis_scale = [](double n, double s, const std::vector<double>& coords) -> std::optional<double> {
        if (n < 0 || s < 0) return std::nullopt;
        if (n > 1e-9) return s > 0 ? std::optional<double>(s / n) : std::nullopt;
        // A network flat on this axis fits a layer flat on it, nothing else.
        if (s != 0 || std::any_of(coords.begin(), coords.end(), [](double c) { return c != 0; }))
            return std::nullopt;
        return 1.0;
    };
    auto scale_x = axis_scale(*nx, *sx, fig_network_xs(*network));
    auto scale_y = axis_scale(*ny, *sy, fig_network_ys(*network));
    if (!scale_x || !scale_y) return "has invalid path scale";

    // A layer with no alignment given passes as "TOP" does.
    if (auto align = fig_text(stack_field(stack, "textAlignVertical")); align && *align != "TOP")
        return "uses unsupported vertical placement";
    if (const KiwiValue* text = stack_field(stack, "textData"))
        if (auto chars = fig_text(kiwi_field(*text, "characters"));
            chars && chars->find_first_of("\r\n") != std::string_view::npos)
            return "contains multiple lines";

    auto path = read_fig_text_path(*network, *scale_x, *scale_y, *t, *forward);
    if (!path) return path.error();

    auto decorated = [](const json& style) {
        auto d = style.find("textDecoration");
        return d != style.end() && d->is_string() && *d != "NONE";
    };
    bool decoration = false;
    // One decorated style is enough, the layer's own or any in its override table. This only adds
    // a note; the path is still written.
    if (auto s = obj.find("style"); s != obj.end() && s->is_object()) decoration = decorated(*s);
    if (auto table = obj.find("styleOverrideTable"); !decoration && table != obj.end() && table->is_object())
        for (const json& entry : *table)
            decoration = decoration || (entry.is_object() && decorated(entry));
    if (decoration)
        note(ctx,
             std::string(interface_text("text path underline or strikethrough decoration is not rendered")));
    obj["_figTextPath"] = json{{"d", path->d}, {"start", path->start}, {"flip", path->flip}};
    return std::nullopt;
}
PELTO_GCC12_END

}  // namespace

// A layer without `textPathStart` draws the note as well, so call this only for text that is meant
// to lie on a path.
void map_fig_text_path(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    if (auto reason = text_path_failure(ctx, obj, stack))
        note(ctx, fmt::format("text path {}; text imports off its path", *reason));
}

}  // namespace brendosta::format::fig
