/*
 * Turns the document and the vector edit session into the values, labels and command parameters of
 * the point section, without drawing or changing anything. vector_point_model finds the edited
 * layer and picks the width point or the selected vertices; for vertices, point_values folds their
 * properties into one shared value each. Shared caps, joins and mirroring travel as small codes,
 * which the field key functions turn into labels. The parameter functions go the other way, from a
 * chosen enum value to the JSON of a command.
 */
#include "ui/panels/vector/vector_points.h"

#include <cmath>

#include "engine/vector/vector_edit.h"
#include "engine/vector/vector_hits.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

// The candidate from the first point; every further one must be equal.
template <class T>
struct Common {
    // An empty value after the first add is a real answer, meaning that the points so far have no
    // value of their own. Hence the separate first flag.
    std::optional<T> value;
    bool mixed = false;
    bool first = true;
    // Once mixed, the result stays mixed. An invalid point also makes it mixed, since nothing is
    // known about its value.
    void add(const std::optional<T>& v, bool valid) {
        if (mixed) return;
        if (!valid) {
            mixed = true;
            return;
        }
        if (first) {
            value = v;
            first = false;
        } else if (value != v) {
            mixed = true;
        }
    }
};

// Takes "no points" as mixed and an agreed empty value as kSameAsLayer. Two points without a cap
// give 254; one with cap 1 and one without give 255.
std::uint8_t code_of(const Common<std::uint8_t>& c) {
    if (c.mixed || c.first) return kMixedCode;
    return c.value ? *c.value : kSameAsLayer;
}

PointValues point_values(const model::Document& doc, const model::Vector& v,
                         const engine::VectorEditState& state) {
    PointValues out;
    const model::VectorNetwork& net = v.network;
    out.points = engine::state_points_with_segment_ends(net, state);
    if (auto tl = engine::selected_points_top_left(doc, state)) out.position = std::array{tl->x, tl->y};
    // A single vertex has no extent worth editing, so the dimensions stay empty and the section
    // omits their row.
    if (auto box = engine::selected_vertices_bounds(doc, state); box && box->vertices.size() >= 2)
        out.dimensions = std::array{box->width, box->height};
    Common<double> radius;
    Common<std::uint8_t> mirror, cap, join;
    auto code = [](auto e) { return std::optional<std::uint8_t>(static_cast<std::uint8_t>(e)); };
    for (std::uint64_t i : out.points) {
        const bool valid = net.valid_vertex(i);
        // The index is checked before the vertex is read. An index that is not valid leaves a null
        // pointer, and all four properties below become mixed.
        const model::Vertex* vx = valid ? &net.vertices[i] : nullptr;
        radius.add(vx ? std::optional<double>(vx->radius) : std::nullopt, valid);
        mirror.add(vx ? code(model::vertex_mirroring(net, i)) : std::nullopt, valid);
        cap.add(vx && vx->cap ? code(*vx->cap) : std::nullopt, valid);
        join.add(vx && vx->join ? code(*vx->join) : std::nullopt, valid);
    }
    if (!radius.mixed) out.radius = radius.value;
    // Mirroring is computed for each valid vertex and cannot be inherited, so an empty value means
    // mixed here and not "Same as layer".
    out.mirroring = mirror.mixed || !mirror.value ? kMixedCode : *mirror.value;
    out.cap = code_of(cap);
    out.join = code_of(join);
    return out;
}

}  // namespace

std::optional<VectorPointModel> vector_point_model(const model::Document* doc,
                                                   const engine::VectorEditState& state) {
    VectorPointModel m;
    // A null document gives an empty record, so the checks below handle a missing document and a
    // missing layer alike.
    const model::NodeRecord node = doc ? model::node_by_id(*doc, state.layer) : model::NodeRecord{};
    const auto* vector = node ? std::get_if<model::Vector>(&node->kind) : nullptr;
    // Handled before the test for a vector layer, so the width tool still shows its title and hint
    // when no layer is found.
    if (state.tool == engine::VectorTool::width) {
        m.width_tool = true;
        m.title = i18n::tr_key("Width point");
        const std::optional<model::WidthProfile>* profile = node ? &node->stroke->width_profile : nullptr;
        // The selected index is checked against the profile's current points; one at or past the
        // end leads to the hint.
        if (state.width_point && profile && *profile && *state.width_point < (*profile)->points.size()) {
            const model::WidthPoint& p = (*profile)->points[*state.width_point];
            // Filled by position, so the order must follow the fields of WidthPointValues. A scale
            // of 2 with a bias of 0.25 gives left 1.5 and right 2.5.
            m.width_point = WidthPointValues{
                *state.width_point,  p.t, p.scale, p.bias, (1 - p.bias) * p.scale, (1 + p.bias) * p.scale,
                node->stroke->weight};
        } else {
            m.hint = i18n::tr_key("Drag the stroke to add a width point");
        }
        return m;
    }
    if (!vector) return std::nullopt;
    PointValues values = point_values(*doc, *vector, state);
    // The count includes the ends of selected segments, so the title can be "Points" with no
    // vertex picked directly.
    m.title = values.points.size() >= 2 ? i18n::tr_key("Points") : i18n::tr_key("Point");
    if (values.points.empty()) {
        m.hint = i18n::tr_key("Select points to edit their position, radius and mirroring");
        return m;
    }
    m.points = std::move(values);
    return m;
}

// Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round_hundredths(double v) {
    return std::round(v * 100) / 100;
}

double width_point_shown_position(const WidthPointValues& w) {
    return round_hundredths(w.t * 100);
}

double width_point_shown_width(const WidthPointValues& w) {
    return round_hundredths(w.width * w.weight);
}

// The sides are scales of the full width, hence the half. With left 1.5, right 2.5 and weight 4
// they show 3 and 5, which add up to the shown width of 2 × 4 = 8.
double width_point_shown_side(const WidthPointValues& w, bool right_side) {
    return round_hundredths((right_side ? w.right : w.left) * w.weight * 0.5);
}

// The inherit code is tested first, then 0 to 7 index the labels. Anything else, kMixedCode
// included, reads "Mixed", so no code reaches past the array.
std::string_view cap_field_key(std::uint8_t code) {
    if (code == kSameAsLayer) return i18n::tr_key("Same as layer");
    if (code < kPointCapLabels.size()) return kPointCapLabels[code];
    return i18n::tr_key("Mixed");
}

std::string_view join_field_key(std::uint8_t code) {
    if (code == kSameAsLayer) return i18n::tr_key("Same as layer");
    if (code < kPointJoinLabels.size()) return kPointJoinLabels[code];
    return i18n::tr_key("Mixed");
}

// There is no inherit label for mirroring, so kSameAsLayer would also read "Mixed".
std::string_view mirroring_field_key(std::uint8_t code) {
    return code < kMirroringLabels.size() ? kMirroringLabels[code] : i18n::tr_key("Mixed");
}

// No cap is sent as an explicit null and the key stays present. A cap is sent by name, looked up
// by its enum value.
json::Json point_cap_params(std::optional<model::StrokeCap> cap) {
    json::Json p = json::Json::object();
    p["cap"] = cap ? json::Json(std::string(model::kStrokeCapNames[static_cast<std::size_t>(*cap)]))
                   : json::Json(nullptr);
    return p;
}

json::Json point_join_params(std::optional<model::StrokeJoin> join) {
    json::Json p = json::Json::object();
    p["join"] = join ? json::Json(std::string(model::kStrokeJoinNames[static_cast<std::size_t>(*join)]))
                     : json::Json(nullptr);
    return p;
}

json::Json mirroring_params(model::VertexMirroring mode) {
    json::Json p = json::Json::object();
    p["mode"] = std::string(model::kVertexMirroringNames[static_cast<std::size_t>(mode)]);
    return p;
}

// With 120 available and a label of 60.2, the row needs ceil(156.2) = 157 and gets it; with 200
// available it stays at 200.
float cap_menu_row_width(float available, float label_width) {
    return std::max(available, std::ceil(8 + label_width + 88));
}

}  // namespace brendosta::ui
