#pragma once
// A boolean-operation layer's outline: its operands folded one by one through the boolean engine, with
// every prefix of the chain cached process-wide, so a change to the last operand costs one engine call.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "render/path_cache.h"

namespace brendosta::render {

// op: 0 union, 1 subtract, 2 intersect, 3 exclude (the document's order); the first operand's is unused.
struct BooleanOperand {
    geom::Path path;
    std::uint8_t op = 0;
};
using BooleanOperands = std::vector<BooleanOperand>;

// Never fails: an engine failure gives the empty path.
geom::Path combine_boolean_operands(const BooleanOperands& operands);

// The engine: (a, b, operand op code) -> result, none on failure.
using BooleanEngine =
    std::function<std::optional<geom::Path>(const geom::Path&, const geom::Path&, std::uint8_t)>;
using BooleanCache = PathCache<BooleanOperands>;

// The same over a given cache and engine (tests count the engine calls and plant failures).
geom::Path combine_boolean_operands_with(const BooleanOperands& operands, BooleanCache& cache,
                                         const BooleanEngine& engine);
// Prefix digests d1..dn of the operands.
std::vector<std::uint64_t> boolean_prefix_digests(const BooleanOperands& operands);

BooleanCache& boolean_result_cache();

}  // namespace brendosta::render
