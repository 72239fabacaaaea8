/*
 * Compares the copies a document holds of a library with its published state, brings them up to
 * date, removes unused ones, and swaps one library for another. The state worked on is the
 * Document: its layers, styles and variables, and the import records in doc.libraries that tie
 * local ids to library keys. Accepting updates first lists what is out of date, imports
 * components, styles and variables in that order, then drops unused copies. A swap drops unused
 * copies both before matching by name and after repointing. An error returns at once, with the
 * earlier steps still applied to the document.
 */
#include "engine/library/updates.h"

#include <algorithm>
#include <map>

#include "engine/components/component_properties.h"
#include "engine/components/instance_links.h"
#include "engine/components/instance_refresh.h"
#include "engine/layers/layer_queries.h"
#include "engine/library/library_entries.h"
#include "engine/params/doc_errors.h"
#include "engine/sync/extended_collections.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

// Bound on the parent steps in copy_holding, so that even a parent chain that loops comes to an
// end.
constexpr std::size_t kMaxWalk = 10000;

// The result points into the list, so it is good only while the list is left unchanged; null when
// no entry has the id.
template <class Entry>
const Entry* entry_with_id(const std::vector<Entry>& list, std::string_view id) {
    for (const Entry& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

// The copy roots of the library whose subtrees hold the layer, nearest first; none when the walk is
// longer than it may be (the layer then counts as outside every copy).
std::optional<NodeId> copy_holding(const Document& doc, NodeId id, const std::set<NodeId>& roots,
                                   bool& too_long) {
    std::optional<NodeId> at = id;
    for (std::size_t steps = 0; at; ++steps) {
        if (steps >= kMaxWalk) {
            too_long = true;
            return std::nullopt;
        }
        // The layer itself is tested before its parents, so a copy root counts as held by itself.
        if (roots.contains(*at)) return *at;
        const Node* n = doc.nodes.find(*at);
        if (!n) return std::nullopt;
        at = n->parent;
    }
    return std::nullopt;
}

// A text layer can name styles in its base style and in its runs as well as in the five slots. The
// repointing in swap_library goes through the same places, and the two must stay in step: a place
// missed here lets a style be dropped while a layer still names it, and one missed there keeps the
// old style in use.
void collect_layer_styles(const Node& n, TextSet& out) {
    const model::StyleRefs& refs = *n.styles;
    for (const auto* slot : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
        if (*slot) out.insert(**slot);
    if (const auto* text = std::get_if<model::Text>(&n.kind)) {
        if ((*text)->style.style_id) out.insert(*(*text)->style.style_id);
        for (const model::StyleRun& run : (*text)->runs)
            if (run.style.style_id) out.insert(*run.style.style_id);
    }
}

}  // namespace

// Used for offering new variables and for matching in a swap, so an unpublished variable is
// neither offered nor matched.
TextSet published_variable_ids(const model::PublishedLibrary& library) {
    TextSet out;
    for (const model::LibraryVariable& v : library.manifest.variables)
        if (v.published) out.insert(v.id);
    return out;
}

// Changes nothing in the document. An import is out of date when the manifest's version is greater
// than the recorded one: recorded 3 against published 5 is listed, 5 against 5 is not, and neither
// is a recorded version ahead of the manifest.
LibraryUpdates library_updates(const Document& doc, const model::PublishedLibrary& library) {
    const model::LibraryManifest& m = library.manifest;
    const model::Libraries& libs = *doc.libraries;
    LibraryUpdates out;
    for (const model::ImportedComponent& c : libs.components) {
        // A record whose root layer is gone has no copy to update, so it is passed over.
        if (c.library != m.id || !model::contains_node(doc, c.root)) continue;
        auto it = std::find_if(m.components.begin(), m.components.end(),
                               [&](const model::LibraryAsset& a) { return a.id == c.key; });
        if (it != m.components.end() && it->version > c.version) out.components.push_back(c);
    }
    // One test serves styles, collections and variables; the caller passes exists because each
    // kind is kept in a different part of the document. An entry gone from the manifest gives null
    // and is not listed. The published flag is not looked at here, so a copy already imported is
    // still listed after its entry is unpublished.
    auto newer = [&](const auto& records, const auto& entries, auto&& exists, auto& list) {
        for (const model::ImportedRecord& r : records) {
            if (r.library != m.id || !exists(r.local)) continue;
            const auto* e = entry_with_id(entries, r.key);
            if (e && e->version > r.version) list.push_back(r);
        }
    };
    newer(
        libs.styles, m.styles, [&](const std::string& id) { return doc.styles.contains(id); }, out.styles);
    newer(
        libs.collections, m.collections,
        [&](const std::string& id) { return doc.variables.collections.contains(id); }, out.collections);
    newer(
        libs.variables, m.variables,
        [&](const std::string& id) { return doc.variables.variables.contains(id); }, out.variables);

    // Library keys of the collections whose local copies are extended by a collection in this
    // document. Variables the library has added to them are offered although no record exists yet.
    // Keys are stored rather than local ids because they are compared below with collection ids
    // from the library's own document.
    TextSet extended;
    for (const model::ImportedRecord& r : libs.collections) {
        if (r.library != m.id) continue;
        // An unset extends compares unequal to every string, so a plain collection adds nothing.
        for (const model::Collection& c : doc.variables.collections)
            if (c.extends == r.local) extended.insert(r.key);
    }
    // Which collection a variable belongs to is read from the library's document, so without that
    // document no new variables are offered.
    if (!extended.empty() && library.document) {
        const TextSet published = published_variable_ids(library);
        for (const model::Variable& v : library.document->variables.variables) {
            if (!published.contains(v.id) || !extended.contains(v.collection)) continue;
            // A record alone is not enough: its local variable must still resolve, so a variable
            // deleted locally is offered again.
            bool have = std::any_of(libs.variables.begin(), libs.variables.end(),
                                    [&](const model::ImportedRecord& r) {
                                        return r.library == m.id && r.key == v.id &&
                                               model::variable_by_id_or_name(doc.variables, r.local);
                                    });
            // accept_library_updates reads just the key of these records, so new variables are
            // imported by the same call as outdated ones.
            if (!have) out.variables.push_back({m.id, v.id, "", 0});
        }
    }
    return out;
}

// Applies everything library_updates lists and returns that list as it was before the imports. The
// closing steps run even when the list is empty, so a library with nothing outdated still gets its
// link refreshed and its unused copies dropped.
EngineResult<LibraryUpdates> accept_library_updates(Document& doc, const model::PublishedLibrary& library) {
    LibraryUpdates updates = library_updates(doc, library);
    if (!updates.components.empty()) {
        std::vector<NodeId> keys;
        for (const auto& c : updates.components)
            keys.push_back(c.key);
        auto done = import_library_components(doc, library, keys, true);
        if (!done) return fail(done.error());
    }
    if (!updates.styles.empty()) {
        TextSet keys;
        for (const auto& r : updates.styles)
            keys.insert(r.key);
        auto done = import_library_styles(doc, library, keys, true);
        if (!done) return fail(done.error());
    }
    // Variables and collections go through one call, so either set may be empty when just the
    // other kind has updates.
    if (!updates.collections.empty() || !updates.variables.empty()) {
        TextSet vars, cols;
        for (const auto& r : updates.variables)
            vars.insert(r.key);
        for (const auto& r : updates.collections)
            cols.insert(r.key);
        auto done = import_library_variables(doc, library, vars, cols, true);
        if (!done) return fail(done.error());
    }
    // Must follow the imports, so that it works on the collections and variables they brought in.
    sync_extended_collections(doc);
    const model::LibraryManifest& m = library.manifest;
    for (const model::LibraryLink& l : doc.libraries->enabled)
        if (l.id == m.id) {
            // The writable libraries are asked for just when something differs, so a current link
            // leaves doc.libraries alone. The test is for difference, not for a greater version:
            // the link takes whatever version and name the manifest has.
            if (l.version != m.version || l.name != m.name) {
                model::Libraries& libs = model::libraries_mut(doc);
                for (model::LibraryLink& w : libs.enabled)
                    if (w.id == m.id) {
                        w.version = m.version;
                        w.name = m.name;
                        break;
                    }
            }
            break;
        }
    // Comes last because an update can end a use: when the new button no longer shows an icon that
    // the old one did, the icon's copy goes here.
    auto dropped = drop_unused_library_copies(doc, m.id);
    if (!dropped) return fail(dropped.error());
    return updates;
}

// Works in the order components, styles, variables, collections, because each kind can keep later
// ones in use: layers name styles, variables and collections, styles bind variables, and variables
// belong to collections. Dropping in this order lets one call clear a whole chain; in another
// order, a variable bound just by an unused style would survive.
EngineResult<void> drop_unused_library_copies(Document& doc, std::string_view library) {
    // Components: which copies are reached from outside every copy of the library, through the uses of
    // one copy by another. The graph is built once.
    std::set<NodeId> roots;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.library == library) roots.insert(c.root);
    std::set<NodeId> live;
    if (!roots.empty()) {
        std::map<NodeId, std::set<NodeId>> uses;  // copy -> copies its layers show
        std::vector<NodeId> work;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            const auto* inst = std::get_if<model::Instance>(&it.value().kind);
            if (!inst) continue;
            // An instance can point below a copy's root, as with a variant in a set, so its use is
            // counted for the outermost component, which is what the records name.
            auto outer = outermost_component(doc, inst->component);
            if (!outer || !roots.contains(*outer)) continue;
            bool too_long = false;
            auto holder = copy_holding(doc, it.key(), roots, too_long);
            // A copy showing itself must not count as a use, or it could never be dropped.
            if (holder == *outer) continue;  // inside the copy it shows
            // A use inside another copy counts just if that copy is live; a use elsewhere makes
            // the shown copy live at once. A walk that was given up has no holder either, so it
            // errs towards keeping the copy.
            if (holder)
                uses[*holder].insert(*outer);
            else
                work.push_back(*outer);
        }
        // Spreads liveness from copy to copy. With a Button on a page and an Icon inside the
        // button's copy, work starts as {button}, uses[button] is {icon}, and both stay. Without
        // the Button on the page, work is empty and both go, although the one still shows the
        // other.
        while (!work.empty()) {
            NodeId r = work.back();
            work.pop_back();
            // A copy already seen is not expanded again, which ends the loop when copies show each
            // other in a ring.
            if (!live.insert(r).second) continue;
            for (NodeId next : uses[r])
                work.push_back(next);
        }
        // Layers are deleted just for copies on the hidden page; a dead copy found elsewhere keeps
        // its layers and loses its record below. The loop runs over roots, not doc.nodes, because
        // delete_node changes the latter.
        for (NodeId r : roots) {
            if (live.contains(r) || !model::contains_node(doc, r) ||
                !model::in_library_components_page(doc, r))
                continue;
            auto done = from_doc(model::delete_node(doc, r));
            if (!done) return fail(done.error());
        }
        bool any = std::any_of(doc.libraries->components.begin(), doc.libraries->components.end(),
                               [&](const model::ImportedComponent& c) {
                                   return c.library == library && !live.contains(c.root);
                               });
        if (any)
            std::erase_if(model::libraries_mut(doc).components, [&](const model::ImportedComponent& c) {
                return c.library == library && !live.contains(c.root);
            });
    }

    // Gathered after the deletions above, so layers of dropped copies no longer hold on to styles,
    // variables or collections. Layers of the copies that stay do count.
    TextSet used_styles, bound, moded;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const Node& n = it.value();
        collect_layer_styles(n, used_styles);
        for (const auto& [field, var] : *n.bound)
            bound.insert(var);
        for (const auto& [collection, mode] : *n.var_modes)
            moded.insert(collection);
    }
    // Removes the unused items of one kind and then their records, with the list chosen by member
    // pointer. The unused ids are copied out first, so the later steps do not ask in_use again
    // after items have gone. With nothing unused it returns before asking for the writable
    // libraries.
    auto drop_records = [&](std::vector<model::ImportedRecord> model::Libraries::*list, auto&& in_use,
                            auto&& remove) {
        std::vector<std::string> unused;
        for (const model::ImportedRecord& r : (*doc.libraries).*list)
            if (r.library == library && !in_use(r.local)) unused.push_back(r.local);
        if (unused.empty()) return;
        for (const std::string& id : unused)
            remove(id);
        std::erase_if(model::libraries_mut(doc).*list, [&](const model::ImportedRecord& r) {
            return r.library == library && std::find(unused.begin(), unused.end(), r.local) != unused.end();
        });
    };
    drop_records(
        &model::Libraries::styles, [&](const std::string& id) { return used_styles.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Style> kept;
            for (const model::Style& st : doc.styles)
                if (st.id != id) kept.push_back(st);
            doc.styles.assign(std::move(kept));
        });

    // Variables: bound on layers or styles, or named by a variable that stays (one that is no copy of
    // this library); closed over the aliases and extensions of the variables so reached, so that a copy
    // named only by copies that go goes too.
    TextSet candidates;
    for (const model::ImportedRecord& r : doc.libraries->variables)
        if (r.library == library) candidates.insert(r.local);
    std::vector<std::string> refs(bound.begin(), bound.end());
    // Unused styles are gone by now, so a variable bound by one of them alone is not kept.
    for (const model::Style& st : doc.styles)
        for (const auto& [field, var] : st.bound)
            refs.push_back(var);
    auto named_by = [](const model::Variable& v, std::vector<std::string>& out) {
        if (v.extends) out.push_back(*v.extends);
        for (const auto& [mode, value] : v.values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) out.push_back(alias->value);
    };
    // Just variables that are no copies of this library start the search. If copy A aliases copy B
    // and nothing else names either, both go; once a layer binds A, B is reached through A and
    // stays.
    for (const model::Variable& v : doc.variables.variables)
        if (!candidates.contains(v.id)) named_by(v, refs);
    TextSet used_vars;
    while (!refs.empty()) {
        // The text is moved out before the pop because named_by appends to refs, which would
        // invalidate a reference into it.
        const std::string ref = std::move(refs.back());
        refs.pop_back();
        const model::Variable* v = model::variable_by_id_or_name(doc.variables, ref);
        // A reference can be an id or a name, so the resolved id is what is stored, to match the
        // records' local ids. An unresolved reference is skipped, and one already seen is not
        // followed again, which ends alias rings.
        if (!v || !used_vars.insert(v->id).second) continue;
        named_by(*v, refs);
    }
    drop_records(
        &model::Libraries::variables, [&](const std::string& id) { return used_vars.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Variable> kept;
            for (const model::Variable& v : doc.variables.variables)
                if (v.id != id) kept.push_back(v);
            doc.variables.variables.assign(std::move(kept));
        });

    // Read after the variables are dropped: a collection whose last variable has just gone is
    // free, unless a layer sets a mode for it or another collection extends it.
    TextSet used_collections = moded;
    for (const model::Variable& v : doc.variables.variables)
        used_collections.insert(v.collection);
    for (const model::Collection& c : doc.variables.collections)
        if (c.extends) used_collections.insert(*c.extends);
    drop_records(
        &model::Libraries::collections, [&](const std::string& id) { return used_collections.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Collection> kept;
            for (const model::Collection& c : doc.variables.collections)
                if (c.id != id) kept.push_back(c);
            doc.variables.collections.assign(std::move(kept));
        });
    return {};
}

namespace {

// Instances outside the hidden page and not inside another instance.
std::vector<NodeId> placed_instances(const Document& doc) {
    // Ids are copied into a list so that swap_library can change layers while it goes through
    // them.
    std::vector<NodeId> out;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        if (!std::holds_alternative<model::Instance>(it.value().kind)) continue;
        if (model::in_library_components_page(doc, it.key()) || enclosing_instance(doc, it.key())) continue;
        out.push_back(it.key());
    }
    return out;
}

bool has_records_of(const model::Libraries& libs, std::string_view library) {
    auto of = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.library == library; });
    };
    return of(libs.components) || of(libs.styles) || of(libs.collections) || of(libs.variables);
}

// Looks the slot up once: with a to b and b to c in the map, a becomes b and not c. The flag is
// set on a hit and otherwise left as it was, so one flag can gather the result over many slots.
void map_slot(std::optional<std::string>& slot, const TextMap& map, bool& changed) {
    if (!slot) return;
    if (auto it = map.find(*slot); it != map.end()) {
        slot = it->second;
        changed = true;
    }
}

}  // namespace

// Counterparts are found by name, since the two libraries have their own ids. What has no
// counterpart is listed in unmatched and keeps its old copy, and the old library's link goes only
// once no record of it is left.
EngineResult<SwapReport> swap_library(Document& doc, std::string_view from,
                                      const model::PublishedLibrary& to) {
    const model::LibraryManifest& m = to.manifest;
    if (m.id == from) return fail(Message{"that is the same library"});
    // Clears unused copies first, so that they are neither matched nor reported as unmatched.
    if (auto dropped = drop_unused_library_copies(doc, from); !dropped) return fail(dropped.error());
    SwapReport report;

    // Components.
    std::set<NodeId> used_roots;
    // Narrower than the liveness used for dropping: an icon shown just inside the old button's
    // copy is not looked up, because it stays or goes with that button.
    for (NodeId inst : placed_instances(doc))
        if (auto outer =
                outermost_component(doc, std::get<model::Instance>(doc.nodes.find(inst)->kind).component))
            used_roots.insert(*outer);
    std::vector<std::pair<NodeId, NodeId>> pairs;  // old root, library component
    for (const model::ImportedComponent& c : doc.libraries->components) {
        if (c.library != from || !used_roots.contains(c.root)) continue;
        const Node* root = doc.nodes.find(c.root);
        if (!root) continue;
        // The first published entry with the root's name is taken when several share it.
        auto entry =
            std::find_if(m.components.begin(), m.components.end(),
                         [&](const model::LibraryAsset& a) { return a.published && a.name == root->name; });
        if (entry == m.components.end())
            report.unmatched.push_back("component " + root->name);
        else
            pairs.emplace_back(c.root, entry->id);
    }
    // Old component id to new one, as instances name them, so variants get entries of their own
    // beside the roots.
    std::map<NodeId, NodeId> swap;
    if (!pairs.empty()) {
        std::vector<NodeId> keys;
        for (const auto& [old, key] : pairs)
            keys.push_back(key);
        auto map = import_library_components(doc, to, keys, false);
        if (!map) return fail(map.error());
        for (const auto& [old, key] : pairs) {
            auto local = map->find(key);
            if (local == map->end()) continue;
            const NodeId new_root = local->second;
            // Looked up after the import, which adds layers to the document; pointers taken before
            // it might not hold.
            const Node* fresh = doc.nodes.find(new_root);
            const Node* before = doc.nodes.find(old);
            if (!fresh || !before) continue;
            const bool new_is_set = std::holds_alternative<model::ComponentSet>(fresh->kind);
            bool added = false;
            swap[old] = new_root;
            if (!std::holds_alternative<model::ComponentSet>(before->kind)) {
                // A plain component replaced by a set needs one variant for its instances to show,
                // hence the default one. If there is none, the entry stays on the set itself, and
                // the instance loop below skips it because a set is no Component.
                if (auto target =
                        new_is_set ? default_variant(doc, new_root) : std::optional<NodeId>(new_root)) {
                    swap[old] = *target;
                    added = true;
                }
            } else {
                for (NodeId variant : before->children) {
                    const Node* v = doc.nodes.find(variant);
                    if (!v || !std::holds_alternative<model::Component>(v->kind)) continue;
                    std::optional<NodeId> match;
                    // When the new side is a plain component, all the old variants lead to it.
                    // When both are sets, variants pair up by name, and an old one without a
                    // namesake is reported while its instances stay on the old copy.
                    if (!new_is_set) {
                        match = new_root;
                    } else {
                        for (NodeId c : fresh->children)
                            if (const Node* n = doc.nodes.find(c); n && n->name == v->name) {
                                match = c;
                                break;
                            }
                    }
                    if (match) {
                        swap[variant] = *match;
                        added = true;
                    } else {
                        report.unmatched.push_back("variant " + v->name);
                    }
                }
            }
            // Counts swapped roots, not variants: a set with three matched variants adds 1.
            if (added) ++report.components;
        }
        InstanceBuild build;
        for (NodeId inst : placed_instances(doc)) {
            auto it = swap.find(std::get<model::Instance>(doc.nodes.find(inst)->kind).component);
            if (it == swap.end() ||
                !std::holds_alternative<model::Component>(doc.nodes.find(it->second)->kind))
                continue;
            // Overrides are dropped while the instance still names the old component; relinking
            // and refreshing follow once it names the new one. Keep this order.
            drop_overrides_for_swap(doc, inst);
            std::get<model::Instance>(model::node_mut(doc, inst)->kind).component = it->second;
            relink_instance(doc, inst);
            refresh_instance(doc, inst, build);
            report.instances.push_back(inst);
        }
    }

    // Styles used by layers outside the hidden page.
    TextSet used_styles;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        if (!model::in_library_components_page(doc, it.key())) collect_layer_styles(it.value(), used_styles);
    std::map<std::string, std::string> style_keys;  // old local -> library style
    for (const model::ImportedRecord& r : doc.libraries->styles) {
        if (r.library != from || !used_styles.contains(r.local)) continue;
        const model::Style* local = doc.styles.find(r.local);
        if (!local) continue;
        const std::string type(library_style_type(*local));
        // Name and type must both agree, so a style is not replaced by a namesake of another type.
        auto entry = std::find_if(m.styles.begin(), m.styles.end(), [&](const model::LibraryStyle& e) {
            return e.published && e.name == local->name && e.type == type;
        });
        if (entry == m.styles.end())
            report.unmatched.push_back("style " + local->name);
        else
            style_keys[r.local] = entry->id;
    }
    if (!style_keys.empty()) {
        TextSet ids;
        for (const auto& [old, key] : style_keys)
            ids.insert(key);
        auto map = import_library_styles(doc, to, ids, false);
        if (!map) return fail(map.error());
        TextMap repoint;
        // Joins two maps: with S:1 to K:7 from the matching and K:7 to S:20 from the import,
        // repoint gets S:1 to S:20. The report counts these styles, not the layers that use them.
        for (const auto& [old, key] : style_keys)
            if (auto it = map->find(key); it != map->end()) repoint[old] = it->second;
        report.styles = repoint.size();
        // Takes in the hidden page too, so an old copy that stays for an unmatched component does
        // not hold on to a style that was swapped.
        std::vector<NodeId> layers;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            layers.push_back(it.key());
        for (NodeId id : layers) {
            // Edits are made on a copy and written back just when a slot changed, so other layers
            // are not touched through node_mut.
            Node probe = *doc.nodes.find(id);
            bool changed = false;
            if (!model::style_refs_is_empty(*probe.styles)) {
                model::StyleRefs& refs = *probe.styles;
                for (auto* slot : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
                    map_slot(*slot, repoint, changed);
            }
            if (auto* text = std::get_if<model::Text>(&probe.kind)) {
                map_slot((*text)->style.style_id, repoint, changed);
                for (model::StyleRun& run : (*text)->runs)
                    map_slot(run.style.style_id, repoint, changed);
            }
            if (changed) *model::node_mut(doc, id) = std::move(probe);
        }
    }

    // Variables bound on layers.
    TextSet bound;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        for (const auto& [field, var] : *it.value().bound)
            bound.insert(var);
    const TextSet published = published_variable_ids(to);
    std::map<std::string, std::string> var_keys;  // old local -> library variable
    for (const model::ImportedRecord& r : doc.libraries->variables) {
        if (r.library != from || !bound.contains(r.local)) continue;
        const model::Variable* local = doc.variables.variables.find(r.local);
        if (!local) continue;
        const model::Collection* local_collection = doc.variables.collections.find(local->collection);
        const std::string collection_name = local_collection ? local_collection->name : std::string();
        const model::Variable* match = nullptr;
        for (const model::Variable& v : to.document->variables.variables) {
            if (!published.contains(v.id) || v.name != local->name || v.resolved_type != local->resolved_type)
                continue;
            const model::Collection* c = to.document->variables.collections.find(v.collection);
            auto entry =
                std::find_if(m.collections.begin(), m.collections.end(),
                             [&](const model::LibraryCollection& e) { return e.id == v.collection; });
            // The collection must have the same name and be published as well, so primary in
            // Colors is not matched with primary in another collection.
            if (c && c->name == collection_name && entry != m.collections.end() && entry->published) {
                match = &v;
                break;
            }
        }
        if (!match)
            report.unmatched.push_back("variable " + collection_name + "/" + local->name);
        else
            var_keys[r.local] = match->id;
    }
    if (!var_keys.empty()) {
        TextSet ids;
        for (const auto& [old, key] : var_keys)
            ids.insert(key);
        auto maps = import_library_variables(doc, to, ids, {}, false);
        if (!maps) return fail(maps.error());
        TextMap repoint, collections;
        for (const auto& [old, key] : var_keys)
            if (auto it = maps->first.find(key); it != maps->first.end()) {
                repoint[old] = it->second;
                const model::Variable* before = doc.variables.variables.find(old);
                const model::Variable* after = doc.variables.variables.find(it->second);
                // Collections are paired through their swapped variables: when a variable moves
                // from C:1 to C:8, the layers' mode settings for C:1 are moved to C:8 too.
                if (before && after) collections[before->collection] = after->collection;
            }
        report.variables = repoint.size();
        std::vector<NodeId> layers;
        // A layer with modes but no bindings is included, since its collection may have been
        // swapped.
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            if (!it.value().bound->empty() || !it.value().var_modes->empty()) layers.push_back(it.key());
        for (NodeId id : layers) {
            const Node& n = *doc.nodes.find(id);
            std::map<std::string, std::string> b = *n.bound, modes;
            bool changed = false;
            for (auto& [field, var] : b)
                if (auto it = repoint.find(var); it != repoint.end()) {
                    var = it->second;
                    changed = true;
                }
            for (const auto& [collection, mode] : *n.var_modes) {
                auto it = collections.find(collection);
                changed = changed || it != collections.end();
                // Map keys cannot be changed in place, so the map is built anew; collections
                // without a counterpart are carried over, or replacing var_modes would lose them.
                modes[it != collections.end() ? it->second : collection] = mode;
            }
            if (!changed) continue;
            Node* w = model::node_mut(doc, id);
            w->bound = std::move(b);
            w->var_modes = std::move(modes);
        }
    }

    // Extended collections are not repointed. The final drop keeps a collection that another one
    // extends, so its record remains and the old library stays linked.
    for (const model::Collection& c : doc.variables.collections)
        if (c.extends && std::any_of(doc.libraries->collections.begin(), doc.libraries->collections.end(),
                                     [&](const model::ImportedRecord& r) {
                                         return r.library == from && r.local == *c.extends;
                                     }))
            report.unmatched.push_back("extended collection " + c.name);

    // The repointing has left old copies without users; this second pass removes them and their
    // records, which the test below relies on.
    if (auto dropped = drop_unused_library_copies(doc, from); !dropped) return fail(dropped.error());
    if (!has_records_of(*doc.libraries, from)) {
        std::erase_if(model::libraries_mut(doc).enabled,
                      [&](const model::LibraryLink& l) { return l.id == from; });
        report.removed = true;
    }
    return report;
}

}  // namespace brendosta::engine
