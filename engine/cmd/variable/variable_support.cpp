/*
 * Supplies the steps that variable commands and the import build on, from reading types and values
 * to removing variables. Apart from delete_variables, which edits the document it is given, the
 * routines only read their arguments and keep no state, so they can be called in any order.
 * Aliases pass through two of them: parse_variable_value reads the raw text, and
 * resolve_variable_ref checks it and returns the id to store.
 */
#include "engine/cmd/variable/variable_support.h"

#include <vector>

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/layers/paint_slots.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::VariableType;

std::optional<VariableType> variable_type_word(std::string_view text) {
    const std::string word = base::ascii_lowered(text);
    if (word == "color") return VariableType::color;
    if (word == "number" || word == "float") return VariableType::number;
    if (word == "string") return VariableType::string;
    if (word == "boolean" || word == "bool") return VariableType::boolean;
    return std::nullopt;
}

// The enum's number is the index, so kVariableTypeNames has to list its names in the order of the
// enumerators.
std::string_view variable_type_name(VariableType type) {
    return model::kVariableTypeNames[static_cast<std::size_t>(type)];
}

std::optional<model::VariableValue> parse_variable_value(VariableType type, const json::Json& v) {
    // An object whose `alias` isn't text falls through to the type's own reading, so for a string
    // variable {"alias": 3} is stored as that JSON text.
    if (v.is_object())
        if (auto it = v.find("alias"); it != v.end() && it->is_string())
            return model::AliasValue{it->get<std::string>()};
    switch (type) {
        case VariableType::number:
            if (auto n = value_as_number(v)) return model::NumberValue{*n};
            return std::nullopt;
        case VariableType::string:
            if (v.is_string()) return model::StringValue{v.get<std::string>()};
            return model::StringValue{json::json_to_compact_text(v)};
        case VariableType::boolean:
            if (v.is_boolean()) return model::BooleanValue{v.get<bool>()};
            return std::nullopt;
        case VariableType::color:
            if (auto c = color_value(v)) return model::ColorValue{*c};
            return std::nullopt;
    }
    return std::nullopt;
}

// Compares id and name in a single pass, so list order decides: if the first variable is named
// like the second one's id, the result is 0.
std::optional<std::size_t> variable_index(const model::Variables& vars, std::string_view ref) {
    std::size_t i = 0;
    for (const model::Variable& v : vars.variables) {
        if (v.id == ref || v.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

std::optional<std::size_t> collection_index(const model::Variables& vars, std::string_view ref) {
    std::size_t i = 0;
    for (const model::Collection& c : vars.collections) {
        if (c.id == ref || c.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

// Checks that the target exists and has the right type, then follows the aliases reachable from
// it, in all their modes. Reaching variable_id means a loop: if A aliases B and B is now to alias
// A, the walk goes from A to B and refuses. Modes aren't told apart, so a path that returns
// through a different mode is refused too.
tl::expected<std::string, std::string> resolve_variable_ref(const model::Variables& vars,
                                                            std::string_view variable_id, VariableType type,
                                                            std::string_view text) {
    const model::Variable* target = model::variable_by_id_or_name(vars, text);
    if (target == nullptr) return tl::unexpected(fmt::format("no variable `{}` to alias", text));
    if (target->resolved_type != type)
        return tl::unexpected(fmt::format("can't alias a {} variable to a {} one", variable_type_name(type),
                                          variable_type_name(target->resolved_type)));
    // Once this many variables are visited, the rest of the stack is emptied without being
    // followed further.
    constexpr std::size_t kVisitLimit = 10001;
    // Starting with the target itself catches a variable aliased to itself on the first turn.
    std::vector<std::string> stack{target->id};
    std::set<std::string> visited;
    while (!stack.empty()) {
        std::string id = std::move(stack.back());
        stack.pop_back();
        if (id == variable_id) return tl::unexpected(std::string("the alias would refer back to itself"));
        // Each variable is followed once, so a loop among other variables can't keep the walk
        // going.
        if (visited.contains(id) || visited.size() >= kVisitLimit) continue;
        visited.insert(id);
        const model::Variable* v = model::variable_by_id_or_name(vars, id);
        if (v == nullptr) continue;
        // Aliases whose target no longer exists are passed over. The target's id is pushed instead
        // of the alias text, because the loop test and `visited` compare ids.
        for (const auto& [mode, value] : v->values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value))
                if (const model::Variable* next = model::variable_by_id_or_name(vars, alias->value))
                    stack.push_back(next->id);
    }
    return target->id;
}

// Fields with one fixed scope come from the table; anything else is read as a paint slot, where
// the list and sometimes the layer's kind decide. "gap" gives GAP on any layer, while a fill gives
// TEXT_FILL on text and FRAME_FILL on a frame.
std::optional<std::string_view> binding_field_scope(const model::Document& doc, NodeId id,
                                                    std::string_view field) {
    // Static, and made of views of string literals, so the scope returned stays valid after the
    // call.
    static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
        {"width", "WIDTH_HEIGHT"},
        {"height", "WIDTH_HEIGHT"},
        {"minWidth", "WIDTH_HEIGHT"},
        {"maxWidth", "WIDTH_HEIGHT"},
        {"minHeight", "WIDTH_HEIGHT"},
        {"maxHeight", "WIDTH_HEIGHT"},
        {"gap", "GAP"},
        {"rowGap", "GAP"},
        {"columnGap", "GAP"},
        {"crossGap", "GAP"},
        {"padding", "GAP"},
        {"paddingTop", "GAP"},
        {"paddingRight", "GAP"},
        {"paddingBottom", "GAP"},
        {"paddingLeft", "GAP"},
        {"paddingHorizontal", "GAP"},
        {"paddingVertical", "GAP"},
        {"opacity", "OPACITY"},
        {"cornerRadius", "CORNER_RADIUS"},
        {"topLeftRadius", "CORNER_RADIUS"},
        {"topRightRadius", "CORNER_RADIUS"},
        {"bottomLeftRadius", "CORNER_RADIUS"},
        {"bottomRightRadius", "CORNER_RADIUS"},
        {"strokeWeight", "STROKE_FLOAT"},
        {"strokeTopWeight", "STROKE_FLOAT"},
        {"strokeRightWeight", "STROKE_FLOAT"},
        {"strokeBottomWeight", "STROKE_FLOAT"},
        {"strokeLeftWeight", "STROKE_FLOAT"},
        {"fontSize", "FONT_SIZE"},
        {"fontWeight", "FONT_WEIGHT"},
        {"fontStyle", "FONT_STYLE"},
        {"fontFamily", "FONT_FAMILY"},
        {"lineHeight", "LINE_HEIGHT"},
        {"letterSpacing", "LETTER_SPACING"},
        {"paragraphSpacing", "PARAGRAPH_SPACING"},
        {"paragraphIndent", "PARAGRAPH_INDENT"},
        {"characters", "TEXT_CONTENT"},
    };
    for (const auto& [key, scope] : kTable)
        if (key == field) return scope;
    auto slot = parse_paint_slot(field);
    if (!slot) return std::nullopt;
    switch (slot->list) {
        case PaintList::fills: {
            // Only fills depend on the layer. A node that isn't found ends up as SHAPE_FILL, like
            // the kinds not named here.
            auto n = model::node_by_id(doc, id);
            if (n && model::is_kind<model::Text>(n->kind)) return "TEXT_FILL";
            if (n &&
                (model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Component>(n->kind) ||
                 model::is_kind<model::ComponentSet>(n->kind) || model::is_kind<model::Instance>(n->kind)))
                return "FRAME_FILL";
            return "SHAPE_FILL";
        }
        case PaintList::strokes:
            return "STROKE_COLOR";
        case PaintList::effects:
            // Every effect property other than `color` is treated as a number.
            return slot->property == "color" ? "EFFECT_COLOR" : "EFFECT_FLOAT";
        case PaintList::layoutGrids:
            return std::nullopt;
    }
    return std::nullopt;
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

// The order of steps matters: aliases are resolved while the doomed variables are still in the
// list, then those are erased, then the bindings are cleared. If X is 20 and Y aliases it,
// deleting X leaves Y with a plain 20.
EngineResult<void> delete_variables(model::Document& doc, const std::set<std::string>& ids) {
    // Aliases to a deleted variable take the value it resolves to in the alias's mode.
    struct Resolved {
        std::string variable, mode;
        model::VariableValue value;
    };
    // Gathered first and written after the loop, so the list isn't altered while it is walked and
    // each value comes from the state before the deletion.
    std::vector<Resolved> resolved;
    for (const model::Variable& v : doc.variables.variables) {
        // A variable that is being deleted as well needs no replacement value.
        if (ids.contains(v.id)) continue;
        for (const auto& [mode, value] : v.values) {
            const auto* alias = std::get_if<model::AliasValue>(&value);
            if (alias == nullptr) continue;
            const model::Variable* target = model::variable_by_id_or_name(doc.variables, alias->value);
            if (target == nullptr || !ids.contains(target->id)) continue;
            // The alias's own mode is chosen for the target's collection, so within one collection
            // a Dark entry takes the Dark value.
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

    // Ids are gathered before any edit, so node_mut isn't called while doc.nodes is being walked.
    // One matching binding is enough, and the break keeps a layer from being listed twice.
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
        auto bound = *node->bound;
        for (auto it = bound.begin(); it != bound.end();) {
            if (!ids.contains(it->second)) {
                ++it;
                continue;
            }
            // Alpha moves into the paint's opacity without changing what shows: opacity 0.8 with
            // alpha 0.5 becomes opacity 0.4 with alpha 1.
            if (auto slot = parse_paint_slot(it->first);
                slot && slot->property == "color" &&
                (slot->list == PaintList::fills || slot->list == PaintList::strokes)) {
                auto& paints = slot->list == PaintList::fills ? node->fills : node->strokes;
                // The index was read from the field's name and may lie beyond the present paints.
                if (slot->index < paints.size())
                    if (auto* solid = std::get_if<model::SolidPaint>(&paints[slot->index].kind)) {
                        paints[slot->index].opacity *= solid->color.a;
                        solid->color.a = 1;
                    }
            }
            // erase returns the next entry, so the loop must not advance again here.
            it = bound.erase(it);
        }
        node->bound = std::move(bound);
    }
    return {};
}

}  // namespace brendosta::engine
