// The boolean commands on a selected boolean layer, on its children and on plain shapes, and the
// operation the design panel shows for a selection.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/vector/boolean_commands.h"

namespace brendosta::engine::testing {
namespace {

using model::BoolOp;

// Two boolean layers that differ in one point the tests need: "Union" carries the default name of
// its operation, while "Shapes" is a name of its own on an exclude.
struct Booleans {
    DocBuilder b;
    NodeId group = b.add(model::BooleanOp{BoolOp::union_}, "Union", 0, 0, 30, 30);
    NodeId a = b.rect("A", 0, 0, 20, 20, group);
    NodeId c = b.rect("C", 10, 10, 20, 20, group);
    NodeId other = b.add(model::BooleanOp{BoolOp::exclude}, "Shapes", 50, 0, 30, 30);
    NodeId d = b.rect("D", 50, 0, 20, 20, other);
};

// A layer is renamed with its operation only while its name is a default one: "Union" becomes
// "Subtract", but "Shapes" stays. Changing the layer also clears the operation stored on its child
// A.
TEST(BooleanCommands, ADefaultNameFollowsTheOperation) {
    Booleans t;
    t.b.node(t.a).bool_op = BoolOp::intersect;
    Session s = t.b.session();
    EXPECT_EQ(run(s, "bool.subtract", Json{{"ids", ids({t.group})}}),
              (Json{{"id", t.group}, {"operation", "subtract"}}));
    EXPECT_EQ(node(s, t.group)->name, "Subtract");
    EXPECT_EQ(std::get<model::BooleanOp>(node(s, t.group)->kind).op, BoolOp::subtract);
    EXPECT_FALSE(node(s, t.a)->bool_op);
    run(s, "bool.intersect", Json{{"ids", ids({t.other})}});
    EXPECT_EQ(node(s, t.other)->name, "Shapes");
    EXPECT_EQ(boolean_layer_name("", BoolOp::exclude), "");
    EXPECT_EQ(boolean_layer_name("Exclude", BoolOp::union_), "Union");
}

// A child keeps its own operation only where it differs from its parent's. Exclude is stored on A,
// under a union, but not on D; setting A back to union clears it again.
TEST(BooleanCommands, ChildrenStoreOnlyWhatTheyDoNotInherit) {
    Booleans t;
    Session s = t.b.session();
    EXPECT_EQ(run(s, "bool.exclude", Json{{"ids", ids({t.a, t.d})}}),
              (Json{{"ids", ids({t.a, t.d})}, {"operation", "exclude"}}));
    EXPECT_EQ(node(s, t.a)->bool_op, BoolOp::exclude);
    EXPECT_FALSE(node(s, t.d)->bool_op);  // its parent is an exclude already
    run(s, "bool.union", Json{{"ids", ids({t.a})}});
    EXPECT_FALSE(node(s, t.a)->bool_op);
}

// The wrapper takes the shapes in their order and drops the operation X had of its own, all in one
// undo step.
TEST(BooleanCommands, PlainShapesAreWrapped) {
    DocBuilder b;
    const NodeId x = b.rect("X", 0, 0);
    const NodeId y = b.rect("Y", 5, 5);
    b.node(x).bool_op = BoolOp::subtract;
    Session s = b.session();
    set_selection(s, {x, y});
    const Json out = run(s, "bool.intersect");
    const NodeId made = out["id"].get<NodeId>();
    const auto n = node(s, made);
    ASSERT_TRUE(model::is_kind<model::BooleanOp>(n->kind));
    EXPECT_EQ(std::get<model::BooleanOp>(n->kind).op, BoolOp::intersect);
    EXPECT_EQ(n->children, (std::vector<NodeId>{x, y}));
    EXPECT_FALSE(node(s, x)->bool_op);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

// A child without an operation shows its parent's, so A reads as union.
TEST(BooleanCommands, SelectedOperation) {
    Booleans t;
    t.b.node(t.c).bool_op = BoolOp::subtract;
    const model::Document& doc = t.b.doc;
    const auto shown = [&](std::vector<NodeId> list) { return selected_boolean_operation(doc, list); };
    EXPECT_EQ(shown({}), std::nullopt);
    EXPECT_EQ(shown({t.other}), BoolOp::exclude);
    EXPECT_EQ(shown({t.a}), BoolOp::union_);
    // A shows union and C shows subtract, and a mixed selection shows nothing.
    EXPECT_EQ(shown({t.a, t.c}), std::nullopt);
    EXPECT_EQ(shown({t.c}), BoolOp::subtract);
    EXPECT_EQ(shown({t.group, t.a}), std::nullopt);  // the group has no boolean parent
    EXPECT_EQ(shown({t.a, 999}), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine::testing
