// The vector point section and the scale panel: the values they show for an edit session or a
// selection, the commands their fields and menus send (replayed on the engine), and the width point
// knobs of the canvas.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/vector/vector_edit.h"
#include "json/text_reader.h"
#include "model/tree.h"
#include "model/vector_network.h"
#include "ui/canvas/vector_canvas.h"
#include "ui/panels/properties/point_edits.h"
#include "ui/panels/vector/scale_panel.h"
#include "ui/panels/vector/scale_panel_draw.h"
#include "ui/panels/vector/vector_point_section_draw.h"
#include "ui/panels/vector/vector_points.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using model::NodeId;
using testing::JsonEq;
using testing::PanelInputBuilder;
using ui_support::PaintShape;

// Dereferences the result unchecked, so pass only text that is valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

model::VectorNetwork network(std::vector<geom::Point> points, bool closed = false) {
    return model::vector_network_from_points(points, closed);
}

// An app editing a vector layer; the commands it ran are the engine journal's entries from `mark()`.
struct VectorRig {
    // A placeholder session, since the real one depends on the builder; the constructor body
    // replaces it.
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{300, 900};
    NodeId layer = 0;
    std::size_t journal_start = 0;

    explicit VectorRig(PanelInputBuilder& b, NodeId vector) : layer(vector) {
        app = app_state_new(testing::session_for(b.select({vector}).build()), PlatformServices{});
        // The section under test reads the engine's edit state, which exists only once this
        // command has opened a session on the layer.
        EXPECT_TRUE(engine::execute_command(app.session, "vector.edit.begin",
                                            json::Json{{"id", json::json_uint(vector)}}));
        // Taken after the begin command, so commands() lists what the test itself caused and a
        // test can expect it to be empty at first.
        journal_start = app.session.journal.size();
    }
    // Dereferences the tab and its edit session unchecked, so it is usable only while editing is
    // open. Tests write selections and tools straight into the returned state, which leaves no
    // journal entry.
    engine::VectorEditState& state() { return *(*engine::current_tab(app.session))->vector_edit; }
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    // Returns the whole undo stack, including steps from before the test's own edits; compare its
    // size with one taken earlier.
    std::vector<std::string> undo_labels() {
        std::vector<std::string> out;
        for (const auto& e : (*engine::current_tab(app.session))->history.undo)
            out.push_back(e.label);
        return out;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { vector_point_section(app, ui, doc(), state()); });
    }
    // Matches the complete painted text, so "5" does not find "50". The pointers refer to the
    // painter's recorded shapes and should be used before another frame is drawn.
    std::vector<const PaintShape*> texts(std::string_view text) const {
        std::vector<const PaintShape*> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    bool shows(std::string_view text) const { return !texts(text).empty(); }
    // Finds its target in what was last painted, so a frame must have been drawn first. `nth`
    // picks among equal texts in paint order, which is how a menu entry is told from the field
    // showing the same words. A failed ASSERT leaves this helper but not the calling test.
    void click_on(std::string_view text, std::size_t nth = 0) {
        const auto found = texts(text);
        ASSERT_GT(found.size(), nth) << text;
        const ui_support::Rect r = found[nth]->rect;
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        // Lets the click take effect and any menu it opens be painted before the next lookup by
        // text.
        frames(3);
    }
};

TEST(VectorPointParams, EachBuilderShapesItsValue) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        json::Json got;
        const char* want;
    };
    // Positions are typed in percent and sent as a fraction, so 25 becomes 0.25. Negative widths,
    // heights and radii become 0 while x keeps its sign. An infinite width is sent as null, but a
    // NaN height comes out as 0.
    const Case cases[] = {
        {width_point_position_params(2, 25), R"({"index":2,"t":0.25})"},
        {width_point_position_params(2, 150), R"({"index":2,"t":1.5})"},  // not clamped
        {width_point_width_params(1, -3), R"({"index":1,"width":0.0})"},
        {width_point_side_params(1, true, 2.5), R"({"index":1,"side":"right","width":2.5})"},
        {width_point_width_params(1, inf), R"({"index":1,"width":null})"},
        {point_width_params(-3), R"({"width":0.0})"},
        {point_height_params(std::nan("")), R"({"height":0.0})"},
        {point_radius_params(-4), R"({"radius":0.0})"},
        {point_x_params(-4), R"({"x":-4.0})"},
        {point_y_params(0), R"({"y":0.0})"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(c.got, JsonEq(parse(c.want))) << c.want;
}

TEST(VectorPointModel, WidthToolShowsTheSelectedWidthPointOrTheHint) {
    PanelInputBuilder b;
    const NodeId v = b.add(model::Vector{network({{0, 0}, {100, 0}})}, "V");
    b.node(v).stroke->weight = 4;
    // The profile holds position, width as a multiple of the stroke weight, and a shift between
    // the sides. For the first point 1.5 splits into 1.5 × (1 − 0.5) = 0.75 and 1.5 × (1 + 0.5) =
    // 2.25; times half the weight of 4, those are the sides 1.5 and 4.5 expected below.
    b.node(v).stroke->width_profile = model::WidthProfile{{{0.5, 1.5, 0.5}, {0.8, 2, 0.25}}};
    const model::Document& doc = b.document();
    engine::VectorEditState st;
    st.layer = v;
    st.tool = engine::VectorTool::width;

    // With the width tool on but no point chosen, the model still exists and carries the hint in
    // place of values.
    auto m = vector_point_model(&doc, st);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, "Width point");
    EXPECT_EQ(m->hint, "Drag the stroke to add a width point");
    EXPECT_FALSE(m->width_point);

    st.width_point = 0;
    m = vector_point_model(&doc, st);
    ASSERT_TRUE(m && m->width_point);
    EXPECT_TRUE(m->hint.empty());
    EXPECT_EQ(width_point_shown_position(*m->width_point), 50);
    EXPECT_EQ(width_point_shown_width(*m->width_point), 6);  // 1.5 × weight 4
    EXPECT_EQ(width_point_shown_side(*m->width_point, false), 1.5);
    EXPECT_EQ(width_point_shown_side(*m->width_point, true), 4.5);

    // For the second point the sides are 2 × (1 − 0.25) = 1.5 and 2 × (1 + 0.25) = 2.5, read here
    // without the weight.
    st.width_point = 1;
    m = vector_point_model(&doc, st);
    ASSERT_TRUE(m && m->width_point);
    EXPECT_EQ(m->width_point->left, 1.5);  // before the weight
    EXPECT_EQ(m->width_point->right, 2.5);

    st.width_point = 7;  // past the profile
    // A stale index must give a model without a width point, not a read beyond the two stored
    // ones. The model itself is still returned, which is why it can be dereferenced here.
    EXPECT_FALSE(vector_point_model(&doc, st)->width_point);
}

TEST(VectorPointModel, SharedValuesOfTheSelectedPoints) {
    PanelInputBuilder b;
    // The frame sits away from the page origin so that page coordinates, such as 210 and 305,
    // could not pass for the parent's.
    const NodeId frame = b.add(model::Frame{}, "F", 200, 300, 400, 400);
    // Vertices (0, 15) and (20, 0) of a layer at (10, 5) in the frame: (10, 20) and (30, 5) there.
    const NodeId v = b.add(model::Vector{network({{0, 15}, {20, 0}, {40, 40}})}, "V", 10, 5, 40, 40, frame);
    // A reference into the builder's document, so the changes made to it further down are seen by
    // the next model built from `doc`.
    auto& net = std::get<model::Vector>(b.node(v).kind).network;
    net.vertices[0].radius = 2;
    net.vertices[1].radius = 4;
    net.vertices[0].cap = model::StrokeCap::round;
    const NodeId rect = b.add(model::Rectangle{}, "R");
    const model::Document& doc = b.document();
    engine::VectorEditState st;
    st.layer = v;

    st.selected_vertices = {0, 1};
    auto m = vector_point_model(&doc, st);
    ASSERT_TRUE(m && m->points);
    EXPECT_EQ(m->title, "Points");
    // The position is the top left of the points together: x 10 comes from the first vertex and y
    // 5 from the second, so neither vertex lies there.
    ASSERT_TRUE(m->points->position);
    EXPECT_EQ((*m->points->position)[0], 10);
    EXPECT_EQ((*m->points->position)[1], 5);
    EXPECT_TRUE(m->points->dimensions);
    EXPECT_FALSE(m->points->radius);        // 2 and 4
    EXPECT_EQ(m->points->cap, kMixedCode);  // round and the layer's
    EXPECT_EQ(m->points->join, kSameAsLayer);
    EXPECT_EQ(cap_field_key(m->points->cap), "Mixed");
    // Mirroring shows "Mixed" only while the points differ.
    net.vertices[0].mirror = model::VertexMirroring::angle;
    net.vertices[1].mirror = model::VertexMirroring::none;
    EXPECT_EQ(mirroring_field_key(vector_point_model(&doc, st)->points->mirroring), "Mixed");
    net.vertices[1].mirror = model::VertexMirroring::angle;
    EXPECT_EQ(mirroring_field_key(vector_point_model(&doc, st)->points->mirroring), "Mirror angle");

    // One point has no extent, so dimensions are absent. Its radius was never set and reads as 0,
    // a real shared value and not the empty result that mixed radii give.
    st.selected_vertices = {2};
    m = vector_point_model(&doc, st);
    EXPECT_EQ(m->title, "Point");
    EXPECT_FALSE(m->points->dimensions);
    EXPECT_EQ(m->points->radius, 0.0);
    EXPECT_EQ(cap_field_key(m->points->cap), "Same as layer");

    // A segment alone counts both of its ends.
    st.selected_vertices = {};
    // Segment 1 joins vertices 1 and 2, and those are the points the model must list although no
    // vertex is selected.
    st.selected_segments = {1};
    m = vector_point_model(&doc, st);
    EXPECT_EQ(m->title, "Points");
    EXPECT_EQ(m->points->points, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(m->points->dimensions);

    // An empty selection still gives a model, now with a hint; no model at all is reserved for a
    // layer that is not a vector, as checked next.
    st.selected_segments = {};
    m = vector_point_model(&doc, st);
    EXPECT_EQ(m->hint, "Select points to edit their position, radius and mirroring");

    st.layer = rect;  // not a vector network
    EXPECT_FALSE(vector_point_model(&doc, st));
}

TEST(VectorPointMenus, CapJoinAndMirroringParameters) {
    // An absent cap and the cap `none` are different requests: null hands the point back to the
    // layer's cap, while "none" is a cap of its own.
    EXPECT_THAT(point_cap_params(std::nullopt), JsonEq(parse(R"({"cap":null})")));
    EXPECT_THAT(point_cap_params(model::StrokeCap::none), JsonEq(parse(R"({"cap":"none"})")));
    EXPECT_THAT(point_cap_params(model::StrokeCap::circleFilled), JsonEq(parse(R"({"cap":"circleFilled"})")));
    EXPECT_THAT(point_cap_params(model::StrokeCap::diamondFilled),
                JsonEq(parse(R"({"cap":"diamondFilled"})")));
    EXPECT_THAT(point_join_params(std::nullopt), JsonEq(parse(R"({"join":null})")));
    EXPECT_THAT(mirroring_params(model::VertexMirroring::angle), JsonEq(parse(R"({"mode":"angle"})")));
    EXPECT_EQ(mirroring_field_key(1), "Mirror angle");
    EXPECT_EQ(mirroring_field_key(kMixedCode), "Mixed");
    // The row is as wide as the larger of the field and the label plus 96: 100 + 96 = 196 beats
    // 40, but 300 beats 196.
    EXPECT_EQ(cap_menu_row_width(40, 100), 196);
    EXPECT_EQ(cap_menu_row_width(300, 100), 300);
}

TEST(VectorPointSection, MixedRadiusTakesAnAdditionAsAValueAndDropsAProduct) {
    PanelInputBuilder b;
    const NodeId v = b.add(model::Vector{network({{0, 0}, {50, 0}, {50, 50}})}, "V");
    auto& net = std::get<model::Vector>(b.node(v).kind).network;
    net.vertices[0].radius = 2;
    net.vertices[1].radius = 4;
    VectorRig rig(b, v);
    rig.state().selected_vertices = {0, 1};
    // Points with radii 2 and 4 share no value to multiply, so nothing is sent and the journal
    // stays empty.
    apply_point_edit(rig.app, PointField::corner_radius, {}, FieldRelative{EntryOperation::multiply, 2});
    EXPECT_TRUE(rig.commands().empty());
    // An addition on mixed radii is taken as the value itself: both points end at 3, not at 5 and
    // 7.
    apply_point_edit(rig.app, PointField::corner_radius, {}, FieldRelative{EntryOperation::add, 3});
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].first, "vector.edit.cornerRadius");
    EXPECT_THAT(rig.commands()[0].second, JsonEq(parse(R"({"radius":3.0})")));
    const auto& after = std::get<model::Vector>(model::node_by_id(rig.doc(), v)->kind).network;
    EXPECT_EQ(after.vertices[0].radius, 3);
    EXPECT_EQ(after.vertices[1].radius, 3);
}

TEST(VectorPointSection, TypedXMovesPointsInTheParentsCoordinates) {
    PanelInputBuilder b;
    const NodeId frame = b.add(model::Frame{}, "F", 200, 300, 400, 400);
    // In the frame's coordinates the vertices lie at (10, 20) and (30, 5), so the fields show 10
    // and 5. The frame's own offset must not appear in them.
    const NodeId v = b.add(model::Vector{network({{0, 15}, {20, 0}})}, "V", 10, 5, 20, 15, frame);
    VectorRig rig(b, v);
    rig.state().selected_vertices = {0, 1};
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Points"));
    EXPECT_TRUE(rig.shows("10"));
    EXPECT_TRUE(rig.shows("5"));
    EXPECT_FALSE(rig.shows("Mixed"));
    rig.click_on("10");
    // Typing after the click replaces the shown text: the command below carries 0, where an
    // insertion into "10" would have given another number.
    rig.h.type("0");
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].first, "vector.edit.position");
    EXPECT_THAT(rig.commands()[0].second, JsonEq(parse(R"({"x":0.0})")));
    // Only x was sent, so the top left moves from 10 to 0 while y stays at 5. This checks the
    // geometry and not just the parameters.
    const auto tl = engine::selected_points_top_left(rig.doc(), rig.state());
    ASSERT_TRUE(tl);
    EXPECT_NEAR(tl->x, 0, 1e-9);
    EXPECT_NEAR(tl->y, 5, 1e-9);
}

TEST(VectorPointSection, MenusSendTheEnginesNamesAndTheCapMenuLeavesRoomForItsGlyphs) {
    PanelInputBuilder b;
    const NodeId v = b.add(model::Vector{network({{0, 0}, {50, 0}, {50, 50}})}, "V");
    VectorRig rig(b, v);
    rig.state().selected_vertices = {0, 1};
    rig.frames(2);
    ASSERT_EQ(rig.texts("Same as layer").size(), 2u);  // end point and join

    float menu = 0, widest = 0;
    // Text can only be measured through a Ui, so the menu width is taken inside a frame of its
    // own. That frame paints no section.
    rig.h.frame([&](ui_support::Ui& ui) {
        menu = stroke_cap_menu_width(ui, 40);
        for (std::string_view l : kPointCapLabels)
            widest = std::max(widest, ui.text_width(tr(l), 11.5f));
    });
    // Even the widest label must leave 96 units beside it for the glyphs, whatever the field's own
    // width of 40.
    EXPECT_GE(menu, widest + 96);
    // Paints the section again, because the measuring frame left no fields for click_on to find.
    rig.frames();

    // Cap and join both read "Same as layer" at this point; the cap field is painted first, so
    // index 0 opens its menu.
    rig.click_on("Same as layer", 0);
    ASSERT_TRUE(rig.shows("Diamond"));
    // The label and the engine's name differ: "Circle" is sent as `circleFilled`.
    rig.click_on("Circle");
    EXPECT_TRUE(rig.shows("Circle"));  // the field, once both points carry it

    // The cap field now reads "Circle", so the first match has become the join field. With its
    // menu open the same words appear in the field and in the entry, and the entry is painted
    // last.
    rig.click_on("Same as layer");                                         // the join field
    rig.click_on("Same as layer", rig.texts("Same as layer").size() - 1);  // the menu's entry

    // The label is read from the model and translated as the section does, so the click finds the
    // field whatever mirroring the points start with.
    const std::string mirroring(
        tr(mirroring_field_key(vector_point_model(&rig.doc(), rig.state())->points->mirroring)));
    rig.click_on(mirroring);
    rig.click_on("Mirror angle", rig.texts("Mirror angle").size() - 1);

    const auto cmds = rig.commands();
    // Choosing the join entry that was already current still sends its command, hence three and
    // not two.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].first, "vector.edit.strokeCap");
    EXPECT_THAT(cmds[0].second, JsonEq(parse(R"({"cap":"circleFilled"})")));
    EXPECT_EQ(cmds[1].first, "vector.edit.strokeJoin");
    EXPECT_THAT(cmds[1].second, JsonEq(parse(R"({"join":null})")));
    EXPECT_EQ(cmds[2].first, "vector.edit.mirroring");
    EXPECT_THAT(cmds[2].second, JsonEq(parse(R"({"mode":"angle"})")));
    EXPECT_TRUE(rig.shows("Mirror angle"));
}

TEST(VectorPointSection, ARadiusDragIsOneEditPointsStep) {
    PanelInputBuilder b;
    const NodeId v = b.add(model::Vector{network({{0, 0}, {50, 0}, {50, 50}})}, "V");
    VectorRig rig(b, v);
    rig.state().selected_vertices = {1};
    const std::size_t before = rig.undo_labels().size();
    // These are frames of a drag in progress; the call after the loop sets the last flag, which
    // ends it.
    for (double r : {2.0, 5.0, 8.0})
        apply_point_edit(rig.app, PointField::corner_radius, {}, FieldSet{r, true, false});
    apply_point_edit(rig.app, PointField::corner_radius, {}, FieldSet{10, true, true});
    // The journal records each frame, while the undo stack gains one step. Were the gesture left
    // open or begun anew for each frame, that second count would differ.
    EXPECT_EQ(rig.commands().size(), 4u);
    ASSERT_EQ(rig.undo_labels().size(), before + 1);
    EXPECT_EQ(rig.undo_labels().back(), "Edit points");
}

// What a width point field sends, replayed: the engine's point then shows the typed value again.
TEST(VectorPointSection, WidthPointFieldsRoundTripThroughTheEngine) {
    // `shown` is a plain function pointer, so the lambdas in the table must not capture anything;
    // the side is written into each of them.
    struct Case {
        PointField field;
        bool right = false;
        double typed;
        const char* params;
        double (*shown)(const WidthPointValues&);
    };
    // The point starts at 50 percent, width 6, left 1.5 and right 4.5. Each typed value differs
    // from its start, so a command without effect would fail the last check.
    const Case cases[] = {
        {PointField::width_point_position, false, 25, R"({"index":0,"t":0.25})", &width_point_shown_position},
        {PointField::width_point_width, false, 8, R"({"index":0,"width":8.0})", &width_point_shown_width},
        {PointField::side_width, false, 1, R"({"index":0,"side":"left","width":1.0})",
         [](const WidthPointValues& w) { return width_point_shown_side(w, false); }},
        {PointField::side_width, true, 3, R"({"index":0,"side":"right","width":3.0})",
         [](const WidthPointValues& w) { return width_point_shown_side(w, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // A new document and session for each case, so one edit cannot shift the starting values
        // of the next.
        PanelInputBuilder b;
        const NodeId v = b.add(model::Vector{network({{0, 0}, {100, 0}})}, "V");
        b.node(v).stroke->weight = 4;
        b.node(v).stroke->width_profile = model::WidthProfile{{{0.5, 1.5, 0.5}}};
        VectorRig rig(b, v);
        rig.state().tool = engine::VectorTool::width;
        rig.state().width_point = 0;
        apply_point_edit(rig.app, c.field, {0, c.right}, FieldSet{c.typed, false, false});
        const auto cmds = rig.commands();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].first, "vector.edit.widthPoint");
        EXPECT_THAT(cmds[0].second, JsonEq(parse(c.params)));
        // Rebuilt from the engine's document after the command, so the value has gone from shown
        // units to stored multiples and back, which is why a small tolerance is allowed.
        const auto m = vector_point_model(&rig.doc(), rig.state());
        ASSERT_TRUE(m && m->width_point);
        EXPECT_NEAR(c.shown(*m->width_point), c.typed, 1e-9);
    }
}

// ---- Scale

TEST(ScalePanel, ParametersAboutTheAnchorWithTheFactorClamped) {
    const std::vector<NodeId> ids = {4, 9};
    // The box does not start at the origin, so the centre is 10 + 100 / 2 = 60 and 20 + 50 / 2 =
    // 45; leaving out the offset would give 50 and 25.
    const geom::Rect box{10, 20, 110, 70};
    auto p = scale_command_params(ids, box, 1, 1, 2);
    ASSERT_TRUE(p);
    EXPECT_THAT(*p, JsonEq(parse(R"({"ids":[4,9],"factor":2.0,"cx":60.0,"cy":45.0})")));
    EXPECT_THAT((*scale_command_params(ids, box, 2, 2, 3))["cx"], JsonEq(json::json_f64(110)));
    EXPECT_THAT((*scale_command_params(ids, box, 2, 2, 3))["cy"], JsonEq(json::json_f64(70)));
    // Factors outside 0.01 to 100 are limited, not refused.
    EXPECT_THAT((*scale_command_params(ids, box, 0, 0, 0.001))["factor"], JsonEq(json::json_f64(0.01)));
    EXPECT_THAT((*scale_command_params(ids, box, 0, 0, 500))["factor"], JsonEq(json::json_f64(100)));
    // These are refused outright: 1 would change nothing, and the others are not positive finite
    // factors. NaN must be caught before the clamp, which would not remove it.
    for (double f : {1.0, 0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(scale_command_params(ids, box, 1, 1, f)) << f;
    EXPECT_EQ(scale_anchor_name(2, 2), "br");
    // Column 9 is read as 2, so the index is 1 × 3 + 2 = 5, the right-hand middle.
    EXPECT_EQ(scale_anchor_name(9, 1), "r");
}

TEST(ScalePanel, SizeFieldsAskForTheRatioToTheUnroundedSize) {
    // The flags after the value say whether it came from a drag and whether that drag has
    // finished; the same 300 against 200 gives the three phases below.
    const auto typed = scale_size_request(FieldSet{300, false, false}, 200);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->factor, 1.5);
    EXPECT_EQ(typed->phase, ScalePhase::once);
    EXPECT_EQ(scale_size_request(FieldSet{300, true, false}, 200)->phase, ScalePhase::drag);
    EXPECT_EQ(scale_size_request(FieldSet{300, true, true}, 200)->phase, ScalePhase::drag_end);
    EXPECT_FALSE(scale_size_request(FieldSet{300, false, false}, 0));  // a vertical line ignores W
    EXPECT_FALSE(scale_size_request(FieldNone{}, 200));
    // Entering the exact current size gives a factor of exactly 1, which scale_command_params then
    // turns into no command.
    EXPECT_EQ(scale_size_request(FieldSet{100.456, false, false}, 100.456)->factor, 1);
    // The factor field asks only when a scrub ends.
    EXPECT_FALSE(scale_factor_request(FieldSet{1.3, true, false}));
    EXPECT_EQ(scale_factor_request(FieldSet{1.3, true, true})->factor, 1.3);
}

// An app with the scale tool active on a fixed selection. It draws only the scale panel, and
// commands() starts from the journal's length after setup.
struct ScaleRig {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{300, 600};
    std::vector<NodeId> ids;
    std::size_t journal_start = 0;
    explicit ScaleRig(PanelInputBuilder& b, std::vector<NodeId> selection) : ids(selection) {
        app = app_state_new(testing::session_for(b.select(selection).tool(engine::Tool::scale).build()),
                            PlatformServices{});
        journal_start = app.session.journal.size();
    }
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    // The document is fetched for each frame, so the panel shows sizes changed by a command that
    // ran in the frame before.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { scale_panel(app, ui, doc(), ids); });
    }
    // Returns the first shape with exactly this text, or null when it was not painted. The shape
    // belongs to the painter, so read its rectangle before drawing again.
    const PaintShape* text(std::string_view t) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    }
};

TEST(ScalePanel, TypedWidthScalesAboutTheCentreAndTheFactorFieldStaysAtOne) {
    PanelInputBuilder b;
    // A width with three decimals separates the stored size from the shown 100.46. Dividing the
    // typed 200.912 by the shown value would give about 1.9999 and not the 2.0 expected below.
    const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 100.456, 50);
    ScaleRig rig(b, {r});
    rig.frames(2);
    ASSERT_TRUE(rig.text("100.46"));
    ASSERT_TRUE(rig.text("1x"));
    const auto* w = rig.text("100.46");
    rig.h.click((w->rect.x0 + w->rect.x1) / 2, (w->rect.y0 + w->rect.y1) / 2);
    rig.frames(2);
    rig.h.type("200.912");
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "transform.scale");
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(R"({{"ids":[{}],"factor":2.0,"cx":50.228,"cy":25.0}})", r))));
    EXPECT_TRUE(rig.text("200.91"));
    // The factor field returns to 1 because the scale is already part of the new width.
    EXPECT_TRUE(rig.text("1x"));
}

TEST(ScalePanel, AnAnchorDotRunsTheCommandEvenWhenCurrent) {
    PanelInputBuilder b;
    const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 100, 50);
    ScaleRig rig(b, {r});
    rig.frames(2);
    // The selected dot is the 7 × 7 square in the accent.
    const PaintShape* dot = nullptr;
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->rect.x1 - s->rect.x0 == 7) dot = s;
    ASSERT_TRUE(dot);
    const float cx = (dot->rect.x0 + dot->rect.x1) / 2, cy = (dot->rect.y0 + dot->rect.y1) / 2;
    // The centre is already the anchor, yet the click must run the command, so this is the first
    // of the two counted below.
    rig.h.click(cx, cy);
    rig.frames(2);
    // One 16-unit cell right and one down from the centre lands on the bottom-right dot.
    rig.h.click(cx + 16, cy + 16);
    rig.frames(2);
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_THAT(cmds[0].second, JsonEq(parse(R"({"anchor":"c"})")));
    EXPECT_THAT(cmds[1].second, JsonEq(parse(R"({"anchor":"br"})")));
    EXPECT_EQ(rig.app.session.tools.scale_anchor_column, 2);
}

TEST(ScalePanel, AWidthScrubIsOneScaleStepThatCompoundsToTheDraggedSize) {
    PanelInputBuilder b;
    const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 100, 50);
    ScaleRig rig(b, {r});
    const std::size_t before = (*engine::current_tab(rig.app.session))->history.undo.size();
    // Each pass measures the box again, as a drawn frame would. The factors are 120 / 100 = 1.2,
    // 150 / 120 = 1.25 and 200 / 150 ≈ 1.333, whose product is 2. With the first box kept, they
    // would compound to 1.2 × 1.5 × 2 = 3.6.
    for (const auto& [v, end] : {std::pair{120.0, false}, {150.0, false}, {200.0, true}}) {
        const geom::Rect box = *scale_selection_box(rig.doc(), rig.ids);
        apply_scale_request(rig.app, rig.ids, box, scale_size_request(FieldSet{v, true, end}, box.width()),
                            end);
    }
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    // The three frames share one gesture, so a single undo takes back the whole scrub.
    ASSERT_EQ(undo.size(), before + 1);
    EXPECT_EQ(undo.back().label, "Scale");
    EXPECT_NEAR(scale_selection_box(rig.doc(), rig.ids)->width(), 200, 1e-6);
    // An id that is not in the document has no bounds and is skipped, which leaves no box at all.
    EXPECT_FALSE(scale_selection_box(rig.doc(), std::vector<NodeId>{12345}));
}

// ---- Canvas pieces

TEST(VectorCanvas, OutlinesDropLonePointsAndRepeatTheStartWhenClosed) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    PanelInputBuilder b;
    app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    ScreenPolyline current;
    std::vector<ScreenPolyline> done;
    const geom::Affine id{};
    // The point at (5, 5) is followed by another move and must vanish. The square's four corners
    // gain a fifth on closing, and the last move starts an outline that has not been finished.
    const std::vector<geom::PathEl> els = {
        geom::MoveTo{{5, 5}},  geom::MoveTo{{0, 0}}, geom::LineTo{{10, 0}}, geom::LineTo{{10, 10}},
        geom::LineTo{{0, 10}}, geom::ClosePath{},    geom::MoveTo{{50, 50}}};
    for (const geom::PathEl& e : els)
        outline_to_screen(current, done, id, app, {}, e);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(done[0].size(), 5u);
    EXPECT_EQ(done[0].front(), done[0].back());
    // The final move stays in `current`: a finished outline goes to `done` only when a later
    // element ends it.
    EXPECT_EQ(current.size(), 1u);

    const ScreenPoint a = doc_to_screen(app, {}, {0, 4}), c = doc_to_screen(app, {}, {10, 0});
    // The two corners are passed in mixed order, (10, 0) and then (0, 4), so the function has to
    // sort each axis: left comes from the second point and top from the first.
    const ScreenRect r = screen_rect_of_points(id, app, {}, {10, 0}, {0, 4});
    EXPECT_EQ(r.left, a.x);
    EXPECT_EQ(r.right, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.bottom, a.y);
    // A point that maps to no number takes the other's place.
    const ScreenRect lone = screen_rect_of_points(id, app, {}, {std::nan(""), std::nan("")}, {0, 4});
    EXPECT_EQ(lone.left, a.x);
    EXPECT_EQ(lone.right, a.x);
    EXPECT_EQ(lone.top, a.y);
    EXPECT_EQ(lone.bottom, a.y);
}

TEST(VectorCanvas, HoveringOneEndEnlargesOnlyThatKnob) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    PanelInputBuilder b;
    app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    // Draws one width point into a fresh painter and returns the radii of its filled circles in
    // paint order, so a case is a single comparison. Circles with a stroke width are outlines and
    // are left out.
    auto radii = [&](std::size_t index, const engine::WidthPointHit& hover,
                     std::optional<std::size_t> selected, bool dimmed) {
        ui_support::RecordingPainter p;
        engine::WidthPointHandle h;
        h.index = index;
        h.at = {0, 0};
        h.sides = {geom::Point{0, -5}, geom::Point{0, 5}};
        draw_width_point(app, p, {}, {0, 135, 95, 255}, hover, selected, h, dimmed);
        std::vector<float> out;
        for (const auto* s : p.of_kind(PaintShape::Kind::circle))
            if (s->width == 0) out.push_back(s->radius);  // the fills: end, end, centre
        return out;
    };
    const engine::WidthPointHit first_end_of_3 = engine::WidthEdgeHit{3, model::StrokeSide::right};
    // A hovered knob gains 1: an end goes from 3.5 to 4.5. The side named `right` in the hit
    // belongs to the first entry of `sides`.
    EXPECT_EQ(radii(3, first_end_of_3, {}, false), (std::vector<float>{4.5f, 3.5f, 4}));
    // The hover names point 3, so point 2 must keep its normal sizes.
    EXPECT_EQ(radii(2, first_end_of_3, {}, false), (std::vector<float>{3.5f, 3.5f, 4}));
    EXPECT_EQ(radii(3, engine::WidthCentreHit{3}, {}, false), (std::vector<float>{3.5f, 3.5f, 5}));
    // A dimmed point ignores the hover, so the same hit as in the first case enlarges nothing.
    EXPECT_EQ(radii(3, first_end_of_3, {}, true), (std::vector<float>{3.5f, 3.5f, 4}));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Draws a short and a long label in a narrow window and compares the painted text with its
// outline, since the wrapped one needs more height than the row asked for.
TEST(WideButtonRow, AWrappedLabelStaysInsideItsOutline) {
    for (const std::string& label :
         {std::string("Export"), std::string("Export every selected frame as its own file in the folder")}) {
        testing::HeadlessUi h(140, 300);
        h.frame([&](ui_support::Ui& ui) {
            // Row height 40 less two insets of 8 leaves an outline of at least 24, the minimum
            // checked below. The empty colours do no harm, as only the geometry is examined.
            wide_button_row(ui, ui_support::key_id("wide"), 40, 8, {}, {}, {}, label);
        });
        const auto outlines = h.painter.of_kind(ui_support::PaintShape::Kind::stroke_rect);
        const auto texts = h.painter.of_kind(ui_support::PaintShape::Kind::galley);
        ASSERT_EQ(outlines.size(), 1u);
        ASSERT_EQ(texts.size(), 1u);
        const ui_support::Rect o = outlines[0]->rect, t = texts[0]->rect;
        // The label is centred, so an outline that was too low would show it sticking out at both
        // the top and the bottom.
        EXPECT_GE(t.y0, o.y0) << label;
        EXPECT_LE(t.y1, o.y1) << label;
        EXPECT_GE(o.y1 - o.y0, 24) << label;
    }
}

}  // namespace
}  // namespace brendosta::ui
