/*
 * Tests how variables, styles and extended collections are brought up to date after an edit. The
 * synchronisation cases build a document, write its bound values, copy it as the state before,
 * make an edit and call sync_document_after_edit with both documents; the layers must then show
 * the values of the mode they sit in. Clearing touched before the copy keeps setup writes out of
 * the edit. The extended-collection cases need no earlier state: they run
 * sync_extended_collections on one document and repeat it to prove that the result is stable.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sync.h"
#include "engine/sync/extended_collections.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/styles_and_variables.h"
#include "engine/sync/variable_apply.h"
#include "engine/tests/variable_fixture.h"

namespace brendosta::engine {
namespace {

using testing::kBlue;
using testing::kCollection;
using testing::kDark;
using testing::kLight;
using testing::kRed;
using testing::solid;
using testing::VarDoc;
using testing::variable;

// A mode chosen on a frame reaches the bound layers inside it, not just the frame.
TEST(SyncStylesAndVariables, AModeChoiceAppliesOverTheSubtree) {
    VarDoc v;
    NodeId frame = v.add(model::Frame{});
    NodeId inner = v.add(model::Frame{}, frame);
    NodeId rect = v.add(model::Rectangle{}, inner);
    v.bind(rect, "opacity", "VariableID:2");
    // Writes the bound value once, so the layer starts from the default mode's 0.5 and a later
    // change can be put down to the mode.
    apply_bound_variables_to_all(v.doc);
    v.doc.touched.clear();
    ASSERT_FLOAT_EQ(v.node(rect).opacity, 0.5f);

    const model::Document before = v.doc;
    v.mut(frame).var_modes = model::ChosenModes{{kCollection, kDark}};
    // The frame alone is marked as edited. The rectangle two levels down is not, so its new
    // opacity has to come from following the mode choice downwards.
    v.doc.touched.insert(frame);
    sync_document_after_edit(v.doc, before);
    EXPECT_FLOAT_EQ(v.node(rect).opacity, 1.0f);

    // Moved out of the frame, the layer sees the default mode again.
    const model::Document moved = v.doc;
    ASSERT_TRUE(model::move_node(v.doc, rect, v.page, 0));
    sync_document_after_edit(v.doc, moved);
    EXPECT_FLOAT_EQ(v.node(rect).opacity, 0.5f);
}

// The scope of a mode choice is the layer and the bound layers below it, however large the subtree (a
// large one is gathered by a pass over the document instead of a walk): never a layer beside it.
TEST(SyncStylesAndVariables, AModeChoiceScopeIsTheSubtreeAtAnySize) {
    // Both sizes are held to the same expected lists, so the two ways of gathering must agree on
    // content and on order.
    for (const std::size_t fillers : {std::size_t{3}, std::size_t{6000}}) {
        SCOPED_TRACE(fillers);
        VarDoc v;
        const NodeId frame = v.add(model::Frame{});
        const NodeId inner = v.add(model::Frame{}, frame);
        const NodeId deep = v.add(model::Frame{}, inner);
        const NodeId beside = v.add(model::Frame{});
        // Fillers alternate between two depths and have no binding, so none of them may turn up in
        // the scope. With three of them, the first and third go to inner and the second to deep.
        for (std::size_t i = 0; i < fillers; ++i)
            v.add(model::Rectangle{}, i % 2 == 0 ? inner : deep);
        const NodeId near = v.add(model::Rectangle{}, frame);
        const NodeId far = v.add(model::Rectangle{}, deep);
        // These last two layers are bound to the same variable as the others but lie outside the
        // frame, one in a sibling frame and one directly on the page.
        const NodeId outside = v.add(model::Rectangle{}, beside);
        const NodeId on_page = v.add(model::Rectangle{});
        for (NodeId id : {near, far, outside, on_page})
            v.bind(id, "opacity", "VariableID:2");
        apply_bound_variables_to_all(v.doc);
        v.doc.touched.clear();

        const model::Document before = v.doc;
        v.mut(frame).var_modes = model::ChosenModes{{kCollection, kDark}};
        v.doc.touched.insert(frame);
        // A changed layer is listed even without a binding of its own, which is why frame appears
        // here. The frames inner and deep are left out, being neither changed nor bound. The list
        // follows the order in which the layers were created.
        EXPECT_EQ(variable_scope(v.doc, before, {frame}), (std::vector<NodeId>{frame, near, far}));
        // Two changed roots, one inside the other, and a bound layer changed on its own.
        EXPECT_EQ(variable_scope(v.doc, before, {frame, deep, on_page}),
                  (std::vector<NodeId>{frame, deep, near, far, on_page}));

        sync_document_after_edit(v.doc, before);
        EXPECT_FLOAT_EQ(v.node(near).opacity, 1.0f);
        EXPECT_FLOAT_EQ(v.node(far).opacity, 1.0f);
        // Layers beside the frame keep the default mode's value.
        EXPECT_FLOAT_EQ(v.node(outside).opacity, 0.5f);
        EXPECT_FLOAT_EQ(v.node(on_page).opacity, 0.5f);
    }
}

// Instance synchronisation that keeps undoing a bound value: variables are applied again and instances
// synchronised again over what they wrote, a bounded number of times.
TEST(SyncStylesAndVariables, InstancesAndVariablesSettleInBoundedRounds) {
    VarDoc v;
    NodeId rect = v.add(model::Rectangle{});
    v.bind(rect, "opacity", "VariableID:2");
    apply_bound_variables_to_all(v.doc);
    v.doc.touched.clear();

    // Starts from the default services and replaces just the instance step, so the rest of the
    // synchronisation runs as usual.
    SyncServices services = default_sync_services();
    int calls = 0;
    std::vector<std::vector<NodeId>> changed_seen;
    services.sync_instances_with_mains = [&](Document& d, const Document&, std::span<const NodeId>,
                                             std::span<const NodeId> changed) {
        ++calls;
        changed_seen.emplace_back(changed.begin(), changed.end());
        // Overwrites the bound 0.5 on every call, so the variables have something to put back each
        // time and the exchange cannot settle by itself.
        model::node_mut(d, rect)->opacity = 0.25f;
    };
    const model::Document before = v.doc;
    // The rename has nothing to do with opacity; it merely gives the synchronisation an edited
    // layer to start from.
    model::node_mut(v.doc, rect)->name = "renamed";
    sync_document_after_edit(v.doc, before, services);
    // As the two steps never agree here, the loop runs up to its limit.
    EXPECT_EQ(calls, kInstanceVariableRounds);
    ASSERT_GE(changed_seen.size(), 2u);
    // The second round is given the layers that the variables wrote in between, here the one
    // rectangle whose opacity was put back.
    EXPECT_EQ(changed_seen[1], std::vector<NodeId>{rect});
    EXPECT_FLOAT_EQ(v.node(rect).opacity, 0.5f);
    EXPECT_TRUE(v.doc.touched.empty());

    // Once the bound value holds, one round is enough.
    calls = 0;
    // This version writes nothing, so the variables find their value in place and there is no
    // reason for a second round.
    services.sync_instances_with_mains = [&](Document&, const Document&, std::span<const NodeId>,
                                             std::span<const NodeId>) { ++calls; };
    const model::Document again = v.doc;
    model::node_mut(v.doc, rect)->name = "again";
    sync_document_after_edit(v.doc, again, services);
    EXPECT_EQ(calls, 1);
}

// The synchronisation after a change of variables or styles looks only at the layers bound to what
// changed; each case must end as writing every binding and every style again would.
TEST(SyncStylesAndVariables, ChangedVariablesReachWhatWritingEverythingReaches) {
    VarDoc v;
    // An alias to VariableID:2 in both modes: a change of that number has to reach layers bound to
    // this variable, though the variable itself is unchanged.
    v.doc.variables.variables.push_back(variable("VariableID:5", model::VariableType::number,
                                                 model::AliasValue{"VariableID:2"},
                                                 model::AliasValue{"VariableID:2"}));
    model::Style filled{"S:1", "Brand/Fill", "", model::StylePaint{{solid(kRed)}}, {}};
    filled.bound["fills/0/color"] = "VariableID:1";
    v.doc.styles.push_back(filled);
    v.doc.styles.push_back(model::Style{"S:2", "Brand/Plain", "", model::StylePaint{{solid(kBlue)}}, {}});
    const NodeId dark = v.add(model::Frame{});
    v.mut(dark).var_modes = model::ChosenModes{{kCollection, kDark}};
    const NodeId by_id = v.add(model::Rectangle{});
    // The path fills/0/color addresses the first paint, so the layer is given one before it is
    // bound.
    v.mut(by_id).fills = {solid(kRed)};
    v.bind(by_id, "fills/0/color", "VariableID:1");
    const NodeId by_name = v.add(model::Rectangle{}, dark);
    // Bound through the variable's name instead of its id. The case that renames VariableID:2
    // therefore leaves this binding without a target.
    v.bind(by_name, "opacity", "vVariableID:2");
    const NodeId by_alias = v.add(model::Rectangle{});
    v.bind(by_alias, "opacity", "VariableID:5");
    const NodeId visible = v.add(model::Rectangle{}, dark);
    v.bind(visible, "visible", "VariableID:4");
    const NodeId styled = v.add(model::Rectangle{}, dark);
    // Sets the link without writing the paint; write_everything brings the fill in line before the
    // document is copied.
    v.mut(styled).styles->fill = "S:1";
    const NodeId plain_style = v.add(model::Rectangle{});
    v.mut(plain_style).styles->fill = "S:2";

    // Produces the reference result by going through all layers and all styles, whatever was
    // changed. It is slow but does not depend on working out who is affected, which is the part
    // under test.
    auto write_everything = [](Document& d) {
        apply_bound_variables_to_all(d);
        document_resource_scan(d);
        std::vector<NodeId> all;
        for (const auto& [id, rec] : d.nodes)
            all.push_back(id);
        document_resource_copy(d, d, all);
        std::vector<std::string> styles;
        for (const model::Style& st : d.styles)
            styles.push_back(st.id);
        reapply_styles(d, styles);
        d.touched.clear();
    };
    write_everything(v.doc);
    // The starting point must already be settled. The fast path leaves alone what the edit did not
    // reach, so a value still unwritten here would differ from the full rewrite for reasons
    // unrelated to the edit.
    const Document settled = v.doc;

    auto set_value = [](std::string id, std::string mode, model::VariableValue value) {
        // Captures by value, because the returned function runs long after the parameters of
        // set_value are gone.
        return [=](Document& d) { d.variables.variables.mutate(id)->values[mode] = value; };
    };
    const std::pair<std::string, std::function<void(Document&)>> edits[] = {
        {"colour in the default mode", set_value("VariableID:1", kLight, model::ColorValue{{0, 1, 0, 1}})},
        {"colour in the frame's mode", set_value("VariableID:1", kDark, model::ColorValue{{0, 1, 1, 1}})},
        {"number behind a name and an alias", set_value("VariableID:2", kDark, model::NumberValue{20})},
        {"number in the default mode", set_value("VariableID:2", kLight, model::NumberValue{10})},
        {"renamed away from a binding",
         [](Document& d) { d.variables.variables.mutate("VariableID:2")->name = "x"; }},
        {"alias redirected",
         [](Document& d) {
             // Replaces the alias in the default mode alone. The layer bound to this variable sits
             // on the page, so it now takes 30 directly instead of the number behind VariableID:2.
             d.variables.variables.mutate("VariableID:5")->values[kLight] = model::NumberValue{30};
         }},
        {"boolean deleted", [](Document& d) { d.variables.variables.erase("VariableID:4"); }},
        {"a mode added",
         [](Document& d) {
             // No variable holds a value for the new mode, so the layers have to come out as they
             // would from a full rewrite even with that gap.
             d.variables.collections.mutate(kCollection)
                 ->modes.push_back({"VariableCollectionId:1/mode3", "Dim"});
         }},
        {"styles renamed",
         [](Document& d) {
             d.styles.mutate("S:1")->name = "Brand/News/Fill";
             d.styles.mutate("S:2")->name = "Brand/News/Plain";
         }},
        {"a style's value",
         [](Document& d) { d.styles.mutate("S:2")->kind = model::StylePaint{{solid(kRed)}}; }},
        {"the frame's mode",
         [dark](Document& d) {
             // Turns the frame back to light, which reaches the layers in it bound by name, bound
             // to the boolean and linked to the themed style.
             model::node_mut(d, dark)->var_modes = model::ChosenModes{{kCollection, kLight}};
         }},
        {"the page's mode",
         [page = v.page](Document& d) {
             // Reaches the bound layers directly on the page. The dark frame makes its own choice,
             // the same mode, so its contents have nothing new to take over.
             model::node_mut(d, page)->var_modes = model::ChosenModes{{kCollection, kDark}};
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        // Each case starts again from the settled document, so edits do not add up from one case
        // to the next.
        Document fast = settled;
        edit(fast);
        // Copied after the edit and before the synchronisation, so both paths start from the same
        // input.
        Document plain = fast;
        sync_document_after_edit(fast, settled);
        write_everything(plain);
        EXPECT_TRUE(fast.styles == plain.styles);
        // Looking up by id without a check is fine because no edit in the table adds or removes a
        // layer.
        for (const auto& [id, rec] : plain.nodes)
            EXPECT_TRUE(*fast.nodes.find(id) == rec) << id;
    }
}

TEST(SyncStylesAndVariables, ChangedStylesInStyleOrder) {
    VarDoc v;
    model::Style a{"S:1", "A", "", model::StylePaint{}, {}};
    model::Style b{"S:2", "B", "", model::StylePaint{}, {}};
    v.doc.styles.push_back(a);
    v.doc.styles.push_back(b);
    const model::Document before = v.doc;
    v.doc.styles.mutate("S:2")->name = "B2";
    model::Style c{"S:3", "C", "", model::StylePaint{}, {}};
    v.doc.styles.push_back(c);
    // A rename counts as a change and so does a new style; the untouched S:1 is left out. The ids
    // follow the order of the document's style list.
    EXPECT_EQ(changed_style_ids(v.doc, before), (std::vector<std::string>{"S:2", "S:3"}));
}

// Uses the id as the name too and derives the one mode from it: "A" gets the mode "A/mode1", the
// key under which own stores its value.
model::Collection collection(std::string id, std::optional<std::string> extends) {
    return model::Collection{id, id, {{id + "/mode1", "Light"}}, std::move(extends)};
}

// Makes a number variable that extends nothing, with its value in the mode that the collection
// helper creates.
model::Variable own(std::string id, std::string collection, double value) {
    model::Variable v;
    v.id = id;
    v.name = id;
    v.collection = collection;
    v.resolved_type = model::VariableType::number;
    v.values = {{collection + "/mode1", model::NumberValue{value}}};
    return v;
}

TEST(ExtendedCollections, FollowTheParent) {
    model::Document doc = model::new_document("Doc");
    model::Collection parent{"P", "P", {{"P/m1", "Light"}, {"P/m2", "Dark"}}, std::nullopt};
    doc.variables.collections.push_back(parent);
    // Begins with one of the parent's two modes, so the synchronisation has to add the dark one.
    doc.variables.collections.push_back(model::Collection{"E", "E", {{"P/m1", "Light"}}, "P"});
    model::Variable base;
    base.id = "VariableID:1";
    base.name = "gap";
    base.collection = "P";
    base.resolved_type = model::VariableType::number;
    base.values = {{"P/m1", model::NumberValue{4}}, {"P/m2", model::NumberValue{8}}};
    doc.variables.variables.push_back(base);
    model::Variable inherited = base;
    inherited.id = "VariableID:2";
    inherited.name = "old name";
    inherited.collection = "E";
    inherited.extends = "VariableID:1";
    inherited.values = {{"P/m1", model::NumberValue{5}}};
    // An override protects the value of its mode: P/m1 keeps 5 instead of the parent's 4, while
    // P/m2 has no override and takes 8. The entry "gone" names no mode of the parent and is
    // dropped.
    inherited.overrides = {"P/m1", "gone"};
    doc.variables.variables.push_back(inherited);
    doc.variables.variables.push_back(model::Variable{own("VariableID:3", "E", 7)});
    // A variable belonging to E itself has no parent value to fall back on. The unknown mode X is
    // removed, and the missing P/m2 is filled with 7, the value held for P/m1.
    doc.variables.variables.mutate("VariableID:3")->values = {{"P/m1", model::NumberValue{7}},
                                                              {"X", model::NumberValue{1}}};
    model::Variable added = base;
    // Nothing in E extends this one yet, so the synchronisation must create an inheriting copy.
    added.id = "VariableID:4";
    added.name = "radius";
    doc.variables.variables.push_back(added);

    sync_extended_collections(doc);
    const model::Variables& vars = doc.variables;
    EXPECT_EQ(vars.collections.find("E")->modes, parent.modes);
    const model::Variable& e2 = *vars.variables.find("VariableID:2");
    EXPECT_EQ(e2.name, "gap");
    EXPECT_EQ(e2.overrides, std::set<std::string>{"P/m1"});
    EXPECT_EQ(e2.values.at("P/m1"), model::VariableValue(model::NumberValue{5}));
    EXPECT_EQ(e2.values.at("P/m2"), model::VariableValue(model::NumberValue{8}));
    const model::Variable& e3 = *vars.variables.find("VariableID:3");
    EXPECT_EQ(e3.values, (std::map<std::string, model::VariableValue>{{"P/m1", model::NumberValue{7}},
                                                                      {"P/m2", model::NumberValue{7}}}));
    ASSERT_EQ(vars.variables.size(), 5u);
    // Four variables were put in, so the created copy stands fifth, at index 4.
    const model::Variable& copy = vars.variables.nth(4);
    EXPECT_EQ(copy.collection, "E");
    EXPECT_EQ(copy.extends, "VariableID:4");
    EXPECT_EQ(copy.name, "radius");

    // A second run changes nothing, and every parent variable is extended already.
    const model::Variables once = vars;
    sync_extended_collections(doc);
    // once is a separate copy, whereas vars refers to the live document and would match it
    // whatever the second run did.
    EXPECT_EQ(doc.variables, once);
    const std::vector<model::Variable> parents{base, added};
    EXPECT_TRUE(variables_not_yet_extended(parents, doc.variables, "E").empty());
    // The same question for P returns both, since the variables extending them belong to E.
    EXPECT_EQ(variables_not_yet_extended(parents, doc.variables, "P").size(), 2u);
}

// A collection extending itself, directly or through another, would gain copies of its own variables on
// every run: it has no parent and becomes an ordinary collection.
TEST(ExtendedCollections, ALoopHasNoParent) {
    model::Document doc = model::new_document("Doc");
    doc.variables.collections.push_back(collection("A", "A"));
    doc.variables.collections.push_back(collection("B", "C"));
    // B and C extend each other, and B comes first in the list. Cutting the link at B is enough to
    // open the loop, so C can keep its parent.
    doc.variables.collections.push_back(collection("C", "B"));
    doc.variables.variables.push_back(own("VariableID:1", "A", 1));
    doc.variables.variables.push_back(own("VariableID:2", "B", 2));
    doc.variables.variables.push_back(own("VariableID:3", "C", 3));
    // Repeated so that copies added on each run would show up in the final count.
    for (int run = 0; run < 3; ++run)
        sync_extended_collections(doc);
    EXPECT_FALSE(doc.variables.collections.find("A")->extends);
    EXPECT_FALSE(doc.variables.collections.find("B")->extends);    // its parent C extended it back
    EXPECT_EQ(doc.variables.collections.find("C")->extends, "B");  // B is ordinary now: C follows it
    // Only C gained an inheriting copy of B's variable, once.
    EXPECT_EQ(doc.variables.variables.size(), 4u);
}

TEST(ExtendedCollections, AMissingParentLeavesAnOrdinaryCollection) {
    model::Document doc = model::new_document("Doc");
    doc.variables.collections.push_back(collection("E", "Gone"));
    model::Variable v = own("VariableID:1", "E", 1);
    // An extended variable and its overrides mean something only in relation to a parent. Both
    // have to be cleared along with the collection's own link, which names a collection that does
    // not exist.
    v.extends = "VariableID:9";
    v.overrides = {"E/mode1"};
    doc.variables.variables.push_back(v);
    sync_extended_collections(doc);
    EXPECT_FALSE(doc.variables.collections.find("E")->extends);
    EXPECT_FALSE(doc.variables.variables.find("VariableID:1")->extends);
    EXPECT_TRUE(doc.variables.variables.find("VariableID:1")->overrides.empty());
}

}  // namespace
}  // namespace brendosta::engine
