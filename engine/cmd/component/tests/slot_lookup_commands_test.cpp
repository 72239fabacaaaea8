/*
 * Drives the slot, exposed-instance, go-to-main and component-list commands through small built
 * documents and compares their JSON replies and error values. Tests start from a fixture whose
 * constructor adds the layers and then takes a session from the builder; commands run against that
 * session, and its nodes, selection and page are read back. Steps within a test build on each
 * other: a slot must exist on the main before an instance is made, or the instance's copy would
 * not be a slot. Refusals are checked together with the state they must leave alone.
 */
#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Panel (main) with two frames named "Content, main", a rectangle, an Icon component elsewhere, and
// one instance of Panel made after the slot is made (`make_panel_instance`).
struct Panel {
    DocBuilder b;
    NodeId main = 0, first = 0, second = 0, rect = 0, icon = 0;
    Session s;
    Panel() {
        main = b.add(model::Component{}, "Panel", 0, 0, 200, 100);
        // The comma matters: slot names drop it, while error messages quote the layer name with
        // it.
        first = b.frame("Content, main", 0, 0, 100, 100, main);
        // Serves as the slot's default content, which a reset has to bring back.
        b.rect("Default", 0, 0, 10, 10, first);
        // Has the same name as the first frame, so that its slot name collides and needs a number.
        second = b.frame("Content, main", 100, 0, 100, 100, main);
        rect = b.rect("Rect", 0, 0, 10, 10, main);
        icon = b.add(model::Component{}, "Icon", 500, 0, 20, 20);
        s = b.session();
    }
};

TEST(MakeSlot, NamesFromTheFrameAndRefusals) {
    Panel f;
    // The reply carries the id of the main component, which holds the slot property, not the id of
    // the frame.
    EXPECT_EQ(run(f.s, "component.makeSlot", Json{{"id", f.first}}),
              Json({{"id", f.main}, {"name", "Content main"}}));
    EXPECT_EQ(run(f.s, "component.makeSlot", Json{{"id", f.second}}),
              Json({{"id", f.main}, {"name", "Content main 2"}}));
    // The frame is tied to its property by name, under the key `slot`.
    EXPECT_EQ(node(f.s, f.first)->prop_refs->at("slot"), "Content main");
    const std::string only =
        "only a frame inside a main component (not inside an instance) can become a slot";
    // The main is not inside a main, and the rectangle is inside one but is no frame, so each
    // fails a different half of the rule.
    expect_error(f.s, "component.makeSlot", Json{{"id", f.main}}, invalid("component.makeSlot", only));
    expect_error(f.s, "component.makeSlot", Json{{"id", f.rect}}, invalid("component.makeSlot", only));
    expect_error(f.s, "component.makeSlot", Json{{"id", f.first}},
                 not_now("component.makeSlot", "\"Content, main\" is already a slot"));
}

TEST(SlotInsert, IndexRulesReplaceAndReset) {
    Panel f;
    run(f.s, "component.makeSlot", Json{{"id", f.first}, {"name", "Body"}});
    NodeId inst = make_instance(f.s, f.main, 0, 300);
    // The slot commands work on the instance's own copy of the frame. An id of 0 means no copy was
    // found, and the assertion ends the test before later steps use it.
    const NodeId slot = copy_in(f.s, inst, f.first);
    ASSERT_NE(slot, 0u);
    // A negative number, a fraction and a numeric string are all refused; none is rounded or
    // converted.
    for (Json bad : {Json(-1), Json(1.5), Json("0")})
        expect_error(f.s, "instance.slotInsert", Json{{"id", slot}, {"component", f.icon}, {"index", bad}},
                     invalid("instance.slotInsert", "`index`: a child index (0 = bottom)"));
    expect_error(f.s, "instance.slotInsert", Json{{"id", inst}, {"slot", "Nope"}, {"component", f.icon}},
                 invalid("instance.slotInsert", "no slot named `Nope`"));
    // The main's slot frame is refused here, since only an instance's copy of a slot counts.
    expect_error(f.s, "instance.slotInsert", Json{{"id", f.first}, {"component", f.icon}},
                 invalid("instance.slotInsert",
                         "not a slot of an instance (a main component's slot takes layers like any frame)"));

    // Nothing to reset yet, which also shows that the refused inserts above left no override
    // behind.
    EXPECT_EQ(run(f.s, "instance.resetSlot", Json{{"id", slot}}), Json({{"id", slot}, {"changed", false}}));
    // Addresses the slot by instance and name instead of by its own id. A null index counts as not
    // given, so the new layer goes last, which is on top because 0 is the bottom.
    Json put = run(f.s, "instance.slotInsert",
                   Json{{"id", inst}, {"slot", "Body"}, {"component", f.icon}, {"index", nullptr}});
    EXPECT_EQ(put.at("slot"), slot);
    // The default rectangle stays and the icon joins it: 1 + 1 = 2.
    ASSERT_EQ(children(f.s, slot).size(), 2u);
    EXPECT_EQ(children(f.s, slot).back(), id_of(put));
    // This override marks the slot's content as changed; the reset further down then reports
    // `changed` as true.
    EXPECT_TRUE(node(f.s, slot)->overrides->contains("slot"));

    // With `replace` both earlier children go, leaving the new instance alone.
    Json replaced =
        run(f.s, "instance.slotInsert", Json{{"id", slot}, {"component", f.icon}, {"replace", true}});
    EXPECT_EQ(children(f.s, slot), std::vector<NodeId>{id_of(replaced)});

    EXPECT_EQ(run(f.s, "instance.resetSlot", Json{{"id", slot}}), Json({{"id", slot}, {"changed", true}}));
    // The icon is gone and the content is again a copy of the main's single default layer.
    ASSERT_EQ(children(f.s, slot).size(), 1u);
    EXPECT_EQ(node(f.s, children(f.s, slot).front())->name, "Default");
}

TEST(RemoveSlot, OnTheMainOnly) {
    Panel f;
    run(f.s, "component.makeSlot", Json{{"id", f.first}, {"name", "Body"}});
    NodeId inst = make_instance(f.s, f.main, 0, 300);
    // A copy inside an instance gets a not-now error that points to the main, whereas a frame that
    // was never a slot is an invalid parameter.
    expect_error(f.s, "component.removeSlot", Json{{"id", copy_in(f.s, inst, f.first)}},
                 not_now("component.removeSlot", "slots are removed on the main component"));
    expect_error(f.s, "component.removeSlot", Json{{"id", f.second}},
                 invalid("component.removeSlot", "not a slot frame of a main component"));
    // Unlike makeSlot, the reply holds the id of the frame itself.
    EXPECT_EQ(run(f.s, "component.removeSlot", Json{{"id", f.first}}),
              Json({{"id", f.first}, {"name", "Body"}}));
    // Both ends of the tie must go: the frame's reference and the component's property. One left
    // alone would point to nothing.
    EXPECT_TRUE(node(f.s, f.first)->prop_refs->empty());
    EXPECT_TRUE(std::get<model::Component>(node(f.s, f.main)->kind).props.empty());
}

TEST(ExposeInstance, OnlyInstancesNestedInAMain) {
    Panel f;
    NodeId nested = id_of(run(f.s, "instance.create", Json{{"component", f.icon}, {"parent", f.main}}));
    NodeId loose = make_instance(f.s, f.icon, 800, 0);
    // A value that is not a boolean counts as not given, and the default is to expose.
    EXPECT_EQ(run(f.s, "component.exposeInstance", Json{{"id", nested}, {"exposed", "maybe"}}),
              Json({{"id", nested}, {"exposed", true}}));
    EXPECT_TRUE(node(f.s, nested)->exposed);
    expect_error(
        f.s, "component.exposeInstance", Json{{"id", loose}},
        invalid("component.exposeInstance", "only instances nested inside a main component can be exposed"));
    // Made after the exposing, so its copy of the nested icon is listed as exposed.
    NodeId panel = make_instance(f.s, f.main, 0, 300);
    Json listed = run(f.s, "instance.exposed", Json{{"id", panel}});
    ASSERT_EQ(listed.at("instances").size(), 1u);
    EXPECT_EQ(listed["instances"][0].at("name"), "Icon");
}

TEST(GoToMain, SelectsTheMainOfTheLayersInstance) {
    Panel f;
    NodeId inst = make_instance(f.s, f.main, 0, 300);
    // Clears the selection so that the one checked below can only come from the command.
    set_selection(f.s, {});
    // Starts from a layer inside the instance, not from the instance itself, to show that the
    // enclosing instance is found.
    EXPECT_EQ(run(f.s, "component.goToMain", Json{{"id", copy_in(f.s, inst, f.rect)}}),
              Json({{"id", f.main}}));
    EXPECT_EQ(selected_ids(f.s), std::vector<NodeId>{f.main});
    // This rectangle belongs to the main itself, so no instance encloses it.
    expect_error(f.s, "component.goToMain", Json{{"id", f.rect}},
                 invalid("component.goToMain", "not an instance"));
    // The instance outlives its main, and the error names the command that brings the main back.
    run(f.s, "edit.delete", Json{{"ids", ids({f.main})}});
    expect_error(f.s, "component.goToMain", Json{{"id", inst}},
                 not_now("component.goToMain", "the main component was deleted (use component.restoreMain)"));
}

// A linked copy of a library's component set on the hidden page of library components, and an instance
// of one of its variants on the page; `link` names the library, else only its id is known.
struct LinkedVariant {
    DocBuilder b;
    NodeId set = 0, variant = 0, face = 0, inst = 0, copy = 0;
    Session s;
    // `covered` decides whether an import record lists the set and its layers. Without one they
    // are ordinary layers that happen to be on the hidden page.
    explicit LinkedVariant(bool link, bool covered = true) {
        model::Document& doc = b.doc;
        const NodeId store = model::library_components_page(doc);
        set = b.add(model::ComponentSet{}, "Button", 0, 0, 200, 100, store);
        variant = b.add(model::Component{}, "Size=L", 0, 0, 100, 40, set);
        face = b.rect("Face", 0, 0, 100, 40, variant);
        if (covered) {
            model::ImportedComponent record;
            record.library = "lib-7";
            record.key = 70;
            record.root = set;
            // Pairs each key in the library with the id of its local copy; 70 is also the record's
            // key and its root, the set.
            record.ids = {{70, set}, {71, variant}, {72, face}};
            model::libraries_mut(doc).components.push_back(record);
        }
        // Only this entry gives the name `Kit` for `lib-7`; without it the error can show just the
        // id.
        if (link) model::libraries_mut(doc).enabled.push_back({"lib-7", "Kit", "/libs/kit.pelto", 1});
        model::Instance kind;
        kind.component = variant;
        inst = b.add(kind, "Button", 300, 300, 100, 40);
        copy = b.rect("Face", 0, 0, 100, 40, inst);
        // Ties the rectangle to the variant's layer, as the layers of a real instance are.
        b.node(copy).source = face;
        s = b.session();
    }
};

TEST(GoToMain, ALinkedLibraryCopyIsNotEditedHere) {
    struct Case {
        bool link;
        bool inside;  // from a layer inside the instance
        std::string_view library;
    };
    for (const Case& c : {Case{true, false, "Kit"}, Case{false, false, "lib-7"}, Case{true, true, "Kit"}}) {
        SCOPED_TRACE(c.library);
        LinkedVariant f(c.link);
        // Selection and page are noted before the call, to show that the refusal moves neither.
        set_selection(f.s, {f.inst});
        const NodeId page = f.s.tabs[0].page;
        expect_error(f.s, "component.goToMain", Json{{"id", c.inside ? f.copy : f.inst}},
                     not_now("component.goToMain", fmt::format("the main component is in the library \"{}\": "
                                                               "open that file to edit it",
                                                               c.library)));
        EXPECT_EQ(selected_ids(f.s), std::vector<NodeId>{f.inst});
        EXPECT_EQ(f.s.tabs[0].page, page);
    }
    // On the hidden page without a record covering it, the main is no linked copy: going there fails
    // only as selecting it does.
    LinkedVariant f(true, false);
    expect_error(f.s, "component.goToMain", Json{{"id", f.inst}},
                 not_now("select", fmt::format("{} isn't on a page (it is a library component)", f.variant)));
}

TEST(ComponentList, RowsWithFoldersLabelsAndInstanceCounts) {
    DocBuilder b;
    // The blanks around the name are there to be trimmed in the folder path.
    NodeId frame = b.frame(" Kit ", 0, 0, 500, 500);
    NodeId icon = b.add(model::Component{}, "Icons / Arrows/ Left", 0, 0, 10, 10, frame);
    // Both parts of this name are blank, so it yields no folder, and the label falls back to the
    // whole name.
    NodeId odd = b.add(model::Component{}, " / ", 50, 0, 10, 10);
    Session s = b.session();
    make_instance(s, icon, 600, 0);
    make_instance(s, icon, 700, 0);
    Json rows = run(s, "component.list");
    ASSERT_EQ(rows.size(), 2u);
    // The folder runs from the page through the enclosing frame to the parts of the name before
    // the last slash; the last part becomes the label.
    EXPECT_EQ(rows[0], Json({{"id", icon},
                             {"name", "Icons / Arrows/ Left"},
                             {"type", "COMPONENT"},
                             {"page", b.page},
                             {"instances", 2},
                             {"folder", {"Page 1", "Kit", "Icons", "Arrows"}},
                             {"label", "Left"}}));
    EXPECT_EQ(rows[1].at("folder"), Json({"Page 1"}));
    EXPECT_EQ(rows[1].at("label"), " / ");
    EXPECT_EQ(rows[1].at("id"), odd);
}

}  // namespace
}  // namespace brendosta::engine::testing
