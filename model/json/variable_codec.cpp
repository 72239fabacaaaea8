/*
 * Turns variables, their collections, modes and tagged values from JSON into records and back.
 * Reading is table-driven: each record lists its keys with the member and codec behind them, and
 * the codecs declared in the header are bound to these tables, so reading the whole record
 * descends to single modes and values. Writing is spelled out twice, as a Json tree and as
 * streamed text, with the same keys, order and omissions. A new key therefore has to go into the
 * table and both writers. Separately, one function tidies the scope list of an imported variable.
 */
#include "model/json/variable_codec.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "json/adjacent.h"
#include "json/containers.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

struct ValueAdjacent : AdjacentCodec<ValueAdjacent, VariableValue> {
    static constexpr AdjacentDesc kAdjacent{"type", "value", &kVariableValueKindTable, "VariableValue",
                                            "adjacently tagged enum VariableValue"};
    // The number in each entry is the alternative's place in VariableValue. The writers look the
    // type name up by that same index, so the variant, the name tables and this list must stay in
    // one order. String and Alias share TextCodec, so only the tag tells a text from an alias.
    static constexpr AdjacentVariant<VariableValue> kVariants[] = {
        content_adjacent<VariableValue, 0, ColorCodec>("Color"),
        content_adjacent<VariableValue, 1, F64Codec>("Number"),
        content_adjacent<VariableValue, 2, TextCodec>("String"),
        content_adjacent<VariableValue, 3, BoolCodec>("Boolean"),
        content_adjacent<VariableValue, 4, TextCodec>("Alias"),
    };
};

using TypeEnum = UnitEnumCodec<VariableType, kVariableTypeTable>;
using StringMap = TextMapCodec<TextCodec, std::map<std::string, std::string>>;
using ValueMap = TextMapCodec<VariableValueCodec, std::map<std::string, VariableValue>>;
using OptText = OptCodec<TextCodec>;

// The form [id, name] carries no keys, so its two texts can be told apart by position alone.
struct ModeRecord : RecordCodec<ModeRecord, Mode> {
    static constexpr FieldDesc kFields[] = {
        field<&Mode::id, TextCodec>("id", Presence::Required),
        field<&Mode::name, TextCodec>("name", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Mode", kFields};
};

// Modes go through ModeCodec, the entry point that also reads a mode on its own, so both places
// accept the same forms.
struct CollectionRecord : RecordCodec<CollectionRecord, Collection> {
    static constexpr FieldDesc kFields[] = {
        field<&Collection::id, TextCodec>("id", Presence::Required),
        field<&Collection::name, TextCodec>("name", Presence::Required),
        field<&Collection::modes, ListCodec<ModeCodec>>("modes", Presence::Required),
        field<&Collection::extends, OptText>("extends"),
    };
    static constexpr RecordDesc kRecord{"struct Collection", kFields};
};

// The scopes are taken as they are listed: dropping unknown names and repeats is the work of
// normalize_variable_scopes, which reading does not call. "values" is keyed by mode id, and each
// entry is a complete tagged value.
struct VariableRecord : RecordCodec<VariableRecord, Variable> {
    static constexpr FieldDesc kFields[] = {
        field<&Variable::id, TextCodec>("id", Presence::Required),
        field<&Variable::name, TextCodec>("name", Presence::Required),
        field<&Variable::collection, TextCodec>("collection", Presence::Required),
        field<&Variable::resolved_type, VariableTypeCodec>("resolvedType", Presence::Required),
        field<&Variable::values, ValueMap>("values", Presence::Required),
        field<&Variable::description, TextCodec>("description"),
        field<&Variable::scopes, OptCodec<ListCodec<TextCodec>>>("scopes"),
        field<&Variable::hidden_from_publishing, BoolCodec>("hiddenFromPublishing"),
        field<&Variable::extends, OptText>("extends"),
        field<&Variable::overrides, TextSetCodecOf<std::set<std::string>>>("overrides"),
        field<&Variable::code_syntax, StringMap>("codeSyntax"),
    };
    static constexpr RecordDesc kRecord{"struct Variable", kFields};
};

struct VariablesRecord : RecordCodec<VariablesRecord, Variables> {
    static constexpr FieldDesc kFields[] = {
        field<&Variables::collections, ListCodec<CollectionCodec>>("collections"),
        field<&Variables::variables, ListCodec<VariableCodec>>("variables"),
    };
    static constexpr RecordDesc kRecord{"struct Variables", kFields};
};

}  // namespace

// The tables above can name ModeCodec or VariableCodec before these lines because the header
// already declares them. That lets the records nest whatever the order here.
BRENDOSTA_JSON_CODEC_BY(VariableValueCodec, ValueAdjacent)
BRENDOSTA_JSON_CODEC_BY(VariableTypeCodec, TypeEnum)
BRENDOSTA_JSON_CODEC_BY(ModeCodec, ModeRecord)
BRENDOSTA_JSON_CODEC_BY(CollectionCodec, CollectionRecord)
BRENDOSTA_JSON_CODEC_BY(VariableCodec, VariableRecord)
BRENDOSTA_JSON_CODEC_BY(VariablesCodec, VariablesRecord)

CodecResult<std::vector<Collection>> deserialize_collection_list(TextReader& r) {
    // The same list codec as the "collections" key of VariablesRecord, so a bare list reads by the
    // rules of one inside the record.
    return ListCodec<CollectionCodec>::from_text(r);
}
CodecResult<std::vector<Mode>> deserialize_mode_list(TextReader& r) {
    return ListCodec<ModeCodec>::from_text(r);
}
CodecResult<std::vector<Variable>> deserialize_variable_list(TextReader& r) {
    return ListCodec<VariableCodec>::from_text(r);
}
CodecResult<std::map<std::string, VariableValue>> deserialize_variable_values(TextReader& r) {
    // ValueMap also stands behind the "values" key of VariableRecord, so a change to it reaches
    // whole variables as well as this bare map.
    return ValueMap::from_text(r);
}

CodecResult<std::map<std::string, std::string>> string_map_from_value(const Json& v) {
    // Shares its codec with the "codeSyntax" key.
    return StringMap::from_value(v);
}

CodecResult<std::map<std::string, VariableValue>> variable_values_from_value(const Json& v) {
    return ValueMap::from_value(v);
}

// The two results without names mean opposite things: an empty list allows no scope, none allows
// every scope. With valid names A and B, the items ["A", 7, "B", "A"] are kept as ["A", "B"]; if A
// and B are all the scopes of a type other than boolean, the result is none instead.
std::optional<std::vector<std::string>> normalize_variable_scopes(VariableType type,
                                                                  std::span<const Json> items) {
    std::vector<std::string> kept;
    for (const Json& item : items) {
        if (!item.is_string()) continue;
        // The is_string test has to come first, as get_ref asks for the stored type. The reference
        // points into the caller's item, and the text is copied only when it is kept.
        const auto& name = item.get_ref<const std::string&>();
        if (!scope_valid_for_type(type, name)) continue;
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        kept.push_back(name);
    }
    // Tested before the checks for every scope, so a list whose items were all dropped stays an
    // empty list and does not widen to every scope.
    if (kept.empty()) return kept;
    // One "ALL_SCOPES" outweighs any narrower names kept beside it. It has passed
    // scope_valid_for_type like the others by now.
    if (std::find(kept.begin(), kept.end(), "ALL_SCOPES") != kept.end()) return std::nullopt;
    // The loop below ends in none when it finds no scope missing, so a boolean has to leave before
    // it to keep its list.
    if (type == VariableType::boolean) return kept;
    // One missing scope is enough to keep the list as it is. The order of the kept names plays no
    // part.
    for (const ScopeInfo& scope : scopes_for_type(type)) {
        if (std::find(kept.begin(), kept.end(), scope.name) == kept.end()) return kept;
    }
    return std::nullopt;
}

// --- Value trees ------------------------------------------------------------------------------------

namespace {

// Takes both the scopes and the overrides: a vector keeps its order, a std::set comes out sorted.
// Starting from an array makes an empty list `[]`, which the scopes need to differ from an absent
// key.
Json text_list_to_value(const auto& texts) {
    Json out = Json::array();
    for (const auto& t : texts)
        out.push_back(t);
    return out;
}

Json string_map_to_value(const std::map<std::string, std::string>& m) {
    Json out = Json::object();
    for (const auto& [k, v] : m)
        out[k] = v;
    return out;
}

// The enumerator's number is the index into the table, so the names must follow the order of
// VariableType, and a new type needs its name at the same place.
std::string_view type_name(VariableType t) {
    return kVariableTypeNames[static_cast<std::size_t>(t)];
}

}  // namespace

Json variable_value_to_value(const VariableValue& v) {
    Json out = Json::object();
    // The tag comes from the index and not from the C++ type, in step with kVariants: index 1, a
    // NumberValue, gives "number".
    out["type"] = kVariableValueNames[v.index()];
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ColorValue>) {
                out["value"] = color_to_value(x.value);
            } else if constexpr (std::is_same_v<T, NumberValue>) {
                // A number that is not finite becomes null in the tree, whereas
                // serialize_variable_value writes 0 for it, so the two outputs differ for such a
                // value.
                out["value"] = json_f64(x.value);
            } else {
                // Texts, booleans and aliases end here and are stored as they are. A new
                // alternative would fall in here too unless it gets its own branch.
                out["value"] = x.value;
            }
        },
        v);
    return out;
}

Json variable_type_to_value(VariableType t) {
    return Json(type_name(t));
}

Json mode_to_value(const Mode& m) {
    Json out = Json::object();
    out["id"] = m.id;
    out["name"] = m.name;
    return out;
}

Json collection_to_value(const Collection& c) {
    Json out = Json::object();
    out["id"] = c.id;
    out["name"] = c.name;
    Json modes = Json::array();
    for (const auto& m : c.modes)
        modes.push_back(mode_to_value(m));
    out["modes"] = std::move(modes);
    // Left out when there is none, which reads back as none.
    if (c.extends) out["extends"] = *c.extends;
    return out;
}

Json variable_to_value(const Variable& v) {
    Json out = Json::object();
    out["id"] = v.id;
    out["name"] = v.name;
    out["collection"] = v.collection;
    out["resolvedType"] = type_name(v.resolved_type);
    Json values = Json::object();
    for (const auto& [mode, value] : v.values)
        values[mode] = variable_value_to_value(value);
    out["values"] = std::move(values);
    out["description"] = v.description;
    // Tests whether a list is present, not whether it has entries: an empty list is written as
    // `[]`, and only none drops the key. The overrides and code syntax below are dropped when
    // empty, since for them absent and empty mean the same.
    if (v.scopes) out["scopes"] = text_list_to_value(*v.scopes);
    if (v.hidden_from_publishing) out["hiddenFromPublishing"] = true;
    if (v.extends) out["extends"] = *v.extends;
    if (!v.overrides.empty()) out["overrides"] = text_list_to_value(v.overrides);
    if (!v.code_syntax.empty()) out["codeSyntax"] = string_map_to_value(v.code_syntax);
    return out;
}

// Both keys are written even when their lists are empty.
Json variables_to_value(const Variables& v) {
    Json out = Json::object();
    Json collections = Json::array();
    for (const auto& c : v.collections)
        collections.push_back(collection_to_value(c));
    Json variables = Json::array();
    for (const auto& x : v.variables)
        variables.push_back(variable_to_value(x));
    out["collections"] = std::move(collections);
    out["variables"] = std::move(variables);
    return out;
}

// --- Compact text -----------------------------------------------------------------------------------

void serialize_variable_value(JsonWriter& w, const VariableValue& v) {
    JsonObject o = w.object();
    o.field("type", kVariableValueNames[v.index()]);
    // The key is opened before the visit, and each branch then writes exactly one value for it. A
    // branch that wrote nothing or two values would break the object.
    JsonWriter& value = o.key("value");
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ColorValue>) {
                write_color(value, x.value);
            } else if constexpr (std::is_same_v<T, NumberValue>) {
                // The reader refuses null here: a number that is not finite is written as 0.
                value.value(x.value, 0.0);
            } else {
                value.value(x.value);
            }
        },
        v);
    o.end();
}

void serialize_variable_type(JsonWriter& w, VariableType t) {
    w.value(type_name(t));
}

void serialize_mode(JsonWriter& w, const Mode& m) {
    JsonObject o = w.object();
    o.field("id", m.id);
    o.field("name", m.name);
    o.end();
}

void serialize_collection(JsonWriter& w, const Collection& c) {
    JsonObject o = w.object();
    o.field("id", c.id);
    o.field("name", c.name);
    JsonArray modes = o.key("modes").array();
    for (const auto& m : c.modes)
        serialize_mode(modes.element(), m);
    // The inner array is ended before the object takes its next key, because the text goes out in
    // the order of the calls.
    modes.end();
    if (c.extends) o.field("extends", *c.extends);
    o.end();
}

// Must keep the keys, order and conditions of variable_to_value, so that both outputs read back
// alike.
void serialize_variable(JsonWriter& w, const Variable& v) {
    JsonObject o = w.object();
    o.field("id", v.id);
    o.field("name", v.name);
    o.field("collection", v.collection);
    o.field("resolvedType", type_name(v.resolved_type));
    JsonObject values = o.key("values").object();
    // A std::map runs in key order, so the same values give the same text whatever order they were
    // added in.
    for (const auto& [mode, value] : v.values)
        serialize_variable_value(values.key(mode), value);
    values.end();
    o.field("description", v.description);
    // As in the tree, an empty list is still written, and only none leaves the key out.
    if (v.scopes) o.key("scopes").list(*v.scopes);
    if (v.hidden_from_publishing) o.field("hiddenFromPublishing", true);
    if (v.extends) o.field("extends", *v.extends);
    if (!v.overrides.empty()) o.key("overrides").list(v.overrides);
    if (!v.code_syntax.empty()) {
        JsonObject code = o.key("codeSyntax").object();
        for (const auto& [platform, name] : v.code_syntax)
            code.field(platform, name);
        code.end();
    }
    o.end();
}

void serialize_variables(JsonWriter& w, const Variables& v) {
    JsonObject o = w.object();
    JsonArray collections = o.key("collections").array();
    for (const auto& c : v.collections)
        serialize_collection(collections.element(), c);
    collections.end();
    JsonArray variables = o.key("variables").array();
    for (const auto& x : v.variables)
        serialize_variable(variables.element(), x);
    variables.end();
    o.end();
}

}  // namespace brendosta::model::json
