#pragma once
// Binding layer properties to variables: which variable a row shows, the one pending picker request of
// the interface (kept in widget memory, a new one replacing the old), which variables the picker offers
// for it, and the command a pick or a detach becomes. No drawing here; the drawing file lays it out.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/library/library_cache.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/proto_picks.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

using model::NodeId;

// The type a request asks for: the model's type numbers, or any.
enum class VariableTypeFilter : std::uint8_t { color = 0, number = 1, string = 2, boolean = 3, any = 255 };

// Bind a variable to a property of layers.
struct LayersTarget {
    std::vector<NodeId> ids;
    std::string field;
    bool operator==(const LayersTarget&) const = default;
};
// Make a variable's value in one mode an alias of another variable.
struct VariableAliasTarget {
    std::string variable;
    std::string mode;
    bool operator==(const VariableAliasTarget&) const = default;
};
// Bind a variable to a field of a shared style.
struct StyleFieldTarget {
    std::string style;
    std::string field;
    bool operator==(const StyleFieldTarget&) const = default;
};
// A prototype action's variable: a set-variable's own, or a side of a builder condition.
using PickerTarget = std::variant<LayersTarget, VariableAliasTarget, StyleFieldTarget, PickRequest>;

struct VariablePickerRequest {
    PickerTarget target;
    VariableTypeFilter type_filter = VariableTypeFilter::any;
    ui_support::Point anchor;  // the picker opens 4 points below it
    bool operator==(const VariablePickerRequest&) const = default;
};

struct PickedVariable {
    std::string variable;                // a local variable's id, or a published variable's id
    std::optional<std::string> library;  // the library's key; none for a local variable
    bool operator==(const PickedVariable&) const = default;
};

inline constexpr std::string_view kPickerRequestKey = "variable_picker";
inline constexpr std::string_view kPickerQueryKey = "variable_picker_query";

// The name of the variable bound to `field` on every layer (by id, else by name); none when a layer is
// missing or unbound, two layers hold different references, or the reference names no variable.
std::optional<std::string> shared_bound_variable(const model::Document& doc, std::span<const NodeId> ids,
                                                 std::string_view field);

// The type a binding field takes: colours for paint, stop and effect colours, booleans for visibility,
// strings for text content, numbers for the rest.
VariableTypeFilter field_type_filter(std::string_view field);

// The requests: each replaces the pending one (one picker for the whole interface).
void request_variable_picker(ui_support::WidgetMemory& memory, std::span<const NodeId> ids,
                             std::string_view field, VariableTypeFilter type, ui_support::Point anchor);
void request_variable_alias_picker(ui_support::WidgetMemory& memory, std::string_view variable,
                                   std::string_view mode, VariableTypeFilter type, ui_support::Point anchor);
void request_style_field_picker(ui_support::WidgetMemory& memory, std::string_view style,
                                std::string_view field, VariableTypeFilter type, ui_support::Point anchor);
void request_proto_variable_picker(ui_support::WidgetMemory& memory, const PickRequest& pick,
                                   VariableTypeFilter type, ui_support::Point anchor);
std::optional<VariablePickerRequest> variable_picker_request_get(const ui_support::WidgetMemory& memory);
// Removes the request and the search text, so the next opening starts empty.
void variable_picker_close(ui_support::WidgetMemory& memory);

// Detach: one `variable.bind` with a null variable for every layer; open: a picker request at the anchor.
void run_variable_bind(AppState& app, ui_support::WidgetMemory& memory, std::span<const NodeId> ids,
                       std::string_view field, VariableTypeFilter type, const VariableAction& action);
// `variable.bind` for a local variable, `library.bindVariable` for a library one.
void bind_picked_variable(AppState& app, std::span<const NodeId> ids, std::string_view field,
                          const PickedVariable& picked);

// A team library the document links that the session has loaded, under its key (the link's id).
struct LoadedLibrary {
    std::string key;
    std::string name;  // the link's name, else the key
    engine::SharedLibrary library;
};
// The document's links whose libraries sit in the cache, in link order (nothing is read from disk).
std::vector<LoadedLibrary> loaded_libraries(const engine::LibraryCache& cache, const model::Document& doc);

// A row of the "Variable modes" section.
struct VariableModeRow {
    model::Collection collection;                   // the local linked copy where there is one
    std::optional<std::string> library;             // the library's key
    std::string library_name;                       // empty for a local collection
    std::optional<std::string> library_collection;  // the collection's id inside the library
    std::optional<std::string> local_id;            // the id of its local copy
    bool operator==(const VariableModeRow&) const = default;
};
// Local collections of two or more modes (not linked copies) in document order, then the libraries'
// published ones, then imported records not listed yet.
std::vector<VariableModeRow> variable_mode_rows(const model::Document& doc,
                                                std::span<const LoadedLibrary> libraries);

// What every candidate is tested against, fixed for one request.
struct PickerFilter {
    VariableTypeFilter type = VariableTypeFilter::any;
    std::optional<std::string> field;
    bool local_only = false;
    std::string search;  // trimmed and lower-cased
    std::optional<std::string> scope;
    std::optional<model::Variable> aliased;  // the variable that will alias the chosen one
};
PickerFilter picker_filter_for(const VariablePickerRequest& request, const model::Document& doc,
                               std::string_view query);
// Whether the candidate is offered; `library` is null for the document's own variables.
bool variable_picker_filter(const PickerFilter& filter, const model::Document& doc,
                            const model::PublishedLibrary* library, const model::Variable& candidate);

struct PickerGroup {
    model::Collection collection;
    std::optional<std::string> library;  // key
    std::string library_name;
    std::vector<model::Variable> variables;
};
// The local collections (linked copies left out), then each library's published collections, each with
// the variables that pass; empty groups dropped.
std::vector<PickerGroup> variable_picker_groups(const model::Document& doc,
                                                std::span<const LoadedLibrary> libraries,
                                                const PickerFilter& filter);
// "library · collection" for a library group, the collection's name for a local one.
std::string picker_group_title(const PickerGroup& group);
// The text shown instead of an empty list: "fit here" when variables of the type exist (linked copies
// not counted), else "yet". Translated.
std::string variable_picker_empty_text(const model::Document& doc, std::span<const LoadedLibrary> libraries,
                                       VariableTypeFilter type);
// The command of the request's target for the pick.
void apply_variable_pick(AppState& app, const VariablePickerRequest& request, const PickedVariable& picked);

}  // namespace brendosta::ui
