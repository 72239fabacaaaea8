/*
 * Copies components, styles, collections and variables of a published library into a document and
 * records the library, the library-side key, the local id and the version of the copies. A
 * component import settles which layers it needs, then calls the style import, which itself calls
 * the variable import for bound variables; the id maps they return point the copied layers at
 * local items. A copy that is still in the document is reused, and refresh rewrites it in place
 * when the library has published a higher version. merge_library_links carries such records from
 * one document to another.
 */
#include "engine/library/import.h"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "engine/layers/layer_queries.h"
#include "engine/params/doc_errors.h"
#include "format/image_intake.h"

namespace brendosta::engine {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

// Suffixes run from "#2" to "#9999"; after that local_copy_id gives up with an error.
constexpr int kMaxIdSuffix = 9999;

bool record_imported(const std::vector<model::ImportedRecord>& list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const model::ImportedRecord& r) { return r.local == id; });
}

// An item the manifest doesn't list counts as published at the fallback, for which the callers
// pass the manifest's own version.
template <class Entry>
std::uint64_t published_version(const std::vector<Entry>& entries, std::string_view key,
                                std::uint64_t fallback) {
    for (const Entry& e : entries)
        if (e.id == key) return e.version;
    return fallback;
}

// The manifest id, a colon and the library-side id; "#2", "#3", … when a local item holds it already.
template <class Taken>
EngineResult<std::string> local_copy_id(std::string_view library, std::string_view key, Taken&& taken) {
    std::string base = fmt::format("{}:{}", library, key);
    if (!taken(base)) return base;
    for (int n = 2; n <= kMaxIdSuffix; ++n) {
        std::string id = fmt::format("{}#{}", base, n);
        if (!taken(id)) return id;
    }
    return fail(Message{fmt::format("no free id for the library copy of {}", key)});
}

// A record counts only while its local item exists: once the copy is deleted the lookup gives null
// and the import makes a new one. The pointer leads into the list, so callers copy `local` out of
// it before they upsert.
const model::ImportedRecord* live_record(const std::vector<model::ImportedRecord>& list,
                                         std::string_view library, std::string_view key, auto&& exists) {
    for (const model::ImportedRecord& r : list)
        if (r.library == library && r.key == key && exists(r.local)) return &r;
    return nullptr;
}

// The style is put alone into a scratch document because document_image_hashes works on a whole
// document.
std::set<std::string> style_image_hashes(const model::Style& st) {
    Document one = model::new_document("");
    one.styles.push_back(st);
    return format::document_image_hashes(one);
}

// `used` also holds ids promised to layers that aren't in the document yet, which take_new_id
// can't see as it is given the document alone.
NodeId fresh_id(Document& doc, const std::set<NodeId>& used) {
    NodeId id = model::take_new_id(doc);
    for (int guard = 0; used.contains(id) && guard < 1000000; ++guard)
        id = model::take_new_id(doc);
    return id;
}

}  // namespace

std::optional<NodeId> outermost_component_of(const Document& doc, NodeId id) {
    return outermost_component(doc, id);
}

// Records name only the root of a copy, so the layer is first taken to its outermost component; a
// layer deep inside a copy gives the same library as its root. The result is empty off the hidden
// page and when no record has that root.
std::optional<std::string> library_of_imported_layer(const Document& doc, NodeId id) {
    if (!model::in_library_components_page(doc, id)) return std::nullopt;
    auto outer = outermost_component(doc, id);
    if (!outer) return std::nullopt;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.root == *outer) return c.library;
    return std::nullopt;
}

PublishableAssets publishable_assets(const Document& doc) {
    PublishableAssets out;
    // Of nested components only the one that is its own outermost is offered; the inner ones
    // travel with it.
    for (NodeId id : publishable_components(doc))
        if (outermost_component(doc, id) == id) out.components.push_back(id);
    // An id recorded as the local side of an import is a copy from another library and isn't
    // offered again.
    for (const model::Style& st : doc.styles)
        if (!record_imported(doc.libraries->styles, st.id)) out.styles.push_back(st.id);
    for (const model::Collection& c : doc.variables.collections)
        if (!record_imported(doc.libraries->collections, c.id)) out.collections.push_back(c.id);
    return out;
}

// A re-import after the copy was deleted ends here too: the old record takes the new local id and
// version, and no second record is added for the same library and key.
void upsert_library_record(std::vector<model::ImportedRecord>& list, model::ImportedRecord record) {
    for (model::ImportedRecord& r : list)
        if (r.library == record.library && r.key == record.key) {
            r = std::move(record);
            return;
        }
    list.push_back(std::move(record));
}

void upsert_library_record(std::vector<model::ImportedComponent>& list, model::ImportedComponent record) {
    for (model::ImportedComponent& r : list)
        if (r.library == record.library && r.key == record.key) {
            r = std::move(record);
            return;
        }
    list.push_back(std::move(record));
}

void copy_missing_images(Document& doc, const Document& source, const std::set<std::string>& keys) {
    for (const std::string& key : keys) {
        if (doc.images.contains(key)) continue;
        // A key for which the source has no image either is passed over without an error.
        if (const model::StoredImage* image = source.images.find(key)) doc.images.push_back(*image);
    }
}

void merge_library_links(Document& doc, const Document& source, const model::IdMap& ids) {
    const model::Libraries& from = *source.libraries;
    if (from == model::Libraries{}) return;
    // The merge is done on a copy of the document's records, which is written back at the end only
    // if it differs.
    model::Libraries merged = *doc.libraries;
    // For the same library and key the document's own record wins over the source's.
    auto held = [](const auto& list, const auto& r) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& x) { return x.library == r.library && x.key == r.key; });
    };
    // A component record comes over only if its root was mapped and the mapped node is in the
    // document, so when part of a source is brought in, the records of the rest stay behind.
    for (const model::ImportedComponent& c : from.components) {
        auto root = ids.find(c.root);
        if (root == ids.end() || !model::contains_node(doc, root->second) || held(merged.components, c))
            continue;
        model::ImportedComponent copy = c;
        copy.root = root->second;
        // Library-side keys stay and only the local ids are translated: 12 → 40 in the source,
        // with `ids` holding 40 → 7, becomes 12 → 7. Layers that `ids` doesn't cover drop out of
        // the record.
        copy.ids.clear();
        for (const auto& [key, local] : c.ids)
            if (auto it = ids.find(local); it != ids.end()) copy.ids.emplace(key, it->second);
        merged.components.push_back(std::move(copy));
    }
    // Unlike node ids, the ids of styles, collections and variables aren't translated: a record is
    // taken if the document has an item under the very same local id.
    auto records = [&](const std::vector<model::ImportedRecord>& list,
                       std::vector<model::ImportedRecord>& into, auto&& exists) {
        for (const model::ImportedRecord& r : list)
            if (exists(r.local) && !held(into, r)) into.push_back(r);
    };
    records(from.styles, merged.styles, [&](const std::string& id) { return doc.styles.contains(id); });
    records(from.collections, merged.collections,
            [&](const std::string& id) { return doc.variables.collections.contains(id); });
    records(from.variables, merged.variables,
            [&](const std::string& id) { return doc.variables.variables.contains(id); });
    for (const model::LibraryLink& l : from.enabled)
        if (std::none_of(merged.enabled.begin(), merged.enabled.end(),
                         [&](const auto& x) { return x.id == l.id; }))
            merged.enabled.push_back(l);
    // libraries_mut is called only when there is something to write, so a merge that brings
    // nothing leaves the document's records untouched.
    if (merged.store != doc.libraries->store || !(merged == *doc.libraries))
        model::libraries_mut(doc) = std::move(merged);
}

std::uint64_t published_component_version(const model::LibraryManifest& m, NodeId key) {
    for (const model::LibraryAsset& a : m.components)
        if (a.id == key) return a.version;
    return m.version;
}

// Goes in phases: find the components to copy, settle a local id for each of their layers, import
// styles and variables, delete outdated copies, insert the new ones and write the records. Ids are
// settled before any layer is copied because a layer of one component can refer to a layer of
// another. Without refresh, a copy already present is used at whatever version it has.
EngineResult<model::IdMap> import_library_components(Document& doc, const model::PublishedLibrary& library,
                                                     const std::vector<NodeId>& ids, bool refresh,
                                                     LibraryImportCounts* counts) {
    const Document& lib = *library.document;
    const std::string& lib_id = library.manifest.id;
    std::vector<NodeId> resolved;
    // The id of a nested layer stands for its outermost component, and two ids inside the same one
    // count once. Ids without such a component are passed over; the import fails only when none is
    // left.
    for (NodeId id : ids)
        if (auto outer = outermost_component(lib, id);
            outer && std::find(resolved.begin(), resolved.end(), *outer) == resolved.end())
            resolved.push_back(*outer);
    if (resolved.empty()) return fail(Message{"no such component in the library"});
    const std::vector<NodeId> closure = component_closure(lib, resolved);
    const NodeId page = model::library_components_page(doc);

    // Only copies whose root is still in the document are listed; the others are made afresh under
    // new ids. The records are held by value because the style and variable imports below write to
    // doc.libraries.
    std::map<std::uint64_t, model::ImportedComponent> existing;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.library == lib_id && model::contains_node(doc, c.root)) existing.emplace(c.key, c);

    // A component without a copy is made. With refresh, a copy recorded at version 3 is redone
    // when the library publishes 5, while one recorded at 5 is left alone.
    std::vector<NodeId> work;
    for (NodeId c : closure) {
        auto it = existing.find(c);
        if (it == existing.end() ||
            (refresh && it->second.version < published_component_version(library.manifest, c)))
            work.push_back(c);
    }
    model::IdMap map;
    std::set<NodeId> used;
    // Copies that stay as they are go in first: new layers can then refer to them through `map`,
    // and their local ids are reserved before any others are handed out.
    for (NodeId c : closure) {
        auto it = existing.find(c);
        if (it == existing.end() || std::find(work.begin(), work.end(), c) != work.end()) continue;
        for (const auto& [from, to] : it->second.ids) {
            map[from] = to;
            used.insert(to);
        }
    }
    // With nothing to make or redo, the ids of the copies in place are the whole answer and
    // `counts` stays as it was.
    if (work.empty()) return map;

    std::map<NodeId, std::vector<NodeId>> subtrees;
    for (NodeId c : work) {
        std::vector<NodeId>& nodes = subtrees[c];
        nodes = model::node_and_descendants(lib, c);
        auto old = existing.find(c);
        // The layers now inside the outdated copy. Their ids come free when that copy is deleted
        // further down.
        std::set<NodeId> old_copy;
        if (old != existing.end()) {
            auto list = model::node_and_descendants(doc, old->second.root);
            old_copy.insert(list.begin(), list.end());
        }
        for (NodeId n : nodes) {
            // 0 means no id chosen yet. It is still 0 after the check below for a layer that is
            // new in the library or whose former id can't be taken again.
            NodeId local = 0;
            if (old != existing.end()) {
                // A layer keeps its local id across a refresh, so that references to it elsewhere
                // in the document still hold. With 12 → 40 on record, 40 is taken again if that
                // node is still in the old copy or gone from the document. If node 40 now sits
                // somewhere else, it keeps its id and the layer gets a fresh one.
                auto was = old->second.ids.find(n);
                if (was != old->second.ids.end() && !used.contains(was->second) &&
                    (old_copy.contains(was->second) || !model::contains_node(doc, was->second)))
                    local = was->second;
            }
            if (local == 0) local = fresh_id(doc, used);
            used.insert(local);
            map[n] = local;
        }
    }

    // Styles and variables come in before any old copy is deleted: rewrite_copied_layer needs
    // their maps, and a failure here returns with the old copies still in place.
    auto style_map = import_library_styles(doc, library, styles_used_by(lib, work), refresh, counts);
    if (!style_map) return fail(style_map.error());
    // The first set is passed on as variable references, the second as collections wanted in their
    // own right.
    auto [bound, moded] = variables_used_by(lib, work);
    auto var_maps = import_library_variables(doc, library, bound, moded, refresh, counts);
    if (!var_maps) return fail(var_maps.error());

    // The outdated copies all go before the first insert, because the new layers take over their
    // ids. The root is looked up again since an earlier deletion in this loop may have taken it
    // along.
    for (NodeId c : work) {
        auto old = existing.find(c);
        if (old == existing.end() || !model::contains_node(doc, old->second.root)) continue;
        auto done = from_doc(model::delete_node(doc, old->second.root));
        if (!done) return fail(done.error());
    }
    std::set<std::string> images;
    for (NodeId c : work) {
        std::vector<Node> copies;
        Document one = model::new_document("");
        for (NodeId n : subtrees[c])
            if (auto node = model::copy_of_node(lib, n)) {
                rewrite_copied_layer(*node, lib, map, &*style_map, &var_maps->first, &var_maps->second);
                copies.push_back(std::move(*node));
            }
        // The copies still carry library ids here; insert_subtree gets `map` to turn them into
        // local ones. It is also told that `c` is the root, so a list that doesn't start with `c`
        // is skipped.
        if (copies.empty() || copies.front().id != c) continue;
        // Collects the images painted directly on layers; those that belong to a style were
        // already brought by import_library_styles.
        for (const Node& n : copies)
            for (const auto* paints : {&n.fills, &n.strokes})
                for (const model::Paint& p : *paints)
                    if (const auto* image = model::paint_if<model::ImagePaint>(&p.kind))
                        images.insert(image->image);
        auto inserted = from_doc(model::insert_subtree(doc, std::move(copies), map, c, page, 0));
        if (!inserted) return fail(inserted.error());
    }
    copy_missing_images(doc, lib, images);

    // Taken only now because the style and variable imports above write to the same records.
    model::Libraries& records = model::libraries_mut(doc);
    for (NodeId c : work) {
        model::ImportedComponent rec;
        rec.library = lib_id;
        rec.key = c;
        rec.root = map[c];
        rec.version = published_component_version(library.manifest, c);
        // The id of each copied layer is recorded, not just the root's: this is what lets the next
        // refresh give the layers the same local ids.
        for (NodeId n : subtrees[c])
            rec.ids[n] = map[n];
        upsert_library_record(records.components, std::move(rec));
        if (counts) ++counts->components;
    }
    return map;
}

// A style is either found through its live record or copied under a new id, and is mapped in both
// cases. Styles made or rewritten go into `changed`, and only those have their variables imported
// and relinked at the end, since an untouched copy was relinked when it was made.
EngineResult<TextMap> import_library_styles(Document& doc, const model::PublishedLibrary& library,
                                            const TextSet& ids, bool refresh, LibraryImportCounts* counts) {
    const Document& lib = *library.document;
    const std::string& lib_id = library.manifest.id;
    TextMap map;
    std::vector<std::string> changed;
    std::set<std::string> images;
    auto exists = [&](std::string_view id) { return doc.styles.contains(std::string(id)); };
    for (const std::string& id : ids) {
        const model::Style* source = lib.styles.find(id);
        // An id the library doesn't have is left out of the map and doesn't fail the import.
        if (!source) continue;
        const std::uint64_t version =
            published_version(library.manifest.styles, id, library.manifest.version);
        const model::ImportedRecord* rec = live_record(doc.libraries->styles, lib_id, id, exists);
        std::string local;
        if (rec) {
            local = rec->local;
            if (refresh && rec->version < version) {
                model::Style copy = *source;
                // The whole style is replaced except its id, so layers that use it stay attached
                // while local edits to the copy are overwritten.
                copy.id = local;
                *doc.styles.mutate(local) = std::move(copy);
                upsert_library_record(model::libraries_mut(doc).styles, {lib_id, id, local, version});
                changed.push_back(local);
            }
        } else {
            auto fresh = local_copy_id(lib_id, id, exists);
            if (!fresh) return fail(fresh.error());
            local = *fresh;
            model::Style copy = *source;
            copy.id = local;
            doc.styles.push_back(std::move(copy));
            upsert_library_record(model::libraries_mut(doc).styles, {lib_id, id, local, version});
            changed.push_back(local);
        }
        // Done for reused styles too, so an image that has since gone from the document is brought
        // back.
        if (std::holds_alternative<model::StylePaint>(source->kind))
            images.merge(style_image_hashes(*source));
        map[id] = local;
    }
    if (counts) counts->styles += changed.size();
    // The new copies still name the library's variables in `bound`. These are collected here,
    // imported, and swapped for local ids in the last loop.
    TextSet bound;
    for (const std::string& local : changed)
        for (const auto& [field, var] : doc.styles.find(local)->bound)
            bound.insert(var);
    auto vars = import_library_variables(doc, library, bound, {}, refresh, counts);
    if (!vars) return fail(vars.error());
    for (const std::string& local : changed) {
        model::Style* st = doc.styles.mutate(local);
        std::map<std::string, std::string> kept;
        // A binding whose variable isn't in the map is dropped, as it would otherwise keep
        // pointing at a library-side id.
        for (const auto& [field, var] : st->bound)
            if (auto it = vars->first.find(var); it != vars->first.end()) kept.emplace(field, it->second);
        st->bound = std::move(kept);
    }
    copy_missing_images(doc, lib, images);
    return map;
}

// Works in three steps: the collections, then a local id for each variable, then the variables
// themselves. All ids are settled before any content because a variable can alias one that is
// handled after it.
EngineResult<std::pair<TextMap, TextMap>> import_library_variables(Document& doc,
                                                                   const model::PublishedLibrary& library,
                                                                   const TextSet& references,
                                                                   const TextSet& collections, bool refresh,
                                                                   LibraryImportCounts* counts) {
    const Document& lib = *library.document;
    const std::string& lib_id = library.manifest.id;
    // References may be names, but ids come out, and the lookups by id below depend on that.
    const TextSet seen =
        variable_closure(lib.variables, std::vector<std::string>(references.begin(), references.end()));
    // Besides the collections asked for, the one each variable belongs to is wanted, so that a
    // variable has its collection in the document.
    TextSet wanted = collections;
    for (const std::string& id : seen)
        wanted.insert(lib.variables.variables.find(id)->collection);

    std::pair<TextMap, TextMap> maps;
    auto collection_exists = [&](std::string_view id) {
        return doc.variables.collections.contains(std::string(id));
    };
    for (const std::string& id : wanted) {
        const model::Collection* source = lib.variables.collections.find(id);
        if (!source) continue;
        const std::uint64_t version =
            published_version(library.manifest.collections, id, library.manifest.version);
        const model::ImportedRecord* rec =
            live_record(doc.libraries->collections, lib_id, id, collection_exists);
        if (rec) {
            std::string local = rec->local;
            if (refresh && rec->version < version) {
                model::Collection copy = *source;
                copy.id = local;
                // The copy stands on its own: the link to a collection it extends isn't carried
                // over.
                copy.extends.reset();
                *doc.variables.collections.mutate(local) = std::move(copy);
                upsert_library_record(model::libraries_mut(doc).collections, {lib_id, id, local, version});
                if (counts) ++counts->collections;
            }
            maps.second[id] = local;
        } else {
            auto fresh = local_copy_id(lib_id, id, collection_exists);
            if (!fresh) return fail(fresh.error());
            model::Collection copy = *source;
            copy.id = *fresh;
            copy.extends.reset();
            doc.variables.collections.push_back(std::move(copy));
            upsert_library_record(model::libraries_mut(doc).collections, {lib_id, id, *fresh, version});
            if (counts) ++counts->collections;
            maps.second[id] = *fresh;
        }
    }

    // Ids handed out in this pass belong to variables that enter the document only in the last
    // loop. If "lib:a" is taken, key "a" gets "lib:a#2"; a library variable whose own id is "a#2"
    // would be given the same without this set, and gets "lib:a#2#2" instead.
    TextSet given;
    auto variable_exists = [&](std::string_view id) {
        return doc.variables.variables.contains(std::string(id)) || given.contains(id);
    };
    std::vector<std::pair<std::string, bool>> scheduled;  // library id, rewrite
    for (const std::string& id : seen) {
        const model::Variable* source = lib.variables.variables.find(id);
        // A variable whose collection couldn't be brought in is left out, since it would have
        // nowhere to belong.
        if (!source || !maps.second.contains(source->collection)) continue;
        const std::uint64_t version =
            published_version(library.manifest.variables, id, library.manifest.version);
        const model::ImportedRecord* rec =
            live_record(doc.libraries->variables, lib_id, id,
                        [&](std::string_view l) { return doc.variables.variables.contains(std::string(l)); });
        if (rec) {
            maps.first[id] = rec->local;
            // A copy that needs no rewrite is mapped but not scheduled, so aliases to it still
            // find their local id.
            if (refresh && rec->version < version) scheduled.emplace_back(id, true);
        } else {
            auto fresh = local_copy_id(lib_id, id, variable_exists);
            if (!fresh) return fail(fresh.error());
            given.insert(*fresh);
            maps.first[id] = *fresh;
            scheduled.emplace_back(id, false);
        }
    }
    for (const auto& [id, rewrite] : scheduled) {
        const model::Variable& source = *lib.variables.variables.find(id);
        // Filled field by field: a field not set here keeps its default in the copy, so a field
        // added to model::Variable needs a line here as well.
        model::Variable v;
        v.id = maps.first[id];
        v.name = source.name;
        v.description = source.description;
        v.scopes = source.scopes;
        v.code_syntax = source.code_syntax;
        v.hidden_from_publishing = source.hidden_from_publishing;
        v.resolved_type = source.resolved_type;
        v.collection = maps.second[source.collection];
        // Mode keys go over unchanged, which fits because the collection was copied with its modes
        // as they are.
        for (const auto& [mode, value] : source.values) {
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) {
                // An alias may name its target by id or by name, while the copy stores the local
                // id. A target that isn't found or wasn't mapped leaves this mode without a value.
                const model::Variable* target = model::variable_by_id_or_name(lib.variables, alias->value);
                if (!target) continue;
                auto it = maps.first.find(target->id);
                if (it == maps.first.end()) continue;
                v.values.emplace(mode, model::AliasValue{it->second});
            } else {
                v.values.emplace(mode, value);
            }
        }
        // Saved for the record below, because `v` is moved from first.
        const std::string local = v.id;
        if (rewrite)
            *doc.variables.variables.mutate(local) = std::move(v);
        else
            doc.variables.variables.push_back(std::move(v));
        upsert_library_record(
            model::libraries_mut(doc).variables,
            {lib_id, id, local, published_version(library.manifest.variables, id, library.manifest.version)});
        if (counts) ++counts->variables;
    }
    return maps;
}

}  // namespace brendosta::engine
