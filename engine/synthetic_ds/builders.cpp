/*
 * Appends layers, instances and fills to a model document through the model's own node functions,
 * turning their errors into text. An instance starts as the main's node with its kind, source and
 * position replaced; the main's layers are then copied under it, one recursion per level, each
 * copy linked to the layer it came from. A failure returns at once and leaves the layers inserted
 * so far in place.
 */
#include "engine/synthetic_ds/builders.h"

#include <fmt/format.h>

#include "model/paint.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// Copies of the children of `from` (in `doc`) under `to`, depth first so ids follow pre-order.
BuildResult<void> copy_children(model::Document& doc, NodeId from, NodeId to, std::size_t depth) {
    if (depth > kMaxInstanceDepth) return tl::unexpected(std::string("component nesting too deep"));
    const model::Node* main = doc.nodes.find(from);
    if (!main) return {};
    // The child list is taken by value, since the inserts below change the document while the loop
    // runs; `main` is not read again after them.
    const std::vector<NodeId> children = main->children;
    for (NodeId c : children) {
        const model::Node* child = doc.nodes.find(c);
        if (!child) continue;
        model::Node copy = *child;
        copy.id = model::take_new_id(doc);
        // The copy starts with no children: the recursive call adds them under ids of their own,
        // where the old list would still name the main's layers.
        copy.children.clear();
        copy.source = c;
        auto id = model::insert_node(doc, std::move(copy), to);
        if (!id) return tl::unexpected(id.error().text());
        if (auto r = copy_children(doc, c, *id, depth + 1); !r) return r;
    }
    return {};
}

}  // namespace

BuildResult<NodeId> add_layer(model::Document& doc, NodeId parent, model::NodeKind kind, std::string name,
                              double x, double y, double width, double height) {
    auto id = model::add_new_node(doc, parent, std::move(kind), std::move(name), x, y, width, height);
    if (!id) return tl::unexpected(id.error().text());
    return *id;
}

BuildResult<NodeId> add_instance(model::Document& doc, NodeId parent, NodeId component, double x, double y) {
    const model::Node* main = doc.nodes.find(component);
    if (!main || !model::is_kind<model::Component>(main->kind))
        return tl::unexpected(fmt::format("{} is not a main component", component));
    model::Node inst = *main;
    inst.id = model::take_new_id(doc);
    inst.children.clear();
    inst.kind = model::Instance{component, {}};
    inst.source = component;
    inst.transform = geom::Affine{1, 0, 0, 1, x, y};
    auto id = model::insert_node(doc, std::move(inst), parent);
    if (!id) return tl::unexpected(id.error().text());
    if (auto r = copy_children(doc, component, *id, 0); !r) return tl::unexpected(r.error());
    return *id;
}

void set_solid_fill(model::Document& doc, NodeId id, float r, float g, float b, float a) {
    model::Node* n = model::node_mut(doc, id);
    if (!n) return;
    n->fills = {model::paint_solid(model::Color{r, g, b, a})};
}

}  // namespace brendosta::synthetic_ds
