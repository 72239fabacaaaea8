#pragma once
// The two hand-over lists of dev mode: frames and sections marked ready for development, page by page,
// and the layers under a selection that a developer takes away as files (export settings, small vector
// icons, image fills). Both walks are bounded over the whole call and answer what they found at the
// bound.

#include <optional>
#include <span>
#include <vector>

#include "engine/dev/inspect_reports.h"
#include "model/document.h"

namespace brendosta::engine {

enum class DevStatusFilter : std::uint8_t { any, readyForDev, completed };

inline constexpr std::size_t kMaxReadyItems = 500;
inline constexpr std::size_t kMaxReadyVisits = 200000;
inline constexpr std::size_t kMaxAssets = 200;
inline constexpr std::size_t kMaxAssetVisits = 20000;
inline constexpr double kMaxIconSide = 128;

// A section anywhere; a frame, component or component set directly on a page or in a section.
bool can_carry_dev_status(const model::Document& doc, model::NodeId id);
// Every page in order, or only `page` (none when it is no page of the document).
std::vector<ReadyForDevEntry> ready_for_dev_nodes(const model::Document& doc, DevStatusFilter filter,
                                                  std::optional<model::NodeId> page = std::nullopt);

// Solid and gradient paints only, and shapes all the way down (16 levels at most); `vector_shape` is set
// when a path-like shape was met, which plain rectangles and whole ellipses are not.
bool is_icon_layer(const model::Document& doc, model::NodeId id, std::size_t depth, bool& vector_shape);
std::vector<AssetEntry> collect_layer_assets(const model::Document& doc, std::span<const model::NodeId> ids);

// A component's or set's own id, an instance's main component; none for other layers.
std::optional<model::NodeId> main_component_of(const model::Document& doc, model::NodeId id);

}  // namespace brendosta::engine
