/*
 * Writes chosen collections out as JSON or CSS, and brings such JSON into a document in two
 * stages. import_variables_json reads it into a ScratchVariables that belongs to no document,
 * leaving out what it can't use and noting why. merge_imported_variables then matches that result
 * by name with the document's collections, modes and variables, and gives new ids to what it adds.
 * Aliases are checked in both stages: the first sees only the JSON, the second knows what was
 * really merged and what the document already held.
 */
#include "engine/cmd/variable/variables_exchange.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/sync/variable_apply.h"
#include "engine/values/variable_edits.h"
#include "model/colour.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine {
namespace {

using model::VariableType;

// Counted in characters; applied to imported names and collection ids.
constexpr std::size_t kImportedTextChars = 100;
// Imported numbers are clamped to this size in both directions.
constexpr double kImportedNumberLimit = 1e9;

// Indexed by the enum's number on export, and searched on import, where the position is cast back
// to the enum. The order must therefore match the enumerators of VariableType.
constexpr std::string_view kRestTypeNames[] = {"COLOR", "FLOAT", "STRING", "BOOLEAN"};

// Comment ends broken, then the characters that would end a quoted text or a line made blanks.
std::string css_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
            out += "* /";
            ++i;
            continue;
        }
        out += text[i];
    }
    // A quote or raw line break would end a CSS string early, and a backslash would escape what
    // follows it. Each becomes one blank, so neighbouring words stay apart.
    for (char& c : out)
        if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\f') c = ' ';
    return out;
}

// Cuts by characters, since a cut by bytes could split one in two.
std::string cut_chars(std::string_view text, std::size_t chars) {
    return std::string(text.substr(0, base::byte_offset(text, chars)));
}

// Goes through all ids before looking at any name, so an exact id wins even over an earlier
// variable that has that text as its name. The pointer refers into `vars`.
const model::Variable* variable_by_id_then_name(const model::Variables& vars, std::string_view text) {
    for (const model::Variable& v : vars.variables)
        if (v.id == text) return &v;
    for (const model::Variable& v : vars.variables)
        if (v.name == text) return &v;
    return nullptr;
}

json::Json value_json(const model::VariableValue& value) {
    if (const auto* c = std::get_if<model::ColorValue>(&value))
        return json::Json{{"a", json::json_f32(c->value.a)},
                          {"b", json::json_f32(c->value.b)},
                          {"g", json::json_f32(c->value.g)},
                          {"r", json::json_f32(c->value.r)}};
    if (const auto* n = std::get_if<model::NumberValue>(&value)) return json::json_f64(n->value);
    if (const auto* s = std::get_if<model::StringValue>(&value)) return s->value;
    if (const auto* b = std::get_if<model::BooleanValue>(&value)) return b->value;
    // Only an alias gets this far. local_variables_json deals with aliases before it calls this,
    // because they need the variable list.
    return nullptr;
}

// Keeps the order of the document's list, not that of collection_ids. The pointers refer into
// `vars`, so it must outlive the result and stay unchanged.
std::vector<const model::Variable*> exported_variables(const model::Variables& vars,
                                                       std::span<const std::string> collection_ids) {
    std::set<std::string_view> chosen(collection_ids.begin(), collection_ids.end());
    std::vector<const model::Variable*> out;
    for (const model::Variable& v : vars.variables)
        if (chosen.contains(v.collection)) out.push_back(&v);
    return out;
}

}  // namespace

// Puts collections and variables into `meta` as objects keyed by id, the layout
// import_variables_json reads back. Collection ids that aren't found are left out.
json::Json local_variables_json(const model::Variables& vars, std::span<const std::string> collection_ids) {
    const auto variables = exported_variables(vars, collection_ids);
    // Decides below whether an alias can stay one. It holds views of the variables' own ids, valid
    // as long as `vars` is.
    std::set<std::string_view> exported_ids;
    for (const model::Variable* v : variables)
        exported_ids.insert(v->id);
    json::Json collections = json::Json::object();
    for (const std::string& cid : collection_ids) {
        const model::Collection* c = vars.collections.find(cid);
        if (c == nullptr) continue;
        json::Json modes = json::Json::array();
        for (const model::Mode& m : c->modes)
            modes.push_back(json::Json{{"modeId", m.id}, {"name", m.name}});
        json::Json ids = json::Json::array();
        for (const model::Variable* v : variables)
            if (v->collection == c->id) ids.push_back(v->id);
        // A collection without modes gets a null defaultModeId, as there is no first mode to read.
        collections[c->id] =
            json::Json{{"defaultModeId", c->modes.empty() ? json::Json() : json::Json(c->modes[0].id)},
                       {"hiddenFromPublishing", false},
                       {"id", c->id},
                       {"key", c->id},
                       {"modes", std::move(modes)},
                       {"name", c->name},
                       {"remote", false},
                       {"variableIds", std::move(ids)}};
    }
    json::Json out_vars = json::Json::object();
    for (const model::Variable* v : variables) {
        json::Json values = json::Json::object();
        for (const auto& [mode, value] : v->values) {
            const auto* alias = std::get_if<model::AliasValue>(&value);
            if (alias == nullptr) {
                values[mode] = value_json(value);
                continue;
            }
            // An alias has three outcomes. A target that is exported too stays a reference; one
            // outside the export is replaced by its resolved value, since its id would name
            // nothing in this JSON; one that can't be found or resolved leaves the mode out.
            const model::Variable* target = model::variable_by_id_or_name(vars, alias->value);
            if (target != nullptr && exported_ids.contains(target->id)) {
                values[mode] = json::Json{{"id", target->id}, {"type", "VARIABLE_ALIAS"}};
            } else if (target != nullptr) {
                if (auto resolved = model::resolve_variable(vars, target->id, {}))
                    values[mode] = value_json(*resolved);
            }
        }
        json::Json code = json::Json::object();
        for (const auto& [platform, name] : v->code_syntax)
            code[platform] = name;
        json::Json scopes = json::Json::array();
        // Unset scopes mean every scope and are spelled out as ["ALL_SCOPES"]. An empty list stays
        // empty, as it means the opposite.
        if (v->scopes)
            for (const std::string& sc : *v->scopes)
                scopes.push_back(sc);
        else
            scopes.push_back("ALL_SCOPES");
        out_vars[v->id] =
            json::Json{{"codeSyntax", std::move(code)},
                       {"description", v->description},
                       {"hiddenFromPublishing", v->hidden_from_publishing},
                       {"id", v->id},
                       {"key", v->id},
                       {"name", v->name},
                       {"remote", false},
                       {"resolvedType", kRestTypeNames[static_cast<std::size_t>(v->resolved_type)]},
                       {"scopes", std::move(scopes)},
                       {"valuesByMode", std::move(values)},
                       {"variableCollectionId", v->collection}};
    }
    return json::Json{{"error", false},
                      {"meta", json::Json{{"variableCollections", std::move(collections)},
                                          {"variables", std::move(out_vars)}}},
                      {"status", json::json_uint(200)}};
}

// Writes one rule per mode. The first mode goes under :root and so applies by default; the others
// go under an attribute selector that overrides it. A collection whose property name is --theme
// gives [data-theme="Dark"] for its mode Dark.
std::string variables_css(const model::Variables& vars, std::span<const std::string> collection_ids) {
    const auto variables = exported_variables(vars, collection_ids);
    std::string out;
    for (const std::string& cid : collection_ids) {
        const model::Collection* c = vars.collections.find(cid);
        if (c == nullptr) continue;
        std::string attribute = css_custom_property_name(c->name);
        // The leading dashes belong to custom property names only; with them the attribute would
        // read data---theme.
        attribute.erase(0, attribute.find_first_not_of('-'));
        for (std::size_t i = 0; i < c->modes.size(); ++i) {
            const model::Mode& mode = c->modes[i];
            const std::string selector =
                i == 0 ? std::string(":root")
                       : fmt::format("[data-{}=\"{}\"]", attribute, css_safe(mode.name));
            out += fmt::format("/* {} · {} */\n{} {{\n", css_safe(c->name), css_safe(mode.name), selector);
            for (const model::Variable* v : variables) {
                // `variables` covers all chosen collections, so each rule has to pick its own.
                if (v->collection != c->id) continue;
                auto it = v->values.find(mode.id);
                // A mode without a value writes no line, which leaves the value from :root in
                // effect.
                if (it == v->values.end()) continue;
                std::string text;
                if (const auto* col = std::get_if<model::ColorValue>(&it->second)) {
                    text = model::color_to_css(col->value);
                } else if (const auto* n = std::get_if<model::NumberValue>(&it->second)) {
                    text = bound_number_text(n->value);
                } else if (const auto* s = std::get_if<model::StringValue>(&it->second)) {
                    // The quotes make it a CSS string; css_safe has already removed anything that
                    // could end it early.
                    text = "\"" + css_safe(s->value) + "\"";
                } else if (const auto* b = std::get_if<model::BooleanValue>(&it->second)) {
                    text = b->value ? "true" : "false";
                } else {
                    // The four plain kinds were tested above, so the value left is an alias and
                    // std::get finds it.
                    const auto& alias = std::get<model::AliasValue>(it->second);
                    const model::Variable* target = variable_by_id_then_name(vars, alias.value);
                    if (target == nullptr) continue;
                    // Stays a reference that the browser looks up, not a copied value. An alias
                    // whose target isn't found writes no line.
                    text = fmt::format("var({})", css_variable_reference(*target));
                }
                out += fmt::format("  {}: {};\n", css_variable_reference(*v), text);
            }
            out += "}\n";
        }
    }
    return out;
}

// ---- Reading

namespace {

constexpr std::string_view kNoModes = "variable collections without modes were skipped";
constexpr std::string_view kNoCollection =
    "variables whose collection isn't in the variables JSON were skipped";
constexpr std::string_view kUnknownType = "variables of unknown types were skipped";
constexpr std::string_view kBadValue =
    "variable values that don't match their type (or composed colours) were skipped";
constexpr std::string_view kNoValues = "variables without readable values were skipped";
constexpr std::string_view kBadAlias =
    "variable aliases to variables that aren't in the variables JSON (or of another type) were skipped";
constexpr std::string_view kNoVariables =
    "no variables found: expected `meta.variables` (an object of variables by id, next to "
    "`meta.variableCollections`)";

// The text itself is the key, so a hundred variables with the same problem leave one note.
void note_once(std::vector<std::string>& notes, std::string_view note) {
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.emplace_back(note);
}

// A missing key and a value that isn't text both give empty text. Callers that must tell them
// apart test the key themselves, as the mode names do in import_variables_json.
std::string text_field(const json::Json& object, std::string_view key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The fallback serves only when there is no `name` at all; a name that is present but blank gives
// empty text. Names are trimmed before they are cut.
std::string imported_name(const json::Json& object, std::string_view fallback) {
    const std::string name = text_field(object, "name");
    std::string_view t = base::trim_white_space(name);
    return t.empty() && !object.contains("name") ? std::string(fallback) : cut_chars(t, kImportedTextChars);
}

// An absent channel takes the fallback, but one that is present and not a finite number gives
// none, so a malformed `a` spoils the colour instead of passing as opaque. Finite numbers are
// clamped: 1.2 becomes 1.
std::optional<float> channel(const json::Json& object, std::string_view key, std::optional<float> fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// A value of the type, an alias, or none.
std::optional<model::VariableValue> imported_value(VariableType type, const json::Json& v) {
    // An object with a `type` is either an alias or unreadable. Returning here keeps a composed
    // value from being taken for a plain colour.
    if (v.is_object() && v.contains("type")) {
        if (text_field(v, "type") == "VARIABLE_ALIAS" && v.contains("id") && v["id"].is_string())
            return model::AliasValue{v["id"].get<std::string>()};
        return std::nullopt;
    }
    switch (type) {
        case VariableType::color: {
            if (!v.is_object()) return std::nullopt;
            auto r = channel(v, "r", std::nullopt), g = channel(v, "g", std::nullopt),
                 b = channel(v, "b", std::nullopt), a = channel(v, "a", 1.0f);
            // Only `a` may be left out, and then counts as 1; a colour missing any of the other
            // three is refused whole.
            if (!r || !g || !b || !a) return std::nullopt;
            return model::ColorValue{model::Color{*r, *g, *b, *a}};
        }
        case VariableType::number: {
            if (!v.is_number()) return std::nullopt;
            const double n = v.get<double>();
            // Infinity and NaN are refused, while finite numbers beyond the limit are clamped:
            // 5e12 becomes 1e9.
            if (!std::isfinite(n)) return std::nullopt;
            return model::NumberValue{std::clamp(n, -kImportedNumberLimit, kImportedNumberLimit)};
        }
        case VariableType::string:
            // Stricter than parse_variable_value, which would turn a number into text.
            if (!v.is_string()) return std::nullopt;
            return model::StringValue{v.get<std::string>()};
        case VariableType::boolean:
            if (!v.is_boolean()) return std::nullopt;
            return model::BooleanValue{v.get<bool>()};
    }
    return std::nullopt;
}

}  // namespace

// Gives none only when there is no `variableCollections` object to read; otherwise it returns what
// could be used, with notes on the rest. Collections are read first because variables look theirs
// up, and aliases are tested last because they may point at any variable.
std::optional<ScratchVariables> import_variables_json(const json::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const json::Json* source = &value;
    // Accepts the whole reply with its `meta`, or just what `meta` contains.
    if (auto meta = value.find("meta"); meta != value.end() && meta->is_object()) source = &*meta;
    auto collections = source->find("variableCollections");
    if (collections == source->end() || !collections->is_object()) return std::nullopt;
    ScratchVariables out;
    // Ids that the accepted collections claim in `variableIds`, compared at the end with what was
    // imported.
    std::set<std::string> listed;
    for (const auto& [key, c] : collections->items()) {
        if (!c.is_object()) continue;
        model::Collection col;
        col.id = cut_chars(c.contains("id") && c["id"].is_string() ? c["id"].get<std::string>() : key,
                           kImportedTextChars);
        col.name = imported_name(c, "Collection");
        if (auto modes = c.find("modes"); modes != c.end() && modes->is_array()) {
            std::size_t n = 0;
            for (const json::Json& m : *modes) {
                // Counted before the entry is tested, so a nameless third mode is "Mode 3" even if
                // the second was unusable.
                ++n;
                if (!m.is_object() || !m.contains("modeId") || !m["modeId"].is_string()) continue;
                std::string name = text_field(m, "name");
                if (!m.contains("name") || !m["name"].is_string()) name = fmt::format("Mode {}", n);
                col.modes.push_back(model::Mode{m["modeId"].get<std::string>(), std::move(name)});
            }
        }
        const std::string first = text_field(c, "defaultModeId");
        auto def = std::find_if(col.modes.begin(), col.modes.end(),
                                [&](const model::Mode& m) { return m.id == first; });
        // Elsewhere the first mode is taken as the default, so the one named here moves to the
        // front. rotate keeps the others in order: A, B, C with default C becomes C, A, B. An
        // unknown default changes nothing.
        if (def != col.modes.end()) std::rotate(col.modes.begin(), def, def + 1);
        if (col.modes.empty()) {
            note_once(out.notes, kNoModes);
            continue;
        }
        // The first collection with an id wins. A repeated one adds neither modes nor listed ids.
        if (out.vars.collections.contains(col.id)) continue;
        if (auto ids = c.find("variableIds"); ids != c.end() && ids->is_array())
            for (const json::Json& id : *ids)
                if (id.is_string()) listed.insert(id.get<std::string>());
        out.vars.collections.push_back(std::move(col));
    }

    auto variables = source->find("variables");
    // The collections read so far are still returned, so a file without variables isn't mistaken
    // for another kind of JSON.
    if (variables == source->end() || !variables->is_object() || variables->empty()) {
        note_once(out.notes, kNoVariables);
        return out;
    }
    for (const auto& [key, v] : variables->items()) {
        if (!v.is_object()) continue;
        model::Variable var;
        var.id = v.contains("id") && v["id"].is_string() ? v["id"].get<std::string>() : key;
        var.name = imported_name(v, "Variable");
        // The pointer stays valid for the whole turn, because the collections are complete and
        // only the variable list grows from here on.
        const model::Collection* c = out.vars.collections.find(text_field(v, "variableCollectionId"));
        if (c == nullptr) {
            note_once(out.notes, kNoCollection);
            continue;
        }
        var.collection = c->id;
        const std::string type = text_field(v, "resolvedType");
        auto t = std::find(std::begin(kRestTypeNames), std::end(kRestTypeNames), type);
        if (t == std::end(kRestTypeNames)) {
            note_once(out.notes, kUnknownType);
            continue;
        }
        // The position in the name table is the enum's number: "STRING" is at 2 and becomes the
        // enumerator with that value.
        var.resolved_type = static_cast<VariableType>(t - std::begin(kRestTypeNames));
        if (auto values = v.find("valuesByMode"); values != v.end() && values->is_object())
            for (const auto& [mode, entry] : values->items()) {
                const std::string& mode_id = mode;  // a structured binding a lambda may capture
                // Values for modes the collection doesn't have are dropped without a note; only
                // values that can't be read leave one.
                if (std::none_of(c->modes.begin(), c->modes.end(),
                                 [&](const model::Mode& m) { return m.id == mode_id; }))
                    continue;
                if (auto read = imported_value(var.resolved_type, entry))
                    var.values.emplace(mode, std::move(*read));
                else
                    note_once(out.notes, kBadValue);
            }
        // One readable value is enough. Gaps in other modes are allowed here and filled by
        // merge_imported_variables.
        if (var.values.empty()) {
            note_once(out.notes, kNoValues);
            continue;
        }
        var.description = text_field(v, "description");
        // Without a list the field stays unset, which means every scope.
        if (auto scopes = v.find("scopes"); scopes != v.end() && scopes->is_array()) {
            std::vector<json::Json> items(scopes->begin(), scopes->end());
            var.scopes = model::json::normalize_variable_scopes(var.resolved_type, items);
        }
        if (auto hidden = v.find("hiddenFromPublishing"); hidden != v.end() && hidden->is_boolean())
            var.hidden_from_publishing = hidden->get<bool>();
        if (auto code = v.find("codeSyntax"); code != v.end() && code->is_object())
            for (const auto& [platform, name] : code->items())
                if (name.is_string()) var.code_syntax.emplace(platform, name.get<std::string>());
        // As with collections, the first variable with an id is kept.
        if (out.vars.variables.contains(var.id)) continue;
        out.vars.variables.push_back(std::move(var));
    }
    // Aliases must name a variable of the same type in the same JSON.
    std::map<std::string, VariableType> types;
    // An alias may name a variable that comes later in the JSON, so all types are collected before
    // any alias is tested.
    for (const model::Variable& v : out.vars.variables)
        types.emplace(v.id, v.resolved_type);
    bool dropped_values = false;
    out.vars.variables.update_each([&](model::Variable& v) {
        bool changed = false;
        for (auto it = v.values.begin(); it != v.values.end();) {
            const auto* alias = std::get_if<model::AliasValue>(&it->second);
            // A plain value gets types.end() as its target, which is why the test below asks for
            // `alias` before it reads the target's type.
            auto target = alias ? types.find(alias->value) : types.end();
            if (alias && (target == types.end() || target->second != v.resolved_type)) {
                note_once(out.notes, kBadAlias);
                it = v.values.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        // Set only when this pass took a variable's last value, so the clean-up below is skipped
        // when nothing was emptied.
        dropped_values = dropped_values || (changed && v.values.empty());
        return changed;
    });
    if (dropped_values) {
        // Aliases to a variable removed here aren't tested again; merge_imported_variables finds
        // no target for them and skips them with a warning.
        out.vars.variables.erase_unless([](const model::Variable& v) { return !v.values.empty(); });
        note_once(out.notes, kNoValues);
    }
    // `listed` is a set, so an id that two collections claim counts once, both among the missing
    // and in the total.
    std::size_t missing = 0;
    for (const std::string& id : listed)
        if (!out.vars.variables.contains(id)) ++missing;
    if (missing > 0)
        out.notes.push_back(
            fmt::format("{} of the {} variables the collections list in `variableIds` weren't imported",
                        missing, listed.size()));
    return out;
}

// Tries the plain name, then numbers from 2 to 999: with "Theme" and "Theme 2" taken, the result
// is "Theme 3". If all of them are taken, the plain name comes back.
std::string unique_collection_name(const model::Variables& vars, std::string_view base) {
    auto taken = [&](std::string_view name) {
        for (const model::Collection& c : vars.collections)
            if (c.name == name) return true;
        return false;
    };
    if (!taken(base)) return std::string(base);
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = fmt::format("{} {}", base, n);
        if (!taken(candidate)) return candidate;
    }
    return std::string(base);
}

// Works in three passes: collections with their modes, then variables, then values. Values come
// last because an alias can point at any imported variable and needs that one's id in this
// document. Matching goes by name; the imported ids serve only as keys of the maps that lead to
// the document's ids.
ImportCounts merge_imported_variables(model::Document& doc, const ScratchVariables& scratch) {
    ImportCounts counts;
    // The document's own ids for collections recorded under its libraries. They aren't merged
    // into, even when the name fits.
    std::set<std::string> library_copies;
    for (const model::ImportedRecord& r : doc.libraries->collections)
        library_copies.insert(r.local);
    std::map<std::string, std::string> collection_of;  // imported id -> this file's id
    // Keyed by collection and mode together, since two imported collections may use the same mode
    // id.
    std::map<std::pair<std::string, std::string>, std::string>
        mode_of;  // (imported collection, mode) -> mode
    for (const model::Collection& c : scratch.vars.collections) {
        std::string target;
        // When only an extending collection or a library copy has the name, the search finds
        // nothing and a new collection is made under a free name, such as "Theme 2".
        for (const model::Collection& mine : doc.variables.collections)
            if (mine.name == c.name && !mine.extends && !library_copies.contains(mine.id)) {
                target = mine.id;
                break;
            }
        if (target.empty()) {
            model::Collection added;
            added.id = model::new_collection_id(doc.variables, doc.client_id, doc.next_id);
            added.name = unique_collection_name(doc.variables, c.name);
            target = added.id;
            doc.variables.collections.push_back(std::move(added));
            ++counts.collections;
        }
        collection_of[c.id] = target;
        for (const model::Mode& m : c.modes) {
            // Fetched anew for each mode, because the previous turn may have changed the
            // collection list and left an older reference stale.
            const model::Collection& mine = *doc.variables.collections.find(target);
            auto same = std::find_if(mine.modes.begin(), mine.modes.end(),
                                     [&](const model::Mode& x) { return x.name == m.name; });
            // Modes are reused by name. Two imported modes with one name thus share a single mode
            // in the document.
            if (same != mine.modes.end()) {
                mode_of[{c.id, m.id}] = same->id;
                continue;
            }
            auto id = model::new_mode_id(doc.variables, target, doc.client_id, doc.next_id);
            // Without an id the mode is not mapped, so the last pass finds no entry for it and
            // skips its values.
            if (!id) continue;
            // Kept as a copy of the text, since `mine` may no longer be valid once the mode is
            // added.
            std::optional<std::string> first;
            if (!mine.modes.empty()) first = mine.modes.front().id;
            doc.variables.collections.mutate(target)->modes.push_back(model::Mode{*id, m.name});
            // Variables already in the collection get a value in the new mode, copied from the
            // first mode, so adding a mode leaves no gap in them. A collection's very first mode
            // has nothing to copy from.
            if (first)
                doc.variables.variables.update_each([&](model::Variable& v) {
                    if (v.collection != target) return false;
                    auto it = v.values.find(*first);
                    if (it == v.values.end()) return false;
                    // The value is copied before the insert, as it->second lives in the map being
                    // changed.
                    v.values.insert_or_assign(*id, model::VariableValue(it->second));
                    return true;
                });
            mode_of[{c.id, m.id}] = *id;
        }
    }

    std::map<std::string, std::string> variable_of;  // imported id -> this file's id
    // Pointers into `scratch`, which this function never changes. The document's variables are
    // remembered by id instead, because their list grows.
    std::vector<const model::Variable*> taken;
    for (const model::Variable& v : scratch.vars.variables) {
        auto c = collection_of.find(v.collection);
        if (c == collection_of.end()) continue;
        const model::Variable* same = nullptr;
        for (const model::Variable& mine : doc.variables.variables)
            if (mine.collection == c->second && mine.name == v.name) {
                same = &mine;
                break;
            }
        // A variable of the same name but another type is left as it is. The imported one gets no
        // entry in variable_of, so aliases to it are skipped as well.
        if (same != nullptr && same->resolved_type != v.resolved_type) {
            counts.warnings.push_back(
                fmt::format("`{}` is a {} variable in this file: the {} one was skipped", v.name,
                            variable_type_name(same->resolved_type), variable_type_name(v.resolved_type)));
            continue;
        }
        // An existing variable keeps its own description, scopes, code names and publishing flag;
        // only its values are replaced later.
        if (same != nullptr) {
            variable_of[v.id] = same->id;
            ++counts.updated;
        } else {
            model::Variable added;
            added.id = model::new_variable_id(doc.variables, doc.client_id, doc.next_id);
            added.name = v.name;
            added.collection = c->second;
            added.resolved_type = v.resolved_type;
            added.description = v.description;
            added.scopes = v.scopes;
            added.code_syntax = v.code_syntax;
            added.hidden_from_publishing = v.hidden_from_publishing;
            variable_of[v.id] = added.id;
            // Added without values; the last pass sets them once all ids are known.
            doc.variables.variables.push_back(std::move(added));
            ++counts.variables;
        }
        taken.push_back(&v);
    }

    for (const model::Variable* v : taken) {
        const std::string& id = variable_of.at(v->id);
        const std::string& target_collection = collection_of.at(v->collection);
        for (const auto& [mode, value] : v->values) {
            auto m = mode_of.find({v->collection, mode});
            if (m == mode_of.end()) continue;
            model::VariableValue stored = value;
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) {
                auto target = variable_of.find(alias->value);
                if (target == variable_of.end()) {
                    counts.warnings.push_back(fmt::format("`{}`: its alias target wasn't imported", v->name));
                    continue;
                }
                // Checked against the document, as merging can close a loop that the JSON doesn't
                // have. If A here aliases B in a mode the JSON lacks, an imported alias from B to
                // A is refused.
                auto checked = resolve_variable_ref(doc.variables, id, v->resolved_type, target->second);
                if (!checked) {
                    counts.warnings.push_back(fmt::format("`{}`: {}", v->name, checked.error()));
                    continue;
                }
                stored = model::AliasValue{*checked};
            }
            doc.variables.variables.mutate(id)->values.insert_or_assign(m->second, std::move(stored));
        }
        const model::Collection& c = *doc.variables.collections.find(target_collection);
        model::Variable* mine = doc.variables.variables.mutate(id);
        // Modes still without a value take the first value found in mode order, or the type's
        // default if there is none. In a new collection with Light and Dark, a variable imported
        // with only Dark 5 gets 5 for Light too.
        std::optional<model::VariableValue> fallback;
        for (const model::Mode& mode : c.modes)
            if (auto it = mine->values.find(mode.id); it != mine->values.end()) {
                fallback = it->second;
                break;
            }
        // try_emplace fills the gaps only, so imported values and those already there stay.
        for (const model::Mode& mode : c.modes)
            mine->values.try_emplace(mode.id,
                                     fallback ? *fallback : default_variable_value(mine->resolved_type));
    }
    return counts;
}

}  // namespace brendosta::engine
