/*
 * Exercises the helpers commands use for text styles, image files named by hash, component
 * property names, paint targets and picking. Most document tests build a small tree with
 * model::add_new_node and then query it by id, parents first, because each insertion needs the id
 * of its parent. The image tests share a fixture that makes a temporary folder before each test
 * and deletes it afterwards. In the picking tests the selection decides which layers offer an
 * outline, and the outline in turn decides whether a click reaches the layers below it.
 */
#include "engine/support/command_support.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/support/doc_ops.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(CommandSupport, DevStatusAndAutoWords) {
    // Whole words are matched without regard to case. A near miss or a shortened word gives no
    // value, which keeps it distinct from the valid status none.
    EXPECT_EQ(parse_dev_status("READYFORDEV"), model::DevStatus::readyForDev);
    EXPECT_EQ(parse_dev_status("None"), model::DevStatus::none);
    EXPECT_EQ(parse_dev_status("completed"), model::DevStatus::completed);
    EXPECT_EQ(parse_dev_status("readyForDew"), std::nullopt);  // the right length, other letters
    EXPECT_EQ(parse_dev_status("ready"), std::nullopt);
    EXPECT_TRUE(is_auto_word("AUTO"));
    EXPECT_TRUE(is_auto_word("aUtO"));
    // The word must match in full and is not trimmed first, so a leading blank is enough to fail.
    EXPECT_FALSE(is_auto_word("autos"));
    EXPECT_FALSE(is_auto_word(" auto"));
}

TEST(CommandSupport, DecorationLookIsDroppedWhenAllDefault) {
    model::TextStyle style;
    // The style starts without a look, and setting the first metric creates one. A bare number is
    // stored as pixels.
    set_decoration_metric(style, DecorationMetric::thickness, 2.0);
    ASSERT_TRUE(style.decoration_look);
    EXPECT_EQ(style.decoration_look->thickness, model::LineHeight(model::LineHeightPixels{2}));
    set_decoration_color(style, model::make_color(1, 0, 0, 1));
    set_decoration_metric(style, DecorationMetric::offset, -1.0);
    EXPECT_TRUE(style.decoration_look->color);
    // "auto" colour: none; then clearing the metrics leaves nothing of the look.
    set_decoration_color(style, std::nullopt);
    // The offset of -1 is still set here, so the look has to survive. It goes only when the last
    // value that differs from the default is cleared.
    set_decoration_metric(style, DecorationMetric::thickness, std::nullopt);
    EXPECT_TRUE(style.decoration_look);
    set_decoration_metric(style, DecorationMetric::offset, std::nullopt);
    EXPECT_FALSE(style.decoration_look);
    // A look with its own style stays when its metrics are cleared.
    model::DecorationLook wavy;
    wavy.style = model::DecorationStyle::wavy;
    style.decoration_look = wavy;
    set_decoration_color(style, std::nullopt);
    ASSERT_TRUE(style.decoration_look);
    EXPECT_EQ(style.decoration_look->style, model::DecorationStyle::wavy);
}

TEST(CommandSupport, NewFamilyPicksTheNearestWeight) {
    const std::vector<std::string> family = {"Regular", "Semibold", "Heavy"};
    model::TextStyle style;
    // Bold weighs 700 and the family offers 400, 600 and 900, at distances 300, 100 and 200, so
    // Semibold is chosen.
    style.font_style = "Bold";
    apply_font_family(style, "Other", family);
    EXPECT_EQ(style.font_family, "Other");
    EXPECT_EQ(style.font_style, "Semibold");  // 600 is nearer 700 than 900 is

    model::TextStyle axis;
    axis.font_style = "Light";
    // The wght axis takes precedence over the style name, and its value is capped at 1000. Heavy
    // at 900 is then the nearest weight, whereas Light on its own would have led to Regular.
    axis.variations["wght"] = 1200;
    EXPECT_EQ(weight_text(axis), "1000");
    apply_font_family(axis, "Other", family);
    EXPECT_EQ(axis.font_style, "Heavy");

    model::TextStyle kept;
    // A style name that the new family also has is kept as it is.
    kept.font_style = "Semibold";
    apply_font_family(kept, "Other", family);
    EXPECT_EQ(kept.font_style, "Semibold");
    kept.font_style = "Bold";
    // With no styles to choose from, the old style name stays.
    apply_font_family(kept, "Empty", {});
    EXPECT_EQ(kept.font_style, "Bold");

    // Equal distance: the first of the list wins.
    model::TextStyle medium;
    medium.font_style = "Medium";  // 500
    // 500 is 100 away from both 600 and 400, so only the order of the list decides. Regular would
    // win if it stood first.
    const std::vector<std::string> tie = {"Semibold", "Regular"};
    apply_font_family(medium, "Tie", tie);
    EXPECT_EQ(medium.font_style, "Semibold");
}

TEST(CommandSupport, TextCompareTextsJoinBaseAndRuns) {
    model::TextData data;
    data.characters = "abcd";
    data.style.font_size = 12;
    data.style.line_height = model::LineHeightPixels{18.5};
    model::TextStyle bold = data.style;
    bold.font_style = "Bold";
    bold.font_size = 14.25;
    bold.line_height = model::LineHeightPercent{150};
    bold.letter_spacing = model::LetterSpacingPixels{-0.5};
    // One run restyles the single character at position 1. The texts below hold the base style
    // first and then one part for each run, not one for each character.
    data.runs = {{1, 2, bold}};
    model::Node text = model::new_node(5, model::Text{data}, "t", 10, 10);
    // Equal values are not merged: the run has the same family as the base style and is still
    // listed.
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontFamily), "Inter,Inter");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontStyle), "Regular,Bold");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontWeight), "400,700");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontSize), "12,14.25");
    // The unit is part of the text, so 150 pixels and 150 percent cannot compare as equal.
    EXPECT_EQ(text_compare_text(text, TextCompareProp::lineHeight), "Pixels(18.5),Percent(150)");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::letterSpacing), "Percent(0),Pixels(-0.5)");
    model::Node rect = model::new_node(6, model::Rectangle{}, "r", 10, 10);
    // A layer that is not text gives no value at all, which differs from an empty text.
    EXPECT_EQ(text_compare_text(rect, TextCompareProp::fontSize), std::nullopt);
}

class ImageFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name contains the test's own name, so two tests of this fixture never share
        // files within a run.
        dir = std::filesystem::temp_directory_path() /
              ("engine21b-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // Removing the whole folder keeps files of one run from satisfying a look-up in a later one.
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the test reads them. Binary mode prevents line-ending conversion.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

TEST_F(ImageFolder, ByNameTriesTheBareNameThenTheEndings) {
    write("abc.jpeg", "JPEG");
    write("both", "BARE");
    write("both.png", "PNG");
    const std::optional<std::string> folder = dir.string();
    // No file is called plain abc, so the match comes from trying the endings.
    EXPECT_EQ(image_by_hash_name(folder, "abc"), "JPEG");
    // Both files exist with different contents, which proves that the bare name is tried before
    // any ending.
    EXPECT_EQ(image_by_hash_name(folder, "both"), "BARE");
    EXPECT_EQ(image_by_hash_name(folder, "missing"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(std::nullopt, "abc"), std::nullopt);
    // Names that could leave the folder or are too long find nothing.
    write("a.b", "DOT");
    // The file a.b does exist, so the empty result comes from the dot in the name and not from a
    // failed look-up.
    EXPECT_EQ(image_by_hash_name(folder, "a.b"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, "../x"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, std::string(129, 'a')), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, ""), std::nullopt);
}

TEST_F(ImageFolder, ByHexNeedsHexDigits) {
    write("00aaFF", "HEX");
    // This file exists too, so that the refusal of "zz" below can only come from the check for hex
    // digits.
    write("zz", "NOT");
    // Upper and lower case digits may be mixed in one name.
    EXPECT_EQ(image_by_hash_hex(dir.string(), "00aaFF"), "HEX");
    EXPECT_EQ(image_by_hash_hex(dir.string(), "zz"), std::nullopt);
    EXPECT_EQ(image_by_hash_hex(dir.string(), ""), std::nullopt);
    // Valid hex digits without a matching file give the same empty result as an invalid name.
    EXPECT_EQ(image_by_hash_hex(dir.string(), "abcd"), std::nullopt);
}

// A set with two variants and a separate component. Members are initialised in the order they are
// declared, and each id needs the document and the parent above it, so the declarations must keep
// this order.
struct Components {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Set", 0, 0, 100, 100);
    // This variant is added first but lies further from the origin than the next one, so child
    // order and position give different answers to which variant is the default.
    NodeId on = *model::add_new_node(doc, set, model::Component{}, "State=On, Size=Big", 50, 0, 10, 10);
    NodeId off = *model::add_new_node(doc, set, model::Component{}, "State=Off, Size=Big", 0, 5, 10, 10);
    NodeId lone = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 10, 10);
    void define(NodeId c, const std::string& name) {
        // Only ids of existing components may be passed, because neither the layer pointer nor the
        // kind is checked.
        std::get<model::Component>(model::node_mut(doc, c)->kind).props[name] = model::PropBoolean{};
    }
};

TEST(CommandSupport, SlotNamesSkipTakenNames) {
    Components c;
    // Commas and equals signs separate the assignments in a variant name, so they are removed from
    // a property name. Nothing remains here, and the name falls back to "Slot".
    EXPECT_EQ(slot_property_name(c.doc, ",=,=", c.lone), "Slot");
    c.define(c.lone, "Slot");
    // The fallback is now taken, so a number is appended, starting at 2.
    EXPECT_EQ(slot_property_name(c.doc, ",=,=", c.lone), "Slot 2");
    // The signs are removed and the outer blanks trimmed, while the blank between the words stays.
    EXPECT_EQ(slot_property_name(c.doc, "  Icon, left = ", c.lone), "Icon left");
    // A wanted name is cut to 100 characters.
    EXPECT_EQ(slot_property_name(c.doc, std::string(150, 'x'), c.lone), std::string(100, 'x'));
    // On a variant: names defined on any variant and the variant properties are taken.
    c.define(c.off, "Leading");
    // The property is defined on the other variant, yet it blocks the name here too, since all
    // variants of a set share their property names.
    EXPECT_EQ(slot_property_name(c.doc, "Leading", c.on), "Leading 2");
    EXPECT_EQ(slot_property_name(c.doc, "State", c.on), "State 2");
    // Size is used only inside the set, so a component outside it may still take the name.
    EXPECT_EQ(slot_property_name(c.doc, "Size", c.lone), "Size");
}

TEST(CommandSupport, VariantNamesAndComponentsOfLayers) {
    // The property name ends at the equals sign. Without one, as in the next check, the part
    // before the slash is used.
    EXPECT_EQ(variant_property_name("  Size = Big"), "Size");
    EXPECT_EQ(variant_property_name("Icons/Arrow"), "Icons");
    // A part without an equals sign names no property and is left out.
    EXPECT_EQ(variant_name_properties("State=On, Size=Big,Loose"),
              (std::vector<std::string>{"State", "Size"}));
    EXPECT_EQ(trimmed_property_name("  Label \t"), "Label");
    Components c;
    EXPECT_EQ(default_variant(c.doc, c.set), c.off);  // 0 + 5 < 50 + 0
    // A set stands for its default variant and a component for itself, while a page leads to no
    // component.
    EXPECT_EQ(component_of_layer(c.doc, c.set), c.off);
    EXPECT_EQ(component_of_layer(c.doc, c.lone), c.lone);
    EXPECT_EQ(component_of_layer(c.doc, c.page), std::nullopt);
}

TEST(CommandSupport, PaintOfTarget) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    model::Paint red{model::SolidPaint{model::make_color(1, 0, 0, 1)}};
    model::Paint blue{model::SolidPaint{model::make_color(0, 0, 1, 1)}};
    model::Paint green{model::SolidPaint{model::make_color(0, 1, 0, 1)}};
    NodeId rect = *model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 10, 10);
    model::node_mut(doc, rect)->fills = {red};
    model::node_mut(doc, rect)->strokes = {blue};
    model::TextData data;
    data.characters = "hello";
    model::TextStyle run_style;
    run_style.fills = std::vector<model::Paint>{green};
    // The run covers positions 2 and 3 of the five characters. Its green differs from the red of
    // the layer, so each result below shows where the paint came from.
    data.runs = {{2, 4, run_style}};
    NodeId text = *model::add_new_node(doc, page, model::Text{data}, "t", 0, 0, 10, 10);
    model::node_mut(doc, text)->fills = {red};

    EXPECT_EQ(paint_of_target(doc, {rect, true, 0, {}}), red);
    EXPECT_EQ(paint_of_target(doc, {rect, false, 0, {}}), blue);
    // The layer has one stroke, so index 1 is past the end and gives nothing.
    EXPECT_EQ(paint_of_target(doc, {rect, false, 1, {}}), std::nullopt);
    EXPECT_EQ(paint_of_target(doc, {999, true, 0, {}}), std::nullopt);
    EXPECT_EQ(paint_of_target(doc, {rect, true, 0, CharRange{0, 1}}), std::nullopt);   // not text
    EXPECT_EQ(paint_of_target(doc, {text, false, 0, CharRange{0, 1}}), std::nullopt);  // strokes
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{2, 3}}), green);
    // The range begins in the base style, which has no fills of its own, so the layer's red is
    // returned although the range also crosses the green run.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 5}}), red);  // base style has no fills
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 6}}), std::nullopt);  // past the text
    // A range that ends before it starts is refused and not swapped.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{3, 2}}), std::nullopt);
    // An empty range at the start of the text still yields the layer's paint, while the one at
    // position 2 yields none. Callers cannot treat all empty ranges alike.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 0}}), red);
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{2, 2}}), std::nullopt);
}

TEST(CommandSupport, PickingExcludesLayersAndTheirAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 100, 100);
    NodeId inner = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 10, 10);
    NodeId other =
        *model::add_new_node(doc, page, model::Ellipse{0, 6.283185307179586, 0}, "e", 0, 0, 10, 10);
    const std::vector<NodeId> excluded = {inner};
    EXPECT_TRUE(excluded_from_pick(excluded, doc, inner));
    // Excluding a layer also excludes the frame and the page around it, while a sibling such as
    // the ellipse stays available.
    EXPECT_TRUE(excluded_from_pick(excluded, doc, frame));
    EXPECT_TRUE(excluded_from_pick(excluded, doc, page));
    EXPECT_FALSE(excluded_from_pick(excluded, doc, other));
    // The frame is not in the list itself; it loses its outline because it holds the excluded
    // rectangle.
    EXPECT_EQ(layer_outline_unless_excluded(excluded, doc, frame), std::nullopt);
    auto outline = layer_outline_unless_excluded(excluded, doc, other);
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->empty());
}

// A 100 × 100 square with a 20 × 20 square subtracted from its middle, inside a group.
struct HoleFixture {
    // The document is declared first because page is read from it. The other ids start at 0 and
    // are filled in by the constructor, parents before children.
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0], group = 0, op = 0, big = 0, small = 0, other_op = 0;
    HoleFixture() {
        group = *model::add_new_node(doc, page, model::Group{}, "g", 0, 0, 100, 100);
        op =
            *model::add_new_node(doc, group, model::BooleanOp{model::BoolOp::subtract}, "op", 0, 0, 100, 100);
        big = *model::add_new_node(doc, op, model::Rectangle{}, "big", 0, 0, 100, 100);
        // This square covers 40 to 60 on both axes, so (50, 50) lies in the hole and (10, 10) in
        // the part that remains.
        small = *model::add_new_node(doc, op, model::Rectangle{}, "small", 40, 40, 20, 20);
        other_op =
            *model::add_new_node(doc, page, model::BooleanOp{model::BoolOp::union_}, "u", 300, 0, 10, 10);
        (void)model::add_new_node(doc, other_op, model::Rectangle{}, "r", 0, 0, 10, 10);
        for (NodeId id : {big, small})
            model::node_mut(doc, id)->fills = {model::paint_solid({0, 0, 0, 1})};
    }
    // Runs the page's hit test with a provider that withholds outlines according to the selection,
    // so the tests see both steps work together. The provider refers to the selection by reference
    // and is used only during this call.
    std::optional<NodeId> click(geom::Point p, std::vector<NodeId> selection) const {
        auto provider = [&](const model::Node& n) {
            return layer_outline_unless_excluded(selection, doc, n.id);
        };
        return model::hit_test_page(doc, page, p, 0, provider);
    }
};

TEST(CommandSupport, BooleanOutlineRejectsClicksInItsHoles) {
    HoleFixture f;
    auto outline = boolean_result_outline(f.doc, f.op);
    ASSERT_TRUE(outline);
    // A winding number of 0 means the point is outside the combined shape. The other point is only
    // compared with 0, because the sign depends on the direction of the path.
    EXPECT_EQ(geom::winding(*outline, {50, 50}), 0);
    EXPECT_NE(geom::winding(*outline, {10, 10}), 0);

    // Not selected: the hole misses the operation and both operands; the rest is not rejected.
    EXPECT_EQ(f.click({50, 50}, {}), std::nullopt);
    EXPECT_TRUE(f.click({10, 10}, {}).has_value());
    // Selected, or holding the selection: tested without the combined outline, so the operand in the hole
    // is hit.
    EXPECT_TRUE(f.click({50, 50}, {f.op}).has_value());
    // Selecting an operand withholds the outline of the operation around it, which opens the hole
    // to clicks just as selecting the operation does.
    EXPECT_TRUE(f.click({50, 50}, {f.small}).has_value());
    // A selection inside withholds only the operations around it.
    EXPECT_EQ(layer_outline_unless_excluded(std::vector<NodeId>{f.small}, f.doc, f.op), std::nullopt);
    EXPECT_TRUE(layer_outline_unless_excluded(std::vector<NodeId>{f.small}, f.doc, f.other_op).has_value());
    EXPECT_TRUE(layer_outline_unless_excluded(std::vector<NodeId>{}, f.doc, f.op).has_value());
    // An unknown id gives no outline even with nothing selected, so an empty result does not
    // always mean that the layer was excluded.
    EXPECT_EQ(layer_outline_unless_excluded(std::vector<NodeId>{}, f.doc, 999999), std::nullopt);
}

TEST(CommandSupport, PickExclusionWalksTenThousandAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    std::vector<NodeId> chain = {doc.pages[0]};
    for (int i = 0; i < 10003; ++i)
        chain.push_back(*model::add_new_node(doc, chain.back(), model::Frame{}, "f", 0, 0, 1, 1));
    const std::vector<NodeId> excluded = {chain.back()};
    // The chain holds the page and 10003 frames, so last is 10003. The checks below use index 3,
    // which is 10000 steps up, and index 2, which is 10001 steps up.
    const std::size_t last = chain.size() - 1;
    EXPECT_TRUE(excluded_from_pick(excluded, doc, chain[last]));
    EXPECT_TRUE(excluded_from_pick(excluded, doc, chain[last - 10000]));
    // This frame really is an ancestor of the excluded layer, but the walk up the tree ends after
    // 10000 steps and does not reach it.
    EXPECT_FALSE(excluded_from_pick(excluded, doc, chain[last - 10001]));
}

TEST(CommandSupport, StylePositionById) {
    model::StyleList styles;
    styles.push_back(model::Style{"S:1", "One", "", {}, {}});
    styles.push_back(model::Style{"S:2", "Two", "", {}, {}});
    // The look-up compares ids only, and exactly: neither the name "Two" nor an id in another case
    // finds a style.
    EXPECT_EQ(style_position_by_id(styles, "S:2"), 1u);
    EXPECT_EQ(style_position_by_id(styles, "Two"), std::nullopt);
    EXPECT_EQ(style_position_by_id(styles, "s:1"), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
