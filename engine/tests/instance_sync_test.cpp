/*
 * Checks how edits of a main component reach its instances, how edits of copies turn into
 * overrides, and how the component index and the lookups behind this behave. Many tests send a
 * lambda through the dispatcher with `Driver`, so that checks, synchronisation and history run as
 * they do for a command. The replay tests call the synchronisation directly and compare two routes
 * from the same edited document, with documents drawn from fixed seeds. An edit is known by the
 * ids in `touched`, which is why fixtures clear it once they are built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/instance_links.h"
#include "engine/components/instance_refresh.h"
#include "engine/components/instance_sync.h"
#include "engine/components/override_groups.h"
#include "engine/dispatcher.h"
#include "engine/document_open.h"
#include "engine/sync.h"
#include "engine/tests/instance_fixture.h"
#include "format/document_json.h"
#include "model/component_index.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::Document;
using model::Node;
using testing::edit_session;
using testing::test_edit;

// The last colour component stays 1, so two paints made here are equal exactly when their three
// arguments are.
model::Paint solid(float r, float g, float b) {
    return model::Paint{model::SolidPaint{model::make_color(r, g, b, 1)}};
}

// Page
//   Card (main component)
//     Body (frame)
//       Label (rectangle, red)
//   three instances of Card
struct Cards {
    Document doc = model::new_document("Doc");
    NodeId page = 0, main = 0, body = 0, label = 0;
    std::vector<NodeId> instances;

    // The main gets its layers and its red fill before the instances are made, because
    // `create_instance` copies what the main holds at that moment.
    Cards() {
        page = model::add_page(doc, "Page 1");
        main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
        body = *model::add_new_node(doc, main, model::Frame{}, "Body", 0, 0, 100, 50);
        label = *model::add_new_node(doc, body, model::Rectangle{}, "Label", 10, 10, 20, 10);
        model::node_mut(doc, label)->fills = {solid(1, 0, 0)};
        for (int i = 0; i < 3; ++i)
            instances.push_back(*create_instance(doc, main, page, 0, 200.0 * (i + 1)));
        // Building the fixture is not an edit. Left in place, these ids would be taken for changes
        // by the first synchronisation.
        doc.touched.clear();
    }

    // The copy of a main layer inside an instance.
    NodeId copy_in(const Document& d, NodeId instance, NodeId main_layer) const {
        // Takes the document as an argument because edits run on the session's document and `doc`
        // keeps its first state. The walk starts at the instance and returns the first layer whose
        // source matches.
        for (NodeId id : model::node_and_descendants(d, instance))
            if (d.nodes.find(id)->source == main_layer) return id;
        // Zero stands for no copy; the tests use it to see that a layer is gone.
        return 0;
    }
};

// Runs edits on a session of its own. The document is taken by value, so the caller's stays as it
// was and results must be read through `doc()`.
struct Driver {
    Session s;
    explicit Driver(Document doc) : s(edit_session(std::move(doc))) {}
    // The edit is stored in the shared static handler only for the length of the call. It is
    // cleared before returning, whether the command passed or not, since the lambda usually refers
    // to the caller's locals.
    EngineResult<Json> edit(std::function<void(Document&)> f) {
        test_edit() = std::move(f);
        auto r = execute_command(s, "test.edit", Json::object());
        test_edit() = nullptr;
        return r;
    }
    // Refers into the tab's present snapshot. Ask again after an edit instead of keeping the
    // reference, as the tab may then hold another snapshot.
    const Document& doc() { return *current_tab(s).value()->document; }
};

// Copies must mirror the tree, so Label's copy hangs under the copy of Body in the same instance
// and not under Body itself. They start without overrides because nothing differs from the main
// yet.
TEST(InstanceSync, NewInstancesCopyTheirMain) {
    Cards c;
    for (NodeId i : c.instances) {
        NodeId body = c.copy_in(c.doc, i, c.body);
        NodeId label = c.copy_in(c.doc, i, c.label);
        ASSERT_NE(body, 0u);
        ASSERT_NE(label, 0u);
        EXPECT_EQ(c.doc.nodes.find(label)->parent, body);
        EXPECT_EQ(c.doc.nodes.find(label)->fills, std::vector<model::Paint>{solid(1, 0, 0)});
        EXPECT_TRUE(c.doc.nodes.find(label)->overrides->empty());
    }
}

TEST(InstanceSync, MainFillReachesCopiesExceptOverridden) {
    Cards c;
    Driver run(c.doc);
    // The third instance's label turns green, which differs from the main's red. The
    // synchronisation notes exactly one overridden group, and that note later protects the colour.
    NodeId own = c.copy_in(run.doc(), c.instances[2], c.label);
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, own)->fills = {solid(0, 1, 0)}; }));
    EXPECT_EQ(*run.doc().nodes.find(own)->overrides, std::set<std::string>{"fills"});

    // Ids are noted before the main changes, to show that the new fill is written into the
    // existing copies and does not replace them with new layers.
    std::vector<NodeId> copies;
    for (NodeId i : c.instances)
        copies.push_back(c.copy_in(run.doc(), i, c.label));
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, c.label)->fills = {solid(0, 0, 1)}; }));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c.copy_in(run.doc(), c.instances[k], c.label), copies[k]) << "ids kept";
        // The main turns blue. Copies 0 and 1 follow, and copy 2 keeps the green it overrides.
        auto want = k == 2 ? solid(0, 1, 0) : solid(0, 0, 1);
        EXPECT_EQ(run.doc().nodes.find(copies[k])->fills, std::vector<model::Paint>{want}) << k;
    }
}

// Copies written by the replay count as changed for the steps after it, and take the main's style link,
// also when the link is cleared.
TEST(InstanceSync, ReplayedCopiesAreRecordedAsChanged) {
    Cards c;
    const std::optional<std::string> linked = "S:fill";
    const std::optional<std::string> none;
    const Document* before = &c.doc;
    Document linked_doc;
    // The first pass sets a style link and the second clears it. The second starts from the first
    // one's result, so there is a link in the copies to clear.
    for (const auto& link : {linked, none}) {
        Document d = *before;
        Node* label = model::node_mut(d, c.label);
        // Blue is 1 in the first pass and 0.5 in the second, so the fills differ from the earlier
        // document both times and there is something to replay.
        label->fills = {solid(0, 0, link ? 1 : 0.5f)};
        label->styles->fill = link;
        // With the label's own id gone, whatever `touched` holds afterwards was recorded by
        // `sync_instances`.
        d.touched.clear();
        const std::vector<NodeId> ids{c.label};
        // The label is given both as present and as changed. No text layer exists here, so the
        // measuring service can be null.
        ASSERT_FALSE(sync_instances(d, *before, ids, ids, nullptr));
        for (NodeId i : c.instances) {
            NodeId copy = c.copy_in(d, i, c.label);
            EXPECT_TRUE(d.touched.contains(copy)) << copy;
            EXPECT_EQ(d.nodes.find(copy)->fills, d.nodes.find(c.label)->fills);
            EXPECT_EQ(d.nodes.find(copy)->styles->fill, link);
        }
        // `before` points at this variable in the next pass, so it lives outside the loop; `d`
        // would be gone by then.
        linked_doc = std::move(d);
        before = &linked_doc;
    }
}

// Overrides come from comparing with the main, not from counting edits. Green differs and is
// recorded; red equals the main's fill again, so the record goes and the copy would follow the
// main once more.
TEST(InstanceSync, RevertingAnOverrideRemovesIt) {
    Cards c;
    Driver run(c.doc);
    NodeId copy = c.copy_in(run.doc(), c.instances[0], c.label);
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, copy)->fills = {solid(0, 1, 0)}; }));
    EXPECT_TRUE(run.doc().nodes.find(copy)->overrides->contains("fills"));
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, copy)->fills = {solid(1, 0, 0)}; }));
    EXPECT_TRUE(run.doc().nodes.find(copy)->overrides->empty());
}

TEST(InstanceSync, MoveInsideAutoLayoutRecordsNothing) {
    Cards c;
    Driver run(c.doc);
    // The main's new layout reaches the copies of Body (the instances are rebuilt).
    NodeId body = c.copy_in(run.doc(), c.instances[0], c.body);
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, c.body)->layout = model::AutoLayout{}; }));
    ASSERT_TRUE(run.doc().nodes.find(body)->layout);
    NodeId copy = c.copy_in(run.doc(), c.instances[0], c.label);
    // The move is accepted because Body's copy now places its children, and for the same reason it
    // must not be kept as an override of the position.
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, copy)->transform.e += 15; }));
    EXPECT_FALSE(run.doc().nodes.find(copy)->overrides->contains("position"));
}

TEST(InstanceSync, StructureAndLockedLayoutAreRefused) {
    Cards c;
    Driver run(c.doc);
    NodeId extra = 0;
    // Extra gives Body a second child, so that there is an order to change, and the layout gives
    // it a direction and a gap. Both reach the instance through the main.
    ASSERT_TRUE(run.edit([&](Document& d) {
        extra = *model::add_new_node(d, c.body, model::Rectangle{}, "Extra", 0, 0, 5, 5);
        model::node_mut(d, c.body)->layout = model::AutoLayout{};
    }));
    NodeId body = c.copy_in(run.doc(), c.instances[0], c.body);
    NodeId extra_copy = c.copy_in(run.doc(), c.instances[0], extra);
    ASSERT_NE(extra_copy, 0u);

    // Moving Extra's copy to the front changes no property, only the order of children, and that
    // alone is refused as a structural change.
    auto reorder = run.edit([&](Document& d) { (void)model::reorder_in_parent(d, extra_copy, 0); });
    ASSERT_FALSE(reorder);
    // Searched for inside the message, since the dispatcher puts its own words before the rule's
    // text.
    EXPECT_NE(reorder.error().text().find(
                  "layers can't be added, removed or reordered inside the instance \"Card\": edit its main "
                  "component, or detach the instance first"),
              std::string::npos);

    // The layout came from the main, so its direction is locked in the copy.
    auto direction =
        run.edit([&](Document& d) { model::node_mut(d, body)->layout->mode = model::LayoutMode::vertical; });
    ASSERT_FALSE(direction);
    EXPECT_NE(direction.error().text().find("The auto layout direction comes from the main component in an "
                                            "instance: edit the main component, or detach the instance"),
              std::string::npos);

    // The gap belongs to the same layout but may differ in an instance. It is recorded under its
    // own name, so the rest of the layout can still follow the main.
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, body)->layout->gap = 30; }));
    EXPECT_TRUE(run.doc().nodes.find(body)->overrides->contains("gap"));
}

TEST(InstanceSync, LayerAddedToMainAppearsInEveryInstance) {
    Cards c;
    Driver run(c.doc);
    // The id exists only once the command has run, so the lambda hands it out through this
    // variable.
    NodeId added = 0;
    ASSERT_TRUE(run.edit(
        [&](Document& d) { added = *model::add_new_node(d, c.body, model::Ellipse{}, "Dot", 0, 0, 4, 4); }));
    for (NodeId i : c.instances) {
        NodeId copy = c.copy_in(run.doc(), i, added);
        ASSERT_NE(copy, 0u);
        const Node& n = *run.doc().nodes.find(copy);
        // The new copy must land under that instance's copy of Body, and without overrides, as a
        // copy made with the instance would.
        EXPECT_EQ(n.parent, c.copy_in(run.doc(), i, c.body));
        EXPECT_TRUE(n.overrides->empty());
    }
    // Deleting it from the main removes the copies.
    ASSERT_TRUE(run.edit([&](Document& d) { (void)model::delete_node(d, added); }));
    for (NodeId i : c.instances)
        EXPECT_EQ(c.copy_in(run.doc(), i, added), 0u);
}

// Nested instances swapped to other mains are rebuilt from them, down to depth 16. Mains C1..Cn each hold
// an instance of an empty placeholder; inside an instance of Cn every level is swapped to the next main down,
// C0 at the bottom showing a dot. At depth 16 the swap is rebuilt (the dot appears); at depth 17 the
// instance stays as copied from its main (the empty placeholder).
TEST(InstanceSync, NestedRebuildsStopAtDepthSixteen) {
    // The two depths lie on either side of the limit: 16 must still show the dot and 17 must not.
    for (const auto& [levels, rebuilt] : {std::pair{16, true}, std::pair{17, false}}) {
        SCOPED_TRACE(levels);
        Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page 1");
        const NodeId empty = *model::add_new_node(doc, page, model::Component{}, "Empty", 0, 0, 20, 20);
        std::vector<NodeId> mains{*model::add_new_node(doc, page, model::Component{}, "C0", 40, 0, 20, 20)};
        (void)model::add_new_node(doc, mains[0], model::Rectangle{}, "Dot", 0, 0, 10, 10);
        // Each main gets one placeholder instance. With two levels, C2 and C1 each hold an
        // instance of Empty, and only C0 holds the dot.
        for (int k = 1; k <= levels; ++k) {
            mains.push_back(*model::add_new_node(doc, page, model::Component{}, "C" + std::to_string(k), 40,
                                                 40.0 * k, 20, 20));
            ASSERT_TRUE(create_instance(doc, empty, mains.back(), 0, 0));
        }
        const NodeId top = *create_instance(doc, mains.back(), page, 500, 0);
        // Level by level, the innermost placeholder is swapped to the next main down and the instance
        // refreshed, which rebuilds every swapped level again.
        for (int k = levels - 1; k >= 0; --k) {
            // Swapping a placeholder to the next main brings in that main's own placeholder one
            // level deeper, which the following pass finds. With two levels, the first pass swaps
            // to C1 and the second swaps the placeholder copied from C1 to C0.
            NodeId placeholder = 0;
            for (NodeId id : model::node_and_descendants(doc, top)) {
                const auto* inst = std::get_if<model::Instance>(&doc.nodes.find(id)->kind);
                if (inst && inst->component == empty) placeholder = id;
            }
            if (placeholder == 0) break;  // the last swap was not rebuilt
            model::Node* n = model::node_mut(doc, placeholder);
            std::get<model::Instance>(n->kind).component = mains[static_cast<std::size_t>(k)];
            // No command runs here to record the swap, so it is marked by hand. Without the mark a
            // refresh could put the main's own choice of component back.
            n->overrides->insert("component");
            InstanceBuild build;
            refresh_instance(doc, top, build);
        }
        // The dot is the only rectangle made, so counting rectangles below the top instance tells
        // whether the last swap was rebuilt.
        std::size_t dots = 0;
        for (NodeId id : model::node_and_descendants(doc, top))
            dots += model::is_kind<model::Rectangle>(doc.nodes.find(id)->kind) ? 1 : 0;
        EXPECT_EQ(dots, rebuilt ? 1u : 0u);
    }
}

TEST(InstanceSync, DeletingAMainLayerRefreshesInstances) {
    Cards c;
    Driver run(c.doc);
    // One command both renames Body and deletes its child. The deletion must not keep the new name
    // from reaching the copies.
    ASSERT_TRUE(run.edit([&](Document& d) {
        model::node_mut(d, c.body)->name = "Inner";
        (void)model::delete_node(d, c.label);
    }));
    for (NodeId i : c.instances) {
        EXPECT_EQ(c.copy_in(run.doc(), i, c.label), 0u);
        EXPECT_EQ(run.doc().nodes.find(c.copy_in(run.doc(), i, c.body))->name, "Inner");
    }
}

// After each edit in turn, touching copies and mains or only plain layers, the document's index holds
// what one built from scratch holds.
TEST(InstanceSync, IndexAfterEditsEqualsAFreshBuild) {
    Cards c;
    // Lies outside the main and the instances, so some steps below touch no layer that the index
    // needs to know at first.
    NodeId plain = *model::add_new_node(c.doc, c.page, model::Rectangle{}, "Plain", 0, 900, 10, 10);
    c.doc.touched.clear();
    Driver run(c.doc);
    struct Step {
        const char* name;
        std::function<void(Document&)> edit;
    };
    // The steps share one session and build on each other. The first instance is deleted midway,
    // so the step that removes a source uses the second one.
    const Step steps[] = {
        {"a plain layer resized", [&](Document& d) { model::node_mut(d, plain)->width = 40; }},
        {"a main layer renamed", [&](Document& d) { model::node_mut(d, c.label)->name = "Caption"; }},
        {"a new main child",
         [&](Document& d) { (void)model::add_new_node(d, c.body, model::Rectangle{}, "Dot", 1, 1, 2, 2); }},
        {"an instance deleted", [&](Document& d) { (void)model::delete_node(d, c.instances[0]); }},
        {"a copy loses its source",
         [&](Document& d) { model::node_mut(d, c.copy_in(d, c.instances[1], c.label))->source.reset(); }},
        {"a plain layer gains a source", [&](Document& d) { model::node_mut(d, plain)->source = c.label; }},
        {"a plain layer moved", [&](Document& d) { model::node_mut(d, plain)->transform.e = 5; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(run.edit(step.edit));
        // The index is checked twice against a scratch build: as the edit left it in the session,
        // and after a refresh on this separate copy.
        Document d = run.doc();
        model::refresh_component_index(d);
        EXPECT_TRUE(model::same_index_entries(d.component_index, model::build_component_index(d)));
        EXPECT_TRUE(model::same_index_entries(run.doc().component_index, model::build_component_index(d)));
    }
}

TEST(InstanceSync, IndexFollowsEditsAndUndo) {
    Cards c;
    Driver run(c.doc);
    ASSERT_TRUE(run.edit([&](Document& d) { (void)model::delete_node(d, c.instances[1]); }));
    // The remaining instances keep their order, with the middle one left out; after the undo all
    // three must be back in the first order.
    EXPECT_TRUE(instances_of(run.doc(), c.main) == (std::vector<NodeId>{c.instances[0], c.instances[2]}));
    ASSERT_TRUE(execute_command(run.s, "edit.undo", Json::object()));
    // A copy is refreshed first, so what follows tells what the index gives once brought up to
    // date, not what the undo left in it.
    Document d = run.doc();
    model::refresh_component_index(d);
    EXPECT_TRUE(model::same_index_entries(d.component_index, model::build_component_index(d)));
    EXPECT_EQ(instances_of(d, c.main), c.instances);
}

// Opening a tab indexes the document whole, as a build from scratch does; the first edit then only
// brings the index up to date (a copy losing its source leaves it).
TEST(InstanceSync, TabOpensWithTheIndexBuilt) {
    Cards c;
    // Building a document with the tree functions leaves the index empty, so the filled one below
    // must come from opening the tab.
    ASSERT_TRUE(c.doc.component_index.indexed.empty());
    DocumentTab tab = new_tab_from_document(c.doc);
    const Document& opened = *tab.document;
    // The index remembers the node table it was built for; agreement here means that it is up to
    // date with the opened document.
    EXPECT_TRUE(opened.component_index.indexed.same_as(opened.nodes));
    EXPECT_FALSE(opened.component_index.by_main.empty());
    EXPECT_TRUE(model::same_index_entries(opened.component_index, model::build_component_index(opened)));
    Driver run(c.doc);
    const NodeId copy = c.copy_in(run.doc(), c.instances[1], c.label);
    // Without a source this layer is no longer a copy of the label. The index must drop it and
    // keep the other instances' copies.
    ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, copy)->source.reset(); }));
    EXPECT_TRUE(
        model::same_index_entries(run.doc().component_index, model::build_component_index(run.doc())));
    const std::vector<NodeId> copies = model::layers_with_source(run.doc(), c.label);
    EXPECT_FALSE(copies.empty());
    EXPECT_TRUE(std::find(copies.begin(), copies.end(), copy) == copies.end());
}

// On a large document a batch of many edits keeps the index up to date from what each step changed: no
// step builds it again from scratch (test builds once did after every step, which made the batch
// quadratic), and the index at the end is the one a scratch build gives.
TEST(InstanceSync, BatchOnALargeDocumentDoesNotRebuildTheIndex) {
    Cards c;
    // Rows of a hundred rectangles, 12 apart: number 101 lies at x 12, y 512. They stand outside
    // the main and only make the document large.
    for (int i = 0; i < 5000; ++i)
        (void)model::add_new_node(c.doc, c.page, model::Rectangle{}, "r", (i % 100) * 12.0,
                                  500 + (i / 100) * 12.0, 10, 10);
    c.doc.touched.clear();
    // The test registry is not installed here, since the steps below are document commands and not
    // lambdas.
    Session s = session_with_document(c.doc);
    Json steps = Json::array();
    for (int i = 0; i < 300; ++i)
        steps.push_back(
            Json{{"command", "node.create"}, {"params", {{"type", "rectangle"}, {"x", i}, {"y", -40}}}});
    // One step that changes the index: a new child of the main gets a copy in every instance.
    steps.push_back(Json{{"command", "node.create"},
                         {"params", {{"type", "rectangle"}, {"parent", c.body}, {"x", 1}, {"y", 1}}}});
    // Read after the session is open, so that earlier builds do not count. The comparison comes
    // before the scratch build below, which could raise the counter as well.
    const std::uint64_t builds = model::component_index_builds();
    auto r = execute_command(s, "command.batch", Json{{"commands", std::move(steps)}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(model::component_index_builds(), builds);
    const Document& d = *current_tab(s).value()->document;
    EXPECT_TRUE(d.component_index.indexed.same_as(d.nodes));
    EXPECT_TRUE(model::same_index_entries(d.component_index, model::build_component_index(d)));
    // The batch returns one result per step in order, so the last one holds the id of the
    // rectangle added to Body. It must have one copy for each of the three instances.
    const NodeId dot = r->back()["id"].get<NodeId>();
    EXPECT_EQ(model::layers_with_source(d, dot).size(), c.instances.size());
}

TEST(InstanceSync, CreateInstanceOfARotatedVariant) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 300, 300);
    NodeId first = *model::add_new_node(doc, set, model::Component{}, "State=A", 0, 100, 50, 50);
    NodeId second = *model::add_new_node(doc, set, model::Component{}, "State=B", 100, 0, 50, 50);
    // A quarter turn about the variant's origin, which stays at (100, 0).
    model::node_mut(doc, second)->transform = geom::Affine{0, 1, -1, 0, 100, 0};
    // The first variant lies at (0, 100) and the second at (100, 0). Both sums are 100, so y
    // decides, 0 against 100.
    EXPECT_EQ(component_of_layer(doc, set), second) << "equal sums: the smaller y wins";
    (void)first;
    auto id = create_instance(doc, second, page, 40, 80);
    ASSERT_TRUE(id);
    const Node& n = *doc.nodes.find(*id);
    // The instance gets the asked position without the variant's rotation, and below it takes the
    // set's name, not "State=B".
    EXPECT_EQ(n.transform, (geom::Affine{1, 0, 0, 1, 40, 80}));
    EXPECT_EQ(n.name, "Button");
}

TEST(InstanceSync, CyclesAreRefusedAndCut) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Component{}, "A", 0, 0, 100, 100);
    NodeId b = *model::add_new_node(doc, page, model::Component{}, "B", 200, 0, 100, 100);
    *model::add_new_node(doc, b, model::Rectangle{}, "r", 0, 0, 10, 10);
    // A now shows B, so an instance of A inside B would contain itself; the next call must refuse
    // it.
    ASSERT_TRUE(create_instance(doc, b, a, 0, 0));
    auto refused = create_instance(doc, a, b, 0, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "an instance can't show the component it is inside");

    // A cycle made behind the checks' back: the rebuild leaves the inner copy empty, and the edit ends.
    NodeId inst_a = *model::add_new_node(doc, b, model::Instance{a, {}}, "A", 0, 0, 100, 100);
    model::node_mut(doc, inst_a)->source = a;
    doc.touched.clear();
    Driver run(doc);
    // Renaming A makes its instances refresh each time. Three rounds would show a document that
    // grows with each edit, not only one that fails at once.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(run.edit([&](Document& d) { model::node_mut(d, a)->name = "A" + std::to_string(k); }));
    // The bound is loose on purpose: it separates a document that stays small from one in which
    // the two mains keep nesting in each other.
    EXPECT_LT(run.doc().nodes.size(), 40u);
}

TEST(InstanceSync, VariantSwitchMatchesLayersByPath) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Set", 0, 0, 400, 400);
    // Both variants have the same tree but layers of their own. Card holds two children named
    // Button and the label sits in the second, so names alone do not tell the two Buttons apart.
    auto variant = [&](std::string name, double x) {
        NodeId v = *model::add_new_node(doc, set, model::Component{}, std::move(name), x, 0, 100, 100);
        NodeId card = *model::add_new_node(doc, v, model::Frame{}, "Card", 0, 0, 100, 100);
        (void)*model::add_new_node(doc, card, model::Frame{}, "Button", 0, 0, 10, 10);
        NodeId button = *model::add_new_node(doc, card, model::Frame{}, "Button", 0, 20, 10, 10);
        NodeId label = *model::add_new_node(doc, button, model::Rectangle{}, "Label", 0, 0, 5, 5);
        return std::pair{v, label};
    };
    auto [on, on_label] = variant("State=On", 0);
    auto [off, off_label] = variant("State=Off", 200);
    NodeId inst = *create_instance(doc, on, page, 0, 300);
    NodeId label_copy = 0;
    for (NodeId id : model::node_and_descendants(doc, inst))
        if (doc.nodes.find(id)->source == on_label) label_copy = id;
    ASSERT_NE(label_copy, 0u);
    doc.touched.clear();
    Driver run(doc);
    // `off` is captured by an initialiser because C++17 does not let a lambda capture a structured
    // binding directly.
    ASSERT_TRUE(run.edit([&, off = off](Document& d) {
        std::get<model::Instance>(model::node_mut(d, inst)->kind).component = off;
    }));
    // The paths are equal in both variants, so the label keeps its id across the switch and only
    // its source moves to the other variant's label. Kept ids let the layer carry on as the same
    // layer.
    ASSERT_TRUE(run.doc().nodes.contains(label_copy)) << "the layer at Card/Button#1/Label is kept";
    EXPECT_EQ(run.doc().nodes.find(label_copy)->source, off_label);
}

TEST(InstanceSync, FileHoldingACycleOpensWithItCut) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Component{}, "A", 0, 0, 100, 100);
    NodeId b = *model::add_new_node(doc, page, model::Component{}, "B", 200, 0, 100, 100);
    // Both instances are added directly, since `create_instance` would refuse the second. The
    // document then goes through its JSON text, as a file holding the cycle would.
    NodeId there = *model::add_new_node(doc, a, model::Instance{b, {}}, "B", 0, 0, 100, 100);
    NodeId back = *model::add_new_node(doc, b, model::Instance{a, {}}, "A", 0, 0, 100, 100);
    auto opened = open_bytes(format::document_json_text(doc), "cycle.json");
    ASSERT_TRUE(opened);
    const Document& d = opened->document;
    // Exactly one of the two must remain an instance. Which one is left open, since either cut
    // breaks the cycle.
    EXPECT_EQ(model::is_kind<model::Instance>(d.nodes.find(there)->kind) +
                  model::is_kind<model::Instance>(d.nodes.find(back)->kind),
              1)
        << "one of the two is cut";
    // Cutting changes what the file showed, so the opened document must carry a note that tells of
    // it.
    EXPECT_TRUE(std::any_of(opened->notes.begin(), opened->notes.end(), [](const std::string& n) {
        return n.find("it is now a frame") != std::string::npos;
    }));
}

TEST(InstanceSync, RebuiltSubtreesAreNotJudged) {
    Cards c;
    Session s = edit_session(c.doc);
    // Holds the snapshot from before the write below; the check compares the session's document
    // with it, so it must be taken first.
    BeforeState before{current_tab(s).value()->document, {}, c.page, current_tab(s).value()->id};
    NodeId body = c.copy_in(c.doc, c.instances[0], c.body);
    Document& now = **document_mut(s);
    (void)model::add_new_node(now, body, model::Rectangle{}, "Mine", 0, 0, 5, 5);
    EXPECT_FALSE(validate_component_edits(s, "test.edit", &before));
    // The layer added under Body's copy is the same in both calls. Listing its instance as rebuilt
    // turns a refused difference into an accepted one, because a rebuild may itself add and remove
    // copies.
    s.rebuilt_in_instances = {c.instances[0]};
    EXPECT_TRUE(validate_component_edits(s, "test.edit", &before));
}

TEST(OverrideGroups, WhatDiffersAndWhatCopies) {
    Node a = model::new_node(1, model::Rectangle{}, "r", 10, 10);
    Node b = a;
    // A difference this small counts as no change, so rounding does not create overrides. The 0.01
    // added below is beyond the tolerance and counts as a size change.
    b.width += 0.0000005;
    EXPECT_TRUE(changed_override_groups(a, b).empty());
    b.width += 0.01;
    b.fills = {solid(1, 0, 0)};
    b.styles->grid = "g";
    // The names do not come in the order of the edits, which was width, fills, grid link. A caller
    // must not read that order out of the result.
    EXPECT_EQ(changed_override_groups(a, b), (std::vector<std::string>{"fills", "size", "grids"}));

    Node text = model::new_node(2, model::Text{model::TextData{}}, "t", 10, 10);
    (*text.bound)["characters"] = "v1";
    (*a.bound)["fills/0/color"] = "v2";
    // The first node is read and the second written. The binding on the target's fill goes too, as
    // it would otherwise still claim to supply the value just replaced.
    copy_override_group(b, a, "fills");
    EXPECT_EQ(a.fills, b.fills);
    EXPECT_TRUE(a.bound->empty()) << "the fill binding goes with the group";
    // The source is a rectangle and has no characters to give, yet the text's binding for them is
    // removed all the same.
    copy_override_group(a, text, "characters");
    EXPECT_TRUE(text.bound->empty());
    // Not all property paths belong to an override group, so the result may be empty and callers
    // must handle that.
    EXPECT_EQ(override_group_of("layoutGrids/0/count"), std::nullopt);
    EXPECT_EQ(override_group_of("itemSpacing"), "gap");
}

TEST(OverrideGroups, NameFilters) {
    Node n = model::new_node(1, model::Rectangle{}, "r", 10, 10);
    *n.overrides = {"fills", "size", "opacity", "Size"};
    std::vector<std::string_view> candidates{"fills", "size", "opacity", "Size", "fills"};
    std::vector<std::string_view> excluded{"opacity"};
    // Opacity falls to the exclusion list. The name "size" is left out although the layer
    // overrides it and no list names it, while "Size" counts as a different name. Order and
    // duplicates of the candidates are kept.
    EXPECT_EQ(overridden_names(candidates, excluded, n),
              (std::vector<std::string_view>{"fills", "Size", "fills"}));
    EXPECT_EQ(first_unhandled_override(std::vector<std::string>{"fills", "opacity"}), std::nullopt);
    // "fills" is passed over, and the first name without handling is returned even though more
    // names follow it.
    EXPECT_EQ(first_unhandled_override(std::vector<std::string>{"fills", "other", "Fills"}), "other");
}

TEST(ComponentLookups, PathsVariantsAndDefaults) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId root = *model::add_new_node(doc, page, model::Component{}, "Root", 0, 0, 100, 100);
    NodeId card = *model::add_new_node(doc, root, model::Frame{}, "Card", 0, 0, 100, 100);
    *model::add_new_node(doc, card, model::Frame{}, "Button", 0, 0, 10, 10);
    NodeId second = *model::add_new_node(doc, card, model::Frame{}, "Button", 0, 0, 10, 10);
    NodeId label = *model::add_new_node(doc, second, model::Text{model::TextData{}}, "Label", 0, 0, 10, 10);
    auto paths = layer_path_map(doc, root, false);
    // The root's own name is not part of a path. A second sibling of the same name is told apart
    // by "#1", so numbering starts from zero.
    EXPECT_EQ(paths.at("Card/Button#1/Label"), label);

    NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "S", 0, 0, 300, 300);
    NodeId v1 = *model::add_new_node(doc, set, model::Component{}, "Size=L, State=Hover", 0, 0, 5, 5);
    NodeId v2 = *model::add_new_node(doc, set, model::Component{}, "State = Hover ,Size=M", 0, 0, 5, 5);
    NodeId v3 = *model::add_new_node(doc, set, model::Component{}, "Size=M,State=Off", 0, 0, 5, 5);
    // The third variant matches both pairs and the second only the size, whatever the spaces and
    // the order in its name.
    EXPECT_EQ(best_variant_match(doc, set, {{"Size", "M"}, {"State", "Off"}}), v3);
    EXPECT_EQ(best_variant_match(doc, set, {{"Size", "M"}, {"State", "On"}}), v3) << "later of equal counts";
    // With nothing asked for, the first variant is returned. This is a case of its own: in the
    // next line all variants tie at no match, and there the last one wins.
    EXPECT_EQ(best_variant_match(doc, set, {}), v1);
    EXPECT_EQ(best_variant_match(doc, set, {{"Colour", "Red"}}), v3);
    // The part without an equals sign is no pair and is left out, so two remain.
    EXPECT_EQ(variant_name_pairs("Size = Large, State=Hover, plain").size(), 2u);
    (void)v2;
    std::vector<std::string> order{"State", "Size"};
    // Properties named in the order list come first and in that order; Extra is not in it and
    // follows at the end.
    EXPECT_EQ(variant_name_text({{"Size", "L"}, {"State", "On"}, {"Extra", "x"}}, order),
              "State=On, Size=L, Extra=x");

    model::Component c;
    c.props["Content"] = model::PropSlot{};
    c.props["Shown"] = model::PropBoolean{true};
    Node main = model::new_node(9, c, "C", 1, 1);
    auto defaults = default_property_values(main);
    // The slot property has no default value to give, so only the boolean appears.
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults.at("Shown").get(), Json(true));
}

TEST(ComponentLookups, InstanceMirrorsMain) {
    auto mirrors = [](testing::InstanceDoc& d) {
        return instance_mirrors_main(d.doc, d.at(d.inst), d.at(d.main), 0);
    };
    {
        testing::InstanceDoc d;
        EXPECT_TRUE(mirrors(d));
        // The child counts still agree, so only following the source links down to this level can
        // reveal the difference.
        d.at(d.label_copy).source = d.item;  // a grandchild mirrors the wrong layer
        EXPECT_FALSE(mirrors(d));
    }
    {
        testing::InstanceDoc d;
        d.add(d.body_copy, model::Rectangle{}, "Extra", 0, 0, 1, 1);  // child counts differ below
        EXPECT_FALSE(mirrors(d));
    }
    {
        testing::InstanceDoc d;  // a filled slot may hold anything
        // Without this mark the extra child would break the mirror, as it does in the block above.
        d.at(d.slot_copy).overrides->insert("slot");
        d.add(d.slot_copy, model::Rectangle{}, "Extra", 0, 0, 1, 1);
        EXPECT_TRUE(mirrors(d));
    }
    {
        // A nested instance swapped to another main is compared with that main.
        testing::InstanceDoc d;
        NodeId other = d.add(d.page, model::Component{}, "Other", 500, 0, 50, 50);
        NodeId dot = d.add(other, model::Rectangle{}, "Dot", 0, 0, 5, 5);
        NodeId nested = d.add(d.main, model::Instance{other, {}}, "Nested", 0, 0, 50, 50);
        d.copy(nested, dot, "Dot", 0, 0, 5, 5);
        NodeId other2 = d.add(d.page, model::Component{}, "Other 2", 600, 0, 50, 50);
        // `copy` gives the layer the kind of its source, an instance of Other. The next line swaps
        // it to the second main, which is what the comparison must then follow.
        NodeId swapped = d.copy(d.inst, nested, "Nested", 0, 0, 50, 50);
        d.at(swapped).kind = model::Instance{other2, {}};
        NodeId pip = d.add(other2, model::Rectangle{}, "Pip", 0, 0, 5, 5);
        NodeId swapped_pip = d.copy(swapped, pip, "Pip", 0, 0, 5, 5);
        EXPECT_TRUE(mirrors(d));  // Pip mirrors Other 2's Pip, not the main's Dot
        // Dot belongs to the main that was swapped away, so a link to it no longer fits.
        d.at(swapped_pip).source = dot;
        EXPECT_FALSE(mirrors(d));
    }
    {
        testing::InstanceDoc d;  // nothing below depth 16 is compared
        d.at(d.label_copy).source = d.item;
        // The same wrong link as in the first block, which fails when the comparison starts at
        // depth 0. Starting at 16, the layers below are not looked at.
        EXPECT_TRUE(instance_mirrors_main(d.doc, d.at(d.inst), d.at(d.main), 16));
    }
}

// The random draws of the replay tests.
struct Dice {
    std::mt19937 rng;
    // Gives 0 to n - 1. `n` must be at least 1, since for 0 the subtraction would wrap round to
    // the largest value.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    // One of 0, 0.25, 0.5, 0.75 and 1. With so few values a draw often repeats the one already
    // there, so edits that change nothing are tested too.
    float unit() { return static_cast<float>(pick(5)) / 4.0f; }
};

// Edits 0 to 2 of both replay tests: new fills, no fills, a new opacity. False for any other number.
bool repaint(Node& n, std::size_t which, Dice& dice) {
    switch (which) {
        case 0:
            n.fills = {solid(dice.unit(), dice.unit(), dice.unit())};
            return true;
        case 1:
            n.fills.clear();
            return true;
        case 2:
            n.opacity = dice.unit();
            return true;
        default:
            // Nothing has been drawn by then, so the caller can go on with its own cases for the
            // same number.
            return false;
    }
}

// Replaying a main's property edits into its copies gives what rebuilding every instance from the main
// gives. Random mains of nested frames and rectangles, instances (some nested in frames) whose copies
// carry overrides of their own, and one to three edits of main layers a round.
TEST(InstanceSync, ReplayEqualsRebuildingEveryInstance) {
    // A fixed seed lets a failing round be repeated under the same standard library; the messages
    // give the round's number.
    Dice dice{std::mt19937(49)};
    auto pick = [&](std::size_t n) { return dice.pick(n); };
    auto unit = [&] { return dice.unit(); };
    // One property group of a layer set to a value drawn at random.
    auto change = [&](Node& n) {
        const std::size_t which = pick(6);
        if (repaint(n, which, dice)) return;
        switch (which) {
            case 3:
                n.strokes = {solid(unit(), 0, unit())};
                break;
            case 4:
                n.corners.radii = {unit() * 8, 0, unit() * 8, 0};
                break;
            default:
                n.visible = !n.visible;
                break;
        }
    };
    int replayed = 0;
    for (int round = 0; round < 60; ++round) {
        Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page 1");
        const NodeId main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
        std::vector<NodeId> layers{main};
        // Two to seven layers besides the main, so the list always has an entry after the first to
        // edit below.
        const std::size_t count = 2 + pick(6);
        for (std::size_t k = 0; k < count; ++k) {
            const NodeId parent = layers[pick(layers.size())];
            const bool frame = pick(3) == 0;
            const NodeId id =
                frame ? *model::add_new_node(doc, parent, model::Frame{}, "F", 5.0 * k, 5, 60, 40)
                      : *model::add_new_node(doc, parent, model::Rectangle{}, "R", 5.0 * k, 5, 10, 10);
            model::node_mut(doc, id)->fills = {solid(1, 0, 0)};
            layers.push_back(id);
        }
        const NodeId holder = *model::add_new_node(doc, page, model::Frame{}, "Holder", 0, 1000, 900, 900);
        std::vector<NodeId> instances;
        for (std::size_t k = 0, n = 2 + pick(5); k < n; ++k)
            instances.push_back(
                *create_instance(doc, main, pick(2) == 0 ? page : holder, 0, 200.0 * (k + 1)));
        doc.touched.clear();

        // Copies edited inside their instances: the sync records the overrides.
        Document owned = doc;
        for (NodeId inst : instances)
            for (NodeId id : model::node_and_descendants(owned, inst))
                if (id != inst && pick(3) == 0) change(*model::node_mut(owned, id));
        sync_document_after_edit(owned, doc, default_sync_services());
        ASSERT_FALSE(owned.sync_refusal) << round;

        Document edited = owned;
        // One to three edits. Counting from 1 skips the main itself, so only layers inside it
        // change.
        for (std::size_t k = 0, n = 1 + pick(3); k < n; ++k)
            change(*model::node_mut(edited, layers[1 + pick(layers.size() - 1)]));
        const std::vector<NodeId> edits = edited.touched.to_vector();

        // This copy takes the normal route, in which property edits of a main are replayed into
        // the existing copies.
        Document fast = edited;
        sync_document_after_edit(fast, owned, default_sync_services());
        // Nothing here lays out, fits groups, binds or marks for development: the rebuilds alone are
        // what the synchronisation has to do.
        Document plain = edited;
        InstanceBuild build;
        for (NodeId inst : instances)
            refresh_instance(plain, inst, build);
        ASSERT_FALSE(fast.sync_refusal) << round;

        EXPECT_TRUE(model::same_saved_content(fast, plain)) << "round " << round;
        for (NodeId inst : instances)
            for (NodeId id : model::node_and_descendants(fast, inst)) {
                const Node& f = *fast.nodes.find(id);
                const Node* p = plain.nodes.find(id);
                ASSERT_NE(p, nullptr) << "round " << round << " layer " << id;
                // Compared layer by layer under the same ids, so a route that replaced copies with
                // new layers would fail even if they looked alike.
                EXPECT_EQ(f, *p) << "round " << round << " layer " << id;
                // Counts copies whose source was edited and which did change. A copy that
                // overrides the edited group stays as it was and adds nothing.
                replayed += f.source && std::find(edits.begin(), edits.end(), *f.source) != edits.end() &&
                            !(*owned.nodes.find(id) == f);
            }
    }
    // The rounds did replay edits into copies, not only leave them overridden.
    EXPECT_GT(replayed, 100);
}

// `edited` synchronised against `owned` by the stock services and by the same services but for an
// instance step that reports nothing, so that every written copy is treated as changed: the two must save
// alike, and `same` checks each layer of the first against its twin in the second (given both documents).
template <class Same>
void expect_syncs_alike(const Document& edited, const Document& owned, int round, Same&& same) {
    // Only the instance step is exchanged, so a difference in the results can come from nothing
    // but what that step reports to the later ones.
    SyncServices unrouted = default_sync_services();
    unrouted.sync_instances_with_mains = [](Document& d, const Document& prev,
                                            std::span<const NodeId> present,
                                            std::span<const NodeId> changed) {
        // The step returns nothing, so a refusal has to be left in the document, where it is
        // looked for after a synchronisation.
        if (auto refusal = sync_instances(d, prev, present, changed, default_sync_services().text_measure))
            d.sync_refusal = std::move(refusal);
    };
    Document fast = edited;
    sync_document_after_edit(fast, owned, default_sync_services());
    Document plain = edited;
    sync_document_after_edit(plain, owned, unrouted);
    ASSERT_FALSE(fast.sync_refusal) << round;
    EXPECT_TRUE(model::same_saved_content(fast, plain)) << "round " << round;
    // With equal sizes, finding each layer of one document in the other also proves that the
    // second has no layers of its own.
    ASSERT_EQ(fast.nodes.size(), plain.nodes.size()) << round;
    for (const auto& [id, rec] : fast.nodes) {
        const Node* p = plain.nodes.find(id);
        ASSERT_NE(p, nullptr) << "round " << round << " layer " << id;
        same(id, rec, *p, fast, plain);
    }
}

// Copies a replay only repainted pass by variables, group fitting and auto layout: the document must be
// what the same synchronisation gives when every written copy goes through those steps. Mains and the
// frames holding instances lay out and hug, frames draw inside strokes within their padding, groups fit
// their children; the edits mix repaints with changes of stroke weight, visibility and size.
TEST(InstanceSync, RepaintedCopiesEqualTheFullSync) {
    Dice dice{std::mt19937(4949)};
    auto pick = [&](std::size_t n) { return dice.pick(n); };
    auto unit = [&] { return dice.unit(); };
    auto change = [&](Node& n) {
        const std::size_t which = pick(10);
        if (repaint(n, which, dice)) return;
        switch (which) {
            case 3:
                n.strokes =
                    pick(3) == 0 ? std::vector<model::Paint>{} : std::vector{solid(unit(), 0, unit())};
                break;
            case 4:
                // Weights are 0, 2, 4 or 6. A stroke's weight can matter to the layout, so such an
                // edit is more than a repaint and must not skip the later steps.
                n.stroke->weight = static_cast<double>(pick(4)) * 2;
                break;
            case 5:
                n.effects.clear();
                if (pick(2) == 0) n.effects.push_back(*model::default_effect("Drop shadow"));
                break;
            case 6:
                n.corners.radii = {unit() * 8, 0, unit() * 8, 0};
                break;
            case 7:
                n.strokes = {solid(0, unit(), 0)};
                n.stroke->weight = 4;
                break;
            case 8:
                n.width += 5;
                break;
            default:
                n.visible = !n.visible;
                break;
        }
    };
    const SyncServices& sv = default_sync_services();
    // Turns a frame into one whose size depends on its children, with padding 4 and a stroke of 2,
    // so that changes inside it can move or resize what lies around it.
    auto lay_out = [&](Document& doc, NodeId frame) {
        model::Node& f = *model::node_mut(doc, frame);
        model::AutoLayout al;
        al.mode = pick(2) == 0 ? model::LayoutMode::horizontal : model::LayoutMode::vertical;
        al.padding = {4, 4, 4, 4};
        f.layout = al;
        f.child_layout->sizing_h = model::Sizing::hug;
        f.child_layout->sizing_v = pick(2) == 0 ? model::Sizing::hug : model::Sizing::fixed;
        f.strokes = {solid(0, 0, 0)};
        f.stroke->weight = 2;
    };
    std::size_t routed = 0;
    for (int round = 0; round < 60; ++round) {
        Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page 1");
        const NodeId main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
        lay_out(doc, main);
        std::vector<NodeId> layers{main};
        // `layers` are those that may be edited, `frames` those that may get children and `groups`
        // those to fit. Groups are not drawn as parents, so each keeps just its own two
        // rectangles.
        std::vector<NodeId> frames{main};
        std::vector<NodeId> groups;
        for (std::size_t k = 0, count = 3 + pick(6); k < count; ++k) {
            const NodeId parent = frames[pick(frames.size())];
            NodeId id = 0;
            switch (pick(4)) {
                case 0:
                    id = *model::add_new_node(doc, parent, model::Frame{}, "F", 0, 0, 60, 40);
                    lay_out(doc, id);
                    frames.push_back(id);
                    break;
                case 1: {
                    // The size of 1 by 1 is provisional; fitting the group further down gives it
                    // that of its children.
                    id = *model::add_new_node(doc, parent, model::Group{}, "G", 0, 0, 1, 1);
                    for (int r = 0; r < 2; ++r)
                        layers.push_back(
                            *model::add_new_node(doc, id, model::Rectangle{}, "GR", 10.0 * r, 4, 8, 8));
                    groups.push_back(id);
                    break;
                }
                default:
                    id = *model::add_new_node(doc, parent, model::Rectangle{}, "R", 0, 0, 10, 10);
                    break;
            }
            model::node_mut(doc, id)->fills = {solid(1, 0, 0)};
            layers.push_back(id);
        }
        // Settled before instances copy it: groups fitted, then frames laid out from the deepest.
        for (NodeId g : groups)
            sv.fit_group_to_children(doc, g);
        // A frame enters the list after its parent, so walking backwards settles children first. A
        // hugging parent measured before its children would keep a stale size.
        for (auto f = frames.rbegin(); f != frames.rend(); ++f)
            sv.run_auto_layout(doc, *f);
        const NodeId holder = *model::add_new_node(doc, page, model::Frame{}, "Holder", 0, 1000, 900, 900);
        lay_out(doc, holder);
        std::vector<NodeId> instances;
        for (std::size_t k = 0, n = 2 + pick(5); k < n; ++k)
            instances.push_back(
                *create_instance(doc, main, pick(2) == 0 ? page : holder, 0, 200.0 * (k + 1)));
        // The holder hugs its content and can be laid out only once the instances are in it.
        sv.run_auto_layout(doc, holder);
        doc.touched.clear();

        Document owned = doc;
        for (NodeId inst : instances)
            for (NodeId id : model::node_and_descendants(owned, inst))
                if (id != inst && pick(4) == 0) change(*model::node_mut(owned, id));
        sync_document_after_edit(owned, doc, sv);
        ASSERT_FALSE(owned.sync_refusal) << round;

        Document edited = owned;
        // Unlike in the replay test above, the main itself may be drawn here, so its own stroke,
        // size and visibility change as well.
        for (std::size_t k = 0, n = 1 + pick(3); k < n; ++k)
            change(*model::node_mut(edited, layers[pick(layers.size())]));
        const std::vector<NodeId> edits = edited.touched.to_vector();

        expect_syncs_alike(edited, owned, round,
                           [&](NodeId id, const Node& rec, const Node& p, const Document&, const Document&) {
                               EXPECT_EQ(rec, p) << "round " << round << " layer " << id << " " << rec.name;
                           });

        // How many copies the fast path took past the later steps.
        Document probe = edited;
        // The comparison would also hold if no copy took the short way. A separate run of the
        // instance step therefore lists the copies that did, and their sum must pass a minimum at
        // the end.
        std::vector<RepaintedCopy> repainted;
        (void)sync_instances(probe, owned, edits, edits, sv.text_measure, &repainted);
        routed += repainted.size();
    }
    EXPECT_GT(routed, 100u);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// The dev marks of copies a replay only repainted (their parents and statuses carried from the replay,
// their ancestors looked up some copies ahead) equal those of the same synchronisation treating every
// written copy as changed. Layers anywhere (holders, instances, copies, mains) are ready for development
// in both documents or in one only; enough instances that the marks remember their walks and look ahead.
TEST(InstanceSync, DevMarksOfRepaintedCopiesEqualTheFullSync) {
    Dice dice{std::mt19937(4950)};
    auto pick = [&](std::size_t n) { return dice.pick(n); };
    const SyncServices& sv = default_sync_services();
    std::size_t marked = 0;
    std::size_t routed = 0;
    for (int round = 0; round < 40; ++round) {
        Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page 1");
        const NodeId main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
        std::vector<NodeId> layers{main};
        std::vector<NodeId> frames{main};
        for (std::size_t k = 0, count = 2 + pick(6); k < count; ++k) {
            const NodeId parent = frames[pick(frames.size())];
            const bool frame = pick(3) == 0;
            const NodeId id = frame
                                  ? *model::add_new_node(doc, parent, model::Frame{}, "F", 0, 0, 60, 40)
                                  : *model::add_new_node(doc, parent, model::Rectangle{}, "R", 0, 0, 10, 10);
            model::node_mut(doc, id)->fills = {solid(1, 0, 0)};
            if (frame) frames.push_back(id);
            layers.push_back(id);
        }
        // Holders of instances: the page, frames on it and frames in those.
        std::vector<NodeId> holders{page};
        // One to four frames, each on the page or in an earlier holder, so instances lie at
        // different depths below layers that may be ready for development.
        for (std::size_t k = 0, n = 1 + pick(4); k < n; ++k)
            holders.push_back(*model::add_new_node(doc, holders[pick(holders.size())], model::Frame{}, "H", 0,
                                                   1000, 900, 900));
        // About a third of the rounds get 2 to 7 instances and the others 9 to 32, so both small
        // and large sets of copies are tried.
        for (std::size_t k = 0, n = pick(3) == 0 ? 2 + pick(6) : 9 + pick(24); k < n; ++k)
            (void)*create_instance(doc, main, holders[pick(holders.size())], 0, 200.0 * (k + 1));
        doc.touched.clear();

        // Copies partly overridden, then statuses set everywhere.
        Document owned = doc;
        // Walks the unedited document while writing to its copy, so the table being walked does
        // not change. A source marks a layer as a copy, and about one in five gets a fill of its
        // own.
        for (const auto& [id, rec] : doc.nodes)
            if (rec.source && pick(5) == 0) model::node_mut(owned, id)->fills = {solid(0, 1, 0)};
        sync_document_after_edit(owned, doc, sv);
        ASSERT_FALSE(owned.sync_refusal) << round;
        // Collected before statuses are set, so that the writes below do not happen while the same
        // table is being walked.
        const std::vector<NodeId> all = [&] {
            std::vector<NodeId> ids;
            for (const auto& [id, rec] : owned.nodes)
                ids.push_back(id);
            return ids;
        }();
        // From 1 to 4: at 1 all layers are ready for development, at 4 about one in four.
        const std::size_t ready_in = 1 + pick(4);  // one layer in ready_in is ready
        for (NodeId id : all)
            if (pick(ready_in) == 0) model::node_mut(owned, id)->dev_status = model::DevStatus::readyForDev;
        // The statuses belong to the earlier state. Their ids must not be left to pass for edits
        // when the document is copied below.
        owned.touched.clear();

        Document edited = owned;
        // None to two statuses are flipped along with the repaints, so a layer may be ready in
        // only one of the two documents.
        for (std::size_t k = 0, n = pick(3); k < n; ++k) {
            Node& w = *model::node_mut(edited, all[pick(all.size())]);
            w.dev_status = w.dev_status == model::DevStatus::readyForDev ? model::DevStatus::none
                                                                         : model::DevStatus::readyForDev;
        }
        for (std::size_t k = 0, n = 1 + pick(3); k < n; ++k) {
            Node& w = *model::node_mut(edited, layers[pick(layers.size())]);
            // The number drawn is 0, 1 or 2, which `repaint` handles; the failure would show if
            // that range and its cases drifted apart.
            if (!repaint(w, pick(3), dice)) ADD_FAILURE();
        }

        expect_syncs_alike(
            edited, owned, round,
            [&](NodeId id, const Node& rec, const Node& p, const Document& fast, const Document& plain) {
                EXPECT_EQ(rec.dev_changed, p.dev_changed) << "round " << round << " layer " << id;
                EXPECT_EQ(fast.dev_snapshots.contains(id), plain.dev_snapshots.contains(id))
                    << "round " << round << " layer " << id;
                // Counts only marks that this synchronisation set, not those the document already
                // carried.
                marked += rec.dev_changed && !owned.nodes.find(id)->dev_changed;
            });
        Document probe = edited;
        std::vector<RepaintedCopy> repainted;
        // The ids are saved before the probe's list is emptied, so whatever `touched` holds
        // afterwards was put there by the instance step.
        const std::vector<NodeId> edits = edited.touched.to_vector();
        probe.touched.clear();
        (void)sync_instances(probe, owned, edits, edits, sv.text_measure, &repainted);
        // A round counts only if more than 8 copies were reported as repainted and none was
        // recorded as an ordinary change.
        routed += repainted.size() > 8 && probe.touched.empty() ? repainted.size() : 0;
    }
    // The marks were exercised, not only left unset, and many copies took the way ahead.
    EXPECT_GT(marked, 100u);
    EXPECT_GT(routed, 300u);
}

}  // namespace
}  // namespace brendosta::engine
