#include "engine/layers/override_paths.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using Path = std::optional<std::vector<NodeId>>;
Path ids(std::initializer_list<NodeId> l) {
    return std::vector<NodeId>(l);
}

NodeId add(model::Document& doc, NodeId parent, model::NodeKind kind, std::optional<NodeId> source = {}) {
    NodeId id = *model::add_new_node(doc, parent, std::move(kind), "n", 0, 0, 10, 10);
    model::node_mut(doc, id)->source = source;
    return id;
}

// Main component C holds a rectangle R and an instance NI of component D (whose layer is DR); the exported
// instance I of C holds copies of both.
struct Nested {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId d = add(doc, page, model::Component{});
    NodeId dr = add(doc, d, model::Rectangle{});
    NodeId c = add(doc, page, model::Component{});
    NodeId r = add(doc, c, model::Rectangle{});
    NodeId ni = add(doc, c, model::Instance{d, {}});
    NodeId nr = add(doc, ni, model::Rectangle{}, dr);
    NodeId i = add(doc, page, model::Instance{c, {}});
    NodeId ir = add(doc, i, model::Rectangle{}, r);
    NodeId ini = add(doc, i, model::Instance{d, {}}, ni);
    NodeId inr = add(doc, ini, model::Rectangle{}, nr);
};

TEST(OverridePaths, ChildOfTheMainComponentIsItself) {
    Nested n;
    EXPECT_EQ(instance_path_to(n.doc, n.r, n.c), ids({n.r}));
    EXPECT_EQ(override_path(n.doc, n.ir, n.i, n.c), ids({n.r}));
}

TEST(OverridePaths, PathDescendsThroughANestedInstance) {
    Nested n;
    EXPECT_EQ(instance_path_to(n.doc, n.nr, n.c), ids({n.ni, n.dr}));
    EXPECT_EQ(override_path(n.doc, n.inr, n.i, n.c), ids({n.ni, n.dr}));
}

TEST(OverridePaths, NestedInstanceBetweenLayerAndExportedInstance) {
    Nested n;
    // A layer of the nested copy whose source lies directly in D, not inside C.
    NodeId odd = add(n.doc, n.ini, model::Rectangle{}, n.dr);
    EXPECT_EQ(override_path(n.doc, odd, n.i, n.c), ids({n.ni, n.dr}));
}

TEST(OverridePaths, NothingWithoutSourceOrOutsideTheComponent) {
    Nested n;
    NodeId by_hand = add(n.doc, n.i, model::Rectangle{});
    EXPECT_EQ(override_path(n.doc, by_hand, n.i, n.c), std::nullopt);
    NodeId loose = add(n.doc, n.page, model::Rectangle{});
    NodeId foreign = add(n.doc, n.i, model::Rectangle{}, loose);
    EXPECT_EQ(override_path(n.doc, foreign, n.i, n.c), std::nullopt);
    EXPECT_EQ(instance_path_to(n.doc, n.r, n.d), std::nullopt);
    EXPECT_EQ(instance_path_to(n.doc, n.page, n.c), std::nullopt);
    EXPECT_EQ(override_path(n.doc, 424242, n.i, n.c), std::nullopt);
}

// Components K0..Kn, each Ki holding an instance Ji of Ki+1 whose one layer copies the layer inside Ji+1;
// Kn holds the rectangle Q.
Path chain_path(std::size_t n) {
    model::Document doc = new_file_document(std::string("chain"));
    NodeId page = doc.pages[0];
    std::vector<NodeId> k(n + 1), j(n), inner(n);
    for (std::size_t i = 0; i <= n; ++i)
        k[i] = add(doc, page, model::Component{});
    NodeId q = add(doc, k[n], model::Rectangle{});
    for (std::size_t i = 0; i < n; ++i)
        j[i] = add(doc, k[i], model::Instance{k[i + 1], {}});
    for (std::size_t i = n; i-- > 0;)
        inner[i] = add(doc, j[i], model::Rectangle{}, i + 1 < n ? inner[i + 1] : q);
    Path got = instance_path_to(doc, inner[0], k[0]);
    if (got) {
        std::vector<NodeId> want(j.begin(), j.end());
        want.push_back(q);
        EXPECT_EQ(*got, want);
    }
    return got;
}

TEST(OverridePaths, ChainsDeeperThan32InstancesGiveNothing) {
    EXPECT_TRUE(chain_path(3));
    EXPECT_TRUE(chain_path(32));
    EXPECT_FALSE(chain_path(33));
    EXPECT_FALSE(chain_path(60));
}

}  // namespace
}  // namespace brendosta::engine
