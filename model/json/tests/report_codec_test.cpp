/*
 * Builds branch reviews and canvas handle records in memory, turns them into value trees and
 * compares each tree with one parsed from a JSON literal. The checks run in one direction, from
 * record to tree; nothing is read back into a record. What they pin down above all is how absence
 * is shown: some empty members are left out, others are written as an empty list or as null. The
 * shared comparison helper parses the expected text, so line breaks and indentation in the
 * literals don't matter.
 */
#include "model/json/report_codec.h"

#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "json/json_type.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::model::json {
namespace {

// Returns void because a failing ASSERT leaves the function with a plain return. That ends only
// this helper, so the calling test goes on to its next comparison.
void expect_value(const Json& got, std::string_view want) {
    auto expected = ::brendosta::json::json_value_from_text(want);
    ASSERT_TRUE(expected.has_value()) << want;
    // Compares trees, not printed text; the compact text is made only for the message of a failed
    // check.
    EXPECT_TRUE(json_value_eq(got, *expected))
        << ::brendosta::json::json_to_compact_text(got) << "\nwant " << want;
}

TEST(ReportCodec, EmptyReview) {
    // With nothing to report, both sides are still written in full: empty `layers` and `document`
    // lists, `truncated` as false, and an empty `conflicts` list.
    BranchReview r{
        .id = "b1", .name = "Try", .state = BranchState::archived, .branch = {}, .main = {}, .conflicts = {}};
    expect_value(branch_record_to_value(r),
                 R"({"id":"b1","name":"Try","state":"archived",
                     "branch":{"layers":[],"document":[],"truncated":false},
                     "main":{"layers":[],"document":[],"truncated":false},"conflicts":[]})");
    expect_value(branch_state_to_value(BranchState::merged), R"("merged")");
}

TEST(ReportCodec, ReviewWithChangesAndConflicts) {
    // The state is left unset, and the expected tree shows its default, "active".
    BranchReview r;
    r.id = "b2";
    r.name = "Colours";
    // Set on the branch side only, so that swapping the two sides would show.
    r.branch.truncated = true;
    // The before and after values are wrapped in PropValue but appear bare in the tree, as 1 and
    // 1.5.
    r.branch.layers.push_back(LayerChange{.id = 12,
                                          .name = "Card",
                                          .type = "frame",
                                          .change = ChangeKind::changed,
                                          .depth = 1,
                                          .layers = 3,
                                          .properties = {PropertyChange{"Fill", "fills", PropValue(Json(1u)),
                                                                        PropValue(Json(1.5)), "1 → 1.5"}}});
    // A layer without property changes loses its `properties` key altogether, unlike the
    // `document` list of a side, which stays when empty.
    r.main.layers.push_back(LayerChange{.id = 4,
                                        .name = "Old",
                                        .type = "text",
                                        .change = ChangeKind::removed,
                                        .depth = 0,
                                        .layers = 1,
                                        .properties = {}});
    r.main.document.push_back(DocumentChange{"style Brand", ChangeKind::added});
    // Neither a layer id nor a deleting side is set here, and both keys must be missing from the
    // object, not null.
    r.conflicts.push_back(BranchConflict{.key = "doc/style/S:1",
                                         .id = std::nullopt,
                                         .name = "Brand",
                                         .property = "paints",
                                         .branch = "red",
                                         .main = "blue",
                                         .deleted_by = std::nullopt});
    // The counterpart with both optionals filled: `id` is written as the number 12, and the
    // deleting side as `deletedBy` in camel case.
    r.conflicts.push_back(BranchConflict{.key = "12/fills",
                                         .id = NodeId{12},
                                         .name = "Card",
                                         .property = "fills",
                                         .branch = "edited",
                                         .main = "deleted",
                                         .deleted_by = ConflictSide::main});
    expect_value(branch_record_to_value(r), R"({"id":"b2","name":"Colours","state":"active",
        "branch":{"layers":[{"id":12,"name":"Card","type":"frame","change":"changed","depth":1,"layers":3,
                  "properties":[{"section":"Fill","property":"fills","before":1,"after":1.5,"text":"1 → 1.5"}]}],
                  "document":[],"truncated":true},
        "main":{"layers":[{"id":4,"name":"Old","type":"text","change":"removed","depth":0,"layers":1}],
                "document":[{"what":"style Brand","change":"added"}],"truncated":false},
        "conflicts":[{"key":"doc/style/S:1","name":"Brand","property":"paints","branch":"red","main":"blue"},
                     {"key":"12/fills","id":12,"name":"Card","property":"fills","branch":"edited",
                      "main":"deleted","deletedBy":"main"}]})");
}

TEST(ReportCodec, CanvasHandles) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // An unset handle is written as null under its key, unlike the optional members of a conflict.
    // JSON has no NaN, so a NaN coordinate becomes null in its own place and the pair keeps its
    // length: `[3.0,null]`.
    expect_value(arc_handles_to_value(ArcHandles{5, {1, 2}, std::nullopt, geom::Point{3, kNaN}}),
                 R"({"id":5,"sweep":[1.0,2.0],"start":null,"ratio":[3.0,null]})");
    expect_value(arc_handle_label_to_value(ArcHandleLabel{ArcHandleKind::start, "90°", {0.5, -1}}),
                 R"({"handle":"start","label":"90°","at":[0.5,-1.0]})");
    expect_value(handle_target_to_value(RatioHandle{}), R"({"kind":"ratio"})");
    // A target with a payload puts it beside `kind` in the same object; the ratio target has none
    // and writes `kind` alone.
    expect_value(handle_target_to_value(RadiusHandle{2}), R"({"kind":"radius","corner":2})");
    // Corner 0 is a real index and must be written, not dropped as if it were unset.
    expect_value(shape_handle_to_value(ShapeHandle{RadiusHandle{0}, {4, 4}}),
                 R"({"handle":{"kind":"radius","corner":0},"at":[4.0,4.0]})");
    // The NaN rule holds for a plain number as well: `value` stays present as null.
    expect_value(shape_handle_label_to_value(ShapeHandleLabel{RatioHandle{}, kNaN, {1, 1}}),
                 R"({"handle":{"kind":"ratio"},"value":null,"at":[1.0,1.0]})");
    expect_value(arc_handle_kind_to_value(ArcHandleKind::ratio), R"("ratio")");
}

}  // namespace
}  // namespace brendosta::model::json
