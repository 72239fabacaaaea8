// The typography entries and edits: line height, letter spacing and paragraph spacing as typed, the text
// style edits, the type settings values, the OpenType feature rows' logic and where an edit goes (run on
// the engine).
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "json/text_reader.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;

// The result is dereferenced unchecked, so the text must be valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Folds a parser's result into one string so that a table can tell units apart: text such as
// "auto" or "160%" passes unchanged, a number is a pixel value and gets "px", and no value reads
// "none".
std::string shown(const std::optional<json::Json>& v) {
    if (!v) return "none";
    if (v->is_string()) return v->get<std::string>();
    return typography_number_text(v->get<double>()) + "px";
}

TEST(TypographyInput, LineHeight) {
    using K = LineHeightKind;
    struct Case {
        std::string_view text;
        K kind;
        double current;
        std::string_view want;
    };
    // An operator works on the current value in its own unit: *2 on 150% gives 300%, and *1.5 on
    // 20 pixels gives 30px. With mixed values there is nothing to scale, so *2 gives none. +10%
    // adds to a percentage, 150 to 160, but over pixels it is simply 10%. A minus sign enters a
    // negative value instead of subtracting, so -5 over 20 pixels ends at the floor of 0px, not at
    // 15px. Empty text means auto, except over mixed values, where it changes nothing.
    const Case cases[] = {
        {"AUTO", K::pixels, 20, "auto"},
        {"", K::pixels, 20, "auto"},
        {"  ", K::mixed, 0, "none"},
        {"+10%", K::percent, 150, "160%"},
        {"*2", K::percent, 150, "300%"},
        {"/0", K::percent, 150, "none"},
        {"12px", K::percent, 150, "12px"},
        {"*1.5", K::pixels, 20, "30px"},
        {"-5", K::pixels, 20, "0px"},
        {"+10%", K::pixels, 20, "10%"},
        {"*2%", K::pixels, 20, "none"},
        {"33.3333%", K::automatic, 0, "33.33%"},
        {"12.0000000001%", K::mixed, 0, "12%"},
        {"-20%", K::mixed, 0, "0%"},
        {"14", K::automatic, 0, "14px"},
        {"*2", K::mixed, 0, "none"},
        {"*2px", K::pixels, 20, "none"},
        {"abc", K::pixels, 20, "none"},
        // Relative entries near the float limit give no value rather than an infinity.
        {"*1e308", K::pixels, 1e308, "none"},
        {"+1e308", K::percent, 1.7e308, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(parse_line_height_input(c.text, c.kind, c.current)), c.want) << c.text;
}

TEST(TypographyInput, LetterSpacing) {
    using K = LetterSpacingKind;
    struct Case {
        std::string_view text;
        K kind;
        double current;
        std::string_view want;
    };
    // Here too a minus sign enters a value while a plus sign adds: over 2 pixels, -1 gives -1px
    // and +1 gives 3px. Unlike line height, negative results are kept and empty text gives no
    // value. A bare 5 over mixed values is taken as a percentage, and an operator combined with a
    // unit, as in *3px, is refused.
    const Case cases[] = {
        {"-1", K::pixels, 2, "-1px"},  {"+1", K::pixels, 2, "3px"},          {"-2%", K::pixels, 2, "-2%"},
        {"5", K::mixed, 0, "5%"},      {"*2", K::mixed, 0, "none"},          {"*2", K::percent, 4, "8%"},
        {"3px", K::percent, 4, "3px"}, {"*3px", K::percent, 4, "none"},      {"", K::pixels, 2, "none"},
        {"/0", K::pixels, 2, "none"},  {"*1e308", K::pixels, 1e308, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(parse_letter_spacing_input(c.text, c.kind, c.current)), c.want) << c.text;
}

TEST(TypographyInput, PercentAndNumberText) {
    EXPECT_EQ(percent_value_text(150), "150%");
    EXPECT_EQ(percent_value_text(33.3333), "33.33%");
    EXPECT_EQ(percent_value_text(-5), "0%");
    // Values that are not finite read as 0%, and this includes positive infinity, which is not
    // treated as a very large percentage.
    EXPECT_EQ(percent_value_text(std::nan("")), "0%");
    EXPECT_EQ(percent_value_text(std::numeric_limits<double>::infinity()), "0%");
    EXPECT_EQ(percent_value_text(-std::numeric_limits<double>::infinity()), "0%");
    EXPECT_EQ(typography_number_text(12.3456), "12.35");
    EXPECT_EQ(typography_number_text(12.0), "12");
    // Rounding to two decimals leaves a negative zero here, whose sign must not show.
    EXPECT_EQ(typography_number_text(-0.001), "0");
    // Lies above the largest signed 64-bit integer, about 9.22e18, so writing whole numbers by way
    // of such an integer would overflow.
    EXPECT_EQ(typography_number_text(1e19), base::format_positional(1e19));
}

TEST(TypographyInput, ParagraphSpacing) {
    struct Case {
        std::string_view text;
        std::optional<double> current;
        std::optional<double> want;
    };
    // Without a current value a plus counts from zero, so +4 gives 4, while * and / have nothing
    // to work on and give none. Results are kept within 0 to 10000: -5 is entered as a value and
    // becomes 0, not 12 - 5 = 7. Percentages are refused.
    const Case cases[] = {
        {"10", std::nullopt, 10},
        {"+4", std::nullopt, 4},
        {"*2", std::nullopt, std::nullopt},
        {"/2", std::nullopt, std::nullopt},
        {"*2", 12, 24},
        {"/0", 12, std::nullopt},
        {"-5", 12, 0},
        {"20000", 12, 10000},
        {"8%", 12, std::nullopt},
        {"*1e308", 1e308, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paragraph_spacing_input(c.text, c.current), c.want) << c.text;
}

TEST(TextStyleEdits, FamilyStyleAndSize) {
    model::TextStyle base;
    base.font_style = "Medium";
    // Two axes that a style name stands for, wght and slnt, and one it does not, wdth. The number
    // left after an edit therefore tells whether the style axes were dropped: 3 if kept, 1 if not.
    base.variations = {{"wght", 500}, {"wdth", 90}, {"slnt", -4}};

    model::TextStyle keeps = base;
    const std::vector<std::string> with_medium{"Regular", "Medium"};
    set_font_family_edit("Other", with_medium, keeps);
    EXPECT_EQ(keeps.font_family, "Other");
    EXPECT_EQ(keeps.font_style, "Medium");
    EXPECT_EQ(keeps.variations.size(), 3u);

    model::TextStyle upper = base;
    const std::vector<std::string> caps{"Thin", "REGULAR"};
    // The family has no Medium, so its regular style is found without regard to case and stored as
    // the family spells it.
    set_font_family_edit("Caps", caps, upper);
    EXPECT_EQ(upper.font_style, "REGULAR");
    EXPECT_EQ(upper.variations, (std::map<std::string, double>{{"wdth", 90}}));

    model::TextStyle first = base;
    const std::vector<std::string> no_regular{"Thin", "Black"};
    // With neither Medium nor a regular style, the first in the list wins, so the order of the
    // list matters.
    set_font_family_edit("Thin", no_regular, first);
    EXPECT_EQ(first.font_style, "Thin");

    model::TextStyle unknown = base;
    set_font_family_edit("Nowhere", std::span<const std::string>{}, unknown);
    EXPECT_EQ(unknown.font_family, "Nowhere");
    EXPECT_EQ(unknown.font_style, "Medium");
    EXPECT_EQ(unknown.variations.size(), 3u);

    model::TextStyle same = base;
    // Picking the style already set still drops its axes, which takes a varied text back to the
    // plain style.
    set_font_style_edit("Medium", same);
    EXPECT_EQ(same.variations.size(), 1u);

    model::TextStyle size;
    set_font_size_edit(0.5, size);
    EXPECT_EQ(size.font_size, 1);
    set_font_size_edit(6000, size);
    EXPECT_EQ(size.font_size, 5000);
    // Both size functions keep to 1..5000, but only this one can refuse a value.
    EXPECT_EQ(clamped_font_size(0), 1);
    EXPECT_EQ(clamped_font_size(9000), 5000);
    EXPECT_EQ(clamped_font_size(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(TypeSettingsValues, RowsClampAndRead) {
    EXPECT_THAT(max_lines_value(3), JsonEq(json::json_f64(3)));
    EXPECT_THAT(max_lines_value(25000), JsonEq(json::json_f64(10000)));
    EXPECT_THAT(max_lines_value(-4), JsonEq(json::json_f64(0)));
    // JSON has no number for NaN, so the value becomes null.
    EXPECT_TRUE(max_lines_value(std::nan("")).is_null());

    // A thickness of zero or less means auto, whereas an offset may be negative and is kept as
    // typed.
    EXPECT_EQ(decoration_number_value("textDecorationThickness", -2), "auto");
    EXPECT_EQ(decoration_number_value("textDecorationThickness", 0), "auto");
    EXPECT_THAT(decoration_number_value("textDecorationOffset", -5), JsonEq(json::json_f64(-5)));
    EXPECT_THAT(decoration_number_value("textDecorationOffset", 2000), JsonEq(json::json_f64(1000)));
    EXPECT_THAT(list_spacing_value(20000), JsonEq(json::json_f64(10000)));
    EXPECT_THAT(list_spacing_value(-3), JsonEq(json::json_f64(0)));

    struct Colour {
        std::string_view text;
        std::variant<json::Json, std::string> want;
    };
    // The first alternative is the value to send, the second the trimmed text that was not
    // understood, which a message can quote. A missing # is added and letters are upper-cased; of
    // eight digits the last two, the alpha, are dropped.
    const Colour colours[] = {{"AUTO", json::Json("auto")},
                              {"  ", json::Json("auto")},
                              {"ff0000", json::Json("#FF0000")},
                              {"#12345678", json::Json("#123456")},
                              {" blurple ", std::string("blurple")}};
    for (const Colour& c : colours) {
        const auto got = decoration_color_value(c.text);
        // Has to stop the test on a mismatch, because std::get on the wrong alternative throws.
        ASSERT_EQ(got.index(), c.want.index()) << c.text;
        if (got.index() == 0)
            EXPECT_THAT(std::get<0>(got), JsonEq(std::get<0>(c.want))) << c.text;
        else
            EXPECT_EQ(std::get<1>(got), std::get<1>(c.want));
    }
}

TEST(TypeSettingsValues, AxisRows) {
    // The numbers are minimum, default and maximum, in that order.
    const FontAxisRange weight{"wght", "Weight", 100, 400, 900};
    const FontAxisRange slant{"slnt", "Slant", -12, 0, 0};
    // The step follows the width of the range: whole numbers for the weight, tenths for the slant,
    // so -3.26 becomes -3.3. The drag speeds below use the same steps.
    EXPECT_EQ(axis_rounded(weight, 412.6), 413);
    EXPECT_EQ(axis_rounded(slant, -3.26), -3.3);
    EXPECT_EQ(axis_drag_speed(weight), 1.0);
    EXPECT_EQ(axis_drag_speed(slant), 0.1);
    EXPECT_EQ(axis_tooltip(weight),
              "Weight (wght): 100 \u2013 900, default 400. Double-click the slider to go back to the style's "
              "value; Escape while dragging cancels.");
    // The far left of a track from 10 to 110 is the minimum; past the right end the maximum.
    EXPECT_THAT(axis_slider_value(weight, 0, 10, 100), JsonEq(json::json_f64(100)));
    // 60 lies 50 points into the 100-point track that starts at 10, so the value is 100 + 0.5 *
    // (900 - 100) = 500.
    EXPECT_THAT(axis_slider_value(weight, 60, 10, 100), JsonEq(json::json_f64(500)));
    EXPECT_THAT(axis_slider_value(weight, 500, 10, 100), JsonEq(json::json_f64(900)));
    EXPECT_EQ(axis_field_value(weight, 2000), 900);
    // NaN cannot be clamped, so the axis default is used.
    EXPECT_EQ(axis_field_value(weight, std::nan("")), 400);
    // Whole steps would leave only 0 and 1 on such a short range, so 0.54 rounds to 0.5.
    const FontAxisRange unit{"opsz", "Size", 0, 0.5, 1};
    EXPECT_EQ(axis_field_value(unit, 0.54), 0.5);
}

struct FeatureDoc {
    PanelInputBuilder b{"Doc"};
    NodeId text(std::map<std::string, bool> features) {
        model::TextData d;
        d.characters = "Ab";
        d.features = std::move(features);
        return b.add(model::Text{d}, "T");
    }
};

// An unlisted tag yields the first offered feature so that there is always something to refer to;
// tests must pass tags that are in kOfferedFeatures.
const OfferedFeature& feature(std::string_view tag) {
    for (const OfferedFeature& f : kOfferedFeatures)
        if (f.tag == tag) return f;
    return kOfferedFeatures.front();
}

TEST(OpenTypeFeatures, StatesClicksAndAvailability) {
    FeatureDoc d;
    const NodeId plain = d.text({});
    const NodeId liga_on = d.text({{"liga", true}});
    const NodeId frac_on = d.text({{"frac", true}});
    const NodeId rect = d.b.add(model::Rectangle{}, "R");
    const model::Document& doc = d.b.document();
    const std::vector<NodeId> one{plain};
    EXPECT_EQ(feature_state(doc, one, feature("frac")), FeatureState::off);
    // The layer stores nothing for liga, which is on by default, so unset reads as on here and as
    // off for frac above.
    EXPECT_EQ(feature_state(doc, one, feature("liga")), FeatureState::on);
    // Stored values are compared: unset next to an explicit default is mixed.
    EXPECT_EQ(feature_state(doc, std::vector<NodeId>{plain, liga_on}, feature("liga")), FeatureState::mixed);
    // The id 999 names no layer and is passed over, so the other layer alone decides.
    EXPECT_EQ(feature_state(doc, std::vector<NodeId>{999, frac_on}, feature("frac")), FeatureState::on);
    // With no text layer to read, the state is mixed rather than off.
    EXPECT_EQ(feature_state(doc, std::vector<NodeId>{rect}, feature("frac")), FeatureState::mixed);
    EXPECT_EQ(feature_state(doc, std::vector<NodeId>{}, feature("frac")), FeatureState::mixed);

    // A click stores a value only where it departs from the default, and null removes the stored
    // one. So frac, off by default, is turned on with true and off with null, while liga, on by
    // default, is turned off with false and on with null. A mixed state is clicked to on.
    EXPECT_THAT(feature_click_params(one, feature("frac"), FeatureState::off),
                JsonEq(parse(R"({"ids":[2],"features":{"frac":true}})")));
    EXPECT_THAT(feature_click_params(one, feature("frac"), FeatureState::on),
                JsonEq(parse(R"({"ids":[2],"features":{"frac":null}})")));
    EXPECT_THAT(feature_click_params(one, feature("liga"), FeatureState::on),
                JsonEq(parse(R"({"ids":[2],"features":{"liga":false}})")));
    EXPECT_THAT(feature_click_params(one, feature("liga"), FeatureState::off),
                JsonEq(parse(R"({"ids":[2],"features":{"liga":null}})")));
    EXPECT_THAT(feature_click_params(one, feature("liga"), FeatureState::mixed),
                JsonEq(parse(R"({"ids":[2],"features":{"liga":null}})")));

    std::vector<std::uint32_t> tags{feature_tag_number("liga"), feature_tag_number("frac"),
                                    feature_tag_number("kern")};
    std::sort(tags.begin(), tags.end());
    const std::optional<std::vector<std::uint32_t>> face = tags;
    EXPECT_TRUE(feature_available(face, "frac"));
    EXPECT_FALSE(feature_available(face, "smcp"));
    // No list at all leaves the feature available, while an empty list makes it unavailable, so
    // the two must not be merged.
    EXPECT_TRUE(feature_available(std::nullopt, "smcp"));
    EXPECT_FALSE(feature_available(std::vector<std::uint32_t>{}, "liga"));
}

// An app on a document of two text layers; the commands the edits ran are the journal's entries.
struct EditRig {
    PanelInputBuilder b{"Doc"};
    NodeId t1 = 0, t2 = 0;
    // Optional because the session can be built only after both layers have been added and
    // selected.
    std::optional<AppState> app;
    // Journal length once the app is set up; commands() starts here, so setup entries are not
    // counted as edits.
    std::size_t start = 0;
    EditRig() {
        model::TextData d;
        d.characters = "Hello world";
        t1 = b.add(model::Text{d}, "T1");
        t2 = b.add(model::Text{d}, "T2");
        app.emplace(app_state_new(testing::session_for(b.select({t1, t2}).build()), PlatformServices{}));
        start = app->session.journal.size();
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (std::size_t i = start; i < app->session.journal.size(); ++i)
            out.push_back(app->session.journal[i].command);
        return out;
    }
    // Looks the layer up on each call, so it reads the state after the latest edit. The id must
    // name a text layer of the current tab.
    const model::TextData& text(NodeId id) const {
        const model::Node* n = (*engine::current_tab(app->session))->document->nodes.find(id);
        return *std::get<model::Text>(n->kind);
    }
};

TEST(TypographyField, DragIsOneStepRangeGoesToTextStyle) {
    EditRig rig;
    const std::vector<NodeId> ids{rig.t1, rig.t2};
    const TypographyFieldSpec spec{"paragraphSpacing", "Paragraph spacing"};
    const auto undo_before = (*engine::current_tab(rig.app->session))->history.undo.size();
    // The first flag marks a drag and the second its last value. Only the call with 8 ends the
    // gesture, so 4, 6 and 8 leave a single undo step.
    for (double v : {4.0, 6.0, 8.0})
        apply_typography_field(*rig.app, ids, std::nullopt, spec, true, v == 8.0, json::json_f64(v));
    const auto& tab = **engine::current_tab(rig.app->session);
    ASSERT_EQ(tab.history.undo.size(), undo_before + 1);
    EXPECT_EQ(tab.history.undo.back().label, "Paragraph spacing");
    EXPECT_EQ(rig.text(rig.t1).paragraph_spacing, 8);
    EXPECT_EQ(rig.text(rig.t2).paragraph_spacing, 8);

    // A typed value while characters 3..7 are selected styles only them.
    const TypographyFieldSpec lh{"lineHeight", "Line height"};
    const TextRange range{rig.t1, 3, 7};
    apply_typography_field(*rig.app, ids, range, lh, false, true, json::json_f64(30));
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().back(), "text.style");
    const auto& params = *rig.app->session.journal.back().params;
    // The range takes the place of the layer list, although two ids were passed in.
    EXPECT_FALSE(params.contains("ids"));
    EXPECT_EQ(params["start"], 3u);
    EXPECT_EQ(params["end"], 7u);
    // A caret only: whole layers, one node.set per step, no gesture.
    const TextRange caret{rig.t1, 2, 2};
    // Counted anew, because the line height edit above ran a command of its own.
    const auto undo_mid = (*engine::current_tab(rig.app->session))->history.undo.size();
    apply_typography_field(*rig.app, ids, caret, spec, true, false, json::json_f64(1));
    apply_typography_field(*rig.app, ids, caret, spec, true, true, json::json_f64(2));
    // Two calls give two steps although both are marked as a drag; without the caret, the three
    // calls above gave one.
    EXPECT_EQ((*engine::current_tab(rig.app->session))->history.undo.size(), undo_mid + 2);
    EXPECT_EQ(rig.commands().back(), "node.set");
}

}  // namespace
}  // namespace brendosta::ui
