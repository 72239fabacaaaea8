#pragma once
// A variable picked for a prototype action (a set-variable action, either side of a condition): the
// action it goes to, as the variable picker carries it. The command the choice writes is worked out by
// the prototype panel (ui/panels/prototype/proto_conditions.cpp), which knows the actions.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

// The layers an interaction edit goes to (see interactions_of_selection in the prototype panel), as the
// target carries them.
struct ProtoActionTarget {
    std::vector<std::uint64_t> path;
    NodeId layer = 0;
    std::uint64_t interaction = 0;
    bool operator==(const ProtoActionTarget&) const = default;
};
// The picker's choice for a prototype target.
enum class PickedFor : std::uint8_t { set_variable, condition_left, condition_right };
struct PickRequest {
    PickedFor kind = PickedFor::set_variable;
    std::uint64_t block = 0;
    ProtoActionTarget target;
    bool operator==(const PickRequest&) const = default;
};
// The command the choice writes; none when the target or the variable is gone or of another kind.
std::optional<Command> apply_picked_proto_variable(const model::Document& doc,
                                                   std::span<const NodeId> selection,
                                                   const PickRequest& request, std::string_view chosen);

}  // namespace brendosta::ui
