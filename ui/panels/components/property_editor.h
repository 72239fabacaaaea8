#pragma once
// What the property editor of a component or component set shows: its variant properties with their
// values and defaults, its other definitions, the name a new property gets, whether variants share a
// combination, and the local components the rows offer (kept while the document is unchanged).

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/widget_memory.h"
#include "ui/panels/components/component_rows.h"

namespace brendosta::ui {

struct PropertyEditorModel {
    DefinitionsModel definitions;  // owner: the set for a set or a variant
    std::string new_name;          // "Property n"
    bool duplicate_combinations = false;
    std::map<std::string, std::string> defaults;  // the default variant's values
    bool empty() const { return definitions.variants.empty() && definitions.rows.empty(); }
};
// None unless the layer is a component or a component set.
std::optional<PropertyEditorModel> property_editor_model(const model::Document& doc, NodeId layer);
// The same, kept between frames and made again only once the document's layers changed or another layer
// is asked for (a set's variant names are parsed for it); null where the model is none.
std::shared_ptr<const PropertyEditorModel> property_editor_model_cached(ui_support::WidgetMemory& memory,
                                                                        const model::Document& doc,
                                                                        NodeId layer);

// "Property n" for the smallest n ≥ 1 not among the names.
std::string new_property_name(std::span<const std::string> existing);
// The default shown for a variant property: its entry in the defaults, else its first value, else "".
std::string variant_default_shown(const std::map<std::string, std::string>& defaults, std::string_view name,
                                  std::span<const std::string> values);
// `component.editProperty {id, name, index}` for a variant property dropped at a new place.
Command move_variant_property_command(NodeId owner, std::string_view name, std::size_t index);

// Sets and components not inside sets, pages in order, each layer before its children; nothing inside
// an instance.
std::vector<ComponentChoice> local_components(const model::Document& doc);
// The same, kept in `memory` while the document's layers and page order are the ones it was made from:
// selecting, hovering or zooming keeps it, an edit, an undo or another document makes it again.
std::shared_ptr<const std::vector<ComponentChoice>> local_components_cached(ui_support::WidgetMemory& memory,
                                                                            const model::Document& doc);

// Every component and component set (component_choices), kept the same way under its own key.
std::shared_ptr<const std::vector<ComponentChoice>> component_choices_cached(ui_support::WidgetMemory& memory,
                                                                             const model::Document& doc);

}  // namespace brendosta::ui
