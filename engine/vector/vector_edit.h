#pragma once
// The routines every command and tool of vector edit mode shares: reading and leaving the mode, the tool
// switch, the lenient index readers, the points a command acts on, page and local coordinates of an
// edited layer, rebasing a network after an edit, and entering the mode on shapes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "engine/tool_state.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {

// "command `vector` is not available right now: not in vector edit mode".
EngineError not_in_vector_edit_error();
// Errors: "no open document", not in the mode.
EngineResult<VectorEditState> current_vector_edit(const Session& s);
// The active tab's state for changing in place; the same errors.
EngineResult<VectorEditState*> vector_edit_mut(Session& s);
// Nothing selected: no vertices, segments, handles or regions, in the edited layer or the others.
void clear_vector_selection(VectorEditState& st);
// The canvas tools' transient state back at rest.
void reset_canvas_tool_state(Session& s);
EngineResult<void> end_vector_edit(Session& s);
EngineResult<void> set_vector_tool(Session& s, VectorTool tool);
// Enter and Escape: ends the pen's open path, or else the mode.
EngineResult<void> escape_vector_edit(Session& s);

// Indexes below this are taken from lists; others are skipped.
inline constexpr double kMaxIndexParam = 1e9;
inline constexpr std::size_t kMaxHandleParams = 100000;
// Entries that read as numbers 0 <= n < 1e9, truncated; others skipped. None unless an array.
std::optional<std::vector<std::uint64_t>> index_list_param(const json::Json& params, std::string_view key);
// `handles`: [[segment, start (a JSON boolean)], ...], at most 100,000.
std::optional<std::vector<model::HandleRef>> handle_list_param(const json::Json& params);
// A required index: "`{}` must be a number", "`{}` out of range".
EngineResult<std::uint64_t> required_index_param(std::string_view command, const json::Json& params,
                                                 std::string_view key);

struct EditedPoints {
    NodeId layer = 0;
    std::vector<std::uint64_t> vertices;
    bool operator==(const EditedPoints&) const = default;
};
// `vertices` for the active layer, else every edited layer's selection (with the ends of its selected
// segments when asked); layers with nothing to act on are left out.
EngineResult<std::vector<EditedPoints>> edited_points(const Session& s, const json::Json& params,
                                                      bool with_segment_ends);
std::vector<std::uint64_t> state_points_with_segment_ends(const model::VectorNetwork& network,
                                                          const VectorEditState& state);
// The top-left of the active layer's selected points in its parent's coordinates.
std::optional<geom::Point> selected_points_top_left(const model::Document& doc, const VectorEditState& state);

const model::VectorNetwork* vector_network_of(const model::Document& doc, NodeId layer);
// "not a vector" for a missing layer or one of another kind.
EngineResult<model::VectorNetwork*> vector_network_mut(model::Document& doc, NodeId layer);
// Moves the network so that its bounds start at (0, 0), the layer's transform making up for it, and sets
// the layer's size to the bounds.
EngineResult<void> rebase_vector_network(model::Document& doc, NodeId layer);

// Page offsets through the inverse of the linear part (not finite for a singular transform).
geom::Vec2 page_delta_to_local(const geom::Affine& page, geom::Vec2 d);
geom::Point page_point_to_local(const geom::Affine& page, geom::Point p);
// |det| ≤ 1e-12 or not finite.
bool transform_degenerate(const geom::Affine& m);

// Shapes and boolean layers become vector layers of the same outline, in place.
EngineResult<void> convert_to_vector(model::Document& doc, NodeId layer);
std::optional<std::vector<NodeId>> all_editable_as_vectors(const model::Document& doc,
                                                           std::span<const NodeId> ids);
inline constexpr std::size_t kMaxVectorEditLayers = 500;
// Enters the mode on the usable layers among the first 500 ids, converting shapes (one "Edit vector"
// undo step when anything was converted).
EngineResult<void> begin_vector_edit(Session& s, std::span<const NodeId> ids);

// `vector.join` and `vector.smoothJoin` in vector edit mode; none when the tab is not in the mode.
std::optional<CommandResult> join_in_vector_edit(Session& s, bool smooth);

}  // namespace brendosta::engine
