// Prototype connections on the canvas: arrow geometry, hit tests, handles, drop targets and the
// commands a drop and an arrow click send.
#include <gtest/gtest.h>

#include <random>

#include "model/node.h"
#include "ui/panels/prototype/proto_canvas.h"
#include "ui/panels/prototype/proto_canvas_draw.h"
#include "ui/panels/prototype/proto_tab_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::PanelInputBuilder;

// One to one: the page's point (x, y) is on the screen at (x, y).
CanvasMapping identity(double w = 2000, double h = 2000) {
    return {1, {w / 2, h / 2}, w, h, {0, 0}};
}

struct Canvas {
    PanelInputBuilder b{"Canvas"};
    NodeId a = 0, bf = 0, left = 0, button = 0, section = 0, in_section = 0;
    Canvas() {
        a = b.add(model::Frame{}, "A", 100, 100, 200, 200);
        bf = b.add(model::Frame{}, "B", 600, 100, 200, 200);
        left = b.add(model::Frame{}, "L", -600, 100, 200, 200);
        button = b.add(model::Rectangle{}, "Button", 20, 20, 40, 20, a);  // children sit in their parent
        section = b.add(model::Section{}, "S", 1000, 0, 600, 600);
        in_section = b.add(model::Frame{}, "F", 50, 50, 100, 100, section);
    }
};

model::Interaction navigate(NodeId dest) {
    model::Interaction it;
    it.actions.push_back(model::Action{model::Navigate{dest}});
    return it;
}

TEST(ProtoCanvas, MappingRoundTrips) {
    const CanvasMapping m{2, {100, 50}, 800, 600, {10, 20}};
    const geom::Point s = m.to_screen(geom::Point{100, 50});
    EXPECT_EQ(s, (geom::Point{410, 320}));
    const geom::Point back = m.to_page(geom::Point{430, 340});
    EXPECT_DOUBLE_EQ(back.x, 110);
    EXPECT_DOUBLE_EQ(back.y, 60);
}

TEST(ProtoCanvas, ArrowsLeaveTowardsTheirDestination) {
    Canvas c;
    c.b.node(c.button).interactions = {navigate(c.bf), navigate(c.left)};
    const NodeId other_page = c.b.add_page("Other");
    const NodeId far = c.b.add(model::Frame{}, "Far", 0, 0, 10, 10, other_page);
    model::Interaction elsewhere = navigate(far);
    model::Conditional cond;
    cond.blocks.push_back({std::nullopt, {model::Action{model::Navigate{c.a}}}});
    elsewhere.actions.push_back(model::Action{cond});
    elsewhere.actions.push_back(model::Action{model::Back{}});
    c.b.node(c.bf).interactions = {elsewhere};
    const PanelInput in = c.b.build();
    const std::vector<ConnectionArrow> arrows =
        proto_connection_arrows(*in.document, in.tab.page, identity());
    ASSERT_EQ(arrows.size(), 3u);
    // Button (120..160) to B on its right: right edge out, left edge in, control points 40 out at least.
    EXPECT_EQ(arrows[0].source, c.button);
    EXPECT_EQ(arrows[0].index, 0u);
    EXPECT_EQ(arrows[0].curve[0], (geom::Point{160, 130}));
    EXPECT_EQ(arrows[0].curve[3], (geom::Point{600, 200}));
    EXPECT_EQ(arrows[0].curve[1], (geom::Point{380, 130}));
    // To L on its left: the left edge out, the right edge in.
    EXPECT_EQ(arrows[1].index, 1u);
    EXPECT_EQ(arrows[1].curve[0], (geom::Point{120, 130}));
    EXPECT_EQ(arrows[1].curve[3], (geom::Point{-400, 200}));
    EXPECT_LT(arrows[1].curve[1].x, 120);
    // B's far destination is on another page: only the conditional's navigate draws.
    EXPECT_EQ(arrows[2].source, c.bf);
    EXPECT_EQ(arrows[2].curve[3], (geom::Point{300, 200}));
}

TEST(ProtoCanvas, CloseLayersStillGetForty) {
    PanelInputBuilder b;
    const NodeId a = b.add(model::Frame{}, "A", 0, 0, 100, 100);
    const NodeId bf = b.add(model::Frame{}, "B", 130, 0, 100, 100);
    b.node(a).interactions = {navigate(bf)};
    const PanelInput in = b.build();
    const auto arrows = proto_connection_arrows(*in.document, in.tab.page, identity());
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].curve[1].x - arrows[0].curve[0].x, 40);
    EXPECT_EQ(arrows[0].curve[3].x - arrows[0].curve[2].x, 40);
}

TEST(ProtoCanvas, HitTestsAndStyles) {
    const Curve line = {geom::Point{0, 0}, geom::Point{100, 0}, geom::Point{200, 0}, geom::Point{300, 0}};
    EXPECT_NEAR(bezier_distance(line, {150, 4}), 4, 1e-9);
    EXPECT_NEAR(bezier_distance(line, {-3, -4}), 5, 1e-9);
    const std::vector<ConnectionArrow> arrows = {{line, 7, 2}};
    EXPECT_TRUE(hit_arrow(arrows, {150, 4.9}));
    EXPECT_FALSE(hit_arrow(arrows, {150, 5}));

    const ConnectionStyle near =
        connection_style(bezier_distance(line, {150, 4}) < kConnectionArrowHit, false, false);
    EXPECT_EQ(near.width, 2.5f);
    EXPECT_FALSE(near.faded);
    const ConnectionStyle far =
        connection_style(bezier_distance(line, {150, 6}) < kConnectionArrowHit, false, false);
    EXPECT_EQ(far.width, 1.5f);
    EXPECT_TRUE(far.faded);
    EXPECT_EQ(connection_style(false, true, false).width, 2.0f);
    EXPECT_TRUE(connection_style(false, false, true).outline_destination);

    const std::vector<ConnectionHandle> handles = {{3, {100, 100}}};
    EXPECT_TRUE(hit_handle(handles, {110, 100}));
    EXPECT_FALSE(hit_handle(handles, {110.01, 100}));

    // Coinciding points: the arrow points right.
    const Curve dot = {geom::Point{5, 5}, geom::Point{5, 5}, geom::Point{5, 5}, geom::Point{5, 5}};
    const auto tri = arrowhead(dot);
    EXPECT_EQ(tri[0], (geom::Point{5, 5}));
    EXPECT_EQ(tri[1], (geom::Point{-3, 9.5}));
    EXPECT_EQ(tri[2], (geom::Point{-3, 0.5}));

    const Curve preview = drag_preview_curve({100, 0}, {110, 50});
    EXPECT_EQ(preview[1], (geom::Point{130, 0}));
    EXPECT_EQ(drag_preview_curve({100, 0}, {0, 0})[1], (geom::Point{50, 0}));
}

// The box test before the distance never changes an answer: random curves and pointers around them.
TEST(ProtoCanvas, AHitIsTheDistanceTestWhateverTheBox) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(-50, 50);
    for (int i = 0; i < 2000; ++i) {
        const Curve c{geom::Point{at(random), at(random)}, geom::Point{at(random), at(random)},
                      geom::Point{at(random), at(random)}, geom::Point{at(random), at(random)}};
        const geom::Point p{at(random) * 1.2, at(random) * 1.2};
        EXPECT_EQ(curve_hit(c, p), bezier_distance(c, p) < kConnectionArrowHit) << i;
    }
}

// The drawn curve takes as few straight pieces as keep it within a quarter point of the true curve, and
// never more than 24 (where the bound would want more, the curve is drawn in 24 as it always was).
TEST(ProtoCanvas, TheDrawnCurveKeepsWithinAQuarterPoint) {
    struct Case {
        const char* what;
        Curve curve;
        std::size_t points;
    };
    const Case cases[] = {
        {"an S between neighbours", {geom::Point{40, 20}, {80, 20}, {64, 70}, {104, 70}}, 17},
        {"evenly spaced on a line", {geom::Point{0, 10}, {100, 10}, {200, 10}, {300, 10}}, 2},
        {"a long sweep", {geom::Point{0, 0}, {3000, 0}, {-1000, 2000}, {2000, 2000}}, 25},
        {"one point", {geom::Point{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 2},
    };
    for (const Case& c : cases) {
        ui_support::RecordingPainter painter;
        const std::vector<ConnectionArrow> arrows = {{c.curve, 9, 0}};
        paint_proto_connections(painter, arrows, {}, std::nullopt, std::nullopt, false,
                                ui_support::Colour{0, 135, 95, 255});
        ASSERT_FALSE(painter.shapes().empty()) << c.what;
        const std::vector<ui_support::Point>& pts = painter.shapes()[0].points;
        ASSERT_EQ(pts.size(), c.points) << c.what;
        EXPECT_EQ(pts.front(),
                  (ui_support::Point{static_cast<float>(c.curve[0].x), static_cast<float>(c.curve[0].y)}))
            << c.what;
        EXPECT_EQ(pts.back(),
                  (ui_support::Point{static_cast<float>(c.curve[3].x), static_cast<float>(c.curve[3].y)}))
            << c.what;
        if (c.points == 25) continue;
        // Every point along every piece lies within 0.25 of the curve (finely sampled).
        std::vector<geom::Point> fine;
        for (int i = 0; i <= 4000; ++i) {
            const double t = i / 4000.0, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
            fine.push_back({a * c.curve[0].x + b * c.curve[1].x + d * c.curve[2].x + e * c.curve[3].x,
                            a * c.curve[0].y + b * c.curve[1].y + d * c.curve[2].y + e * c.curve[3].y});
        }
        double worst = 0;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k)
            for (int j = 0; j <= 16; ++j) {
                const double s = j / 16.0;
                const geom::Point q{pts[k].x + s * (pts[k + 1].x - pts[k].x),
                                    pts[k].y + s * (pts[k + 1].y - pts[k].y)};
                double best = 1e9;
                for (const geom::Point& f : fine)
                    best = std::min(best, std::hypot(f.x - q.x, f.y - q.y));
                worst = std::max(worst, best);
            }
        EXPECT_LE(worst, 0.25) << c.what;
    }
}

TEST(ProtoCanvas, HandlesForTheFirst32) {
    PanelInputBuilder b;
    std::vector<NodeId> sel = {b.page()};
    for (int i = 0; i < 40; ++i)
        sel.push_back(b.add(model::Rectangle{}, "R", i * 20.0, 0, 10, 10));
    const PanelInput in = b.select(sel).build();
    const std::vector<ConnectionHandle> h = connection_handles(*in.document, in.tab.selection, identity());
    ASSERT_EQ(h.size(), 31u);  // the page is one of the 32 and gets none
    EXPECT_EQ(h[0].layer, sel[1]);
    EXPECT_EQ(h[0].at, (geom::Point{21, 5}));
}

TEST(ProtoCanvas, DropTargetsAndTheirCommands) {
    Canvas c;
    const PanelInput in = c.b.build();
    const model::Document& d = *in.document;
    const CanvasMapping m = identity();
    EXPECT_EQ(proto_drop_target(d, in.tab.page, m, {700, 200}), c.bf);
    EXPECT_EQ(proto_drop_target(d, in.tab.page, m, {1100, 100}), c.in_section);
    EXPECT_EQ(proto_drop_target(d, in.tab.page, m, {1400, 400}), c.section);
    EXPECT_EQ(proto_drop_target(d, in.tab.page, m, {-1000, -1000}), std::nullopt);
    EXPECT_EQ(proto_drop_target(d, in.tab.page, m, {300, 200}), std::nullopt);  // right edge is outside

    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, c.button, {200, 200}), std::nullopt);  // own frame
    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, c.button, {-1000, 0}), std::nullopt);
    const std::optional<Command> to_b = connection_drop_command(d, in.tab.page, m, c.button, {700, 200});
    ASSERT_TRUE(to_b);
    json::Json p = json::Json::object();
    p["ids"] = json::Json::array({json::json_uint(c.button)});
    p["dest"] = json::json_uint(c.bf);
    EXPECT_EQ(*to_b, (Command{"proto.interaction.add", p}));
    const auto to_section = connection_drop_command(d, in.tab.page, m, c.button, {1400, 400});
    ASSERT_TRUE(to_section);
    engine::Session s = testing::session_for(in);
    const std::vector<UiStep> steps = {*to_b, *to_section, select_source_command(c.button)};
    for (const auto& r : testing::replay_steps(s, steps))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

// Two states of one component (the first covered on screen by the other's size label, which takes no
// pointer): a link dropped on the other variant changes the one into it, from the variant or a layer in it.
TEST(ProtoCanvas, ADropOnAnotherVariantChangesToIt) {
    PanelInputBuilder b;
    const NodeId set = b.add(model::ComponentSet{}, "State", 0, 0, 84, 104);
    const NodeId on = b.add(model::Component{}, "State=On", 20, 20, 44, 24, set);
    const NodeId off = b.add(model::Component{}, "State=Off", 20, 60, 44, 24, set);
    const NodeId knob = b.add(model::Rectangle{}, "Knob", 2, 2, 20, 20, on);
    const PanelInput in = b.build();
    const model::Document& d = *in.document;
    const CanvasMapping m = identity();
    const auto change_to = [&](NodeId source, NodeId dest) {
        json::Json p = json::Json::object();
        p["ids"] = json::Json::array({json::json_uint(source)});
        p["action"] = json::Json{{"type", "changeTo"}, {"dest", json::json_uint(dest)}};
        return Command{"proto.interaction.add", p};
    };
    EXPECT_EQ(variant_drop_target(d, m, on, {40, 70}), off);
    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, on, {40, 70}), change_to(on, off));
    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, knob, {40, 70}), change_to(knob, off));
    // Its own variant, and the set's empty room, are its own frame.
    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, on, {40, 30}), std::nullopt);
    EXPECT_EQ(connection_drop_command(d, in.tab.page, m, on, {5, 100}), std::nullopt);
    // A layer outside any set has no variant to change to.
    EXPECT_EQ(variant_drop_target(d, m, set, {40, 70}), std::nullopt);
    engine::Session s = testing::session_for(in);
    for (const auto& r :
         testing::replay_steps(s, std::vector<UiStep>{change_to(on, off), change_to(knob, off)}))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

// The first link on a page that has no flow makes the frame it starts from the page's first flow, in the
// same undo step; later links leave the flows alone.
TEST(ProtoCanvas, TheFirstLinkOnAPageMakesItsFlowStartingPoint) {
    Canvas c;
    AppState app = app_state_new(testing::session_for(c.b.build()), PlatformServices{});
    const auto doc = [&]() -> const model::Document& {
        return *(*engine::current_tab(app.session))->document;
    };
    const auto flows = [&] { return *page_flows(doc(), *doc().current_page); };
    const NodeId page = *doc().current_page;
    const auto link = [&](NodeId source, geom::Point to) {
        auto drop = connection_drop_command(doc(), page, identity(), source, to);
        EXPECT_TRUE(drop);
        const Command add = with_first_flow(doc(), page, source, std::move(*drop));
        return run_ui_command(app, add.id, add.params);
    };
    const auto first = link(c.button, {700, 200});
    ASSERT_TRUE(first) << (app.last_error ? *app.last_error : "");
    EXPECT_EQ(added_interaction_index(*first), 0u);
    ASSERT_EQ(flows().size(), 1u);
    EXPECT_EQ(flows()[0].start, c.a);
    EXPECT_EQ(flows()[0].name, "Flow 1");
    ASSERT_TRUE(run_ui_command(app, "edit.undo", json::Json::object()));
    EXPECT_TRUE(flows().empty());
    EXPECT_TRUE(doc().nodes.find(c.button)->interactions.empty()) << "one step: the link went too";

    ASSERT_TRUE(link(c.button, {700, 200}));
    ASSERT_TRUE(link(c.bf, {200, 200}));
    EXPECT_EQ(flows().size(), 1u) << "only the first link makes a flow";
}

// A component sheet is no screen: a first link made in a variant of a set, or in a top-level component,
// makes no flow, and the next link from a screen still does.
TEST(ProtoCanvas, AFirstLinkInsideAComponentStartsNoFlow) {
    PanelInputBuilder b{"Canvas"};
    const NodeId set = b.add(model::ComponentSet{}, "Toggle", 0, 0, 300, 100);
    const NodeId on = b.add(model::Component{}, "State=On", 10, 10, 100, 60, set);
    const NodeId off = b.add(model::Component{}, "State=Off", 150, 10, 100, 60, set);
    const NodeId lone = b.add(model::Component{}, "Badge", 0, 400, 100, 60);
    const NodeId screen = b.add(model::Frame{}, "Settings", 600, 0, 300, 500);
    const NodeId row = b.add(model::Rectangle{}, "Row", 10, 10, 100, 20, screen);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    const auto doc = [&]() -> const model::Document& {
        return *(*engine::current_tab(app.session))->document;
    };
    const NodeId page = *doc().current_page;
    const auto link_from = [&](NodeId source) {
        return with_first_flow(doc(), page, source, Command{"proto.interaction.add", json::Json::object()})
            .id;
    };
    EXPECT_EQ(link_from(on), "proto.interaction.add");
    EXPECT_EQ(link_from(lone), "proto.interaction.add");
    EXPECT_EQ(link_from(row), "command.batch");
    (void)off;
}

TEST(ProtoCanvas, TheEmphasisedInteractionLeadsToTheLastBranchFirst) {
    model::Interaction it;
    model::Conditional c;
    c.blocks.push_back({std::nullopt, {model::Action{model::Navigate{1}}}});
    c.blocks.push_back({std::nullopt, {model::Action{model::Navigate{2}}}});
    it.actions = {model::Action{model::Back{}}, model::Action{c}, model::Action{model::Navigate{3}}};
    EXPECT_EQ(first_destination(it), 2u);
    it.actions = {model::Action{model::OpenUrl{}}};
    EXPECT_EQ(first_destination(it), std::nullopt);
}

geom::Point curve_at(const Curve& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// The canvas's pointer stage on a session: a press on an arrow selects its source through the engine and
// opens the editor on that interaction; a press on empty canvas closes it.
TEST(ProtoCanvas, APressOnAnArrowSelectsItsSourceAndOpensItsInteraction) {
    Canvas c;
    c.b.node(c.button).interactions = {navigate(c.bf), navigate(c.left)};
    AppState app = app_state_new(testing::session_for(c.b.select({}).build()), PlatformServices{});
    app.right_tab = RightTab::prototype;
    ui_support::WidgetMemory memory;
    const CanvasRect canvas{0, 0, 1600, 1000};
    const engine::DocumentTab& tab = **engine::current_tab(app.session);
    const std::vector<ConnectionArrow> arrows =
        proto_connection_arrows(*tab.document, c.b.page(), canvas_mapping(app, canvas));
    ASSERT_EQ(arrows.size(), 2u);
    const ConnectionArrow& to_left = arrows[0].index == 1 ? arrows[0] : arrows[1];
    ASSERT_EQ(to_left.index, 1u);
    const auto press = [&](geom::Point at) {
        CanvasFrameInput in;
        in.pointer.x = static_cast<float>(at.x);
        in.pointer.y = static_cast<float>(at.y);
        in.pointer.primary_down = true;
        in.primary_pressed = true;
        in.memory = &memory;
        return proto_canvas_input(app, in, canvas);
    };
    const std::size_t journal = app.session.journal.size();
    EXPECT_TRUE(press(curve_at(to_left.curve, 0.5)));
    ASSERT_EQ(app.session.journal.size(), journal + 1);
    EXPECT_EQ(app.session.journal.back().command, "select.set");
    EXPECT_EQ(tab.selection, std::vector<NodeId>{c.button});
    EXPECT_EQ(proto_editor_target(memory), (ProtoEditorTarget{c.button, 1}));

    // Empty canvas far from both arrows: nothing taken, nothing sent, the editor closes.
    EXPECT_FALSE(press({1500, 900}));
    EXPECT_EQ(app.session.journal.size(), journal + 1);
    EXPECT_FALSE(proto_editor_target(memory));
}

}  // namespace
}  // namespace brendosta::ui
