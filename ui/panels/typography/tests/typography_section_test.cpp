// The Typography section drawn in the design panel on built documents, and the type settings window:
// what the rows show and what their controls send (commands run on the engine, read from its journal).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "model/style_runs.h"
#include "ui/i18n/interface_language.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/typography/typography_section_draw.h"
#include "ui/panels/typography/typography_values.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;

json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// What the section's model should find, worked out the plain way: the selected ids that name text
// layers, and the font rows' values and shared style id folded over the styles in one pass.
std::vector<NodeId> text_layer_ids(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> out;
    for (NodeId id : ids)
        if (const model::Node* n = doc.nodes.find(id); n && std::holds_alternative<model::Text>(n->kind))
            out.push_back(id);
    return out;
}
FontRowValues font_row_values(std::span<const model::TextStyle> styles) {
    FontRowFold fold;
    for (const model::TextStyle& s : styles)
        fold.add(s);
    return fold.values();
}
std::optional<std::string> shared_style_id(std::span<const model::TextStyle> styles) {
    FontRowFold fold;
    for (const model::TextStyle& s : styles)
        fold.add(s);
    return fold.style_id();
}

model::NodeKind text_kind(double spacing, std::string family = "Inter",
                          model::TextAlignH align = model::TextAlignH::left) {
    model::TextData d;
    d.characters = "Hello";
    d.paragraph_spacing = spacing;
    d.style.font_family = std::move(family);
    d.align_h = align;
    return model::Text{d};
}

struct Rig {
    AppState app;
    testing::HeadlessUi h{300, 1400};
    std::size_t journal_start = 0;
    Rig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        journal_start = app.session.journal.size();
    }
    std::vector<testing::RecordedCommand> commands() const {
        std::vector<testing::RecordedCommand> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.push_back({app.session.journal[i].command, *app.session.journal[i].params, CommandMode::ui});
        return out;
    }
    void frames(int n = 1) {
        DesignPanelHooks hooks;
        hooks.typography_section = typography_section;
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { draw_design_panel(app, ui, {0, 0, 300, 1400}, hooks); });
    }
    const ui_support::PaintShape* text(std::string_view t, std::size_t nth = 0) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t && nth-- == 0) return s;
        return nullptr;
    }
    void click(const ui_support::PaintShape* s) {
        ASSERT_TRUE(s);
        h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
        frames(3);
    }
    const model::TextData& data(NodeId id) const {
        return *std::get<model::Text>((*engine::current_tab(app.session))->document->nodes.find(id)->kind);
    }
};

TEST(TypographySection, ParagraphSpacingMixedAndRelative) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(8), "A");
    const NodeId c = b.add(text_kind(12), "C");
    const NodeId frame = b.add(model::Frame{}, "F");
    Rig rig(b, {frame, a, c});
    rig.frames(2);
    ASSERT_TRUE(rig.text("Typography"));
    // "Mixed" of the paragraph spacing field (the font rows share Inter).
    // The type header's "Mixed" first, then the paragraph spacing field's.
    const auto* mixed = rig.text("Mixed", 1);
    ASSERT_TRUE(mixed);
    rig.click(mixed);
    rig.h.type("+4");
    rig.h.key("Enter");
    rig.frames(3);
    EXPECT_EQ(rig.data(a).paragraph_spacing, 4);
    EXPECT_EQ(rig.data(c).paragraph_spacing, 4);
    ASSERT_FALSE(rig.commands().empty());
    // Only the text layers are named, not the frame.
    EXPECT_THAT(rig.commands().back().params["ids"], JsonEq(parse(R"([2,3])")));
}

// The header's "Text styles" opens the text style picker for the text layers only; an applied style
// shows in its row instead of the font rows, and the row's detach names only the text layers.
TEST(TypographySection, TextStylesActionAndTheAppliedStyleRow) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0), "A");
    const NodeId frame = b.add(model::Frame{}, "F");
    Rig rig(b, {frame, a});
    rig.frames(2);
    const auto* title = rig.text("Typography");
    ASSERT_TRUE(title);
    // The second action, at the header's right end.
    rig.h.click(300 - 20, (title->rect.y0 + title->rect.y1) / 2);
    rig.frames(2);
    ASSERT_TRUE(rig.app.style_picker);
    EXPECT_EQ(rig.app.style_picker->kind, StylePickerKind::text);
    EXPECT_EQ(rig.app.style_picker->ids, std::vector<NodeId>{a});
    rig.app.style_picker.reset();

    ASSERT_TRUE(
        engine::execute_command(rig.app.session, "style.create",
                                parse(R"({"type": "text", "name": "Heading", "value": {"font_size": 24}})")));
    ASSERT_TRUE(
        engine::execute_command(rig.app.session, "style.apply",
                                parse(R"({"ids": [)" + std::to_string(a) + R"(], "style": "Heading"})")));
    rig.journal_start = rig.app.session.journal.size();
    rig.frames(2);
    const auto* row = rig.text("Heading");
    ASSERT_TRUE(row);
    EXPECT_FALSE(rig.text("Inter"));  // the style decides the font rows
    // The detach button sits right of the row's name area.
    rig.h.click(300 - 16 - 12, (row->rect.y0 + row->rect.y1) / 2);
    rig.frames(3);
    const auto cmds = rig.commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.front().id, "style.detach");
    EXPECT_THAT(cmds.front().params,
                JsonEq(parse("{\"ids\": [" + std::to_string(a) + "], \"which\": \"text\"}")));
    EXPECT_TRUE(rig.text("Inter"));
}

TEST(TypographyValues, SelectionStylesAndSharedValues) {
    PanelInputBuilder b("Doc");
    model::TextData d;
    d.characters = "Hello world";
    model::TextStyle bold = d.style;
    bold.font_style = "Bold";
    d.runs.push_back({0, 5, bold});
    const NodeId t = b.add(model::Text{d}, "T");
    const NodeId u = b.add(text_kind(0, "Roboto", model::TextAlignH::center), "U");
    const NodeId r = b.add(model::Rectangle{}, "R");
    const model::Document& doc = b.document();
    const std::vector<NodeId> one{t};
    EXPECT_EQ(selection_text_styles(doc, one, std::nullopt).size(), 2u);
    EXPECT_EQ(selection_text_styles(doc, one, TextRange{t, 0, 3}).size(), 1u);
    EXPECT_EQ(selection_text_styles(doc, one, TextRange{t, 3, 7}).size(), 2u);
    // A caret only: the whole layer.
    EXPECT_EQ(selection_text_styles(doc, one, TextRange{t, 3, 3}).size(), 2u);

    const std::vector<NodeId> both{t, u};
    const auto styles = selection_text_styles(doc, both, std::nullopt);
    const FontRowValues v = font_row_values(styles);
    EXPECT_FALSE(v.family);
    EXPECT_EQ(v.line_height_text, "Auto");
    const TextSectionValues s = text_section_values(doc, both);
    EXPECT_FALSE(s.align_h);
    EXPECT_FALSE(s.align_v);
    EXPECT_EQ(text_layer_ids(doc, std::vector<NodeId>{r, t}), one);
    EXPECT_TRUE(offers_text_on_path(doc, std::vector<NodeId>{t, r}));
    EXPECT_FALSE(offers_text_on_path(doc, both));
    // One left-aligned and one centred layer can take an indent.
    EXPECT_TRUE(paragraph_indent_enabled(doc, both));
    const NodeId j = b.add(text_kind(0, "Inter", model::TextAlignH::justified), "J");
    EXPECT_FALSE(paragraph_indent_enabled(b.document(), std::vector<NodeId>{u, j}));
    EXPECT_EQ(settings_tab_shown(2, false), 0u);
    EXPECT_EQ(settings_tab_shown(2, true), 2u);
}

// The section's one-walk model shows what the distinct styles show, over whole layers and edited ranges.
TEST(TypographyValues, SectionModelMatchesTheDistinctStyles) {
    PanelInputBuilder b("Doc");
    model::TextData d;
    d.characters = "Hello world";
    model::TextStyle bold = d.style;
    bold.font_style = "Bold";
    bold.line_height = model::LineHeightPixels{20};
    bold.style_id = "S:1";
    d.runs.push_back({0, 5, bold});
    const NodeId t = b.add(model::Text{d}, "T");
    model::TextData linked;
    linked.characters = "Hi";
    linked.style = bold;
    linked.path = model::TextPath{"M0 0L10 0", 2.0, true};
    const NodeId u = b.add(model::Text{linked}, "U");
    const NodeId other = b.add(text_kind(0, "Roboto"), "V");
    const NodeId r = b.add(model::Rectangle{}, "R");
    // Runs out of order: the later-listed one starts first and covers the whole text, hiding the other.
    model::TextData unsorted;
    unsorted.characters = "Hello world";
    model::TextStyle italic = unsorted.style, heavy = unsorted.style;
    italic.font_style = "Italic";
    heavy.font_style = "Bold";
    unsorted.runs = {{5, 8, italic}, {0, 11, heavy}};
    const NodeId w = b.add(model::Text{unsorted}, "W");
    const model::Document& doc = b.document();
    struct Case {
        std::vector<NodeId> ids;
        std::optional<TextRange> edit;
        std::optional<std::string> family, style, style_id;
        std::string line_height;
    };
    const Case cases[] = {
        {{t}, std::nullopt, "Inter", std::nullopt, std::nullopt, "Mixed"},
        {{t}, TextRange{t, 0, 3}, "Inter", "Bold", "S:1", "20"},
        {{t, u}, TextRange{t, 1, 4}, "Inter", "Bold", "S:1", "20"},
        {{t}, TextRange{t, 6, 9}, "Inter", "Regular", std::nullopt, "Auto"},
        {{t}, TextRange{t, 3, 3}, "Inter", std::nullopt, std::nullopt, "Mixed"},  // a caret: the layer
        {{u, r, other}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Mixed"},
        {{r}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Mixed"},
        {{w}, std::nullopt, "Inter", "Bold", std::nullopt, "Auto"},
    };
    // Each case read straight from the styles, then with a cache: from the styles the first time (the
    // records are new to it), from keys made the second, from the remembered keys the third.
    SpanKeyCache cache;
    for (const Case& c : cases)
        for (int pass = 0; pass < 4; ++pass) {
            SCOPED_TRACE(c.line_height + " " + std::to_string(c.ids.size()) + " pass " +
                         std::to_string(pass));
            const TextLayers layers = text_layers(doc, c.ids);
            EXPECT_EQ(layers.ids, text_layer_ids(doc, c.ids));
            const TypographySectionModel m =
                typography_section_model(layers, c.edit, pass ? &cache : nullptr);
            const std::vector<model::TextStyle> styles = selection_text_styles(doc, layers.ids, c.edit);
            const FontRowValues v = m.fonts.values(), want = font_row_values(styles);
            EXPECT_EQ(v.family, c.family);
            EXPECT_EQ(v.style, c.style);
            EXPECT_EQ(m.fonts.style_id(), c.style_id);
            EXPECT_EQ(v.line_height_text, c.line_height);
            EXPECT_EQ(v.family, want.family);
            EXPECT_EQ(v.style, want.style);
            EXPECT_EQ(v.size, want.size);
            EXPECT_EQ(v.line_height_text, want.line_height_text);
            EXPECT_EQ(v.letter_spacing_text, want.letter_spacing_text);
            EXPECT_EQ(m.fonts.style_id(), shared_style_id(styles));
            EXPECT_EQ(m.fonts.line_height(), line_height_kind(styles));
            EXPECT_EQ(m.fonts.letter_spacing(), letter_spacing_kind(styles));
        }
    // Layer values: a path only when every layer has one, its start kept within 0..1.
    const NodeId on_path[] = {u};
    const TypographySectionModel p = typography_section_model(text_layers(doc, on_path), std::nullopt);
    ASSERT_TRUE(p.values.path);
    ASSERT_EQ(p.values.path->size(), 1u);
    EXPECT_EQ((*p.values.path)[0].start, 1.0);
    EXPECT_TRUE((*p.values.path)[0].flip);
    const NodeId mixed[] = {u, t};
    const TypographySectionModel q = typography_section_model(text_layers(doc, mixed), std::nullopt);
    EXPECT_FALSE(q.values.path);
    EXPECT_EQ(q.values.paragraph_spacing, 0.0);
    EXPECT_EQ(q.values.align_h, model::TextAlignH::left);
}

// Remembered span keys never outlive what they describe: a layer written after its keys were made (in
// place, as a sole owner would) reads as written, and records no longer walked are let go.
TEST(TypographyValues, SpanKeysFollowAnEditedLayer) {
    model::TextData d;
    d.characters = "Hello world";
    model::TextStyle bold = d.style;
    bold.font_style = "Bold";
    bold.letter_spacing = model::LetterSpacingPixels{1};
    d.runs.push_back({0, 5, bold});
    NodeId t = 0;
    // The document alone holds its records once the builder is gone.
    model::Document doc = [&] {
        PanelInputBuilder b("Doc");
        t = b.add(model::Text{d}, "T");
        return b.document();
    }();
    const NodeId ids[] = {t};
    SpanKeyCache cache;
    const auto read = [&] { return typography_section_model(text_layers(doc, ids), std::nullopt, &cache); };
    EXPECT_EQ(read().fonts.values().style, std::nullopt);
    EXPECT_EQ(read().fonts.values().letter_spacing_text, "Mixed");
    // Every character bold, with the same spacing: now one style and one spacing.
    auto& box = std::get<model::Text>(doc.nodes.mutate(t)->kind);
    box->style = bold;
    EXPECT_EQ(read().fonts.values().style, "Bold");
    EXPECT_EQ(read().fonts.values().letter_spacing_text, "1");
    box->runs[0].style.letter_spacing = model::LetterSpacingPixels{2};
    EXPECT_EQ(read().fonts.values().letter_spacing_text, "Mixed");
    EXPECT_EQ(read().fonts.values().style, "Bold");
    // Only the records walked lately stay: the edits' older ones were let go.
    for (int i = 0; i < 100; ++i) {
        box->runs[0].style.font_size = 12 + i;
        read();
        read();  // the same records twice: their keys are made
    }
    EXPECT_LE(cache.size(), 2u + 64u + 1u);
    EXPECT_EQ(read().fonts.values().size, std::nullopt);
}

TEST(TypeSettings, InstancesAndTruncation) {
    model::TextStyle bold;
    bold.font_style = "Bold";
    const std::vector<model::TextStyle> styles{bold};
    const std::vector<std::string> instances{"Regular", "Bold", "Black"};
    EXPECT_EQ(named_instance_text(styles, instances), "Bold");
    EXPECT_EQ(named_instance_row("Bold", "Bold"), "\u2713 Bold");
    EXPECT_EQ(named_instance_row("Black", "Bold"), "   Black");
    model::TextStyle varied = bold;
    varied.variations["wght"] = 700;
    EXPECT_EQ(named_instance_text(std::vector<model::TextStyle>{varied}, instances), "Custom");
    EXPECT_EQ(named_instance_text(std::vector<model::TextStyle>{bold, varied}, instances), "Mixed");
    EXPECT_EQ(truncation_off_value(model::TextAutoResize::widthAndHeight), std::nullopt);
    EXPECT_EQ(truncation_off_value(std::nullopt), "none");
    EXPECT_EQ(truncation_off_value(model::TextAutoResize::truncate), "none");
}

TEST(TypeSettings, EllipsisTruncatesAndShowsMaxLines) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0), "A");
    Rig rig(b, {a});
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.frames(3);
    ASSERT_TRUE(rig.text("Basics"));
    ASSERT_TRUE(rig.text("Details"));
    EXPECT_FALSE(rig.text("Max lines"));
    rig.click(rig.text("\u2026"));
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back().id, "node.set");
    EXPECT_THAT(rig.commands().back().params,
                JsonEq(parse(R"({"ids":[2],"props":{"textAutoResize":"truncate"}})")));
    rig.frames(2);
    EXPECT_TRUE(rig.text("Max lines"));
}

TEST(TypeSettings, DecorationColourThatIsNoColourSaysSo) {
    PanelInputBuilder b("Doc");
    model::TextData d;
    d.characters = "Hello";
    d.style.decoration = model::TextDecoration::underline;
    const NodeId a = b.add(model::Text{d}, "A");
    Rig rig(b, {a});
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.frames(3);
    ASSERT_TRUE(rig.text("Offset"));  // underline: offset and skip ink rows too
    ASSERT_TRUE(rig.text("Skip ink"));
    const auto* label = rig.text("Colour");
    ASSERT_TRUE(label);
    const float x = label->rect.x0 + 170, y = (label->rect.y0 + label->rect.y1) / 2;
    rig.h.click(x, y);
    rig.frames(2);
    rig.h.type("blurple");
    rig.frames(1);
    rig.h.key("Enter");
    rig.frames(3);
    EXPECT_EQ(rig.app.status.text, "blurple isn't a colour");
    EXPECT_TRUE(rig.commands().empty());
    // A colour with alpha keeps its six digits.
    rig.h.click(x, y);
    rig.frames(2);
    rig.h.type("#12345678");
    rig.frames(1);
    rig.h.key("Enter");
    rig.frames(3);
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_THAT(rig.commands().back().params["props"], JsonEq(parse(R"({"textDecorationColor":"#123456"})")));
}

TEST(TypeSettings, DetailsFeatureRowSendsOneCommand) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0), "A");
    Rig rig(b, {a});
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.h.memory.set(ui_support::key_id("ty_settings_tab"), std::size_t{1});
    rig.frames(3);
    EXPECT_FALSE(rig.text("Variable"));  // Inter here has no axes
    rig.click(rig.text("Fractions"));
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back().id, "text.setFeatures");
    EXPECT_THAT(rig.commands().back().params, JsonEq(parse(R"({"ids":[2],"features":{"frac":true}})")));
    EXPECT_TRUE(rig.data(a).features.at("frac"));
}

// The type settings window reads in the interface's language: its tabs, tips and feature names.
TEST(TypeSettings, TabsAndFeaturesAreTranslated) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0), "A");
    Rig rig(b, {a});
    set_language("de", std::nullopt);
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.frames(3);
    const bool tabs = rig.text("Grundlagen") && rig.text("Details") && !rig.text("Basics");
    rig.h.memory.set(ui_support::key_id("ty_settings_tab"), std::size_t{1});
    rig.frames(3);
    const bool features = rig.text("Brüche") && rig.text("Standardligaturen") && rig.text("Stilset 1") &&
                          !rig.text("Fractions") && !rig.text("Small capitals");
    set_language("en", std::nullopt);
    EXPECT_TRUE(tabs);
    EXPECT_TRUE(features);
}

TEST(TypeSettings, TheSmallCapsSampleIsACapitalAndASmallerCapitalOnOneBaseline) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0), "A");
    Rig rig(b, {a});
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.frames(3);
    ASSERT_TRUE(rig.text("AG"));        // the upper-case sample, one galley
    EXPECT_FALSE(rig.text("A\u0262"));  // the small capital itself is never drawn
    // The sample's two galleys: "A", then "G" right after it on the same row.
    const ui_support::PaintShape *big = nullptr, *small = nullptr;
    for (const auto* a : rig.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        for (const auto* g : rig.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (a->text == "A" && g->text == "G" && std::abs(g->rect.x0 - a->rect.x1) < 0.5f &&
                g->rect.y0 < a->rect.y1 && a->rect.y0 < g->rect.y1) {
                big = a;
                small = g;
            }
    ASSERT_TRUE(big && small);
    EXPECT_LT(small->rect.height(), big->rect.height());
    EXPECT_GT(small->rect.y0, big->rect.y0);
    EXPECT_LT(small->rect.y1, big->rect.y1 + 1);
}

TEST(TypeSettings, VariableTabInstancesAndReset) {
    PanelInputBuilder b("Doc");
    model::TextData d;
    d.characters = "Hello";
    d.style.font_family = "Roboto";
    d.style.font_style = "Regular";
    d.style.variations["wght"] = 650;
    const NodeId a = b.add(model::Text{d}, "A");
    Rig rig(b, {a});
    rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
    rig.h.memory.set(ui_support::key_id("ty_settings_tab"), std::size_t{2});
    rig.frames(3);
    ASSERT_TRUE(rig.text("Variable"));
    ASSERT_TRUE(rig.text("Custom"));  // variations set
    ASSERT_TRUE(rig.text("Weight"));
    rig.click(rig.text("Reset to style"));
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back().id, "text.setVariations");
    EXPECT_THAT(rig.commands().back().params, JsonEq(parse(R"({"ids":[2],"variations":{},"replace":true})")));
    EXPECT_TRUE(rig.data(a).style.variations.empty());
    // Back on the style's own instance, the field names it.
    ASSERT_TRUE(rig.text("Regular", 1));
    rig.click(rig.text("Regular", 1));
    const auto* bold = rig.text("   Bold");
    ASSERT_TRUE(bold);
    rig.click(bold);
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back().id, "node.set");
    EXPECT_THAT(rig.commands().back().params,
                JsonEq(parse(R"({"ids":[2],"props":{"fontStyle":"Bold","fontVariations":null}})")));
    EXPECT_EQ(rig.data(a).style.font_style, "Bold");
}

// A scrub of the size field's left edge: over whole layers one undo step "Font size" however many moves;
// over a selected range of characters one `text.style` per move, on those characters only.
TEST(TypographySection, SizeScrubIsOneStepOrOneStylePerMove) {
    struct Case {
        const char* name;
        bool range;
    };
    for (const Case c : {Case{"two layers", false}, Case{"a range", true}}) {
        SCOPED_TRACE(c.name);
        PanelInputBuilder b("Doc");
        const NodeId a = b.add(text_kind(0), "A");
        const NodeId d = b.add(text_kind(0), "D");
        Rig rig(b, c.range ? std::vector<NodeId>{a} : std::vector<NodeId>{a, d});
        engine::DocumentTab& tab = rig.app.session.tabs[rig.app.session.active];
        if (c.range) tab.text_edit = engine::TextEditState{a, 1, 3, false, std::nullopt};
        rig.frames(2);
        const std::size_t steps_before = tab.history.undo.size();
        const auto* size = rig.text("12");
        ASSERT_TRUE(size);
        // The value starts 6 points into the field; the strip before it scrubs.
        const float x = size->rect.x0 - 3, y = (size->rect.y0 + size->rect.y1) / 2;
        rig.h.move(x, y);
        rig.frames(1);
        rig.h.button(true);
        rig.frames(1);
        constexpr int kMoves = 3;
        for (int i = 1; i <= kMoves; ++i) {
            rig.h.move(x + 10 * static_cast<float>(i), y);
            rig.frames(1);
        }
        rig.h.button(false);
        rig.frames(2);
        const auto cmds = rig.commands();
        ASSERT_FALSE(cmds.empty());
        if (c.range) {
            EXPECT_EQ(cmds.size(), static_cast<std::size_t>(kMoves));
            for (const auto& cmd : cmds) {
                EXPECT_EQ(cmd.id, "text.style");
                EXPECT_EQ(cmd.params["start"], json::Json(1));
                EXPECT_EQ(cmd.params["end"], json::Json(3));
            }
            EXPECT_EQ(model::style_at(rig.data(a), 0).font_size, 12);
            EXPECT_GT(model::style_at(rig.data(a), 1).font_size, 12);
        } else {
            ASSERT_EQ(tab.history.undo.size(), steps_before + 1);
            EXPECT_EQ(tab.history.undo.back().label, "Font size");
            EXPECT_GT(rig.data(a).style.font_size, 12);
            EXPECT_EQ(rig.data(d).style.font_size, rig.data(a).style.font_size);
        }
    }
}

// Dragging an axis slider previews; Escape ends the preview, the rest of that drag does nothing and the
// window stays open (a second Escape closes it); an uncancelled drag commits one `text.setVariations`.
TEST(TypeSettings, AxisDragCancelledWithEscape) {
    struct Case {
        const char* name;
        bool escape;
    };
    for (const Case c : {Case{"cancelled", true}, Case{"released", false}}) {
        SCOPED_TRACE(c.name);
        PanelInputBuilder b("Doc");
        model::TextData td;
        td.characters = "Hello";
        td.style.font_family = "Roboto";
        td.style.font_style = "Regular";
        td.style.variations["wght"] = 650;
        const NodeId a = b.add(model::Text{td}, "A");
        Rig rig(b, {a});
        rig.h.memory.set(ui_support::key_id("ty_settings_open"), true);
        rig.h.memory.set(ui_support::key_id("ty_settings_tab"), std::size_t{2});
        rig.frames(3);
        const auto* weight = rig.text("Weight");
        ASSERT_TRUE(weight);
        // The slider starts 6 points after the 52-point name cell.
        const float x = weight->rect.x0 + 58 + 30, y = (weight->rect.y0 + weight->rect.y1) / 2;
        rig.h.move(x, y);
        rig.frames(1);
        rig.h.button(true);
        rig.frames(1);
        rig.h.move(x + 20, y);
        rig.frames(1);
        ASSERT_TRUE(rig.app.preview_memo);
        if (c.escape) {
            rig.h.key("Escape");
            rig.frames(1);
            EXPECT_FALSE(rig.app.preview_memo);
        }
        rig.h.move(x + 40, y);
        rig.frames(1);
        EXPECT_EQ(rig.app.preview_memo.has_value(), !c.escape);
        rig.h.button(false);
        rig.frames(2);
        std::size_t commits = 0;
        for (const auto& cmd : rig.commands())
            commits += cmd.id == "text.setVariations";
        EXPECT_EQ(commits, c.escape ? 0u : 1u);
        EXPECT_EQ(rig.data(a).style.variations.at("wght") == 650, c.escape);
        ASSERT_TRUE(rig.text("Weight"));
        if (c.escape) {
            rig.h.key("Escape");
            rig.frames(2);
            EXPECT_FALSE(rig.text("Weight"));
        }
    }
}

TEST(TypographySection, MixedFamiliesAndTextOnPath) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(text_kind(0, "Inter"), "A");
    const NodeId c = b.add(text_kind(0, "Roboto"), "C");
    const NodeId r = b.add(model::Rectangle{}, "R");
    {
        Rig rig(b, {a, c});
        rig.frames(2);
        EXPECT_FALSE(rig.text("Inter"));
        EXPECT_FALSE(rig.text("Put text on path"));
    }
    Rig rig(b, {a, r});
    rig.frames(2);
    rig.click(rig.text("Put text on path"));
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back().id, "text.onPath");
    EXPECT_THAT(rig.commands().back().params["ids"], JsonEq(parse("[2,4]")));
}

}  // namespace
}  // namespace brendosta::ui
