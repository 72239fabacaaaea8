#pragma once
// What the component section shows for one selected layer and what its rows send: the instance section
// (main component row, exposure, nested instances), the instance's property values, a main component's
// property definitions, the slot and binding rows, the pickers' lists and the two property menus. Built
// from the document every frame; every change is one command. The drawing lives in component_rows_draw.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr std::uint32_t kComponentColour = 0x9747FFFF;  // RGBA

// The document's components and component sets with their names, in the order the section lists them.
struct ComponentChoice {
    NodeId id = 0;
    std::string name;
    bool operator==(const ComponentChoice&) const = default;
};
// Every component and component set, pages in order, each page's layers in document order.
std::vector<ComponentChoice> component_choices(const model::Document& doc);

// ---- Instance values

enum class PropKind : std::uint8_t { boolean, text, instance_swap, variant, slot };
PropKind prop_kind(const model::PropDef& def);

// One property row of an instance: the definition's name and kind and what the row shows.
struct InstancePropertyRow {
    std::string name;
    PropKind kind = PropKind::boolean;
    json::Json value;  // stored, else the definition's default
    bool checked = false;
    std::string text;
    std::optional<NodeId> component;  // the instance swap value, when it names an existing layer
    std::string swap_label;           // its name, or "None"
    std::vector<NodeId> preferred;    // existing preferred components of an instance swap
    std::optional<std::string> bound_variable;
    std::optional<NodeId> slot_frame;  // the instance's frame bound to this slot property
};
struct InstanceVariantRow {
    std::string name;
    std::vector<std::string> values;
    std::string current;  // empty when the main's name gives none
    std::optional<std::string> bound_variable;
};
struct InstanceProperties {
    NodeId instance = 0;
    std::vector<InstanceVariantRow> variants;
    std::vector<InstancePropertyRow> rows;  // in byte order of the names
};
// The component id an instance swap value names: a non-negative integer, or a text's digits after its
// last colon.
std::optional<NodeId> swap_value_component(const json::Json& value);
std::string property_binding_field(std::string_view name);
InstanceProperties instance_properties(const model::Document& doc, NodeId instance);

Command set_instance_property(NodeId instance, std::string_view name, json::Json value);
// A text commit runs only when the text changed.
std::optional<Command> commit_instance_text(const InstancePropertyRow& row, NodeId instance,
                                            std::string_view committed);

// ---- The instance section

struct NestedInstanceRows {
    NodeId id = 0;
    std::string name;
    InstanceProperties properties;
};
struct InstanceSection {
    NodeId instance = 0;
    NodeId main = 0;
    bool main_missing = false;
    std::optional<NodeId> set;  // the main component's set
    std::string shown_name;     // the set's name for a variant, "Main component deleted" when missing
    std::string description;
    bool nested = false;
    std::string title;  // "Instance" or "Nested instance"
    bool show_exposure = false;
    bool exposed = false;
    InstanceProperties properties;
    std::vector<NestedInstanceRows> exposed_nested;  // only for an instance that is not nested
};
// None unless the layer is an instance.
std::optional<InstanceSection> instance_section(const model::Document& doc, NodeId layer);

// The select field's width and its pop-up's, for the row's remaining width.
float main_component_field_width(float remaining);
float swap_popup_width(float field_width);
Command main_component_button_command(const InstanceSection& s);
Command expose_instance_command(const InstanceSection& s);

// ---- Property definitions of a main component or set

struct DefinitionRow {
    std::string name;
    PropKind kind = PropKind::boolean;
    bool checked = false;     // a boolean's default
    std::string text;         // a text's default
    NodeId swap_default = 0;  // an instance swap's default component
    std::string swap_label;   // the default component's name, "Missing" when it is gone
    std::vector<NodeId> preferred;
};
struct VariantPropertyRows {
    std::string name;
    std::vector<std::string> values;
};
struct DefinitionsModel {
    NodeId owner = 0;  // the set for a set or a variant
    bool is_set = false;
    std::vector<VariantPropertyRows> variants;
    std::vector<DefinitionRow> rows;  // variants left out, in byte order of the names
};
std::optional<DefinitionsModel> property_definitions(const model::Document& doc, NodeId layer);

// A property's values split into rows of three.
std::vector<std::vector<std::string>> variant_value_rows(const std::vector<std::string>& values);
// "Value n" for the first n from (count + 1) whose name is not taken.
std::string next_variant_value(const std::vector<std::string>& values);
Command rename_property_command(NodeId owner, std::string_view name, std::string_view new_name);
// The default a definition row sets: a boolean flipped, a committed text (none when unchanged), another
// default component.
Command flip_default_command(NodeId owner, const DefinitionRow& row);
std::optional<Command> text_default_command(NodeId owner, const DefinitionRow& row,
                                            std::string_view committed);
Command swap_default_command(NodeId owner, std::string_view name, NodeId component);
Command delete_property_command(NodeId owner, std::string_view name);
std::optional<Command> rename_variant_value_command(NodeId owner, std::string_view property,
                                                    std::string_view value, std::string_view committed);
Command add_variant_value_command(NodeId owner, const VariantPropertyRows& property);
Command add_variant_command(NodeId owner);
// "{n} preferred components" in the plural form for n, "No preferred components" for none.
std::string preferred_components_label(std::size_t n);

// ---- Slot and binding rows

struct BindingRow {
    std::string field;  // visible, characters, slot, mainComponent
    std::string label;
    std::string type;  // the property type the field takes
    std::optional<std::string> bound;
    std::vector<std::string> candidates;  // byte order
};
struct BindingSection {
    NodeId layer = 0;
    NodeId component = 0;  // the nearest enclosing main component
    std::vector<BindingRow> rows;
};
// None for components, sets, layers inside an instance and layers outside any main component.
std::optional<BindingSection> binding_section(const model::Document& doc, NodeId layer);

// ---- Pickers

struct PickerEntry {
    std::optional<std::string> heading;  // drawn above the entry
    NodeId id = 0;
    std::string label;  // "✓ " before the name of a marked entry
    bool marked = false;
};
std::vector<PickerEntry> swap_list(std::span<const ComponentChoice> choices, const model::Document& doc,
                                   std::optional<NodeId> set, NodeId main);
// None for the marked entry: it leaves the pop-up open.
std::optional<Command> swap_choice(const PickerEntry& entry, NodeId instance);
std::vector<PickerEntry> preferred_list(std::span<const ComponentChoice> choices, NodeId owner,
                                        std::optional<NodeId> leave_out, std::span<const NodeId> preferred);
Command toggle_preferred(NodeId owner, std::string_view name, std::span<const NodeId> preferred,
                         NodeId choice);
// Candidates that are neither the slot frame nor one of its ancestors.
std::vector<PickerEntry> slot_insert_list(std::span<const ComponentChoice> candidates,
                                          const model::Document& doc, NodeId slot);
Command slot_insert_command(NodeId slot, NodeId component);

// ---- Property menus

struct MenuChoice {
    std::string label;
    std::optional<Command> command;  // none: a label that cannot be chosen
};
std::vector<MenuChoice> add_property_menu(NodeId component, std::string_view proposed_name,
                                          std::span<const NodeId> components,
                                          std::optional<NodeId> pass_over);
struct SlotMenu {
    std::vector<MenuChoice> preferred;  // under "Preferred"; empty: no such section
    std::vector<MenuChoice> all;        // under "All components"
    Command select;
    std::optional<Command> reset;  // only when the slot has content
};
SlotMenu slot_menu(const model::Document& doc, NodeId slot, std::span<const NodeId> preferred,
                   std::span<const ComponentChoice> all_components, bool has_content);

}  // namespace brendosta::ui
