// The index of which layers name each variable and style must, derived from the index of any earlier or
// later state of the layers, list what one built from the records lists.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sync.h"
#include "engine/sync/binding_index.h"
#include "engine/tests/variable_fixture.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using testing::VarDoc;

struct Lists {
    std::vector<NodeId> bound_ink;   // bindings naming "VariableID:1" or its name
    std::vector<NodeId> linking_s1;  // style links naming "S:1"
    std::vector<NodeId> linking_s2;
    bool operator==(const Lists&) const = default;
};

Lists lists_of(const BindingIndex& index) {
    const std::string_view ink[] = {"VariableID:1", "vVariableID:1"};
    const std::string_view s1[] = {"S:1"};
    const std::string_view s2[] = {"S:2"};
    return {index.bound_to(ink), index.linking(s1), index.linking(s2)};
}

TEST(BindingIndex, DerivedFromAnyOtherStateMatchesOneBuiltFromTheRecords) {
    VarDoc v;
    const NodeId a = v.add(model::Rectangle{});
    const NodeId b = v.add(model::Rectangle{});
    const NodeId c = v.add(model::Rectangle{});
    const NodeId t = v.add(model::Text{});
    v.doc.touched.clear();
    struct Step {
        const char* what;
        std::function<void(VarDoc&)> edit;
        Lists expected;
    };
    const std::vector<Step> steps = {
        {"bind two fills",
         [&](VarDoc& d) {
             d.bind(a, "fills/0/color", "VariableID:1");
             d.bind(b, "strokes/0/color", "VariableID:1");
         },
         {{a, b}, {}, {}}},
        {"link a fill style", [&](VarDoc& d) { d.mut(c).styles->fill = "S:1"; }, {{a, b}, {c}, {}}},
        {"a text run's style",
         [&](VarDoc& d) {
             model::TextStyle st = model::default_text_style();
             st.style_id = "S:2";
             std::get<model::Text>(d.mut(t).kind)->runs.push_back({0, 1, st});
         },
         {{a, b}, {c}, {t}}},
        {"unbind one", [&](VarDoc& d) { d.mut(a).bound->clear(); }, {{b}, {c}, {t}}},
        {"bind by name, and a second binding to the same",
         [&](VarDoc& d) {
             d.bind(c, "opacity", "vVariableID:1");
             d.bind(b, "fills/0/color", "VariableID:1");
         },
         {{b, c}, {c}, {t}}},
        {"link another style",
         [&](VarDoc& d) {
             d.mut(c).styles->fill = "S:2";
             d.mut(a).styles->text = "S:1";
         },
         {{b, c}, {a}, {c, t}}},
        {"delete a bound layer",
         [&](VarDoc& d) { ASSERT_TRUE(model::delete_node(d.doc, b)); },
         {{c}, {a}, {c, t}}},
        {"an unrelated edit", [&](VarDoc& d) { d.mut(c).name = "renamed"; }, {{c}, {a}, {c, t}}},
    };
    std::vector<model::NodeMap> states{v.doc.nodes};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit(v);
        states.push_back(v.doc.nodes);
        EXPECT_EQ(lists_of(*BindingIndex::derive(nullptr, v.doc.nodes)), step.expected);
    }
    // Forwards, backwards (as an undo goes) and across several states at once.
    for (std::size_t from = 0; from < states.size(); ++from) {
        const auto base = BindingIndex::derive(nullptr, states[from]);
        for (std::size_t to = 0; to < states.size(); ++to) {
            SCOPED_TRACE(::testing::Message() << from << " -> " << to);
            const auto derived = BindingIndex::derive(base, states[to]);
            EXPECT_TRUE(derived->nodes().same_as(states[to]));
            EXPECT_EQ(lists_of(*derived), lists_of(*BindingIndex::derive(nullptr, states[to])));
        }
    }
}

TEST(BindingIndex, TheKeptIndexFollowsEveryMapAskedAbout) {
    VarDoc one;
    VarDoc other;
    const NodeId a = one.add(model::Rectangle{});
    one.bind(a, "fills/0/color", "VariableID:1");
    const NodeId b = other.add(model::Rectangle{});
    const NodeId c = other.add(model::Rectangle{});
    other.bind(c, "fills/0/color", "VariableID:1");
    const std::string_view ink[] = {"VariableID:1"};
    // Documents asked about in turn, each edited between: none is answered from the other's index.
    EXPECT_EQ(binding_index(one.doc.nodes)->bound_to(ink), std::vector<NodeId>{a});
    EXPECT_EQ(binding_index(other.doc.nodes)->bound_to(ink), std::vector<NodeId>{c});
    const model::NodeMap before = one.doc.nodes;
    one.mut(a).bound->clear();
    EXPECT_TRUE(binding_index(one.doc.nodes)->bound_to(ink).empty());
    other.bind(b, "strokes/0/color", "VariableID:1");
    EXPECT_EQ(binding_index(other.doc.nodes)->bound_to(ink), (std::vector<NodeId>{b, c}));
    EXPECT_EQ(binding_index(before)->bound_to(ink), std::vector<NodeId>{a});
}

// After a change of variables the kept index follows the layers to where the synchronisation left them:
// it keeps no earlier state alive, so the records of a snapshot nobody holds any more go with it.
TEST(BindingIndex, KeepsNoEarlierStateOfTheLayersAliveAfterAVariableChange) {
    VarDoc v;
    v.doc.styles.push_back(model::Style{"S:1",
                                        "Ink",
                                        "",
                                        model::StylePaint{{testing::solid(testing::kRed)}},
                                        {{"fills/0/color", "VariableID:1"}}});
    const NodeId a = v.add(model::Rectangle{});
    v.mut(a).fills = {testing::solid(testing::kRed)};
    v.mut(a).styles->fill = "S:1";
    model::NodeRecord was;
    {
        const model::Document before = v.doc;
        v.doc.variables.variables.mutate("VariableID:1")->values[testing::kLight] =
            model::ColorValue{testing::kBlue};
        sync_document_after_edit(v.doc, before);
        was = model::node_by_id(before, a);
        ASSERT_NE(was, model::node_by_id(v.doc, a));  // the layer took the new colour
    }
    EXPECT_EQ(was.use_count(), 1);
}

}  // namespace
}  // namespace brendosta::engine
