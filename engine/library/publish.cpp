/*
 * Builds a self-contained library document and its manifest from the components, styles and
 * variable collections chosen in a file. `publish_library` drives the rest: `component_closure`
 * finds the components needed, their layers are copied and passed through `rewrite_copied_layer`,
 * and `styles_used_by`, `variables_used_by` and `variable_closure` tell which styles and variables
 * must come along. Layers, styles and variables keep the file's ids in the library, so components
 * can be matched by id against the previous publication and unchanged ones keep their version.
 */
#include "engine/library/publish.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "base/hash.h"
#include "engine/layers/layer_queries.h"
#include "engine/library/library_entries.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "format/image_intake.h"
#include "model/node_geometry.h"

namespace brendosta::engine {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

// Null for an unknown id as well as for a layer of another kind, so a dangling main can be passed
// without a check first.
const model::Component* component_of(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n ? std::get_if<model::Component>(&n->kind) : nullptr;
}

// The references of one layer to other components, as the closure follows them.
void collect_references(const Document& doc, const Node& n, std::vector<NodeId>& out) {
    if (const auto* c = std::get_if<model::Component>(&n.kind)) {
        for (const auto& [name, def] : c->props) {
            if (const auto* swap = std::get_if<model::PropInstanceSwap>(&def)) {
                out.push_back(swap->default_);
                out.insert(out.end(), swap->preferred.begin(), swap->preferred.end());
            } else if (const auto* slot = std::get_if<model::PropSlot>(&def)) {
                out.insert(out.end(), slot->preferred.begin(), slot->preferred.end());
            }
        }
    } else if (const auto* inst = std::get_if<model::Instance>(&n.kind)) {
        out.push_back(inst->component);
        if (const model::Component* main = component_of(doc, inst->component)) {
            for (const auto& [name, def] : main->props) {
                // The instance's own value doesn't tell its kind, so the main's definition decides
                // whether it names a layer; a number set for another kind of property is not
                // followed.
                if (!std::holds_alternative<model::PropInstanceSwap>(def)) continue;
                auto it = inst->props.find(name);
                if (it == inst->props.end()) continue;
                if (auto id = value_as_node_id(it->second.get())) out.push_back(*id);
            }
        }
    }
}

// A text layer can name styles in its base style and again in each run, so both are read; layers
// of other kinds add nothing.
void collect_text_styles(const Node& n, TextSet& out) {
    const auto* text = std::get_if<model::Text>(&n.kind);
    if (!text) return;
    if ((*text)->style.style_id) out.insert(*(*text)->style.style_id);
    for (const model::StyleRun& run : (*text)->runs)
        if (run.style.style_id) out.insert(*run.style.style_id);
}

// A style without a mapping clears the slot, so the layer is not left with an id from the document
// it was copied out of.
void map_style_slot(std::optional<std::string>& slot, const TextMap& map) {
    if (!slot) return;
    auto it = map.find(*slot);
    if (it == map.end())
        slot.reset();
    else
        slot = it->second;
}

// Actions with a destination survive only if that layer was copied too; `ids` is searched by
// source id and the destination itself is not rewritten here. Actions that set variables or modes,
// and conditionals, go whatever `ids` holds; the remaining kinds stay.
bool action_survives(model::Action& action, const model::IdMap& ids) {
    return std::visit(
        [&](auto& a) -> bool {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, model::Navigate> || std::is_same_v<A, model::ScrollTo> ||
                          std::is_same_v<A, model::OpenOverlay> || std::is_same_v<A, model::SwapOverlay> ||
                          std::is_same_v<A, model::ChangeTo>)
                return ids.contains(a.dest);
            else if constexpr (std::is_same_v<A, model::SetVariable> ||
                               std::is_same_v<A, model::SetVariableMode> ||
                               std::is_same_v<A, model::Conditional>)
                return false;
            else
                return true;
        },
        action.kind);
}

// A clock set before the epoch gives 0, as a negative count would wrap to a huge unsigned value.
std::uint64_t now_nanos() {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

// The component subtree as published before, equal node by node; the root without its parent and
// transform, so that moving a component on its page is no change.
bool same_component(const Document& before, const Document& now, NodeId id) {
    // The id lists must match in order before any node is compared; this lets the loop below pair
    // nodes by index, and an empty list never counts as the same.
    std::vector<NodeId> a = model::node_and_descendants(before, id);
    std::vector<NodeId> b = model::node_and_descendants(now, id);
    if (a != b || a.empty()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Node* x = before.nodes.find(a[i]);
        const Node* y = now.nodes.find(b[i]);
        // Relies on the walk listing the root first. Parent and transform are blanked on copies,
        // which leaves both documents untouched; the parent is a page made anew for each
        // publication, so its id says nothing about a change.
        if (i == 0) {
            Node xr = *x, yr = *y;
            xr.parent.reset();
            yr.parent.reset();
            xr.transform = {};
            yr.transform = {};
            if (!(xr == yr)) return false;
        } else if (!(*x == *y)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Walks with an explicit stack, seeded in reverse so that the first given id is taken first. With
// ids {5, 9}, where 5 needs 7 and 8 and these need nothing, the result is 5, 8, 7, 9. The result
// stops growing at `kMaxClosure` entries.
std::vector<NodeId> component_closure(const Document& doc, const std::vector<NodeId>& ids) {
    std::vector<NodeId> stack(ids.rbegin(), ids.rend());
    std::set<NodeId> visited;
    std::vector<NodeId> out;
    while (!stack.empty() && out.size() < kMaxClosure) {
        NodeId id = stack.back();
        stack.pop_back();
        // An id is marked only when it is taken, so it can wait on the stack more than once; the
        // repeats end here, as do components that refer to each other in a circle.
        if (!visited.insert(id).second) continue;
        out.push_back(id);
        std::vector<NodeId> refs;
        for (NodeId d : model::node_and_descendants(doc, id))
            if (const Node* n = doc.nodes.find(d)) collect_references(doc, *n, refs);
        // References are raised to their outermost component, because that is the unit copied as a
        // whole. The set merges repeated references and gives the ascending order the push below
        // relies on; references without an outermost component are skipped.
        std::set<NodeId> next;
        for (NodeId r : refs)
            if (auto outer = outermost_component(doc, r); outer && !visited.contains(*outer))
                next.insert(*outer);
        // Ascending push: the largest id is taken next.
        for (NodeId r : next)
            stack.push_back(r);
    }
    return out;
}

// Looks at the five style slots of each layer and at the styles inside its text. The ids are not
// checked against the document, so they may include styles that no longer exist.
TextSet styles_used_by(const Document& doc, const std::vector<NodeId>& ids) {
    TextSet out;
    for (NodeId root : ids)
        for (NodeId d : model::node_and_descendants(doc, root)) {
            const Node* n = doc.nodes.find(d);
            if (!n) continue;
            const model::StyleRefs& refs = *n->styles;
            for (const auto* slot : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
                if (*slot) out.insert(**slot);
            collect_text_styles(*n, out);
        }
    return out;
}

// The first set holds variable references just as the layers store them, and `variable_closure`
// resolves them later; the second holds the collections for which a layer picks a mode.
std::pair<TextSet, TextSet> variables_used_by(const Document& doc, const std::vector<NodeId>& ids) {
    std::pair<TextSet, TextSet> out;
    for (NodeId root : ids)
        for (NodeId d : model::node_and_descendants(doc, root)) {
            const Node* n = doc.nodes.find(d);
            if (!n) continue;
            for (const auto& [field, var] : *n->bound)
                out.first.insert(var);
            for (const auto& [collection, mode] : *n->var_modes)
                out.second.insert(collection);
        }
    return out;
}

// The maps are keyed by ids of `source`. A null style, variable or collection map leaves that sort
// of reference as it is, while an empty map drops every one of them, so the two are not
// interchangeable.
void rewrite_copied_layer(Node& layer, const Document& source, const model::IdMap& ids, const TextMap* styles,
                          const TextMap* variables, const TextMap* collections) {
    if (layer.source) {
        auto it = ids.find(*layer.source);
        if (it == ids.end())
            layer.source.reset();
        else
            layer.source = it->second;
    }
    if (auto* inst = std::get_if<model::Instance>(&layer.kind)) {
        // Only the kind is replaced, so the layer keeps its other fields. The main's id is tested
        // but not rewritten here, which is why the main can still be looked up in `source` by it
        // just below.
        if (!ids.contains(inst->component)) {
            layer.kind = model::Frame{};
        } else if (const model::Component* main = component_of(source, inst->component)) {
            for (const auto& [name, def] : main->props) {
                if (!std::holds_alternative<model::PropInstanceSwap>(def)) continue;
                auto it = inst->props.find(name);
                if (it == inst->props.end()) continue;
                // Values that don't read as a layer id, or that name a layer outside the map, stay
                // unchanged.
                auto named = value_as_node_id(it->second.get());
                if (!named) continue;
                auto mapped = ids.find(*named);
                if (mapped != ids.end()) it->second = model::PropValue(brendosta::json::Json(mapped->second));
            }
        }
    }
    if (auto* comp = std::get_if<model::Component>(&layer.kind)) {
        // Keeps the order of the list, leaving out the entries that were not copied: {3, 4, 5}
        // with a map of 3 to 13 and 5 to 15 becomes {13, 15}.
        auto keep_mapped = [&](std::vector<NodeId>& list) {
            std::vector<NodeId> kept;
            for (NodeId id : list)
                if (auto it = ids.find(id); it != ids.end()) kept.push_back(it->second);
            list = std::move(kept);
        };
        for (auto& [name, def] : comp->props) {
            if (auto* swap = std::get_if<model::PropInstanceSwap>(&def)) {
                // A default without a mapping keeps its id, unlike the preferred entries, which
                // are dropped.
                if (auto it = ids.find(swap->default_); it != ids.end()) swap->default_ = it->second;
                keep_mapped(swap->preferred);
            } else if (auto* slot = std::get_if<model::PropSlot>(&def)) {
                keep_mapped(slot->preferred);
            }
        }
    }
    if (styles) {
        if (!model::style_refs_is_empty(*layer.styles)) {
            model::StyleRefs& refs = *layer.styles;
            for (auto* slot : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
                map_style_slot(*slot, *styles);
        }
        if (auto* text = std::get_if<model::Text>(&layer.kind)) {
            map_style_slot((*text)->style.style_id, *styles);
            for (model::StyleRun& run : (*text)->runs)
                map_style_slot(run.style.style_id, *styles);
        }
    }
    // Bindings to unmapped variables are dropped and the others keep their field: width bound to a
    // and height bound to b, with only a mapped to x, leaves width bound to x.
    if (variables && !layer.bound->empty()) {
        std::map<std::string, std::string> kept;
        for (const auto& [field, var] : *layer.bound)
            if (auto it = variables->find(var); it != variables->end()) kept.emplace(field, it->second);
        layer.bound = std::move(kept);
    }
    // Here the key is what gets mapped, and the mode is carried over as it is. If two collections
    // map to the same target, the one that sorts first keeps its mode, as `emplace` doesn't
    // overwrite.
    if (collections && !layer.var_modes->empty()) {
        std::map<std::string, std::string> kept;
        for (const auto& [collection, mode] : *layer.var_modes)
            if (auto it = collections->find(collection); it != collections->end())
                kept.emplace(it->second, mode);
        layer.var_modes = std::move(kept);
    }
    if (layer.plugin_data->contains("brendosta.thumbnail")) layer.plugin_data->erase("brendosta.thumbnail");
    if (!layer.interactions.empty())
        layer.interactions.edit([&](std::vector<model::Interaction>& interactions) {
            // Actions are filtered first, so that an interaction whose last action has just gone
            // is removed with it; one that had no actions to begin with goes as well.
            for (model::Interaction& interaction : interactions)
                std::erase_if(interaction.actions,
                              [&](model::Action& a) { return !action_survives(a, ids); });
            std::erase_if(interactions, [](const model::Interaction& i) { return i.actions.empty(); });
        });
}

// Follows aliases in every mode of a variable: if button is an alias of brand and brand of blue, a
// reference to button gives all three. Visited variables are stored by id, so naming one both by
// id and by name counts once, and alias circles end. References that match no variable are
// skipped.
TextSet variable_closure(const model::Variables& vars, const std::vector<std::string>& references) {
    std::vector<std::string> work(references.rbegin(), references.rend());
    TextSet visited;
    while (!work.empty()) {
        std::string ref = std::move(work.back());
        work.pop_back();
        const model::Variable* v = model::variable_by_id_or_name(vars, ref);
        if (!v) continue;
        // At the limit the remaining work is drained without adding to it, since aliases are
        // pushed only after a successful insert, so the loop still ends.
        if (visited.size() >= kMaxClosure) continue;
        if (!visited.insert(v->id).second) continue;
        for (const auto& [mode, value] : v->values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) work.push_back(alias->value);
    }
    return visited;
}

// A null `previous` means a first publication, with version 1 and a new id. The whole library is
// assembled before it is compared with the last manifest, so a file without changes is refused
// only at the very end.
EngineResult<model::PublishedLibrary> publish_library(const Document& file,
                                                      const model::PublishedLibrary* previous,
                                                      const PublishSelection& selection, std::uint64_t tab) {
    constexpr std::string_view command = "library.publish";
    if (selection.components.empty() && selection.styles.empty() && selection.collections.empty())
        return unavailable(command,
                           "nothing to publish: the file has no components, styles or variables to offer");

    const std::vector<NodeId> closure = component_closure(file, selection.components);
    Document lib = model::new_document(file.name);
    std::vector<std::vector<NodeId>> groups;
    NodeId largest = 0;
    for (NodeId c : closure) {
        groups.push_back(model::node_and_descendants(file, c));
        for (NodeId id : groups.back())
            largest = std::max(largest, id);
    }
    // Copied layers keep their ids, so the counter must pass the largest of them before the page
    // below takes a new id. With client id 0 and 41 as the largest id, `next_id` becomes 42. The
    // upper 32 bits of an id are compared with the client id, and the highest possible value is
    // kept as it is, because adding one would wrap to 0.
    if (largest != 0 && (lib.client_id == 0 || lib.client_id == static_cast<std::uint32_t>(largest >> 32)) &&
        largest >= lib.next_id)
        lib.next_id = largest == std::numeric_limits<std::uint64_t>::max() ? largest : largest + 1;

    const NodeId page = model::add_page(lib, "Library");
    // Iterates over a copy of the page list, since deleting pages changes the list itself.
    for (NodeId other : std::vector<NodeId>(lib.pages))
        if (other != page) {
            auto done = from_doc(model::delete_node(lib, other));
            if (!done) return fail(done.error());
        }

    // Maps each copied layer to itself, so rewriting changes no ids and only decides which links
    // survive. It must cover all groups before the first copy is rewritten, as a component may
    // refer to one in a later group.
    model::IdMap all_ids;
    for (const auto& group : groups)
        for (NodeId id : group)
            if (model::contains_node(file, id)) all_ids.emplace(id, id);
    for (const auto& group : groups) {
        std::vector<Node> copies;
        for (NodeId id : group)
            if (auto n = model::copy_of_node(file, id)) {
                // The null maps leave style and variable references alone: these ids are the same
                // in the library, and the styles and variables are added further down.
                rewrite_copied_layer(*n, file, all_ids, nullptr, nullptr, nullptr);
                copies.push_back(std::move(*n));
            }
        if (copies.empty()) continue;
        // The root leaves its parent and goes straight onto the page, so it takes its transform
        // relative to the page. A component at (10, 20) in an unrotated frame at (100, 50) lands
        // at (110, 70).
        copies.front().transform = model::node_transform_to_page(file, group.front());
        model::IdMap ids;
        for (const Node& n : copies)
            ids.emplace(n.id, n.id);
        auto inserted = from_doc(model::insert_subtree(lib, std::move(copies), ids, group.front(), page));
        if (!inserted) return fail(inserted.error());
    }

    // Styles: those the components use and the chosen ones, in the file's order.
    TextSet style_ids = styles_used_by(file, closure);
    style_ids.insert(selection.styles.begin(), selection.styles.end());
    std::vector<model::Style> styles;
    for (const model::Style& st : file.styles)
        if (style_ids.contains(st.id)) styles.push_back(st);

    const TextSet chosen_collections(selection.collections.begin(), selection.collections.end());
    TextSet published_variables;
    // Variables hidden from publishing are not offered by choosing their collection, but one of
    // them still comes along when a layer, a style or another variable needs it.
    for (const model::Variable& v : file.variables.variables)
        if (chosen_collections.contains(v.collection) && !v.hidden_from_publishing)
            published_variables.insert(v.id);
    auto [bound, moded] = variables_used_by(file, closure);
    // Three sources feed the closure: the variables offered, those bound on copied layers and
    // those bound on copied styles.
    std::vector<std::string> refs;
    for (const model::Variable& v : file.variables.variables)
        if (published_variables.contains(v.id)) refs.push_back(v.id);
    refs.insert(refs.end(), bound.begin(), bound.end());
    // A style bound to a variable would arrive unbound without it.
    for (const model::Style& st : styles)
        for (const auto& [field, var] : st.bound)
            refs.push_back(var);
    const TextSet variable_ids = variable_closure(file.variables, refs);
    std::vector<model::Variable> variables;
    // Takes the chosen collections, those whose mode a layer sets, and the collection of every
    // copied variable. If only Theme is chosen and one of its variables is an alias into Palette,
    // Palette is copied too but is not among the published collections.
    TextSet collection_ids = chosen_collections;
    collection_ids.insert(moded.begin(), moded.end());
    for (const model::Variable& v : file.variables.variables)
        if (variable_ids.contains(v.id)) {
            variables.push_back(v);
            collection_ids.insert(v.collection);
        }
    std::vector<model::Collection> collections;
    for (const model::Collection& c : file.variables.collections)
        if (collection_ids.contains(c.id)) collections.push_back(c);
    lib.styles.assign(styles);
    lib.variables.collections.assign(collections);
    lib.variables.variables.assign(variables);

    // Must follow the layers and styles, because the hashes are gathered from the library as built
    // so far; an image the file doesn't hold is skipped.
    for (const std::string& hash : format::document_image_hashes(lib))
        if (const model::StoredImage* image = file.images.find(hash)) lib.images.replace_or_append(*image);

    const model::LibraryManifest* before = previous ? &previous->manifest : nullptr;
    // Version 4 is followed by 5; at the largest value the number stays put, so it never wraps to
    // 0.
    const std::uint64_t version =
        before ? (before->version == std::numeric_limits<std::uint64_t>::max() ? before->version
                                                                               : before->version + 1)
               : 1;
    // Needs the earlier document as well as its manifest. With the manifest alone there is nothing
    // to compare components with, and each of them gets the new version.
    std::optional<PreviousPublication> prev;
    if (previous && previous->document)
        prev = PreviousPublication{&previous->manifest, previous->document.get()};

    model::LibraryManifest m;
    const std::set<NodeId> chosen_components(selection.components.begin(), selection.components.end());
    for (NodeId c : closure) {
        const Node* n = lib.nodes.find(c);
        if (!n) continue;
        model::LibraryAsset a;
        a.id = c;
        a.name = n->name;
        a.set = std::holds_alternative<model::ComponentSet>(n->kind);
        a.version = version;
        if (before && prev) {
            // An unchanged component keeps the version in which it last changed. When version 5
            // follows 4, an edited button gets 5, while an icon last changed in 2 stays at 2.
            auto it = std::find_if(before->components.begin(), before->components.end(),
                                   [&](const model::LibraryAsset& e) { return e.id == c; });
            if (it != before->components.end() && same_component(*prev->document, lib, c))
                a.version = it->version;
        }
        // Components pulled in only because others need them are listed too, but marked as not
        // published.
        a.published = chosen_components.contains(c);
        m.components.push_back(std::move(a));
    }
    const IdSet chosen_styles(selection.styles.begin(), selection.styles.end());
    for (const model::Style& st : lib.styles)
        m.styles.push_back(library_style_entry(st, prev, version, chosen_styles));
    const IdSet published_collections(chosen_collections.begin(), chosen_collections.end());
    for (const model::Collection& c : lib.variables.collections)
        m.collections.push_back(library_collection_entry(c, prev, version, published_collections));
    const IdSet published_vars(published_variables.begin(), published_variables.end());
    for (const model::Variable& v : lib.variables.variables)
        m.variables.push_back(library_variable_entry(v, prev, version, published_vars));

    if (before) {
        m.id = before->id;
    } else {
        // The id is made once and then carried over from manifest to manifest. Time and tab are
        // part of the seed so that files with the same name and layer count get different ids.
        std::string seed = fmt::format("{}|{}|{}|{}", file.name, now_nanos(), tab, file.nodes.size());
        m.id = base::sha256_hex(seed).substr(0, 16);
    }
    m.name = file.name;
    // An empty description in the selection replaces the earlier one; only an absent one keeps it.
    m.description = selection.description ? *selection.description
                    : before              ? before->description
                                          : std::string();
    m.time = now_nanos() / 1000000000ull;
    // The manifest's version and time are left out, as the time moves on with every attempt.
    // Comparing the lists is enough to notice an edited component, because its entry has just been
    // given the new version. The order of the entries counts as well.
    if (before && m.id == before->id && m.name == before->name && m.description == before->description &&
        m.components == before->components && m.styles == before->styles &&
        m.collections == before->collections && m.variables == before->variables)
        return unavailable(command, fmt::format("no changes to publish since version {}", before->version));
    m.version = version;
    // The document is moved into a shared pointer to const, so holders of the publication can
    // share it without being able to change it.
    return model::PublishedLibrary{std::move(m), std::make_shared<const Document>(std::move(lib))};
}

}  // namespace brendosta::engine
