/*
 * Refuses a command whose result alters linked copies, by comparing the document before it with
 * the one after it. Exempt commands pass at once; the others have their variable tables compared
 * while the library links are unchanged, and then their touched layers. The layer check looks only
 * at the ids in the touched set of the later document, so it must run before that set is cleared.
 */
#include "engine/library_guard.h"

#include <set>
#include <string>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;

template <class List>
bool same_entry(const List& before, const List& after, const std::string& id) {
    const auto* a = before.find(id);
    const auto* b = after.find(id);
    // An id missing on both sides counts as unchanged; missing on one side, as an addition or
    // removal.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

bool linked_variables_changed(const Document& before, const Document& after) {
    const model::Libraries& libs = *after.libraries;
    const model::Variables& was = before.variables;
    const model::Variables& now = after.variables;
    if (was.collections == now.collections && was.variables == now.variables) return false;
    std::set<std::string, std::less<>> linked_collections;
    std::set<std::string, std::less<>> linked_variables;
    for (const auto& r : libs.collections) {
        if (!same_entry(was.collections, now.collections, r.local)) return true;
        linked_collections.insert(r.local);
    }
    for (const auto& r : libs.variables) {
        if (!same_entry(was.variables, now.variables, r.local)) return true;
        linked_variables.insert(r.local);
    }
    if (linked_collections.empty()) return false;
    // A variable newly added to a linked collection has no imported record, so the loops above
    // can't see it. This pass finds it by its collection.
    for (const model::Variable& v : now.variables)
        if (linked_collections.contains(v.collection) && !linked_variables.contains(v.id)) return true;
    return false;
}

bool library_layers_changed(const Document& before, const Document& after) {
    if (!before.libraries->store && !after.libraries->store) return false;
    for (model::NodeId id : after.touched) {
        // Being on the page in either document is enough, so moving a layer off the page or onto
        // it is checked too.
        if (!model::in_library_components_page(before, id) && !model::in_library_components_page(after, id))
            continue;
        auto was = model::node_by_id(before, id);
        auto now = model::node_by_id(after, id);
        if (!was || !now) return true;
        // The contents are compared only when the two lookups differ, so a layer that was touched
        // but ends up equal is no change.
        if (was != now && !(*was == *now)) return true;
    }
    return false;
}

}  // namespace

bool exempt_from_library_guard(std::string_view command) {
    return command.starts_with("library.") || command.starts_with("edit.paste") || command == "file.import";
}

std::optional<std::string_view> library_edit_guard(std::string_view command, const Document& before,
                                                   const Document& after) {
    if (exempt_from_library_guard(command)) return std::nullopt;
    const model::Libraries& libs = *before.libraries;
    // A command that changed the links themselves (an import, an update) is judged by its layers only.
    bool linked_records = !libs.collections.empty() || !libs.variables.empty();
    if (linked_records && before.libraries == after.libraries && linked_variables_changed(before, after))
        return kLibraryEditRefusal;
    if (library_layers_changed(before, after)) return kLibraryEditRefusal;
    return std::nullopt;
}

}  // namespace brendosta::engine
