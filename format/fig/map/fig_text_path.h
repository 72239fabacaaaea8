#pragma once
// Text set along a path: the layer's vector network ordered into one open path or one simple cycle that
// runs in the start segment's direction, scaled to the layer, with the fraction of its length where the
// text begins. Any defect is one reason text; the text then imports off its path.

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "format/fig/map/fig_values.h"
#include "format/fig/vector_network_blob.h"
#include "json/json_type.h"
#include "model/text.h"

namespace brendosta::format::fig {

// The style id that marks the segment the text starts on.
inline constexpr std::uint32_t kFigTextPathStartMarker = 0x1FFFFFF;

std::vector<std::size_t> fig_text_path_start_markers(const std::vector<FigSegment>& segments);
// Every vertex coordinate on the axis, then the start and end tangent components of every segment.
std::vector<double> fig_network_xs(const FigVectorNetwork& network);
std::vector<double> fig_network_ys(const FigVectorNetwork& network);

tl::expected<model::TextPath, std::string> read_fig_text_path(const FigVectorNetwork& network, double scale_x,
                                                              double scale_y, double t, bool forward);

struct FigMapContext;

// Writes `_figTextPath` into a text layer's object when its path holds together, else one note.
void map_fig_text_path(FigMapContext& ctx, brendosta::json::Json& obj, const LayerStack& stack);

}  // namespace brendosta::format::fig
