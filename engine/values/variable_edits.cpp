/*
 * Checks what a variable may alias and removes variables while aliases and layers still depend on
 * them. Callers may name an alias target by id or by name, but the id is what gets stored and
 * compared. Deletion runs in passes whose order matters: aliases to the doomed variables are
 * replaced by resolved values while their targets still exist, then the variables are erased, and
 * last the layers bound to them lose those bindings.
 */
#include "engine/values/variable_edits.h"

#include <vector>

#include <fmt/format.h>

#include "engine/layers/paint_slots.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::VariableType;

std::string_view variable_type_name(VariableType type) {
    return model::kVariableTypeNames[static_cast<std::size_t>(type)];
}

// Id and name are tested together on each variable, so an earlier variable named `ref` wins over a
// later one whose id is `ref`.
std::optional<std::size_t> variable_index(const model::Variables& vars, std::string_view ref) {
    std::size_t i = 0;
    for (const model::Variable& v : vars.variables) {
        if (v.id == ref || v.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

// Walks depth first from the target through the aliases of every mode, since a loop in a single
// mode is enough to refuse. `variable_id` has to be an id, as it is compared with the ids on the
// stack. Example: B aliases C and C aliases A; aliasing A to B visits B, then C, then meets A and
// fails.
tl::expected<std::string, std::string> resolve_variable_ref(const model::Variables& vars,
                                                            std::string_view variable_id, VariableType type,
                                                            std::string_view text) {
    const model::Variable* target = model::variable_by_id_or_name(vars, text);
    if (target == nullptr) return tl::unexpected(fmt::format("no variable `{}` to alias", text));
    if (target->resolved_type != type)
        return tl::unexpected(fmt::format("can't alias a {} variable to a {} one", variable_type_name(type),
                                          variable_type_name(target->resolved_type)));
    constexpr std::size_t kVisitLimit = 10001;
    std::vector<std::string> stack{target->id};
    std::set<std::string> visited;
    while (!stack.empty()) {
        std::string id = std::move(stack.back());
        stack.pop_back();
        if (id == variable_id) return tl::unexpected(std::string("the alias would refer back to itself"));
        // Skipping visited ids ends loops that do not pass through `variable_id`, and the limit
        // bounds the work.
        if (visited.contains(id) || visited.size() >= kVisitLimit) continue;
        visited.insert(id);
        const model::Variable* v = model::variable_by_id_or_name(vars, id);
        if (v == nullptr) continue;
        for (const auto& [mode, value] : v->values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value))
                if (const model::Variable* next = model::variable_by_id_or_name(vars, alias->value))
                    stack.push_back(next->id);
    }
    return target->id;
}

model::VariableValue default_variable_value(VariableType type) {
    switch (type) {
        case VariableType::color:
            return model::ColorValue{model::Color{0, 0, 0, 1}};
        case VariableType::number:
            return model::NumberValue{0};
        case VariableType::string:
            return model::StringValue{};
        case VariableType::boolean:
            return model::BooleanValue{true};
    }
    return model::NumberValue{0};
}

EngineResult<void> delete_variables(model::Document& doc, const std::set<std::string>& ids) {
    // Aliases to a deleted variable take the value it resolves to in the alias's mode.
    struct Resolved {
        std::string variable, mode;
        model::VariableValue value;
    };
    // Values are collected here and written after the loop, so the list is not changed while it is
    // being walked and resolved against.
    std::vector<Resolved> resolved;
    for (const model::Variable& v : doc.variables.variables) {
        if (ids.contains(v.id)) continue;
        for (const auto& [mode, value] : v.values) {
            const auto* alias = std::get_if<model::AliasValue>(&value);
            if (alias == nullptr) continue;
            const model::Variable* target = model::variable_by_id_or_name(doc.variables, alias->value);
            // An alias is looked up by id or name, so the target has to be found before its id can
            // be tested against `ids`.
            if (target == nullptr || !ids.contains(target->id)) continue;
            if (auto r = model::resolve_variable(doc.variables, target->id, {{target->collection, mode}}))
                resolved.push_back({v.id, mode, std::move(*r)});
        }
    }
    for (Resolved& r : resolved)
        if (model::Variable* v = doc.variables.variables.mutate(r.variable))
            v->values.insert_or_assign(r.mode, std::move(r.value));
    std::vector<std::string> gone(ids.begin(), ids.end());
    for (const std::string& id : gone)
        doc.variables.variables.erase(id);

    // The layers are listed first and changed afterwards, so `doc.nodes` is not edited while it is
    // being walked.
    std::vector<NodeId> users;
    for (const auto& [id, node] : doc.nodes)
        for (const auto& [key, var] : *node.bound)
            if (ids.contains(var)) {
                users.push_back(id);
                break;
            }
    for (NodeId id : users) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        // Bindings are removed from a copy that replaces the layer's own map once the loop is
        // done.
        auto bound = *node->bound;
        for (auto it = bound.begin(); it != bound.end();) {
            if (!ids.contains(it->second)) {
                ++it;
                continue;
            }
            if (auto slot = parse_paint_slot(it->first);
                slot && slot->property == "color" &&
                (slot->list == PaintList::fills || slot->list == PaintList::strokes)) {
                auto& paints = slot->list == PaintList::fills ? node->fills : node->strokes;
                if (slot->index < paints.size())
                    if (auto* solid = model::paint_if<model::SolidPaint>(&paints[slot->index].kind)) {
                        // The colour's alpha moves into the paint's opacity, leaving their product
                        // unchanged: opacity 0.5 with alpha 0.4 becomes opacity 0.2 with alpha 1.
                        paints[slot->index].opacity *= solid->color.a;
                        solid->color.a = 1;
                    }
            }
            it = bound.erase(it);
        }
        node->bound = std::move(bound);
    }
    return {};
}

}  // namespace brendosta::engine
