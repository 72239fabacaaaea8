/*
 * Pins down what counts as equal for nodes, actions, interactions, record lists and value trees.
 * The node tests take base_node(), change a copy and compare the two, while the other tests build
 * small values in place. List order matters and the insertion order of map entries does not.
 * Numbers follow IEEE rules without a tolerance, so 0.0 equals -0.0 and a value holding a NaN is
 * unequal even to itself.
 */
#include "model/json/equality.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::model::json {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fields are filled so that the changes below have something to act on. The two children and
// the two effects differ from each other, so swapping them is visible, and the parent is set so
// that both removing it and setting it to 0 are changes.
Node base_node() {
    Node n;
    n.id = 7;
    n.name = "Card";
    n.kind = Rectangle{};
    n.parent = NodeId{1};
    n.children = {3, 4};
    n.width = 10;
    n.height = 20;
    n.effects = {Effect{DropShadow{}}, Effect{LayerBlur{}}};
    *n.plugin_data = {{"a", "1"}, {"b", "2"}};
    *n.overrides = {"fills", "name"};
    return n;
}

Action navigate(NodeId dest) {
    return Action{Navigate{dest}};
}

// Conditional blocks `depth` levels deep whose innermost action navigates to `dest`.
Action nested(int depth, NodeId dest) {
    // Each turn wraps the action so far as the sole action of a one-block conditional. A depth of
    // 0 gives the plain navigate action, and a depth of 6 puts it inside six conditionals.
    Action a = navigate(dest);
    for (int i = 0; i < depth; ++i)
        a = Action{Conditional{{ConditionalBlock{std::nullopt, {a}}}}};
    return a;
}

TEST(Equality, ACopyIsEqualAndEachChangeIsSeen) {
    const Node a = base_node();
    EXPECT_TRUE(node_eq(a, Node(a)));
    // The rows include near misses: a parent of 0 against no parent, a width moved to the next
    // double above 10, and names that differ only in case. A comparison with a tolerance or with
    // case folding would fail here.
    const std::vector<std::pair<const char*, std::function<void(Node&)>>> changes = {
        {"id", [](Node& n) { n.id = 8; }},
        {"parent absent", [](Node& n) { n.parent.reset(); }},
        {"parent 0", [](Node& n) { n.parent = NodeId{0}; }},
        {"children reordered",
         [](Node& n) {
             n.children = {4, 3};
         }},
        {"name case", [](Node& n) { n.name = "card"; }},
        {"width by one ulp", [](Node& n) { n.width = std::nextafter(10.0, 11.0); }},
        {"opacity", [](Node& n) { n.opacity = 0.5f; }},
        {"kind", [](Node& n) { n.kind = Ellipse{}; }},
        {"layout present", [](Node& n) { n.layout.emplace(); }},
        {"effects reordered", [](Node& n) { std::swap(n.effects[0], n.effects[1]); }},
        {"effect hidden", [](Node& n) { n.effects[1].visible = false; }},
        {"plugin data value case", [](Node& n) { (*n.plugin_data)["b"] = "B"; }},
        {"plugin data extra entry", [](Node& n) { (*n.plugin_data)["c"] = "3"; }},
        {"override added", [](Node& n) { n.overrides->insert("opacity"); }},
        {"source", [](Node& n) { n.source = NodeId{2}; }},
        {"dev note", [](Node& n) { n.extras->dev_note = " "; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Some changes write through the handles plugin_data, overrides and extras. They must not
        // reach the original through its copy, or both sides would stay equal and the row would
        // fail.
        Node b = a;
        change(b);
        EXPECT_FALSE(node_eq(a, b));
        // Both directions are needed: a comparison that walked only the first argument's map
        // entries would miss the extra plugin data entry when that argument is the smaller map.
        EXPECT_FALSE(node_eq(b, a));
    }
}

TEST(Equality, FloatsByIeeeEquality) {
    Node a = base_node();
    Node b = a;
    // The two zeros have different bits, so comparing nodes by their bytes would wrongly tell them
    // apart.
    b.width = -0.0;
    a.width = 0.0;
    EXPECT_TRUE(node_eq(a, b));

    // A NaN anywhere makes a node unequal to itself, also through a shared holder.
    for (auto set_nan : std::vector<std::function<void(Node&)>>{
             [](Node& n) { n.width = kNaN; },
             [](Node& n) { n.opacity = std::numeric_limits<float>::quiet_NaN(); },
             [](Node& n) { n.transform.e = kNaN; },
             [](Node& n) { std::get<DropShadow>(n.effects[0].kind).radius = kNaN; },
         }) {
        // Both arguments are the same object, so a shortcut that returned true for equal pointers
        // would fail for each of these NaN fields.
        auto shared = std::make_shared<Node>(base_node());
        set_nan(*shared);
        EXPECT_FALSE(node_eq(*shared, *shared));
        EXPECT_FALSE(node_record_eq(shared, shared));
    }
    // Two null records are equal, and a null one differs from a default node, so null has to be
    // checked before either side is dereferenced.
    EXPECT_TRUE(node_record_eq(nullptr, nullptr));
    EXPECT_FALSE(node_record_eq(std::make_shared<Node>(), nullptr));
}

TEST(Equality, MapsCompareByEntriesNotInsertionOrder) {
    Node a = base_node();
    Node b = base_node();
    b.plugin_data->clear();
    b.plugin_data->emplace("b", "2");
    b.plugin_data->emplace("a", "1");
    EXPECT_TRUE(node_eq(a, b));
}

TEST(Equality, ActionsAndDeepConditionals) {
    // Both actions point at node 5, so the kind of action must be compared as well as its target.
    EXPECT_FALSE(action_list_eq({navigate(5)}, {Action{ChangeTo{5}}}));
    EXPECT_FALSE(action_list_eq({navigate(5), navigate(6)}, {navigate(6), navigate(5)}));
    EXPECT_TRUE(action_list_eq({nested(6, 9)}, {nested(6, 9)}));
    // The lists differ only in the innermost target, 9 against 10, below six conditionals. A
    // comparison that stopped at some shallower depth would call them equal.
    EXPECT_FALSE(action_list_eq({nested(6, 9)}, {nested(6, 10)}));
    Interaction x{.actions = {nested(6, 9)}};
    Interaction y{.actions = {nested(6, 10)}};
    EXPECT_FALSE(interaction_list_eq({x}, {y}));

    // A set-variable value compares as a value tree: 1 is not 1.0.
    Action one{SetVariable{"VariableID:1", PropValue(brendosta::json::Json(1u)), std::nullopt}};
    Action one_float{SetVariable{"VariableID:1", PropValue(brendosta::json::Json(1.0)), std::nullopt}};
    EXPECT_TRUE(action_list_eq({one}, {one}));
    EXPECT_FALSE(action_list_eq({one}, {one_float}));
}

TEST(Equality, ListsOfRecords) {
    EXPECT_TRUE(effect_list_eq({}, {}));
    EXPECT_FALSE(effect_list_eq({Effect{DropShadow{}}}, {}));
    EXPECT_FALSE(effect_list_eq({Effect{DropShadow{}}}, {Effect{InnerShadow{}}}));
    Vertex plain;
    plain.x = 1;
    Vertex mirrored = plain;
    mirrored.mirror = VertexMirroring::angle;
    EXPECT_FALSE(vertex_list_eq({plain}, {mirrored}));
    // The imported component changes a single mapped id, from 20 to 21, with the keys untouched,
    // so the values of the map have to be compared too.
    ImportedComponent c{.library = "L", .key = 1, .root = 2, .ids = {{1, 10}, {2, 20}}};
    ImportedComponent d = c;
    d.ids[2] = 21;
    EXPECT_FALSE(imported_component_list_eq({c}, {d}));
    EXPECT_TRUE(imported_component_list_eq({c}, {c}));
}

TEST(Equality, ValueTrees) {
    using json = brendosta::json::Json;
    auto parse = [](std::string_view text) {
        auto v = ::brendosta::json::json_value_from_text(text);
        EXPECT_TRUE(v.has_value());
        return v ? *v : json();
    };
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // Key order in an object is ignored but array order counts. The integer 1 and the float 1.0
    // differ at any level tried here, and a key holding null is not the same as a missing key.
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
        {"[1,2]", "[2,1]", false},
        {"1", "1.0", false},
        {"-1", "-1", true},
        {"0.0", "-0.0", true},
        {R"("A")", R"("a")", false},
        {"null", "false", false},
        {R"({"a":[{"b":1}]})", R"({"a":[{"b":1}]})", true},
        {R"({"a":[{"b":1}]})", R"({"a":[{"b":1.5}]})", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        EXPECT_EQ(value_tree_eq(parse(c.a), parse(c.b)), c.equal);
        EXPECT_EQ(value_tree_eq(parse(c.b), parse(c.a)), c.equal);
    }
    // JSON text has no way to write a NaN, so this value is built directly instead of going
    // through parse.
    const json nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(value_tree_eq(nan, nan));
}

}  // namespace
}  // namespace brendosta::model::json
