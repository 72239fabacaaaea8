// The reader names of the record formats call their codecs: one record through each source agrees with
// the codec read straight.

#include <string>

#include <gtest/gtest.h>

#include "json/buffered.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/codec_names.h"

namespace brendosta::model::json {
namespace {

using ::brendosta::json::content_from_json_value;
using ::brendosta::json::json_value_from_text;
using ::brendosta::json::TextReader;

// Reads one expression, one effect and one node through the named reader functions and compares
// each result with another route to the same record. The expression goes through a value tree and
// buffered content, while the effect and node go through a text reader. No expected record is
// spelled out, so the test proves agreement between routes, not that a field has a particular
// value.
TEST(CodecNames, EachNameReadsWhatItsCodecReads) {
    const std::string expr_text = R"({"op":{"op":"negate","args":[{"value":{"value":2,"type":"number"}}]}})";
    auto tree = json_value_from_text(expr_text);
    ASSERT_TRUE(tree);
    auto by_value = expr_from_value(*tree);
    ASSERT_TRUE(by_value);
    EXPECT_EQ(*by_value, *ExprCodec::from_value(*tree));
    auto content = content_from_json_value(*tree);
    ASSERT_TRUE(content);
    EXPECT_EQ(*expr_from_content(*content), *by_value);
    EXPECT_EQ(*expr_from_buffered(*content), *by_value);

    const std::string effect_text = R"({"type":"layerBlur","radius":4})";
    TextReader effect_reader(effect_text);
    auto effect = deserialize_effect(effect_reader);
    ASSERT_TRUE(effect);
    EXPECT_EQ(*effect, *effect_from_value(*json_value_from_text(effect_text)));

    auto node_tree = json_value_from_text(R"({"id":7,"name":"Box","type":"RECTANGLE","width":3,"height":2})");
    ASSERT_TRUE(node_tree);
    const std::string node_text = ::brendosta::json::json_to_compact_text(*node_tree);
    TextReader node_reader(node_text);
    auto node = deserialize_node(node_reader);
    auto straight = NodeCodec::from_value(*node_tree);
    // Both routes may refuse the node as long as they agree; the name is compared only when both
    // succeed.
    ASSERT_EQ(node.has_value(), straight.has_value());
    if (node) {
        EXPECT_EQ(node->name, straight->name);
    }
}

}  // namespace
}  // namespace brendosta::model::json
