/*
 * Checks the order and reach of the search for mode-setting actions. Small builders wrap actions
 * in conditionals; the first test then collects from a whole document with nested layers, while
 * the second steps a walk over a plain list of interactions. Only the mode strings are compared,
 * so each action carries a different one.
 */
#include <gtest/gtest.h>

#include "engine/layers/mode_actions.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

model::Action mode_action(const char* mode) {
    return model::Action{model::SetVariableMode{"C", mode}};
}

model::Action conditional(std::vector<std::vector<model::Action>> blocks) {
    model::Conditional c;
    for (auto& b : blocks) {
        model::ConditionalBlock block;
        block.actions = std::move(b);
        c.blocks.push_back(std::move(block));
    }
    return model::Action{std::move(c)};
}

TEST(ModeActions, ModeSettingActionsOfTheDocument) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "a", 0, 0, 1, 1);
    NodeId b = *model::add_new_node(doc, a, model::Frame{}, "b", 0, 0, 1, 1);
    model::Interaction first;
    // Actions inside blocks are expected where their conditional stands, so "2" and "3" come
    // before "4". The empty block ahead of "3" adds nothing and must not end the search.
    first.actions = {mode_action("1"),
                     conditional({{mode_action("2")}, {conditional({{}, {mode_action("3")}})}}),
                     mode_action("4")};
    model::Interaction second;
    second.actions = {mode_action("6")};
    // The child's interactions are set before the parent's, yet "6" is expected last: the order
    // follows the layers, a before its child b, not the order of assignment.
    model::node_mut(doc, b)->interactions = {second};
    model::node_mut(doc, a)->interactions = {first};
    std::vector<std::string> modes;
    for (const auto& m : set_variable_mode_actions(doc))
        modes.push_back(m.mode);
    EXPECT_EQ(modes, (std::vector<std::string>{"1", "2", "3", "4", "6"}));
}

// A conditional whose one block holds `inner`, nested `depth` times around it.
model::Action nested(int depth, model::Action inner) {
    // Each turn wraps the previous result once more: depth 0 gives back `inner` itself, depth 2 a
    // conditional holding a conditional holding it.
    for (int i = 0; i < depth; ++i) {
        model::Conditional c;
        model::ConditionalBlock block;
        block.actions = {std::move(inner)};
        c.blocks.push_back(std::move(block));
        inner = model::Action{std::move(c)};
    }
    return inner;
}

TEST(ModeActions, ModeSettingDepth) {
    model::Interaction i;
    // Sixteen conditionals around an action are still searched, seventeen are not. "last" shows
    // that passing over the deeper one does not stop the walk.
    i.actions = {mode_action("top"), nested(16, mode_action("deep16")), nested(17, mode_action("deep17")),
                 mode_action("last")};
    model::Interaction j;
    j.actions = {mode_action("next")};
    const model::Interaction list[] = {i, j};
    ModeSettingActions walk(list);
    std::vector<std::string> got;
    while (const auto* a = walk.next())
        got.push_back(a->mode);
    EXPECT_EQ(got, (std::vector<std::string>{"top", "deep16", "last", "next"}));
    // A finished walk keeps answering null when asked again.
    EXPECT_EQ(walk.next(), nullptr);
}

}  // namespace
}  // namespace brendosta::engine
