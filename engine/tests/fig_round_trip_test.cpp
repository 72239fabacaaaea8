// Every starter template written as a .fig file and read back: each layer keeps its paints, strokes,
// effects, text, style and variable links, layout and constraints, and its frames draw the same.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/document_open.h"
#include "engine/fig_pattern_tiles.h"
#include "engine/templates/kit.h"
#include "engine/templates/templates.h"
#include "engine/templates/tests/template_fixture.h"
#include "engine/tests/fig_round_trip_compare.h"
#include "format/fig/export/fig_export.h"
#include "json/value.h"
#include "model/effect.h"
#include "model/json/node_codec.h"
#include "model/paint.h"
#include "model/tree.h"
#include "model/variables.h"
#include "render/render.h"

namespace brendosta::engine {
namespace {

using testing::compare;
using testing::Comparison;
using testing::mean_difference;
using testing::node;

using json::Json;

// Every style kind, paint kind, stroke alignment with side weights and dashes, effect kind, a grid with
// tracks of every size, variants with a property, an instance with overrides and variables with modes.
model::Document hand_made() {
    // Built in two stages. Kit commands first fill the session t, then doc is taken from it and
    // edited directly through the model calls. Those later edits go to doc only, so a step that
    // needs a kit command has to come before that point.
    TemplateSession t = testing::fresh_template_session();
    const auto page = kit_current_page(t);
    EXPECT_TRUE(page);
    // A function that returns a value cannot use the ASSERT macros, so a failed step is recorded
    // with EXPECT and followed by a plain return wherever going on would dereference nothing.
    if (!page) return {};
    // Each variable has two values, as many as there are names in modes below; the counts must be
    // kept in step when a mode is added.
    const KitVariable vars[] = {{"Brand", "color", {Json("#3366CC"), Json("#99BBFF")}},
                                {"Gap", "float", {kit_number(8), kit_number(16)}}};
    const std::string_view modes[] = {"Light", "Dark"};
    EXPECT_TRUE(kit_variables(t, "Theme", modes, vars));
    // These styles and the Theme variables have to exist before the bind below: it looks up "Line"
    // with at(), which throws for a name that is not there, and it refers to the variable "Brand"
    // by name.
    const KitPaintStyle paints[] = {{"Line", "#FF0000"}, {"Ink", "#202020"}};
    EXPECT_TRUE(kit_paint_styles(t, paints));
    // The strokes' paint style takes its colour from a variable.
    EXPECT_TRUE(kit_run(t, "style.bind",
                        Json{{"style", t.style_ids.at("Line")}, {"field", "fill"}, {"variable", "Brand"}}));
    const KitTextStyle texts[] = {{"Body", "Regular", 16, 24}};
    EXPECT_TRUE(kit_text_styles(t, texts));

    auto board = kit_frame(t, *page, "Board", {0, 0, 640, 480}, Json{{"fill", "Ink"}});
    // Three column tracks and two row tracks give six cells, for the six layers put in below:
    // three boxes, the sided one and two texts. The tracks mix shares, a fixed size and "auto"
    // because the format keeps only track counts; this brings up the "layout" entry of kLimits,
    // which strips column_tracks and row_tracks from both sides before the second comparison.
    auto grid = kit_stack_frame(t, *board, "Grid", "horizontal", 10, kit_number(12),
                                Json{{"columnTracks", Json::array({"1fr", "120", "auto"})},
                                     {"rowTracks", Json::array({"auto", "2fr"})},
                                     {"gridColumns", json::json_uint(3)},
                                     {"gridRows", json::json_uint(2)},
                                     {"layout", "grid"},
                                     {"crossGap", kit_number(6)}});
    if (!board || !grid) {
        ADD_FAILURE() << "no board";
        return {};
    }
    const std::string_view aligns[] = {"inside", "center", "outside"};
    std::vector<NodeId> boxes;
    for (std::string_view align : aligns) {
        auto box =
            kit_rect(t, *grid, fmt::format("Box {}", align), {0, 0, 80, 60},
                     Json{{"stroke", "Line"}, {"strokeWeight", kit_number(3)}, {"strokeAlign", align}});
        if (box) boxes.push_back(*box);
    }
    EXPECT_EQ(boxes.size(), 3u);
    // The four side weights all differ, so a side lost or exchanged for another shows as a
    // difference in "stroke": 1 against 2 is far outside the tolerance of near().
    auto sided = kit_rect(
        t, *grid, "Sided", {0, 0, 80, 60},
        Json{{"stroke", "#00AA00"},
             {"strokeSides", Json::array({kit_number(1), kit_number(2), kit_number(3), kit_number(4)})},
             {"dashes", Json::array({kit_number(4), kit_number(2)})}});
    EXPECT_TRUE(sided);
    auto words = kit_text(t, *grid, "Styled words", "Body", "Ink", Json::object());
    auto runs = kit_free_text(t, *grid, "Run words", {14, 20}, "Regular", "#202020", Json::object());
    EXPECT_TRUE(words && runs);
    EXPECT_TRUE(kit_free_text(t, *board, "Loose text", {13, 20}, "Bold", "#112233", Json::object()));

    // The two components differ in the State part of their names and are joined into one set
    // below. Only the caption of the first is tied to the Label property.
    auto button = kit_stack(t, "component", *board, "State=Default", "horizontal", 8, kit_number(8),
                            Json{{"fill", "Line"}});
    auto caption = kit_text(t, *button, "Press", "Body", "Ink", Json::object());
    auto hover = kit_stack(t, "component", *board, "State=Hover", "horizontal", 8, kit_number(8),
                           Json{{"fill", "Ink"}});
    auto hover_caption = kit_text(t, *hover, "Press", "Body", "Line", Json::object());
    if (button && hover && caption && hover_caption) {
        const NodeId variants[] = {*button, *hover};
        EXPECT_TRUE(kit_combine_variants(t, "Button", variants, Json::object()));
        const NodeId labels[] = {*caption};
        EXPECT_TRUE(kit_component_property(t, *button, "Label", "Press", labels));
        // The instance overrides both the label and the opacity. Opacity is not among the fields
        // in kCompared, so a change to it can show only in the render of Board.
        EXPECT_TRUE(
            kit_instance(t, *button, *board, Json{{"Label", "Go"}}, Json{{"opacity", kit_number(0.5)}}));
    }
    {
        // The fill is bound in the long spelling. An import that answers with the short "fill"
        // still matches, as compare() passes both sides through bound_in_one_spelling().
        const KitBinding bind[] = {{"fills/0/color", "Brand"}, {"gap", "Gap"}};
        EXPECT_TRUE(kit_bind_variable(t, *grid, bind));
        EXPECT_TRUE(kit_set_mode(t, *grid, "Dark"));
    }

    // Values the commands above do not reach: every paint and effect kind, layout grids, and styles of
    // effects, grids and gradients taken from the layers that show them.
    model::Document doc = testing::doc_of(t);
    // The four gradients share stops and end points and differ only in kind, so a kind that is
    // mixed up on the way is the only thing that can tell them apart.
    auto gradient = [](model::GradientKind kind) {
        model::Gradient g;
        g.kind = kind;
        g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
        g.from = {0.5, 0};
        g.to = {0.5, 1};
        g.width = {0, 0};
        return model::Paint{g};
    };
    // Starts to the right of the 640 wide board. With a step of 80 the 60 wide squares begin at
    // 700, 780, 860 and 940, leaving 20 between neighbours.
    double x = 700;
    std::vector<NodeId> painted;
    for (auto kind : {model::GradientKind::linear, model::GradientKind::radial, model::GradientKind::angular,
                      model::GradientKind::diamond}) {
        model::Node n = model::new_node(model::take_new_id(doc), model::Rectangle{},
                                        fmt::format("Gradient {}", base::name_of(kind)), 60, 60);
        n.transform = geom::Affine::translate(x, 0);
        // Two paints, the second half transparent, make the order of the list count:
        // first_difference() compares arrays index by index. These squares sit directly on the
        // page and are not frames, so check_round_trip() does not render them and their fills are
        // checked as values alone.
        n.fills = {gradient(kind), model::paint_solid({0, 1, 0, 0.5f})};
        x += 80;
        painted.push_back(n.id);
        EXPECT_TRUE(model::insert_node(doc, std::move(n), *page));
    }
    model::Node fx = model::new_node(model::take_new_id(doc), model::Frame{}, "Effects", 120, 120);
    fx.transform = geom::Affine::translate(700, 100);
    fx.fills = {model::paint_solid({1, 1, 1, 1})};
    for (const char* kind : {"dropShadow", "innerShadow", "layerBlur", "backgroundBlur", "glass"})
        if (auto e = model::default_effect(kind)) fx.effects.push_back(*e);
    model::LayoutGrid columns;
    columns.kind = model::GridKind::columns;
    columns.count = 4;
    fx.extras->grids = {columns, model::LayoutGrid{}};
    // The id is saved before the node is moved into the document; from then on the layer is
    // reached by looking the id up in doc.
    const NodeId fx_id = fx.id;
    EXPECT_TRUE(model::insert_node(doc, std::move(fx), *page));
    std::uint64_t next = 100;
    // Appends a style to doc and returns its id for linking. The style is copied into the list, so
    // s.id is still there to return.
    auto add_style = [&](std::string name, model::StyleKind kind) {
        model::Style s;
        s.id = model::new_style_id(doc.styles, 1, next);
        s.name = std::move(name);
        s.kind = std::move(kind);
        doc.styles.push_back(s);
        return s.id;
    };
    // The styles are made from the values their layers already show, and the layers are linked
    // afterwards, so link and values agree. add_style() touches only doc.styles, which leaves this
    // reference into the nodes usable across the calls.
    const model::Node& shown = *model::node_by_id(doc, fx_id);
    const std::string lift = add_style("Lift", model::StyleEffect{shown.effects});
    const std::string cols = add_style("Columns", model::StyleGrid{shown.grids()});
    const std::string glow = add_style("Glow", model::StylePaint{model::node_by_id(doc, painted[0])->fills});
    model::Node& fx_mut = *model::node_mut(doc, fx_id);
    fx_mut.styles->effect = lift;
    fx_mut.styles->grid = cols;
    model::node_mut(doc, painted[0])->styles->fill = glow;
    // A list nested two levels deep, and a line with an arrow at one end only.
    model::Text listed(model::TextData{});
    listed->characters = "One\nTwo\nThree";
    listed->auto_resize = model::TextAutoResize::none;
    // One entry for each of the three lines in characters; a line added there needs an entry here.
    listed->paragraphs = {{model::ListStyle::bulleted, 0, 0},
                          {model::ListStyle::bulleted, 1, 0},
                          {model::ListStyle::numbered, 2, 0}};
    model::Node list_layer =
        model::new_node(model::take_new_id(doc), std::move(listed), "Nested list", 200, 60);
    list_layer.transform = geom::Affine::translate(700, 300);
    list_layer.fills = {model::paint_solid({0, 0, 0, 1})};
    EXPECT_TRUE(model::insert_node(doc, std::move(list_layer), *page));
    model::Node arrow = model::new_node(model::take_new_id(doc), model::Line{}, "Arrow", 120, 0);
    arrow.transform = geom::Affine::translate(700, 400);
    arrow.strokes = {model::paint_solid({0, 0, 0, 1})};
    arrow.stroke->weight = 2;
    arrow.stroke->cap_end = model::StrokeCap::lineArrow;
    EXPECT_TRUE(model::insert_node(doc, std::move(arrow), *page));
    // A pattern of dots, which the format holds as a tiled image of its cell.
    model::Node dot = model::new_node(model::take_new_id(doc), model::Ellipse{}, "Pattern dot", 10, 10);
    dot.transform = geom::Affine::translate(900, 300);
    dot.fills = {model::paint_solid({0.8f, 0.2f, 0.2f, 1})};
    const NodeId dot_id = dot.id;
    EXPECT_TRUE(model::insert_node(doc, std::move(dot), *page));
    // The pattern names its source layer by id, so the dot is inserted first. The dotted rectangle
    // goes inside Board and not on the page, so that the tiled image the format puts in its place
    // is also compared by eye of the renderer: the "fills" limit reduces both paints to the same
    // marker and would not notice a wrong picture.
    model::PatternPaint dots;
    dots.source = dot_id;
    dots.spacing = {6, 6};
    model::Node dotted = model::new_node(model::take_new_id(doc), model::Rectangle{}, "Dotted", 96, 64);
    dotted.transform = geom::Affine::translate(20, 380);
    dotted.fills = {model::Paint{dots}};
    EXPECT_TRUE(model::insert_node(doc, std::move(dotted), *board));
    // What the format cannot hold, kept as values: a layer's own place in its grid cell. A text style on
    // part of a text it holds.
    if (sided) model::node_mut(doc, *sided)->child_layout->grid_align_h = model::CellAlign::max;
    if (runs) {
        auto* text = std::get_if<model::Text>(&model::node_mut(doc, *runs)->kind);
        // The id the session recorded under "Body" also holds in doc, which was taken from that
        // session.
        const auto body = t.style_ids.find("Body");
        if (text && body != t.style_ids.end()) {
            // Starts from the layer's own style so that the run differs only in size and style
            // link. Size 20 matches neither the layer's 14 nor Body's 16, so a run that falls back
            // to either one shows up in "runs". It covers the word "Run" of "Run words".
            model::TextStyle part = (*text)->style;
            part.font_size = 20;
            part.style_id = body->second;
            (*text)->runs.push_back({0, 3, part});
        }
    }
    return doc;
}

// The parameter is a template's id; the test body looks the template up again from it.
class FigRoundTrip : public ::testing::TestWithParam<std::string_view> {};

// The document after `.fig` and back meets the original: no field lost beyond the format's limits,
// and every top-level frame draws the same.
void check_round_trip(const model::Document& original) {
    // Exports to bytes in memory, opens them again, then checks the notes, the fields and the
    // renders in turn. An ASSERT here leaves only this function, which is enough as both tests
    // call it last. The later checks use EXPECT, so one run reports field and drawing differences
    // together.
    const model::Document* before = &original;
    auto exported = format::fig::export_fig_file(*before, std::nullopt, fig_pattern_tiles(*before));
    ASSERT_TRUE(exported) << format::load_error_text(exported.error());
    auto opened = open_bytes(exported->bytes, "t.fig");
    ASSERT_TRUE(opened) << opened.error().text();
    // Export and import can each report a limit, and compare() excuses a difference only when its
    // note is in this joint list.
    std::vector<std::string> notes = exported->notes;
    notes.insert(notes.end(), opened->notes.begin(), opened->notes.end());
    const model::Document& after = opened->document;

    // Only a document with a pattern among its fills must give the pattern note. In that case no
    // pattern fill may come back either, since each should have become an image.
    bool patterned = false;
    for (const auto& [id, n] : before->nodes)
        for (const model::Paint& p : n.fills)
            patterned = patterned || model::paint_is<model::PatternPaint>(p.kind);
    if (patterned) {
        EXPECT_TRUE(testing::has_note(notes, "pattern fills were written as tiled images of their cells"));
        for (const auto& [id, n] : after.nodes)
            for (const model::Paint& p : n.fills)
                EXPECT_FALSE(model::paint_is<model::PatternPaint>(p.kind)) << n.name;
    }
    // Every note tells of a loss the comparison allows for: none for what came back whole.
    for (const std::string& note : notes) {
        bool explained = false;
        // The note has to begin with the limit's text but may go on after it. This is stricter
        // than has_note(), which finds the text anywhere in a note.
        for (const testing::FormatLimit& l : testing::kLimits)
            explained = explained || note.starts_with(l.note);
        EXPECT_TRUE(explained) << "a note for no loss: " << note;
    }
    const Comparison c = compare(*before, after, notes);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list. Taking it out into a variable before the check would break that.
    EXPECT_TRUE(c.structure.empty()) << "children differ under " << c.structure.front();
    // Losses are grouped by field, giving one failure per field however many layers differ. A
    // difference that a limit fully explains is in c.limited and is only printed; without the
    // matching note it would be counted here.
    for (const auto& [field, loss] : c.losses)
        ADD_FAILURE() << field << " differs on " << loss.count << " layers, first " << loss.example;
    for (const auto& [field, loss] : c.limited)
        std::cout << "format limit: " << field << " on " << loss.count << " layers (" << loss.example
                  << ")\n";

    std::size_t drawn = 0;
    // Both bounds are needed because differing page or child counts were reported above without
    // ending the function. Frames are paired by position, as in pair_layers().
    for (std::size_t p = 0; p < before->pages.size() && p < after.pages.size(); ++p) {
        const auto& top_a = node(*before, before->pages[p]).children;
        const auto& top_b = node(after, after.pages[p]).children;
        for (std::size_t i = 0; i < top_a.size() && i < top_b.size(); ++i) {
            const model::Node& frame = node(*before, top_a[i]);
            // Of the layers hand_made() puts on the page, Effects is drawn, while the gradient
            // squares, the list, the arrow and the dot are passed over here.
            if (!model::is_kind<model::Frame>(frame.kind) && !model::is_kind<model::Component>(frame.kind) &&
                !model::is_kind<model::ComponentSet>(frame.kind))
                continue;
            auto a = render::render_node_image(*before, top_a[i], 1);
            auto b = render::render_node_image(after, top_b[i], 1);
            EXPECT_EQ(a.has_value(), b.has_value()) << frame.name;
            // With one image missing the failure is already recorded, and going on would
            // dereference an empty result. When both are missing the frame passes but is not
            // counted as drawn.
            if (a.has_value() != b.has_value()) continue;
            if (!a) continue;
            ++drawn;
            // The limit is an average over all channel values: for 40,000 of them the differences
            // may add up to 20,000. Images of unlike size give infinity and fail here, which is
            // why the message prints both sizes.
            EXPECT_LE(mean_difference(*a, *b), 0.5) << frame.name << ": " << a->width << "x" << a->height
                                                    << " became " << b->width << "x" << b->height;
        }
    }
    // Without this, a document whose frames were all skipped would pass with no picture compared.
    EXPECT_GT(drawn, 0u) << "no top-level frame was drawn";
}

TEST_P(FigRoundTrip, KeepsEveryLayerAndDrawsTheSame) {
    const TemplateInfo* row = find_template(GetParam());
    ASSERT_NE(row, nullptr);
    auto doc = build_template(*row, model::Color{1, 1, 1, 1});
    ASSERT_TRUE(doc) << doc.error().text();
    check_round_trip(*doc);
}

TEST(FigRoundTripHandMade, KeepsEveryKindOfStyleStrokeEffectAndBinding) {
    const model::Document doc = hand_made();
    // hand_made() gives back an empty document when its page or board could not be made; there is
    // nothing to compare then.
    ASSERT_FALSE(doc.pages.empty());
    check_round_trip(doc);
}

// Reads the registry, so a newly registered template gets its test without a change here. The
// results are views, so the characters of the ids must stay alive until the tests have run.
std::vector<std::string_view> template_ids() {
    std::vector<std::string_view> out;
    for (const TemplateInfo& row : template_registry())
        out.push_back(row.id);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Templates, FigRoundTrip, ::testing::ValuesIn(template_ids()), [](const auto& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in these names, so an id like "a-b"
    // becomes "a_b". Names must also be unique: ids that differ only in punctuation would collide.
    // The cast is needed because isalnum() is undefined for negative char values.
    for (char ch : info.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace brendosta::engine
