/*
 * Walks prototype actions with an explicit stack of frames, one frame for each open action list.
 * The document-wide function runs a fresh walker over each layer and copies what it yields. The
 * walker itself hands out pointers into the interaction list it was given, so that list must
 * outlive the walk and stay unchanged.
 */
#include "engine/layers/mode_actions.h"

#include "base/unicode.h"
#include "engine/layers/layer_queries.h"
#include "format/archive_entries.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::NodeId;

std::vector<model::SetVariableMode> set_variable_mode_actions(const model::Document& doc) {
    std::vector<model::SetVariableMode> out;
    for (NodeId id : layers_depth_first(doc)) {
        auto node = model::node_by_id(doc, id);
        ModeSettingActions walk(node->interactions);
        while (const model::SetVariableMode* a = walk.next())
            out.push_back(*a);
    }
    return out;
}

ModeSettingActions::ModeSettingActions(std::span<const model::Interaction> interactions)
    : interactions_(interactions) {}

const model::SetVariableMode* ModeSettingActions::next() {
    while (true) {
        if (stack_.empty()) {
            if (interaction_ >= interactions_.size()) return nullptr;
            // The next interaction is loaded only once the stack has drained, which keeps one
            // interaction's nested actions ahead of the next.
            stack_.push_back({interactions_[interaction_++].actions, 0, 0});
            continue;
        }
        Frame& top = stack_.back();
        if (top.next >= top.actions.size()) {
            stack_.pop_back();
            continue;
        }
        const model::Action& action = top.actions[top.next++];
        // Copied out because the push_back below may reallocate the stack and leave `top`
        // dangling.
        const int depth = top.depth;
        if (const auto* mode = std::get_if<model::SetVariableMode>(&action.kind)) return mode;
        if (const auto* cond = std::get_if<model::Conditional>(&action.kind)) {
            if (depth < model::kActionWalkDepth) {
                // Pushed last block first, so the first block's actions come next.
                for (auto it = cond->blocks.rbegin(); it != cond->blocks.rend(); ++it)
                    stack_.push_back({it->actions, 0, depth + 1});
            }
        }
    }
}

}  // namespace brendosta::engine
