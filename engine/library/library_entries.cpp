/*
 * Builds manifest entries for styles, collections and variables, and turns entries, updates and
 * usage counts into JSON. The entry builders go through version_of, which compares an asset with
 * its copy in the previous publication to decide whether the old version number stays. On the JSON
 * side, library_asset_lists calls the row functions for the published entries and gathers them in
 * one object. Nothing here keeps state between calls, so the functions can be called in any order.
 */
#include "engine/library/library_entries.h"

namespace brendosta::engine {

namespace {

// Returns a pointer into the given vector, so it is usable only while that vector lives and is not
// resized. With a duplicated id the first entry wins; an id that is not listed gives null.
template <class Entry>
const Entry* first_with_id(const std::vector<Entry>& entries, std::string_view id) {
    for (const auto& e : entries) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

template <class T, class List>
const T* find_by_id(const List& list, std::string_view id) {
    for (const T& item : list) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Model equality compares floats numerically (NaN never equal), so a value holding NaN always counts as
// changed.
template <class Entry, class Asset, class Previous>
std::uint64_t version_of(const Asset& asset, const std::optional<PreviousPublication>& previous,
                         std::uint64_t version,
                         const std::vector<Entry>& (*entries)(const model::LibraryManifest&),
                         Previous&& previous_asset) {
    // The old manifest supplies the version number and the old document the content to compare
    // with, so without either one the asset counts as new.
    if (!previous || previous->manifest == nullptr || previous->document == nullptr) return version;
    const auto& listed = entries(*previous->manifest);
    if (listed.empty()) return version;
    const Entry* entry = first_with_id(listed, asset.id);
    if (!entry) return version;
    const Asset* before = previous_asset(*previous->document);
    // A missing or differing old copy counts as a change. When publishing version 5, a style
    // listed at 3 that still compares equal stays at 3, while an edited one that no longer does
    // gets 5.
    if (!before || !(*before == asset)) return version;
    return entry->version;
}

// These accessors are handed to version_of as function pointers, so one template can search
// whichever manifest list matches the entry type.
const std::vector<model::LibraryStyle>& style_entries(const model::LibraryManifest& m) {
    return m.styles;
}
const std::vector<model::LibraryCollection>& collection_entries(const model::LibraryManifest& m) {
    return m.collections;
}
const std::vector<model::LibraryVariable>& variable_entries(const model::LibraryManifest& m) {
    return m.variables;
}

json::Json optional_text(const std::optional<std::string>& s) {
    return s ? json::Json(*s) : json::Json(nullptr);
}

}  // namespace

// The kind's index picks the name, so kStyleKindNames has to list its names in the same order as
// the alternatives of the style's kind.
std::string_view library_style_type(const model::Style& style) {
    return model::kStyleKindNames[style.kind.index()];
}

std::string_view library_variable_type(model::VariableType type) {
    switch (type) {
        case model::VariableType::color:
            return "color";
        case model::VariableType::number:
            return "number";
        case model::VariableType::string:
            return "string";
        // Any value other than the three above is reported as boolean, so a new variable type
        // needs its own case here.
        default:
            return "boolean";
    }
}

// The version is worked out whether or not the style is chosen: an unchosen one still gets an
// entry, only with published false.
model::LibraryStyle library_style_entry(const model::Style& style,
                                        const std::optional<PreviousPublication>& previous,
                                        std::uint64_t version, const IdSet& chosen) {
    model::LibraryStyle e;
    e.id = style.id;
    e.name = style.name;
    e.type = std::string(library_style_type(style));
    e.version = version_of<model::LibraryStyle>(style, previous, version, style_entries,
                                                [&](const model::Document& doc) -> const model::Style* {
                                                    // Searches by equality of the whole style, not by
                                                    // id, so a style with the same id but other content
                                                    // does not end the search. Null here makes
                                                    // version_of hand out the new version.
                                                    for (const model::Style& s : doc.styles) {
                                                        if (s == style) return &s;
                                                    }
                                                    return nullptr;
                                                });
    e.published = chosen.contains(style.id);
    return e;
}

model::LibraryCollection library_collection_entry(const model::Collection& collection,
                                                  const std::optional<PreviousPublication>& previous,
                                                  std::uint64_t version, const IdSet& chosen) {
    model::LibraryCollection e;
    e.id = collection.id;
    e.name = collection.name;
    e.version = version_of<model::LibraryCollection>(
        collection, previous, version, collection_entries, [&](const model::Document& doc) {
            return find_by_id<model::Collection>(doc.variables.collections, collection.id);
        });
    e.published = chosen.contains(collection.id);
    return e;
}

model::LibraryVariable library_variable_entry(const model::Variable& variable,
                                              const std::optional<PreviousPublication>& previous,
                                              std::uint64_t version, const IdSet& chosen) {
    model::LibraryVariable e;
    e.id = variable.id;
    e.name = variable.name;
    e.collection = variable.collection;
    e.type = std::string(library_variable_type(variable.resolved_type));
    e.version = version_of<model::LibraryVariable>(
        variable, previous, version, variable_entries, [&](const model::Document& doc) {
            return find_by_id<model::Variable>(doc.variables.variables, variable.id);
        });
    e.published = chosen.contains(variable.id);
    return e;
}

json::Json library_mode_entries(const model::Collection& collection) {
    json::Json out = json::Json::array();
    for (const auto& m : collection.modes)
        out.push_back(json::Json{{"id", m.id}, {"name", m.name}});
    return out;
}

json::Json library_update_entries(
    std::span<const AssetUpdate> updates,
    const std::function<std::optional<std::string>(std::string_view)>& name_of) {
    json::Json out = json::Json::array();
    for (const auto& u : updates) {
        json::Json o = json::Json::object();
        // An update without a local copy is written as null rather than as an empty string, so a
        // reader can tell it from a real id.
        o["id"] = u.local.empty() ? json::Json(nullptr) : json::Json(u.local);
        o["key"] = u.key;
        // The lookup is by the library's key, not the local id, and a nullopt answer becomes null.
        // name_of must hold a callable whenever updates is not empty, since calling an empty
        // std::function throws.
        o["name"] = optional_text(name_of(u.key));
        out.push_back(std::move(o));
    }
    return out;
}

// Copies the name out, so the result stays valid after the manifest is gone. Nullopt means the id
// is not listed, which library_update_entries would write as null.
std::optional<std::string> manifest_style_name(const model::LibraryManifest& manifest, std::string_view id) {
    const auto* e = first_with_id(manifest.styles, id);
    return e ? std::optional<std::string>(e->name) : std::nullopt;
}
std::optional<std::string> manifest_collection_name(const model::LibraryManifest& manifest,
                                                    std::string_view id) {
    const auto* e = first_with_id(manifest.collections, id);
    return e ? std::optional<std::string>(e->name) : std::nullopt;
}
std::optional<std::string> manifest_variable_name(const model::LibraryManifest& manifest,
                                                  std::string_view id) {
    const auto* e = first_with_id(manifest.variables, id);
    return e ? std::optional<std::string>(e->name) : std::nullopt;
}

json::Json library_component_update_entries(std::span<const ComponentUpdate> updates,
                                            std::span<const model::LibraryAsset> published) {
    json::Json out = json::Json::array();
    for (const auto& u : updates) {
        // Stays empty when no published entry matches, so the name in this answer is a string
        // either way, unlike in library_usage_component_entries, which starts from null.
        std::string name;
        for (const auto& a : published) {
            if (a.id == u.key) {
                name = a.name;
                break;
            }
        }
        out.push_back(
            json::Json{{"id", json::json_uint(u.local)}, {"key", json::json_uint(u.key)}, {"name", name}});
    }
    return out;
}

json::Json library_usage_component_entries(std::span<const ComponentUsage> usage,
                                           std::span<const model::LibraryAsset> published) {
    json::Json out = json::Json::array();
    for (const auto& u : usage) {
        // Null marks a component the library does not list, which keeps it apart from one listed
        // with an empty name.
        json::Json name = nullptr;
        for (const auto& a : published) {
            if (a.id == u.component) {
                name = a.name;
                break;
            }
        }
        json::Json o = json::Json::object();
        o["files"] = json::json_uint(u.files);
        o["id"] = json::json_uint(u.component);
        o["instances"] = json::json_uint(u.instances);
        o["name"] = std::move(name);
        out.push_back(std::move(o));
    }
    return out;
}

json::Json library_component_row(const model::LibraryAsset& asset) {
    return json::Json{{"id", json::json_uint(asset.id)},
                      {"name", asset.name},
                      {"set", asset.set},
                      {"version", json::json_uint(asset.version)}};
}

json::Json library_style_row(const model::LibraryStyle& style) {
    return json::Json{{"id", style.id},
                      {"name", style.name},
                      {"type", style.type},
                      {"version", json::json_uint(style.version)}};
}

json::Json library_variable_row(const model::LibraryVariable& variable) {
    return json::Json{{"collection", variable.collection},
                      {"id", variable.id},
                      {"name", variable.name},
                      {"type", variable.type},
                      {"version", json::json_uint(variable.version)}};
}

json::Json library_collection_row(const model::LibraryCollection& collection,
                                  const model::Document* library) {
    // Null means that no library document was given or no collection in it matched; a matched
    // collection without modes gives an empty array instead.
    json::Json modes = nullptr;
    if (library) {
        for (const model::Collection& c : library->variables.collections) {
            // Matches either way in document order and stops at the first hit: an entry with id c1
            // takes the modes of a collection whose id is c1 or whose name is c1, whichever comes
            // first.
            if (c.id == collection.id || c.name == collection.id) {
                modes = library_mode_entries(c);
                break;
            }
        }
    }
    return json::Json{{"id", collection.id},
                      {"modes", std::move(modes)},
                      {"name", collection.name},
                      {"version", json::json_uint(collection.version)}};
}

json::Json library_asset_lists(const model::LibraryManifest& manifest, const model::Document* library) {
    // All four lists start as arrays, so a kind with nothing published appears as an empty list
    // and not as null or a missing key.
    json::Json components = json::Json::array(), styles = json::Json::array(),
               collections = json::Json::array(), variables = json::Json::array();
    for (const auto& a : manifest.components)
        if (a.published) components.push_back(library_component_row(a));
    for (const auto& st : manifest.styles)
        if (st.published) styles.push_back(library_style_row(st));
    for (const auto& c : manifest.collections)
        if (c.published) collections.push_back(library_collection_row(c, library));
    for (const auto& v : manifest.variables)
        if (v.published) variables.push_back(library_variable_row(v));
    return json::Json{{"collections", std::move(collections)},
                      {"components", std::move(components)},
                      {"styles", std::move(styles)},
                      {"variables", std::move(variables)}};
}

}  // namespace brendosta::engine
