// The layer queries of engine commands over a small document of components and instances.

#include <gtest/gtest.h>

#include "engine/layers/layer_queries.h"
#include "model/tree.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

// The page holds set (with variant inside), solo, inst and frame; inst holds inner, which holds
// inst_in_inst. The library page holds lib_comp and lib_inst. Expected lists in the tests depend
// on this order of creation.
struct Fixture {
    model::Document doc = model::new_document("D");
    NodeId page = 0, lib = 0, set = 0, variant = 0, solo = 0, inst = 0, inner = 0, inst_in_inst = 0,
           lib_comp = 0, lib_inst = 0, frame = 0;

    // Each component is added before the instance that refers to it, because the instance needs
    // the component's id.
    Fixture() {
        page = model::add_page(doc, "Page");
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Set", 0, 0, 100, 100);
        variant = *model::add_new_node(doc, set, model::Component{}, "Size=L", 0, 0, 10, 10);
        solo = *model::add_new_node(doc, page, model::Component{}, "Solo", 0, 0, 10, 10);
        model::Instance i;
        i.component = variant;
        inst = *model::add_new_node(doc, page, i, "Inst", 0, 0, 10, 10);
        inner = *model::add_new_node(doc, inst, model::Frame{}, "Inner", 0, 0, 5, 5);
        model::Instance j;
        j.component = solo;
        inst_in_inst = *model::add_new_node(doc, inner, j, "Nested", 0, 0, 5, 5);
        // The tests pass this page as the one to leave out.
        lib = model::library_components_page(doc);
        lib_comp = *model::add_new_node(doc, lib, model::Component{}, "Lib", 0, 0, 10, 10);
        model::Instance k;
        k.component = lib_comp;
        lib_inst = *model::add_new_node(doc, lib, k, "LibInst", 0, 0, 10, 10);
        frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 10, 10);
    }
};

TEST(LayerQueries, PagesAndInstances) {
    Fixture f;
    EXPECT_TRUE(on_excluded_page(f.doc, f.lib_inst, f.lib));
    EXPECT_FALSE(on_excluded_page(f.doc, f.inst, f.lib));
    EXPECT_FALSE(on_excluded_page(f.doc, f.lib_inst, std::nullopt));
    // The nested layer is an instance itself, yet the answer is the one around it: the search
    // starts above the layer.
    EXPECT_EQ(enclosing_instance(f.doc, f.inst_in_inst), f.inst);
    EXPECT_FALSE(enclosing_instance(f.doc, f.inst));
    // Content in a slot of an instance is not inside the instance.
    model::node_mut(f.doc, f.inner)->prop_refs->emplace("slot", "Content");
    // The slot reference sits on `inner`, between the nested instance and inst, and so cuts the
    // link between them.
    EXPECT_FALSE(enclosing_instance(f.doc, f.inst_in_inst));
    EXPECT_EQ(outermost_component(f.doc, f.variant), f.set);
    // With no page to leave out, the result covers every node of the document, pages included.
    EXPECT_EQ(layers_off_page(f.doc, std::nullopt).size(), f.doc.nodes.size());
}

TEST(LayerQueries, ParentChainLongerThanTheWalk) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId parent = page;
    // Runs kMaxPageWalk + 1 times, which puts the last group one step too far from the page. With
    // a limit of 3 there would be 4 groups, the deepest 4 steps below the page.
    for (std::size_t i = 0; i <= kMaxPageWalk; ++i)
        parent = *model::add_new_node(doc, parent, model::Group{}, "g", 0, 0, 1, 1);
    // The group does lie on the page, but the walk gives up before reaching it and answers false.
    EXPECT_FALSE(on_excluded_page(doc, parent, page));
    EXPECT_TRUE(on_excluded_page(doc, *model::node_by_id(doc, page)->children.begin(), page));
}

TEST(LayerQueries, ComponentWalks) {
    Fixture f;
    // The variant used by inst is reported as its set. The only instance of solo lies inside inst
    // and that of lib_comp on the left-out page, so neither component counts.
    EXPECT_EQ(used_component_roots(f.doc, f.lib), (std::vector<NodeId>{f.set}));
    EXPECT_EQ(publishable_components(f.doc), (std::vector<NodeId>{f.set, f.solo}));
    EXPECT_EQ(component_roots(f.doc), (std::vector<NodeId>{f.set, f.solo, f.lib_comp}));
    std::map<NodeId, NodeId> ids = {{f.variant, 900}, {f.solo, 901}, {f.lib_comp, 902}};
    // The nested instance is left alone although solo has a replacement in the map, and lib_inst
    // is on the page left out.
    EXPECT_EQ(instances_to_swap(f.doc, f.lib, ids), (std::vector<std::pair<NodeId, NodeId>>{{f.inst, 900}}));
    // Without a page to leave out lib_inst joins in, while the nested instance still does not.
    EXPECT_EQ(instances_to_swap(f.doc, std::nullopt, ids).size(), 2u);
}

TEST(LayerQueries, BindingsModesAndAnnotations) {
    Fixture f;
    model::node_mut(f.doc, f.frame)->var_modes->emplace("C1", "m1");
    // Same collection but another mode, so the query by mode and the query by collection must give
    // different answers.
    model::node_mut(f.doc, f.solo)->var_modes->emplace("C1", "m2");
    model::node_mut(f.doc, f.inst)->bound->emplace("opacity", "VariableID:7");
    model::Annotation a;
    a.category = "cat";
    // The matching category is on the second annotation, so looking at the first alone would miss
    // the layer.
    model::node_mut(f.doc, f.frame)->extras->annotations = {model::Annotation{}, a};
    EXPECT_EQ(layers_with_mode(f.doc, "C1", "m1"), (std::vector<NodeId>{f.frame}));
    // Results follow the order in the document, not the order in which the modes were set.
    EXPECT_EQ(layers_with_collection_mode(f.doc, "C1"), (std::vector<NodeId>{f.solo, f.frame}));
    EXPECT_EQ(layers_bound_to_any(f.doc, {"VariableID:7", "x"}), (std::vector<NodeId>{f.inst}));
    EXPECT_EQ(layers_in_annotation_category(f.doc, "cat"), (std::vector<NodeId>{f.frame}));
    EXPECT_TRUE(layers_in_annotation_category(f.doc, "other").empty());
}

TEST(LayerQueries, OverGivenIds) {
    Fixture f;
    NodeId group = *model::add_new_node(f.doc, f.page, model::Group{}, "G", 0, 0, 1, 1);
    // A page, a group and an id that does not exist: none of them counts as frame-like.
    const NodeId not_frames[] = {f.page, group, 123456};
    EXPECT_FALSE(any_frame_like(f.doc, not_frames));
    const NodeId with_inst[] = {group, f.inst};
    EXPECT_TRUE(any_frame_like(f.doc, with_inst));

    std::get<model::Component>(model::node_mut(f.doc, f.solo)->kind)
        .props.emplace("Label", model::PropText{});
    // The variant lacks the property, so the match has to come from the second id.
    const NodeId comps[] = {f.variant, f.solo};
    EXPECT_TRUE(any_component_with_property(f.doc, comps, "Label"));
    EXPECT_FALSE(any_component_with_property(f.doc, comps, "label"));
}

TEST(LayerQueries, VariantsBottom) {
    Fixture f;
    model::node_mut(f.doc, f.variant)->transform = geom::Affine::translate(0, 40);  // bottom 50
    NodeId above = *model::add_new_node(f.doc, f.set, model::Component{}, "Size=S", 0, -30, 10, 10);
    // The bottoms are 40 + 10 = 50 and -30 + 10 = -20; the unknown id is passed over.
    const NodeId both[] = {f.variant, above, 999999};
    EXPECT_EQ(variants_bottom(f.doc, both), 50.0);
    const NodeId only_above[] = {above};
    // The only bottom is -20, and the result does not go below 0.
    EXPECT_EQ(variants_bottom(f.doc, only_above), 0.0);
    EXPECT_EQ(variants_bottom(f.doc, {}), 0.0);
}

TEST(LayerQueries, Named) {
    struct R {
        std::string name;
        int v;
    };
    const R rs[] = {{"a", 1}, {"b", 2}, {"b", 3}};
    EXPECT_TRUE(any_named<R>(rs, "b"));
    EXPECT_FALSE(any_named<R>(rs, "B"));
    // Two entries share the name; the first one wins.
    EXPECT_EQ(find_named<R>(rs, "b")->v, 2);
    EXPECT_EQ(find_named<R>(rs, "c"), nullptr);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(LayerQueries, TextsNeedingRefit) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    model::TextData data;
    data.characters = "Hello";
    data.style.font_family = "Inter";
    NodeId fits = *model::add_new_node(doc, page, model::Text{data}, "fits", 0, 0, 1, 1);
    NodeId off = *model::add_new_node(doc, page, model::Text{data}, "off", 0, 0, 1, 1);
    // This copy keeps a fixed size, so it must not be reported although its 1 by 1 box does not
    // fit the text.
    model::TextData fixed_data = data;
    fixed_data.auto_resize = model::TextAutoResize::none;
    NodeId fixed = *model::add_new_node(doc, page, model::Text{fixed_data}, "fixed", 0, 0, 1, 1);
    (void)fixed;
    // Both auto-sized layers hold the same text data, so one measurement serves for both.
    auto natural = text::measure_text_node(*model::node_by_id(doc, fits));
    // Stops the test here, since `natural` is dereferenced below.
    ASSERT_TRUE(natural);
    for (NodeId id : {fits, off}) {
        model::Node* n = model::node_mut(doc, id);
        n->width = natural->width;
        n->height = natural->height;
    }
    model::node_mut(doc, off)->width += 0.5;

    // A null filter sets no limit; only the layer made half a unit too wide is reported.
    EXPECT_EQ(texts_needing_refit(doc, nullptr, nullptr), (std::vector<NodeId>{off}));
    // The filter admits only the layer that already fits, so the stale one goes unreported.
    const std::set<NodeId> only_fits = {fits};
    EXPECT_TRUE(texts_needing_refit(doc, &only_fits, nullptr).empty());
    const std::set<std::string, std::less<>> other = {"Roboto"};
    EXPECT_TRUE(texts_needing_refit(doc, nullptr, &other).empty());
    const std::set<std::string, std::less<>> inter = {"Inter"};
    EXPECT_EQ(texts_needing_refit(doc, nullptr, &inter), (std::vector<NodeId>{off}));
}

TEST(LayerQueries, MatchingRules) {
    Fixture f;
    NodeId v = *model::add_new_node(f.doc, f.set, model::Component{}, "Size=Large, State=Hover", 0, 0, 1, 1);
    const std::map<std::string, std::string, std::less<>> wanted = {{"Size", "Large"}, {"State", "Default"}};
    // Size agrees while State is Hover instead of Default, which makes one match. An unknown layer
    // gives none rather than a count of 0.
    EXPECT_EQ(variant_match_count(f.doc, v, wanted), 1u);
    EXPECT_EQ(variant_match_count(f.doc, 999999, wanted), std::nullopt);

    // "Inst" is not the set's name "Set": a name of its own; "Nested" is not "Solo" either.
    EXPECT_TRUE(instance_name_overridden(f.doc, f.inst));
    // For an instance of a variant, the name to compare with is that of the set, not "Size=L".
    model::node_mut(f.doc, f.inst)->name = "Set";
    EXPECT_FALSE(instance_name_overridden(f.doc, f.inst));
    // solo belongs to no set, so its own name is the one compared.
    model::node_mut(f.doc, f.inst_in_inst)->name = "Solo";
    EXPECT_FALSE(instance_name_overridden(f.doc, f.inst_in_inst));
    // A layer that is not an instance has no name to override, and neither has an unknown id.
    EXPECT_FALSE(instance_name_overridden(f.doc, f.frame));
    EXPECT_FALSE(instance_name_overridden(f.doc, 999999));

    NodeId group = *model::add_new_node(f.doc, f.page, model::Group{}, "G", 0, 0, 1, 1);
    NodeId slot = *model::add_new_node(f.doc, f.inner, model::Frame{}, "Slot", 0, 0, 1, 1);
    model::node_mut(f.doc, slot)->prop_refs->emplace("slot", "Content#1");
    // The chain is inst, inner, slot, in_slot. The slot ends the hold of inst, so this rectangle
    // is not selected as a whole while `inner` is.
    NodeId in_slot = *model::add_new_node(f.doc, slot, model::Rectangle{}, "R", 0, 0, 1, 1);
    EXPECT_TRUE(selects_as_whole(f.doc, group));
    EXPECT_TRUE(selects_as_whole(f.doc, f.inst));
    EXPECT_TRUE(selects_as_whole(f.doc, f.inner));
    EXPECT_FALSE(selects_as_whole(f.doc, in_slot));
    EXPECT_FALSE(selects_as_whole(f.doc, f.frame));
    EXPECT_FALSE(selects_as_whole(f.doc, 999999));
}

TEST(LayerQueries, UsesAnyStyle) {
    const std::set<std::string, std::less<>> styles = {"S:fill", "S:text"};
    model::Node rect = model::new_node(1, model::Rectangle{}, "r", 1, 1);
    EXPECT_FALSE(uses_any_style(rect, styles));
    // A style is set but is not among those asked for, so having some style is not enough.
    rect.styles->stroke = "S:other";
    EXPECT_FALSE(uses_any_style(rect, styles));
    rect.styles->fill = "S:fill";
    EXPECT_TRUE(uses_any_style(rect, styles));

    model::TextData data;
    data.characters = "Hello";
    model::StyleRun run;
    run.start = 0;
    run.end = 2;
    // The style is on a run over the first two characters only; the layer's base style stays
    // without it.
    run.style.style_id = "S:text";
    data.runs.push_back(run);
    model::Node text = model::new_node(2, model::Text{data}, "t", 1, 1);
    EXPECT_TRUE(uses_any_style(text, styles));
    // Without "S:text" in the set the same layer fails, which shows that the run gave the match
    // above.
    EXPECT_FALSE(uses_any_style(text, {{"S:fill"}}));
}

TEST(LayerQueries, HitTestVisitsTheTopmostChildFirst) {
    const NodeId children[] = {1, 2, 3};  // 3 is painted last
    std::vector<std::pair<NodeId, std::size_t>> visited;
    auto hit_two = [&](NodeId id, std::size_t depth) -> std::optional<NodeId> {
        visited.emplace_back(id, depth);
        // Returns 20 instead of 2 so that the test can tell the callback's result from the child's
        // own id.
        return id == 2 ? std::optional<NodeId>(20) : std::nullopt;
    };
    EXPECT_EQ(topmost_child_hit(children, 4, hit_two), 20u);
    // Children are visited one level deeper than the depth passed in, 4 + 1 = 5.
    EXPECT_EQ(visited, (std::vector<std::pair<NodeId, std::size_t>>{{3, 5}, {2, 5}}));  // 1 is never tested
    visited.clear();
    EXPECT_EQ(topmost_child_hit(children, 0,
                                [&](NodeId id, std::size_t d) -> std::optional<NodeId> {
                                    visited.emplace_back(id, d);
                                    return std::nullopt;
                                }),
              std::nullopt);
    // When nothing is hit, all three children are tried.
    EXPECT_EQ(visited.size(), 3u);
}

}  // namespace
}  // namespace brendosta::engine
