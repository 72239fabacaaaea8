#pragma once
// The mode-setting prototype actions of an interaction list and of a whole document.

#include <span>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// Every `setVariableMode` action of the document: layers depth first from the pages, interactions and
// actions in order, conditional branches opened down to the walk's depth limit.
std::vector<model::SetVariableMode> set_variable_mode_actions(const model::Document& doc);

// The `setVariableMode` actions of an interaction list, in pre-order: conditional branches are opened
// for conditionals down to depth kActionWalkDepth - 1, so actions deeper than kActionWalkDepth are never met.
class ModeSettingActions {
  public:
    explicit ModeSettingActions(std::span<const model::Interaction> interactions);
    // The next action, or null at the end.
    const model::SetVariableMode* next();

  private:
    struct Frame {
        std::span<const model::Action> actions;
        std::size_t next = 0;
        int depth = 0;
    };
    std::span<const model::Interaction> interactions_;
    std::size_t interaction_ = 0;
    std::vector<Frame> stack_;
};

}  // namespace brendosta::engine
