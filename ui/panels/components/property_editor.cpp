/*
 * Works out the data that the property editor shows and draws nothing itself. For a component or a
 * set it joins the definitions with a free name for the next property, a check for variants that
 * share a combination, and the default variant's values. It also walks the pages for the
 * components that the rows can offer. The models and lists are kept in the widget memory next to a
 * copy of the layer map they came from; a later call compares that copy with the document and
 * builds again when they differ.
 */
#include "ui/panels/components/property_editor.h"

#include <algorithm>
#include <set>

#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"

namespace brendosta::ui {
namespace {

// A listing with the layers and page order it was made from: an unchanged document shares them, and
// holding them keeps another document from reusing their storage.
struct LocalComponentsEntry {
    model::NodeMap nodes;
    std::vector<NodeId> pages;
    std::shared_ptr<const std::vector<ComponentChoice>> list;
};

// Both lists are stored as the same entry type, so they need separate keys: under one key a lookup
// would return the other list.
const ui_support::WidgetId kLocalComponentsKey = ui_support::key_id("component_panel_local_components");
const ui_support::WidgetId kAllComponentsKey = ui_support::key_id("component_panel_all_components");

template <class Build>
std::shared_ptr<const std::vector<ComponentChoice>> cached(ui_support::WidgetMemory& memory,
                                                           ui_support::WidgetId key,
                                                           const model::Document& doc, Build build) {
    // The page order is compared as well as the layers because the walk goes page by page: moving
    // a page changes the order of the list.
    if (const auto* e = memory.find<LocalComponentsEntry>(key);
        e && e->list && e->nodes.same_as(doc.nodes) && e->pages == doc.pages)
        return e->list;
    auto list = std::make_shared<const std::vector<ComponentChoice>>(build());
    // The entry and the caller share the list, so a pointer handed out earlier stays valid after a
    // later miss replaces the entry.
    memory.set(key, LocalComponentsEntry{doc.nodes, doc.pages, list});
    return list;
}

// Bounds the walk over a document from outside.
constexpr std::size_t kMaxWalk = 10'000'000;

// The children on the stack so that the first is taken next.
void push_children(std::vector<NodeId>& stack, const model::Node& n) {
    // Reversing starts at the old top, so ids already waiting keep their places: children 1, 2, 3
    // pushed onto {9} give {9, 3, 2, 1}, and 1 is popped next.
    const std::size_t at = stack.size();
    stack.insert(stack.end(), n.children.begin(), n.children.end());
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
}

}  // namespace

std::optional<PropertyEditorModel> property_editor_model(const model::Document& doc, NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n || !(model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind)))
        return std::nullopt;
    std::optional<DefinitionsModel> defs = property_definitions(doc, layer);
    if (!defs) return std::nullopt;
    PropertyEditorModel m;
    m.definitions = std::move(*defs);
    // Variant properties and the other definitions go into one list of names, so that the
    // suggested name clashes with neither.
    std::vector<std::string> names;
    for (const auto& v : m.definitions.variants)
        names.push_back(v.name);
    for (const auto& r : m.definitions.rows)
        names.push_back(r.name);
    m.new_name = new_property_name(names);
    // The queries go to the owner and not to `layer`, which may be one variant of the set.
    if (m.definitions.is_set) {
        m.duplicate_combinations = !engine::conflicting_variants(doc, m.definitions.owner).empty();
        // Without a default variant the map stays empty and variant_default_shown falls back to
        // the first value. Where a name repeats a property, emplace keeps the first value.
        if (auto d = engine::default_variant(doc, m.definitions.owner))
            if (const model::Node* v = doc.nodes.find(*d))
                for (const auto& [k, value] : engine::variant_name_pairs(v->name))
                    m.defaults.emplace(k, value);
    }
    return m;
}

namespace {

struct EditorModelEntry {
    model::NodeMap nodes;  // the layers it was made from: an unchanged document shares them
    NodeId layer = 0;
    std::shared_ptr<const PropertyEditorModel> model;
};
const ui_support::WidgetId kEditorModelKey = ui_support::key_id("component_panel_property_editor_model");

}  // namespace

std::shared_ptr<const PropertyEditorModel> property_editor_model_cached(ui_support::WidgetMemory& memory,
                                                                        const model::Document& doc,
                                                                        NodeId layer) {
    // The model pointer is not tested: a stored null is a hit too, so a layer without a model is
    // not worked out again each frame. There is a single entry, so asking for two layers in turn
    // rebuilds it each time.
    if (const auto* e = memory.find<EditorModelEntry>(kEditorModelKey);
        e && e->layer == layer && e->nodes.same_as(doc.nodes))
        return e->model;
    std::optional<PropertyEditorModel> made = property_editor_model(doc, layer);
    std::shared_ptr<const PropertyEditorModel> model =
        made ? std::make_shared<const PropertyEditorModel>(std::move(*made)) : nullptr;
    memory.set(kEditorModelKey, EditorModelEntry{doc.nodes, layer, model});
    return model;
}

std::string new_property_name(std::span<const std::string> existing) {
    const std::set<std::string_view> taken(existing.begin(), existing.end());
    // Ends after at most one try more than there are names. With "Property 1" and "Property 3"
    // taken, n = 2 gives "Property 2".
    for (std::size_t n = 1;; ++n) {
        std::string name = "Property " + std::to_string(n);
        if (!taken.contains(name)) return name;
    }
}

std::string variant_default_shown(const std::map<std::string, std::string>& defaults, std::string_view name,
                                  std::span<const std::string> values) {
    // An entry wins even when its value is empty; the first value is used just when the property
    // has no entry.
    if (auto it = defaults.find(std::string(name)); it != defaults.end()) return it->second;
    return values.empty() ? std::string() : values.front();
}

Command move_variant_property_command(NodeId owner, std::string_view name, std::size_t index) {
    Command c;
    c.id = "component.editProperty";
    c.params = json::Json::object();
    c.params["id"] = json::json_uint(owner);
    c.params["name"] = std::string(name);
    c.params["index"] = json::json_uint(index);
    return c;
}

std::vector<ComponentChoice> local_components(const model::Document& doc) {
    std::vector<ComponentChoice> out;
    std::vector<NodeId> stack;
    // Counted over all pages together, so children that loop back or a huge document end the walk
    // with the list found so far.
    std::size_t steps = 0;
    for (NodeId page : doc.pages) {
        const model::Node* p = doc.nodes.find(page);
        if (!p) continue;
        push_children(stack, *p);
        while (!stack.empty() && ++steps < kMaxWalk) {
            const NodeId id = stack.back();
            stack.pop_back();
            const model::Node* n = doc.nodes.find(id);
            if (!n || model::is_kind<model::Instance>(n->kind)) continue;  // nothing below an instance
            const model::Node* parent = n->parent ? doc.nodes.find(*n->parent) : nullptr;
            // A variant is represented by its set. The test looks at the direct parent alone, so a
            // component in a frame inside a variant is still listed, as is one whose parent can't
            // be found.
            const bool in_set = parent && model::is_kind<model::ComponentSet>(parent->kind);
            if (model::is_kind<model::ComponentSet>(n->kind) ||
                (model::is_kind<model::Component>(n->kind) && !in_set))
                out.push_back({id, n->name});
            push_children(stack, *n);
        }
    }
    return out;
}

std::shared_ptr<const std::vector<ComponentChoice>> local_components_cached(ui_support::WidgetMemory& memory,
                                                                            const model::Document& doc) {
    return cached(memory, kLocalComponentsKey, doc, [&] { return local_components(doc); });
}

std::shared_ptr<const std::vector<ComponentChoice>> component_choices_cached(ui_support::WidgetMemory& memory,
                                                                             const model::Document& doc) {
    return cached(memory, kAllComponentsKey, doc, [&] { return component_choices(doc); });
}

}  // namespace brendosta::ui
