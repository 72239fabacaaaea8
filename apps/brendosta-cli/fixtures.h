#pragma once
// Helpers of the benchmark: size labels, extra layers, the layers a measured operation acts on, series
// of moved documents, instance counts, a drag preview step as the editor runs it, and the synthetic
// documents the console benchmarks open.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::cli {

using model::NodeId;

enum class SizeKind { layers, instances };
// "{n} layers" or "{n} inst.".
std::vector<std::string> size_labels(std::span<const std::uint64_t> numbers, SizeKind kind);

// Circles "Circle" of 90 × 90 on a ring of radius 120 around (200, 200), 24 to a turn, indexes
// [first, end); layers that cannot be inserted are skipped.
std::vector<NodeId> add_circle_ring(model::Document& doc, NodeId parent, std::size_t first, std::size_t end);

bool is_rectangle_named_rectangle(const model::Document& doc, NodeId id);
bool is_named_title(const model::Document& doc, NodeId id);
bool is_component(const model::Document& doc, NodeId id);
bool is_frame_like(const model::Document& doc, NodeId id);
std::optional<std::string> layer_name(const model::Document& doc, NodeId id);

// From the layer, for each name in turn, the first child of that name; the layer itself for no names.
std::optional<NodeId> descendant_by_names(const model::Document& doc, NodeId layer,
                                          std::span<const std::string_view> names);
std::vector<NodeId> label_layers(const model::Document& doc, std::span<const NodeId> ids);

std::size_t count_instances_of(const model::Document& doc, NodeId component);
// Layers whose chain of `source` links (at most 32) reaches the component.
std::size_t count_instances_following(const model::Document& doc, NodeId component);

// Of the page's children, the one whose bounds' centre is nearest the point; the earlier child on ties.
std::optional<NodeId> nearest_screen_to_point(const model::Document& doc, NodeId page, geom::Point point);

// Copies of the document, the i-th with the layer moved right by 6 × i, for i in [first, end).
std::vector<std::shared_ptr<const model::Document>> moved_document_series(const model::Document& doc,
                                                                          NodeId layer, std::size_t first,
                                                                          std::size_t end);

// One step of a drag preview on the active tab: the gesture's layers moved by dx from the gesture's
// base document, no undo step.
engine::EngineResult<void> drag_preview_step(engine::Session& session, std::int64_t dx);

// A document of `layers` layers (pages not counted): one page of screens, each a frame of 1440 × 900
// holding a title text, cards (frames with a rectangle and a label text) and icons, the way the
// benchmarks of reading and writing whole documents want a realistic mix of kinds.
model::Document synthetic_document(std::size_t layers);

// The small document of examples/: a cover page with a screen of shapes and text, and a page holding a
// button component with an instance of it on the screen.
model::Document sample_document();

}  // namespace brendosta::cli
