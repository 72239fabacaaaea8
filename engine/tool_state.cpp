/*
 * Finds a tool by its name, ignoring ASCII case.
 */
#include "engine/tool_state.h"

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

std::optional<VectorTool> parse_vector_tool(std::string_view text) {
    for (std::size_t i = 0; i < kVectorToolNames.size(); ++i) {
        // The index becomes the enum value ("pen" is 1), so names and enumerators must share one
        // order.
        if (base::ascii_iequal(text, kVectorToolNames[i])) return static_cast<VectorTool>(i);
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
