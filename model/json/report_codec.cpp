/*
 * Builds value trees for the branch review and the canvas handles. Each record has one function
 * that fills an object key by key, and larger records call the functions of the records they hold,
 * so branch_record_to_value reaches down through summaries and layers to single property changes.
 * Enums are written as names looked up by their numeric value, so each name table must keep the
 * order of its enum.
 */
#include "model/json/report_codec.h"

#include "json/json_type.h"
#include "json/value.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

// Applies `one` to the elements in order; an empty list gives [], so a caller that wants the key
// left out has to test for that itself.
template <class T, class F>
Json list_value(const std::vector<T>& list, F&& one) {
    Json a = Json::array();
    for (const auto& e : list)
        a.push_back(one(e));
    return a;
}

}  // namespace

Json branch_state_to_value(BranchState s) {
    return Json(kBranchStateTableNames[static_cast<std::size_t>(s)]);
}

// The value is used directly as an index, so it must be a declared one: `removed` is 1 and gives
// "removed".
Json change_kind_to_value(ChangeKind k) {
    return Json(kChangeKindNames[static_cast<std::size_t>(k)]);
}

Json property_change_to_value(const PropertyChange& c) {
    Json o = Json::object();
    o["section"] = c.section;
    o["property"] = c.property;
    o["before"] = c.before.get();
    o["after"] = c.after.get();
    o["text"] = c.text;
    return o;
}

Json layer_change_to_value(const LayerChange& c) {
    Json o = Json::object();
    o["id"] = json_uint(c.id);
    o["name"] = c.name;
    o["type"] = c.type;
    o["change"] = change_kind_to_value(c.change);
    o["depth"] = json_uint(c.depth);
    // A count here, whereas `layers` in the change summary is a list of these records.
    o["layers"] = json_uint(c.layers);
    if (!c.properties.empty()) o["properties"] = list_value(c.properties, property_change_to_value);
    return o;
}

Json document_change_to_value(const DocumentChange& c) {
    Json o = Json::object();
    o["what"] = c.what;
    o["change"] = change_kind_to_value(c.change);
    return o;
}

// All three keys are written even when nothing changed:
// {"layers":[],"document":[],"truncated":false}.
Json change_summary_to_value(const ChangeSummary& s) {
    Json o = Json::object();
    o["layers"] = list_value(s.layers, layer_change_to_value);
    o["document"] = list_value(s.document, document_change_to_value);
    o["truncated"] = s.truncated;
    return o;
}

Json branch_conflict_to_value(const BranchConflict& c) {
    Json o = Json::object();
    o["key"] = c.key;
    if (c.id) o["id"] = json_uint(*c.id);
    o["name"] = c.name;
    o["property"] = c.property;
    o["branch"] = c.branch;
    o["main"] = c.main;
    // The optional is tested before it is dereferenced for the name lookup; a conflict with no
    // deleting side has no such key.
    if (c.deleted_by) o["deletedBy"] = Json(kConflictSideNames[static_cast<std::size_t>(*c.deleted_by)]);
    return o;
}

Json branch_record_to_value(const BranchReview& r) {
    Json o = Json::object();
    o["id"] = r.id;
    o["name"] = r.name;
    o["state"] = branch_state_to_value(r.state);
    o["branch"] = change_summary_to_value(r.branch);
    o["main"] = change_summary_to_value(r.main);
    o["conflicts"] = list_value(r.conflicts, branch_conflict_to_value);
    return o;
}

Json point_to_value(geom::Point p) {
    // Each coordinate is converted on its own, so (4, NaN) still keeps its x beside a null.
    return Json::array({json_f64(p.x), json_f64(p.y)});
}

Json arc_handle_kind_to_value(ArcHandleKind k) {
    return Json(kArcHandleKindNames[static_cast<std::size_t>(k)]);
}

Json arc_handles_to_value(const ArcHandles& h) {
    Json o = Json::object();
    o["id"] = json_uint(h.id);
    o["sweep"] = point_to_value(h.sweep);
    // An empty Json is null, which keeps the key present for a handle that is not offered.
    o["start"] = h.start ? point_to_value(*h.start) : Json();
    o["ratio"] = h.ratio ? point_to_value(*h.ratio) : Json();
    return o;
}

Json arc_handle_label_to_value(const ArcHandleLabel& l) {
    Json o = Json::object();
    o["handle"] = arc_handle_kind_to_value(l.handle);
    o["label"] = l.label;
    o["at"] = point_to_value(l.at);
    return o;
}

// The else branch stands for RatioHandle, the only other alternative. A third alternative would
// also be written as "ratio" unless it gets its own branch here.
Json handle_target_to_value(const HandleTarget& t) {
    Json o = Json::object();
    if (const auto* r = std::get_if<RadiusHandle>(&t)) {
        o["kind"] = "radius";
        o["corner"] = json_uint(r->corner);
    } else {
        o["kind"] = "ratio";
    }
    return o;
}

Json shape_handle_to_value(const ShapeHandle& h) {
    Json o = Json::object();
    o["handle"] = handle_target_to_value(h.handle);
    o["at"] = point_to_value(h.at);
    return o;
}

Json shape_handle_label_to_value(const ShapeHandleLabel& l) {
    Json o = Json::object();
    o["handle"] = handle_target_to_value(l.handle);
    o["value"] = json_f64(l.value);
    o["at"] = point_to_value(l.at);
    return o;
}

}  // namespace brendosta::model::json
