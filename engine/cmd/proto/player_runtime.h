#pragma once
// The steps the presentation player performs on its own copies of the document: setting a variable or a
// mode, choosing a conditional's branch, finding the frame a navigation shows and the instance a variant
// change swaps, giving instances the interactions of their variant, and listing a frame's hotspots. None
// is a command: they change the player's copies only and record no undo step. A reference that finds
// nothing, or a value that does not fit, leaves the document as it is and answers false or none.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/expr.h"
#include "model/prototype.h"

namespace brendosta::engine {

using model::NodeId;

// Section id -> the frame last shown inside it, for the length of one run of the player.
using SectionFrames = std::map<NodeId, NodeId>;

struct Hotspot {
    NodeId id = 0;
    geom::Rect rect;  // page coordinates
    bool operator==(const Hotspot&) const = default;
};

// A conditional inside this many others does nothing.
inline constexpr int kMaxPlayedConditionals = 16;

// setVariable: the expression evaluated in the modes at `layer`, else the literal converted to the
// variable's type, written into every mode. True when the document changed.
bool run_set_variable(model::Document& doc, NodeId layer, std::string_view variable,
                      const json::Json& literal, const std::optional<model::Expr>& expr);
// setVariableMode on the page of the frame on show: the page and its direct children that already chose
// a mode of that collection.
bool run_set_variable_mode(model::Document& doc, NodeId frame, std::string_view collection,
                           std::string_view mode);
// The actions of the first block that holds (an else block always does); empty when none does, or when
// the conditional lies `nesting` >= 16 conditionals deep.
std::vector<model::Action> conditional_branch(const model::Document& doc, NodeId layer,
                                              const std::vector<model::ConditionalBlock>& blocks,
                                              int nesting = 0);
std::optional<NodeId> navigation_frame(const model::Document& doc, NodeId dest,
                                       const SectionFrames& section_frames);
void remember_section_frames(const model::Document& doc, NodeId frame, SectionFrames& section_frames);
std::optional<NodeId> change_to_instance(const model::Document& doc, NodeId layer, NodeId dest);
// Each instance gets its main component's interactions followed by the ones added to the instance itself
// (those equal to no interaction of any variant of its set).
void refresh_instance_interactions(model::Document& doc);
struct InteractionChange {
    NodeId id = 0;
    model::InteractionList interactions;
};
// What one refresh read: the nodes as it found them, the ids its results read beyond each instance's
// own record, and what it wrote. A refresh given the memo of the last one looks only at the nodes
// changed since (all of them when one of those ids changed) and answers as the plain refresh does, on
// the document the last one left or on a new copy of the one it was given.
// A layer whose record differs between two node maps: its record in each (null where missing).
struct ChangedNode {
    NodeId id = 0;
    const model::Node* now = nullptr;
    const model::Node* was = nullptr;
};
struct InstanceInteractionMemo {
    model::NodeMap read;
    std::vector<NodeId> read_ids;  // sorted
    std::vector<InteractionChange> written;
    bool valid = false;
    // The layers the last refresh found changed since the one before (in id order, some perhaps equal
    // in value), with their records in the documents the two were given, valid while those live; none
    // when it looked at every node.
    std::optional<std::vector<ChangedNode>> changed;
};
void refresh_instance_interactions(model::Document& doc, InstanceInteractionMemo& memo);
// The same in two steps, so that a caller holding a shared document copies it only when there is
// something to write: the memo brought up to date with the doc as given, answering its `written`.
const std::vector<InteractionChange>& instance_interaction_changes(const model::Document& doc,
                                                                   InstanceInteractionMemo& memo);
void apply_interaction_changes(model::Document& doc, const std::vector<InteractionChange>& changes);
std::vector<Hotspot> hotspot_rects(const model::Document& doc, NodeId frame);
std::optional<model::VariableValue> value_for_type(model::VariableType type, const json::Json& value);

}  // namespace brendosta::engine
