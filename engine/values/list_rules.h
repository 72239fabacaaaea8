#pragma once
// The list rules of single commands: which layers a default export takes, which targets a text style
// goes to, the flows a duplicated page keeps, slots, variant options, generated identifiers and the
// instances the prototype player looks for.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// The ids after the first (the page) whose layer exists and has an export setting.
std::vector<model::NodeId> layers_with_exports(const model::Document& doc,
                                               std::span<const model::NodeId> ids);
// The entries whose leading id is an existing text layer.
template <class Entry, class IdOf>
std::vector<Entry> text_layers_only(const model::Document& doc, std::span<const Entry> entries,
                                    IdOf&& id_of) {
    std::vector<Entry> out;
    for (const Entry& e : entries) {
        const model::Node* n = doc.nodes.find(id_of(e));
        if (n != nullptr && model::is_kind<model::Text>(n->kind)) out.push_back(e);
    }
    return out;
}
// The flows whose start layer was copied, started at the copy; the first pair of a source counts.
std::vector<model::Flow> flows_for_copy(std::span<const model::Flow> flows,
                                        std::span<const std::pair<model::NodeId, model::NodeId>> copies);
// Another existing layer than `bound` binds its slot to the property.
bool slot_taken_by_other(const model::Document& doc, std::span<const model::NodeId> layers,
                         model::NodeId bound, std::string_view property);
// Every option equal to the old value replaced by the new one; unchanged without a new value.
std::vector<std::string> rename_option(std::span<const std::string> options, std::string_view old_value,
                                       std::optional<std::string_view> new_value);
// The first definition with exactly the name.
const model::PropDef* definition_named(const std::map<std::string, model::PropDef>& defs,
                                       std::string_view name);
// "Self" becomes "SelfValue"; every other identifier stays.
std::vector<std::string> leptos_variant_names(std::span<const std::string> names);
// One of the layers is an instance whose main component sits in the component set.
bool instance_of_set_variant(const model::Document& doc, std::span<const model::NodeId> layers,
                             std::optional<model::NodeId> component_set);

// The entries of a plug-in's asset folder that are plain files, in listing order: folders, symbolic links
// and entries whose kind cannot be read are left out.
std::vector<std::filesystem::directory_entry> asset_files(
    std::span<const std::filesystem::directory_entry> entries);

}  // namespace brendosta::engine
