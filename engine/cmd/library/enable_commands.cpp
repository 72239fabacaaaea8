/*
 * Implements the commands that enable, list, remove, update and swap the team libraries of the
 * active document. A handler turns the caller's text into an enabled link, loads the library
 * behind that link, and then compares it with the document or edits the document from it. Edits go
 * through document_make_mut, while reads use the shared document as it is. A load receives the
 * mutable session, so the handlers take the tab after it, or take it again, before touching the
 * document. The table at the end ties each handler to its command id and parameter description.
 */
#include "engine/cmd/library/enable_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/cmd/library/library_lookup.h"
#include "engine/cmd/library/library_rows.h"
#include "engine/cmd/library/publish_commands.h"
#include "engine/library/library_entries.h"
#include "engine/library/updates.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {

using json::Json;
using model::NodeId;

namespace {

// true, false, a non-zero number, or "1", "0", "on", "off", "yes", "no", "true", "false" in any case.
bool flag_value(const Json& v) {
    // The JSON type picks the rule, so the number 2 is true while the text "2" is false.
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        // The whole text is compared after lowering and nothing is trimmed: "ON" is true, " on" is
        // false.
        const std::string t = base::ascii_lowered(v.get<std::string>());
        return t == "1" || t == "on" || t == "yes" || t == "true";
    }
    // Null, arrays and objects count as false instead of failing the command.
    return false;
}

// Built from the stored link alone, so an entry exists even when the library cannot be loaded.
// `seenVersion` is the version kept in the document; library_list adds the loaded one as
// `version`.
Json link_entry(const model::LibraryLink& l) {
    Json o = Json::object();
    o["id"] = l.id;
    o["name"] = l.name;
    o["path"] = l.path;
    o["seenVersion"] = json::json_uint(l.version);
    o["server"] = is_server_link(l.path);
    return o;
}

// The id and name come from the link, because after a failed load there is no manifest to take
// them from.
Json problem_entry(const model::LibraryLink& l, std::string error) {
    return Json{{"error", std::move(error)}, {"id", l.id}, {"name", l.name}};
}

// Manifest lists can also hold entries whose `published` flag is off; of three entries with one
// off, this counts two.
std::size_t published_count(const auto& list) {
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](const auto& e) { return e.published; }));
}

// Loads the library before touching the document, so a bad reference leaves the links as they
// were. The manifest id is the identity: adding a library that is already enabled, even from
// another path, updates its link instead of making a second one.
CommandResult library_add(Session& s, const Json& params) {
    constexpr std::string_view command = "library.add";
    auto text = required_text_param(command, params, "path");
    if (!text) return fail(text.error());
    std::string path(base::trim_white_space(*text));
    // The "file:" prefix goes before the path is made absolute, so that "FILE:/a.pelto" is /a.pelto.
    if (!is_server_link(path)) {
        auto local = local_library_path(path);
        if (!local) return fail(Message{not_local_library_text(path)});
        path = absolute_path_text(*local);
    }
    // No refresh is asked for, so a server library already in the cache is taken from there.
    auto lib = load_library_ref(s, path, false);
    if (!lib) return fail(lib.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::LibraryManifest& m = (*lib)->manifest;
    // A file that publishes a library must not enable itself, and the manifest id shows this
    // whatever path was given.
    if (doc.published_library && doc.published_library->manifest.id == m.id)
        return unavailable(command, fmt::format("this file is the library \"{}\"", m.name));
    const auto& enabled = doc.libraries->enabled;
    auto same = std::find_if(enabled.begin(), enabled.end(),
                             [&](const model::LibraryLink& l) { return l.id == m.id; });
    // The comparison runs on the shared document first, so adding an unchanged library again never
    // asks for a mutable one. A different version alone is no reason to edit the link.
    if (same == enabled.end() || same->path != path || same->name != m.name) {
        model::Libraries& libs = model::libraries_mut(document_make_mut((*tab)->document));
        // Searched again because `same` points into the list read through the shared document, not
        // into the mutable one.
        auto it = std::find_if(libs.enabled.begin(), libs.enabled.end(),
                               [&](const model::LibraryLink& l) { return l.id == m.id; });
        if (it != libs.enabled.end()) {
            // The stored version stays as it was: pointing the link at a new path or name does not
            // mark newer content as seen.
            it->path = path;
            it->name = m.name;
        } else {
            // A new link starts with the version just loaded as its seen version.
            libs.enabled.push_back({m.id, m.name, path, m.version});
        }
    }
    // The asset lists form the base object, and the identifying fields are then set on top of
    // them.
    Json out = library_asset_lists(m, (*lib)->document.get());
    out["id"] = m.id;
    out["name"] = m.name;
    out["path"] = path;
    out["version"] = json::json_uint(m.version);
    return out;
}

// One unreadable library does not fail the listing: its entry carries `error` and lacks `version`
// and `updates`. The asset lists and the `publishable` part are built only when `assets` is on.
CommandResult library_list(Session& s, const Json& params) {
    bool assets = false;
    if (const Json* v = param_value(params, "assets")) assets = flag_value(*v);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A copy, since the loop hands the mutable session to load_library_ref while walking the
    // links.
    const std::vector<model::LibraryLink> links = (*tab)->document->libraries->enabled;
    Json libraries = Json::array();
    for (const model::LibraryLink& l : links) {
        Json entry = link_entry(l);
        auto lib = load_library_ref(s, l.path, true);
        if (!lib) {
            entry["error"] = lib.error().text();
        } else if ((*lib)->manifest.id != l.id) {
            entry["error"] =
                fmt::format("the file now holds another library (\"{}\")", (*lib)->manifest.name);
        } else {
            const model::LibraryManifest& m = (*lib)->manifest;
            entry["version"] = json::json_uint(m.version);
            entry["description"] = m.description;
            auto current = current_tab(s);
            // Only the number of updates is given here; library.updates names the assets.
            entry["updates"] = library_updates(*(*current)->document, **lib).count();
            if (assets) entry.update(library_asset_lists(m, (*lib)->document.get()));
        }
        libraries.push_back(std::move(entry));
    }
    auto current = current_tab(s);
    if (!current) return fail(current.error());
    const model::Document& doc = *(*current)->document;
    // Stays null when the active file publishes no library, so the `published` key is present
    // either way.
    Json published = nullptr;
    if (const auto& p = doc.published_library) {
        const model::LibraryManifest& m = p->manifest;
        published = Json::object();
        published["collections"] = published_count(m.collections);
        published["components"] = published_count(m.components);
        published["description"] = m.description;
        published["id"] = m.id;
        published["name"] = m.name;
        published["styles"] = published_count(m.styles);
        published["time"] = json::json_uint(m.time);
        published["variables"] = published_count(m.variables);
        published["version"] = json::json_uint(m.version);
        if (assets) published["assets"] = library_asset_lists(m, p->document.get());
    }
    Json out = Json::object();
    out["libraries"] = std::move(libraries);
    out["published"] = std::move(published);
    if (assets) {
        // `can` holds what the file could publish and `chosen` what the default selection picks
        // from the earlier manifest, if there is one. Each asset in `can` is listed, and
        // `selected` tells whether it is in `chosen` too.
        const PublishableAssets can = publishable_assets(doc);
        const PublishableAssets chosen = default_publish_selection(
            doc, doc.published_library ? &doc.published_library->manifest : nullptr);
        auto has = [](const auto& list, const auto& id) {
            return std::find(list.begin(), list.end(), id) != list.end();
        };
        Json components = Json::array(), styles = Json::array(), collections = Json::array();
        // A component id without a node in the document is left out of the list.
        for (NodeId c : can.components)
            if (const model::Node* n = doc.nodes.find(c))
                components.push_back(Json{
                    {"id", json::json_uint(c)}, {"name", n->name}, {"selected", has(chosen.components, c)}});
        for (const std::string& id : can.styles)
            styles.push_back(
                Json{{"id", id}, {"name", doc.styles.find(id)->name}, {"selected", has(chosen.styles, id)}});
        for (const std::string& id : can.collections)
            collections.push_back(Json{{"id", id},
                                       {"name", doc.variables.collections.find(id)->name},
                                       {"selected", has(chosen.collections, id)}});
        out["publishable"] = Json{{"collections", std::move(collections)},
                                  {"components", std::move(components)},
                                  {"styles", std::move(styles)}};
    }
    return out;
}

// Takes an id, name or path, but from the lookup on works with the id alone, which is also what
// the answer reports.
CommandResult library_remove(Session& s, const Json& params) {
    constexpr std::string_view command = "library.remove";
    auto text = required_text_param(command, params, "id");
    if (!text) return fail(text.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The lookup returns a copy of the link, so `link->id` stays valid after the list below loses
    // that element.
    auto link = find_enabled_library(*(*tab)->document, *text);
    if (!link) return invalid_params(command, fmt::format("no enabled library `{}`", *text));
    model::Document& doc = document_make_mut((*tab)->document);
    std::erase_if(model::libraries_mut(doc).enabled,
                  [&](const model::LibraryLink& l) { return l.id == link->id; });
    // Runs once the link is out of the list, on the same mutable document, to drop copies from
    // this library that are not in use.
    auto dropped = drop_unused_library_copies(doc, link->id);
    if (!dropped) return fail(dropped.error());
    return Json{{"removed", link->id}};
}

// Shared by styles, variables and collections, which differ only in the manifest lookup passed as
// `name_of`. Each imported record is cut down to its local id and library key, and the name is
// then looked up by key in the library's manifest, not in the local copy.
Json update_entries(const std::vector<model::ImportedRecord>& list,
                    std::optional<std::string> (*name_of)(const model::LibraryManifest&, std::string_view),
                    const model::LibraryManifest& m) {
    std::vector<AssetUpdate> updates;
    for (const model::ImportedRecord& r : list)
        updates.push_back({r.local, r.key});
    return library_update_entries(updates, [&](std::string_view key) { return name_of(m, key); });
}

// Reports the pending updates without applying them. Libraries that cannot be read go to `errors`,
// and those with nothing new are left out. With three links, one up to date and the others having
// 2 and 3 updates, `count` is 5 and `libraries` has two entries.
CommandResult library_updates_command(Session& s, const Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<model::LibraryLink> links = (*tab)->document->libraries->enabled;
    std::size_t count = 0;
    Json libraries = Json::array(), errors = Json::array();
    for (const model::LibraryLink& l : links) {
        auto lib = load_library_ref(s, l.path, true);
        if (!lib) {
            errors.push_back(problem_entry(l, lib.error().text()));
            continue;
        }
        // The path may by now lead to a different library, and comparing the document with that
        // one would report updates unrelated to this link.
        if ((*lib)->manifest.id != l.id) {
            errors.push_back(problem_entry(l, "the file now holds another library"));
            continue;
        }
        auto current = current_tab(s);
        const LibraryUpdates u = library_updates(*(*current)->document, **lib);
        if (u.count() == 0) continue;
        count += u.count();
        const model::LibraryManifest& m = (*lib)->manifest;
        // Components take a path of their own: their local side is the root node of the copy, and
        // their entries are built from the manifest's component list instead of a name lookup.
        std::vector<ComponentUpdate> components;
        for (const model::ImportedComponent& c : u.components)
            components.push_back({c.root, c.key});
        Json o = Json::object();
        o["collections"] = update_entries(u.collections, manifest_collection_name, m);
        o["components"] = library_component_update_entries(components, m.components);
        o["id"] = l.id;
        o["name"] = l.name;
        o["styles"] = update_entries(u.styles, manifest_style_name, m);
        o["variables"] = update_entries(u.variables, manifest_variable_name, m);
        o["version"] = json::json_uint(m.version);
        libraries.push_back(std::move(o));
    }
    return Json{{"count", count}, {"errors", std::move(errors)}, {"libraries", std::move(libraries)}};
}

// Applies the loaded content of the chosen libraries to the document. Without `ids` it covers
// every enabled library and collects those that fail to load in `skipped`; with `ids` such a
// failure ends the command.
CommandResult library_accept_updates(Session& s, const Json& params) {
    constexpr std::string_view command = "library.acceptUpdates";
    // Keeps "no ids given" apart from "an empty list given": absent or null means all enabled
    // libraries, while [] means none and gives zero totals.
    std::optional<std::vector<std::string>> named;
    if (const Json* v = param_value(params, "ids"); v && !v->is_null()) {
        named.emplace();
        if (v->is_string()) {
            named->push_back(v->get<std::string>());
        } else if (v->is_array()) {
            // Array elements that are not text are ignored, so ["a", 5] names just "a".
            for (const Json& e : *v)
                if (e.is_string()) named->push_back(e.get<std::string>());
        } else {
            return invalid_params(command, "`ids` must be an array of library ids");
        }
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::vector<model::LibraryLink> chosen;
    if (named) {
        // All names are resolved before the first update is applied, so one unknown name fails the
        // command with the document unchanged.
        for (const std::string& text : *named) {
            auto link = find_enabled_library(*(*tab)->document, text);
            if (!link) return invalid_params(command, fmt::format("no enabled library `{}`", text));
            chosen.push_back(*link);
        }
    } else {
        chosen = (*tab)->document->libraries->enabled;
    }
    // Slots in order: components, styles, collections, variables. The answer below reads them by
    // the same indexes.
    std::size_t totals[4] = {0, 0, 0, 0};
    Json skipped = Json::array();
    for (const model::LibraryLink& l : chosen) {
        // Works from the cached copy of a server library when there is one, without asking for a
        // newer version.
        auto resolved = resolve_library_link(s, l, false);
        if (!resolved) {
            // A library the caller asked for by name must not be passed over silently, whereas a
            // sweep over all of them goes on.
            if (named) return fail(resolved.error());
            skipped.push_back(problem_entry(l, resolved.error().text()));
            continue;
        }
        auto current = current_tab(s);
        model::Document& doc = document_make_mut((*current)->document);
        auto applied = accept_library_updates(doc, *resolved->library);
        if (!applied) return fail(applied.error());
        totals[0] += applied->components.size();
        totals[1] += applied->styles.size();
        totals[2] += applied->collections.size();
        totals[3] += applied->variables.size();
    }
    return Json{{"collections", totals[2]},
                {"components", totals[0]},
                {"skipped", std::move(skipped)},
                {"styles", totals[1]},
                {"variables", totals[3]}};
}

// Moves the document from one enabled library to another. Only `to` is loaded; `from` is passed on
// by id, so its file or server need not be reachable.
CommandResult library_swap(Session& s, const Json& params) {
    constexpr std::string_view command = "library.swap";
    auto from_text = required_text_param(command, params, "from");
    if (!from_text) return fail(from_text.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto from = find_enabled_library(*(*tab)->document, *from_text);
    if (!from) return invalid_params(command, fmt::format("no enabled library `{}`", *from_text));
    auto to_text = required_text_param(command, params, "to");
    if (!to_text) return fail(to_text.error());
    // resolve_library_param reads the key `library`, so the `to` text is wrapped under that name
    // to reuse its lookup, load and id check.
    auto to = resolve_library_param(s, command, Json{{"library", *to_text}});
    if (!to) return fail(to.error());
    // Ids are compared, not the given texts, because a name and a path can point to the same link.
    if (to->link.id == from->id) return invalid_params(command, "`from` and `to` are the same library");
    auto current = current_tab(s);
    if (!current) return fail(current.error());
    auto report = swap_library(document_make_mut((*current)->document), from->id, *to->library);
    if (!report) return fail(report.error());
    // The swapped instances were rebuilt from their new mains here: the instance edit rules do not judge
    // them.
    s.rebuilt_in_instances.insert(s.rebuilt_in_instances.end(), report->instances.begin(),
                                  report->instances.end());
    return Json{{"components", report->components},
                {"removed", report->removed},
                {"styles", report->styles},
                {"unmatched", report->unmatched},
                {"variables", report->variables}};
}

}  // namespace

// The last field is true for the handlers that edit the document and false for library.list and
// library.updates, which only read it.
std::vector<CommandRecord> library_enable_commands() {
    return {
        {"library.list", "List libraries", kLibraryListParams, library_list, false},
        {"library.add", "Add library", kLibraryAddParams, library_add, true},
        {"library.remove", "Remove library", kLibraryRemoveParams, library_remove, true},
        {"library.updates", "Library updates", kLibraryUpdatesParams, library_updates_command, false},
        {"library.acceptUpdates", "Accept library updates", kLibraryAcceptUpdatesParams,
         library_accept_updates, true},
        {"library.swap", "Swap library", kLibrarySwapParams, library_swap, true},
    };
}

}  // namespace brendosta::engine
