/*
 * Carries out the `variable.*` commands that make, rename, reorder and remove collections and
 * their modes, and that let layers choose a mode. A handler reads its parameters, resolves
 * collections and modes given by id or name, takes a writable document through document_make_mut
 * and edits the collection list. Mode ids are also held outside that list, in the values and
 * overrides of variables and in the var_modes map of nodes, so a command that adds or removes
 * modes updates whichever of those it affects. Failures come back as errors that carry the
 * command's name.
 */
#include "engine/cmd/variable/collection_commands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/variable_edits.h"
#include "model/tree.h"
#include "model/variables.h"

namespace brendosta::engine {
namespace {

// The first collection whose id or name is `ref`, as a position in the document's list.
std::optional<std::size_t> collection_index(const model::Variables& vars, std::string_view ref) {
    // Ids and names are matched in the same pass, so an earlier collection whose name equals a
    // later one's id wins. The position holds only until the list gains, loses or reorders
    // entries.
    std::size_t i = 0;
    for (const model::Collection& c : vars.collections) {
        if (c.id == ref || c.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

// Counted in characters, not bytes. The rename commands for modes and for collections both use it.
constexpr std::size_t kModeNameLimit = 200;
// The tests compare this text word for word, so a new wording has to be made there too.
constexpr std::string_view kExtendedModes =
    "an extended collection's modes comes from the collection it extends (edit it there)";

EngineResult<std::string> required_text(std::string_view command, const json::Json& params,
                                        std::string_view key) {
    // Text made only of blanks passes here; trimmed_name and create_collection turn it down after
    // trimming.
    auto v = text_param(params, key);
    if (!v) return invalid_params(command, fmt::format("`{}` must be a string", key));
    return *v;
}

// Trimmed and cut to `limit` characters; "name can't be empty" when nothing is left.
EngineResult<std::string> trimmed_name(std::string_view command, std::string_view text, std::size_t limit) {
    // Trimming comes before the cut, so outer blanks don't use up the limit. byte_offset turns the
    // character count into a byte count, which keeps the cut between characters: 300 letters with
    // a limit of 200 leave the first 200.
    std::string_view t = base::trim_white_space(text);
    if (t.empty()) return invalid_params(command, "name can't be empty");
    return std::string(t.substr(0, base::byte_offset(t, limit)));
}

// A resolved target: the collection as a position for nth and mutate_nth, the mode as its id,
// which stays right when modes change places.
struct CollectionMode {
    std::size_t collection = 0;
    std::string mode;
};

// Shared by the commands that remove, rename and move a mode. The checks run in a fixed order:
// collection, then mode, then whether the collection is extended. An unknown mode of an extended
// collection is therefore reported as "no such mode". The mode's id is returned as a copy, because
// callers go on to change the very list it was read from.
EngineResult<CollectionMode> collection_and_mode_params(const model::Document& doc, std::string_view command,
                                                        const json::Json& params) {
    auto ref = required_text(command, params, "collection");
    if (!ref) return fail(ref.error());
    auto at = collection_index(doc.variables, *ref);
    if (!at) return invalid_params(command, "no such collection");
    auto mode_ref = required_text(command, params, "mode");
    if (!mode_ref) return fail(mode_ref.error());
    const model::Collection& c = doc.variables.collections.nth(*at);
    const model::Mode* mode = model::mode_by_id_or_name(c, *mode_ref);
    if (mode == nullptr) return invalid_params(command, "no such mode");
    if (c.extends) return invalid_params(command, std::string(kExtendedModes));
    return CollectionMode{*at, mode->id};
}

// Layers that chose the mode (or, with none, any mode) of the collection go back to Auto.
void drop_mode_choices(model::Document& doc, const std::string& collection, const std::string* mode) {
    // The layers are gathered first and changed afterwards, because node_mut works on the same
    // doc.nodes that the first loop walks. Layers without a matching choice never reach node_mut.
    std::vector<NodeId> hits;
    for (const auto& [id, node] : doc.nodes) {
        auto it = node.var_modes->find(collection);
        if (it != node.var_modes->end() && (mode == nullptr || it->second == *mode)) hits.push_back(id);
    }
    for (NodeId id : hits) {
        model::Node* node = model::node_mut(doc, id);
        // The map is edited as a copy and assigned back whole. Only this collection's entry goes;
        // choices made for other collections stay.
        auto modes = *node->var_modes;
        modes.erase(collection);
        node->var_modes = std::move(modes);
    }
}

CommandResult create_collection(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.createCollection";
    auto text = required_text(command, params, "name");
    if (!text) return fail(text.error());
    std::string_view name = base::trim_white_space(*text);
    if (name.empty()) return invalid_params(command, "name can't be empty");
    std::vector<std::string> modes;
    // Entries that aren't strings are skipped, so [1, true] ends up empty and is refused. A
    // `modes` that is absent or isn't a list gives the single default mode instead of an error.
    if (const json::Json* list = param_value(params, "modes"); list != nullptr && list->is_array()) {
        for (const json::Json& entry : *list)
            if (entry.is_string())
                modes.emplace_back(base::trim_white_space(entry.get_ref<const std::string&>()));
        if (modes.empty()) return invalid_params(command, "a collection needs at least one mode");
    } else {
        modes.emplace_back("Mode 1");
    }
    // Runs on the trimmed names, so a mode called " " is refused too.
    if (std::any_of(modes.begin(), modes.end(), [](const std::string& m) { return m.empty(); }))
        return invalid_params(command, "mode names can't be empty");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The parameters have been checked by now; what is left is the name clash, which needs the
    // document. It compares the trimmed name exactly, so names that differ in case can live side
    // by side.
    model::Document& doc = document_make_mut((*tab)->document);
    for (const model::Collection& c : doc.variables.collections)
        if (c.name == name)
            return invalid_params(command, fmt::format("a collection named `{}` already exists", name));
    model::Collection c;
    c.id = model::new_collection_id(doc.variables, doc.client_id, doc.next_id);
    c.name = std::string(name);
    // Mode ids are built from the collection's id and count from 1: Light and Dark in collection X
    // become X/mode1 and X/mode2. The first mode is the default one.
    for (std::size_t i = 0; i < modes.size(); ++i)
        c.modes.push_back(model::Mode{fmt::format("{}/mode{}", c.id, i + 1), std::move(modes[i])});
    // Copied out because the collection itself is moved into the list before the id is returned.
    const std::string id = c.id;
    doc.variables.collections.push_back(std::move(c));
    return json::Json{{"id", id}};
}

// Appends a mode and fills it with the values of a source mode, so the collection's variables have
// something to show in it. The source is resolved before the list changes, and a bad `from` leaves
// no half-made mode behind.
CommandResult add_mode(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.addMode";
    auto ref = required_text(command, params, "collection");
    if (!ref) return fail(ref.error());
    auto name = required_text(command, params, "name");
    if (!name) return fail(name.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto at = collection_index(doc.variables, *ref);
    if (!at) return invalid_params(command, "no such collection");
    const model::Collection& c = doc.variables.collections.nth(*at);
    if (c.extends) return invalid_params(command, std::string(kExtendedModes));
    // The collection's id and the source mode's id are kept as copies, so that nothing after
    // mutate_nth has to read through `c`.
    const std::string collection_id = c.id;
    auto mode_id = model::new_mode_id(doc.variables, collection_id, doc.client_id, doc.next_id);
    if (!mode_id) return invalid_params(command, "no such collection");
    std::optional<std::string> source;
    // A `from` that can't be read as text counts as absent, and the first mode, which is the
    // default, is duplicated. A `from` that is readable but matches no mode is an error.
    if (auto from = text_param(params, "from")) {
        const model::Mode* m = model::mode_by_id_or_name(c, *from);
        if (m == nullptr) return invalid_params(command, fmt::format("no mode `{}`", *from));
        source = m->id;
    } else if (!c.modes.empty()) {
        source = c.modes.front().id;
    }
    doc.variables.collections.mutate_nth(*at)->modes.push_back(model::Mode{*mode_id, std::move(*name)});
    // The callback returns true only for a variable it changed. A variable of this collection with
    // no value for the source mode gets none for the new one. Only values are copied, not override
    // marks.
    if (source)
        doc.variables.variables.update_each([&](model::Variable& v) {
            if (v.collection != collection_id) return false;
            auto it = v.values.find(*source);
            if (it == v.values.end()) return false;
            v.values.insert_or_assign(*mode_id, model::VariableValue(it->second));
            return true;
        });
    return json::Json{{"id", *mode_id}};
}

CommandResult remove_mode(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.removeMode";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto found = collection_and_mode_params(doc, command, params);
    if (!found) return fail(found.error());
    model::Collection* c = doc.variables.collections.mutate_nth(found->collection);
    // Checked before anything is erased, so a refused removal leaves the modes and the variables
    // as they were.
    if (c->modes.size() <= 1) return invalid_params(command, "a collection keeps at least one mode");
    // Order matters little between the three clean-ups, but all are needed: the mode leaves the
    // list, the variables lose its value and override, and layers that chose it return to Auto.
    std::erase_if(c->modes, [&](const model::Mode& m) { return m.id == found->mode; });
    const std::string collection_id = c->id;
    // Mode ids are handed out again, so an override of the removed mode would mark a new one.
    doc.variables.variables.update_each([&](model::Variable& v) {
        if (v.collection != collection_id) return false;
        // The plus makes both erasures run; with `||` a removed value would skip the override. The
        // sum is above zero when either of them held the mode.
        return v.values.erase(found->mode) + v.overrides.erase(found->mode) > 0;
    });
    drop_mode_choices(doc, collection_id, &found->mode);
    return ok_result();
}

CommandResult rename_mode(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.renameMode";
    // The new name is checked before the target is looked up, so a blank name is reported even
    // when the collection doesn't exist.
    auto text = required_text(command, params, "name");
    if (!text) return fail(text.error());
    auto name = trimmed_name(command, *text, kModeNameLimit);
    if (!name) return fail(name.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto found = collection_and_mode_params(doc, command, params);
    if (!found) return fail(found.error());
    // Only the name changes. The id stays, so variable values and layer choices keep pointing at
    // this mode. Nothing here refuses a name that another mode already has.
    for (model::Mode& m : doc.variables.collections.mutate_nth(found->collection)->modes)
        if (m.id == found->mode) m.name = *name;
    return ok_result();
}

CommandResult move_mode(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.moveMode";
    const json::Json* to_value = param_value(params, "to");
    std::optional<double> to = to_value == nullptr ? std::nullopt : value_as_number(*to_value);
    // Infinities and NaN are turned away here, because the index arithmetic below needs a finite
    // number.
    if (!to || !std::isfinite(*to)) return invalid_params(command, "`to` must be a number");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto found = collection_and_mode_params(doc, command, params);
    if (!found) return fail(found.error());
    auto& modes = doc.variables.collections.mutate_nth(found->collection)->modes;
    auto it =
        std::find_if(modes.begin(), modes.end(), [&](const model::Mode& m) { return m.id == found->mode; });
    if (it == modes.end()) return invalid_params(command, "no such mode");
    // The mode is taken out before the index is worked out, so `to` counts positions among the
    // remaining modes.
    model::Mode mode = std::move(*it);
    modes.erase(it);
    // Fractions are dropped and negatives become 0. The comparison is made in double before the
    // cast, since casting a value too large for size_t is undefined. With one mode left, -3 gives
    // 0, 1.9 gives 1, and 99 is capped at 1, the end.
    const double whole = std::max(0.0, std::trunc(*to));
    const std::size_t at =
        whole >= static_cast<double>(modes.size()) ? modes.size() : static_cast<std::size_t>(whole);
    modes.insert(modes.begin() + static_cast<std::ptrdiff_t>(at), std::move(mode));
    return ok_result();
}

CommandResult rename_collection(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.renameCollection";
    auto text = required_text(command, params, "name");
    if (!text) return fail(text.error());
    auto name = trimmed_name(command, *text, kModeNameLimit);
    if (!name) return fail(name.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto ref = required_text(command, params, "collection");
    if (!ref) return fail(ref.error());
    auto at = collection_index(doc.variables, *ref);
    if (!at) return invalid_params(command, "no such collection");
    // The collection's own entry is skipped by position, so renaming it to its present name is no
    // clash. The counter goes up on each round, whether or not the name is compared.
    std::size_t i = 0;
    for (const model::Collection& c : doc.variables.collections)
        if (i++ != *at && c.name == *name)
            return invalid_params(command, fmt::format("a collection named `{}` already exists", *name));
    doc.variables.collections.mutate_nth(*at)->name = std::move(*name);
    return ok_result();
}

CommandResult delete_collection(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.deleteCollection";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto ref = required_text(command, params, "collection");
    if (!ref) return fail(ref.error());
    // Looked up in the document as it stands, before a writable one is asked for, so an unknown
    // collection changes nothing.
    auto at = collection_index((*tab)->document->variables, *ref);
    if (!at) return invalid_params(command, "no such collection");
    model::Document& doc = document_make_mut((*tab)->document);
    // Copied, because the id is still needed after the collection has been erased.
    const std::string collection_id = doc.variables.collections.nth(*at).id;
    std::set<std::string> ids;
    for (const model::Variable& v : doc.variables.variables)
        if (v.collection == collection_id) ids.insert(v.id);
    // The variables go first: if that fails, the collection and the layers' choices are left in
    // place. The set is empty for a collection without variables, and the reply then counts 0.
    if (auto done = delete_variables(doc, ids); !done) return fail(done.error());
    doc.variables.collections.erase(collection_id);
    // With no mode given, each layer's choice for this collection is dropped, whichever mode it
    // was.
    drop_mode_choices(doc, collection_id, nullptr);
    return json::Json{{"deletedVariables", json::json_uint(ids.size())}};
}

// Sets or clears the choice on the given layers, on the selection, or failing both on the page.
// Unlike the commands that edit modes, it doesn't refuse an extended collection: choosing a mode
// leaves the collection itself unchanged.
CommandResult set_mode(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.setMode";
    auto ref = required_text(command, params, "collection");
    if (!ref) return fail(ref.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& seen = *(*tab)->document;
    auto at = collection_index(seen.variables, *ref);
    if (!at) return invalid_params(command, "no such collection");
    const model::Collection& c = seen.variables.collections.nth(*at);
    std::optional<std::string> mode;
    // Null and absent mean different things: null clears the choice, while a missing `mode` falls
    // through to required_text and is an error.
    const bool automatic = params.is_object() && params.contains("mode") && params["mode"].is_null();
    if (!automatic) {
        auto text = required_text(command, params, "mode");
        if (!text) return fail(text.error());
        const model::Mode* m = model::mode_by_id_or_name(c, *text);
        if (m == nullptr) return invalid_params(command, "no such mode");
        mode = m->id;
    }
    // The ids are copied before the loop, which may put another document in the tab; `seen` and
    // `c` belong to the one read at the start.
    const std::string collection_id = c.id;
    std::vector<NodeId> layers = ids_or_selection(s, params);
    if (layers.empty()) layers.push_back((*tab)->page);
    for (NodeId id : layers) {
        // The document is read from the tab afresh on each round, so a layer listed twice is seen
        // with its first change already made.
        auto seen_node = model::node_by_id(*(*tab)->document, id);
        if (!seen_node) return fail(NoSuchNode{id});
        auto it = seen_node->var_modes->find(collection_id);
        const bool chosen = it != seen_node->var_modes->end();
        // Already so: the layer (and, when all are, the document) stays shared.
        if (mode ? chosen && it->second == *mode : !chosen) continue;
        model::Node* node = model::node_mut(document_make_mut((*tab)->document), id);
        auto modes = *node->var_modes;
        if (mode)
            modes.insert_or_assign(collection_id, *mode);
        else
            modes.erase(collection_id);
        node->var_modes = std::move(modes);
    }
    return ok_result();
}

}  // namespace

// The names here and the `command` constants in the handlers aren't tied together by the compiler.
// Change both at once, or errors will name a command that isn't registered.
std::vector<CommandRecord> collection_commands() {
    return {
        {"variable.createCollection", "Create variable collection", "{name, modes? [names]}",
         create_collection, true},
        {"variable.addMode", "Add mode",
         "{collection, name, from? (mode id or name to duplicate; default: the default mode)}", add_mode,
         true},
        {"variable.setMode", "Set variable mode",
         "{ids? (frames/page), collection, mode (id or name; null: Auto, inherited from the parent)}",
         set_mode, true},
        {"variable.renameMode", "Rename mode", "{collection, mode, name}", rename_mode, true},
        {"variable.removeMode", "Delete mode", "{collection, mode} (a collection keeps at least one mode)",
         remove_mode, true},
        {"variable.moveMode", "Move mode",
         "{collection, mode, to (index; 0 = the default mode, layers on Auto follow it)}", move_mode, true},
        {"variable.renameCollection", "Rename collection", "{collection, name}", rename_collection, true},
        {"variable.deleteCollection", "Delete collection",
         "{collection} (with its variables; bound layers keep their values)", delete_collection, true},
    };
}

}  // namespace brendosta::engine
