/*
 * Checks two queries on the operands of a boolean group: which operation to show for one layer,
 * and which operands belong to a selection's group. Both tests build the same union group, whose
 * children differ in operation, visibility and nesting.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/vector/boolean_operands.h"

namespace brendosta::engine::testing {
namespace {

struct BooleanGroup {
    DocBuilder b;
    NodeId group = 0, first = 0, second = 0, same = 0, hidden = 0, frame = 0, nested = 0;
    BooleanGroup() {
        group = b.add(model::BooleanOp{model::BoolOp::union_}, "Union", 0, 0, 100, 100);
        first = b.rect("first", 0, 0, 10, 10, group);
        second = b.rect("second", 0, 0, 10, 10, group);
        same = b.rect("same", 0, 0, 10, 10, group);
        hidden = b.rect("hidden", 0, 0, 10, 10, group);
        frame = b.frame("frame", 0, 0, 50, 50, group);
        nested = b.rect("nested", 0, 0, 10, 10, frame);
        // The two subtracting operands differ only in their place in the group, so the tests can
        // tell the bottom one apart.
        b.node(first).bool_op = model::BoolOp::subtract;
        b.node(second).bool_op = model::BoolOp::subtract;
        b.node(same).bool_op = model::BoolOp::union_;
        b.node(hidden).visible = false;
    }
};

TEST(BooleanOperands, ShownOperationOnlyWhereItHasAnEffect) {
    BooleanGroup g;
    const model::Document& doc = g.b.doc;
    EXPECT_EQ(shown_operand_operation(doc, g.second), model::BoolOp::subtract);
    // The bottom operand has nothing below it to subtract from; the next one's union equals the
    // group's own operation.
    EXPECT_EQ(shown_operand_operation(doc, g.first), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.same), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.frame), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.group), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, 9999), std::nullopt);
}

TEST(BooleanOperands, VisibleOperandsOfTheNearestGroupOnce) {
    BooleanGroup g;
    const std::vector<NodeId> operands = {g.first, g.second, g.same, g.frame};
    // The nested rectangle leads up through its frame to the group, and the hidden operand is left
    // out.
    EXPECT_EQ(boolean_group_operands(g.b.doc, {g.nested}), operands);
    EXPECT_EQ(boolean_group_operands(g.b.doc, {g.first}, g.second), operands);
    EXPECT_TRUE(boolean_group_operands(g.b.doc, {g.group}).empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
