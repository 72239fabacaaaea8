/*
 * Answers what a canvas tool is called, which command selects it and which default key it has.
 * Label and command come from one constant table indexed by the Tool value. The shortcut takes the
 * command from that table and searches the default key bindings for it, so a wrong row would give
 * a wrong key as well as a wrong label.
 */
#include "engine/canvas/tool_labels.h"

#include <array>

#include "engine/interface_text.h"
#include "engine/keys/key_bindings.h"

namespace brendosta::engine {

namespace {

// Pairs the id of a command with the text shown for its tool. Both are views, so what they point
// to must outlive the table.
struct ToolRow {
    std::string_view command;
    std::string_view label;
};
// The rows must stand in the order of the Tool values, since the position is the only link between
// them: Tool::move is 0 and reads the first row, and the eyedropper reads row 16. A new tool needs
// its row at the same position as its enumerator.
constexpr std::array<ToolRow, 18> kToolRows = {{
    {"tool.move", interface_text("Move")},
    {"tool.scale", interface_text("Scale")},
    {"tool.hand", interface_text("Hand tool")},
    {"tool.frame", interface_text("Frame")},
    {"tool.section", interface_text("Section")},
    {"tool.slice", interface_text("Slice")},
    {"tool.rectangle", interface_text("Rectangle")},
    {"tool.line", interface_text("Line")},
    {"tool.arrow", interface_text("Arrow")},
    {"tool.ellipse", interface_text("Ellipse")},
    {"tool.polygon", interface_text("Polygon")},
    {"tool.star", interface_text("Star")},
    {"tool.pen", interface_text("Pen")},
    {"tool.pencil", interface_text("Pencil")},
    {"tool.text", interface_text("Text")},
    {"tool.comment", interface_text("Comment")},
    {"edit.pickColor", interface_text("Pick color")},
    {"tool.shapeBuilder", interface_text("Shape builder")},
}};
// Stops the build when a tool is added to the names without a row here, or the other way round. It
// compares counts only, so the order still has to be kept by hand.
static_assert(kToolRows.size() == kToolNames.size());

// Indexes without a range check, so the value must be one of the declared tools.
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

// Goes through the command and not the tool, because the bindings are listed by command id. The
// result is a view and not a copy of the key's text.
std::string_view tool_shortcut(Tool tool) {
    const std::string_view command = tool_command(tool);
    for (const KeyBinding& b : default_key_bindings()) {
        // The first row with this command decides. Even if that row has no keys, the function
        // returns from it and does not look at later ones.
        if (b.id != command) continue;
        if (!b.other_chords.empty()) return b.other_chords.front();
        // Reached only when the row's other list is empty. With the keys \"F\" and \"A\" the
        // answer is \"F\"; a row with no keys gives an empty view.
        return b.chords.empty() ? std::string_view() : b.chords.front();
    }
    // No default binding names the command. Callers see the same empty view as for a row without
    // keys.
    return {};
}

}  // namespace brendosta::engine
