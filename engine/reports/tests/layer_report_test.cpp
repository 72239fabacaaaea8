#include "engine/reports/layer_report.h"

#include <limits>

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::NodeId;

struct Doc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId add(model::NodeKind kind, std::optional<NodeId> parent = {}) {
        return *model::add_new_node(doc, parent.value_or(page), std::move(kind), "L", 0, 0, 10, 10);
    }
    model::Node& node(NodeId id) { return *model::node_mut(doc, id); }
};

TEST(LayerReport, RotationFolding) {
    struct Case {
        double a, b;
        std::optional<double> rotation;
    };
    const double tiny = 1e-7 * 3.14159265358979323846 / 180;
    const Case cases[] = {
        {0, 1, -90}, {-1, 0, 180}, {std::cos(tiny), -std::sin(tiny), std::nullopt}, {1, 0, std::nullopt}};
    for (const Case& c : cases) {
        Doc d;
        NodeId r = d.add(model::Rectangle{});
        d.node(r).transform.a = c.a;
        d.node(r).transform.b = c.b;
        d.node(r).transform.c = -c.b;
        d.node(r).transform.d = c.a;
        const Json report = node_report(d.doc, r, 1);
        if (c.rotation) {
            ASSERT_TRUE(report.contains("rotation")) << c.a << "," << c.b;
            EXPECT_EQ(report["rotation"].get<double>(), *c.rotation);
        } else {
            EXPECT_FALSE(report.contains("rotation")) << report.dump();
        }
    }
}

TEST(LayerReport, PageHasOnlyItsOwnKeys) {
    Doc d;
    d.add(model::Rectangle{});
    const Json report = node_report(d.doc, d.page, 0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : report.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"background", "childCount", "id", "name", "type"}));
    EXPECT_EQ(report["type"], "PAGE");
    EXPECT_EQ(report["childCount"], 1u);
}

TEST(LayerReport, StrokesJoinsAndProfiles) {
    Doc d;
    NodeId f = d.add(model::Frame{});
    d.node(f).strokes = {model::Paint{model::SolidPaint{model::Color{0, 0, 0, 1}}}};
    Json report = node_report(d.doc, f, 0);
    EXPECT_FALSE(report.contains("strokeJoin"));
    EXPECT_FALSE(report.contains("miterAngle"));
    EXPECT_EQ(report["strokes"][0]["type"], "solid");
    d.node(f).stroke->miter_limit = 10;
    d.node(f).stroke->width_profile = *model::width_profile_preset(1);
    report = node_report(d.doc, f, 0);
    EXPECT_EQ(report["miterAngle"].get<double>(), 11.48);
    EXPECT_EQ(report["widthProfile"]["preset"], "wedge");
    d.node(f).stroke->width_profile->points[1].scale = 0.01;
    EXPECT_TRUE(node_report(d.doc, f, 0)["widthProfile"]["preset"].is_null());
}

TEST(LayerReport, CornerRadii) {
    struct Case {
        std::array<double, 4> radii;
        Json expected;
    };
    const Case cases[] = {
        {{4, 4, 4, 4}, 4.0}, {{4, 0, 4, 0}, Json::array({4.0, 0.0, 4.0, 0.0})}, {{0, 0, 0, 0}, nullptr}};
    for (const Case& c : cases) {
        Doc d;
        NodeId r = d.add(model::Rectangle{});
        d.node(r).corners = {c.radii, 0.6};
        const Json report = node_report(d.doc, r, 0);
        if (c.expected.is_null()) {
            EXPECT_FALSE(report.contains("cornerRadius"));
            EXPECT_FALSE(report.contains("cornerSmoothing"));
        } else {
            EXPECT_TRUE(json::json_value_eq(report["cornerRadius"], c.expected))
                << report["cornerRadius"].dump();
            EXPECT_EQ(report["cornerSmoothing"].get<double>(), 0.6);
        }
    }
}

TEST(LayerReport, SizingAndConstraintsFollowTheParent) {
    Doc d;
    NodeId frame = d.add(model::Frame{});
    d.node(frame).layout = model::AutoLayout{};
    NodeId child = d.add(model::Rectangle{}, frame);
    NodeId text = d.add(model::Text(model::TextData{}));
    EXPECT_TRUE(node_report(d.doc, text, 0).contains("sizing"));
    Json report = node_report(d.doc, child, 0);
    EXPECT_TRUE(report.contains("sizing"));
    EXPECT_FALSE(report.contains("constraints"));
    d.node(child).child_layout->absolute = true;
    report = node_report(d.doc, child, 0);
    EXPECT_TRUE(report.contains("constraints"));
    EXPECT_EQ(report["absolute"], true);
}

TEST(LayerReport, InstanceWithoutItsMainAndChildDepth) {
    Doc d;
    model::Instance instance;
    instance.component = 4242;
    NodeId i = d.add(instance);
    const Json report = node_report(d.doc, i, 0);
    EXPECT_EQ(report["mainComponent"], 4242u);
    EXPECT_TRUE(report["mainComponentName"].is_null());

    NodeId f = d.add(model::Frame{});
    for (int k = 0; k < 3; ++k)
        d.add(model::Rectangle{}, f);
    const Json shallow = node_report(d.doc, f, 0);
    EXPECT_EQ(shallow["childCount"], 3u);
    EXPECT_FALSE(shallow.contains("children"));
    const Json deep = node_report(d.doc, f, 1);
    ASSERT_EQ(deep["children"].size(), 3u);
    EXPECT_EQ(deep["children"][0]["type"], "RECTANGLE");
    EXPECT_TRUE(node_report(d.doc, 999, 1).is_null());
}

TEST(LayerReport, InstanceShowsInheritedDevResources) {
    Doc d;
    NodeId set = d.add(model::ComponentSet{});
    NodeId main = d.add(model::Component{}, set);
    d.node(set).dev_resources = {{"https://set.example", "Set"}};
    d.node(main).dev_resources = {{"https://main.example", "Main"}};
    model::Instance instance;
    instance.component = main;
    NodeId i = d.add(instance);
    d.node(i).dev_resources = {{"https://own.example", "Own"}};
    const Json links = node_report(d.doc, i, 0)["devResources"];
    ASSERT_EQ(links.size(), 3u);
    EXPECT_TRUE(
        json::json_value_eq(links[0], Json{{"index", 0u}, {"name", "Own"}, {"url", "https://own.example"}}));
    EXPECT_EQ(links[1]["from"], main);
    EXPECT_EQ(links[2]["from"], set);
}

TEST(LayerReport, ADeepChainIsDescribedTo512LevelsAndCountedBelow) {
    Doc d;
    NodeId at = d.add(model::Frame{});
    const NodeId root = at;
    for (int i = 1; i < 20000; ++i)
        at = d.add(model::Frame{}, at);
    const Json report = node_report(d.doc, root, std::numeric_limits<std::uint32_t>::max());
    const Json* level = &report;
    for (std::uint32_t i = 0; i < kMaxNodeReportDepth; ++i) {
        ASSERT_TRUE(level->contains("children")) << i;
        ASSERT_EQ((*level)["children"].size(), 1u);
        level = &(*level)["children"][0];
    }
    EXPECT_FALSE(level->contains("children"));
    EXPECT_EQ((*level)["childCount"], 1u);
    // A missing child is written as null where it stands.
    d.node(root).children.push_back(999999);
    const Json shallow = node_report(d.doc, root, 1);
    ASSERT_EQ(shallow["children"].size(), 2u);
    EXPECT_TRUE(shallow["children"][1].is_null());
    EXPECT_EQ(shallow["children"][0]["childCount"], 1u);
}

}  // namespace
}  // namespace brendosta::engine
