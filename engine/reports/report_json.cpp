/*
 * Converts the engine's report records to JSON, with small converters for points, handles and
 * index lists that the larger ones call for their parts. Change operations take a different path:
 * the collab code serializes them, and the result then has its non-finite floats replaced. The
 * functions keep no state between calls. Optional values follow two conventions, null under a key
 * that is always there or a key left out, so check which one a field uses before changing it.
 */
#include "engine/reports/report_json.h"

#include <cmath>

#include "base/enum_names.h"
#include "base/overloaded.h"
#include "model/json/report_codec.h"

namespace brendosta::engine {

using json::Json;
using model::json::point_to_value;

Json with_finite_numbers(const Json& v) {
    Json out = v;
    // An explicit stack of pointers into the copy replaces recursion, so nesting depth cannot
    // exhaust the call stack. The pointers stay valid because the loop only overwrites float
    // leaves and never adds or removes elements. For example, {"a": [1.5, infinity]} becomes {"a":
    // [1.5, null]}.
    std::vector<Json*> todo{&out};
    while (!todo.empty()) {
        Json* cur = todo.back();
        todo.pop_back();
        if (cur->is_number_float()) {
            if (!std::isfinite(cur->get<double>())) *cur = nullptr;
        } else if (cur->is_array() || cur->is_object()) {
            // For an object this visits the member values; keys are left alone.
            for (Json& child : *cur)
                todo.push_back(&child);
        }
    }
    return out;
}

json::Json change_op_to_value(const collab::ChangeOp& op) {
    return with_finite_numbers(collab::op_to_json(op));
}

std::string_view node_field_name(collab::NodeProp prop) {
    return base::name_of(prop);
}

std::string_view doc_field_name(collab::DocProp prop) {
    return base::name_of(prop);
}

Json entry_key_to_value(const collab::EntryKey& key) {
    return collab::entry_key_to_json(key);
}

Json width_point_handle_to_value(const WidthPointHandle& h) {
    Json o = Json::object();
    o["index"] = json::json_uint(h.index);
    o["at"] = point_to_value(h.at);
    o["sides"] = Json::array({point_to_value(h.sides[0]), point_to_value(h.sides[1])});
    o["width"] = json::json_f64(h.width);
    o["oneSided"] = h.one_sided;
    return o;
}

Json width_point_handles_to_value(const std::vector<WidthPointHandle>& handles) {
    Json out = Json::array();
    for (const WidthPointHandle& h : handles)
        out.push_back(width_point_handle_to_value(h));
    return out;
}

Json vector_handle_to_value(const VectorHandle& h) {
    // Each inner pair starts with a string, which makes the outer list an object and not an array
    // of arrays.
    return Json{{"seg", json::json_uint(h.seg)},
                {"start", h.start},
                {"vertex", point_to_value(h.vertex)},
                {"handle", point_to_value(h.handle)}};
}

namespace {
// Keeps the order and any duplicates of the input; an empty list gives [].
Json index_list(const std::vector<std::uint64_t>& indexes) {
    Json out = Json::array();
    for (std::uint64_t i : indexes)
        out.push_back(json::json_uint(i));
    return out;
}
}  // namespace

Json serialize_vector_edit_state(const VectorEditReport& state) {
    Json segments = Json::array();
    for (const auto& seg : state.segments) {
        // Each segment becomes an array of four points in stored order, so a reader tells vertices
        // from control points by position.
        Json s = Json::array();
        for (geom::Point p : seg)
            s.push_back(point_to_value(p));
        segments.push_back(std::move(s));
    }
    Json vertices = Json::array();
    for (geom::Point p : state.vertices)
        vertices.push_back(point_to_value(p));
    Json handles = Json::array();
    for (const VectorHandle& h : state.handles)
        handles.push_back(vector_handle_to_value(h));
    Json selected_handles = Json::array();
    for (const auto& [seg, start] : state.selected_handles)
        selected_handles.push_back(Json::array({json::json_uint(seg), start}));
    Json o = Json::object();
    o["segments"] = std::move(segments);
    o["vertices"] = std::move(vertices);
    o["handles"] = std::move(handles);
    o["selectedVertices"] = index_list(state.selected_vertices);
    o["selectedSegments"] = index_list(state.selected_segments);
    o["selectedHandles"] = std::move(selected_handles);
    // The key is present even without an anchor, as null, because 0 is a valid index and could not
    // stand for "none".
    o["anchor"] = state.anchor ? json::json_uint(*state.anchor) : Json();
    return o;
}

Json vector_hit_to_value(const VectorHit& hit) {
    // There is one lambda per alternative and no catch-all, so a kind added to VectorHit fails to
    // compile until it is handled here. Readers use "kind" to know which other keys to expect.
    return std::visit(
        base::Overloaded{
            [](const VectorHitVertex& h) {
                return Json{{"kind", "vertex"}, {"index", json::json_uint(h.index)}};
            },
            [](const VectorHitHandle& h) {
                return Json{{"kind", "handle"}, {"seg", json::json_uint(h.seg)}, {"start", h.start}};
            },
            [](const VectorHitSegment& h) {
                return Json{{"kind", "segment"}, {"seg", json::json_uint(h.seg)}, {"t", json::json_f64(h.t)}};
            },
        },
        hit);
}

Json shape_part_to_value(const ShapePart& part) {
    return Json{{"id", json::json_uint(part.id)}, {"stroke", part.stroke}};
}

Json measure_line_to_value(const MeasureLine& line) {
    Json o = Json::object();
    o["x0"] = json::json_f64(line.x0);
    o["y0"] = json::json_f64(line.y0);
    o["x1"] = json::json_f64(line.x1);
    o["y1"] = json::json_f64(line.y1);
    // A missing label is written as null, while "dashed" is left out unless it is true.
    o["label"] = line.label ? Json(*line.label) : Json();
    if (line.dashed) o["dashed"] = true;
    return o;
}

std::string_view blend_mode_name(model::BlendMode mode) {
    return base::name_of(mode);
}

}  // namespace brendosta::engine
