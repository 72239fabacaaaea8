/*
 * Sets up a session with one document, draws the canvas overlays into a painter that records
 * shapes, and checks what was recorded. A test puts state such as a selection, a hover, a tool or
 * a running edit into the session, draws, and then picks shapes out by kind, colour, width or
 * radius, since a recorded shape does not say which overlay made it. The fixture's draw clears the
 * painter first; a test that builds its own context after an earlier draw has to clear it itself.
 * Some tests skip the document and call a single drawing function on a bare painter.
 */
#include "ui/canvas/canvas_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "layout/layout_grids.h"
#include "text/caret.h"
#include "text/layout_cache.h"
#include "ui/canvas/guides.h"
#include "ui/canvas/text_edit_preview.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::PaintShape;
using Kind = ui_support::PaintShape::Kind;

// The same colour is passed as the accent of the contexts built here, so filtering by it finds the
// accent-coloured overlays.
constexpr Colour kAccent = ui_support::kFocusGreen;

// The members are initialised in the order they are declared, and the later ones use the earlier:
// the atlas takes the hooks, and the galley cache takes both. Keep that order when adding or
// moving a field.
struct OverlayDoc {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ui_support::GlyphHooks hooks;
    ui_support::GlyphAtlas atlas{hooks};
    ui_support::GalleyCache galleys{atlas, 256, hooks};
    ui_support::RecordingPainter painter;
    ui_support::WidgetMemory memory;
    const ScreenRect canvas{0, 0, 1000, 600};

    OverlayDoc() {
        // The document has to exist before the next two lines, because view() indexes the tabs by
        // the active one. The check is an EXPECT because GoogleTest's ASSERT macros return from
        // the function and cannot be used in a constructor.
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        view().pixel_grid = false;
        // With the page origin at the screen origin and zoom 1, page and screen coordinates are
        // the same numbers, which the tests that keep this view rely on.
        set_view(0, 0, 1);
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    engine::ViewState& view() { return tab().view; }
    // The view's top-left page point at (0, 0) for any zoom.
    void set_view(double left, double top, double zoom) {
        // The view stores its centre, which lies half the canvas, 500 by 300 points, from the
        // corner. For (0, 0) at zoom 2 the centre becomes (250, 150), and a page point p then
        // shows at 2p.
        engine::ViewState& v = view();
        v.zoom = zoom;
        v.width = 1000;
        v.height = 600;
        v.center_x = left + 500 / zoom;
        v.center_y = top + 300 / zoom;
    }
    // A failed command marks the test as failed, with the command's name and error text, but does
    // not stop it; the caller then gets a default-made Json, so reading an id from it is not
    // meaningful.
    json::Json run(std::string_view id, json::Json params) {
        auto r = engine::execute_command(app.session, id, std::move(params));
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
        return r ? *r : json::Json();
    }
    model::NodeId add(std::string_view type, double x, double y, double w, double h) {
        const json::Json made =
            run("node.create",
                json::Json{{"type", std::string(type)}, {"x", x}, {"y", y}, {"width", w}, {"height", h}});
        return made["id"].get<model::NodeId>();
    }
    // Writes the selection straight into the tab without running a command, and replaces whatever
    // an earlier command left selected.
    void select(std::vector<model::NodeId> ids) { tab().selection = std::move(ids); }
    // Draws at time 0 and with no pointer, so overlays that follow the pointer need a context of
    // their own. Passing false leaves out the galley cache and with it the text. Shapes from the
    // previous draw are gone afterwards, so read them before calling this again.
    std::vector<FrameLabelHit> draw(bool with_text = true) {
        painter.clear();
        OverlayContext ctx{
            painter,     with_text ? &galleys : nullptr, 1, ui_support::light_tokens(), kAccent, canvas, 0,
            std::nullopt};
        return draw_canvas_overlays(ctx, app, memory);
    }
    // The colour must match exactly, alpha included, and the shapes keep the order in which they
    // were painted. Tests use that order to tell the first line or outline from the next.
    std::vector<const PaintShape*> of(Kind k, Colour c) const {
        std::vector<const PaintShape*> out;
        for (const PaintShape* s : painter.of_kind(k))
            if (s->colour == c) out.push_back(s);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const PaintShape* s : painter.of_kind(Kind::galley))
            out.push_back(s->text);
        return out;
    }
    // White square handles of the selection box.
    std::size_t box_handles() const {
        // A handle is known by its white fill, radius 1 and width of 8. If the drawn handles
        // change, change this test too: otherwise it counts 0, and the checks that expect no
        // handles pass without proving anything.
        std::size_t n = 0;
        for (const PaintShape* s : painter.of_kind(Kind::fill_rect))
            if (s->colour == kWhite && s->radius == 1 && s->rect.width() == 8) ++n;
        return n;
    }
};

// Halves round away from zero, so -0.005 gives -0.01. Zeros are dropped only behind the decimal
// point: 99.999 rounds up to a bare 100, which keeps both its zeros. A value too large for a
// 64-bit integer stops at the largest one instead of overflowing.
TEST(FormatDimension, TwoDecimalsWholeNumbersBare) {
    struct Case {
        double v;
        const char* want;
    };
    const Case cases[] = {{12.345, "12.35"}, {7, "7"},     {-0.005, "-0.01"}, {0.004, "0"},
                          {99.999, "100"},   {1.5, "1.5"}, {-12.5, "-12.5"},  {1e30, "9223372036854775807"},
                          {100, "100"},      {0.1, "0.1"}};
    for (const Case& c : cases)
        EXPECT_EQ(format_dimension(c.v), c.want) << c.v;
}

TEST(CanvasOverlay, NoActiveTabDrawsNothing) {
    OverlayDoc d;
    // The index one past the last tab stands for no active tab. From here on tab() and view() must
    // not be called, since they index with it; draw() does not use them.
    d.app.session.active = d.app.session.tabs.size();
    EXPECT_TRUE(d.draw().empty());
    EXPECT_TRUE(d.painter.shapes().empty());
}

TEST(CanvasOverlay, PixelGridFromZoomFour) {
    OverlayDoc d;
    // The fixture switches the grid off, so it has to be switched on before the zoom limit can be
    // tested from both sides, at 3.99 and at 4.
    d.view().pixel_grid = true;
    d.set_view(0, 0, 3.99);
    d.draw();
    EXPECT_TRUE(d.of(Kind::line, kPixelGridColour).empty());
    d.set_view(0, 0, 4);
    d.draw();
    const auto lines = d.of(Kind::line, kPixelGridColour);
    // 1000 / 4 + 1 vertical lines, 600 / 4 + 1 horizontal ones.
    ASSERT_EQ(lines.size(), 251u + 151u);
    // The vertical lines are recorded first, so the first two are neighbours one page unit apart,
    // which is 4 points at zoom 4, and they run the full canvas height from 0 to 600.
    EXPECT_EQ(lines[0]->width, 1);
    EXPECT_FLOAT_EQ(lines[1]->points[0].x - lines[0]->points[0].x, 4);
    EXPECT_FLOAT_EQ(lines[0]->points[0].y, 0);
    EXPECT_FLOAT_EQ(lines[0]->points[1].y, 600);
}

TEST(CanvasOverlay, RotatedFrameKeepsItsLabelButNotItsGrids) {
    OverlayDoc d;
    const model::NodeId frame = d.add("frame", 100, 100, 200, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({frame})},
                                 {"props", {{"layoutGrids", json::Json::array({{{"kind", "columns"}}})}}}});
    // Grid bands are told from other filled rectangles by their colour: full red, no green, and an
    // alpha below 255.
    auto grid_fills = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : d.painter.of_kind(Kind::fill_rect))
            if (s->colour.r == 255 && s->colour.g == 0 && s->colour.a < 255) ++n;
        return n;
    };
    auto hits = d.draw();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].layer, frame);
    EXPECT_GT(grid_fills(), 0u);
    // The label's box starts 18 points above the frame's top-left corner.
    EXPECT_DOUBLE_EQ(hits[0].corners[0].y, 82);
    EXPECT_DOUBLE_EQ(hits[0].corners[0].x, 100);
    // Corner 3 lies below corner 0, so the label's box must end between its own top at 82 and the
    // frame's top at 100 and never reach into the frame.
    EXPECT_GT(hits[0].corners[3].y, 82);
    EXPECT_LE(hits[0].corners[3].y, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({frame})}, {"props", {{"rotation", 30}}}});
    hits = d.draw();
    ASSERT_EQ(hits.size(), 1u);
    // The label is still there after the turn by 30 degrees, so the missing bands come from the
    // rotation and not from the frame being skipped altogether.
    EXPECT_EQ(grid_fills(), 0u);
}

// The label turns with a rotated frame along its top edge; a frame only mirrored keeps it upright at its
// visual top-left corner; a narrow frame still gives its name 20 points.
TEST(FrameLabel, TurnsWithTheFrameAndStaysUprightWhenMirrored) {
    struct Case {
        const char* name;
        double rotation;
        const char* flip;  // "", "object.flipH" or "object.flipV"
        double width;
        double angle;              // the name's turn, radians
        std::array<double, 2> at;  // the box's first corner on the screen, before the name's height
    };
    // The arc cosine of 0 is a quarter turn in radians, so the half turn and the full turn below
    // are written as multiples of it.
    const double kQuarter = std::acos(0.0);
    // The box starts 18 points off the frame's top edge, at 100 - 18 = 82. Turned by 180 degrees
    // about its centre (200, 150), the frame has its top-left corner at (300, 200), and 18 points
    // outwards is now downwards: 218.
    const Case cases[] = {
        {"level", 0, "", 200, 0, {100, 82}},
        {"mirrored left to right", 0, "object.flipH", 200, 0, {100, 82}},
        {"mirrored top to bottom", 0, "object.flipV", 200, 0, {100, 82}},
        {"upside down", 180, "", 200, 2 * kQuarter, {300, 218}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayDoc d;
        const model::NodeId frame = d.add("frame", 100, 100, c.width, 100);
        if (c.rotation != 0)
            d.run("node.set",
                  json::Json{{"ids", json::Json::array({frame})}, {"props", {{"rotation", c.rotation}}}});
        if (*c.flip) d.run(c.flip, json::Json{{"ids", json::Json::array({frame})}});
        const auto hits = d.draw();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].corners[0].x, c.at[0], 1e-6);
        EXPECT_NEAR(hits[0].corners[0].y, c.at[1], 1e-6);
        std::vector<const PaintShape*> names;
        // The prefix is accepted as well as the whole name, so a name cut short to fit still
        // counts.
        for (const PaintShape* g : d.painter.of_kind(Kind::galley))
            if (g->text == "Frame 1" || g->text.starts_with("Fr")) names.push_back(g);
        ASSERT_EQ(names.size(), 1u);
        // The remainder by a full turn makes angles that differ by whole turns equal, so a half
        // turn passes whether it is recorded as plus or minus pi.
        EXPECT_NEAR(std::remainder(names[0]->rotation - c.angle, 4 * kQuarter), 0, 1e-5);
    }
    // A quarter turn: the box's top edge runs along the frame's, whichever way the turn goes.
    OverlayDoc d;
    const model::NodeId frame = d.add("frame", 100, 100, 200, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({frame})}, {"props", {{"rotation", 90}}}});
    const auto hits = d.draw();
    ASSERT_EQ(hits.size(), 1u);
    // The quad's first two corners are the ends of the frame's top edge in its own orientation, so
    // their difference gives the direction the label has to follow after the turn.
    const auto quad = node_screen_quad(d.app, *d.tab().document, frame, {0, 0});
    ASSERT_TRUE(quad);
    const double ex = (*quad)[1].x - (*quad)[0].x, ey = (*quad)[1].y - (*quad)[0].y;
    const double bx = hits[0].corners[1].x - hits[0].corners[0].x,
                 by = hits[0].corners[1].y - hits[0].corners[0].y;
    // The cross product is near 0 when the two edges are parallel. The tolerance is scaled by both
    // lengths, so it limits the sine of the angle between them to 0.001 whatever their size.
    // Parallel edges may still point opposite ways, which the positive dot product on the next
    // line rules out.
    EXPECT_NEAR(ex * by - ey * bx, 0, 1e-3 * std::hypot(ex, ey) * std::hypot(bx, by));
    EXPECT_GT(ex * bx + ey * by, 0);
    EXPECT_NEAR(std::abs(d.painter.of_kind(Kind::galley)[0]->rotation), kQuarter, 1e-5);
}

TEST(FrameLabel, NamesKeepToTheirWidths) {
    struct Case {
        const char* name;
        const char* type;
        double width;
        float most;  // the name's widest, points
    };
    // A frame 8 wide still gets 20 points, and one 60 wide gets its whole 60. The component loses
    // 14 to its icon, 60 - 14 = 46, and the section stops at 480 although it is 4000 wide.
    const Case cases[] = {
        {"a frame narrower than 20", "frame", 8, 20},
        {"a frame", "frame", 60, 60},
        {"a component, after its icon", "component", 60, 46},
        {"a section title, at most 480", "section", 4000, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayDoc d;
        const model::NodeId id = d.add(c.type, 0, 40, c.width, 100);
        // 200 wide letters overflow the widest case too, so each name has to be cut and must end
        // in an ellipsis.
        const std::string long_name(200, 'W');
        d.run("object.rename", json::Json{{"ids", json::Json::array({id})}, {"name", long_name}});
        ASSERT_EQ(d.draw().size(), 1u);
        const auto texts = d.painter.of_kind(Kind::galley);
        ASSERT_FALSE(texts.empty());
        const PaintShape* name = texts.front();
        EXPECT_TRUE(name->text.ends_with("\u2026")) << name->text;
        EXPECT_LE(name->rect.width(), c.most);
        // The lower bound catches a name cut far too early: in the component's case the width has
        // to lie above 26 and at most at 46.
        EXPECT_GT(name->rect.width(), c.most - 20);
    }
}

TEST(FrameLabel, ComponentsArePurpleSectionsAPillAndTheHiddenNoteNeedsRoom) {
    {
        OverlayDoc d;
        const model::NodeId id = d.add("component", 0, 40, 200, 100);
        d.draw();
        const auto texts = d.painter.of_kind(Kind::galley);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front()->colour, kComponentPurple);
        // Selecting the component must not change the colour of its label, so the same check runs
        // again.
        d.select({id});
        d.draw();
        EXPECT_EQ(d.painter.of_kind(Kind::galley).front()->colour, kComponentPurple);
    }
    struct Case {
        double width, height;
        bool note;
    };
    // The first case has room for the note. The other two shrink one side each, to a width of 110
    // or a height of 50, so each limit is tested without the other.
    for (const Case c : {Case{200, 100, true}, Case{110, 100, false}, Case{200, 50, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        OverlayDoc d;
        const model::NodeId id = d.add("section", 0, 40, c.width, c.height);
        d.run("node.set",
              json::Json{{"ids", json::Json::array({id})}, {"props", {{"sectionContentsHidden", true}}}});
        const auto hits = d.draw();
        ASSERT_EQ(hits.size(), 1u);
        const auto texts = d.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Contents hidden"), c.note ? 1 : 0);
        // The pill sits inside the section from its corner: the box is the pill.
        EXPECT_NEAR(hits[0].corners[0].y, 40, 1e-6);
        // The pill is painted before any other filled rectangle, so it is the first one here.
        // Painting something filled ahead of the label would break this.
        const auto fills = d.painter.of_kind(Kind::fill_rect);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills.front()->radius, 4);
        EXPECT_FLOAT_EQ(fills.front()->rect.x0, 0);
        // Hidden contents put the eye before the name: 16 more points on its left.
        ASSERT_FALSE(d.painter.of_kind(Kind::galley).empty());
        EXPECT_FLOAT_EQ(d.painter.of_kind(Kind::galley).front()->rect.x0, 24);
    }
}

// A double click on a label asks for the rename; the field sits on the label's box and a typed name
// renames the frame; a label not drawn this frame (scrolled out of view) ends the rename.
TEST(FrameLabelRename, RenamesOverTheLabelAndEndsWithoutIt) {
    OverlayDoc d;
    const model::NodeId frame = d.add("frame", 100, 100, 200, 100);
    d.app.canvas_rect = {0, 0, 1000, 600};
    // A rename is asked for as the session does it: the request waits in a queue until draining it
    // sets label_rename. The modes seen in this test are 1 for asked, 0 for the field being open
    // and 2 for ended.
    const auto ask = [&] {
        d.app.session.ui_requests.push_back({"canvas.renameLabel", json::Json{{"id", frame}}});
        drain_ui_requests(d.app);
    };
    ask();
    EXPECT_EQ(d.app.label_rename.layer, frame);
    EXPECT_EQ(d.app.label_rename.mode, 1);
    // With no label quads recorded, asking for the field's rectangle returns nothing and also ends
    // the rename, so the call changes state and is more than a lookup.
    d.app.session.tools.label_quads.clear();
    EXPECT_FALSE(frame_label_rename_rect(d.app, d.galleys, 1));
    EXPECT_EQ(d.app.label_rename.mode, 2);

    ask();
    const auto hits = d.draw();
    ASSERT_EQ(hits.size(), 1u);
    // draw() only returns the label boxes, while the rename looks for them in the session's tools,
    // so the test copies the four corners over by hand.
    d.app.session.tools.label_quads = {{frame, {}}};
    for (std::size_t i = 0; i < 4; ++i)
        d.app.session.tools.label_quads[0].corners[i] = {hits[0].corners[i].x, hits[0].corners[i].y};
    const auto field = frame_label_rename_rect(d.app, d.galleys, 1);
    ASSERT_TRUE(field);
    EXPECT_FLOAT_EQ(field->x0, 100);
    EXPECT_FLOAT_EQ(field->y1, static_cast<float>(hits[0].corners[2].y));
    EXPECT_FLOAT_EQ(field->height(), 16);
    EXPECT_GE(field->width(), 80);
    testing::HeadlessUi h;
    // Runs one interface frame with the field in it. The first such frame opens the field, taking
    // the mode from 1 to 0, and typed input is only given after that.
    const auto frame_once = [&] {
        h.frame([&](ui_support::Ui& ui) { frame_label_rename(d.app, ui, *field); });
    };
    frame_once();
    EXPECT_EQ(d.app.label_rename.mode, 0);
    // The count is taken with the field already open, so exactly one more entry later means that
    // the rename ran once, even though another frame follows the one that handles Enter.
    const std::size_t journal = d.app.session.journal.size();
    h.type("Hero");
    frame_once();
    h.key("Enter");
    frame_once();
    frame_once();
    EXPECT_EQ(d.app.label_rename.mode, 2);
    ASSERT_EQ(d.app.session.journal.size(), journal + 1);
    EXPECT_EQ(d.app.session.journal.back().command, "object.rename");
    // The new name is the typed text alone, with nothing left of the old name, and the recorded
    // parameters name just this frame.
    EXPECT_EQ(d.app.session.journal.back().params->dump(),
              json::Json({{"ids", json::Json::array({frame})}, {"name", "Hero"}}).dump());
    EXPECT_EQ(d.tab().document->nodes.find(frame)->name, "Hero");
}

TEST(RecordingPainter, TurnsWhatWasPaintedSinceTheMark) {
    ui_support::RecordingPainter p;
    p.line({0, 0}, {10, 0}, kAccent, 1);
    const std::size_t mark = p.shape_mark();
    p.line({10, 0}, {20, 0}, kAccent, 1);
    p.fill_rect({10, 0, 14, 2}, kAccent, 0);
    // A quarter turn about (10, 0) sends an offset (x, y) to (-y, x). The line's end is 10 to the
    // right and lands 10 below, at (10, 10). The rectangle's centre (12, 1) has the offset (2, 1),
    // which becomes (-1, 2), so it lands at (9, 2).
    p.rotate_since(mark, {10, 0}, static_cast<float>(std::acos(0.0)));
    // This is a reference to the painter's own list, so the turns in the loop at the end would
    // show in it as well.
    const auto& s = p.shapes();
    EXPECT_EQ(s[0].points[1].x, 10);  // before the mark: untouched
    EXPECT_NEAR(s[1].points[1].x, 10, 1e-5);
    EXPECT_NEAR(s[1].points[1].y, 10, 1e-5);
    // A rectangle keeps its size, its centre turns and it carries the angle.
    EXPECT_NEAR(s[2].rect.width(), 4, 1e-5);
    EXPECT_NEAR((s[2].rect.x0 + s[2].rect.x1) / 2, 9, 1e-5);
    EXPECT_NEAR((s[2].rect.y0 + s[2].rect.y1) / 2, 2, 1e-5);
    EXPECT_NEAR(s[2].rotation, std::acos(0.0), 1e-6);
    // An angle of zero, not a number or infinity must leave the shapes as they are; otherwise one
    // bad angle would spoil the coordinates of all shapes since the mark.
    for (const float nothing : {0.0f, std::numeric_limits<float>::quiet_NaN(), INFINITY}) {
        p.rotate_since(mark, {0, 0}, nothing);
        EXPECT_NEAR(s[1].points[1].y, 10, 1e-5);
    }
}

TEST(CanvasOverlay, HoverHighlightOnlyForUnselectedLayersWithMoveTools) {
    OverlayDoc d;
    const model::NodeId a = d.add("rectangle", 10, 10, 50, 50);
    const model::NodeId b = d.add("rectangle", 100, 10, 50, 50);
    d.tab().hovered = b;
    d.select({a});
    // A hover outline is known by its width of 1.5, which sets it apart from the outline of the
    // selected layer.
    auto hover_outlines = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : d.painter.of_kind(Kind::polyline))
            if (s->width == 1.5f) ++n;
        return n;
    };
    d.draw();
    EXPECT_EQ(hover_outlines(), 1u);
    d.select({b});
    d.draw();
    EXPECT_EQ(hover_outlines(), 0u);
    d.select({a});
    d.app.session.tools.current = engine::Tool::hand;
    d.draw();
    EXPECT_EQ(hover_outlines(), 0u);
    // The tool goes back to move first, so that the preference alone is the reason for the missing
    // outline.
    d.app.session.tools.current = engine::Tool::move;
    d.app.session.prefs.highlight_on_hover = false;
    d.draw();
    EXPECT_EQ(hover_outlines(), 0u);
}

// The context menu's lit "Select layer" row: its layer is outlined unless it is the selection or holds it.
TEST(CanvasOverlay, TheContextMenusCandidateIsOutlinedUnlessItHoldsTheSelection) {
    OverlayDoc d;
    const model::NodeId frame = d.add("frame", 0, 0, 300, 300);
    const json::Json made = d.run(
        "node.create",
        json::Json{
            {"type", "rectangle"}, {"x", 10}, {"y", 10}, {"width", 50}, {"height", 50}, {"parent", frame}});
    const model::NodeId inner = made["id"].get<model::NodeId>();
    const model::NodeId sibling = d.add("ellipse", 400, 100, 60, 60);
    d.select({inner});
    auto candidate_rings = [&](std::optional<model::NodeId> candidate) {
        // Each call opens the menu afresh with the inner rectangle as its target and draws, so the
        // returned shapes belong to that draw only.
        d.app.context_menu = AppState::ContextMenu{10, 10, {inner}, candidate};
        d.draw();
        std::vector<const PaintShape*> rings;
        for (const PaintShape* s : d.painter.of_kind(Kind::polyline))
            if (s->width == 1.5f) rings.push_back(s);
        return rings;
    };
    struct Case {
        std::optional<model::NodeId> candidate;
        std::size_t rings;
    };
    // No ring is due for no candidate, the selected layer itself, the frame and the page that hold
    // it, or an id without a layer. Only the sibling, which neither is nor holds the selection,
    // gets one.
    for (const Case& c : {Case{std::nullopt, 0}, Case{inner, 0}, Case{frame, 0}, Case{d.tab().page, 0},
                          Case{9999, 0}, Case{sibling, 1}})
        EXPECT_EQ(candidate_rings(c.candidate).size(), c.rings) << (c.candidate ? *c.candidate : 0);
    // The sibling's own outline, a circle, not its box.
    for (const auto& p : candidate_rings(sibling)[0]->points)
        EXPECT_NEAR(std::hypot(p.x - 430, p.y - 130), 30, 1.5) << p.x << "," << p.y;
    d.app.context_menu.reset();
    d.draw();
    for (const PaintShape* s : d.painter.of_kind(Kind::polyline))
        EXPECT_NE(s->width, 1.5f);
}

TEST(CanvasOverlay, AnEllipsesHoverOutlineIsOneClosedRingOnTheScreen) {
    OverlayDoc d;
    d.set_view(0, 0, 2);  // page p shows at 2p
    // On the page the centre is (125, 125) and the radius 25; zoom 2 makes that (250, 250) and 50
    // on the screen. The 1.5 allowed below covers a curve drawn as short straight pieces.
    const model::NodeId e = d.add("ellipse", 100, 100, 50, 50);
    d.tab().hovered = e;
    d.select({});  // a selected layer shows no hover outline
    d.draw();
    std::vector<const PaintShape*> rings;
    for (const PaintShape* s : d.painter.of_kind(Kind::polyline))
        if (s->width == 1.5f) rings.push_back(s);
    ASSERT_EQ(rings.size(), 1u);
    const auto& pts = rings[0]->points;
    // More than 8 points shows that a curve was traced and not the four corners of the layer's
    // box.
    ASSERT_GT(pts.size(), 8u);
    EXPECT_EQ(pts.front().x, pts.back().x);  // the close repeats the first point
    EXPECT_EQ(pts.front().y, pts.back().y);
    for (const auto& p : pts)
        EXPECT_NEAR(std::hypot(p.x - 250, p.y - 250), 50, 1.5) << p.x << "," << p.y;
}

TEST(CanvasOverlay, ColumnBandsSitOnTheFrameAtTheZoom) {
    OverlayDoc d;
    d.set_view(0, 0, 2);
    const model::NodeId frame = d.add("frame", 100, 50, 200, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({frame})},
                                 {"props", {{"layoutGrids", json::Json::array({{{"kind", "columns"}}})}}}});
    const model::Node& n = *d.tab().document->nodes.find(frame);
    ASSERT_EQ(n.grids().size(), 1u);
    // The bands come in the frame's own coordinates, so the frame's position is added before
    // scaling. A band that starts at 0 in the frame shows at 2 * (100 + 0) = 200. Bands and fills
    // are compared pair by pair, so both must come in the same order.
    const auto bands = layout::layout_grid_rects(n.grids()[0], n.width, n.height);
    ASSERT_FALSE(bands.empty());
    d.draw();
    std::vector<ui_support::Rect> fills;
    for (const PaintShape* s : d.painter.of_kind(Kind::fill_rect))
        if (s->colour.r == 255 && s->colour.g == 0 && s->colour.a < 255) fills.push_back(s->rect);
    ASSERT_EQ(fills.size(), bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_FLOAT_EQ(fills[i].x0, 2 * (100 + bands[i].x0)) << i;
        EXPECT_FLOAT_EQ(fills[i].y0, 2 * (50 + bands[i].y0)) << i;
        EXPECT_FLOAT_EQ(fills[i].x1, 2 * (100 + bands[i].x1)) << i;
        EXPECT_FLOAT_EQ(fills[i].y1, 2 * (50 + bands[i].y1)) << i;
    }
}

// Frame labels follow the document from frame to frame; focus view on a frame draws only its grids, no
// label, and focus on a layer of another page leaves the ordinary labels.
TEST(CanvasOverlay, LabelsFollowTheDocumentAndFocusViewShowsOnlyTheFocusedGrids) {
    OverlayDoc d;
    const model::NodeId a = d.add("frame", 100, 50, 200, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({a})},
                                 {"props", {{"layoutGrids", json::Json::array({{{"kind", "columns"}}})}}}});
    auto bands = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : d.painter.of_kind(Kind::fill_rect))
            n += s->colour.r == 255 && s->colour.g == 0 && s->colour.a < 255;
        return n;
    };
    auto labelled = [](const std::vector<FrameLabelHit>& hits) {
        std::vector<model::NodeId> out;
        for (const FrameLabelHit& h : hits)
            out.push_back(h.layer);
        // Sorting takes the drawing order out of the comparison. The expected list {a, b}
        // therefore relies on the later frame having the larger id.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(labelled(d.draw()), std::vector<model::NodeId>{a});
    const std::size_t a_bands = bands();
    ASSERT_GT(a_bands, 0u);
    // A frame made after the first frame is labelled in the next.
    const model::NodeId b = d.add("frame", 400, 50, 200, 100);
    d.run("node.set", json::Json{{"ids", json::Json::array({b})},
                                 {"props", {{"layoutGrids", json::Json::array({{{"kind", "columns"}}})}}}});
    EXPECT_EQ(labelled(d.draw()), (std::vector<model::NodeId>{a, b}));
    EXPECT_EQ(bands(), 2 * a_bands);
    // Both frames have the same size and the same grid, so going from twice a_bands back to
    // a_bands means that just one frame's grid is still drawn.
    d.tab().focus = a;
    EXPECT_TRUE(d.draw().empty());
    EXPECT_EQ(bands(), a_bands);
    // A layer of another page: not focus view here.
    const model::NodeId page = d.tab().page;
    const model::NodeId other = d.run("page.add", json::Json{{"name", "Other"}})["id"].get<model::NodeId>();
    // The first page is selected again before the focus is set, and the assertion below makes sure
    // of it, so the focused id really lies off the page being drawn.
    d.run("page.select", json::Json{{"id", page}});
    ASSERT_EQ(d.tab().page, page);
    d.tab().focus = other;
    EXPECT_EQ(labelled(d.draw()).size(), 2u);
}

TEST(CanvasOverlay, PencilPreviewWidthFollowsTheZoom) {
    OverlayDoc d;
    d.app.session.tools.current = engine::Tool::pencil;
    d.app.session.tools.overlay.pencil = {{0, 0}, {10, 10}, {20, 5}};
    // The width fits twice the zoom with a floor of 1: 0.25 would give 0.5 and is raised to 1,
    // while 3 gives 6.
    for (auto [zoom, width] : {std::pair{0.25, 1.0f}, std::pair{3.0, 6.0f}}) {
        d.set_view(0, 0, zoom);
        d.draw();
        const auto strokes = d.of(Kind::polyline, Colour{0, 0, 0, 255});
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0]->width, width);
        EXPECT_FALSE(strokes[0]->closed);
    }
}

TEST(CanvasOverlay, LassoNeedsTwoPointsAndIsDashedAndClosed) {
    OverlayDoc d;
    d.app.session.tools.overlay.lasso = {{0, 0}};
    d.draw();
    EXPECT_TRUE(d.of(Kind::line, kAccent).empty());
    // A 21-point run closed back by 21: dashes at 0, 7, 14 along the first side, on across the corner.
    d.app.session.tools.overlay.lasso = {{0, 0}, {21, 0}};
    d.draw();
    const auto dashes = d.of(Kind::line, kAccent);
    // The way there and back is 42 points long, and a dash of 4 with a gap of 3 repeats every 7,
    // which makes 6 dashes. The fourth starts at distance 21, exactly on the corner, and so runs
    // back from (21, 0).
    ASSERT_EQ(dashes.size(), 6u);
    EXPECT_EQ(dashes[0]->points, (std::vector<ui_support::Point>{{0, 0}, {4, 0}}));
    EXPECT_EQ(dashes[1]->points, (std::vector<ui_support::Point>{{7, 0}, {11, 0}}));
    EXPECT_EQ(dashes[3]->points, (std::vector<ui_support::Point>{{21, 0}, {17, 0}}));
    EXPECT_EQ(dashes[0]->width, 1);
}

TEST(DashedPolyline, ThePatternRunsOnAcrossCorners) {
    ui_support::RecordingPainter p;
    const std::vector<ScreenPoint> pts{{0, 0}, {5, 0}, {5, 10}};
    // The line is left open and is 15 points long, so dashes start at distances 0, 7 and 14. The
    // last has a single point left and is cut short at the end instead of running past it.
    dashed_polyline(p, pts, false, kAccent, 1);
    const auto lines = p.of_kind(Kind::line);
    // A dash 0–4 on the first side; the gap 4–7 turns the corner, so the next dash starts 2 down.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->points, (std::vector<ui_support::Point>{{0, 0}, {4, 0}}));
    EXPECT_EQ(lines[1]->points, (std::vector<ui_support::Point>{{5, 2}, {5, 6}}));
    EXPECT_EQ(lines[2]->points, (std::vector<ui_support::Point>{{5, 9}, {5, 10}}));
}

TEST(CanvasOverlay, RulerStepsAndTicks) {
    struct Case {
        double zoom, step;
    };
    // The ticks end up 50, 100, 10 and 60 points apart. At zoom 0.001 they stand closer than in
    // the other cases although the step is already 10000, and at zoom 60 the step is down to one
    // page unit.
    for (const Case& c : {Case{1, 50}, Case{0.02, 5000}, Case{0.001, 10000}, Case{60, 1}}) {
        OverlayDoc d;
        d.view().rulers = true;
        d.set_view(0, 0, c.zoom);
        // Without galleys the rulers draw no numbers; the tick lines are all this test needs.
        d.draw(false);
        const Colour tick = ui_support::light_tokens()[7];
        std::vector<float> xs;
        // Lines in this colour from y = 14 to y = 20 are the numbered steps of the top ruler, so
        // other lines that share the colour are left out.
        for (const PaintShape* s : d.of(Kind::line, tick))
            if (s->points[0].y == 14 && s->points[1].y == 20) xs.push_back(s->points[0].x);
        ASSERT_GE(xs.size(), 2u) << c.zoom;
        EXPECT_NEAR(xs[1] - xs[0], c.step * c.zoom, 1e-3) << c.zoom;
    }
}

TEST(SelectionBox, LabelsAndHandleCounts) {
    OverlayDoc d;
    const model::NodeId r = d.add("rectangle", 100, 100, 12.345, 7);
    d.select({r});
    d.draw();
    auto texts = d.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12.35 \u00D7 7"), texts.end());
    EXPECT_EQ(d.box_handles(), 0u);  // 12.345 points at zoom 1
    // A negative scale shows without its sign, and the scale is appended after the size, behind a
    // middle dot.
    EXPECT_EQ(selection_size_label(*d.tab().document, d.tab().selection, 12.345, 7, -1.5),
              "12.35 \u00D7 7 \u00B7 1.5x");

    // A line has no height, so its label is the length alone, and it has two handles where a box
    // has four.
    const model::NodeId line = d.add("line", 100, 300, 100, 0);
    d.select({line});
    d.draw();
    texts = d.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100"), texts.end());
    EXPECT_EQ(d.box_handles(), 2u);
}

TEST(SelectionBox, HandlesFromSixteenScreenPointsNoneWhenLocked) {
    OverlayDoc d;
    const model::NodeId r = d.add("rectangle", 100, 100, 10, 10);
    d.select({r});
    d.draw();
    EXPECT_EQ(d.box_handles(), 0u);
    // The layer is still 10 page units wide, but zoom 2 makes it 20 points on the screen, past the
    // limit of 16. The limit is about what is visible, not about the layer's size on the page.
    d.set_view(0, 0, 2);
    d.draw();
    EXPECT_EQ(d.box_handles(), 4u);
    // Locking takes the handles away at a size that had them a moment ago, while the size label
    // stays.
    d.run("node.set", json::Json{{"ids", json::Json::array({r})}, {"props", {{"locked", true}}}});
    d.draw();
    EXPECT_EQ(d.box_handles(), 0u);
    const auto texts = d.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10 \u00D7 10"), texts.end());
    // Without pref.showDimensions the label goes.
    d.app.session.prefs.show_dimensions = false;
    d.draw();
    EXPECT_TRUE(d.texts().empty() ||
                std::find(d.texts().begin(), d.texts().end(), "10 \u00D7 10") == d.texts().end());
}

TEST(SelectionBox, TwoLayersGetAnOutlineHandlesAndLabel) {
    OverlayDoc d;
    const model::NodeId a = d.add("rectangle", 100, 100, 50, 40);
    // The second layer is taller than the first, so the common box ends at its bottom, 160, and
    // not at 140. The chip's top at 169 and its centre at (100 + 250) / 2 = 175 both follow from
    // that common box.
    const model::NodeId b = d.add("rectangle", 200, 100, 50, 60);
    d.select({a, b});
    d.draw();
    EXPECT_EQ(d.box_handles(), 4u);
    // The box outline through the four corners (100, 100)–(250, 160), after the two layer outlines.
    const auto closed = d.of(Kind::polyline, kAccent);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[2]->points,
              (std::vector<ui_support::Point>{{100, 100}, {250, 100}, {250, 160}, {100, 160}}));
    EXPECT_TRUE(closed[2]->closed);
    // The chip is centred under the box, 9 points below its lowest corner.
    const auto chips = d.of(Kind::fill_rect, kAccent);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_FLOAT_EQ(chips[0]->rect.y0, 169);
    EXPECT_FLOAT_EQ((chips[0]->rect.x0 + chips[0]->rect.x1) / 2, 175);
    EXPECT_EQ(chips[0]->radius, 3);
}

TEST(SelectionBox, ArcHandlesFromFortyPoints) {
    OverlayDoc d;
    const model::NodeId small = d.add("ellipse", 100, 100, 30, 30);
    d.select({small});
    d.draw();
    auto rings = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : d.of(Kind::circle, kAccent))
            if (s->width == 1) ++n;
        return n;
    };
    EXPECT_EQ(rings(), 0u);
    // 40 points is exactly the limit, and it counts as large enough.
    const model::NodeId big = d.add("ellipse", 200, 100, 40, 40);
    d.select({big});
    d.draw();
    // A full ellipse without a hole: only the sweep-end handle.
    EXPECT_EQ(rings(), 1u);
}

TEST(LabelChip, BrightAccentIsDrawnDeep) {
    ui_support::RecordingPainter p;
    OverlayContext ctx{p, nullptr, 1, ui_support::light_tokens(), kAccent, {0, 0, 100, 100}, 0, std::nullopt};
    // With an empty text and no galley cache the chip is nothing but its padding, 8 wide and 4
    // tall, with its left edge on the given x. The bright accent is swapped for the deeper green,
    // while another colour passes through unchanged.
    draw_label_chip(ctx, 10, 10, false, "", ui_support::kBrightAccent);
    draw_label_chip(ctx, 10, 10, false, "", Colour{1, 2, 3, 255});
    ASSERT_EQ(p.shapes().size(), 2u);
    EXPECT_EQ(p.shapes()[0].colour, ui_support::kFocusGreen);
    EXPECT_EQ(p.shapes()[1].colour, (Colour{1, 2, 3, 255}));
    EXPECT_EQ(p.shapes()[0].rect, (ui_support::Rect{10, 10, 18, 14}));
}

TEST(ScaledColour, ScalesThePremultipliedBytes) {
    // 0x87 × 0.1 and 0x5F × 0.1 as premultiplied bytes 14 and 10 under alpha 26.
    EXPECT_EQ(scaled_colour(kAccent, 0.1), ui_support::straight_colour({0, 14, 10, 26}));
    EXPECT_EQ(scaled_colour(kAccent, 1), kAccent);
    // A colour with alpha 0 has zero bytes once premultiplied, so its red, green and blue cannot
    // be recovered and come back as 0.
    EXPECT_EQ(scaled_colour(Colour{10, 20, 30, 0}, 0.5), (Colour{0, 0, 0, 0}));
}

TEST(DevBadge, ReadyThenEditedReadsChanged) {
    OverlayDoc d;
    OverlayContext ctx{d.painter, &d.galleys, 1, ui_support::light_tokens(),
                       kAccent,   d.canvas,   0, std::nullopt};
    // The node stands alone, outside any document, because the badge is worked out from the node
    // passed in.
    model::Node n = model::new_node(5, model::Frame{}, "F", 10, 10);
    EXPECT_FALSE(dev_status_badge(ctx, n, 0, 0));
    EXPECT_TRUE(d.painter.shapes().empty());
    n.dev_status = model::DevStatus::readyForDev;
    // The node is both ready and changed, and the change wins: the one text drawn is "Changed".
    // The given x is the badge's left edge, and the given y its middle.
    n.dev_changed = true;
    const auto r = dev_status_badge(ctx, n, 10, 50);
    ASSERT_TRUE(r);
    const auto fills = d.painter.of_kind(Kind::fill_rect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->colour, (Colour{0xA7, 0x5B, 0x00, 255}));
    EXPECT_EQ(fills[0]->radius, 4);
    EXPECT_FLOAT_EQ(r->x0, 10);
    EXPECT_FLOAT_EQ((r->y0 + r->y1) / 2, 50);
    EXPECT_EQ(d.texts(), (std::vector<std::string>{"Changed"}));
}

TEST(VectorEditOverlay, SelectionWinsOverHoverForSegmentWidth) {
    OverlayDoc d;
    const json::Json made =
        d.run("node.create",
              json::Json{{"type", "vector"}, {"x", 100}, {"y", 100}, {"path", "M0 0 L100 0 L100 50"}});
    const model::NodeId id = made["id"].get<model::NodeId>();
    engine::VectorEditState state;
    state.layer = id;
    // Segment 0 is both selected and hovered, so its width shows which of the two wins: 3 for
    // selected against 2.5 for hovered. Segment 1 is neither and keeps 1.5.
    state.selected_segments = {0};
    d.tab().vector_edit = state;
    d.tab().selection = {id};
    d.app.session.tools.vector_hover.hit = std::pair{id, engine::VectorHit{engine::VectorHitSegment{0, 0.5}}};
    d.draw();
    std::vector<float> widths;
    // Closed outlines in the accent colour belong to other overlays and are skipped. What is left
    // comes in segment order, so the widths can be checked by index.
    for (const PaintShape* s : d.of(Kind::polyline, kAccent))
        if (!s->closed) widths.push_back(s->width);
    ASSERT_GE(widths.size(), 2u);
    EXPECT_EQ(widths[0], 3);     // selected and hovered
    EXPECT_EQ(widths[1], 1.5f);  // neither
    // Hovering the second segment instead grows it to 2.5.
    d.app.session.tools.vector_hover.hit = std::pair{id, engine::VectorHit{engine::VectorHitSegment{1, 0.5}}};
    d.draw();
    widths.clear();
    for (const PaintShape* s : d.of(Kind::polyline, kAccent))
        if (!s->closed) widths.push_back(s->width);
    EXPECT_EQ(widths[1], 2.5f);
}

TEST(CanvasOverlay, TheOtherOperandsOfABooleanAreOutlinedFaintly) {
    OverlayDoc d;
    const model::NodeId a = d.add("rectangle", 100, 100, 100, 100);
    const model::NodeId b = d.add("rectangle", 150, 150, 100, 100);
    d.select({a, b});
    d.run("bool.union", json::Json::object());
    // The outlines of the other operands use the accent at 0.6, so filtering by this exact colour
    // keeps them apart from the selected layer's own outline in full accent.
    const Colour faint = scaled_colour(kAccent, 0.6);
    // Nothing selected: no operand outlines.
    d.select({});
    d.draw();
    EXPECT_TRUE(d.of(Kind::polyline, faint).empty());
    // One operand selected: the other one outlined at its quad, 1 point wide; the selected one is not.
    d.select({a});
    d.draw();
    const auto outlines = d.of(Kind::polyline, faint);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0]->width, 1);
    ASSERT_EQ(outlines[0]->points.size(), 4u);
    // The corner (150, 150) and the bottom at 250 are those of the second rectangle, which shows
    // that the operand not selected is the one outlined.
    EXPECT_FLOAT_EQ(outlines[0]->points[0].x, 150);
    EXPECT_FLOAT_EQ(outlines[0]->points[2].y, 250);
    // Both selected: neither is an "other" operand.
    d.select({a, b});
    d.draw();
    EXPECT_TRUE(d.of(Kind::polyline, faint).empty());
}

TEST(CanvasOverlay, ASwapTargetIsTintedOutlinedAndBadged) {
    OverlayDoc d;
    const model::NodeId frame = d.add("frame", 100, 200, 80, 40);
    const model::NodeId main =
        d.run("component.create", json::Json{{"ids", json::Json::array({frame})}})["id"].get<model::NodeId>();
    const model::NodeId inst =
        d.run("instance.create", json::Json{{"component", main}, {"x", 300}, {"y", 200}})["id"]
            .get<model::NodeId>();
    // The commands above may leave a selection behind; clearing it keeps selection overlays out of
    // the shapes checked below.
    d.select({});
    d.draw();
    EXPECT_TRUE(d.of(Kind::fill_convex, Colour{0x97, 0x47, 0xFF, 31}).empty());
    d.app.session.tools.overlay.swap_target = inst;
    d.draw();
    const auto tint = d.of(Kind::fill_convex, Colour{0x97, 0x47, 0xFF, 31});
    ASSERT_EQ(tint.size(), 1u);
    EXPECT_FLOAT_EQ(tint[0]->points[0].x, 300);
    bool outlined = false;
    // Other purple outlines may be on the canvas, so the target's one is picked by being closed, 2
    // wide and starting at the instance's x of 300.
    for (const PaintShape* s : d.of(Kind::polyline, kComponentPurple))
        outlined |= s->closed && s->width == 2 && s->points[0].x == 300;
    EXPECT_TRUE(outlined);
    // The badge: 18 tall, 22 to 4 above the instance's top, as wide as the text + 26.
    const ui_support::Rect* badge = nullptr;
    for (const PaintShape* s : d.of(Kind::fill_rect, kComponentPurple))
        if (s->radius == 4) badge = &s->rect;
    ASSERT_NE(badge, nullptr);
    EXPECT_FLOAT_EQ(badge->x0, 300);
    EXPECT_FLOAT_EQ(badge->y0, 178);
    EXPECT_FLOAT_EQ(badge->y1, 196);
    auto texts = d.texts();
    ASSERT_EQ(std::count(texts.begin(), texts.end(), "Swap instance"), 1);
    for (const PaintShape* s : d.painter.of_kind(Kind::galley))
        if (s->text == "Swap instance") {
            EXPECT_EQ(s->colour, kWhite);
            EXPECT_GT(badge->width(), 26);
        }
    // Cleared, or naming a layer that is gone: nothing.
    d.app.session.tools.overlay.swap_target.reset();
    d.draw();
    EXPECT_TRUE(d.of(Kind::fill_convex, Colour{0x97, 0x47, 0xFF, 31}).empty());
    // An id that no layer has is ignored when drawing, so a target left over after its layer is
    // gone does no harm.
    d.app.session.tools.overlay.swap_target = 999999;
    d.draw();
    EXPECT_TRUE(d.of(Kind::fill_convex, Colour{0x97, 0x47, 0xFF, 31}).empty());
}

TEST(VectorEditOverlay, EveryEditedLayerIsDrawnTheHoverGrowsOnlyItsOwn) {
    OverlayDoc d;
    auto vector = [&](double x) {
        return d
            .run("node.create",
                 json::Json{{"type", "vector"}, {"x", x}, {"y", 100}, {"path", "M0 0 L100 0"}})["id"]
            .get<model::NodeId>();
    };
    const model::NodeId first = vector(100), second = vector(400);
    d.select({first, second});
    d.run("vector.edit.begin", json::Json::object());
    ASSERT_TRUE(d.tab().vector_edit);
    // Editing starts on both selected layers, and the first of them becomes the active one. The
    // hover below is put on the other, to show that its vertex index is not applied to the active
    // layer as well.
    ASSERT_EQ(d.tab().vector_edit->layer, first);
    // Vertices of the second layer are hovered: its first vertex grows, the active layer's do not.
    d.app.session.tools.vector_hover.hit = std::pair{second, engine::VectorHit{engine::VectorHitVertex{0}}};
    d.draw();
    std::vector<std::pair<float, float>> vertices;  // centre x, half-size
    // Vertices are known by their radius of 5. They are sorted by centre, so the first two belong
    // to the first vector, at 100 and 200, and the last two to the second, at 400 and 500.
    for (const PaintShape* s : d.of(Kind::stroke_rect, kAccent))
        if (s->radius == 5) vertices.push_back({(s->rect.x0 + s->rect.x1) / 2, s->rect.width() / 2});
    std::sort(vertices.begin(), vertices.end());
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0], (std::pair{100.0f, 3.5f}));
    EXPECT_EQ(vertices[1], (std::pair{200.0f, 3.5f}));
    EXPECT_EQ(vertices[2], (std::pair{400.0f, 4.5f}));
    EXPECT_EQ(vertices[3], (std::pair{500.0f, 3.5f}));
    // The width tool shows no vertices on any layer.
    d.tab().vector_edit->tool = engine::VectorTool::width;
    d.draw();
    for (const PaintShape* s : d.of(Kind::stroke_rect, kAccent))
        EXPECT_NE(s->radius, 5);
}

TEST(VectorEditOverlay, ThePensOpenEndFollowsThePointerDashedInsideTheCanvas) {
    OverlayDoc d;
    const model::NodeId id =
        d.run("node.create",
              json::Json{{"type", "vector"}, {"x", 100}, {"y", 100}, {"path", "M0 0 L100 0"}})["id"]
            .get<model::NodeId>();
    d.select({id});
    d.run("vector.edit.begin", json::Json::object());
    ASSERT_TRUE(d.tab().vector_edit);
    d.tab().vector_edit->tool = engine::VectorTool::pen;
    // Vertex 1 is the second point of the path, at (200, 100) on the screen, and the dashed line
    // starts there.
    d.tab().vector_edit->anchor = 1;
    auto draw_with = [&](std::optional<ScreenPoint> pointer) {
        d.painter.clear();
        OverlayContext ctx{d.painter, nullptr, 1, ui_support::light_tokens(), kAccent, d.canvas, 0, pointer};
        draw_canvas_overlays(ctx, d.app, d.memory);
        return d.of(Kind::line, kAccent);
    };
    // From the open end (200, 100) straight down to the pointer: 4-point dashes, 3 apart.
    const auto dashes = draw_with(ScreenPoint{200, 170});
    // 70 points at 7 for a dash and its gap make 10 dashes. The path's own segment is a polyline,
    // so it does not add to this count of lines.
    ASSERT_EQ(dashes.size(), 10u);
    EXPECT_FLOAT_EQ(dashes[0]->points[0].x, 200);
    EXPECT_FLOAT_EQ(dashes[0]->points[0].y, 100);
    EXPECT_FLOAT_EQ(dashes[0]->points[1].y, 104);
    EXPECT_FLOAT_EQ(dashes[1]->points[0].y, 107);
    EXPECT_TRUE(draw_with(ScreenPoint{200, 700}).empty());  // below the canvas
    EXPECT_TRUE(draw_with(std::nullopt).empty());
    d.tab().vector_edit->anchor.reset();
    EXPECT_TRUE(draw_with(ScreenPoint{200, 170}).empty());
}

// The active layer's selected region is hatched and outlined, and the cut tool's line drawn 1.4 wide, all
// under the network's own segments.
TEST(VectorEditOverlay, ASelectedRegionIsHatchedAndTheCutLineDrawnUnderTheNetwork) {
    OverlayDoc d;
    const model::NodeId id = d.run("node.create", json::Json{{"type", "vector"},
                                                             {"x", 100},
                                                             {"y", 100},
                                                             {"path", "M0 0 L100 0 L100 100 L0 100 Z"}})["id"]
                                 .get<model::NodeId>();
    d.select({id});
    d.run("vector.edit.begin", json::Json::object());
    ASSERT_TRUE(d.tab().vector_edit);
    // Returns positions in the painter's list and not the shapes themselves, because the position
    // is the drawing order: a smaller one was painted earlier and lies underneath. The widths tell
    // the parts apart: 1.25 for stripes, 1.4 for the cut line, 1.5 for segments and 2 for the
    // region's outline.
    auto of_width = [&](Kind k, float w) {
        std::vector<std::size_t> at;  // positions in drawing order
        const auto& shapes = d.painter.shapes();
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].kind == k && shapes[i].colour == kAccent && shapes[i].width == w) at.push_back(i);
        return at;
    };
    d.draw();
    EXPECT_TRUE(of_width(Kind::line, 1.25f).empty());
    EXPECT_TRUE(of_width(Kind::line, 1.4f).empty());
    d.tab().vector_edit->regions = {0};
    d.draw();
    const auto stripes = of_width(Kind::line, 1.25f);
    ASSERT_GE(stripes.size(), 10u);
    // Both ends of each stripe must lie within the square from 100 to 200, so the hatching is
    // clipped to the region. The small margin allows for rounding in float coordinates.
    for (std::size_t i : stripes)
        for (const ui_support::Point& p : d.painter.shapes()[i].points) {
            EXPECT_GE(p.x, 100 - 1e-3);
            EXPECT_LE(p.x, 200 + 1e-3);
            EXPECT_GE(p.y, 100 - 1e-3);
            EXPECT_LE(p.y, 200 + 1e-3);
        }
    const auto outline = of_width(Kind::polyline, 2);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(d.painter.shapes()[outline[0]].points.size(), 4u);
    const auto segments = of_width(Kind::polyline, 1.5f);
    ASSERT_FALSE(segments.empty());
    EXPECT_LT(outline[0], segments.front());
    // The cut tool's line from its press to the pointer, on screen.
    d.app.session.tools.overlay.cut_line = std::pair{geom::Point{120, 150}, geom::Point{400, 150}};
    d.draw();
    const auto cut = of_width(Kind::line, 1.4f);
    ASSERT_EQ(cut.size(), 1u);
    // The line keeps its full length and ends at 400, well outside the square: it is not clipped
    // to the shape being cut.
    EXPECT_EQ(d.painter.shapes()[cut[0]].points, (std::vector<ui_support::Point>{{120, 150}, {400, 150}}));
    EXPECT_LT(cut[0], of_width(Kind::polyline, 1.5f).front());
}

// The paint tool over a filled region: the region the hover marks is hatched and outlined once (the
// area under the pointer is that same region), and moving off it takes the hatching away.
TEST(VectorEditOverlay, ThePaintToolsHoveredRegionIsHatchedOnce) {
    OverlayDoc d;
    const model::NodeId id =
        d.run(
             "node.create",
             json::Json{{"type", "rectangle"}, {"x", 100}, {"y", 100}, {"width", 100}, {"height", 100}})["id"]
            .get<model::NodeId>();
    d.select({id});
    d.run("vector.edit.begin", json::Json::object());
    d.run("vector.edit.tool", json::Json{{"tool", "paint"}});
    // Sends a real hover event through the engine, so that the region is found by hit testing and
    // not set by the test. The ASSERT leaves only this lambda when it fails, which is why the
    // state is checked again after the call.
    auto hover = [&](double x, double y) {
        engine::CanvasPointerEvent e;
        e.kind = engine::CanvasPointerEventKind::Hover;
        e.x = x;
        e.y = y;
        e.zoom = 1;
        ASSERT_TRUE(engine::handle_canvas_event(d.app.session, e));
    };
    auto outlines = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : d.of(Kind::polyline, kAccent))
            if (s->closed && s->width == 2) ++n;
        return n;
    };
    hover(150, 150);
    ASSERT_EQ(d.tab().vector_edit->region_hover, 0u);
    d.draw();
    EXPECT_EQ(outlines(), 1u);
    EXPECT_FALSE(d.of(Kind::line, kAccent).empty());  // the stripes
    // 260 lies below the rectangle's bottom edge at 200, so no region is under the pointer any
    // more.
    hover(150, 260);
    EXPECT_FALSE(d.tab().vector_edit->region_hover);
    d.draw();
    EXPECT_EQ(outlines(), 0u);
}

TEST(TextEditOverlay, TheCaretBlinksHalfASecondAndASelectionIsFilled) {
    OverlayDoc d;
    const json::Json made =
        d.run("node.create", json::Json{{"type", "text"}, {"x", 100}, {"y", 100}, {"text", "Hello"}});
    const model::NodeId id = made["id"].get<model::NodeId>();
    // Both text positions are 2, so nothing is selected and the caret blinks.
    d.tab().text_edit = engine::TextEditState{id, 2, 2, false, std::nullopt};
    const Colour caret = ui_support::light_tokens()[5];
    auto draw_at = [&](double now) {
        d.painter.clear();
        OverlayContext ctx{d.painter, nullptr,  1,   ui_support::light_tokens(),
                           kAccent,   d.canvas, now, std::nullopt};
        draw_canvas_overlays(ctx, d.app, d.memory);
    };
    // The caret is on for the first half of each second: 0.2 shows it, 0.7 hides it, and 1.1 is
    // 0.1 into the next second and shows it again.
    draw_at(0.2);
    EXPECT_EQ(d.of(Kind::line, caret).size(), 1u);
    draw_at(0.7);
    EXPECT_TRUE(d.of(Kind::line, caret).empty());
    draw_at(1.1);
    EXPECT_EQ(d.of(Kind::line, caret).size(), 1u);
    // With a selection the caret stays and the range is filled.
    d.tab().text_edit->anchor = 0;
    draw_at(0.7);
    EXPECT_EQ(d.of(Kind::line, caret).size(), 1u);
    EXPECT_FALSE(d.painter.of_kind(Kind::fill_convex).empty());
}

// An empty text lays out one line of its font's height, yet its caret is the fixed 14 points a zoom.
TEST(TextEditOverlay, AnEmptyTextsCaretIsFourteenPointsAZoom) {
    OverlayDoc d;
    const json::Json made =
        d.run("node.create", json::Json{{"type", "text"}, {"x", 100}, {"y", 100}, {"text", ""}});
    const model::NodeId id = made["id"].get<model::NodeId>();
    d.tab().text_edit = engine::TextEditState{id, 0, 0, false, std::nullopt};
    const Colour caret = ui_support::light_tokens()[5];
    // Only the zoom changes and the centre stays, so the caret's place on the screen moves too.
    // The test therefore compares its length, 14 and then 28 points, and that it is upright.
    for (const double zoom : {1.0, 2.0}) {
        d.tab().view.zoom = zoom;
        d.painter.clear();
        OverlayContext ctx{d.painter, nullptr,  1,   ui_support::light_tokens(),
                           kAccent,   d.canvas, 0.2, std::nullopt};
        draw_canvas_overlays(ctx, d.app, d.memory);
        const auto lines = d.of(Kind::line, caret);
        ASSERT_EQ(lines.size(), 1u) << zoom;
        EXPECT_FLOAT_EQ(lines[0]->points[1].y - lines[0]->points[0].y, static_cast<float>(14 * zoom));
        EXPECT_FLOAT_EQ(lines[0]->points[1].x, lines[0]->points[0].x);
    }
}

TEST(TextEditOverlay, AComposedTextIsUnderlinedBetweenBaselineAndBottom) {
    OverlayDoc d;
    const json::Json made =
        d.run("node.create", json::Json{{"type", "text"}, {"x", 100}, {"y", 100}, {"text", "Hello"}});
    const model::NodeId id = made["id"].get<model::NodeId>();
    ASSERT_TRUE(engine::begin_text_edit(d.app.session, id, 5, false));
    const Colour ink = ui_support::light_tokens()[5];
    // The caret and the underline share one colour, so the direction tells them apart: the
    // underline is level on straight text, the caret upright.
    auto horizontal = [&] {
        std::vector<const PaintShape*> out;
        for (const PaintShape* s : d.of(Kind::line, ink))
            if (s->points[0].y == s->points[1].y) out.push_back(s);
        return out;
    };
    d.draw();
    EXPECT_TRUE(horizontal().empty());
    ASSERT_TRUE(engine::set_text_preedit(d.app.session, "abc", std::nullopt));
    // Only a preview the frame made is drawn from; the overlay never builds one.
    d.draw();
    EXPECT_TRUE(horizontal().empty());
    // This call builds the preview and keeps it in the widget memory, where the next draw finds
    // it. The composed text sits behind the 5 letters of "Hello" and is 3 long, hence the range
    // from 5 to 8.
    const auto preview = cached_text_edit_preview(d.app, d.memory);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->start, 5u);
    EXPECT_EQ(preview->end, 8u);
    EXPECT_EQ(cached_text_edit_preview(d.app, d.memory), preview);  // kept while the edit stays
    d.draw();
    const auto under = horizontal();
    ASSERT_EQ(under.size(), 1u);
    // The composed run begins where "Hello" ends and lies under the line's baseline, above its bottom.
    const model::Node* n = preview->document->nodes.find(id);
    ASSERT_NE(n, nullptr);
    const auto laid = text::layout_node_text(*n);
    ASSERT_TRUE(laid && laid->layout && !laid->layout->lines.empty());
    const text::LayoutLine& line = laid->layout->lines[0];
    const auto rects = text::text_selection_rects(*laid->layout, 5, 8);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(under[0]->points[0].x, 100 + rects[0].x0, 0.01);
    EXPECT_NEAR(under[0]->points[1].x, 100 + rects[0].x1, 0.01);
    EXPECT_GT(rects[0].x1 - rects[0].x0, 1);
    // The underline lies 35% of the way from the baseline down to the line's bottom. With a
    // baseline at 10 and a bottom at 20 that is 13.5, to which the text's offset and the layer's y
    // of 100 are added.
    const double want =
        100 + laid->offset_y + line.baseline + 0.35 * (line.top + line.height - line.baseline);
    EXPECT_NEAR(under[0]->points[0].y, want, 0.01);
    EXPECT_LT(line.baseline, line.top + line.height);
    // The composition ends: the preview goes with it.
    ASSERT_TRUE(engine::set_text_preedit(d.app.session, "", std::nullopt));
    EXPECT_FALSE(cached_text_edit_preview(d.app, d.memory));
    d.draw();
    EXPECT_TRUE(horizontal().empty());
}

// Composed text set on a path: the underline's ends lie on the path, so on a vertical path it runs down.
TEST(TextEditOverlay, TheCompositionUnderlineFollowsATextPath) {
    OverlayDoc d;
    const model::NodeId t =
        d.run("node.create", json::Json{{"type", "text"}, {"x", 0}, {"y", 0}, {"text", "Hello"}})["id"]
            .get<model::NodeId>();
    // The path runs straight down from (300, 100). The text itself was placed at x = 0, so an
    // underline near 300 can only have come from following the path.
    const model::NodeId v =
        d.run("node.create",
              json::Json{{"type", "vector"}, {"x", 300}, {"y", 100}, {"path", "M0 0 L0 400"}})["id"]
            .get<model::NodeId>();
    d.run("text.onPath", json::Json{{"text", t}, {"path", v}});
    ASSERT_TRUE(engine::begin_text_edit(d.app.session, t, 5, false));
    ASSERT_TRUE(engine::set_text_preedit(d.app.session, "abc", std::nullopt));
    ASSERT_TRUE(cached_text_edit_preview(d.app, d.memory));
    d.painter.clear();
    // Half a second in, the collapsed caret is hidden: the one line in ink is the underline.
    OverlayContext ctx{d.painter, nullptr,  1,   ui_support::light_tokens(),
                       kAccent,   d.canvas, 0.7, std::nullopt};
    draw_canvas_overlays(ctx, d.app, d.memory);
    const auto under = d.of(Kind::line, ui_support::light_tokens()[5]);
    ASSERT_EQ(under.size(), 1u);
    const ui_support::Point a = under[0]->points[0], b = under[0]->points[1];
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_GT(std::abs(b.y - a.y), 1);
    EXPECT_NEAR(a.x, 300, 20);  // beside the path, not where the straight text would be
    EXPECT_GE(std::min(a.y, b.y), 100);
}

TEST(SlotFrames, DashedAlwaysLabelledOnlyWhenTheNameFits) {
    OverlayDoc d;
    const model::NodeId main = d.add("component", 100, 100, 300, 200);
    auto slot = [&](double w) {
        json::Json p{{"type", "frame"}, {"x", 10},      {"y", 10},
                     {"width", w},      {"height", 40}, {"parent", json::json_uint(main)},
                     {"name", "Body"}};
        const model::NodeId f = d.run("node.create", p)["id"].get<model::NodeId>();
        d.run("component.makeSlot", json::Json{{"id", json::json_uint(f)}, {"name", "Body"}});
        return f;
    };
    // 20 points are too few for the name, so the dashes are drawn without it; at 200 the same slot
    // shows it once.
    const model::NodeId narrow = slot(20);
    d.select({main});
    d.draw();
    EXPECT_FALSE(d.of(Kind::line, kComponentPurple).empty());  // the dashes
    auto texts = d.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Body"), 0);
    d.run("node.set",
          json::Json{{"ids", json::Json::array({json::json_uint(narrow)})}, {"props", {{"width", 200}}}});
    d.select({main});
    d.draw();
    texts = d.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Body"), 1);
}

TEST(GuideOverlay, TheHoveredGuideIsEmphasisedWithItsPosition) {
    OverlayDoc d;
    d.view().rulers = true;
    d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120.5}});
    d.painter.clear();
    OverlayContext ctx{d.painter, nullptr,  1, ui_support::light_tokens(),
                       kAccent,   d.canvas, 0, ScreenPoint{122, 300}};
    draw_canvas_overlays(ctx, d.app, d.memory);
    const auto lines = d.of(Kind::line, kGuideColour);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->width, 2);
    const auto chips = d.of(Kind::fill_rect, kGuideColour);
    ASSERT_EQ(chips.size(), 1u);
    // Its first point (120.5, 0) kept inside the rulers, then 4 in.
    EXPECT_FLOAT_EQ(chips[0]->rect.x0, 124.5f);
    EXPECT_FLOAT_EQ(chips[0]->rect.y0, 24);
    // Away from it: thin and unlabelled.
    d.painter.clear();
    // The same context is used again with just the pointer changed, so the thinner line and the
    // missing chip come from the distance to the guide.
    ctx.pointer = ScreenPoint{300, 300};
    draw_canvas_overlays(ctx, d.app, d.memory);
    EXPECT_EQ(d.of(Kind::line, kGuideColour)[0]->width, 1);
    EXPECT_TRUE(d.of(Kind::fill_rect, kGuideColour).empty());
}

}  // namespace
}  // namespace brendosta::ui
