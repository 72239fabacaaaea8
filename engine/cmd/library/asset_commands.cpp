/*
 * Brings published components, styles, variables and collections of a library into the current
 * document and puts them to use. A handler first resolves the library and the asset, by id or by
 * name, and refuses what isn't published. It then imports the asset into the writable document,
 * which yields a map from library ids to local ids. The local id goes into the reply or, through
 * run_handler, to an ordinary command such as instance.place or variable.bind, which knows nothing
 * of the library. Resolving comes before importing, so a wrong name is refused before the import
 * starts.
 */
#include "engine/cmd/library/asset_commands.h"

#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/library/library_lookup.h"
#include "engine/cmd/library/library_rows.h"
#include "engine/cmd/variable/variables_exchange.h"
#include "engine/layers/layer_queries.h"
#include "engine/library/import.h"
#include "engine/library/updates.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/extended_collections.h"

namespace brendosta::engine {

using json::Json;
using model::NodeId;

namespace {

constexpr std::size_t kMaxCollectionNameChars = 200;

// Keeps the resolved library together with the node id, because the id has meaning only in that
// library's document and the import needs both.
struct LibraryComponent {
    ResolvedLibrary library;
    NodeId id = 0;
};

// Finds the component named by `component`, which may be a number, an id as text or a name. The
// error quotes the value as it was passed.
EngineResult<LibraryComponent> resolve_library_component(Session& s, std::string_view command,
                                                         const Json& params) {
    auto lib = resolve_library_param(s, command, params);
    if (!lib) return fail(lib.error());
    const Json* value = param_value(params, "component");
    if (!value || value->is_null()) return invalid_params(command, "`component` (id or name) required");
    const model::LibraryManifest& m = lib->library->manifest;
    const model::Document& doc = *lib->library->document;
    // The node may be a component nested in another one: it is the outermost component around it
    // that must be published. The id that was asked for is kept, not the outer one.
    auto by_id = [&](NodeId id) -> bool {
        if (!model::contains_node(doc, id)) return false;
        auto outer = outermost_component(doc, id);
        if (!outer) return false;
        return std::any_of(m.components.begin(), m.components.end(),
                           [&](const model::LibraryAsset& a) { return a.id == *outer && a.published; });
    };
    // Names are looked up in the manifest, where the first published entry wins if two share a
    // name.
    auto by_name = [&](std::string_view name) -> std::optional<NodeId> {
        for (const model::LibraryAsset& a : m.components)
            if (a.published && a.name == name) return a.id;
        return std::nullopt;
    };
    std::optional<NodeId> found;
    // A number is taken only as an id, never as a name. A negative or fractional one fits neither
    // branch and ends in the error below.
    if (value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
        NodeId id = value->get<std::uint64_t>();
        if (by_id(id)) found = id;
    } else if (value->is_string()) {
        const std::string text = value->get<std::string>();
        // Text is tried as an id first. If it doesn't parse, or that id isn't published, it is
        // tried as a name, so a component whose name looks like an id can still be reached.
        if (auto id = model::parse_node_id(text); id && by_id(*id))
            found = *id;
        else
            found = by_name(text);
    }
    if (!found)
        return invalid_params(command,
                              fmt::format("\"{}\" publishes no component {}", lib->link.name, value->dump()));
    return LibraryComponent{std::move(*lib), *found};
}

// Declared ahead of its definition because library_import calls it first.
EngineResult<NodeId> copy_in_component(Session& s, const LibraryComponent& found);

// Copies the component in without placing an instance; the reply holds the local id, not the
// library's.
CommandResult library_import(Session& s, const Json& params) {
    constexpr std::string_view command = "library.import";
    auto found = resolve_library_component(s, command, params);
    if (!found) return fail(found.error());
    auto local = copy_in_component(s, *found);
    if (!local) return fail(local.error());
    return Json{{"component", json::json_uint(*local)}};
}

// Copies the component in; its local id.
EngineResult<NodeId> copy_in_component(Session& s, const LibraryComponent& found) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The map leads from library ids to local ids. Only the one component is asked for, and its
    // entry is looked up by the library id.
    auto map = import_library_components(doc, *found.library.library, {found.id}, false);
    if (!map) return fail(map.error());
    auto it = map->find(found.id);
    if (it == map->end()) return fail(Message{"the component didn't import"});
    return it->second;
}

// JSON has no form for infinity or NaN, so such a coordinate is passed on as null.
Json finite_or_null(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// Imports the component, then has instance.place put an instance of the local copy into the
// document.
CommandResult library_place(Session& s, const Json& params) {
    constexpr std::string_view command = "library.place";
    auto found = resolve_library_component(s, command, params);
    if (!found) return fail(found.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The centre of the view is the default for each coordinate on its own: with just an `x` of
    // 10, the instance goes to 10 and the view's center_y. A null or unreadable value keeps the
    // default as well.
    double x = (*tab)->view.center_x, y = (*tab)->view.center_y;
    if (const Json* v = param_value(params, "x"); v && !v->is_null())
        if (auto n = value_as_number(*v)) x = *n;
    if (const Json* v = param_value(params, "y"); v && !v->is_null())
        if (auto n = value_as_number(*v)) y = *n;
    // instance.place works on the current document, so the component has to be copied in before it
    // runs.
    auto local = copy_in_component(s, *found);
    if (!local) return fail(local.error());
    auto placed = run_handler(
        s, "instance.place",
        Json{{"component", json::json_uint(*local)}, {"x", finite_or_null(x)}, {"y", finite_or_null(y)}});
    if (!placed) return fail(placed.error());
    (*placed)["component"] = json::json_uint(*local);
    // The reply is that of instance.place with `component` set to the local id.
    return *placed;
}

CommandResult library_swap_at(Session& s, const Json& params) {
    auto found = resolve_library_component(s, "library.swapAt", params);
    if (!found) return fail(found.error());
    auto local = copy_in_component(s, *found);
    if (!local) return fail(local.error());
    // Of the caller's parameters only `x` and `y` are named to be carried over. `component` must
    // be the local id here, since the caller's value refers to the library.
    return run_handler(s, "instance.swapAt",
                       carry_params(params, {"x", "y"}, Json{{"component", json::json_uint(*local)}}));
}

// Goes through the styles twice, so an id match beats a name match wherever they stand. If the
// first style is named `s2` and the second has the id `s2`, the text `s2` gives the second.
EngineResult<std::string> library_style_id(const ResolvedLibrary& lib, std::string_view command,
                                           std::string_view text) {
    const auto& styles = lib.library->manifest.styles;
    for (const model::LibraryStyle& st : styles)
        if (st.published && st.id == text) return st.id;
    for (const model::LibraryStyle& st : styles)
        if (st.published && st.name == text) return st.id;
    return invalid_params(command, fmt::format("\"{}\" publishes no style `{}`", lib.link.name, text));
}

// Imports one style and applies its local copy to the layers given by `ids`, `id` and `target`.
CommandResult library_apply_style(Session& s, const Json& params) {
    constexpr std::string_view command = "library.applyStyle";
    auto lib = resolve_library_param(s, command, params);
    if (!lib) return fail(lib.error());
    auto text = required_text_param(command, params, "style");
    if (!text) return fail(text.error());
    auto id = library_style_id(*lib, command, *text);
    if (!id) return fail(id.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto map = import_library_styles(doc, *lib->library, TextSet{*id}, false);
    if (!map) return fail(map.error());
    // An empty map has to be caught here, because the next line reads its first entry.
    if (map->empty()) return fail(Message{"the style didn't import"});
    const std::string local = map->begin()->second;
    auto applied =
        run_handler(s, "style.apply", carry_params(params, {"ids", "id", "target"}, Json{{"style", local}}));
    if (!applied) return fail(applied.error());
    return Json{{"style", local}};
}

// Pairs the variable's id with its library, as the import takes both.
struct LibraryVariableRef {
    ResolvedLibrary library;
    std::string id;
};

// `key` is the parameter that holds the variable's id or name: `variable` when importing or
// binding, `alias` when aliasing. As with styles, ids are tried before names, and unpublished
// variables are passed over.
EngineResult<LibraryVariableRef> resolve_library_variable(Session& s, std::string_view command,
                                                          const Json& params, std::string_view key) {
    auto lib = resolve_library_param(s, command, params);
    if (!lib) return fail(lib.error());
    auto text = required_text_param(command, params, key);
    if (!text) return fail(text.error());
    const TextSet published = published_variable_ids(*lib->library);
    const auto& vars = lib->library->document->variables.variables;
    for (const model::Variable& v : vars)
        if (published.contains(v.id) && v.id == *text) return LibraryVariableRef{std::move(*lib), v.id};
    for (const model::Variable& v : vars)
        if (published.contains(v.id) && v.name == *text) return LibraryVariableRef{std::move(*lib), v.id};
    return invalid_params(command, fmt::format("\"{}\" publishes no variable `{}`", lib->link.name, *text));
}

// Imports one variable into the current document and returns the id of its local copy. The three
// commands that deal with a single variable go through here.
EngineResult<std::string> variable_copy_id(Session& s, const model::PublishedLibrary& library,
                                           const std::string& id) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto maps = import_library_variables(doc, library, TextSet{id}, {}, false);
    if (!maps) return fail(maps.error());
    // The import returns a pair of maps: `first` leads from library variable ids to local ones,
    // `second` does the same for collections.
    auto it = maps->first.find(id);
    if (it == maps->first.end()) return fail(Message{"the variable didn't import"});
    return it->second;
}

CommandResult library_import_variable(Session& s, const Json& params) {
    auto var = resolve_library_variable(s, "library.importVariable", params, "variable");
    if (!var) return fail(var.error());
    auto local = variable_copy_id(s, *var->library.library, var->id);
    if (!local) return fail(local.error());
    return Json{{"variable", *local}};
}

// The variable has to be local before variable.bind can refer to it, so the copy is made first and
// only its local id is passed on.
CommandResult library_bind_variable(Session& s, const Json& params) {
    auto var = resolve_library_variable(s, "library.bindVariable", params, "variable");
    if (!var) return fail(var.error());
    auto local = variable_copy_id(s, *var->library.library, var->id);
    if (!local) return fail(local.error());
    auto bound = run_handler(s, "variable.bind",
                             carry_params(params, {"ids", "id", "field"}, Json{{"variable", *local}}));
    if (!bound) return fail(bound.error());
    return Json{{"variable", *local}};
}

// Makes a variable of this document take its value from a library variable, by importing that one
// and storing an alias to the local copy. `variable` names the local side, `alias` the library
// side.
CommandResult library_alias_variable(Session& s, const Json& params) {
    constexpr std::string_view command = "library.aliasVariable";
    auto text = required_text_param(command, params, "variable");
    if (!text) return fail(text.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::Variable* target = nullptr;
    for (const model::Variable& v : doc.variables.variables)
        if (v.id == *text || v.name == *text) {
            target = &v;
            break;
        }
    const auto& records = doc.libraries->variables;
    // Variables that were themselves imported from a library are refused here, with the same
    // message as an unknown name: only the document's own variables can be pointed elsewhere.
    if (!target || std::any_of(records.begin(), records.end(),
                               [&](const model::ImportedRecord& r) { return r.local == target->id; }))
        return invalid_params(command, fmt::format("no local variable `{}`", *text));
    // Copied out now, because `target` points into the document's variable list, which the import
    // below may change.
    const model::VariableType type = target->resolved_type;
    auto var = resolve_library_variable(s, command, params, "alias");
    if (!var) return fail(var.error());
    // The types are compared before the import, so a mismatch, say a colour against a number, is
    // refused without leaving an unused copy in the document.
    if (const model::Variable* lv =
            model::variable_by_id_or_name(var->library.library->document->variables, var->id);
        lv && lv->resolved_type != type)
        return invalid_params(command, "the library variable has another type");
    auto local = variable_copy_id(s, *var->library.library, var->id);
    if (!local) return fail(local.error());
    // The new value is an object with an `alias` key instead of a plain value. `mode` is carried
    // over from the caller.
    auto set =
        run_handler(s, "variable.set",
                    carry_params(params, {"variable", "mode"}, Json{{"value", Json{{"alias", *local}}}}));
    if (!set) return fail(set.error());
    return Json{{"variable", *local}};
}

// Returns a pointer into the library's document, so it may be used only while `lib` is held. Ids
// are tried before names here too.
EngineResult<const model::Collection*> published_collection(const ResolvedLibrary& lib,
                                                            std::string_view command, std::string_view text) {
    const auto& entries = lib.library->manifest.collections;
    // A collection with no entry in the manifest counts as unpublished.
    auto published = [&](const model::Collection& c) {
        for (const model::LibraryCollection& e : entries)
            if (e.id == c.id) return e.published;
        return false;
    };
    const auto& collections = lib.library->document->variables.collections;
    for (const model::Collection& c : collections)
        if (published(c) && c.id == text) return &c;
    for (const model::Collection& c : collections)
        if (published(c) && c.name == text) return &c;
    return invalid_params(command,
                          fmt::format("\"{}\" publishes no variable collection `{}`", lib.link.name, text));
}

// Imports a library collection and sets one of its modes on the layers given by `ids` or `id`.
CommandResult library_set_variable_mode(Session& s, const Json& params) {
    constexpr std::string_view command = "library.setVariableMode";
    auto lib = resolve_library_param(s, command, params);
    if (!lib) return fail(lib.error());
    auto text = required_text_param(command, params, "collection");
    if (!text) return fail(text.error());
    auto collection = published_collection(*lib, command, *text);
    if (!collection) return fail(collection.error());
    auto mode_text = required_text_param(command, params, "mode");
    if (!mode_text) return fail(mode_text.error());
    const model::Mode* mode = nullptr;
    // Id and name are tested together in one pass, so the first mode that fits either way is
    // taken.
    for (const model::Mode& m : (*collection)->modes)
        if (m.id == *mode_text || m.name == *mode_text) {
            mode = &m;
            break;
        }
    if (!mode) return invalid_params(command, "no such mode");
    const std::string mode_id = mode->id;
    const std::string library_collection = (*collection)->id;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The set of variable ids is empty: only the collection is asked for, and its local id is
    // found in the second map.
    auto maps = import_library_variables(doc, *lib->library, {}, TextSet{library_collection}, false);
    if (!maps) return fail(maps.error());
    auto it = maps->second.find(library_collection);
    if (it == maps->second.end()) return fail(Message{"the collection didn't import"});
    const std::string local = it->second;
    auto set =
        run_handler(s, "variable.setMode",
                    carry_params(params, {"ids", "id"}, Json{{"collection", local}, {"mode", mode_id}}));
    if (!set) return fail(set.error());
    return Json{{"collection", local}};
}

// Creates a local collection that extends the imported copy of a library collection, and returns
// the id of the new one.
CommandResult library_extend_collection(Session& s, const Json& params) {
    constexpr std::string_view command = "library.extendCollection";
    auto lib = resolve_library_param(s, command, params);
    if (!lib) return fail(lib.error());
    auto text = required_text_param(command, params, "collection");
    if (!text) return fail(text.error());
    auto collection = published_collection(*lib, command, *text);
    if (!collection) return fail(collection.error());
    const std::string library_collection = (*collection)->id;
    const std::string library_name = (*collection)->name;
    const TextSet published = published_variable_ids(*lib->library);
    // Gathers the published variables that belong to this collection, so the import is asked for
    // them along with the collection itself.
    TextSet vars;
    for (const model::Variable& v : lib->library->document->variables.variables)
        if (published.contains(v.id) && v.collection == library_collection) vars.insert(v.id);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto maps = import_library_variables(doc, *lib->library, vars, TextSet{library_collection}, false);
    if (!maps) return fail(maps.error());
    auto it = maps->second.find(library_collection);
    if (it == maps->second.end()) return fail(Message{"the collection didn't import"});
    std::string name;
    // A given name is trimmed and cut to 200 characters. If it is missing or blank, the library's
    // name is used, so `Colors` becomes `Colors (extended)`.
    if (auto given = text_param(params, "name"))
        name = std::string(base::char_substr(base::trim_white_space(*given), 0, kMaxCollectionNameChars));
    if (name.empty()) name = fmt::format("{} (extended)", library_name);
    // Made unique only after the import, because the import may have added a collection with the
    // same name.
    name = unique_collection_name(doc.variables, name);
    model::Collection extended;
    extended.id = model::new_collection_id(doc.variables, doc.client_id, doc.next_id);
    extended.name = name;
    // Points at the local copy, not at the library's id, which means nothing in this document.
    extended.extends = it->second;
    // The id is copied before `extended` is moved into the list, as the moved-from string can no
    // longer be relied on.
    const std::string id = extended.id;
    doc.variables.collections.push_back(std::move(extended));
    // Has to follow the push_back, so that the new collection is among those the sync sees.
    sync_extended_collections(doc);
    return Json{{"id", id}};
}

}  // namespace

// Every record ends in true, as each of these handlers can change the document. The names here are
// written again inside the handlers for error messages, so the two must be changed together.
std::vector<CommandRecord> library_asset_commands() {
    return {
        {"library.import", "Import library component", kLibraryImportParams, library_import, true},
        {"library.place", "Place library component", kLibraryPlaceParams, library_place, true},
        {"library.swapAt", "Swap instance to library component", kLibrarySwapAtParams, library_swap_at, true},
        {"library.applyStyle", "Apply library style", kLibraryApplyStyleParams, library_apply_style, true},
        {"library.importVariable", "Import library variable", kLibraryImportVariableParams,
         library_import_variable, true},
        {"library.bindVariable", "Bind library variable", kLibraryBindVariableParams, library_bind_variable,
         true},
        {"library.aliasVariable", "Alias library variable", kLibraryAliasVariableParams,
         library_alias_variable, true},
        {"library.setVariableMode", "Set library variable mode", kLibrarySetVariableModeParams,
         library_set_variable_mode, true},
        {"library.extendCollection", "Extend library collection", kLibraryExtendCollectionParams,
         library_extend_collection, true},
    };
}

}  // namespace brendosta::engine
