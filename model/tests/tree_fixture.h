#pragma once
// A page with layers put straight into the node map, so that damaged trees can be built too.

#include <memory>
#include <utility>

#include "model/document.h"

namespace brendosta::model {

struct PageFixture {
    Document doc = new_document("test");
    NodeId page = 1;
    NodeId next = 2;

    PageFixture() {
        doc.nodes.insert_or_assign(page, std::make_shared<Node>(new_node(page, Page{}, "Page", 0, 0)));
        doc.pages.push_back(page);
    }

    NodeId add(NodeId parent, NodeKind kind, double x, double y, double w, double h) {
        const NodeId id = next++;
        Node n = new_node(id, std::move(kind), "", w, h);
        n.transform = geom::Affine::translate(x, y);
        n.parent = parent;
        doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(n)));
        if (Node* p = doc.nodes.mutate(parent)) p->children.push_back(id);
        return id;
    }
    Node& at(NodeId id) { return *doc.nodes.mutate(id); }
};

inline Paint solid() {
    return paint_solid(Color{0, 0, 0, 1});
}

}  // namespace brendosta::model
