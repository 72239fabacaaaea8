#pragma once
// The nesting limit of the exporters: the first visible layer too deep below one of the exported
// layers, found before any writer runs.

#include <cstddef>
#include <optional>
#include <span>

#include "model/document.h"

namespace brendosta::model {

inline constexpr std::size_t kMaxExportDepth = 256;

// (root, layer): the first visible layer more than kMaxExportDepth levels below a root (the root is at
// level 0), depth first from each root in order; hidden and missing layers are neither reported nor
// descended.
struct DeepLayer {
    NodeId root = 0;
    NodeId layer = 0;
    bool operator==(const DeepLayer&) const = default;
};
std::optional<DeepLayer> check_export_depth(const Document& doc, std::span<const NodeId> roots);

}  // namespace brendosta::model
