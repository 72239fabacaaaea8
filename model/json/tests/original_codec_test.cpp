// The Original record read back from the value tree the exporter builds, with the stroke and paint
// readers it calls.

#include <string>

#include <gtest/gtest.h>

#include "json/value.h"
#include "model/json/original_codec.h"
#include "model/paint.h"

namespace brendosta::model::json {
namespace {

// Parses the text into a value tree and hands that tree to the record's reader. A parse failure
// and a record failure leave by the same result, so a malformed row shows up below as an
// unexpected error text instead of stopping the test.
CodecResult<Original> read(std::string_view text) {
    auto tree = json_value_from_text(text);
    if (!tree) return CodecFailure(tree.error());
    return deserialize_original(*tree);
}

// Goes from record to tree and back with no text in between. Kind, fills, weight and join are set
// so that losing one of them would break the final equality.
TEST(OriginalCodec, RoundTrip) {
    Original o;
    o.kind = Star{5, 0.5};
    o.fills = {paint_solid({1, 0, 0, 1})};
    o.stroke.weight = 3;
    o.stroke.join = StrokeJoin::round;
    auto back = deserialize_original(original_to_value(o));
    // Stops here on failure, since the next line dereferences the result.
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, o);
}

TEST(OriginalCodec, Rows) {
    constexpr std::string_view kKind = R"({"type":"rectangle"})";
    // The array form goes by position: kind, fills, strokes, stroke. An empty object in the last
    // place is enough, because every stroke setting has a default.
    const std::string ok4 = "[" + std::string(kKind) + ",[],[],{}]";
    struct Row {
        std::string text;
        std::string_view error;  // empty: reads
    };
    const Row rows[] = {
        {ok4, ""},
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":[],"extra":1})", ""},
        {"[" + std::string(kKind) + ",[],[]]", "invalid length 3, expected struct Original with 4 elements"},
        {"[" + std::string(kKind) + ",[],[],{},5]", "invalid length 5, expected fewer elements in array"},
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[]})", "missing field `stroke`"},
        {R"({"fills":[],"strokes":[],"stroke":{}})", "missing field `kind`"},
        {R"("x")", R"(invalid type: string "x", expected struct Original)"},
        // The kind is read on its own: its tag must be a name.
        {R"({"kind":{"type":4},"fills":[],"strokes":[],"stroke":{}})",
         "invalid type: integer `4`, expected variant identifier"},
        // Strokes: an array of settings by position; past ten elements the tree's surplus text.
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":[2]})", ""},
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":[1,"inside",null,"none","none","miter",4,[],null,null,0]})",
         "invalid length 11, expected fewer elements in array"},
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":{"join":{"round":1}}})",
         "invalid type: integer `1`, expected unit"},
        {R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":{"join":2}})",
         "invalid type: integer `2`, expected string or map"},
        {R"({"kind":{"type":"frame"},"fills":[[]],"strokes":[],"stroke":{}})",
         "invalid type: sequence, expected struct Paint"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto got = read(row.text);
        // Success is turned into the empty string, so one comparison covers both kinds of row: an
        // empty error demands a read, any other demands exactly that text.
        EXPECT_EQ(got ? std::string() : got.error().to_string(), row.error);
    }
    // The table shows only that a one-element stroke reads. Here its 2 must land in the weight,
    // the first position, while the miter limit, seventh in the array form, falls back to 4.
    auto stroke = read(R"({"kind":{"type":"frame"},"fills":[],"strokes":[],"stroke":[2]})");
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->stroke.weight, 2.0);
    EXPECT_EQ(stroke->stroke.miter_limit, 4.0);
}

}  // namespace
}  // namespace brendosta::model::json
