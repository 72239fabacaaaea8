#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"
#include "engine/components/component_cycles.h"
#include "engine/document_open.h"
#include "format/native_archive.h"

namespace brendosta::engine::testing {
namespace {

const std::string kCycle = "an instance can't show the component it is inside";

// C (a frame with a rectangle), B holding an instance of C, A holding an instance of B; all three mains.
struct Nest {
    DocBuilder b;
    NodeId c = 0, b_main = 0, a_main = 0, c_in_b = 0, b_in_a = 0, d = 0;
    Session s;
    Nest() {
        NodeId fc = b.frame("C", 0, 0, 20, 20);
        b.rect("R", 0, 0, 10, 10, fc);
        NodeId fb = b.frame("B", 100, 0, 50, 50);
        NodeId fa = b.frame("A", 300, 0, 100, 100);
        NodeId fd = b.frame("D", 0, 800, 10, 10);
        s = b.session();
        d = make_component(s, fd);
        c = make_component(s, fc);
        c_in_b = id_of(run(s, "instance.create", Json{{"component", c}, {"parent", fb}, {"x", 0}, {"y", 0}}));
        b_main = make_component(s, fb);
        b_in_a =
            id_of(run(s, "instance.create", Json{{"component", b_main}, {"parent", fa}, {"x", 0}, {"y", 0}}));
        a_main = make_component(s, fa);
    }
};

TEST(ComponentCycles, ASwapThatWouldPutAMainInsideItselfIsRefused) {
    Nest f;
    const std::size_t layers = doc_of(f.s).nodes.size();
    expect_error(f.s, "instance.swap", Json{{"ids", ids({f.c_in_b})}, {"component", f.a_main}},
                 invalid("instance.swap", kCycle));
    EXPECT_EQ(doc_of(f.s).nodes.size(), layers);
    EXPECT_EQ(main_of(f.s, f.c_in_b), f.c);
    // The instance of B inside A may not show A either, nor may B's own instance show B.
    expect_error(f.s, "instance.swap", Json{{"ids", ids({f.b_in_a})}, {"component", f.a_main}},
                 invalid("instance.swap", kCycle));
    // A swap that closes no loop still goes through.
    NodeId loose = make_instance(f.s, f.a_main, 0, 500);
    EXPECT_EQ(run(f.s, "instance.swap", Json{{"ids", ids({loose})}, {"component", f.b_main}}),
              Json({{"ok", true}}));
}

TEST(ComponentCycles, InstanceSwapValuesAndBindingsThatCloseALoopAreRefused) {
    Nest f;
    // B's nested instance of C follows the instance-swap property Icon.
    run(f.s, "component.addProperty",
        Json{{"id", f.b_main},
             {"name", "Icon"},
             {"type", "instanceSwap"},
             {"default", f.c},
             {"layer", f.c_in_b}});
    NodeId b_on_page = make_instance(f.s, f.b_main, 0, 400);
    struct Case {
        NodeId instance;
        NodeId value;
    };
    // On a loose instance of B, Icon = B shows B inside an instance of B; inside A, Icon = A shows A in A.
    for (const Case& c : {Case{b_on_page, f.b_main}, Case{b_on_page, f.a_main}, Case{f.b_in_a, f.a_main}})
        expect_error(f.s, "instance.setProperties",
                     Json{{"ids", ids({c.instance})}, {"properties", {{"Icon", c.value}}}},
                     invalid("instance.setProperties", kCycle));
    // A main whose default would show the main itself, bound afterwards.
    run(f.s, "component.addProperty",
        Json{{"id", f.b_main}, {"name", "Other"}, {"type", "instanceSwap"}, {"default", f.a_main}});
    expect_error(f.s, "component.bindProperty",
                 Json{{"layer", f.c_in_b}, {"property", "Other"}, {"field", "mainComponent"}},
                 invalid("component.bindProperty", kCycle));
    // A value that closes no loop is taken.
    run(f.s, "instance.setProperties", Json{{"ids", ids({b_on_page})}, {"properties", {{"Icon", f.d}}}});
    EXPECT_EQ(main_of(f.s, copy_in(f.s, b_on_page, f.c_in_b)), f.d);
}

// Main M with two nested instances of K bound to the instance-swap property P, and an instance of M.
struct Bound {
    DocBuilder b;
    NodeId k = 0, m = 0, inst = 0;
    std::vector<NodeId> nested;
    Session s;
    Bound() {
        NodeId fk = b.frame("K", 0, 0, 10, 10);
        NodeId fm = b.frame("M", 100, 0, 100, 40);
        s = b.session();
        k = make_component(s, fk);
        for (double x : {0.0, 50.0})
            nested.push_back(
                id_of(run(s, "instance.create", Json{{"component", k}, {"parent", fm}, {"x", x}, {"y", 0}})));
        m = make_component(s, fm);
        run(s, "component.addProperty",
            Json{{"id", m}, {"name", "P"}, {"type", "instanceSwap"}, {"default", k}, {"layer", nested[0]}});
        run(s, "component.bindProperty",
            Json{{"layer", nested[1]}, {"property", "P"}, {"field", "mainComponent"}});
        inst = make_instance(s, m, 0, 300);
    }
};

TEST(ComponentCycles, APropertyValueNamingTheInstancesOwnMainIsRefused) {
    Bound f;
    expect_error(f.s, "instance.setProperties", Json{{"ids", ids({f.inst})}, {"properties", {{"P", f.m}}}},
                 invalid("instance.setProperties", kCycle));
    for (NodeId n : f.nested)
        EXPECT_EQ(main_of(f.s, copy_in(f.s, f.inst, n)), f.k);
}

TEST(ComponentCycles, AFileHoldingSuchALoopOpensWithItCut) {
    Bound f;
    // The loop as an older build saved it: the value set and the copies swapped.
    model::Document doc = doc_of(f.s);
    std::get<model::Instance>(model::node_mut(doc, f.inst)->kind).props["P"] = model::PropValue(Json(f.m));
    for (NodeId n : f.nested)
        std::get<model::Instance>(model::node_mut(doc, copy_in(f.s, f.inst, n))->kind).component = f.m;
    auto bytes = format::write_native_document(doc, std::nullopt);
    ASSERT_TRUE(bytes);
    auto opened = open_bytes(*bytes, "loop.pelto");
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_FALSE(opened->notes.empty());
    const model::Document& cut = opened->document;
    for (const auto& [id, n] : cut.nodes)
        EXPECT_FALSE(instance_shows_enclosing(cut, id)) << id;
    EXPECT_EQ(std::get<model::Instance>(cut.nodes.find(f.inst)->kind).props.at("P").get(), Json(f.k));
    // Edits of the opened file go through, and it saves and reopens without a note.
    Session s = session_with_document(opened->document);
    s.tabs[0].page = f.b.page;
    run(s, "object.rename", Json{{"ids", ids({f.inst})}, {"name", "Renamed"}});
    auto again = format::write_native_document(doc_of(s), std::nullopt);
    ASSERT_TRUE(again);
    auto reopened = open_bytes(*again, "loop.pelto");
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->notes.empty());
}

// File A: an ellipse, frame C made a component, an instance of it; the instance is copied and pasted
// into a file B whose layers make the pasted ids collide with A's (or not).
TEST(ComponentCycles, APastedInstanceOfAMainLeftBehindBecomesAFrame) {
    for (int ellipses : {1, 0, 5}) {
        DocBuilder a;
        a.add(model::Ellipse{}, "E", 0, 0, 10, 10);
        NodeId fc = a.frame("C", 50, 0, 20, 20);
        a.rect("R", 0, 0, 5, 5, fc);
        Session s = a.session();
        NodeId c = make_component(s, fc);
        NodeId inst = make_instance(s, c, 200, 0);
        run(s, "edit.copy", Json{{"ids", ids({inst})}});
        DocBuilder other;
        for (int i = 0; i < ellipses; ++i)
            other.add(model::Ellipse{}, "E", 0, 0, 10, 10);
        s.tabs.push_back(new_tab_from_document(other.doc));
        s.tabs.back().page = other.page;
        s.active = 1;
        Json out = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}});
        ASSERT_EQ(out["ids"].size(), 1u);
        const NodeId pasted = out["ids"][0];
        EXPECT_TRUE(model::is_kind<model::Frame>(node(s, pasted)->kind)) << ellipses;
        EXPECT_EQ(children(s, pasted).size(), 1u) << ellipses;
        EXPECT_EQ(out["warnings"],
                  Json::array({"1 pasted instance was detached: its main component is in the "
                               "document it was copied from"}))
            << ellipses;
        for (const auto& [id, n] : doc_of(s).nodes)
            EXPECT_FALSE(instance_shows_enclosing(doc_of(s), id)) << ellipses;
    }
}

TEST(ComponentCycles, APastedMainAndItsInstanceStayLinkedInTheOtherFile) {
    DocBuilder a;
    a.add(model::Ellipse{}, "E", 0, 0, 10, 10);
    NodeId fc = a.frame("C", 50, 0, 20, 20);
    Session s = a.session();
    NodeId c = make_component(s, fc);
    NodeId inst = make_instance(s, c, 200, 0);
    run(s, "edit.copy", Json{{"ids", ids({c, inst})}});
    DocBuilder other;
    other.add(model::Ellipse{}, "E", 0, 0, 10, 10);
    s.tabs.push_back(new_tab_from_document(other.doc));
    s.tabs.back().page = other.page;
    s.active = 1;
    Json out = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}});
    ASSERT_EQ(out["ids"].size(), 2u);
    EXPECT_FALSE(out.contains("warnings"));
    EXPECT_EQ(main_of(s, out["ids"][1]), NodeId(out["ids"][0]));
}

}  // namespace
}  // namespace brendosta::engine::testing
