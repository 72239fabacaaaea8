// Look-up and collection steps shared by commands.

#include <gtest/gtest.h>

#include "engine/support/lookup_steps.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

model::Action mode_action(const char* mode) {
    return model::Action{model::SetVariableMode{"C", mode}};
}
// Builds one conditional block for each inner list. An empty list still becomes a block, which
// lets a test place an action in a later branch.
model::Action conditional(std::vector<std::vector<model::Action>> blocks) {
    model::Conditional c;
    for (auto& b : blocks) {
        model::ConditionalBlock block;
        block.actions = std::move(b);
        c.blocks.push_back(std::move(block));
    }
    return model::Action{std::move(c)};
}

TEST(LookupSteps, ImagePaintFilters) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Rectangle{}, "a", 0, 0, 1, 1);
    model::ImagePaint img;
    img.filters.contrast = 0.5f;
    model::Node* n = model::node_mut(doc, a);
    n->fills = {model::paint_solid({1, 0, 0, 1}), model::Paint{img}};
    // The first id has no layer and must be skipped without ending the search.
    const NodeId ids[] = {999, a};
    // Without an index the first image paint is used, here the second fill. With an index only
    // that paint is considered.
    EXPECT_EQ(image_paint_filters(doc, ids, false, std::nullopt)->contrast, 0.5f);
    EXPECT_FALSE(image_paint_filters(doc, ids, false, 0));  // the paint there is solid
    EXPECT_TRUE(image_paint_filters(doc, ids, false, 1));
    EXPECT_FALSE(image_paint_filters(doc, ids, false, 5));
    // The image is among the fills, so nothing is found when the flag selects the other list.
    EXPECT_FALSE(image_paint_filters(doc, ids, true, std::nullopt));
}

TEST(LookupSteps, ExportNameParts) {
    // Slashes separate the parts, outer blanks are trimmed and closing dots removed.
    EXPECT_EQ(export_name_parts("icons / home."), (std::vector<std::string>{"icons", "home"}));
    EXPECT_EQ(export_name_parts("a//b"), (std::vector<std::string>{"a", "b"}));
    // Parts that are empty after this cleaning are dropped, so the list itself can be empty.
    EXPECT_TRUE(export_name_parts(" .. /...").empty());
    EXPECT_EQ(export_name_parts(". ."), (std::vector<std::string>{". "}));  // dots go after the trim
    EXPECT_EQ(export_name_parts("x ./y"),
              (std::vector<std::string>{"x ", "y"}));  // the blank before the dot stays
    EXPECT_EQ(export_name_parts("a:b*c"), (std::vector<std::string>{"a_b_c"}));
    // The bytes C2 85 encode a single control character, so they become one underscore. Together
    // with the 01 byte and the bar that makes three.
    EXPECT_EQ(file_name_part_clean("q\x01\xC2\x85|"), "q___");
    // A part is cut to 200 bytes.
    EXPECT_EQ(file_name_part_clean(std::string(300, 'z')).size(), 200u);
}

TEST(LookupSteps, LayersAndResources) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId f = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 1, 1);
    NodeId child = *model::add_new_node(doc, f, model::Rectangle{}, "c", 0, 0, 1, 1);
    const NodeId ids[] = {12345, child, f};
    auto names = layer_name_pairs(doc, ids);
    // A missing layer keeps its place with an empty name, so the pairs still line up with the ids
    // given.
    EXPECT_EQ(names[0], (std::pair<std::string, NodeId>{"", 12345}));
    EXPECT_EQ(names[1].first, "c");
    // The order of the ids decides, not the tree: the child is listed before its parent frame and
    // is returned.
    EXPECT_EQ(first_existing_layer(doc, ids), child);
    const NodeId missing[] = {777};
    EXPECT_FALSE(first_existing_layer(doc, missing));

    model::node_mut(doc, f)->dev_resources = {{"https://a", "Docs"}, {"https://b", "Code"}};
    auto res = dev_resource_entries(*model::node_by_id(doc, f));
    ASSERT_EQ(res.size(), 2u);
    // The entry starts with the position in the layer's list, so the second resource has 1. The
    // layer stores the address before the name, and the entry reverses them.
    EXPECT_EQ(res[1], (DevResourceEntry{1, "Code", "https://b", std::nullopt}));
}

TEST(LookupSteps, LibraryUpdateTarget) {
    model::Document doc = model::new_document("D");
    // "Icons" is the name of the first library and the id of the second, so a search that stopped
    // at the first match of either kind would return the wrong one.
    model::libraries_mut(doc).enabled = {{"lib-1", "Icons", "/libs/icons.pelto", 3},
                                         {"Icons", "Other", "/o", 1}};
    EXPECT_EQ(library_update_target(&doc, "Icons")->name, "Other");  // an exact id comes first
    // The path of a library file also identifies it.
    EXPECT_EQ(library_update_target(&doc, "/libs/icons.pelto")->id, "lib-1");
    auto none = library_update_target(&doc, "Nope");
    EXPECT_EQ(none.error().text(), "no enabled library `Nope`");
    // A null document gives its own error type, which callers can tell apart from an unknown
    // library.
    EXPECT_TRUE(library_update_target(nullptr, "x").error().is<NoOpenDocument>());
}

TEST(LookupSteps, AliasesOutside) {
    model::Variable a;
    a.id = "VariableID:1";
    a.values = {{"m1", model::AliasValue{"VariableID:10"}}, {"m2", model::AliasValue{"VariableID:20"}}};
    model::Variable b;
    b.id = "VariableID:2";
    b.values = {{"m1", model::AliasValue{"VariableID:30"}}, {"m2", model::NumberValue{1}}};
    // The last mode of b holds a number, so the search has to go on to m1 to find its alias. Each
    // variable gives at most one alias.
    const model::Variable vars[] = {a, b};
    // From the last mode backwards: a gives its m2 alias, b its m1 alias.
    EXPECT_EQ(variable_alias_outside_map(vars, {}),
              (std::vector<std::string>{"VariableID:20", "VariableID:30"}));
    // A variable whose own id is in the map is skipped entirely, so only the alias of b remains.
    EXPECT_EQ(variable_alias_outside_map(vars, {"VariableID:1"}),
              (std::vector<std::string>{"VariableID:30"}));
    model::Libraries libs;
    // The import record refers to b by its variable id, which leaves only the alias of a.
    libs.variables = {{"lib", "k", "VariableID:2", 1}};
    EXPECT_EQ(variable_alias_outside_imports(vars, libs), (std::vector<std::string>{"VariableID:20"}));
}

TEST(LookupSteps, ModeSettingActionsOfTheDocument) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "a", 0, 0, 1, 1);
    NodeId b = *model::add_new_node(doc, a, model::Frame{}, "b", 0, 0, 1, 1);
    model::Interaction first;
    // The inner conditional has an empty first block, so finding "3" shows that every block is
    // entered and not just the first. Nested actions come out where their conditional stands,
    // before "4".
    first.actions = {mode_action("1"),
                     conditional({{mode_action("2")}, {conditional({{}, {mode_action("3")}})}}),
                     mode_action("4")};
    model::Interaction second;
    second.actions = {mode_action("6")};
    // The child receives its interactions before the parent does, yet "6" comes last, because the
    // result follows the tree from parent to child and not the order of assignment.
    model::node_mut(doc, b)->interactions = {second};
    model::node_mut(doc, a)->interactions = {first};
    std::vector<std::string> modes;
    for (const auto& m : set_variable_mode_actions(doc))
        modes.push_back(m.mode);
    EXPECT_EQ(modes, (std::vector<std::string>{"1", "2", "3", "4", "6"}));
}

}  // namespace
}  // namespace brendosta::engine
