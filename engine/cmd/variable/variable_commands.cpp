/*
 * Carries out the commands that create, set, edit, copy, delete, reset and list variables in the
 * current tab's document. The writing handlers resolve names and ids against the document as it
 * stands and call document_make_mut only afterwards, so a request refused by those checks leaves
 * it as it was. Handlers that work on one existing variable start from variable_target, which
 * yields the tab, the list position and a copy of the variable. Set, update and reset edit a copy
 * and put it back at that position, or skip the write when nothing differs. The table at the end
 * ties the handlers to their command names.
 */
#include "engine/cmd/variable/variable_commands.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/style_lookups.h"
#include "engine/values/variable_edits.h"
#include "json/print.h"
#include "model/json/variable_codec.h"
#include "model/variables.h"

namespace brendosta::engine {
namespace {

// Color, number (also "float"), string, boolean (also "bool"), any ASCII case.
std::optional<model::VariableType> variable_type_word(std::string_view text) {
    // Lowering first makes "Float" and "NUMBER" both give number. A word outside the list gives
    // none, which variable_create turns into a parameter error.
    const std::string word = base::ascii_lowered(text);
    if (word == "color") return model::VariableType::color;
    if (word == "number" || word == "float") return model::VariableType::number;
    if (word == "string") return model::VariableType::string;
    if (word == "boolean" || word == "bool") return model::VariableType::boolean;
    return std::nullopt;
}

// An {"alias": text} object is an alias of any type; otherwise the value read for the type.
std::optional<model::VariableValue> parse_variable_value(model::VariableType type, const json::Json& v) {
    // Tested before the type switch, so {"alias": "Brand"} is an alias even for a string variable,
    // which would otherwise take any JSON. The text is still raw here: the caller has to check it
    // and swap it for the target's id before storing it.
    if (v.is_object())
        if (auto it = v.find("alias"); it != v.end() && it->is_string())
            return model::AliasValue{it->get<std::string>()};
    switch (type) {
        case model::VariableType::number:
            if (auto n = value_as_number(v)) return model::NumberValue{*n};
            return std::nullopt;
        case model::VariableType::string:
            if (v.is_string()) return model::StringValue{v.get<std::string>()};
            // A string variable refuses nothing: JSON that isn't text is kept as its compact form,
            // so 12 becomes the text "12".
            return model::StringValue{json::json_to_compact_text(v)};
        case model::VariableType::boolean:
            // Only JSON true and false count; the text "true" gives none.
            if (v.is_boolean()) return model::BooleanValue{v.get<bool>()};
            return std::nullopt;
        case model::VariableType::color:
            if (auto c = color_value(v)) return model::ColorValue{*c};
            return std::nullopt;
    }
    return std::nullopt;
}

// This limit and the next are counted in characters, not bytes, because cut applies them.
constexpr std::size_t kDescriptionLimit = 10000;
constexpr std::size_t kCodeNameLimit = 500;
// The highest number variable_duplicate tries behind "copy" before it gives up.
constexpr int kCopyNameLimit = 999;

// Keeps at most `chars` characters. byte_offset turns the character count into a byte position, so
// the cut falls between characters, where a plain substr(0, chars) could split a multi-byte one.
std::string cut(std::string_view text, std::size_t chars) {
    return std::string(text.substr(0, base::byte_offset(text, chars)));
}

// A variable copied out of the list, with the position to write it back to. The position holds
// only while the list keeps its order and length, so use it before inserting or erasing.
struct Found {
    std::size_t index = 0;
    model::Variable variable;
};

// Copies the match by value, so the caller can edit it freely and later compare it with the
// document's entry.
EngineResult<Found> named_variable(std::string_view command, const model::Document& doc,
                                   const std::string& ref) {
    auto at = variable_index(doc.variables, ref);
    if (!at) return invalid_params(command, "no such variable");
    return Found{*at, doc.variables.variables.nth(*at)};
}

// The variable a command's `variable` parameter names, in the current tab.
struct Target {
    // Borrowed from current_tab, not owned.
    DocumentTab* tab = nullptr;
    Found found;
};

// Reads the parameter, then finds the tab, then looks the variable up, and passes on the first
// error met. A missing `variable` is therefore reported before a missing tab.
EngineResult<Target> variable_target(Session& s, std::string_view command, const json::Json& params) {
    auto ref = required_text_param(command, params, "variable");
    if (!ref) return tl::unexpected(ref.error());
    auto tab = current_tab(s);
    if (!tab) return tl::unexpected(tab.error());
    auto found = named_variable(command, *(*tab)->document, *ref);
    if (!found) return tl::unexpected(found.error());
    return Target{*tab, std::move(*found)};
}

// Fills the modes in three layers: entries of `values` first, then `value` for modes still empty,
// then the type's default. For a number with modes Light and Dark, {values: {Dark: 5}, value: 2}
// gives Light 2 and Dark 5; without `value`, Light gets 0.
CommandResult variable_create(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.create";
    auto collection_ref = required_text_param(command, params, "collection");
    if (!collection_ref) return fail(collection_ref.error());
    auto name = required_text_param(command, params, "name");
    if (!name) return fail(name.error());
    auto type_text = required_text_param(command, params, "type");
    if (!type_text) return fail(type_text.error());
    auto type = variable_type_word(*type_text);
    if (!type) return invalid_params(command, "type: color|number|string|boolean");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // `seen` and `c` refer to the document as it stood before the write, so neither is used after
    // document_make_mut.
    const model::Document& seen = *(*tab)->document;
    const model::Collection* c = model::collection_by_id_or_name(seen.variables, *collection_ref);
    if (c == nullptr) return invalid_params(command, "no such collection");
    std::map<std::string, model::VariableValue> values;
    // `values` that isn't an object is passed over, but an unknown mode or unreadable entry inside
    // one refuses the whole request.
    if (const json::Json* given = param_value(params, "values"); given && given->is_object()) {
        for (const auto& [key, entry] : given->items()) {
            const model::Mode* mode = model::mode_by_id_or_name(*c, key);
            if (mode == nullptr) return invalid_params(command, fmt::format("no mode `{}`", key));
            auto value = parse_variable_value(*type, entry);
            if (!value) return invalid_params(command, "invalid value");
            // Stored under the mode's id, whether the key was an id or a name. If two keys name
            // the same mode, the one read later wins.
            values.insert_or_assign(mode->id, std::move(*value));
        }
    }
    // An explicit null counts as left out, not as an invalid value.
    if (const json::Json* given = param_value(params, "value"); given && !given->is_null()) {
        auto value = parse_variable_value(*type, *given);
        if (!value) return invalid_params(command, "invalid value");
        // try_emplace leaves modes already filled from `values` alone, which is what gives them
        // precedence over the shared value.
        for (const model::Mode& m : c->modes)
            values.try_emplace(m.id, *value);
    }
    // After this each mode of the collection has a value, so lookups by mode id find one.
    for (const model::Mode& m : c->modes)
        values.try_emplace(m.id, default_variable_value(*type));
    // Aliases from `values` and `value` go through one check here. The new variable has no id yet,
    // so unlike in variable_set there is no test for an alias that leads back to it.
    for (auto& [mode, value] : values) {
        auto* alias = std::get_if<model::AliasValue>(&value);
        if (alias == nullptr) continue;
        const model::Variable* target = model::variable_by_id_or_name(seen.variables, alias->value);
        if (target == nullptr || target->resolved_type != *type)
            return invalid_params(command, fmt::format("no {} variable `{}` to alias",
                                                       variable_type_name(*type), alias->value));
        // The id replaces the text given, so renaming the target later doesn't break the alias.
        alias->value = target->id;
    }
    model::Variable v;
    v.name = std::move(*name);
    v.collection = c->id;
    v.resolved_type = *type;
    v.values = std::move(values);
    v.description = text_param(params, "description").value_or("");
    // Opened for writing only now, after the last check that can refuse the request.
    model::Document& doc = document_make_mut((*tab)->document);
    v.id = model::new_variable_id(doc.variables, doc.client_id, doc.next_id);
    // Copied out because v is moved into the list on the next line and the reply still needs the
    // id.
    const std::string id = v.id;
    doc.variables.variables.push_back(std::move(v));
    return json::Json{{"id", id}};
}

// Writes the value of one mode: the one `mode` names, or else the collection's first, which serves
// as the default. Values of other modes aren't touched.
CommandResult variable_set(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.set";
    auto target = variable_target(s, command, params);
    if (!target) return fail(target.error());
    DocumentTab* tab = target->tab;
    const model::Document& seen = *tab->document;
    Found* found = &target->found;
    model::Variable& v = found->variable;
    const model::Collection* c = model::collection_by_id_or_name(seen.variables, v.collection);
    if (c == nullptr) return invalid_params(command, "variable has no collection");
    std::string mode;
    if (auto mode_ref = text_param(params, "mode")) {
        const model::Mode* m = model::mode_by_id_or_name(*c, *mode_ref);
        if (m == nullptr) return invalid_params(command, "no such mode");
        mode = m->id;
    } else {
        if (c->modes.empty()) return invalid_params(command, "collection has no modes");
        mode = c->modes.front().id;
    }
    // A missing value, a null and one of the wrong type all leave `value` empty and end in the
    // same error. Testing for null first keeps a string variable from storing the text "null".
    const json::Json* given = param_value(params, "value");
    std::optional<model::VariableValue> value;
    if (given != nullptr && !given->is_null()) value = parse_variable_value(v.resolved_type, *given);
    if (!value) return invalid_params(command, "invalid value");
    if (auto* alias = std::get_if<model::AliasValue>(&*value)) {
        // Refuses a target of another type and one whose aliases lead back to this variable, then
        // hands back the id to store. This inner `target` hides the outer one, which `found` and
        // `v` still point into.
        auto target = resolve_variable_ref(seen.variables, v.id, v.resolved_type, alias->value);
        if (!target) return invalid_params(command, target.error());
        alias->value = *target;
    }
    // The mode is marked even when the value given equals the inherited one, so the first such
    // call still counts as a change. variable_reset_override removes the mark.
    if (v.extends) v.overrides.insert(mode);
    v.values.insert_or_assign(mode, std::move(*value));
    // v refers to found->variable and is already edited, so the comparison has to be with the
    // document's own entry.
    if (v == seen.variables.variables.nth(found->index)) return ok_result();  // nothing to change
    model::Document& doc = document_make_mut(tab->document);
    *doc.variables.variables.mutate_nth(found->index) = std::move(v);
    return ok_result();
}

// A scope list as `variable.update` takes it: null is every scope.
EngineResult<std::optional<std::vector<std::string>>> scopes_param(std::string_view command,
                                                                   const json::Json& given,
                                                                   model::VariableType type) {
    // An empty optional means every scope. An empty list is something else: it allows none.
    if (given.is_null()) return std::optional<std::vector<std::string>>{};
    if (!given.is_array()) return invalid_params(command, "scopes: [scope ids] or null");
    // get_ref in the next loop throws on anything that isn't text, so the entries' types are
    // settled first.
    for (const json::Json& e : given)
        if (!e.is_string()) return invalid_params(command, "scopes: [scope ids]");
    for (const json::Json& e : given) {
        const std::string& scope = e.get_ref<const std::string&>();
        if (!model::scope_valid_for_type(type, scope))
            return invalid_params(
                command, fmt::format("`{}` isn't a scope for {} variables", scope, variable_type_name(type)));
    }
    std::vector<json::Json> items(given.begin(), given.end());
    return model::json::normalize_variable_scopes(type, items);
}

// Collects every given field in a copy and writes once at the end. A valid name together with an
// unknown platform in `codeSyntax` therefore changes nothing, and fields left out keep their
// value.
CommandResult variable_update(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.update";
    auto target = variable_target(s, command, params);
    if (!target) return fail(target.error());
    DocumentTab* tab = target->tab;
    const model::Document& seen = *tab->document;
    Found* found = &target->found;
    model::Variable v = found->variable;
    std::optional<std::string> name;
    if (auto text = text_param(params, "name")) {
        if (v.extends)
            return invalid_params(command,
                                  "an inherited variable's name comes from the collection it extends "
                                  "(edit it there)");
        name = normalize_style_name(*text);
        if (!name) return invalid_params(command, "name can't be empty");
        // Names must be unique within a collection only. The variable itself is skipped by id, so
        // sending its current name again is no clash; the comparison uses the normalized name, as
        // that is what gets stored.
        for (const model::Variable& other : seen.variables.variables)
            if (other.id != v.id && other.collection == v.collection && other.name == *name)
                return invalid_params(
                    command, fmt::format("a variable named `{}` already exists in this collection", *name));
    }
    // The outer optional is empty when `scopes` wasn't given; the inner one is empty when it was
    // null, meaning every scope. Merging the two would make a request without `scopes` reset them.
    std::optional<std::optional<std::vector<std::string>>> scopes;
    if (const json::Json* given = param_value(params, "scopes")) {
        auto read = scopes_param(command, *given, v.resolved_type);
        if (!read) return fail(read.error());
        scopes = std::move(*read);
    }
    // Starts from the present names, so {WEB: "a", iOS: null} sets one, removes one and leaves
    // ANDROID as it was. A null or {} for the whole parameter changes nothing.
    std::map<std::string, std::string> code = v.code_syntax;
    if (const json::Json* given = param_value(params, "codeSyntax");
        given && !given->is_null() && !(given->is_object() && given->empty())) {
        if (!given->is_object()) return invalid_params(command, "codeSyntax: {WEB?, iOS?, ANDROID?}");
        for (const auto& [platform, entry] : given->items()) {
            if (platform != "WEB" && platform != "iOS" && platform != "ANDROID")
                return invalid_params(
                    command, fmt::format("codeSyntax: `{}` isn't a platform (WEB, iOS, ANDROID)", platform));
            if (entry.is_null()) {
                code.erase(platform);
            } else if (entry.is_string()) {
                // Blank text clears the entry just as null does; other text is trimmed before it
                // is cut to the limit.
                std::string_view t = base::trim_white_space(entry.get_ref<const std::string&>());
                if (t.empty())
                    code.erase(platform);
                else
                    code.insert_or_assign(platform, cut(t, kCodeNameLimit));
            } else {
                return invalid_params(command, "codeSyntax: names are strings");
            }
        }
    }
    v.code_syntax = std::move(code);
    if (name) v.name = std::move(*name);
    // Text over the limit is cut, not refused.
    if (auto text = text_param(params, "description")) v.description = cut(*text, kDescriptionLimit);
    if (scopes) v.scopes = std::move(*scopes);
    // A flag that can't be read is passed over and the other fields still apply.
    if (const json::Json* given = param_value(params, "hiddenFromPublishing"); given && !given->is_null())
        if (auto flag = value_as_bool(*given)) v.hidden_from_publishing = *flag;
    // Here v is a separate copy, so found->variable still holds the state before the edits.
    if (v == found->variable) return ok_result();
    model::Document& doc = document_make_mut(tab->document);
    *doc.variables.variables.mutate_nth(found->index) = std::move(v);
    return ok_result();
}

// Puts a copy right after the original, with a new id and the first free name. With "Red" and "Red
// copy" in the collection, the new one is "Red copy 2".
CommandResult variable_duplicate(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.duplicate";
    auto target = variable_target(s, command, params);
    if (!target) return fail(target.error());
    DocumentTab* tab = target->tab;
    const model::Document& seen = *tab->document;
    Found* found = &target->found;
    model::Variable copy = found->variable;
    // Looks only at the copy's own collection, since the same name may occur in others.
    auto taken = [&](const std::string& candidate) {
        for (const model::Variable& v : seen.variables.variables)
            if (v.collection == copy.collection && v.name == candidate) return true;
        return false;
    };
    std::optional<std::string> name;
    // n = 1 stands for the plain "copy" ending, so numbered names begin at 2. Filling `name` ends
    // the loop.
    for (int n = 1; n <= kCopyNameLimit && !name; ++n) {
        std::string candidate =
            n == 1 ? fmt::format("{} copy", copy.name) : fmt::format("{} copy {}", copy.name, n);
        if (!taken(candidate)) name = std::move(candidate);
    }
    if (!name) return invalid_params(command, "too many copies");
    model::Document& doc = document_make_mut(tab->document);
    copy.id = model::new_variable_id(doc.variables, doc.client_id, doc.next_id);
    copy.name = std::move(*name);
    // The link to the parent and the override marks go together, since marks mean nothing without
    // a parent. The values stay, so the copy shows what the original showed.
    copy.extends.reset();
    copy.overrides.clear();
    const std::string id = copy.id;
    // Inserting in the middle is done on a plain vector that then replaces the list: a variable at
    // index 3 gets its copy at 4, and later ones move up by one.
    std::vector<model::Variable> all = doc.variables.variables.to_vector();
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(found->index) + 1, std::move(copy));
    doc.variables.variables.assign(std::move(all));
    return json::Json{{"id", id}};
}

// Leaves the work to delete_variables, which also deals with the aliases and layer bindings that
// use the variable.
CommandResult variable_delete(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.delete";
    auto target = variable_target(s, command, params);
    if (!target) return fail(target.error());
    DocumentTab* tab = target->tab;
    Found* found = &target->found;
    if (found->variable.extends)
        return invalid_params(command, "an inherited variable stays while the collection it extends has it");
    model::Document& doc = document_make_mut(tab->document);
    if (auto done = delete_variables(doc, {found->variable.id}); !done) return fail(done.error());
    return ok_result();
}

// Removes the override mark from one mode, or from all marked modes, and copies the parent's
// values back in. Naming a mode that was never overridden is no error; if its value already equals
// the parent's, nothing is written.
CommandResult variable_reset_override(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.resetOverride";
    auto target = variable_target(s, command, params);
    if (!target) return fail(target.error());
    DocumentTab* tab = target->tab;
    const model::Document& seen = *tab->document;
    Found* found = &target->found;
    model::Variable v = found->variable;
    // A variable without a parent and one whose parent can't be found both give null and the same
    // error.
    const model::Variable* parent =
        v.extends ? model::variable_by_id_or_name(seen.variables, *v.extends) : nullptr;
    if (parent == nullptr)
        return invalid_params(command, "only variables an extended collection inherits have overrides");
    std::vector<std::string> modes;
    if (auto mode_ref = text_param(params, "mode")) {
        const model::Collection* c = model::collection_by_id_or_name(seen.variables, v.collection);
        if (c == nullptr) return invalid_params(command, "variable has no collection");
        const model::Mode* m = model::mode_by_id_or_name(*c, *mode_ref);
        if (m == nullptr) return invalid_params(command, "no such mode");
        modes.push_back(m->id);
    } else {
        // Copied to a separate list because the loop below erases from v.overrides, which would
        // upset a walk over the set itself.
        modes.assign(v.overrides.begin(), v.overrides.end());
    }
    for (const std::string& mode : modes) {
        v.overrides.erase(mode);
        // The parent's value is looked up under the same mode id. If it has none there, the mark
        // still goes and the variable keeps its present value.
        if (auto it = parent->values.find(mode); it != parent->values.end())
            v.values.insert_or_assign(mode, it->second);
    }
    if (v == found->variable) return ok_result();
    model::Document& doc = document_make_mut(tab->document);
    *doc.variables.variables.mutate_nth(found->index) = std::move(v);
    return ok_result();
}

// Takes no parameters and never opens the document for writing.
CommandResult variable_list(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    return model::json::variables_to_value((*tab)->document->variables);
}

}  // namespace

// The last column is true for the handlers that change the document and false for variable.list,
// which only reads. Names repeat the `command` constants the handlers pass to their errors, so
// change both together.
std::vector<CommandRecord> variable_value_commands() {
    return {
        {"variable.create", "Create variable",
         "{collection, name, type: color|number|string|boolean, value (default mode) | values {modeName: "
         "value}, description?}",
         variable_create, true},
        {"variable.set", "Set variable value",
         "{variable, mode? (name or id; default first), value | {alias: variable} (same type, no loops)}",
         variable_set, true},
        {"variable.delete", "Delete variable",
         "{variable} (bound layers keep their values; variables aliasing it take its values)",
         variable_delete, true},
        {"variable.list", "List variables", "{}", variable_list, false},
        {"variable.update", "Edit variable",
         "{variable, name?, description?, scopes? ([scope ids]; null or [\"ALL_SCOPES\"] = every supported "
         "property, [] = hidden from pickers), hiddenFromPublishing? (left out when the file is published as "
         "a "
         "library), codeSyntax? {WEB?, iOS?, ANDROID?: name code uses (\"\" clears)}}",
         variable_update, true},
        {"variable.duplicate", "Duplicate variable", "{variable} → {id}", variable_duplicate, true},
        {"variable.resetOverride", "Reset variable override",
         "{variable (a variable of an extended collection inherited from the collection it extends), mode? "
         "(id "
         "or name; every overridden mode when omitted)}  the value follows the inherited one again",
         variable_reset_override, true},
    };
}

}  // namespace brendosta::engine
