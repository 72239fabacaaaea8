/*
 * Tests the JSON description of a layer, both as a tree from node_report and as text from
 * append_node_report_text. Small tests build a Doc, change a few settings and look at single keys.
 * RichDoc gathers many settings on one page; its description is held in a golden file and also
 * checked child by child. The text form is compared with the compact print of the tree, first on
 * the rich page and then on random trees, so the tree is the reference and the golden file keeps
 * the tree itself from drifting.
 */
#include "engine/reports/layer_report.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/tests/instance_fixture.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::NodeId;

// A document with one page for the small tests. `page` is initialised from `doc`, so it must stay
// declared after it. Ids passed to `node` must exist, since the result of the lookup is
// dereferenced.
struct Doc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId add(model::NodeKind kind, std::optional<NodeId> parent = {}) {
        return *model::add_new_node(doc, parent.value_or(page), std::move(kind), "L", 0, 0, 10, 10);
    }
    model::Node& node(NodeId id) { return *model::node_mut(doc, id); }
};

// A page with a layer of most kinds in most settings: an instance and its main with their dev links,
// layers in a rotated group, a boolean operation, an auto layout row, a grid, a section, a styled frame
// and a text layer.
struct RichDoc : testing::InstanceDoc {
    // The golden file holds the ids and the order of the children, so adding, removing or
    // reordering layers here can change the expected text far from the edit.
    RichDoc() {
        at(main).extras->dev_resources = {{"https://main.example", "Main"}};
        at(label_copy).extras->dev_resources = {{"https://label.example", "Label"}};
        at(inst).dev_status = model::DevStatus::readyForDev;

        const NodeId group = add(page, model::Group{}, "Group", 50, 600, 120, 80);
        at(group).transform = geom::Affine::translate(50, 600) * geom::Affine::rotate(0.5);
        const NodeId in_group = add(group, model::Rectangle{}, "Tilted", 7.125, 3.333, 20, 10);
        // Turned by -1.2 inside a group turned by 0.5, -0.7 in all, so a rotation taken in the
        // group differs from one taken on the page.
        at(in_group).transform = at(in_group).transform * geom::Affine::rotate(-1.2);
        const NodeId boolean = add(group, model::BooleanOp{model::BoolOp::subtract}, "Cut", 0, 0, 40, 40);
        const NodeId operand = add(boolean, model::Ellipse{0.5, 3.0, 0.25}, "Arc", 0, 0, 40, 40);
        // The operand's operation differs from that of its boolean parent, so the two cannot be
        // mixed up unnoticed.
        at(operand).bool_op = model::BoolOp::exclude;
        add(boolean, model::Star{5, 0.4}, "Star", 10, 10, 20, 20);

        const NodeId row = add(page, model::Frame{}, "Row", 400, 0, 300, 60);
        at(row).layout = model::AutoLayout{};
        model::Text text(model::TextData{});
        text->characters = "Hello, world";
        text->style.decoration = model::TextDecoration::underline;
        text->style.decoration_look = model::DecorationLook{};
        text->style.variations["wght"] = 650;
        text->paragraphs = {{model::ListStyle::bulleted, 1, 0}, {model::ListStyle::numbered, 0, 3}};
        // The run covers "Hello" and takes the style as set so far. The style id is then put on
        // the run alone, so the run and the text differ.
        text->runs = {{0, 5, text->style}};
        text->runs[0].style.style_id = "S:text";
        add(row, std::move(text), "Greeting", 0, 0, 80, 20);
        const NodeId pinned = add(row, model::Rectangle{}, "Pinned", 5, 5, 10, 10);
        // An absolute child leaves the flow of the row, which brings in its constraints, as the
        // sizing test below shows.
        at(pinned).child_layout->absolute = true;
        at(pinned).child_layout->min_w = 4;
        model::Vector vector;
        vector.network.vertices = {model::new_vertex({0, 0}), model::new_vertex({10, 5})};
        // The segment names its ends by their index in the vertices, so both vertices must be
        // there.
        vector.network.segments = {{0, 1, {}, {}}};
        add(row, std::move(vector), "Path", 0, 0, 10, 5);

        const NodeId grid = add(page, model::Frame{}, "Grid", 0, 800, 200, 200);
        model::AutoLayout cells;
        cells.mode = model::LayoutMode::grid;
        at(grid).layout = cells;
        for (int i = 0; i < 3; ++i)
            add(grid, model::Rectangle{}, "Cell", 0, 0, 20, 20);
        // The third cell is placed by hand while the first two keep their default placement.
        const NodeId anchored = at(grid).children[2];
        at(anchored).child_layout->grid_column = 1;
        at(anchored).child_layout->grid_row = 1;
        at(anchored).child_layout->grid_align_h = model::CellAlign::center;

        const NodeId section = add(page, model::Section{true}, "Section", 900, 0, 400, 400);
        add(section, model::Polygon{6}, "Hexagon", 10, 10, 30, 30);
        const NodeId styled = add(section, model::Frame{}, "Styled", 50, 50, 100, 100);
        // Moves many settings away from their defaults. Reports leave out keys for plain values,
        // such as a zero rotation or square corners, so a default here would leave its key
        // untested.
        model::Node& s = at(styled);
        s.opacity = 0.5f;
        s.blend = model::BlendMode::multiply;
        s.visible = false;
        s.locked = true;
        s.fills = {model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}}};
        s.strokes = s.fills;
        s.stroke->miter_limit = 10;
        s.stroke->dashes = {4, 2};
        s.stroke->width_profile = *model::width_profile_preset(1);
        s.effects = {*model::default_effect("Drop shadow")};
        s.corners = {{4, 0, 4, 0}, 0.5};
        s.extras->grids = {model::LayoutGrid{}};
        s.extras->exports = {model::ExportSetting{}};
        s.extras->annotations = {{"Check", {"width"}, std::nullopt}};
        s.extras->code_links = {{"react", "./ui", "Card", "<Card />"}};
        s.styles->fill = "S:fill";
        (*s.bound)["opacity"] = "V:1";
        (*s.plugin_data)["k"] = "v";
        s.extras->dev_note = "note";
        s.dev_changed = true;
        s.is_mask = true;
    }
};

// The reported angle has the opposite sign of the matrix: a = 0, b = 1 is a quarter turn and gives
// -90. A half turn gives 180 and not -180, and no rotation leaves the key out.
TEST(LayerReport, RotationFolding) {
    struct Case {
        double a, b;
        std::optional<double> rotation;
    };
    // A ten-millionth of a degree, in radians: small enough that the report must treat it as no
    // rotation.
    const double tiny = 1e-7 * 3.14159265358979323846 / 180;
    const Case cases[] = {
        {0, 1, -90}, {-1, 0, 180}, {std::cos(tiny), -std::sin(tiny), std::nullopt}, {1, 0, std::nullopt}};
    for (const Case& c : cases) {
        Doc d;
        NodeId r = d.add(model::Rectangle{});
        d.node(r).transform.a = c.a;
        d.node(r).transform.b = c.b;
        // c and d complete a pure rotation, so the matrix has no skew or scaling that could affect
        // the angle.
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
    // The list is compared whole, so any extra layer key on a page, such as a size or opacity,
    // fails the test.
    EXPECT_EQ(keys, (std::vector<std::string>{"background", "childCount", "id", "name", "type"}));
    EXPECT_EQ(report["type"], "PAGE");
    EXPECT_EQ(report["childCount"], 1u);
}

TEST(LayerReport, StrokesJoinsAndProfiles) {
    Doc d;
    NodeId f = d.add(model::Frame{});
    d.node(f).strokes = {model::Paint{model::SolidPaint{model::Color{0, 0, 0, 1}}}};
    Json report = node_report(d.doc, f, 0);
    // A default join and miter limit are not written, even though the layer has a stroke paint.
    EXPECT_FALSE(report.contains("strokeJoin"));
    EXPECT_FALSE(report.contains("miterAngle"));
    EXPECT_EQ(report["strokes"][0]["type"], "solid");
    d.node(f).stroke->miter_limit = 10;
    d.node(f).stroke->width_profile = *model::width_profile_preset(1);
    report = node_report(d.doc, f, 0);
    // The angle follows from the limit as 2 * asin(1 / 10), which is 11.478 degrees, rounded to
    // two decimals.
    EXPECT_EQ(report["miterAngle"].get<double>(), 11.48);
    EXPECT_EQ(report["widthProfile"]["preset"], "wedge");
    // A profile with one point moved no longer matches its preset: it is still reported, but the
    // preset's name becomes null.
    d.node(f).stroke->width_profile->points[1].scale = 0.01;
    EXPECT_TRUE(node_report(d.doc, f, 0)["widthProfile"]["preset"].is_null());
}

TEST(LayerReport, CornerRadii) {
    struct Case {
        std::array<double, 4> radii;
        Json expected;
    };
    // Four equal radii fold into one number, unequal ones stay a list of four, and all zeros give
    // no key.
    const Case cases[] = {
        {{4, 4, 4, 4}, 4.0}, {{4, 0, 4, 0}, Json::array({4.0, 0.0, 4.0, 0.0})}, {{0, 0, 0, 0}, nullptr}};
    for (const Case& c : cases) {
        Doc d;
        NodeId r = d.add(model::Rectangle{});
        d.node(r).corners = {c.radii, 0.6};
        const Json report = node_report(d.doc, r, 0);
        // Smoothing is 0.6 in this case too, but without a radius it has nothing to smooth and is
        // left out.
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
    // A text layer has sizing even directly on the page, with no auto layout around it.
    EXPECT_TRUE(node_report(d.doc, text, 0).contains("sizing"));
    Json report = node_report(d.doc, child, 0);
    EXPECT_TRUE(report.contains("sizing"));
    EXPECT_FALSE(report.contains("constraints"));
    // Taking the child out of the flow brings its constraints into the report, which a child in
    // the flow does not have.
    d.node(child).child_layout->absolute = true;
    report = node_report(d.doc, child, 0);
    EXPECT_TRUE(report.contains("constraints"));
    EXPECT_EQ(report["absolute"], true);
}

TEST(LayerReport, InstanceWithoutItsMainAndChildDepth) {
    Doc d;
    model::Instance instance;
    // No layer has this id. The report must still give the id, with null for the name.
    instance.component = 4242;
    NodeId i = d.add(instance);
    const Json report = node_report(d.doc, i, 0);
    EXPECT_EQ(report["mainComponent"], 4242u);
    EXPECT_TRUE(report["mainComponentName"].is_null());

    NodeId f = d.add(model::Frame{});
    for (int k = 0; k < 3; ++k)
        d.add(model::Rectangle{}, f);
    // Depth 0 gives the number of children alone; depth 1 describes them.
    const Json shallow = node_report(d.doc, f, 0);
    EXPECT_EQ(shallow["childCount"], 3u);
    EXPECT_FALSE(shallow.contains("children"));
    const Json deep = node_report(d.doc, f, 1);
    ASSERT_EQ(deep["children"].size(), 3u);
    EXPECT_EQ(deep["children"][0]["type"], "RECTANGLE");
    // An id that names no layer gives null for the whole report.
    EXPECT_TRUE(node_report(d.doc, 999, 1).is_null());
}

TEST(LayerReport, InstanceShowsInheritedDevResources) {
    Doc d;
    // The main component sits in a set, so the instance can inherit links from two levels.
    NodeId set = d.add(model::ComponentSet{});
    NodeId main = d.add(model::Component{}, set);
    d.node(set).extras->dev_resources = {{"https://set.example", "Set"}};
    d.node(main).extras->dev_resources = {{"https://main.example", "Main"}};
    model::Instance instance;
    instance.component = main;
    NodeId i = d.add(instance);
    d.node(i).extras->dev_resources = {{"https://own.example", "Own"}};
    const Json links = node_report(d.doc, i, 0)["devResources"];
    ASSERT_EQ(links.size(), 3u);
    // The instance's own link has exactly these three keys. The inherited ones follow, nearest
    // first, and name the layer they come from in "from".
    EXPECT_TRUE(
        json::json_value_eq(links[0], Json{{"index", 0u}, {"name", "Own"}, {"url", "https://own.example"}}));
    EXPECT_EQ(links[1]["from"], main);
    EXPECT_EQ(links[2]["from"], set);
}

TEST(LayerReport, ADeepChainIsDescribedTo512LevelsAndCountedBelow) {
    Doc d;
    NodeId at = d.add(model::Frame{});
    const NodeId root = at;
    // A chain much deeper than the cap, so that describing it without a limit would show.
    for (int i = 1; i < 20000; ++i)
        at = d.add(model::Frame{}, at);
    const Json report = node_report(d.doc, root, std::numeric_limits<std::uint32_t>::max());
    const Json* level = &report;
    // Walks down the single child of each level. The layer reached after kMaxNodeReportDepth steps
    // must give its child count and no children.
    for (std::uint32_t i = 0; i < kMaxNodeReportDepth; ++i) {
        ASSERT_TRUE(level->contains("children")) << i;
        ASSERT_EQ((*level)["children"].size(), 1u);
        level = &(*level)["children"][0];
    }
    EXPECT_FALSE(level->contains("children"));
    EXPECT_EQ((*level)["childCount"], 1u);
    // A missing child is written as null where it stands.
    d.node(root).children.push_back(999999);
    // The list keeps its length of 2, so the null stands where the missing child would be.
    const Json shallow = node_report(d.doc, root, 1);
    ASSERT_EQ(shallow["children"].size(), 2u);
    EXPECT_TRUE(shallow["children"][1].is_null());
    EXPECT_EQ(shallow["children"][0]["childCount"], 1u);
}

// The whole description of the rich page, as it was written when this test was made; set
// PELTO_UPDATE_GOLDENS to write it afresh.
TEST(LayerReport, RichPageIsDescribedAsBefore) {
    const RichDoc d;
    // The closing newline belongs to the golden file, and the text test below must add it as well.
    const std::string text = json::json_to_pretty_text(node_report(d.doc, d.page, 512), "  ") + "\n";
    const std::filesystem::path golden =
        std::filesystem::path(PELTO_TEST_DATA) / "layer_report_rich_page.json";
    // The stream is a temporary and closes at the end of this statement, so the read that follows
    // sees the complete file. With the variable set the test therefore compares the text with what
    // it has just written. Binary mode keeps the line ends alike on all platforms.
    if (std::getenv("PELTO_UPDATE_GOLDENS") != nullptr) std::ofstream(golden, std::ios::binary) << text;
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str());
}

// A child inside a description is the description of that child asked for on its own, one level less.
TEST(LayerReport, ChildrenAreDescribedAsOnTheirOwn) {
    const RichDoc d;
    // A description still to be searched for children, and the depth it was made with. The pointer
    // refers into `root`, which stays unchanged while the stack is in use.
    struct Pending {
        const Json* report;
        std::uint32_t depth;
    };
    for (std::uint32_t depth : {1u, 2u, 5u}) {
        const Json root = node_report(d.doc, d.page, depth);
        std::vector<Pending> stack{{&root, depth}};
        std::size_t compared = 0;
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            // A description at depth 0 has no children, so `p.depth - 1` below does not wrap
            // around.
            if (!p.report->contains("children")) continue;
            for (const Json& child : (*p.report)["children"]) {
                // The child is described again from the document by its id. A difference would
                // mean that a description depends on the layer it was reached from.
                const Json alone = node_report(d.doc, child["id"].get<NodeId>(), p.depth - 1);
                EXPECT_TRUE(json::json_value_eq(child, alone)) << child.dump() << "\n" << alone.dump();
                stack.push_back({&child, p.depth - 1});
                ++compared;
            }
        }
        // Without this the test would also pass if no children were reported at all.
        EXPECT_GT(compared, 5u) << depth;
    }
}

// The opening bracket stands for text already in the buffer. A writer that replaced it instead of
// appending would fail every comparison made through this function.
std::string report_text(const model::Document& doc, NodeId id, std::uint32_t depth) {
    std::string text = "[";
    append_node_report_text(text, doc, id, depth);
    return text;
}

// The written text is the tree's compact text, at the end of what the buffer held, for every layer of the
// rich page at every depth that matters, a missing layer, a missing child and a chain past the cap.
TEST(LayerReport, TextIsTheTreesCompactText) {
    RichDoc d;
    std::vector<NodeId> ids;
    for (const auto& [id, node] : d.doc.nodes)
        ids.push_back(id);
    // An id with no layer, for which the text must be null as in the tree.
    ids.push_back(999999);
    for (NodeId id : ids) {
        for (std::uint32_t depth : {0u, 1u, 2u, 512u})
            ASSERT_EQ(report_text(d.doc, id, depth),
                      "[" + json::json_to_compact_text(node_report(d.doc, id, depth)))
                << id << " at depth " << depth;
    }
    // Goes in as the second child, so the null has a neighbour before it and its commas are tested
    // too.
    d.at(d.page).children.insert(d.at(d.page).children.begin() + 1, 999999);
    NodeId at = d.add(d.page, model::Frame{}, "Chain", 0, 0, 10, 10);
    // Far more links than the cap, so the text writer has to stop at the same level as the tree.
    for (int i = 1; i < 20000; ++i)
        at = d.add(at, model::Frame{}, "Link", 0, 0, 10, 10);
    const std::uint32_t deepest = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(report_text(d.doc, d.page, deepest),
              "[" + json::json_to_compact_text(node_report(d.doc, d.page, deepest)));

    // The golden description, read back from the text.
    const RichDoc rich;
    std::string text;
    // The buffer starts empty here, since a bracket before the description would make the text
    // unreadable as JSON.
    append_node_report_text(text, rich.doc, rich.page, 512);
    auto read = json::json_value_from_text(text);
    ASSERT_TRUE(read) << read.error().to_string();
    std::ifstream in(std::filesystem::path(PELTO_TEST_DATA) / "layer_report_rich_page.json",
                     std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    // Reading the text and printing it again must give the golden bytes, so this part also fails
    // when the golden file is out of date.
    EXPECT_EQ(json::json_to_pretty_text(*read, "  ") + "\n", golden.str());
}

// Random trees of every kind, some with auto layout or grids, some children missing or naming another
// parent, described from random layers to random depths: both ways give the same text.
TEST(LayerReport, TextOfRandomTreesIsTheTreesCompactText) {
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        Doc d;
        // Layers that may be given children. The page is in from the start, so the list is not
        // empty when a parent is drawn from it.
        std::vector<NodeId> containers{d.page};
        std::vector<NodeId> all{d.page};
        // Between 5 and 124 layers.
        const int count = 5 + static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            const NodeId parent = containers[random() % containers.size()];
            model::NodeKind kind;
            switch (random() % 8) {
                case 0:
                    kind = model::Frame{};
                    break;
                case 1:
                    kind = model::Group{};
                    break;
                case 2:
                    kind = model::Ellipse{0.5, 2.0, 0.3};
                    break;
                case 3:
                    kind = model::Star{6, 0.5};
                    break;
                case 4:
                    kind = model::BooleanOp{model::BoolOp::union_};
                    break;
                case 5:
                    kind = model::Section{};
                    break;
                case 6:
                    kind = model::Component{};
                    break;
                default:
                    kind = model::Rectangle{};
            }
            const NodeId id = d.add(std::move(kind), parent);
            model::Node& n = d.node(id);
            // Dividing by 7 and 3 gives mostly fractions without an end, which puts the rounding
            // and printing of numbers to the test. The angle stays below 6.28, about one full
            // turn.
            n.transform = geom::Affine::translate(double(random() % 1000) / 7, double(random() % 1000) / 3) *
                          geom::Affine::rotate(double(random() % 628) / 100);
            n.width = double(random() % 5000) / 9;
            // About a third of the layers get paints, and some of those a second, image paint.
            // Strokes, when set, repeat the fills.
            if (random() % 3 == 0) {
                model::Paint paint{model::SolidPaint{model::Color{0.2f, 0.4f, 0.6f, 1}}};
                paint.opacity = random() % 2 ? 1.0f : 0.3f;
                paint.visible = random() % 3 != 0;
                if (random() % 3 == 0) paint.blend = model::BlendMode::multiply;
                n.fills = {paint};
                if (random() % 2 == 0)
                    n.fills.push_back(model::Paint{model::ImagePaint{"img", {}, 2.0, 1, {}, {}}});
                if (random() % 2 == 0) n.strokes = n.fills;
            }
            if (random() % 4 == 0) n.opacity = 0.25f;
            if (random() % 5 == 0) n.dev_status = model::DevStatus::readyForDev;
            // Layers of the kinds named here can be drawn as parents later; shapes such as
            // ellipses, stars and rectangles stay leaves.
            if (model::is_group_like(n.kind) || model::is_kind<model::Frame>(n.kind) ||
                model::is_kind<model::Section>(n.kind) || model::is_kind<model::Component>(n.kind)) {
                // About a third of the frames get a layout and half of those a grid, so children
                // are described under both modes and under none.
                if (model::is_kind<model::Frame>(n.kind) && random() % 3 == 0) {
                    model::AutoLayout layout;
                    if (random() % 2 == 0) layout.mode = model::LayoutMode::grid;
                    n.layout = layout;
                }
                containers.push_back(id);
            }
            all.push_back(id);
        }
        // A missing child, and a child whose parent link names another layer.
        if (round % 3 == 0) d.node(containers[random() % containers.size()]).children.push_back(888888);
        // The index starts at 1, which leaves the page's own link alone. The lists of children
        // stay as they were, so the layer is still reached through its old parent while its link
        // names the last layer, which may be itself.
        if (round % 4 == 1 && all.size() > 3)
            d.node(all[1 + random() % (all.size() - 1)]).parent = all.back();
        for (int ask = 0; ask < 6; ++ask) {
            const NodeId id = all[random() % all.size()];
            // About a quarter of the descriptions go to 512 levels, the others to between 0 and 3.
            const std::uint32_t depth = random() % 4 == 0 ? 512u : static_cast<std::uint32_t>(random() % 4);
            ASSERT_EQ(report_text(d.doc, id, depth),
                      "[" + json::json_to_compact_text(node_report(d.doc, id, depth)))
                << "round " << round << ", layer " << id << " at depth " << depth;
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
