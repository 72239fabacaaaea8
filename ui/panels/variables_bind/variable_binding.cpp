/*
 * Links properties to variables, from the name a bound row shows to the command a pick sends.
 * Opening a picker stores one request in widget memory, which holds what is to be bound, the
 * wanted type and the anchor. That request and the search text become a filter, and the filter is
 * run over the local collections and then the loaded libraries to give the groups to draw. A pick
 * is turned into commands according to the request's target, and closing removes both the request
 * and the search text. The mode rows are built apart from this, from the same loaded libraries and
 * import records.
 */
#include "ui/panels/variables_bind/variable_binding.h"

#include <algorithm>
#include <set>

#include "base/unicode.h"
#include "engine/cmd/variable/variable_binding.h"
#include "engine/values/variable_edits.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::WidgetMemory;

// Every kind of target shares this one key, so at most one picker is open and a new request
// replaces the old one.
void store_request(WidgetMemory& memory, VariablePickerRequest request) {
    memory.set(key_id(kPickerRequestKey), std::move(request));
}

// Compares the two enums by number, so the four concrete filters must keep the same values as the
// matching variable types. Reordering either enum would offer wrong types without a compile error.
bool type_fits(VariableTypeFilter type, model::VariableType t) {
    return type == VariableTypeFilter::any || static_cast<std::uint8_t>(t) == static_cast<std::uint8_t>(type);
}

// Works for collection records and variable records alike, as both name the local copy in the same
// member; the caller must pass the list that suits the id.
bool is_local_copy(const std::vector<model::ImportedRecord>& records, std::string_view id) {
    return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.local == id; });
}

// A collection missing from the manifest counts as unpublished, just like one listed with the flag
// off.
bool published_collection(const model::LibraryManifest& manifest, std::string_view id) {
    return std::any_of(manifest.collections.begin(), manifest.collections.end(),
                       [&](const model::LibraryCollection& c) { return c.id == id && c.published; });
}

// Strips blanks, tabs and line ends from both ends and leaves inner ones alone: "  SPACE " becomes
// "SPACE". Text of blanks alone becomes empty, which the filter treats as no search.
std::string trimmed(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && ws(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && ws(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// First finds the one reference all layers hold, then looks for the variable it names. A missing
// node, a missing binding or a differing reference ends the search with nothing.
std::optional<std::string> shared_bound_variable(const model::Document& doc, std::span<const NodeId> ids,
                                                 std::string_view field) {
    // The lookup below dereferences ref, which is set only if the loop ran at least once.
    if (ids.empty()) return std::nullopt;
    std::optional<std::string> ref;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) return std::nullopt;
        const auto it = n->bound->find(std::string(field));
        if (it == n->bound->end()) return std::nullopt;
        // References are compared as text. One layer bound by id and another by name count as
        // different, even if both lead to the same variable.
        if (ref && *ref != it->second) return std::nullopt;
        ref = it->second;
    }
    // An id match wins over a name match, wherever the two stand in the list. So a name match is
    // only remembered, the first one kept, and the loop goes on in case a later variable has that
    // id.
    const model::Variable* by_id = nullptr;
    const model::Variable* by_name = nullptr;
    for (const model::Variable& v : doc.variables.variables) {
        if (v.id == *ref) {
            by_id = &v;
            break;
        }
        if (!by_name && v.name == *ref) by_name = &v;
    }
    if (by_id) return by_id->name;
    if (by_name) return by_name->name;
    return std::nullopt;
}

// Number is the fallback: "fills/0/color" gives color by its ending, while "width" and
// "layoutGrids/1/gutter" match no case and give number.
VariableTypeFilter field_type_filter(std::string_view field) {
    if (field == "visible") return VariableTypeFilter::boolean;
    if (field == "characters") return VariableTypeFilter::string;
    if (field.ends_with("/color")) return VariableTypeFilter::color;
    return VariableTypeFilter::number;
}

void request_variable_picker(WidgetMemory& memory, std::span<const NodeId> ids, std::string_view field,
                             VariableTypeFilter type, ui_support::Point anchor) {
    // The ids and the field are copied, because the request is read in later frames, when the
    // caller's span and view may be gone.
    store_request(memory, {LayersTarget{{ids.begin(), ids.end()}, std::string(field)}, type, anchor});
}

void request_variable_alias_picker(WidgetMemory& memory, std::string_view variable, std::string_view mode,
                                   VariableTypeFilter type, ui_support::Point anchor) {
    store_request(memory, {VariableAliasTarget{std::string(variable), std::string(mode)}, type, anchor});
}

void request_style_field_picker(WidgetMemory& memory, std::string_view style, std::string_view field,
                                VariableTypeFilter type, ui_support::Point anchor) {
    store_request(memory, {StyleFieldTarget{std::string(style), std::string(field)}, type, anchor});
}

void request_proto_variable_picker(WidgetMemory& memory, const PickRequest& pick, VariableTypeFilter type,
                                   ui_support::Point anchor) {
    store_request(memory, {pick, type, anchor});
}

std::optional<VariablePickerRequest> variable_picker_request_get(const WidgetMemory& memory) {
    return memory.get<VariablePickerRequest>(key_id(kPickerRequestKey));
}

void variable_picker_close(WidgetMemory& memory) {
    memory.remove<VariablePickerRequest>(key_id(kPickerRequestKey));
    // The search text goes with the request, so the next picker starts with an empty search.
    memory.remove<std::string>(key_id(kPickerQueryKey));
}

void run_variable_bind(AppState& app, WidgetMemory& memory, std::span<const NodeId> ids,
                       std::string_view field, VariableTypeFilter type, const VariableAction& action) {
    // Only two actions do anything here; the empty one passes both tests and leaves the app and
    // the memory as they are.
    if (std::holds_alternative<DetachVariable>(action)) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(ids);
        p["field"] = std::string(field);
        p["variable"] = nullptr;
        run_ui_command(app, "variable.bind", std::move(p));
    } else if (const auto* open = std::get_if<OpenVariablePicker>(&action)) {
        request_variable_picker(memory, ids, field, type, open->anchor);
    }
}

void bind_picked_variable(AppState& app, std::span<const NodeId> ids, std::string_view field,
                          const PickedVariable& picked) {
    json::Json p = json::Json::object();
    if (picked.library) p["library"] = *picked.library;
    p["variable"] = picked.variable;
    p["ids"] = ids_json(ids);
    p["field"] = std::string(field);
    // A library's variable needs its own command, with the library's key beside the variable id,
    // since that id means nothing in the local document by itself.
    run_ui_command(app, picked.library ? "library.bindVariable" : "variable.bind", std::move(p));
}

// Follows the order of the document's links, which becomes the order of the library groups in the
// picker.
std::vector<LoadedLibrary> loaded_libraries(const engine::LibraryCache& cache, const model::Document& doc) {
    std::vector<LoadedLibrary> out;
    for (const model::LibraryLink& link : doc.libraries->enabled) {
        const auto it = cache.entries.find(link.path);
        if (it == cache.entries.end()) continue;
        const auto* lib = std::get_if<engine::SharedLibrary>(&it->second.result);
        // Everything returned has a library and a document, and the functions below dereference
        // both without checking. A link that is not in the cache, failed to load or has no
        // document is left out.
        if (!lib || !*lib || !(*lib)->document) continue;
        out.push_back({link.id, link.name.empty() ? link.id : link.name, *lib});
    }
    return out;
}

// Builds the rows in three passes: local collections, published collections of loaded libraries,
// then import records not yet covered. A collection with fewer than two modes gives no row in any
// pass.
std::vector<VariableModeRow> variable_mode_rows(const model::Document& doc,
                                                std::span<const LoadedLibrary> libraries) {
    const model::Libraries& records = *doc.libraries;
    std::vector<VariableModeRow> out;
    // Holds the local ids of copies that already have a row, so the last pass does not list them
    // twice.
    std::set<std::string> listed;
    for (const model::Collection& c : doc.variables.collections) {
        // Copies are skipped here because the later passes list them with their library's name.
        if (c.modes.size() < 2 || is_local_copy(records.collections, c.id)) continue;
        out.push_back({c, std::nullopt, "", std::nullopt, std::nullopt});
    }
    // Uses the name on the document's link, and the key itself when there is no such link.
    const auto display_name = [&](std::string_view key) {
        for (const model::LibraryLink& l : records.enabled)
            if (l.id == key) return l.name;
        return std::string(key);
    };
    for (const LoadedLibrary& lib : libraries) {
        const model::Document& ldoc = *lib.library->document;
        for (const model::Collection& c : ldoc.variables.collections) {
            if (!published_collection(lib.library->manifest, c.id)) continue;
            VariableModeRow row{c, lib.key, display_name(lib.key), c.id, std::nullopt};
            for (const model::ImportedRecord& r : records.collections) {
                if (r.library != lib.key || r.key != c.id) continue;
                if (const model::Collection* local =
                        model::collection_by_id_or_name(doc.variables, r.local)) {
                    // The local copy replaces the library's collection in the row, so its name and
                    // modes are the ones shown. In the tests the library's "Brand" appears as
                    // "Brand copy" with the local id "VariableCollectionId:3".
                    row.collection = *local;
                    row.local_id = local->id;
                }
                break;
            }
            // Tested after the swap, so the number of modes in the copy decides when there is one.
            if (row.collection.modes.size() < 2) continue;
            if (row.local_id) listed.insert(*row.local_id);
            out.push_back(std::move(row));
        }
    }
    for (const model::ImportedRecord& r : records.collections) {
        if (listed.contains(r.local)) continue;
        const model::Collection* local = model::collection_by_id_or_name(doc.variables, r.local);
        if (!local || local->modes.size() < 2) continue;
        // A second record that points to the same copy then gives no further row.
        listed.insert(r.local);
        out.push_back({*local, r.library, display_name(r.library), r.key, r.local});
    }
    return out;
}

// Derives all that the candidate check needs from the request, so the check can run per variable
// without knowing the kind of target.
PickerFilter picker_filter_for(const VariablePickerRequest& request, const model::Document& doc,
                               std::string_view query) {
    PickerFilter f;
    f.type = request.type_filter;
    // Lowered once here, since the candidate check expects lowered text: "  SPACE " becomes
    // "space".
    f.search = base::to_lower(trimmed(query));
    if (const auto* layers = std::get_if<LayersTarget>(&request.target)) {
        f.field = layers->field;
        // The scope is taken from the first layer alone and stands for the whole selection.
        // Without layers, or if the field has no scope, no scope limit applies.
        if (!layers->ids.empty())
            if (const auto scope = engine::binding_field_scope(doc, layers->ids.front(), layers->field))
                f.scope = std::string(*scope);
    } else if (const auto* alias = std::get_if<VariableAliasTarget>(&request.target)) {
        // Keeps a copy of the target variable. If it no longer exists the filter carries no
        // target, and the alias rules are skipped.
        if (const model::Variable* v = model::variable_by_id_or_name(doc.variables, alias->variable))
            f.aliased = *v;
    }
    // Style fields take local variables only; layers, aliases and prototype actions also a library's.
    f.local_only = std::holds_alternative<StyleFieldTarget>(request.target);
    return f;
}

// Runs the cheap tests first and leaves the alias chain for last. The doc passed is the local one
// even for a library's candidate, and a null library means a local candidate.
bool variable_picker_filter(const PickerFilter& f, const model::Document& doc,
                            const model::PublishedLibrary* library, const model::Variable& candidate) {
    // A text's "characters" accepts a number too, though its filter asks for strings.
    if (!type_fits(f.type, candidate.resolved_type) &&
        !(f.field && *f.field == "characters" && candidate.resolved_type == model::VariableType::number))
        return false;
    if (library && f.local_only) return false;
    if (!f.search.empty() && !base::lowered_contains(candidate.name, f.search)) return false;
    if (f.scope && !model::variable_allows_scope(candidate, *f.scope)) return false;
    // A library's ids belong to another document, so comparing them with the local target would
    // mix up unrelated variables.
    if (library || !f.aliased) return true;
    // A variable that aliases nothing cannot lead back to the target: only the target itself is left out.
    // The engine checks the chain again when the pick is sent.
    const bool aliases = std::any_of(candidate.values.begin(), candidate.values.end(), [](const auto& mode) {
        return std::holds_alternative<model::AliasValue>(mode.second);
    });
    // The type must equal the target's as well, which matters when the type filter is any and has
    // let all types through.
    if (!aliases) return candidate.id != f.aliased->id && candidate.resolved_type == f.aliased->resolved_type;
    // Asks the engine to resolve the candidate as a reference held by the target. If variable 6
    // aliases 7 and 7 is the target, there is no result and 6 is not offered.
    return engine::resolve_variable_ref(doc.variables, f.aliased->id, f.aliased->resolved_type, candidate.id)
        .has_value();
}

std::vector<PickerGroup> variable_picker_groups(const model::Document& doc,
                                                std::span<const LoadedLibrary> libraries,
                                                const PickerFilter& filter) {
    std::vector<PickerGroup> out;
    // The variables come from the owner, which is the local document or the library's, while the
    // filter gets the local document in both cases.
    const auto add = [&](const model::Collection& c, const model::Document& owner, const LoadedLibrary* lib) {
        PickerGroup g{c, lib ? std::optional<std::string>(lib->key) : std::nullopt, lib ? lib->name : "", {}};
        for (const model::Variable& v : owner.variables.variables)
            if (v.collection == c.id &&
                variable_picker_filter(filter, doc, lib ? lib->library.get() : nullptr, v))
                g.variables.push_back(v);
        // A collection in which nothing passes is dropped, so the picker draws no header without
        // rows.
        if (!g.variables.empty()) out.push_back(std::move(g));
    };
    for (const model::Collection& c : doc.variables.collections)
        if (!is_local_copy(doc.libraries->collections, c.id)) add(c, doc, nullptr);
    for (const LoadedLibrary& lib : libraries)
        for (const model::Collection& c : lib.library->document->variables.collections)
            if (published_collection(lib.library->manifest, c.id)) add(c, *lib.library->document, &lib);
    return out;
}

std::string picker_group_title(const PickerGroup& group) {
    if (!group.library) return group.collection.name;
    return group.library_name + " \u00b7 " + group.collection.name;
}

// Chooses between two messages: variables of this type exist but none passed the filter, or there
// are none at all. Search and scope are not looked at, so a search for "zzz" among number
// variables gives the first message.
std::string variable_picker_empty_text(const model::Document& doc, std::span<const LoadedLibrary> libraries,
                                       VariableTypeFilter type) {
    bool any = false;
    const model::Libraries& records = *doc.libraries;
    for (const model::Collection& c : doc.variables.collections) {
        if (any) break;
        if (is_local_copy(records.collections, c.id)) continue;
        // Copies are excluded by variable as well as by collection, because a variable may have a
        // record while its collection has none.
        for (const model::Variable& v : doc.variables.variables)
            if (v.collection == c.id && type_fits(type, v.resolved_type) &&
                !is_local_copy(records.variables, v.id)) {
                any = true;
                break;
            }
    }
    // Reached with any already set when a local variable was found; the libraries then need no
    // look.
    for (const LoadedLibrary& lib : libraries) {
        if (any) break;
        for (const model::Collection& c : lib.library->document->variables.collections) {
            if (any) break;
            if (!published_collection(lib.library->manifest, c.id)) continue;
            for (const model::Variable& v : lib.library->document->variables.variables)
                if (v.collection == c.id && type_fits(type, v.resolved_type)) {
                    any = true;
                    break;
                }
        }
    }
    switch (type) {
        case VariableTypeFilter::color:
            return std::string(any ? tr("No colour variables fit here.")
                                   : tr("No colour variables yet. Create them in Local variables."));
        case VariableTypeFilter::number:
            return std::string(any ? tr("No number variables fit here.")
                                   : tr("No number variables yet. Create them in Local variables."));
        case VariableTypeFilter::string:
            return std::string(any ? tr("No string variables fit here.")
                                   : tr("No string variables yet. Create them in Local variables."));
        case VariableTypeFilter::boolean:
            return std::string(any ? tr("No boolean variables fit here.")
                                   : tr("No boolean variables yet. Create them in Local variables."));
        case VariableTypeFilter::any:
            break;
    }
    return std::string(any ? tr("No variables fit here.")
                           : tr("No variables yet. Create them in Local variables."));
}

// Layers, aliases and style fields lead to a single command each. A prototype action may need two,
// as a library's variable has to be copied in first.
void apply_variable_pick(AppState& app, const VariablePickerRequest& request, const PickedVariable& picked) {
    if (const auto* layers = std::get_if<LayersTarget>(&request.target)) {
        bind_picked_variable(app, layers->ids, layers->field, picked);
    } else if (const auto* alias = std::get_if<VariableAliasTarget>(&request.target)) {
        json::Json p = json::Json::object();
        if (picked.library) {
            p["library"] = *picked.library;
            // The roles differ from the other library commands: "alias" is the picked library
            // variable, and "variable" is the local one whose mode is set.
            p["alias"] = picked.variable;
            p["variable"] = alias->variable;
            p["mode"] = alias->mode;
            run_ui_command(app, "library.aliasVariable", std::move(p));
        } else {
            json::Json value = json::Json::object();
            // The alias is wrapped in an object, giving {"alias":"VariableID:2"}, which tells it
            // apart from a plain value.
            value["alias"] = picked.variable;
            p["variable"] = alias->variable;
            p["mode"] = alias->mode;
            p["value"] = std::move(value);
            run_ui_command(app, "variable.set", std::move(p));
        }
    } else if (const auto* style = std::get_if<StyleFieldTarget>(&request.target)) {
        // Style fields take local variables only; the picker never offers others.
        if (picked.library) return;
        json::Json p = json::Json::object();
        p["style"] = style->style;
        p["field"] = style->field;
        p["variable"] = picked.variable;
        run_ui_command(app, "style.bind", std::move(p));
    } else if (const auto* proto = std::get_if<PickRequest>(&request.target)) {
        // An action names a variable of its own document: a library's is copied in first, and the action
        // names the copy.
        std::string variable = picked.variable;
        if (picked.library) {
            json::Json p = json::Json::object();
            p["library"] = *picked.library;
            p["variable"] = picked.variable;
            const std::optional<json::Json> imported =
                run_ui_command(app, "library.importVariable", std::move(p));
            // The action needs the copy's id, so an import that fails or returns no text id ends
            // the pick here, before any action is changed.
            if (!imported || !imported->is_object() || !imported->contains("variable") ||
                !(*imported)["variable"].is_string())
                return;
            variable = (*imported)["variable"].get<std::string>();
        }
        // Fetched after the import, because that command may have changed the document and the
        // action must be built against its current state.
        const engine::DocumentTab* tab = active_tab(app);
        if (tab == nullptr || !tab->document) return;
        // A target gone meanwhile drops the pick without a message.
        if (auto c = apply_picked_proto_variable(*tab->document, tab->selection, *proto, variable))
            run_ui_command(app, c->id, c->params);
    }
}

}  // namespace brendosta::ui
