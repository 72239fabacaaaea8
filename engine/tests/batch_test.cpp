/*
 * Checks how a batch of commands runs as one action and how its steps use each other's results.
 * The StepRefs tests call the resolver and the import check directly with hand-made JSON, and
 * compare error texts word for word. The Batch tests send whole batches through execute_command on
 * a test session, then look at the document and the undo history. A rewording of a message
 * therefore has to be made here as well.
 */
#include <gtest/gtest.h>

#include "engine/batch.h"
#include "engine/dispatcher.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Turns the outcome into one string, "ok" or the error's text, so a test can compare it in one
// line. Left out, `results` is empty, as it is for the first step of a batch.
std::string ref_error(const Json& v, std::size_t step, const std::vector<Json>& results = {}) {
    auto r = resolve_step_refs(v, results, results.size(), step);
    return r ? std::string("ok") : r.error().text();
}

// A bare reference gives the earlier result's `id`, here 12. With `field` it gives that field
// whole, so an array inside an array stays nested. An object without `$step` is ordinary data,
// even if it has a `field`.
TEST(StepRefs, ResolveToEarlierResults) {
    std::vector<Json> results = {Json{{"id", 12}, {"ids", Json::array({12, 13})}}};
    auto r = resolve_step_refs(
        Json::parse(R"({"a":{"$step":0},"b":[{"$step":0,"field":"ids"}],"c":{"field":1}})"), results, 1, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Json::parse(R"({"a":12,"b":[[12,13]],"c":{"field":1}})"));
}

TEST(StepRefs, Errors) {
    const std::string p = "invalid parameters for `command.batch`: ";
    // The third result is a bare number, which has no `id` to fall back on; the last check uses
    // it.
    std::vector<Json> three = {Json{{"id", 1}}, Json{{"id", 2}}, json::json_uint(5)};
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":0})"), 0),
              p + "step 0: `$step` 0 must be an earlier step (there is none before step 0)");
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":3})"), 3, three),
              p + "step 3: `$step` 3 must be an earlier step (0 to 2)");
    // Only a non-negative integer counts as an index. 1.0 is refused although it is whole and step
    // 1 exists.
    for (const char* bad : {R"({"$step":"0"})", R"({"$step":-1})", R"({"$step":1.0})"})
        EXPECT_EQ(ref_error(Json::parse(bad), 3, three), p + "step 3: `$step` must be a step index (0, 1, …)")
            << bad;
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":0,"field":2})"), 3, three),
              p + "step 3: `field` must be a string");
    // Of two unknown keys the message names `aa`, although `zz` is written first.
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":0,"zz":1,"aa":2})"), 3, three),
              p + "step 3: a `$step` reference takes only `field`, not `aa`");
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":0,"field":"name"})"), 3, three),
              p + "step 3: step 0's result has no `name`");
    EXPECT_EQ(ref_error(Json::parse(R"({"$step":2})"), 3, three), p + "step 3: step 2's result has no `id`");
}

TEST(StepRefs, NestingLimit) {
    // Wraps a valid reference in the given number of one-element arrays, so only the depth can
    // make it fail: 64 passes and 65 doesn't.
    auto nested = [](int levels) {
        Json v = Json{{"$step", 0}};
        for (int i = 0; i < levels; ++i)
            v = Json::array({v});
        return v;
    };
    std::vector<Json> results = {Json{{"id", 1}}};
    EXPECT_EQ(ref_error(nested(64), 1, results), "ok");
    EXPECT_EQ(ref_error(nested(65), 1, results),
              "invalid parameters for `command.batch`: step 1: params nest deeper than 64 levels");
}

// What counts is a `data` value that isn't null in a `file.import`. A path alone doesn't count,
// nor does `data` given to another command.
TEST(StepRefs, ImportDataIsRecognisedAtAnyDepth) {
    EXPECT_TRUE(carries_import_data("file.import", Json{{"data", "abc"}}));
    EXPECT_FALSE(carries_import_data("file.import", Json{{"data", nullptr}}));
    EXPECT_FALSE(carries_import_data("file.import", Json{{"path", "a.svg"}}));
    Json inner =
        Json{{"commands", Json::array({Json{{"command", "file.import"}, {"params", Json{{"data", "x"}}}}})}};
    // A batch within a batch: the import is found two levels down.
    Json outer = Json{{"commands", Json::array({Json{{"command", "command.batch"}, {"params", inner}}})}};
    EXPECT_TRUE(carries_import_data("command.batch", outer));
    EXPECT_FALSE(carries_import_data("edit.undo", Json{{"data", "x"}}));
}

Json step(std::string command, Json params) {
    return Json{{"command", command}, {"params", params}};
}

// The second step gets its id from the first, which isn't known when the batch is written. Two
// edits leave one undo entry under the batch's label, and a single undo takes both back.
TEST(Batch, OneUndoStepWithReferences) {
    Session s = testing::test_session(1);
    Snapshot start = s.tabs[0].document;
    Json batch = {
        {"label", "Make and move"},
        {"commands", Json::array({step("test.create", Json::object()),
                                  step("test.setX", Json{{"id", Json{{"$step", 0}}}, {"x", 30}})})}};
    auto r = execute_command(s, "command.batch", batch);
    ASSERT_TRUE(r) << r.error().text();
    NodeId made = (*r)[0]["id"];
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, made)->transform.e, 30);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo[0].label, "Make and move");
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    EXPECT_EQ(s.tabs[0].document, start);
}

// The first step succeeds and is still taken back, with no undo entry left behind.
TEST(Batch, FirstFailureRollsEverythingBack) {
    Session s = testing::test_session(1);
    Snapshot start = s.tabs[0].document;
    Json batch = {{"commands", Json::array({step("test.create", Json::object()),
                                            step("test.setX", Json{{"id", Json{{"$step", 5}}}, {"x", 1}})})}};
    auto r = execute_command(s, "command.batch", batch);
    ASSERT_FALSE(r);
    // The message counts in two ways: "step 2 of 2" starts from one, while "step 1" and the range
    // "0 to 0" are indexes from zero.
    EXPECT_EQ(r.error().text(),
              "step 2 of 2 (`test.setX`): invalid parameters for `command.batch`: step 1: `$step` 5 must be "
              "an earlier step (0 to 0)");
    EXPECT_EQ(s.tabs[0].document, start);
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
}

}  // namespace
}  // namespace brendosta::engine
