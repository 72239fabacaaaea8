/*
 * Checks how node ids are written as text: plainly for display, in a nested debug form for ids,
 * pairs and lists, and inside the messages of EngineError.
 */
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/values/node_id_text.h"

namespace brendosta::engine {
namespace {

TEST(NodeIdText, DisplayIsTheWholeNumber) {
    EXPECT_EQ(node_id_display(0), "0");
    // The largest 64-bit value, which a signed conversion would print as -1.
    EXPECT_EQ(node_id_display(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(node_id_display((std::uint64_t{1} << 32) + 1), "4294967297");
}

TEST(NodeIdText, DebugForms) {
    EXPECT_EQ(node_id_debug(42), "NodeId(42)");
    // The multi-line form puts each field on its own line, indented by four spaces and ended with
    // a comma.
    EXPECT_EQ(node_id_debug(42, DebugForm{true, DebugRadix::decimal}), "NodeId(\n    42,\n)");
    EXPECT_EQ(node_id_debug(255, DebugForm{false, DebugRadix::lower_hex}), "NodeId(ff)");
    EXPECT_EQ(node_id_debug(255, DebugForm{false, DebugRadix::upper_hex}), "NodeId(FF)");
    EXPECT_EQ(node_id_pair_debug(1, -2), "(NodeId(1), -2)");
    // Nesting adds four spaces for each level, so the id's number sits at eight here and at twelve
    // inside a list.
    EXPECT_EQ(node_id_pair_debug(1, 2, DebugForm{true, DebugRadix::decimal}),
              "(\n    NodeId(\n        1,\n    ),\n    2,\n)");
    const std::pair<model::NodeId, std::int32_t> pairs[] = {{1, 2}, {3, 4}};
    EXPECT_EQ(node_id_pairs_debug(pairs), "[(NodeId(1), 2), (NodeId(3), 4)]");
    EXPECT_EQ(node_id_pairs_debug({}), "[]");
    EXPECT_EQ(node_id_pairs_debug(std::span(pairs).first(1), DebugForm{true, DebugRadix::decimal}),
              "[\n    (\n        NodeId(\n            1,\n        ),\n        2,\n    ),\n]");
}

TEST(NodeIdText, ErrorTexts) {
    // An empty name still gets its backticks, while an empty Message below gives an empty text.
    EXPECT_EQ(EngineError(UnknownCommand{""}).text(), "unknown command ``");
    EXPECT_EQ(EngineError(UnknownCommand{"foo.bar"}).text(), "unknown command `foo.bar`");
    // 2 * 2^32 + 7 is printed as one number, not as two halves.
    EXPECT_EQ(EngineError(NoSuchNode{2 * (std::uint64_t{1} << 32) + 7}).text(), "no such node 8589934599");
    EXPECT_EQ(EngineError(NoSuchNode{7}).text(), "no such node 7");
    EXPECT_EQ(
        EngineError(Internal{"x", "panic"}).text(),
        "internal error in `x`: panic (the document was left as it was before; please report this bug)");
    EXPECT_EQ(EngineError(Message{""}).text(), "");
}

}  // namespace
}  // namespace brendosta::engine
