/*
 * Checks edits made in place on TextData and TextStyle: list styles of paragraphs, scaling of the
 * decoration look, remapping of style ids and the change of a font style name. Several tests check
 * that data which has become redundant is removed and not stored.
 */
#include "engine/values/text_data_edits.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

model::TextData paragraphs(std::string chars) {
    model::TextData t;
    t.characters = std::move(chars);
    return t;
}

TEST(ParagraphListStyle, WholeTextCollapsesIntoTheTextsList) {
    model::TextData t = paragraphs("one\ntwo\nthree");
    // The text is 3 + 1 + 3 + 1 + 5 = 13 bytes long, so the range covers all of it. As the
    // paragraphs then agree, one value on the text replaces the entries.
    set_paragraph_list_style(t, 0, 13, model::ListStyle::bulleted);
    EXPECT_TRUE(t.paragraphs.empty());
    EXPECT_EQ(t.list, model::ListStyle::bulleted);
}

TEST(ParagraphListStyle, OneParagraphKeepsEntries) {
    model::TextData t = paragraphs("one\ntwo\nthree");
    // An empty range still selects the paragraph around it: 5 lies in "two", which spans 4 to 7.
    // The paragraphs now differ, so each needs its own entry.
    set_paragraph_list_style(t, 5, 5, model::ListStyle::numbered);
    ASSERT_EQ(t.paragraphs.size(), 3u);
    EXPECT_EQ(t.paragraphs[0].list, model::ListStyle::none);
    EXPECT_EQ(t.paragraphs[1].list, model::ListStyle::numbered);
    EXPECT_EQ(t.paragraphs[2].list, model::ListStyle::none);
}

TEST(ParagraphListStyle, IndentsAndStartOffsets) {
    model::TextData t = paragraphs("a\nb");
    t.paragraphs = {{model::ListStyle::numbered, 12, 4}, {model::ListStyle::numbered, 0, 3}};
    set_paragraph_list_style(t, 0, 0, model::ListStyle::numbered);
    // Setting the style brings the second value from 12 to 8 and keeps the third, 4, while the
    // list stays numbered. A bulleted list then resets the third value to 0, and none resets both.
    EXPECT_EQ(t.paragraphs[0], (model::ParaList{model::ListStyle::numbered, 8, 4}));
    set_paragraph_list_style(t, 0, 0, model::ListStyle::bulleted);
    EXPECT_EQ(t.paragraphs[0], (model::ParaList{model::ListStyle::bulleted, 8, 0}));
    set_paragraph_list_style(t, 0, 0, model::ListStyle::none);
    EXPECT_EQ(t.paragraphs[0], (model::ParaList{model::ListStyle::none, 0, 0}));
    // The second paragraph lies outside the range and keeps its values throughout.
    EXPECT_EQ(t.paragraphs[1], (model::ParaList{model::ListStyle::numbered, 0, 3}));
}

TEST(DecorationLook, PixelsScaleAndDefaultsVanish) {
    model::TextStyle style;
    model::DecorationLook look;
    look.thickness = model::LineHeightPixels{1.5};
    look.offset = model::LineHeightPercent{20};
    style.decoration_look = look;
    scale_decoration_look(style, 2);
    ASSERT_TRUE(style.decoration_look);
    // Pixels scale, so 1.5 becomes 3, while a percentage is relative and stays 20.
    EXPECT_EQ(style.decoration_look->thickness, model::LineHeight(model::LineHeightPixels{3}));
    EXPECT_EQ(style.decoration_look->offset, model::LineHeight(model::LineHeightPercent{20}));

    style.decoration_look = model::DecorationLook{};
    // A look holding only defaults is removed, even at a scale of 1.
    scale_decoration_look(style, 1);
    EXPECT_FALSE(style.decoration_look);
}

TEST(RemapTextStyleIds, BothForms) {
    model::TextData t = paragraphs("abcd");
    t.style.style_id = "S:1";
    model::TextStyle run = t.style;
    run.font_size = 20;
    run.style_id = "S:2";
    t.runs = {{1, 3, run}};
    // Copied before the first remap, so it still holds the original ids for the second form.
    model::TextData kept = t;
    // S:1 is in the map and becomes L:1; S:2 is not, so the run loses its id.
    remap_text_style_ids(t, {{"S:1", "L:1"}});
    EXPECT_EQ(t.style.style_id, "L:1");
    EXPECT_FALSE(t.runs[0].style.style_id);
    // With the last argument true, ids missing from the map are kept, even when the map is empty.
    remap_text_style_ids(kept, {}, true);
    EXPECT_EQ(kept.style.style_id, "S:1");
    EXPECT_EQ(kept.runs[0].style.style_id, "S:2");
}

TEST(FontStyleName, DropsTheWeightAxes) {
    model::TextStyle style;
    style.variations = {{"wght", 700}, {"slnt", -10}, {"wdth", 90}};
    // The named style replaces the wght and slnt settings, while wdth stays at 90.
    set_font_style_name(style, "Light");
    EXPECT_EQ(style.font_style, "Light");
    EXPECT_EQ(style.variations, (std::map<std::string, double>{{"wdth", 90}}));
}

}  // namespace
}  // namespace brendosta::engine
