// Variable collections and variables of a `.fig` file in the local-variables form, and the bindings
// and explicit modes of layers.

#include <algorithm>

#include <fmt/format.h>

#include "format/fig/map/fig_map_context.h"
#include "format/import_note_texts.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;
using model::json::KiwiArray;

namespace {

// The one reference shape shared by variable values, layer bindings and style bindings. The id
// isn't checked against the variables of the file.
json alias(const std::string& id) {
    return json{{"type", "VARIABLE_ALIAS"}, {"id", id}};
}

// A sortable handle on a record: the texts are copies, but `node` points into the context's node
// table and must not outlive it.
struct Ordered {
    std::string position;
    std::string id;
    const KiwiValue* node;
};

// The records of the type (`mark` the index's mark of it).
std::vector<Ordered> select_nodes(const FigMapContext& ctx, std::string_view type, FigNodeTable::Mark mark,
                                  std::string_view position_field) {
    std::vector<Ordered> out;
    for (const auto& [id, node] : ctx.nodes.marked(mark)) {
        // The mark narrows the candidates and the stored type still decides. Only a stored true
        // for `isSoftDeleted` drops a record; a missing flag keeps it.
        if (fig_text(kiwi_field(*node, "type")) != type ||
            fig_bool(kiwi_field(*node, "isSoftDeleted")) == true)
            continue;
        const KiwiValue* pos = kiwi_field(*node, position_field);
        // The position may be bare text, as in `sortPosition`, or sit inside an object, as in
        // `parentIndex`; both end up as one text to sort by.
        if (fig_is_object(pos)) pos = kiwi_field(*pos, "position");
        out.push_back({std::string(fig_text(pos).value_or("")), id, node});
    }
    // Records with equal positions are ordered by id, so the outcome doesn't hang on the order in
    // which the table lists them.
    std::stable_sort(out.begin(), out.end(), [](const Ordered& a, const Ordered& b) {
        return std::tie(a.position, a.id) < std::tie(b.position, b.id);
    });
    return out;
}

// Gives the bare value for one mode, where `map_fig_variable_value` wraps it with its type. Apart
// from aliases, the slot that is filled decides and not `dataType`, tried in the order color,
// bool, number, text.
std::optional<json> variable_value(const KiwiValue& entry) {
    const KiwiValue* data = kiwi_field(entry, "variableData");
    if (!fig_is_object(data)) return std::nullopt;
    const KiwiValue* value = kiwi_field(*data, "value");
    // An alias whose id can't be read doesn't end the search; the plain slots below are still
    // tried.
    if (fig_text(kiwi_field(*data, "dataType")) == "ALIAS" && fig_is_object(value))
        if (auto id = read_fig_guid_field(kiwi_field(*value, "alias"))) return alias(*id);
    if (!fig_is_object(value)) return std::nullopt;
    if (const KiwiValue* c = kiwi_field(*value, "colorValue")) return read_fig_color(c);
    if (auto b = fig_bool(kiwi_field(*value, "boolValue"))) return json(*b);
    if (auto f = fig_number(kiwi_field(*value, "floatValue"))) return json(*f);
    if (auto t = fig_text(kiwi_field(*value, "textValue"))) return json(std::string(*t));
    return std::nullopt;
}

struct FieldKey {
    std::string_view field;
    std::string_view key;
};
// Fields that map one to one onto a key of the layer's `boundVariables`. Fields that spread over
// several keys, nest, or match by prefix are handled by the branches in
// `map_fig_variable_bindings`, which run only when neither table matched.
constexpr FieldKey kLayerFields[] = {
    {"VISIBLE", "visible"},
    {"OPACITY", "opacity"},
    {"TEXT_DATA", "characters"},
    {"MIN_WIDTH", "minWidth"},
    {"MAX_WIDTH", "maxWidth"},
    {"MIN_HEIGHT", "minHeight"},
    {"MAX_HEIGHT", "maxHeight"},
    {"STROKE_WEIGHT", "strokeWeight"},
    {"STACK_SPACING", "itemSpacing"},
    {"STACK_COUNTER_SPACING", "counterAxisSpacing"},
    {"STACK_PADDING_TOP", "paddingTop"},
    {"STACK_PADDING_LEFT", "paddingLeft"},
    {"STACK_PADDING_RIGHT", "paddingRight"},
    {"STACK_PADDING_BOTTOM", "paddingBottom"},
    {"RECTANGLE_TOP_LEFT_CORNER_RADIUS", "topLeftRadius"},
    {"RECTANGLE_TOP_RIGHT_CORNER_RADIUS", "topRightRadius"},
    {"RECTANGLE_BOTTOM_LEFT_CORNER_RADIUS", "bottomLeftRadius"},
    {"RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS", "bottomRightRadius"},
    {"BORDER_TOP_WEIGHT", "strokeTopWeight"},
    {"BORDER_RIGHT_WEIGHT", "strokeRightWeight"},
    {"BORDER_BOTTOM_WEIGHT", "strokeBottomWeight"},
};
// These go under the `style` object's own `boundVariables`, apart from the layer's.
constexpr FieldKey kStyleFields[] = {
    {"FONT_SIZE", "fontSize"},
    {"FONT_FAMILY", "fontFamily"},
    {"FONT_STYLE", "fontStyle"},
    {"LINE_HEIGHT", "lineHeight"},
    {"LETTER_SPACING", "letterSpacing"},
    {"PARAGRAPH_SPACING", "paragraphSpacing"},
    {"PARAGRAPH_INDENT", "paragraphIndent"},
};

}  // namespace

// Here the stated `dataType` picks the single slot that may answer; a FLOAT whose number sits in
// another slot gives none. Expressions recurse, with `depth` counting the expressions around the
// current value. MULTIPLY over the floats 2 and 3 becomes type EXPRESSION whose value holds
// MULTIPLICATION and two arguments, each with its own type and value.
std::optional<json> map_fig_variable_value(const KiwiValue& data, int depth) {
    if (!fig_is_object(&data)) return std::nullopt;
    const KiwiValue* value = kiwi_field(data, "value");
    auto type = fig_text(kiwi_field(data, "dataType"));
    if (!value || !type) return std::nullopt;
    // A value that isn't an object has no slots, so every branch below then ends in none.
    const bool slots = fig_is_object(value);
    json out;
    if (*type == "ALIAS") {
        auto id = slots ? read_fig_guid_field(kiwi_field(*value, "alias")) : std::nullopt;
        if (!id) return std::nullopt;
        out = alias(*id);
    } else if (*type == "FLOAT") {
        auto f = slots ? fig_number_field(*value, "floatValue") : std::nullopt;
        if (!f) return std::nullopt;
        out = *f;
    } else if (*type == "COLOR") {
        const KiwiValue* c = slots ? kiwi_field(*value, "colorValue") : nullptr;
        if (!c) return std::nullopt;
        out = read_fig_color(c);
    } else if (*type == "BOOLEAN") {
        auto b = slots ? fig_bool(kiwi_field(*value, "boolValue")) : std::nullopt;
        if (!b) return std::nullopt;
        out = *b;
    } else if (*type == "STRING") {
        auto t = slots ? fig_text(kiwi_field(*value, "textValue")) : std::nullopt;
        if (!t) return std::nullopt;
        out = std::string(*t);
    } else if (*type == "EXPRESSION") {
        // Bounds the recursion on deeply nested input. Going past the limit fails the innermost
        // expression, and through the argument loop the whole tree with it.
        if (depth > kMaxFigExpressionDepth) return std::nullopt;
        const KiwiValue* expr = slots ? kiwi_field(*value, "expressionValue") : nullptr;
        auto function =
            fig_is_object(expr) ? fig_text(kiwi_field(*expr, "expressionFunction")) : std::nullopt;
        if (!function) return std::nullopt;
        json args = json::array();
        if (const KiwiArray* list = fig_array(kiwi_field(*expr, "expressionArguments")))
            for (const KiwiValue& a : *list) {
                auto arg = map_fig_variable_value(a, depth + 1);
                // One unreadable argument drops the whole expression: with an operand left out,
                // the function would compute something else.
                if (!arg) return std::nullopt;
                args.push_back(std::move(*arg));
            }
        // Two functions have other names in the output; any other name passes through unchanged,
        // known or not.
        const std::string name = *function == "MULTIPLY" ? std::string("MULTIPLICATION")
                                 : *function == "DIVIDE" ? std::string("DIVISION")
                                                         : std::string(*function);
        out = json{{"expressionFunction", name}, {"expressionArguments", std::move(args)}};
    } else {
        return std::nullopt;
    }
    json result = json{{"type", std::string(*type)}, {"value", std::move(out)}};
    if (auto resolved = fig_text(kiwi_field(data, "resolvedDataType")))
        result["resolvedType"] = std::string(*resolved);
    return result;
}

// Turns a reference into an id in this file, either directly or by looking up an asset key. A
// direct id is returned without checking that such a record exists, so a caller that needs the
// record has to check, as `map_fig_variables` does.
std::optional<std::string> resolve_fig_reference(const FigMapContext& ctx, const KiwiValue* ref) {
    if (!fig_is_object(ref)) return std::nullopt;
    // An empty `guid` reads as none, so a reference holding both an empty id and an `assetRef`
    // still resolves through the asset.
    if (auto id = read_fig_guid_field(ref)) return id;
    const KiwiValue* asset = kiwi_field(*ref, "assetRef");
    if (!fig_is_object(asset)) return std::nullopt;
    auto key = fig_text(kiwi_field(*asset, "key"));
    if (!key) return std::nullopt;
    auto versions = ctx.assets.find(*key);
    if (versions == ctx.assets.end()) return std::nullopt;
    // A named version must match exactly. Falling back to another version of the same asset could
    // bind to a different record.
    if (auto version = fig_text(kiwi_field(*asset, "version"))) {
        auto it = versions->second.find(std::string(*version));
        return it == versions->second.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    if (auto it = versions->second.find(""); it != versions->second.end()) return it->second;
    // Without a named version a lone candidate is unambiguous; with several there is no ground for
    // choosing, so the reference stays unresolved.
    if (versions->second.size() == 1) return versions->second.begin()->second;
    return std::nullopt;
}

// Builds the collections first, because a variable is accepted only if its collection is already
// in that object. The two order lists carry the sorted sequence separately, since the objects are
// keyed by id.
std::optional<json> map_fig_variables(FigMapContext& ctx) {
    json collections = json::object(), variables = json::object();
    json collection_order = json::array(), variable_order = json::array();
    for (const Ordered& c : select_nodes(ctx, "VARIABLE_SET", FigNodeTable::variable_set, "parentIndex")) {
        collection_order.push_back(c.id);
        struct ModeEntry {
            std::string position;
            json mode;
        };
        std::vector<ModeEntry> modes;
        if (const KiwiArray* list = fig_array(kiwi_field(*c.node, "variableSetModes")))
            for (const KiwiValue& m : *list) {
                const KiwiValue* id_value = kiwi_field(m, "id");
                auto id = id_value ? read_fig_guid(*id_value) : std::nullopt;
                // A mode without a readable id is left out, as neither values nor `defaultModeId`
                // could refer to it.
                if (!fig_is_object(&m) || !id) continue;
                modes.push_back(
                    {std::string(fig_text(kiwi_field(m, "sortPosition")).value_or("")),
                     json{{"modeId", *id},
                          {"name", std::string(fig_text(kiwi_field(m, "name")).value_or("Mode"))}}});
            }
        // Modes with equal positions keep their stored order; unlike collections and variables,
        // they don't fall back to the id.
        std::stable_sort(modes.begin(), modes.end(),
                         [](const ModeEntry& a, const ModeEntry& b) { return a.position < b.position; });
        json list = json::array();
        for (auto& m : modes)
            list.push_back(std::move(m.mode));
        json entry = json::object();
        entry["id"] = c.id;
        entry["name"] = std::string(fig_text(kiwi_field(*c.node, "name")).value_or("Collection"));
        // The default is the first mode after sorting, so the sort has to come before this line.
        // It must also be read before the list is moved into the entry below; a collection without
        // modes gets null.
        entry["defaultModeId"] = list.empty() ? json(nullptr) : list[0]["modeId"];
        entry["modes"] = std::move(list);
        collections[c.id] = std::move(entry);
    }
    // Leaves before any variable is looked at, so a file without collections produces no notes
    // about skipped variables.
    if (collections.empty()) return std::nullopt;
    for (const Ordered& v : select_nodes(ctx, "VARIABLE", FigNodeTable::variable, "sortPosition")) {
        auto collection = resolve_fig_reference(ctx, kiwi_field(*v.node, "variableSetID"));
        // The notes read as the REST import's do for the same loss.
        auto type = fig_text(kiwi_field(*v.node, "variableResolvedType"));
        // A missing type equals none of the four names and is skipped as well. Since this test
        // comes before the collection test, a variable causes at most one note.
        if (type != "FLOAT" && type != "COLOR" && type != "STRING" && type != "BOOLEAN") {
            note(ctx, std::string(interface_text("variables of unknown types were skipped")));
            continue;
        }
        // The id may have resolved and still name a record that wasn't accepted above, such as a
        // soft-deleted collection; keeping the variable would leave it pointing at nothing.
        if (!collection || !collections.contains(*collection)) {
            note(ctx,
                 std::string(interface_text("variables whose collection isn't in the file were skipped")));
            continue;
        }
        json values = json::object();
        const KiwiValue* data = kiwi_field(*v.node, "variableDataValues");
        if (const KiwiArray* entries =
                fig_is_object(data) ? fig_array(kiwi_field(*data, "entries")) : nullptr)
            for (const KiwiValue& e : *entries) {
                const KiwiValue* mode = kiwi_field(e, "modeID");
                auto key = mode ? read_fig_guid(*mode) : std::nullopt;
                if (!key) continue;
                // An unreadable value leaves its mode without an entry instead of writing null. If
                // a mode appears twice, the later readable value replaces the earlier one.
                if (auto value = variable_value(e)) values[*key] = std::move(*value);
            }
        json entry = json::object();
        entry["id"] = v.id;
        entry["name"] = std::string(fig_text(kiwi_field(*v.node, "name")).value_or("Variable"));
        entry["variableCollectionId"] = *collection;
        entry["resolvedType"] = std::string(*type);
        entry["valuesByMode"] = std::move(values);
        entry["description"] = std::string(fig_text(kiwi_field(*v.node, "description")).value_or(""));
        // An absent field leaves `scopes` out, while a present field always writes the list, even
        // an empty one, so the two cases stay distinguishable in the output.
        if (const KiwiValue* scopes = kiwi_field(*v.node, "variableScopes")) {
            json list = json::array();
            if (const KiwiArray* items = fig_array(scopes))
                for (const KiwiValue& s : *items)
                    if (auto t = fig_text(&s))
                        list.push_back(*t == "STROKE" ? std::string("STROKE_COLOR") : std::string(*t));
            entry["scopes"] = std::move(list);
        }
        // Appended after all the skips, so the order list names the same ids as the `variables`
        // object.
        variable_order.push_back(v.id);
        variables[v.id] = std::move(entry);
    }
    return json{{"variableCollections", std::move(collections)},
                {"variables", std::move(variables)},
                {"collectionOrder", std::move(collection_order)},
                {"variableOrder", std::move(variable_order)}};
}

// Works in two independent passes, first the variables bound to fields, then the modes set per
// collection. Each result is attached to `obj` only when it has content, so a layer with neither
// is left unchanged.
void map_fig_variable_bindings(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    const KiwiValue* map = stack_field(stack, "variableConsumptionMap");
    const KiwiArray* entries = fig_is_object(map) ? fig_array(kiwi_field(*map, "entries")) : nullptr;
    // Null until a binding comes (most layers have none); null reads as empty and writes as an object.
    json layer, style;
    // The test on `entries` covers a layer without the map. Entries apply in stored order, so when
    // two of them reach the same key the later one wins.
    for (std::size_t i = 0; entries && i < entries->size(); ++i) {
        const KiwiValue& e = (*entries)[i];
        if (!fig_is_object(&e)) continue;
        const KiwiValue* data = kiwi_field(e, "variableData");
        auto id = data ? model::json::read_fig_variable_alias(*data) : std::nullopt;
        if (!id) continue;
        const std::string field(fig_text(kiwi_field(e, "variableField")).value_or(""));
        bool done = false;
        for (const FieldKey& f : kLayerFields)
            if (f.field == field) {
                layer[std::string(f.key)] = alias(*id);
                done = true;
            }
        for (const FieldKey& f : kStyleFields)
            if (f.field == field) {
                style[std::string(f.key)] = alias(*id);
                done = true;
            }
        if (done) continue;
        // One radius binding spreads to the four corners. A corner's own binding overrides its
        // share if it comes later in the list, and is overwritten if it came earlier.
        if (field == "CORNER_RADIUS") {
            for (const char* k : {"topLeftRadius", "topRightRadius", "bottomLeftRadius", "bottomRightRadius"})
                layer[k] = alias(*id);
        } else if (field == "WIDTH" || field == "HEIGHT") {
            // The axes share one nested object, created once, so WIDTH followed by HEIGHT gives
            // `size` with both x and y instead of the second replacing the first.
            if (!layer.contains("size")) layer["size"] = json::object();
            layer["size"][field == "WIDTH" ? "x" : "y"] = alias(*id);
        } else if (field.starts_with("BORDER_")) {
            layer["strokeLeftWeight"] = alias(*id);
        } else {
            // Makes readable words of the field name for the note: SOME_FIELD becomes "some
            // field". Case is changed by ASCII arithmetic, so the locale has no effect.
            std::string name;
            for (char c : field)
                name += c == '_' ? ' ' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            note(ctx, fmt::format(kNoteBoundVariablesLater, fmt::arg("property", name)));
        }
    }
    if (!layer.empty()) obj["boundVariables"] = std::move(layer);
    // Assigns the whole `style` member and so replaces one that `obj` already holds. Code that
    // adds other style members has to run after this call.
    if (!style.empty()) obj["style"] = json{{"boundVariables", std::move(style)}};

    const KiwiValue* modes = stack_field(stack, "variableModeBySetMap");
    const KiwiArray* mode_entries = fig_is_object(modes) ? fig_array(kiwi_field(*modes, "entries")) : nullptr;
    json explicit_modes;
    bool skipped = false;
    for (std::size_t i = 0; mode_entries && i < mode_entries->size(); ++i) {
        const KiwiValue& e = (*mode_entries)[i];
        const KiwiValue* set = fig_is_object(&e) ? kiwi_field(e, "variableSetID") : nullptr;
        const KiwiValue* mode = fig_is_object(&e) ? kiwi_field(e, "variableModeID") : nullptr;
        auto mode_id = mode ? read_fig_guid(*mode) : std::nullopt;
        // An entry lacking either side is ignored without a note, as it names no choice that could
        // be lost.
        if (!set || !mode_id) continue;
        // Keyed by collection, so each has one mode and a later entry for the same collection
        // wins. The mode id is taken as it stands, without checking that the collection lists it.
        if (auto collection = resolve_fig_reference(ctx, set))
            explicit_modes[*collection] = *mode_id;
        else if (fig_is_object(set) && (kiwi_field(*set, "guid") || kiwi_field(*set, "assetRef")))
            skipped = true;
    }
    if (skipped)
        note(ctx, std::string(
                      interface_text("variable modes of collections that aren't in the file were skipped")));
    if (!explicit_modes.empty()) obj["explicitVariableModes"] = std::move(explicit_modes);
}

}  // namespace brendosta::format::fig
