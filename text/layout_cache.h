#pragma once
// The one entry to laid-out text: a process-wide cache of shared, immutable layouts.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/node.h"
#include "model/text.h"
#include "text/text_layout.h"

namespace brendosta::text {

inline constexpr std::size_t kLayoutBucketEntries = 8;
inline constexpr std::size_t kLayoutCacheEntries = 32768;
// Entry counts alone do not bound memory: one huge text can hold hundreds of megabytes of glyphs.
inline constexpr std::size_t kLayoutCacheBytes = std::size_t{64} << 20;

// Never fails; equal requests share one layout until the cache drops it.
SharedTextLayout layout_text(const model::TextData& text, std::optional<double> width = std::nullopt,
                             std::optional<double> height = std::nullopt);

// The hash that picks a request's bucket (covers the text, base family, style, size, run count and
// constraints; key equality decides within a bucket).
std::uint64_t layout_key_hash(const model::TextData& text, std::optional<double> width,
                              std::optional<double> height);

struct NodeTextLayout {
    SharedTextLayout layout;
    double offset_y = 0;  // vertical-alignment offset of the text in its box
};
// None for a node that is not text. The layouts of the layer's earlier texts are dropped from the cache.
std::optional<NodeTextLayout> layout_node_text(const model::Node& node);

// Texts longer than this whose top alone is drawn are laid out only as far down as is drawn.
inline constexpr std::uint64_t kPartialLayoutChars = 16'384;
// The node's layout as far as node-space y `bottom` and at least two lines past it: the lines above are
// those of the whole layout. A long top-aligned text in a small clipping frame is then not laid out whole
// to draw its first lines. The whole layout where the text is short, not top-aligned, on a path, limited
// to a number of lines, or reaches `bottom` anyway; none for a node that is not text.
std::optional<NodeTextLayout> layout_node_text_down_to(const model::Node& node, double bottom);

struct NaturalSize {
    double width = 0;
    double height = 0;
    bool operator==(const NaturalSize&) const = default;
};
// The natural size of an auto-sized text node; none for other nodes, fixed sizes and texts on a path.
// Like layout_node_text, it drops the layouts of the layer's earlier texts.
std::optional<NaturalSize> measure_text_node(const model::Node& node);

struct LayoutCacheStats {
    std::size_t entries = 0;
    std::size_t bytes = 0;
};
LayoutCacheStats layout_cache_stats();

}  // namespace brendosta::text
