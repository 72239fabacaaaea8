/*
 * Checks the toolbar's label, command and shortcut lookups against the tool names, the command
 * catalogue and the default key bindings, so that a tool added or moved in one table but not in
 * the others is noticed.
 */
#include "engine/canvas/tool_labels.h"

#include <gtest/gtest.h>

#include "engine/catalogue.h"

namespace brendosta::engine {
namespace {

// Walks the tools by index, which ties three things together: the order of the Tool values, the
// order of kToolNames and the order of the label table. A swapped pair of rows would give a
// command that does not match the name at that index.
TEST(ToolLabels, EveryToolHasItsLabelAndCommand) {
    EXPECT_EQ(tool_label(Tool::move), "Move");
    EXPECT_EQ(tool_label(Tool::hand), "Hand tool");
    EXPECT_EQ(tool_label(Tool::eyedropper), "Pick color");
    EXPECT_EQ(tool_label(Tool::shapeBuilder), "Shape builder");
    EXPECT_EQ(tool_command(Tool::eyedropper), "edit.pickColor");
    for (std::size_t i = 0; i < kToolNames.size(); ++i) {
        const Tool tool = static_cast<Tool>(i);
        // The eyedropper's command does not follow the \"tool.\" pattern, so it is checked on its
        // own before and after the loop.
        if (tool == Tool::eyedropper) continue;
        EXPECT_EQ(tool_command(tool), "tool." + std::string(kToolNames[i]));
        EXPECT_NE(catalogue_entry(tool_command(tool)), nullptr) << tool_command(tool);
    }
    EXPECT_NE(catalogue_entry("edit.pickColor"), nullptr);
}

// An empty expected key stands for a tool whose command has no default key, which tool_shortcut
// reports as an empty view and not as an error.
TEST(ToolLabels, ShortcutsComeFromTheDefaultBindings) {
    const std::pair<Tool, std::string_view> cases[] = {
        {Tool::move, "V"},       {Tool::section, "Shift+S"}, {Tool::frame, "F"},  // its first of "F", "A"
        {Tool::eyedropper, "I"},  // the row's other keys win over "I", "Ctrl+C"
        {Tool::polygon, ""},     {Tool::star, ""},
    };
    for (const auto& [tool, key] : cases)
        EXPECT_EQ(tool_shortcut(tool), key) << tool_label(tool);
}

}  // namespace
}  // namespace brendosta::engine
