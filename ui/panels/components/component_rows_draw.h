#pragma once
// The component section's rows drawn through the toolkit: the instance section with its property rows
// and nested instances, the binding rows and the pickers' list bodies. Each draw returns the commands the
// user's action of this frame asks for and which pop-up a field asks to open; the host runs the steps
// and owns the pop-ups.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"
#include "ui/panels/components/component_rows.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

inline constexpr float kTitleRowHeight = 36;
inline constexpr float kComponentRowHeight = 32;
inline constexpr float kNestedTitleHeight = 28;

struct ComponentPopupAsk {
    enum class Kind : std::uint8_t {
        swap_list,
        swap_value,
        variant_value,
        variable_picker,
        binding_menu,
        more_menu
    };
    Kind kind = Kind::swap_list;
    NodeId layer = 0;
    std::string property;  // or the binding field
    ui_support::Rect anchor;
    float width = 0;
    bool operator==(const ComponentPopupAsk&) const = default;
};
struct ComponentRowsOutcome {
    std::vector<UiStep> steps;
    std::optional<ComponentPopupAsk> popup;
};

// A 36-point row with the title in the semibold face at 11 points in the theme's sixth colour.
void section_title_row(ui_support::Ui& ui, std::string_view title);
ComponentRowsOutcome draw_instance_section(ui_support::Ui& ui, const InstanceSection& section);
void draw_instance_properties(ui_support::Ui& ui, const InstanceProperties& properties,
                              ComponentRowsOutcome& out);
void nested_instance_title(ui_support::Ui& ui, std::string_view name);
// The binding section: its divider, title and one row per offered field.
ComponentRowsOutcome draw_binding_section(ui_support::Ui& ui, const BindingSection& section);

// A pop-up body: the entries with their headings; the command of the entry clicked, none for a click
// on the marked entry (the pop-up stays open).
std::optional<Command> draw_swap_list(ui_support::Ui& ui, std::span<const PickerEntry> entries,
                                      NodeId instance);

}  // namespace brendosta::ui
