/*
 * Filters and rewrites the small lists that single commands work on. The functions share no state
 * and do not call each other; the document is only read, and results come back as a fresh list, a
 * flag or a pointer into the caller's map. Lists keep the order of their input. An id the document
 * does not hold is skipped rather than treated as an error, so callers may pass ids of layers
 * deleted in the meantime.
 */
#include "engine/values/list_rules.h"

namespace brendosta::engine {

std::vector<model::NodeId> layers_with_exports(const model::Document& doc,
                                               std::span<const model::NodeId> ids) {
    std::vector<model::NodeId> out;
    // Starting at 1 also covers an empty list: 1 < 0 is false, so nothing is read.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const model::Node* n = doc.nodes.find(ids[i]);
        if (n != nullptr && !n->exports().empty()) out.push_back(ids[i]);
    }
    return out;
}

std::vector<model::Flow> flows_for_copy(std::span<const model::Flow> flows,
                                        std::span<const std::pair<model::NodeId, model::NodeId>> copies) {
    std::vector<model::Flow> out;
    for (const model::Flow& flow : flows) {
        // With the pairs (5, 9) and (5, 12), a flow starting at 5 comes out once, starting at 9,
        // because the break ends the search. Two flows that both start at 5 are both kept.
        for (const auto& [source, copy] : copies) {
            if (source != flow.start) continue;
            model::Flow kept = flow;
            kept.start = copy;
            out.push_back(std::move(kept));
            break;
        }
    }
    return out;
}

bool slot_taken_by_other(const model::Document& doc, std::span<const model::NodeId> layers,
                         model::NodeId bound, std::string_view property) {
    for (model::NodeId id : layers) {
        // The bound layer may already hold this property, and that must not count as a conflict
        // with itself.
        if (id == bound) continue;
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        auto it = n->prop_refs->find("slot");
        if (it != n->prop_refs->end() && it->second == property) return true;
    }
    return false;
}

std::vector<std::string> rename_option(std::span<const std::string> options, std::string_view old_value,
                                       std::optional<std::string_view> new_value) {
    std::vector<std::string> out(options.begin(), options.end());
    if (!new_value) return out;
    // There is no break, so repeated options change together: {A, B, A} with A renamed to C gives
    // {C, B, C}.
    for (std::string& o : out)
        if (o == old_value) o = std::string(*new_value);
    return out;
}

// The pointer leads into `defs`, so it holds only while the caller's map keeps that entry. Null
// when no key matches.
const model::PropDef* definition_named(const std::map<std::string, model::PropDef>& defs,
                                       std::string_view name) {
    auto it = defs.find(std::string(name));
    return it != defs.end() ? &it->second : nullptr;
}

std::vector<std::string> leptos_variant_names(std::span<const std::string> names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    // Self is a reserved word in Rust and cannot name an enum variant.
    for (const std::string& n : names)
        out.push_back(n == "Self" ? "SelfValue" : n);
    return out;
}

bool instance_of_set_variant(const model::Document& doc, std::span<const model::NodeId> layers,
                             std::optional<model::NodeId> component_set) {
    if (!component_set) return false;
    for (model::NodeId id : layers) {
        const model::Node* n = doc.nodes.find(id);
        const auto* instance = n != nullptr ? std::get_if<model::Instance>(&n->kind) : nullptr;
        if (instance == nullptr) continue;
        const model::Node* main = doc.nodes.find(instance->component);
        // A main component without a parent cannot sit in a set, and `parent` must hold a value
        // before it is dereferenced below.
        if (main == nullptr || !main->parent) continue;
        const model::Node* set = doc.nodes.find(*main->parent);
        if (set != nullptr && model::is_kind<model::ComponentSet>(set->kind) && set->id == *component_set)
            return true;
    }
    return false;
}

std::vector<std::filesystem::directory_entry> asset_files(
    std::span<const std::filesystem::directory_entry> entries) {
    std::vector<std::filesystem::directory_entry> out;
    for (const std::filesystem::directory_entry& e : entries) {
        std::error_code ec;
        // The link's own kind: a link to a file is not published either.
        const std::filesystem::file_status status = e.symlink_status(ec);
        // exists() is false only for the kinds none and not_found, so the unknown kind needs its
        // own test. A file deleted after the listing was taken reads as not_found and is skipped.
        if (ec || !std::filesystem::exists(status) || status.type() == std::filesystem::file_type::unknown)
            continue;
        if (std::filesystem::is_directory(status) || std::filesystem::is_symlink(status)) continue;
        out.push_back(e);
    }
    return out;
}

}  // namespace brendosta::engine
