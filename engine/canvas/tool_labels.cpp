#include "engine/canvas/tool_labels.h"

#include <array>

#include "engine/keys/key_bindings.h"

namespace brendosta::engine {

namespace {

struct ToolRow {
    std::string_view command;
    std::string_view label;
};
constexpr std::array<ToolRow, 18> kToolRows = {{
    {"tool.move", "Move"},
    {"tool.scale", "Scale"},
    {"tool.hand", "Hand tool"},
    {"tool.frame", "Frame"},
    {"tool.section", "Section"},
    {"tool.slice", "Slice"},
    {"tool.rectangle", "Rectangle"},
    {"tool.line", "Line"},
    {"tool.arrow", "Arrow"},
    {"tool.ellipse", "Ellipse"},
    {"tool.polygon", "Polygon"},
    {"tool.star", "Star"},
    {"tool.pen", "Pen"},
    {"tool.pencil", "Pencil"},
    {"tool.text", "Text"},
    {"tool.comment", "Comment"},
    {"edit.pickColor", "Pick color"},
    {"tool.shapeBuilder", "Shape builder"},
}};
static_assert(kToolRows.size() == kToolNames.size());

const ToolRow& row(Tool tool) {
    return kToolRows[static_cast<std::size_t>(tool)];
}

}  // namespace

std::string_view tool_label(Tool tool) {
    return row(tool).label;
}

std::string_view tool_command(Tool tool) {
    return row(tool).command;
}

std::string_view tool_shortcut(Tool tool) {
    const std::string_view command = tool_command(tool);
    for (const KeyBinding& b : default_key_bindings()) {
        if (b.id != command) continue;
        if (!b.other_chords.empty()) return b.other_chords.front();
        return b.chords.empty() ? std::string_view() : b.chords.front();
    }
    return {};
}

}  // namespace brendosta::engine
