// Creating layers: type names, default names and sizes, vector sources and their sizing, text, the
// container space of groups, and frames from presets.

#include <numbers>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Goes through the real command and takes the id from its reply, so the tests inspect the layer
// stored in the session. Pass `command` to use a shorthand instead of `node.create`.
NodeId create(Session& s, Json params, std::string_view command = "node.create") {
    return run(s, command, params)["id"].get<NodeId>();
}

// The default name comes from the kind that is made, not from the word that was typed: `CIRCLE`
// gives "Ellipse" and `Triangle` gives a "Polygon" with three sides.
TEST(NodeCreate, TypeNamesInAnyCaseWithTheirBodies) {
    DocBuilder b;
    Session s = b.session();
    NodeId e = create(s, {{"type", "CIRCLE"}});
    EXPECT_EQ(node(s, e)->name, "Ellipse");
    auto& ellipse = std::get<model::Ellipse>(node(s, e)->kind);
    EXPECT_EQ(ellipse.sweep, 2 * std::numbers::pi);
    NodeId p = create(s, {{"type", "Triangle"}});
    EXPECT_EQ(node(s, p)->name, "Polygon");
    EXPECT_EQ(std::get<model::Polygon>(node(s, p)->kind).count, 3u);
    NodeId star = create(s, {{"type", "star"}});
    EXPECT_EQ(std::get<model::Star>(node(s, star)->kind), (model::Star{5, 0.38}));
    // An arrow is a flat line with a cap on its end, so the given height of 30 is dropped and the
    // height stays 0, while the width takes its default of 100.
    NodeId arrow = create(s, {{"type", "arrow"}, {"height", 30}});
    EXPECT_EQ(node(s, arrow)->name, "Arrow");
    EXPECT_EQ(node(s, arrow)->stroke->cap_end, model::StrokeCap::lineArrow);
    EXPECT_EQ(node(s, arrow)->height, 0);
    EXPECT_EQ(node(s, arrow)->width, 100);
    // The new layer is on top, selected, at (x, y) of the page.
    NodeId r = create(s, {{"type", "rect"}, {"x", 5}, {"y", "7px"}, {"width", 20}});
    EXPECT_EQ(children(s, b.page).back(), r);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{r}));
    // The last two numbers of the transform are the position. "7px" is read as 7, so sizes and
    // positions may come as text with a unit.
    EXPECT_EQ(node(s, r)->transform, (geom::Affine{1, 0, 0, 1, 5, 7}));
    EXPECT_EQ(node(s, r)->width, 20);
    // Giving only a width does not make the rectangle square: the height keeps its own default of
    // 100.
    EXPECT_EQ(node(s, r)->height, 100);
}

// Each refusal is matched by its full text, so changing a message in the command means changing it
// here too.
TEST(NodeCreate, Refusals) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId f = b.frame("F", 0, 0, 10, 10);
    Session s = b.session();
    constexpr std::string_view p = "invalid parameters for `node.create`: ";
    expect_error(s, "node.create", Json::object(), fmt::format("{}`type` is required", p));
    expect_error(s, "node.create", {{"type", "Blob"}}, fmt::format("{}unknown type `Blob`", p));
    // An empty type is reported as unknown, not as missing; only an absent `type` gives "is
    // required".
    expect_error(s, "node.create", {{"type", ""}}, fmt::format("{}unknown type ``", p));
    expect_error(s, "node.create", {{"type", "rect"}, {"parent", r}},
                 fmt::format("{}{} can't contain layers", p, r));
    expect_error(s, "node.create", {{"type", "section"}, {"parent", f}},
                 fmt::format("{}sections go on the page or in other sections", p));
    // A missing parent is a lookup failure and not a parameter error, so this message has no
    // command prefix.
    expect_error(s, "node.create", {{"type", "rect"}, {"parent", 999999}}, "no such node 999999");
    expect_error(s, "node.create", {{"type", "rect"}, {"index", -1}},
                 fmt::format("{}`index` out of range", p));
    // A session with no tabs open: the parameters are fine, and the missing document is what stops
    // the command.
    Session none;
    expect_error(none, "node.create", {{"type", "rect"}}, "no open document");
}

// "Frame 3" already exists, so the next frames are 4 and 5; the lower numbers 1 and 2 are not
// filled in. Components count on their own from 1, a rectangle gets no number, and a given name is
// used as it stands.
TEST(NodeCreate, NumberedNamesContinueFromTheHighest) {
    DocBuilder b;
    b.frame("Frame 3", 0, 0, 10, 10);
    Session s = b.session();
    EXPECT_EQ(node(s, create(s, {{"type", "frame"}}))->name, "Frame 4");
    EXPECT_EQ(node(s, create(s, {{"type", "frame"}}))->name, "Frame 5");
    EXPECT_EQ(node(s, create(s, {{"type", "rectangle"}}))->name, "Rectangle");
    EXPECT_EQ(node(s, create(s, {{"type", "component"}}))->name, "Component 1");
    EXPECT_EQ(node(s, create(s, {{"type", "frame"}, {"name", "Mine"}}))->name, "Mine");
}

TEST(NodeCreate, SectionLookAndSize) {
    DocBuilder b;
    Session s = b.session();
    NodeId id = create(s, {{"type", "section"}});
    auto n = node(s, id);
    EXPECT_EQ(n->name, "Section 1");
    EXPECT_EQ(n->width, 400);
    EXPECT_EQ(n->height, 300);
    EXPECT_FALSE(n->clip);
    EXPECT_EQ(model::paint_solid_color(n->fills.at(0)), (model::Color{1, 1, 1, 1}));
    // Computed in float, as the colour channels are compared exactly. Working it out in double and
    // comparing could differ in the last bits.
    constexpr float grey = 230.0f / 255.0f;
    EXPECT_EQ(model::paint_solid_color(n->strokes.at(0)), (model::Color{grey, grey, grey, 1}));
    EXPECT_EQ(n->corners.radii, (std::array<double, 4>{2, 2, 2, 2}));
}

// The path spans x 10 to 60 and y 10 to 40, so its box is 50 by 30. The box's corner is added to
// the given position, 100 + 10 and 200 + 10, and the points are shifted so that the first one is
// at 0, 0 inside the layer.
TEST(NodeCreate, PathIsMovedToItsBoxAndScaledByOneSizeKeepingItsProportion) {
    DocBuilder b;
    Session s = b.session();
    const std::string path = "M10 10 L60 10 L60 40 Z";
    NodeId plain = create(s, {{"path", path}, {"x", 100}, {"y", 200}}, "vector.create");
    EXPECT_EQ(node(s, plain)->width, 50);
    EXPECT_EQ(node(s, plain)->height, 30);
    EXPECT_EQ(node(s, plain)->transform, (geom::Affine{1, 0, 0, 1, 110, 210}));
    const auto& net = std::get<model::Vector>(node(s, plain)->kind).network;
    EXPECT_EQ(net.regions.size(), 1u);
    EXPECT_EQ(net.point(0), (geom::Point{0, 0}));

    // A width of 100 doubles the path's own 50, so the height follows from 30 to 60.
    NodeId wide = create(s, {{"path", path}, {"width", 100}}, "vector.create");
    EXPECT_EQ(node(s, wide)->width, 100);
    EXPECT_EQ(node(s, wide)->height, 60);
    // `closed: false` overrides the Z in the path data, so no fillable region is made.
    NodeId open = create(s, {{"path", path}, {"closed", false}}, "vector.create");
    EXPECT_TRUE(std::get<model::Vector>(node(s, open)->kind).network.regions.empty());

    constexpr std::string_view p = "invalid parameters for `node.create`: ";
    expect_error(s, "vector.create", {{"path", path}, {"width", 0}},
                 fmt::format("{}`width` must be a positive, finite size: 0 or less would flatten a path", p));
    // Both points are the same, so the path is valid but has no extent, which gets a different
    // message from broken syntax.
    expect_error(s, "vector.create", {{"path", "M5 5 L5 5"}},
                 fmt::format("{}`path` draws nothing: a vector needs a visible line or area", p));
    expect_error(s, "vector.create", {{"path", "M0 0 Q"}},
                 fmt::format("{}`path` is not valid SVG path data", p));
}

TEST(NodeCreate, PointSets) {
    DocBuilder b;
    Session s = b.session();
    constexpr std::string_view p = "invalid parameters for `node.create`: ";
    // Both points have y 5, so the set is 40 wide and has no height. It serves for the sizing
    // checks and for closing a set of two points.
    const Json flat = Json::array({Json::array({0, 5}), Json::array({40, 5})});
    expect_error(s, "vector.create", {{"points", flat}, {"height", 20}},
                 fmt::format("{}`height` can't size a point set with no vertical extent", p));
    // A height of 0 agrees with the flat set and is accepted; only a height that would need
    // stretching from nothing is refused.
    NodeId line = create(s, {{"points", flat}, {"height", 0}}, "vector.create");
    EXPECT_EQ(node(s, line)->height, 0);
    EXPECT_EQ(node(s, line)->width, 40);

    // The string entry is skipped and the third number of the last entry is ignored, which leaves
    // three usable points: (0, 0), (10, 0) and (10, 10).
    const Json three =
        Json::array({Json::array({0, 0}), "skip", Json::array({10, 0}), Json::array({10, 10, 99})});
    auto regions = [&](NodeId id) {
        return std::get<model::Vector>(node(s, id)->kind).network.regions.size();
    };
    auto segments = [&](NodeId id) {
        return std::get<model::Vector>(node(s, id)->kind).network.segments.size();
    };
    // Points are left open unless `closed` is given: three points make two segments and no region.
    // Closing adds the third segment and with it a region.
    NodeId open = create(s, {{"points", three}}, "vector.create");
    EXPECT_EQ(regions(open), 0u);
    EXPECT_EQ(segments(open), 2u);
    NodeId closed = create(s, {{"points", three}, {"closed", true}}, "vector.create");
    EXPECT_EQ(regions(closed), 1u);
    EXPECT_EQ(segments(closed), 3u);
    // Two points cannot enclose an area, so `closed` gives no region and raises no error.
    NodeId two = create(s, {{"points", flat}, {"closed", true}}, "vector.create");
    EXPECT_EQ(regions(two), 0u);

    expect_error(s, "vector.create", {{"points", Json::array({Json::array({1, 1})})}},
                 fmt::format("{}`points` needs at least two [x, y] pairs", p));
    // Two pairs pass the count check, but they coincide, so the set is refused for drawing
    // nothing.
    expect_error(s, "vector.create", {{"points", Json::array({Json::array({1, 1}), Json::array({1, 1})})}},
                 fmt::format("{}`points` draws nothing: a vector needs a visible line or area", p));
}

// The frame is at 100, 100 and the group at 50, 50 inside it. The position given is measured from
// the frame: x 10 lands at page 110 and not at 160, and y 20 at 120. The group is still the new
// layer's parent.
TEST(NodeCreate, GroupsDoNotCountForXAndY) {
    DocBuilder b;
    NodeId frame = b.frame("F", 100, 100, 500, 500);
    NodeId group = b.add(model::Group{}, "G", 50, 50, 10, 10, frame);
    Session s = b.session();
    NodeId id = create(s, {{"type", "rect"}, {"parent", group}, {"x", 10}, {"y", 20}});
    EXPECT_EQ(node(s, id)->parent, group);
    EXPECT_EQ(page_x(s, id), 110);
    EXPECT_EQ(page_y(s, id), 120);
    // Index 0 puts the layer first among the frame's children, which is the opposite end from the
    // default seen in the type test, where a new layer goes last.
    NodeId in_frame = create(s, {{"type", "rect"}, {"parent", frame}, {"x", 10}, {"index", 0}});
    EXPECT_EQ(page_x(s, in_frame), 110);
    EXPECT_EQ(children(s, frame).front(), in_frame);
}

// CRLF is stored as a single line feed, and the name is taken from the first line only. Without a
// width the box grows both ways to fit the text; with a width of 300 that width is kept and only
// the height follows.
TEST(NodeCreate, TextNamesSizingAndLineBreaks) {
    DocBuilder b;
    Session s = b.session();
    NodeId two = create(s, {{"text", "Hello\r\nworld"}}, "text.create");
    EXPECT_EQ(node(s, two)->name, "Hello");
    const auto& data = *std::get<model::Text>(node(s, two)->kind);
    EXPECT_EQ(data.characters, "Hello\nworld");
    EXPECT_EQ(data.auto_resize, model::TextAutoResize::widthAndHeight);
    EXPECT_GT(node(s, two)->width, 0);
    EXPECT_GT(node(s, two)->height, 0);
    // Text of spaces alone has nothing to name the layer after, so the plain name "Text" is used.
    NodeId blank = create(s, {{"type", "text"}, {"characters", "   "}});
    EXPECT_EQ(node(s, blank)->name, "Text");
    NodeId fixed = create(s, {{"text", "wrap me"}, {"width", 300}}, "text.create");
    EXPECT_EQ(std::get<model::Text>(node(s, fixed)->kind)->auto_resize, model::TextAutoResize::height);
    EXPECT_EQ(node(s, fixed)->width, 300);
    // A long first line is cut to 64 characters.
    NodeId longer = create(s, {{"text", std::string(70, 'a') + "\nb"}}, "text.create");
    EXPECT_EQ(node(s, longer)->name, std::string(64, 'a'));
}

// The dark frame holds a faint one whose white fill has an alpha of 0.2. The same command runs
// before and after `dark_ui` is set, so the theme being known is the only difference.
TEST(NodeCreate, TextOnADarkBackdropIsWhiteOnceTheThemeIsKnown) {
    DocBuilder b;
    constexpr float grey = 30.0f / 255.0f;
    NodeId dark = b.frame("Dark", 0, 0, 200, 200);
    b.node(dark).fills = {model::paint_solid(model::Color{grey, grey, grey, 1})};
    NodeId faint = b.frame("Faint", 0, 0, 100, 100, dark);
    b.node(faint).fills = {model::paint_solid(model::Color{1, 1, 1, 0.2f})};
    Session s = b.session();
    auto fill = [&](NodeId id) { return model::paint_solid_color(node(s, id)->fills.at(0)); };
    // While `dark_ui` is unset the backdrop is not taken into account, and the text stays black
    // even over the dark frame.
    NodeId unknown = create(s, {{"text", "a"}, {"parent", faint}}, "text.create");
    EXPECT_EQ(fill(unknown), (model::Color{0, 0, 0, 1}));
    // Zero still counts as a known theme: the text turns white because of the frame behind it, not
    // because the interface is dark.
    s.dark_ui = 0;
    // The faint frame is looked through; the dark frame decides.
    NodeId white = create(s, {{"text", "a"}, {"parent", faint}}, "text.create");
    EXPECT_EQ(fill(white), (model::Color{1, 1, 1, 1}));
    NodeId on_page = create(s, {{"text", "a"}}, "text.create");
    EXPECT_EQ(fill(on_page), (model::Color{0, 0, 0, 1}));
}

// The `ellipse` in the parameters loses to the type fixed by `shape.rectangle`. The old selection
// must survive because `select` is false.
TEST(NodeCreate, ShorthandsFixTheTypeAndSelectFalseKeepsTheSelection) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    s.tabs[0].selection = {r};
    NodeId id = create(s, {{"type", "ellipse"}, {"width", 100}, {"height", 50}, {"select", false}},
                       "shape.rectangle");
    EXPECT_TRUE(model::is_kind<model::Rectangle>(node(s, id)->kind));
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{r}));
    NodeId line = create(s, {{"height", 40}}, "shape.line");
    EXPECT_EQ(node(s, line)->height, 0);
    // Null parameters are not an object, so the shorthand's type does not reach the command and
    // the complaint is about `type`, under the name `node.create`.
    expect_error(s, "shape.rectangle", Json(), "invalid parameters for `node.create`: `type` is required");
}

// B reaches furthest right, to 300 + 50 = 350, and the frame starts 100 beyond that at 450. Its
// top is B's 15 and not A's 40, so it lines up with the rightmost layer. The preset is found in
// any letter case, and the layer takes the preset's own spelling.
TEST(FrameCreate, PresetsPlaceBesideTheRightmostLayer) {
    DocBuilder b;
    b.rect("A", 0, 40, 100, 10);
    b.rect("B", 300, 15, 50, 10);
    Session s = b.session();
    NodeId id = create(s, {{"preset", "iphone 16"}}, "frame.create");
    auto n = node(s, id);
    EXPECT_EQ(n->name, "iPhone 16");
    EXPECT_EQ(n->width, 393);
    EXPECT_EQ(n->height, 852);
    EXPECT_EQ(n->transform.e, 450);
    EXPECT_EQ(n->transform.f, 15);
    // A given width replaces the preset's, while the height keeps the preset's 842 and is not
    // scaled. Giving x alone turns the automatic placing off, so y is 0 and not lined up with a
    // neighbour.
    NodeId wide = create(s, {{"preset", "A4"}, {"width", 800}, {"x", 7}}, "frame.create");
    EXPECT_EQ(node(s, wide)->width, 800);
    EXPECT_EQ(node(s, wide)->height, 842);
    EXPECT_EQ(node(s, wide)->transform, (geom::Affine{1, 0, 0, 1, 7, 0}));
    expect_error(s, "frame.create", {{"preset", "Phone 99"}},
                 "invalid parameters for `frame.create`: unknown preset `Phone 99`");
}

// The results fit a preset of 1920 by 1080: 1000.4 - 960 is 40.4, rounded to 40, and 500 - 540 is
// -40. Positions are rounded to whole pixels and may be negative.
TEST(FrameCreate, OnAnEmptyPageThePresetIsCentredOnTheView) {
    DocBuilder b;
    Session s = b.session();
    s.tabs[0].view.center_x = 1000.4;
    s.tabs[0].view.center_y = 500;
    NodeId id = create(s, {{"preset", "Slide 16:9"}}, "frame.create");
    EXPECT_EQ(node(s, id)->transform.e, 40);
    EXPECT_EQ(node(s, id)->transform.f, -40);
    // Without a preset this is an ordinary frame with the default size. The preset frame already
    // on the page is not named "Frame", so numbering starts at 1.
    NodeId plain = create(s, Json::object(), "frame.create");
    EXPECT_EQ(node(s, plain)->name, "Frame 1");
    EXPECT_EQ(node(s, plain)->width, 100);
}

// Both the number of presets and the place of "Wireframe" are fixed here, so adding or reordering
// presets means updating this test. The size is asserted before a row is indexed.
TEST(FrameCreate, PresetListNeedsNoDocument) {
    Session none;
    Json rows = run(none, "frame.presets");
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(rows[16]["name"], "Wireframe");
    EXPECT_EQ(rows[16]["width"], 1440);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

using namespace testing;

// Covers `props`, which are given beside the creation parameters and can override what creation
// chose by default.
TEST(NodeCreate, PropsGoThroughTheApplierAfterInsertion) {
    DocBuilder b;
    constexpr float grey = 30.0f / 255.0f;
    // The page background is darkened on the builder before the session is made, so text placed
    // straight on the page has a dark backdrop.
    std::get<model::Page>(b.node(b.page).kind).background = model::Color{grey, grey, grey, 1};
    Session s = b.session();
    s.dark_ui = 1;
    NodeId star =
        run(s, "shape.star", {{"props", {{"pointCount", 7}, {"opacity", 0.5}}}})["id"].get<NodeId>();
    EXPECT_EQ(std::get<model::Star>(node(s, star)->kind).count, 7u);
    EXPECT_EQ(node(s, star)->opacity, 0.5f);
    // A fill named in props wins over the backdrop's white.
    NodeId text =
        run(s, "text.create", {{"text", "a"}, {"props", {{"fill", "#FF0000"}}}})["id"].get<NodeId>();
    EXPECT_EQ(model::paint_solid_color(node(s, text)->fills.at(0)), (model::Color{1, 0, 0, 1}));
    NodeId white = run(s, "text.create", {{"text", "a"}})["id"].get<NodeId>();
    EXPECT_EQ(model::paint_solid_color(node(s, white)->fills.at(0)), (model::Color{1, 1, 1, 1}));
    // A refused property leaves no layer behind.
    const std::size_t before = children(s, b.page).size();
    // `noSuchKey` is refused when the properties are applied, by which time the rectangle has been
    // inserted, so the insertion has to be undone.
    auto r = execute_command(s, "node.create", {{"type", "rect"}, {"props", {{"noSuchKey", 1}}}});
    ASSERT_FALSE(r);
    EXPECT_EQ(children(s, b.page).size(), before);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

using namespace testing;

// The sizes differ on purpose: 393 by 852 becomes 852 by 393 and 30 by 40 becomes 40 by 30, which
// shows that no layer is given another one's size.
TEST(SwapOrientation, EachLayerTradesItsOwnWidthAndHeight) {
    DocBuilder b;
    NodeId phone = b.frame("Phone", 10, 20, 393, 852);
    NodeId r = b.rect("R", 0, 0, 30, 40);
    Session s = b.session();
    // With no ids and nothing selected the command is reported as unavailable, rather than as
    // having invalid parameters.
    expect_error(
        s, "frame.swapOrientation", Json::object(),
        "command `frame.swapOrientation` is not available right now: nothing is selected (pass `ids`)");
    // The swap needs the resize command. Without it the rest is skipped, but the refusal above has
    // already been checked.
    if (!find_command("transform.resize")) GTEST_SKIP() << "needs the resize command";
    run(s, "frame.swapOrientation", {{"ids", ids({phone, r})}});
    EXPECT_EQ(node(s, phone)->width, 852);
    EXPECT_EQ(node(s, phone)->height, 393);
    EXPECT_EQ(node(s, phone)->transform.e, 10);
    EXPECT_EQ(node(s, phone)->transform.f, 20);
    EXPECT_EQ(node(s, r)->width, 40);
    EXPECT_EQ(node(s, r)->height, 30);
    // Two layers changed, but they share one undo step, and the refused call before them added
    // none.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine
