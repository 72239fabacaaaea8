/*
 * Exercises the bounded walks over sources and parents at their limits, on cycles and on missing
 * layers, and then the queries built on them for nested instances. Each test builds its document
 * through the fixture and asks through a query context. Since a context remembers answers by layer
 * id, the tests make a new one after changing links that an earlier one may have stored.
 */
#include "engine/layers/tree_queries.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A document with one page and short helpers to hang layers under a parent. `doc` has to stay
// declared before `page`, whose initialiser reads it.
struct Fixture {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId add(NodeId parent, model::NodeKind kind = model::Frame{}) {
        return *model::add_new_node(doc, parent, std::move(kind), "n", 0, 0, 1, 1);
    }
    void set_source(NodeId id, NodeId source) { model::node_mut(doc, id)->source = source; }
};

TEST(TreeQueries, SourceChains) {
    Fixture f;
    std::vector<NodeId> layers;
    for (int i = 0; i < 17; ++i)
        layers.push_back(f.add(f.page));
    // Links layers 0 to 15 into a chain of exactly 16, the longest that is answered; layer 16
    // stays unlinked for now.
    for (int i = 0; i + 1 < 16; ++i)
        f.set_source(layers[i], layers[i + 1]);
    TreeQueryContext ctx(f.doc);
    auto whole = source_chain(ctx, layers[0]);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 16u);
    f.set_source(layers[15], layers[16]);  // one link too many
    // The first context still holds the 16-layer answer for layers[0], so the longer chain would
    // not be seen through it.
    TreeQueryContext longer(f.doc);
    EXPECT_EQ(source_chain(longer, layers[0]), std::nullopt);

    // A mirrors B, B mirrors A.
    f.set_source(layers[0], layers[1]);
    f.set_source(layers[1], layers[0]);
    TreeQueryContext loop(f.doc);
    EXPECT_EQ(source_chain(loop, layers[0]), std::nullopt);
    EXPECT_EQ(source_chain(loop, 999999), std::nullopt);
}

TEST(TreeQueries, ContainmentIsBounded) {
    Fixture f;
    NodeId top = f.add(f.page);
    NodeId at = top;
    // The deepest layer is 600 steps below `top`, so the walk of 512 layers ends before reaching
    // it, and the answer is unknown rather than no.
    for (int i = 0; i < 600; ++i)
        at = f.add(at);
    TreeQueryContext ctx(f.doc);
    EXPECT_EQ(contains(ctx, at, top), Containment::unknown);
    NodeId shallow = f.add(top);
    EXPECT_EQ(contains(ctx, shallow, top), Containment::yes);
    EXPECT_EQ(contains(ctx, shallow, shallow), Containment::yes);
    EXPECT_EQ(contains(ctx, top, shallow), Containment::no);
    // A parent cycle.
    NodeId a = f.add(f.page), b = f.add(a);
    // Closes a loop of a and b. Asking about b does meet a, but the walk never comes to a root, so
    // even a true ancestor is reported as unknown.
    model::node_mut(f.doc, a)->parent = b;
    TreeQueryContext cyclic(f.doc);
    EXPECT_EQ(contains(cyclic, b, a), Containment::unknown);
    EXPECT_EQ(enclosing_instances(f.doc, b), std::nullopt);
}

TEST(TreeQueries, AnswersStayRightPastTheMemoLimit) {
    Fixture f;
    NodeId frame = f.add(f.page);
    std::vector<NodeId> kids;
    for (int i = 0; i < 100; ++i)
        kids.push_back(f.add(frame));
    TreeQueryContext ctx(f.doc);
    // The 100 by 100 pairs make 10000 different keys, more than the 8192 the memo takes. The
    // second round therefore mixes remembered answers with 1808 that are computed again, and both
    // kinds must agree.
    for (int round = 0; round < 2; ++round) {
        for (NodeId k : kids)
            for (NodeId other : kids)
                EXPECT_EQ(contains(ctx, k, other), k == other ? Containment::yes : Containment::no);
    }
    EXPECT_EQ(ctx.containment.size(), kMaxTreeQueryMemo);
}

TEST(TreeQueries, EnclosingInstancesAndMirrors) {
    Fixture f;
    NodeId component = f.add(f.page, model::Component{});
    NodeId main_child = f.add(component);
    NodeId outer = f.add(f.page, model::Instance{component, {}});
    NodeId slot = f.add(outer);
    NodeId inner = f.add(slot, model::Instance{component, {}});
    NodeId copy = f.add(inner);
    f.set_source(copy, main_child);
    EXPECT_EQ(*enclosing_instances(f.doc, copy),
              (std::vector<InstancePair>{{inner, component}, {outer, component}}));
    // Marking the layer between the two instances as a slot ends the walk there, so the outer
    // instance drops out of the list.
    model::node_mut(f.doc, slot)->overrides->insert("slot");
    EXPECT_EQ(*enclosing_instances(f.doc, copy), (std::vector<InstancePair>{{inner, component}}));
    EXPECT_EQ(enclosing_instances(f.doc, 999999), std::nullopt);

    TreeQueryContext ctx(f.doc);
    // The chain is the copy followed by main_child. The copy lies outside the component, so
    // main_child is the first layer found inside; 0 stands for no exclusion here, as no layer in
    // the chain has that id.
    EXPECT_EQ(chain_reaches(ctx, copy, component, 0),
              (std::pair<bool, std::optional<NodeId>>{true, main_child}));
    EXPECT_FALSE(chain_reaches(ctx, copy, component, main_child).first);  // excluded
    EXPECT_TRUE(chain_reaches(ctx, copy, outer, 0).first);  // the copy itself lies in the outer instance
    EXPECT_FALSE(chain_reaches(ctx, main_child, outer, 0).first);
    EXPECT_TRUE(mirror_in_instance(ctx, main_child, 0, {inner, component}, true));
    // With the last argument false the answer is no, even for a pair that has just matched.
    EXPECT_FALSE(mirror_in_instance(ctx, main_child, 0, {inner, component}, false));
    // The copy lies outside the component: only an instance whose source is the copy's innermost instance
    // lets it mirror.
    EXPECT_FALSE(mirror_in_instance(ctx, copy, 0, {outer, component}, true));
    // The new instance has `inner` as its source, and `inner` is the innermost instance around the
    // copy, which is the link the rejected pair above lacked.
    NodeId nested = f.add(f.page, model::Instance{component, {}});
    f.set_source(nested, inner);
    TreeQueryContext ctx2(f.doc);
    EXPECT_TRUE(mirror_in_instance(ctx2, copy, 0, {nested, component}, true));

    // A frame whose source lies inside the main component.
    NodeId holder = f.add(f.page);
    f.set_source(holder, main_child);
    TreeQueryContext ctx3(f.doc);
    // With no pairs the answer is false, but the source's id still comes back; a layer without a
    // source, such as the page, gives no id.
    EXPECT_EQ(source_is_enclosed(ctx3, holder, {}),
              (std::pair<bool, std::optional<NodeId>>{false, main_child}));
    EXPECT_FALSE(source_is_enclosed(ctx3, f.page, {{inner, component}}).first);
}

}  // namespace
}  // namespace brendosta::engine
