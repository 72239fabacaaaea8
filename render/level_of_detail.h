#pragma once
// Level of detail at low zoom: whether a tiny layer's whole visible subtree may be drawn as flat
// coverage-weighted rectangles (no image-like paint, no mask, not too deep), and the rectangle fill the
// approximations are painted with.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "geom/geom.h"
#include "model/colour.h"
#include "model/document.h"
#include "model/node.h"
#include "render/pixmap.h"

namespace brendosta::render {

struct DrawCaches;

// Subtrees deeper than this below the asked layer are never simple.
inline constexpr std::uint64_t kMaxSimplicityDepth = 64;

struct SimplicityVerdict {
    bool simple = false;
    // Levels of visible descendants looked at; none when the check ran into the depth limit below.
    std::optional<std::uint64_t> height;
    bool operator==(const SimplicityVerdict&) const = default;
};

// Verdicts of layers with children whose height is known, for one render pass.
using SimplicityCache = std::unordered_map<model::NodeId, std::pair<bool, std::uint64_t>>;

// `depth`: how far below the layer first asked this one is. With caches, children are looked up through
// the pass's memo and verdicts are kept in its simplicity cache.
SimplicityVerdict subtree_simplicity(const model::Document& doc, const model::Node& node, std::uint64_t depth,
                                     DrawCaches* caches);

// Blends an opaque pixel of the colour over the rectangle (pixels, fractional edges) by the covered
// fraction of each pixel times `colour.a`.
void fill_rect_coverage(Pixmap& pixmap, const geom::Rect& rect, const model::Color& colour);

}  // namespace brendosta::render
