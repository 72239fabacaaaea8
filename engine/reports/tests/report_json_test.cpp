/*
 * Checks how change operations, vector-edit state, hit results and measure lines turn into JSON.
 * Most tests build a value, run it through one converter and compare the compact text, which fixes
 * key order and number format as well as content. Two rules recur: a number that isn't finite
 * becomes null in its own place, and an optional part is either null or left out, depending on the
 * record.
 */
#include "engine/reports/report_json.h"

#include <limits>

#include <gtest/gtest.h>

#include "collab/change_ops.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

using json::Json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string text(const Json& v) {
    return json::json_to_compact_text(v);
}

TEST(ReportJson, ChangeOperationsHaveOneMemberNamedByTheOperation) {
    struct Case {
        collab::ChangeOp op;
        const char* want;
    };
    // An absent parent is written as null and empty props as an empty array, so a create operation
    // has the same keys each time. Props are an array of pairs, which keeps the given order:
    // "name" stays before "childLayout", though object keys are sorted.
    const Case cases[] = {
        {collab::CreateOp{7, Json{{"type", "frame"}}, std::nullopt, "a0", {}},
         R"({"create":{"id":7,"kind":{"type":"frame"},"parent":null,"position":"a0","props":[]}})"},
        {collab::CreateOp{7,
                          Json{{"type", "frame"}},
                          2,
                          "a0",
                          {{collab::NodeProp::name, "F"}, {collab::NodeProp::childLayout, 1}}},
         R"({"create":{"id":7,"kind":{"type":"frame"},"parent":2,"position":"a0","props":[["name","F"],["childLayout",1]]}})"},
        {collab::SetOp{3, collab::NodeProp::opacity, json::json_f64(0.5)},
         R"({"set":{"id":3,"prop":"opacity","value":0.5}})"},
        {collab::DeleteOp{9}, R"({"delete":{"id":9}})"},
        {collab::SetDocOp{collab::DocProp::currentPage, 4}, R"({"setDoc":{"prop":"currentPage","value":4}})"},
        {collab::PutOp{collab::StyleEntry{"S:1"}, Json{{"n", 1}}},
         R"({"put":{"entry":{"style":"S:1"},"value":{"n":1}}})"},
        {collab::RemoveOp{collab::CommentEntry{12}}, R"({"remove":{"entry":{"comment":12}}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(change_op_to_value(c.op)), c.want);
}

TEST(ReportJson, NonFiniteFloatsInsideValuesBecomeNull) {
    // The bad numbers sit at two depths, one directly in the array and one in an array inside an
    // object inside it. Converting the top level alone would miss the second.
    Json value = Json{{"m", Json::array({1.5, kNaN, Json{{"deep", Json::array({-kInf})}}})}};
    Json got = change_op_to_value(collab::SetOp{1, collab::NodeProp::transform, value});
    const Json& v = got["set"]["value"]["m"];
    // Finite neighbours keep their value and position, so array indexes still mean the same after
    // the conversion.
    EXPECT_EQ(v[0], 1.5);
    EXPECT_TRUE(v[1].is_null());
    EXPECT_TRUE(v[2]["deep"][0].is_null());
}

TEST(ReportJson, PropertyAndEntryNames) {
    EXPECT_EQ(node_field_name(collab::NodeProp::parent), "parent");
    EXPECT_EQ(node_field_name(collab::NodeProp::constrainProportions), "constrainProportions");
    EXPECT_EQ(node_field_name(collab::NodeProp::devResources), "devResources");
    EXPECT_EQ(doc_field_name(collab::DocProp::variableOrder), "variableOrder");
    // An entry key is an object with one member: the kind of entry is the key and its id the
    // value, a number or a text according to the kind.
    EXPECT_EQ(text(entry_key_to_value(collab::DevSnapshotEntry{5})), R"({"devSnapshot":5})");
    EXPECT_EQ(text(entry_key_to_value(collab::ImageEntry{"ab"})), R"({"image":"ab"})");
}

TEST(ReportJson, VectorEditStateSortsMembersAndNullsNonFinitePoints) {
    VectorEditReport state;
    // The second vertex has one bad coordinate. It is written as [null,5.0], so the point stays in
    // the list and later vertices keep their indexes.
    state.vertices = {{0, 0}, {kNaN, 5}};
    state.segments = {{geom::Point{0, 0}, geom::Point{1, 0}, geom::Point{2, 0}, geom::Point{3, 0}}};
    state.handles = {{0, false, {3, 0}, {kInf, 1}}};
    Json got = serialize_vector_edit_state(state);
    // A segment is an array of four points. Empty selections are written as empty arrays and a
    // missing anchor as null, so the set of keys doesn't depend on what is selected.
    EXPECT_EQ(
        text(got),
        R"({"anchor":null,"handles":[{"handle":[null,1.0],"seg":0,"start":false,"vertex":[3.0,0.0]}],)"
        R"("segments":[[[0.0,0.0],[1.0,0.0],[2.0,0.0],[3.0,0.0]]],"selectedHandles":[],"selectedSegments":[],)"
        R"("selectedVertices":[],"vertices":[[0.0,0.0],[null,5.0]]})");
    state.anchor = 1;
    state.selected_vertices = {1};
    // A selected handle shrinks to a pair of segment index and start flag, unlike the entries of
    // "handles", which are objects with positions.
    state.selected_handles = {{0, true}};
    got = serialize_vector_edit_state(state);
    EXPECT_EQ(text(got["anchor"]), "1");
    EXPECT_EQ(text(got["selectedHandles"]), "[[0,true]]");
}

TEST(ReportJson, VectorHitShapePartAndMeasureLine) {
    // "kind" tells a reader which other keys to expect: "index" for a vertex, "seg" and "start"
    // for a handle, "seg" and "t" for a segment.
    EXPECT_EQ(text(vector_hit_to_value(VectorHitVertex{4})), R"({"index":4,"kind":"vertex"})");
    EXPECT_EQ(text(vector_hit_to_value(VectorHitHandle{2, false})),
              R"({"kind":"handle","seg":2,"start":false})");
    EXPECT_EQ(text(vector_hit_to_value(VectorHitSegment{1, 0.25})), R"({"kind":"segment","seg":1,"t":0.25})");
    EXPECT_EQ(text(shape_part_to_value({8, true})), R"({"id":8,"stroke":true})");
    // The two optional parts behave differently: a missing label is written as null, but "dashed"
    // appears only when it is true. The NaN becomes a null x1 and the other three coordinates
    // survive.
    EXPECT_EQ(text(measure_line_to_value({0, 1, kNaN, 2, std::nullopt, false})),
              R"({"label":null,"x0":0.0,"x1":null,"y0":1.0,"y1":2.0})");
    EXPECT_EQ(text(measure_line_to_value({0, 0, 4, 0, "4", true})),
              R"({"dashed":true,"label":"4","x0":0.0,"x1":4.0,"y0":0.0,"y1":0.0})");
}

TEST(ReportJson, BlendModeNames) {
    // Names are the camelCase spellings of the enumerators, so renaming one in the output would
    // change the text that readers match on.
    EXPECT_EQ(blend_mode_name(model::BlendMode::passThrough), "passThrough");
    EXPECT_EQ(blend_mode_name(model::BlendMode::plusDarker), "plusDarker");
    EXPECT_EQ(blend_mode_name(model::BlendMode::luminosity), "luminosity");
}

TEST(VectorEditValues, WidthPointsWriteTheirSidesAsAPairOfPoints) {
    WidthPointHandle h;
    h.index = 1;
    h.at = {10, 20};
    // Just the y of the second side is bad, so the pair keeps both points and the result is
    // [10.0,null].
    h.sides = {geom::Point{10, 12}, geom::Point{10, kNaN}};
    h.width = 16;
    h.one_sided = true;
    EXPECT_EQ(
        text(width_point_handle_to_value(h)),
        R"({"at":[10.0,20.0],"index":1,"oneSided":true,"sides":[[10.0,12.0],[10.0,null]],"width":16.0})");
    // No width points give an empty array, not null.
    EXPECT_EQ(text(width_point_handles_to_value({})), "[]");
    EXPECT_EQ(width_point_handles_to_value({h, h}).size(), 2u);
}

}  // namespace
}  // namespace brendosta::engine
