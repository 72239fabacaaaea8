/*
 * Brings each collection that extends another into line with its parent, inside one document. The
 * sync first gathers the ids of the extending collections, then takes them one by one: parent_of
 * looks for a usable parent, make_ordinary cuts the tie when there is none, and follow_parent
 * rewrites the modes and variables when there is one. Variables and collections live in the same
 * document that is being rewritten, so what a step still needs later is copied out before the
 * writes.
 */
#include "engine/sync/extended_collections.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/variables.h"

namespace brendosta::engine {
namespace {

// The parent of the collection: the first collection with its `extends` id, unless following `extends`
// from there comes back to the collection.
const model::Collection* parent_of(const model::Variables& vars, const model::Collection& c) {
    if (!c.extends) return nullptr;
    if (*c.extends == c.id) return nullptr;
    const model::Collection* parent = vars.collections.find(*c.extends);
    std::set<std::string> seen{c.id};
    // Walks up from the parent. With A extending B and B extending A, the first step from A finds
    // B's `extends` equal to A and gives no parent. With A extending B, and B and C extending each
    // other, B is met twice, the walk stops and B stays the parent of A.
    for (const model::Collection* at = parent; at != nullptr && at->extends;) {
        if (*at->extends == c.id) return nullptr;
        if (!seen.insert(at->id).second) break;  // a loop that does not pass through `c`
        at = vars.collections.find(*at->extends);
    }
    return parent;
}

// Variables already in the collection are fixed in place first; parent variables that none of them
// extends then get a new one at the end of the list. `parent` must not point into the document,
// whose collections are written here.
void follow_parent(model::Document& doc, const std::string& id, const model::Collection& parent) {
    model::Variables& vars = doc.variables;
    std::map<std::string, model::Variable> parent_vars;
    // The map sorts by id, so the list order is kept apart for the variables added at the end.
    std::vector<std::string> parent_order;
    for (const model::Variable& v : vars.variables)
        if (v.collection == parent.id) {
            parent_vars.emplace(v.id, v);
            parent_order.push_back(v.id);
        }
    std::set<std::string> parent_modes;
    for (const model::Mode& m : parent.modes)
        parent_modes.insert(m.id);

    std::set<std::string> extended;
    vars.variables.update_each([&](model::Variable& v) {
        if (v.collection != id) return false;
        const model::Variable before = v;
        if (v.extends) {
            auto p = parent_vars.find(*v.extends);
            if (p != parent_vars.end()) {
                const model::Variable& pv = p->second;
                extended.insert(pv.id);
                // Own values were made for the old type, so a change of type drops the overrides
                // and the loop below takes each value from the parent.
                if (v.resolved_type != pv.resolved_type) {
                    v.resolved_type = pv.resolved_type;
                    v.overrides.clear();
                }
                v.name = pv.name;
                std::erase_if(v.overrides, [&](const std::string& m) { return !parent_modes.contains(m); });
                std::map<std::string, model::VariableValue> values;
                // Rebuilt from the parent's modes: parent {light 1, dark 2} and own {light 5, dark
                // 7} with an override on light give {light 5, dark 2}.
                for (const auto& [mode, value] : pv.values) {
                    auto own = v.values.find(mode);
                    values.emplace(mode,
                                   v.overrides.contains(mode) && own != v.values.end() ? own->second : value);
                }
                v.values = std::move(values);
                return !(v == before);
            }
            // The variable it extends is not in the parent, so it stays as a variable of its own
            // with the values it has.
            v.extends.reset();
            v.overrides.clear();
        }
        if (!v.values.empty()) {
            // Copied before old modes are erased, so a variable whose modes all go still has a
            // value to spread: {a 1} under parent modes b and c becomes {b 1, c 1}.
            const model::VariableValue first = v.values.begin()->second;
            for (const std::string& mode : parent_modes)
                v.values.try_emplace(mode, first);
            std::erase_if(v.values, [&](const auto& entry) { return !parent_modes.contains(entry.first); });
        }
        return !(v == before);
    });
    if (model::Collection* c = vars.collections.mutate(id); c != nullptr && c->modes != parent.modes)
        c->modes = parent.modes;
    for (const std::string& pid : parent_order) {
        if (extended.contains(pid)) continue;
        model::Variable copy = parent_vars.at(pid);
        copy.id = model::new_variable_id(vars, doc.client_id, doc.next_id);
        copy.collection = id;
        copy.extends = pid;
        copy.hidden_from_publishing = false;
        vars.variables.push_back(std::move(copy));
    }
}

// Values stay as they are; just the links and override marks go. The id must name a collection in
// the document.
void make_ordinary(model::Document& doc, const std::string& id) {
    doc.variables.variables.update_each([&](model::Variable& v) {
        if (v.collection != id || (!v.extends && v.overrides.empty())) return false;
        v.extends.reset();
        v.overrides.clear();
        return true;
    });
    doc.variables.collections.mutate(id)->extends.reset();
}

}  // namespace

std::vector<model::Variable> variables_not_yet_extended(std::span<const model::Variable> library,
                                                        const model::Variables& vars,
                                                        std::string_view collection) {
    std::set<std::string> extended;
    for (const model::Variable& v : vars.variables)
        if (v.collection == collection && v.extends) extended.insert(*v.extends);
    std::vector<model::Variable> out;
    for (const model::Variable& v : library)
        if (!extended.contains(v.id)) out.push_back(v);
    return out;
}

void sync_extended_collections(model::Document& doc) {
    std::vector<std::string> extending;
    for (const model::Collection& c : doc.variables.collections)
        if (c.extends) extending.push_back(c.id);
    for (const std::string& id : extending) {
        const model::Collection* c = doc.variables.collections.find(id);
        if (c == nullptr || !c->extends) continue;
        const model::Collection* parent = parent_of(doc.variables, *c);
        if (parent == nullptr) {
            make_ordinary(doc, id);
            continue;
        }
        // A copy, since follow_parent writes to the list the pointer leads into.
        const model::Collection parent_copy = *parent;
        follow_parent(doc, id, parent_copy);
    }
}

}  // namespace brendosta::engine
