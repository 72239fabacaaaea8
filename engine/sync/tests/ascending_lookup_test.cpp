#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "engine/sync/ascending_lookup.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

// Every answer the stepping look-up gives must be the map's own, for runs of ids dense and sparse, ids
// past the end, missing ones, repeats, steps back, far ids in a row and random walks of all of these.
TEST(AscendingLookup, AnswersAsTheMapDoes) {
    model::Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page 1");
    std::vector<NodeId> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(*model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 1, 1));
    // Holes in the ids.
    for (std::size_t i = 0; i < ids.size(); i += 7)
        ASSERT_TRUE(model::delete_node(doc, ids[i]));
    const NodeId first = ids.front();
    const NodeId last = ids.back();

    std::vector<std::vector<NodeId>> runs;
    std::vector<NodeId> dense, sparse, around, stepping_back;
    for (NodeId id = first; id <= last; ++id)
        dense.push_back(id);
    for (NodeId id = first; id <= last + 40; id += 37)
        sparse.push_back(id);
    around = {0, 1, page, first, first, first + 1, last, last + 1, last + 1000};
    stepping_back = {first + 50, first + 10, first + 60, first + 5, last, first};
    runs = {dense, sparse, around, stepping_back, {}};
    // Far ids in a row, until the cursor moves up to them, then a dense run from there.
    std::vector<NodeId> far_then_dense;
    for (NodeId k = 0; k < 12; ++k)
        far_then_dense.push_back(first + 20 * k);
    for (NodeId id = first + 230; id < first + 270; ++id)
        far_then_dense.push_back(id);
    runs.push_back(far_then_dense);
    // Random walks: mostly small steps up, some far, some back, some repeats, past the end.
    std::mt19937_64 rng(7);
    const NodeId moves[] = {0, 1, 1, 2, 3, 16, 17, 40};
    for (int walk = 0; walk < 40; ++walk) {
        std::vector<NodeId> run;
        NodeId id = first - 3 + rng() % 20;
        for (int i = 0; i < 150 && id <= last + 50; ++i) {
            run.push_back(id);
            if (rng() % 16 == 0 && id > first + 30) {
                id -= 1 + rng() % 30;
            } else {
                id += moves[rng() % std::size(moves)];
            }
        }
        runs.push_back(std::move(run));
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        AscendingLookup lookup(doc.nodes);
        for (NodeId id : runs[r])
            EXPECT_EQ(lookup.find(id), doc.nodes.find(id)) << "run " << r << " id " << id;
    }
}

}  // namespace
}  // namespace brendosta::engine
