/*
 * Checks which edits the rules let a command make to the copies inside an instance. The direct
 * tests keep a copy of the fixture document, edit the live one and hand both to the rules, which
 * rely on the ids that the edit left in `touched`. The tests at the end store an edit in the
 * shared handler, run it through the dispatcher on a session, and look at what the tab holds after
 * a refusal and after a success.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/dispatcher.h"
#include "engine/instance_rules.h"
#include "engine/tests/instance_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::Document;
using testing::InstanceDoc;

// The first complaint of the two rules, as the dispatcher asks them: structure, then the locked
// properties of the touched layers in id order.
std::string judge(const Document& before, const Document& after) {
    // Structure ends the check at once, so an edit that breaks both rules reports the structural
    // complaint.
    if (auto m = structure_change_in_instance(before, after)) return *m;
    // Only ids in `touched` are asked about, so an edit must go through `node_mut` or the tree
    // functions to be judged here.
    for (NodeId id : after.touched)
        if (auto name = locked_instance_change(before, after, id)) return std::string(*name);
    // An empty string means that both rules accept the edit; the case tables use it as the
    // expected value.
    return "";
}

// Everything but the direction keeps its default, so two layouts made with the same mode are equal
// in all their settings.
model::AutoLayout stack(model::LayoutMode mode) {
    model::AutoLayout al;
    al.mode = mode;
    return al;
}

// The quoted name is the one the fixture gives its instance. The dispatcher test puts its own
// prefix before this text.
const std::string kStructure =
    "layers can't be added, removed or reordered inside the instance \"Button\": edit its main component, "
    "or detach the instance first";

// Each case expects the full structural message, the name of the locked property, or an empty
// string when the edit is allowed.
TEST(InstanceRules, WhatAnInstanceAllows) {
    struct Case {
        std::string name;
        std::function<void(InstanceDoc&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"rename, fill and hide are overrides",
         [](InstanceDoc& f) {
             f.at(f.label_copy).name = "Caption";
             f.at(f.label_copy).fills.push_back(model::Paint{});
             f.at(f.body_copy).visible = false;
         },
         ""},
        {"a layer added to the instance itself",
         [](InstanceDoc& f) { f.add(f.inst, model::Rectangle{}, "Extra", 0, 0, 5, 5); }, kStructure},
        {"a layer removed from a frame of the instance",
         [](InstanceDoc& f) { (void)model::delete_node(f.doc, f.label_copy); }, kStructure},
        {"two children of the instance reordered",
         [](InstanceDoc& f) { (void)model::reorder_in_parent(f.doc, f.slot_copy, 0); }, kStructure},
        {"content put into a slot of the instance",
         [](InstanceDoc& f) { f.add(f.slot_copy, model::Rectangle{}, "Mine", 0, 0, 5, 5); }, ""},
        {"layers added inside the main component",
         [](InstanceDoc& f) { f.add(f.body, model::Rectangle{}, "New", 0, 0, 5, 5); }, ""},
        {"a layer moved inside the instance", [](InstanceDoc& f) { f.at(f.label_copy).transform.e = 40; },
         "A layer's position"},
        {"a layer moved in its main and its copy alike",
         [](InstanceDoc& f) {
             // Source and copy both go from x 10 to 40. The copy moved against its earlier state
             // but still agrees with its source, so nothing was taken away from the main.
             f.at(f.label).transform.e = 40;
             f.at(f.label_copy).transform.e = 40;
         },
         ""},
        {"a layer moved while the same command resized its parent",
         [](InstanceDoc& f) {
             // The parent goes from 100 to 120 wide in the same edit, which is enough for the
             // child's move to count as a consequence.
             f.at(f.body_copy).width = 120;
             f.at(f.label_copy).transform.e = 40;
         },
         ""},
        {"a layer placed by an auto-layout parent",
         [](InstanceDoc& f) {
             // Both frames need the layout: given to the copy alone, it would be refused as a
             // change of direction, as a later case shows.
             f.at(f.body).layout = stack(model::LayoutMode::horizontal);
             f.at(f.body_copy).layout = stack(model::LayoutMode::horizontal);
             f.at(f.label_copy).transform.e = 40;
         },
         ""},
        {"constraints changed",
         [](InstanceDoc& f) { f.at(f.label_copy).constraints.horizontal = model::HConstraint::right; },
         "A layer's constraints"},
        {"absolute position in auto layout switched",
         [](InstanceDoc& f) { f.at(f.label_copy).child_layout->absolute = true; },
         "A layer's place in auto layout"},
        {"sizing is the resizing override",
         [](InstanceDoc& f) { f.at(f.label_copy).child_layout->sizing_h = model::Sizing::fill; }, ""},
        {"auto layout added to a frame of the instance",
         [](InstanceDoc& f) { f.at(f.body_copy).layout = stack(model::LayoutMode::vertical); },
         "The auto layout direction"},
        {"auto layout added to the main and the copy alike",
         [](InstanceDoc& f) {
             // The direction is compared with the source, so equal layouts on both sides pass
             // where the case above fails.
             f.at(f.body).layout = stack(model::LayoutMode::vertical);
             f.at(f.body_copy).layout = stack(model::LayoutMode::vertical);
         },
         ""},
        {"the top-level instance moved (it has no main layer)",
         [](InstanceDoc& f) { f.at(f.inst).transform.e = 500; }, ""},
    };
    for (const Case& c : cases) {
        // The fixture is built anew for each case, so no edit leaks into the next one, and its
        // constructor has already emptied `touched`.
        InstanceDoc f;
        const Document before = f.doc;
        c.edit(f);
        EXPECT_EQ(judge(before, f.doc), c.expected) << c.name;
    }
}

// Body and its copy start with equal horizontal layouts, so each case differs from the main in one
// setting. Direction has a complaint of its own, three settings share another, and gap, padding
// and alignment may be overridden.
TEST(InstanceRules, AutoLayoutSettingsInsideAnInstance) {
    struct Case {
        std::string name;
        std::function<void(model::AutoLayout&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"direction", [](model::AutoLayout& al) { al.mode = model::LayoutMode::vertical; },
         "The auto layout direction"},
        {"wrap", [](model::AutoLayout& al) { al.wrap = true; }, "This auto layout setting"},
        {"grid columns", [](model::AutoLayout& al) { al.grid_columns = 5; }, "This auto layout setting"},
        {"stacking order", [](model::AutoLayout& al) { al.reverse_z = true; }, "This auto layout setting"},
        {"gap", [](model::AutoLayout& al) { al.gap = 40; }, ""},
        {"padding", [](model::AutoLayout& al) { al.padding[0] = 3; }, ""},
        {"alignment", [](model::AutoLayout& al) { al.main_align = model::MainAlign::center; }, ""},
    };
    for (const Case& c : cases) {
        InstanceDoc f;
        f.at(f.body).layout = stack(model::LayoutMode::horizontal);
        f.at(f.body_copy).layout = stack(model::LayoutMode::horizontal);
        // Setting the layouts went through `at`, which records ids. They are dropped so that only
        // the case's own edit is judged.
        f.doc.touched.clear();
        // Taken after the layouts are in place; otherwise the added layout itself would be the
        // difference found.
        const Document before = f.doc;
        // Going through `at` again puts the copy's id back into `touched`; without that, `judge`
        // would have no layer to ask about.
        c.edit(*f.at(f.body_copy).layout);
        EXPECT_EQ(judge(before, f.doc), c.expected) << c.name;
    }
}

// The text starts at 20 by 10. With automatic height, 20 by 30 is explained because the width
// stayed, while 25 by 10 is not; with both automatic, 25 by 30 is.
TEST(InstanceRules, TextSizeExplainedByAutoResize) {
    struct Case {
        model::TextAutoResize mode;
        double width;
        double height;
        bool explained;
    };
    const std::vector<Case> cases = {
        {model::TextAutoResize::height, 20, 30, true},   // only the height changed
        {model::TextAutoResize::height, 25, 10, false},  // the width did too
        {model::TextAutoResize::widthAndHeight, 25, 30, true}, {model::TextAutoResize::none, 20, 30, false},
        {model::TextAutoResize::truncate, 20, 30, false},
    };
    for (const Case& c : cases) {
        InstanceDoc f;
        model::TextData td;
        td.auto_resize = c.mode;
        NodeId t = f.add(f.page, model::Text{td}, "T", 0, 0, 20, 10);
        const Document before = f.doc;
        f.at(t).width = c.width;
        f.at(t).height = c.height;
        // The edited document comes first here and the earlier one second, the reverse of the
        // order `judge` uses.
        EXPECT_EQ(change_explained_by_layout(f.doc, before, t, LayoutChange::size), c.explained)
            << static_cast<int>(c.mode) << " " << c.width << "x" << c.height;
    }
    InstanceDoc f;
    const Document before = f.doc;
    EXPECT_TRUE(change_explained_by_layout(f.doc, before, 999999, LayoutChange::position));  // missing
    EXPECT_FALSE(change_explained_by_layout(f.doc, before, f.label, LayoutChange::size));    // no text
}

// An instance is its own answer for `enclosing_instance_or_self`, whereas `instance_around` starts
// above the layer and so finds nothing for a top-level instance.
TEST(InstanceRules, LookupsStopAtFilledSlots) {
    InstanceDoc f;
    EXPECT_EQ(enclosing_instance_or_self(f.doc, f.inst), f.inst);
    EXPECT_FALSE(instance_around(f.doc, f.inst));
    EXPECT_EQ(instance_around(f.doc, f.body_copy), f.inst);
    EXPECT_EQ(enclosing_slot_frame(f.doc, f.slot_copy), f.slot_copy);  // through its source link
    EXPECT_EQ(enclosing_slot_frame(f.doc, f.item), f.slot);
    EXPECT_FALSE(enclosing_slot_frame(f.doc, f.label_copy));

    // Once filled, the slot's content belongs to no instance; the slot frame still does.
    f.at(f.slot_copy).overrides->insert("slot");
    EXPECT_FALSE(enclosing_instance_or_self(f.doc, f.item_copy));
    EXPECT_EQ(enclosing_instance_or_self(f.doc, f.slot_copy), f.inst);

    // Asked after the slot was marked as filled: the instance and its plain copies are locked, the
    // slot's frame is not, and a layer of the main itself never belonged to an instance.
    EXPECT_TRUE(locked_by_instance(f.doc, f.inst));
    EXPECT_TRUE(locked_by_instance(f.doc, f.label_copy));
    EXPECT_FALSE(locked_by_instance(f.doc, f.slot_copy));
    EXPECT_FALSE(locked_by_instance(f.doc, f.label));
}

TEST(InstanceRules, SlotBindingsFollowAtMostSixteenSourceLinks) {
    InstanceDoc f;
    // A frame whose binding is reached through `hops` source links.
    auto chain = [&](int hops) {
        // Each new frame lies on the page without a binding of its own and points to the one
        // before, so `chain(1)` is a copy of the slot and `chain(2)` a copy of that copy.
        NodeId at = f.slot;
        for (int i = 0; i < hops; ++i) {
            NodeId next = f.add(f.page, model::Frame{}, "copy", 0, 0, 1, 1);
            f.at(next).source = at;
            at = next;
        }
        return at;
    };
    EXPECT_TRUE(slot_property_of(f.doc, chain(16)));
    EXPECT_FALSE(slot_property_of(f.doc, chain(17)));
    (*f.at(f.slot).prop_refs)["slot"] = "Gone";  // a property that no longer exists
    // The binding is still written on the frame, but a name missing from the component's
    // properties does not make it a slot.
    EXPECT_FALSE(slot_property_of(f.doc, f.slot));
    NodeId group = f.add(f.main, model::Group{}, "G", 0, 0, 1, 1);
    (*f.at(group).prop_refs)["slot"] = "Content";
    EXPECT_FALSE(slot_property_of(f.doc, group));  // only frames are slots
}

// ---- Through the dispatcher

class InstanceCommands : public ::testing::Test {
  protected:
    // The stored edit is static and outlives the test, while its lambda refers to locals of the
    // test body. Clearing it keeps a later test from calling into a dead frame.
    void TearDown() override { testing::test_edit() = nullptr; }
};

TEST_F(InstanceCommands, ALayerAddedInsideAnInstanceIsRefused) {
    InstanceDoc f;
    Session s = testing::edit_session(f.doc);
    const Snapshot before = s.tabs[0].document;
    const NodeId body_copy = f.body_copy;
    // The handler reports success whatever this does, so the refusal below comes from the checks
    // made after the handler ran.
    testing::test_edit() = [&](Document& d) {
        (void)model::add_new_node(d, body_copy, model::Rectangle{}, "Extra", 0, 0, 5, 5);
    };
    auto r = execute_command(s, "test.edit", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "command `test.edit` is not available right now: " + kStructure);
    EXPECT_EQ(s.tabs[0].document, before);  // the very same snapshot
    // A refused command must leave no undo step and no journal entry, or undo would later step
    // over a change that never took place.
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_TRUE(s.journal.empty());
}

TEST_F(InstanceCommands, ALockedPositionIsRefusedAndAnOverridePasses) {
    InstanceDoc f;
    Session s = testing::edit_session(f.doc);
    const Snapshot before = s.tabs[0].document;
    const NodeId label_copy = f.label_copy;
    testing::test_edit() = [&](Document& d) { model::node_mut(d, label_copy)->transform.e = 33; };
    auto r = execute_command(s, "test.edit", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(
        r.error().text(),
        "command `test.edit` is not available right now: A layer's position comes from the main component "
        "in an instance: edit the main component, or detach the instance");
    EXPECT_EQ(s.tabs[0].document, before);

    // The same session goes on after the refusal, and a new name is an override, so this edit is
    // kept.
    testing::test_edit() = [&](Document& d) { model::node_mut(d, label_copy)->name = "Caption"; };
    ASSERT_TRUE(execute_command(s, "test.edit", Json::object()));
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, label_copy)->name, "Caption");
    // One step, not two: the refused move added nothing to the history.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine
