#pragma once
// Value trees of engine reports that embed no document record of their own: the branch review that
// `branch.review` returns (with the state names `branch.list` uses too), the layer and property change
// records inside it, and the canvas handle records of the tool report. Only writers: none of these is
// read back. Objects keep the value tree's key order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json_fwd.h"

#include "geom/geom.h"
#include "json/tree_access.h"
#include "model/json/frame.h"
#include "model/prop_value.h"

namespace brendosta::model::json {

using NodeId = std::uint64_t;

// --- Branch review -----------------------------------------------------------------------------------

enum class BranchState : std::uint8_t { active, merged, archived };
enum class ChangeKind : std::uint8_t { added, removed, changed };
enum class ConflictSide : std::uint8_t { branch, main };
inline constexpr std::array<std::string_view, 3> kChangeKindNames = {"added", "removed", "changed"};
inline constexpr std::array<std::string_view, 2> kConflictSideNames = {"branch", "main"};

// One property of a changed layer: where the panel shows it, its name, the two values and a summary.
struct PropertyChange {
    std::string section;
    std::string property;
    PropValue before;
    PropValue after;
    std::string text;
    bool operator==(const PropertyChange&) const = default;
};

struct LayerChange {
    NodeId id = 0;
    std::string name;
    std::string type;  // the layer kind's tag
    ChangeKind change = ChangeKind::changed;
    std::uint64_t depth = 0;   // below its page
    std::uint64_t layers = 0;  // layers in its subtree
    std::vector<PropertyChange> properties;
    bool operator==(const LayerChange&) const = default;
};

// A document-level entry (style, comment, collection, variable) added, removed or changed.
struct DocumentChange {
    std::string what;
    ChangeKind change = ChangeKind::changed;
    bool operator==(const DocumentChange&) const = default;
};

struct ChangeSummary {
    std::vector<LayerChange> layers;
    std::vector<DocumentChange> document;
    bool truncated = false;
    bool operator==(const ChangeSummary&) const = default;
};

// The same property changed on both sides, or a layer deleted on one side and edited on the other.
struct BranchConflict {
    std::string key;           // the key `resolutions` answers it under
    std::optional<NodeId> id;  // none for a document-level item
    std::string name;
    std::string property;
    std::string branch;  // each side's value as text
    std::string main;
    std::optional<ConflictSide> deleted_by;
    bool operator==(const BranchConflict&) const = default;
};

struct BranchReview {
    std::string id;
    std::string name;
    BranchState state = BranchState::active;
    ChangeSummary branch;
    ChangeSummary main;
    std::vector<BranchConflict> conflicts;
    bool operator==(const BranchReview&) const = default;
};

Json branch_state_to_value(BranchState s);
Json change_kind_to_value(ChangeKind k);
// {section, property, before, after, text}
Json property_change_to_value(const PropertyChange& c);
// {id, name, type, change, depth, layers, properties}; `properties` left out when empty.
Json layer_change_to_value(const LayerChange& c);
Json document_change_to_value(const DocumentChange& c);
Json change_summary_to_value(const ChangeSummary& s);
// `id` and `deletedBy` left out (not null) when absent.
Json branch_conflict_to_value(const BranchConflict& c);
Json branch_record_to_value(const BranchReview& r);

// --- Canvas handles ----------------------------------------------------------------------------------

enum class ArcHandleKind : std::uint8_t { sweep, start, ratio };
inline constexpr std::array<std::string_view, 3> kArcHandleKindNames = {"sweep", "start", "ratio"};

struct ArcHandles {
    NodeId id = 0;  // the ellipse
    geom::Point sweep;
    std::optional<geom::Point> start;  // none when the tool does not offer it
    std::optional<geom::Point> ratio;
    bool operator==(const ArcHandles&) const = default;
};

// The arc handle being dragged with the value label shown beside it.
struct ArcHandleLabel {
    ArcHandleKind handle = ArcHandleKind::sweep;
    std::string label;
    geom::Point at;
    bool operator==(const ArcHandleLabel&) const = default;
};

struct RadiusHandle {
    std::uint32_t corner = 0;
    bool operator==(const RadiusHandle&) const = default;
};
struct RatioHandle {
    bool operator==(const RatioHandle&) const = default;
};
using HandleTarget = std::variant<RadiusHandle, RatioHandle>;

struct ShapeHandle {
    HandleTarget handle;
    geom::Point at;
    bool operator==(const ShapeHandle&) const = default;
};

struct ShapeHandleLabel {
    HandleTarget handle;
    double value = 0;
    geom::Point at;
    bool operator==(const ShapeHandleLabel&) const = default;
};

// [x, y]; a coordinate that is not finite is null.
Json point_to_value(geom::Point p);
Json arc_handle_kind_to_value(ArcHandleKind k);
// All four keys always; `start` and `ratio` null when not offered.
Json arc_handles_to_value(const ArcHandles& h);
Json arc_handle_label_to_value(const ArcHandleLabel& l);
// {"kind":"radius","corner":n} or {"kind":"ratio"}.
Json handle_target_to_value(const HandleTarget& t);
// {"handle", "at"}, an element of the report's "shapeHandles".
Json shape_handle_to_value(const ShapeHandle& h);
// `value` null when not finite.
Json shape_handle_label_to_value(const ShapeHandleLabel& l);

}  // namespace brendosta::model::json
