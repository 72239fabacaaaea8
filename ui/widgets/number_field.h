#pragma once
// The number field of every property row: a label to scrub on, the value to click and type into (with
// arithmetic and relative operators), Up and Down to nudge, and for bindable properties the "Apply
// variable" button. It returns what changed; the caller issues the commands.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "ui-support/ui.h"
#include "ui/icons/icons.h"
#include "ui/widgets/number_entry.h"

namespace brendosta::ui {

struct LabelText {
    std::string text;
};
struct LabelIcon {
    Icon icon;
    std::string name;
};
struct LabelNone {};
struct LabelNameOnly {
    std::string name;
};
using FieldLabel = std::variant<LabelText, LabelIcon, LabelNone, LabelNameOnly>;

struct NotBindable {};
struct BoundVariable {
    std::string name;
};
struct Bindable {};
using VariableBinding = std::variant<NotBindable, BoundVariable, Bindable>;

struct FieldSet {
    double value = 0;
    bool from_drag = false;
    bool drag_finished = false;
    bool operator==(const FieldSet&) const = default;
};
struct FieldRelative {
    EntryOperation operation = EntryOperation::add;
    double operand = 0;
    bool operator==(const FieldRelative&) const = default;
};
struct FieldNone {
    bool operator==(const FieldNone&) const = default;
};
using FieldChange = std::variant<FieldSet, FieldRelative, FieldNone>;

struct VariableActionNone {};
struct OpenVariablePicker {
    ui_support::Point anchor;
};
struct DetachVariable {};
using VariableAction = std::variant<VariableActionNone, OpenVariablePicker, DetachVariable>;

struct NumberFieldOutput {
    FieldChange change = FieldNone{};
    VariableAction variable = VariableActionNone{};
};

// 12 → "12", 12.345 → "12.35", 2.999999999 → "3"; non-finite → "".
std::string format_field_number(double v);
// The label column of a text label: max(min(text width + 12, field width − 32), 24).
float label_column_width(float text_width, float field_width);
// What a screen reader hears for a label: "W" is "Width", "H" is "Height".
std::string field_accessible_name(const FieldLabel& label);
// The small and big nudge for a field.
std::pair<double, double> nudge_amounts(double step, std::string_view suffix,
                                        std::optional<std::pair<double, double>> stored);
// The value a scrub reaches: start + round(accumulated / q) × q with q the step (a tenth with Alt), then
// six decimals; the start when that is not finite or q is not a positive normal number.
double scrub_value(double start, double accumulated, double step, bool alt);
double scrub_factor(bool alt, bool shift);
// Typed text for the field: `placeholder` none means the field takes "Auto".
FieldChange parse_field_input(std::string_view text, const std::optional<std::string>& placeholder,
                              std::string_view suffix, std::optional<double> value);

void field_nudge_set(ui_support::WidgetMemory& memory, double small, double big);
std::optional<std::pair<double, double>> field_nudge_get(const ui_support::WidgetMemory& memory);

struct NumberFieldArgs {
    FieldLabel label = LabelNone{};
    bool has_value = true;
    double value = 0;
    std::string suffix;
    float width = 80;
    double step = 1;
    VariableBinding binding = NotBindable{};
    std::optional<std::string> placeholder;  // none: the field takes "Auto"
};

NumberFieldOutput number_field(ui_support::Ui& ui, ui_support::WidgetId id, const NumberFieldArgs& args);
NumberFieldOutput number_field_mixed(ui_support::Ui& ui, ui_support::WidgetId id, NumberFieldArgs args);

// A field bound to a variable: its label column, a chip with the last part of the variable's name (after
// its last "/"; the whole name is the hover text) and a detach button. A click on the detach button
// detaches only; a click elsewhere opens the picker at the field's bottom-left corner.
VariableAction variable_chip_field(ui_support::Ui& ui, ui_support::WidgetId id, const FieldLabel& label,
                                   ui_support::Rect rect, std::string_view name);
std::string_view variable_chip_text(std::string_view name);
// "Width" for "W", "Height" for "H", the variable's name for an empty text or no label.
std::string variable_field_accessible_name(const FieldLabel& label, std::string_view variable);

}  // namespace brendosta::ui
