// The style picker popup in a headless frame: a selection change saves the edit and closes it, a press
// outside closes it, a click on a row applies that style, and an undo that removes the edited style
// goes back to the list. Text styles show samples in their own font, descriptions keep to two rows, and
// the style's fields offer their variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/history.h"
#include "model/node.h"
#include "ui/panels/font_picker/font_previews.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/styles/styles_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/wrapped_text.h"

namespace brendosta::ui {
namespace {

// The same size goes to the headless frame and to the popup's window rectangle, so points such as
// (10, kHeight - 10) are inside the window for both.
constexpr float kWidth = 1000, kHeight = 800;

// The opaque blue is what the edit card writes as "0000FF  100%", the row text the variable
// binding cases look for; another colour here needs that text changed too.
model::Style paint_style(std::string id, std::string name) {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = model::StylePaint{{model::paint_solid({0, 0, 1, 1})}};
    return s;
}

// Only the font style and the size differ from the default text style. The line height stays as it
// was, which gives summaries such as "72/Auto", and "Bold" is the text the card's font style field
// is found by.
model::Style text_style(std::string id, std::string name, double size) {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    model::TextStyle t = model::default_text_style();
    t.font_style = "Bold";
    t.font_size = size;
    s.kind = model::StyleText{t};
    return s;
}

// An image the frame painted: its texture and where.
struct DrawnImage {
    std::uintptr_t texture = 0;
    ui_support::Rect rect;
};

// The images on every window's draw list this frame (read before the frame ends).
std::vector<DrawnImage> drawn_images() {
    std::vector<DrawnImage> out;
    for (ImGuiWindow* w : GImGui->Windows) {
        // A window not submitted this frame can still hold the draw list of an earlier one, so it
        // would report images that are no longer shown.
        if (!w->Active) continue;
        const ImDrawList& l = *w->DrawList;
        for (const ImDrawCmd& c : l.CmdBuffer) {
            const auto texture = reinterpret_cast<std::uintptr_t>(c.TextureId);
            // The samples stored by the tests have texture ids from 1001 up, so a lower id is
            // taken to be something else, such as the interface font's texture. A command with no
            // elements has no vertices to measure.
            if (texture < 1000 || c.ElemCount == 0) continue;
            // The box starts inside out, so the first vertex sets all four edges and the later
            // ones can only widen it.
            ui_support::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
            for (unsigned k = 0; k < c.ElemCount; ++k) {
                // An index counts from its command's own vertex offset, so both offsets are
                // needed; without them the second command could read the first one's vertices.
                const ImVec2 p = l.VtxBuffer[static_cast<int>(c.VtxOffset +
                                                              l.IdxBuffer[static_cast<int>(c.IdxOffset + k)])]
                                     .pos;
                r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
            }
            // The box comes from the vertices, to which ImGui's clip rectangle is not applied. A
            // sample therefore measures smaller only if its quad itself was cut, not if it was
            // merely clipped.
            out.push_back({texture, r});
        }
    }
    return out;
}

// A document with two rectangles and the given styles, opened in a session with only the first
// rectangle selected. A test opens the picker on `app`, runs frames, then reads the painter, the
// images or the document.
struct Rig {
    testing::HeadlessUi h{kWidth, kHeight};
    NodeId a = 0, b = 0;
    // Optional because the state needs the session, which exists only once the constructor body
    // has filled in the document.
    std::optional<AppState> app;
    std::vector<DrawnImage> images;
    explicit Rig(std::vector<model::Style> styles = {paint_style("S:1", "Brand/Primary"),
                                                     paint_style("S:2", "Accent")},
                 const std::function<void(model::Document&)>& more = {}) {
        testing::PanelInputBuilder builder;
        a = builder.add(model::Rectangle{}, "A");
        b = builder.add(model::Rectangle{}, "B", 200);
        // The styles go in before `more` runs, so the callback sees them, and both come before
        // build(), which hands the finished input to the session.
        builder.document().styles = model::StyleList(std::move(styles));
        if (more) more(builder.document());
        app.emplace(app_state_new(testing::session_for(builder.select({a}).build()), PlatformServices{}));
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                style_picker_popup(*app, ui, {0, 0, kWidth, kHeight});
                // Read inside the frame and after the popup has drawn, when the draw lists are
                // full. Each frame replaces the list, so after frames(2) it holds the second frame
                // only.
                images = drawn_images();
            });
    }
    // A sample already rendered for the text in the style at `size` (none: the font cannot draw it).
    void preview(const model::Style& s, std::string_view text, double size,
                 std::optional<PreviewImage> image) {
        // The sample is filed under a copy of the style with the size changed, so it is found only
        // if the popup asks for exactly that size. A heading of 72 stored at 16 thus also checks
        // the size the popup picks; at another size image() returns null.
        model::TextStyle t = std::get<model::StyleText>(s.kind).style;
        t.font_size = size;
        font_preview_cache(h.memory).store(font_preview_key(t, text, 1), image);
    }
    // The pointer leads into `images`, which the next frame replaces, so use it before calling
    // frames() again.
    const DrawnImage* image(std::uintptr_t texture) const {
        for (const DrawnImage& i : images)
            if (i.texture == texture) return &i;
        return nullptr;
    }
    engine::DocumentTab& tab() { return *active_tab(*app); }
    // The whole text must match and the first such galley wins: "Accent" does not find "Accent 2".
    // Null means the text was not painted in the interface's own text drawing, which several tests
    // rely on.
    const ui_support::PaintShape* text(std::string_view t) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    }
};

TEST(StylePickerPopup, ASelectionChangeSavesTheEditAndCloses) {
    Rig r;
    open_style_picker_for_automation(*r.app, StylePickerKind::fill, std::string("S:2"));
    ASSERT_TRUE(r.app->style_picker && r.app->style_picker->edit);
    // Changes the edit alone, as typing would; the document still says "Accent" until the popup
    // saves.
    r.app->style_picker->edit->name = "Accent 2";
    r.frames(1);
    // The frame with an unchanged selection must leave the picker open, otherwise the close below
    // could not be put down to the selection.
    ASSERT_TRUE(r.app->style_picker);
    r.tab().selection = {r.b};
    r.frames(1);
    EXPECT_FALSE(r.app->style_picker);
    // Found by its new name in the document, so the edit was saved and not dropped on closing.
    EXPECT_TRUE(model::style_by_id_or_name(*r.tab().document, "Accent 2"));
}

TEST(StylePickerPopup, ClickingARowAppliesItAndAPressOutsideCloses) {
    Rig r;
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::stroke, 200);
    r.frames(2);
    const ui_support::PaintShape* row = r.text("Accent");
    ASSERT_TRUE(row);
    r.h.click((row->rect.x0 + row->rect.x1) / 2, (row->rect.y0 + row->rect.y1) / 2);
    r.frames(2);
    EXPECT_FALSE(r.app->style_picker);
    // The picker was opened for strokes, so the style's id must land in the stroke slot of the
    // node.
    EXPECT_EQ(r.tab().document->nodes.find(r.a)->styles->stroke, std::optional<std::string>("S:2"));

    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
    r.frames(2);
    ASSERT_TRUE(r.app->style_picker);
    // A point near the bottom left corner, still inside the window but away from the popup, so it
    // counts as a press outside.
    r.h.click(10, kHeight - 10);
    r.frames(2);
    EXPECT_FALSE(r.app->style_picker);
}

TEST(StylePickerPopup, AnUndoThatRemovesTheEditedStyleShowsTheList) {
    Rig r;
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
    // Creating adds a style to the document and turns the open picker to its edit view, which the
    // undo below then leaves without a style.
    ASSERT_FALSE(run_style_picker_action(*r.app, *r.app->style_picker, PickCreate{}));
    ASSERT_TRUE(r.app->style_picker->edit);
    r.frames(1);
    auto undone = engine::session_undo(r.app->session);
    ASSERT_TRUE(undone && *undone);
    r.frames(2);
    // Only the edit goes: the request stays open, so the popup falls back to the list.
    ASSERT_TRUE(r.app->style_picker);
    EXPECT_FALSE(r.app->style_picker->edit);
}

TEST(StylePickerPopup, TextStyleRowsShowTheirNamesInTheirOwnFontAtMostSixteen) {
    const std::vector<model::Style> styles = {text_style("S:1", "Type/Heading", 72),
                                              text_style("S:2", "Type/Caption", 4),
                                              text_style("S:3", "Body", 12)};
    Rig r(styles);
    struct Case {
        std::size_t style;
        // The style's size held between 6 and 16: 72 is sampled at 16, 4 at 6, and 12 stays 12.
        double sample_size;
        std::uintptr_t texture;
        float width, height;  // the preview's natural size
    };
    // Too wide and too tall for the row: cut to the room left of the summary and to 28 high.
    const std::vector<Case> cases = {{0, 16, 1001, 400, 60}, {1, 6, 1002, 30, 10}, {2, 12, 1003, 50, 14}};
    for (const Case& c : cases)
        r.preview(styles[c.style], style_leaf_name(styles[c.style].name), c.sample_size,
                  PreviewImage{c.texture, static_cast<std::uint32_t>(c.width),
                               static_cast<std::uint32_t>(c.height)});
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::text, 200);
    r.frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(styles[c.style].name);
        const auto* summary =
            r.text(text_style_summary(std::get<model::StyleText>(styles[c.style].kind).style));
        ASSERT_TRUE(summary);
        // The row is rebuilt from its summary, whose right edge lies 29 left of the row's right
        // edge; the row is 240 wide, so its left edge is x1 + 29 - 240.
        const float row_x0 = summary->rect.x1 + 29 - 240, cy = (summary->rect.y0 + summary->rect.y1) / 2;
        // The sample starts 8 into the row and ends 8 before the summary, hence 37 = 29 + 8. With
        // a summary 40 wide the room is 155: the 400 wide sample is cut to 155, while those of 30
        // and 50 keep their width.
        const float room = 240 - 8 - 37 - summary->rect.width();
        const DrawnImage* image = r.image(c.texture);
        ASSERT_TRUE(image) << "no sample at " << c.sample_size;
        EXPECT_NEAR(image->rect.x0, row_x0 + 8, 1);
        // The centre must stay on the row's middle even for the sample cut from 60 to 28 high.
        EXPECT_NEAR((image->rect.y0 + image->rect.y1) / 2, cy, 1);
        EXPECT_NEAR(image->rect.width(), std::min(c.width, room), 0.5);
        EXPECT_NEAR(image->rect.height(), std::min(c.height, 28.0f), 0.5);
        EXPECT_FALSE(r.text(style_leaf_name(styles[c.style].name))) << "drawn in the interface font too";
    }
}

TEST(StylePickerPopup, ATextStyleTheFontCannotDrawIsNamedInTheInterfaceFont) {
    const std::vector<model::Style> styles = {text_style("S:1", "Type/Heading", 72)};
    Rig r(styles);
    // An empty result is stored on purpose: it says the font was tried and cannot draw the text.
    // The key uses "Heading", the part of the name after the folder.
    r.preview(styles[0], "Heading", 16, std::nullopt);
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::text, 200);
    r.frames(2);
    const auto* summary = r.text("72/Auto");
    const auto* name = r.text("Heading");
    ASSERT_TRUE(summary && name);
    EXPECT_EQ(name->galley->key.size, 11);
    // The name takes the place the sample would have had, 8 into the row.
    EXPECT_NEAR(name->rect.x0, summary->rect.x1 + 29 - 240 + 8, 1);
    EXPECT_TRUE(r.images.empty());
}

TEST(StylePickerPopup, GridTilesAndTheEditCardShowAgInTheStylesFont) {
    struct Case {
        bool grid;
        double style_size, sample_size;
    };
    // A tile samples at 24 at most and the card at 28, and smaller styles keep their size: 72
    // becomes 24 or 28, while 10 and 20 stay.
    for (const Case& c : {Case{true, 72, 24}, Case{true, 10, 10}, Case{false, 72, 28}, Case{false, 20, 20}}) {
        SCOPED_TRACE(::testing::Message()
                     << (c.grid ? "tile" : "card") << " of a " << c.style_size << " px style");
        const std::vector<model::Style> styles = {text_style("S:1", "Heading", c.style_size)};
        Rig r(styles);
        // At 200 high the sample is taller than both the tile and the card, so each case has to
        // cut it.
        r.preview(styles[0], "Ag", c.sample_size, PreviewImage{1001, 30, 200});
        if (c.grid) {
            r.app->styles_as_grid = true;
            open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::text, 200);
        } else {
            open_style_picker_for_automation(*r.app, StylePickerKind::text, std::string("S:1"));
        }
        r.frames(2);
        const DrawnImage* image = r.image(1001);
        ASSERT_TRUE(image);
        EXPECT_FALSE(r.text("Ag"));
        // Cut to the tile less 4 (44 high) or the card less 4 (40 high), the middle kept.
        EXPECT_NEAR(image->rect.height(), c.grid ? 40 : 36, 0.5);
        if (!c.grid) {
            const auto* title = r.text("Edit style");
            ASSERT_TRUE(title);
            // The title is taken to start 30 in from the popup's left edge and the sample 10 in,
            // so the sample begins 20 left of the title.
            EXPECT_NEAR(image->rect.x0, title->rect.x0 - 30 + 10, 1);
        }
    }
}

// The first shape painted inside the box, if any.
bool painted_inside(const ui_support::RecordingPainter& painter, ui_support::Rect box) {
    for (const ui_support::PaintShape& s : painter.shapes()) {
        // Clip entries carry a rectangle but paint nothing, so they must not count.
        if (s.kind == ui_support::PaintShape::Kind::push_clip ||
            s.kind == ui_support::PaintShape::Kind::pop_clip)
            continue;
        // The whole shape has to fit in the box, so a row background that merely covers it does
        // not count. The width check leaves out shapes without a rectangle of their own, which are
        // judged by their points.
        const bool rect_in = s.rect.x1 > s.rect.x0 && s.rect.x0 >= box.x0 && s.rect.x1 <= box.x1 &&
                             s.rect.y0 >= box.y0 && s.rect.y1 <= box.y1;
        const bool points_in =
            !s.points.empty() && std::all_of(s.points.begin(), s.points.end(),
                                             [&](ui_support::Point p) { return box.contains(p); });
        if (rect_in || points_in) return true;
    }
    return false;
}

TEST(StylePickerPopup, ApplyVariableOnAStyleFieldOpensThePickerBelowItsRowAndBindsThePick) {
    model::Style fill = paint_style("S:1", "Brand");
    model::Style blur;
    // The three styles can share an id because each case builds a document holding just one of
    // them.
    blur.id = "S:1";
    blur.name = "Soft";
    blur.kind = model::StyleEffect{{model::Effect{model::LayerBlur{}}}};
    model::Style grid;
    grid.id = "S:1";
    grid.name = "Columns";
    model::LayoutGrid columns;
    columns.kind = model::GridKind::columns;
    columns.count = 12;
    grid.kind = model::StyleGrid{{columns}};
    struct Case {
        model::Style style;
        StylePickerKind kind;
        std::string row, field;
        VariableTypeFilter type;
        std::string variable;
    };
    // Each case ties the text of a row in the edit card to the field path its button must bind.
    // The type decides the variable: the colour field takes "VariableID:1", the number fields
    // "VariableID:2".
    const std::vector<Case> cases = {{fill, StylePickerKind::fill, "0000FF  100%", "fills/0/color",
                                      VariableTypeFilter::color, "VariableID:1"},
                                     {blur, StylePickerKind::effect, "Layer blur", "effects/0/radius",
                                      VariableTypeFilter::number, "VariableID:2"},
                                     {grid, StylePickerKind::grid, "Columns 12", "layoutGrids/0/size",
                                      VariableTypeFilter::number, "VariableID:2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Rig r({c.style}, [](model::Document& doc) {
            model::Collection tokens{"VariableCollectionId:1", "Tokens", {}, {}};
            tokens.modes.push_back({"VariableCollectionId:1/1", "Mode 1"});
            doc.variables.collections.push_back(tokens);
            model::Variable ink;
            ink.id = "VariableID:1";
            ink.name = "ink";
            ink.collection = "VariableCollectionId:1";
            ink.resolved_type = model::VariableType::color;
            ink.values["VariableCollectionId:1/1"] = model::ColorValue{model::Color{1, 0, 0, 1}};
            // The copy brings along the collection and a colour value, so both the type and the
            // value under the same mode must be replaced for it to be a proper number variable.
            model::Variable space = ink;
            space.id = "VariableID:2";
            space.name = "space";
            space.resolved_type = model::VariableType::number;
            space.values["VariableCollectionId:1/1"] = model::NumberValue{8};
            doc.variables.variables = {ink, space};
        });
        open_style_picker_for_automation(*r.app, c.kind, std::string("S:1"));
        r.frames(2);
        const auto* label = r.text(c.row);
        ASSERT_TRUE(label);
        // The label starts 26 into a row 240 wide, and the button's centre is 13 in from the right
        // edge, so it sits at row_x0 + 227.
        const float row_x0 = label->rect.x0 - 26, cy = (label->rect.y0 + label->rect.y1) / 2;
        const ui_support::Point button{row_x0 + 240 - 13, cy};
        const ui_support::Rect box{button.x - 10, button.y - 10, button.x + 10, button.y + 10};
        // The button shows only while the pointer is over its row.
        EXPECT_FALSE(painted_inside(r.h.painter, box));
        // The pointer is over the row but far from the button, whose box starts at row_x0 + 217,
        // so hovering the row alone has to bring it up.
        r.h.move(row_x0 + 60, cy);
        r.frames(1);
        EXPECT_TRUE(painted_inside(r.h.painter, box));
        r.h.click(button.x, button.y);
        r.frames(2);
        const std::optional<VariablePickerRequest> request = variable_picker_request_get(r.h.memory);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->target, PickerTarget(StyleFieldTarget{"S:1", c.field}));
        EXPECT_EQ(request->type_filter, c.type);
        EXPECT_NEAR(request->anchor.x, row_x0, 1);
        // The anchor is 13 below the row's middle, at its left edge, so the variable picker opens
        // under the row and leaves it visible.
        EXPECT_NEAR(request->anchor.y, cy + 13, 1);
        // The paint row's click went to the button: no colour picker on the paint.
        EXPECT_FALSE(r.app->color_picker_target);
        ASSERT_TRUE(r.app->style_picker);
        // The pick is applied directly with the request the click left behind, so no variable
        // picker has to be drawn.
        apply_variable_pick(*r.app, *request, PickedVariable{c.variable, std::nullopt});
        const model::Style* bound = model::style_by_id_or_name(*r.tab().document, "S:1");
        ASSERT_TRUE(bound);
        // Comparing the whole map also shows that no other field was bound.
        EXPECT_EQ(bound->bound, (std::map<std::string, std::string>{{c.field, c.variable}}));
        // One undo step takes the binding back.
        auto undone = engine::session_undo(r.app->session);
        ASSERT_TRUE(undone && *undone);
        EXPECT_TRUE(model::style_by_id_or_name(*r.tab().document, "S:1")->bound.empty());
    }
}

// The edit card's fields change the style through the text style edits: a size is kept to 1 … 5000, and
// a new style name drops the weight, italic and slant axes the old name had set.
TEST(StylePickerPopup, TheTextCardsFieldsKeepTheStyleConsistent) {
    model::Style s = text_style("S:1", "Heading", 24);
    // Only "wght" belongs to the axes a new style name drops; "wdth" is there to show that the
    // others are kept.
    std::get<model::StyleText>(s.kind).style.variations = {{"wght", 700}, {"wdth", 90}};
    Rig r({s});
    open_style_picker_for_automation(*r.app, StylePickerKind::text, std::string("S:1"));
    r.frames(2);
    const auto* size = r.text("24");
    ASSERT_TRUE(size);
    r.h.click(size->rect.x1 + 4, (size->rect.y0 + size->rect.y1) / 2);
    r.frames(2);
    // Selects the field's text first, so that the typed 6000 replaces the 24.
    r.h.key("A", false, false, true);
    r.h.type("6000");
    r.h.key("Enter");
    r.frames(3);
    // The style is looked up afresh on each call and returned by value, so it shows the document
    // after the latest edit.
    const auto style = [&] {
        return std::get<model::StyleText>(model::style_by_id_or_name(*r.tab().document, "S:1")->kind).style;
    };
    EXPECT_EQ(style().font_size, 5000);

    const auto* font_style = r.text("Bold");
    ASSERT_TRUE(font_style);
    r.h.click(font_style->rect.x0 + 2, (font_style->rect.y0 + font_style->rect.y1) / 2);
    r.frames(2);
    const ui_support::PaintShape* regular = nullptr;
    // There is no break, so the last match wins, and the test is on the ending because the entry's
    // text may have something in front of the name.
    for (const auto* g : r.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (g->text.ends_with("Regular")) regular = g;
    ASSERT_TRUE(regular);
    // The pointer rests on the entry for two frames before the click, so the menu has seen the
    // hover.
    r.h.move(regular->rect.x0 + 4, (regular->rect.y0 + regular->rect.y1) / 2);
    r.frames(2);
    r.h.click(regular->rect.x0 + 4, (regular->rect.y0 + regular->rect.y1) / 2);
    r.frames(3);
    EXPECT_EQ(style().font_style, "Regular");
    EXPECT_EQ(style().variations, (std::map<std::string, double>{{"wdth", 90}}));
}

TEST(WrappedText, KeepsToTheLinesAllowedWithAnEllipsis) {
    testing::HeadlessUi h;
    const std::string long_text =
        "Primary brand colour for buttons, links and every focus ring across the product and its marketing "
        "pages, never for body text";
    h.frame([&](ui_support::Ui& ui) {
        struct Case {
            std::string text, expected;  // empty: cut to two lines with an ellipsis
        };
        // A line break beyond the allowed rows turns into a space: "one\ntwo\nthree" becomes
        // "one\ntwo three", which fits in two rows and so gets no ellipsis.
        for (const Case& c : std::vector<Case>{{"Brand blue", "Brand blue"},
                                               {"one\ntwo", "one\ntwo"},
                                               {"one\ntwo\nthree", "one\ntwo three"},
                                               {long_text, ""}}) {
            SCOPED_TRACE(c.text);
            const std::string out = elide_wrapped_text(ui, c.text, 11, 224, 2);
            if (!c.expected.empty()) {
                EXPECT_EQ(out, c.expected);
                continue;
            }
            EXPECT_TRUE(out.ends_with("\u2026"));
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
            // Laid out again at the same width the result must still take two rows, so the break
            // written into it falls where the text would wrap.
            const auto g = ui.text(out, 11, ui_support::FontFamily::proportional, 224);
            ASSERT_TRUE(g->layout);
            EXPECT_EQ(g->layout->lines.size(), 2u);
            // What it shows is where the text starts.
            EXPECT_TRUE(long_text.starts_with(out.substr(0, out.find('\n'))));
        }
        // A limit of 0 means no limit: the text comes back unchanged.
        EXPECT_EQ(elide_wrapped_text(ui, long_text, 11, 224, 0), long_text);
    });
}

TEST(StylePickerPopup, ALongDescriptionShowsTwoRowsUntilItIsEdited) {
    model::Style s = paint_style("S:1", "Brand");
    s.description =
        "Primary brand colour for buttons, links and every focus ring across the product and "
        "its marketing pages, never for body text";
    Rig r({s});
    open_style_picker_for_automation(*r.app, StylePickerKind::fill, std::string("S:1"));
    r.frames(2);
    const ui_support::PaintShape* shown = nullptr;
    for (const auto* g : r.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (g->text.starts_with("Primary brand")) shown = g;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->text.ends_with("\u2026"));
    ASSERT_TRUE(shown->galley->layout);
    EXPECT_EQ(shown->galley->layout->lines.size(), 2u);
    // A click in it edits the whole text, and typing changes only the edit.
    r.h.click(shown->rect.x0 + 20, shown->rect.y0 + 4);
    r.frames(2);
    // text() matches whole strings, so this holds only when the full description is painted and
    // not the shortened one.
    EXPECT_TRUE(r.text(s.description));
    r.h.type("!");
    r.frames(2);
    ASSERT_TRUE(r.app->style_picker && r.app->style_picker->edit);
    // Where the "!" lands depends on the caret the click placed, so only its presence is checked.
    EXPECT_NE(r.app->style_picker->edit->description.find('!'), std::string::npos);
    EXPECT_EQ(model::style_by_id_or_name(*r.tab().document, "S:1")->description, s.description);
}

TEST(StylePickerPopup, TheEditButtonOfAHoveredRowOpensItsEditViewWithoutApplying) {
    Rig r;
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
    r.frames(2);
    const auto* label = r.text("Accent");
    ASSERT_TRUE(label);
    // The label starts 26 into the row, which is 240 wide; the edit button is then clicked 14 in
    // from the right edge.
    const float row_x1 = label->rect.x0 - 26 + 240, cy = (label->rect.y0 + label->rect.y1) / 2;
    // Hovering comes first and gets its own frame, so the button is there when the click arrives.
    r.h.move(row_x1 - 60, cy);
    r.frames(1);
    r.h.click(row_x1 - 14, cy);
    r.frames(2);
    ASSERT_TRUE(r.app->style_picker);
    ASSERT_TRUE(r.app->style_picker->edit);
    EXPECT_EQ(r.app->style_picker->edit->id, "S:2");
    const auto& node = r.tab().document->nodes.find(r.a);
    // The click belonged to the button alone: had the row taken it too, the rectangle would now
    // have the style as its fill.
    EXPECT_FALSE(node->styles->fill);
}

// A finger held on a row is its secondary click: in the picker the row's local style opens for editing
// and nothing is applied, in the design panel's local styles the row's menu opens; a tap applies the
// style, or opens it for editing there.
TEST(StylePickerPopup, ALongTouchOnARowIsItsSecondaryClick) {
    struct Case {
        std::string_view what;
        bool picker;      // else the local styles of the design panel
        // 6 frames are 0.1 s and 36 are 0.6 s, one on each side of the time that turns a touch
        // into a hold.
        int held_frames;  // 60 a second
        bool applied, editing, menu;
    };
    for (const Case& c : {Case{"a tap in the picker", true, 6, true, false, false},
                          Case{"held 0.6 s in the picker", true, 36, false, true, false},
                          Case{"a tap on a local style", false, 6, false, true, false},
                          Case{"held 0.6 s on a local style", false, 36, false, false, true}}) {
        Rig r;
        if (c.picker) open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
        // Rig::frames draws only the popup, so the cases on the design panel's local styles need a
        // frame of their own.
        const auto frame = [&] {
            r.h.frame([&](ui_support::Ui& ui) {
                if (c.picker)
                    style_picker_popup(*r.app, ui, {0, 0, kWidth, kHeight});
                else
                    local_styles_section(*r.app, ui, *r.tab().document);
            });
        };
        frame();
        frame();
        const auto* row = r.text("Accent");
        ASSERT_TRUE(row) << c.what;
        // The pointer is placed before the finger goes down, so the touch begins on the row.
        r.h.move(row->rect.x0 + 4, (row->rect.y0 + row->rect.y1) / 2);
        frame();
        r.h.touch(true);
        // One frame more than the count: the first sees the press, the others let the full time
        // pass.
        for (int i = 0; i <= c.held_frames; ++i)
            frame();
        r.h.touch(false);
        for (int i = 0; i < 3; ++i)
            frame();
        // Each outcome is compared with its expected value, false included, so a hold that opens
        // the editor and also applies the style fails.
        EXPECT_EQ(r.tab().document->nodes.find(r.a)->styles->fill == std::optional<std::string>("S:2"),
                  c.applied)
            << c.what;
        EXPECT_EQ(r.app->style_picker && r.app->style_picker->edit && r.app->style_picker->edit->id == "S:2",
                  c.editing)
            << c.what;
        EXPECT_EQ(r.text("Duplicate") != nullptr, c.menu) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
