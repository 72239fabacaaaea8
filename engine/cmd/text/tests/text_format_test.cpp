/*
 * Checks the commands that format text layers: shortcuts, property setters, list toggles, range
 * styling, content and previews. A test sets up a layer with DocBuilder, runs commands on a
 * session made from it, and reads the stored TextData. Without a range or an edit selection a
 * change goes to the base style; on part of the text it becomes a run. Runs that come to equal the
 * base style are removed, so an empty runs vector is how the tests see that a whole text was
 * covered.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/text_format.h"

namespace brendosta::engine::testing {
namespace {

// Expects the id of a text layer, as std::get throws for another kind. The reference is into the
// document's record, so it is taken anew after commands.
const model::TextData& text_data(const Session& s, NodeId id) {
    return *std::get<model::Text>(node(s, id)->kind);
}

// Fields not passed keep their defaults, so a run built with this differs from a default base
// style in nothing but font style and axes.
model::TextStyle styled(std::string font_style, std::map<std::string, double> axes = {}) {
    model::TextStyle st;
    st.font_style = std::move(font_style);
    st.variations = std::move(axes);
    return st;
}

// Toggling touches the weight part of the style name alone: "Italic" becomes "Bold Italic" and
// then "Italic" again, not "Regular".
TEST(TextShortcuts, BoldTogglesAndKeepsTheSlant) {
    struct Case {
        std::string before, once, twice;
    };
    const Case cases[] = {{"Regular", "Bold", "Regular"}, {"Italic", "Bold Italic", "Italic"}};
    for (const Case& c : cases) {
        DocBuilder b;
        NodeId t = b.text("T", "Hello");
        // Set on the builder's document, before the session is made from it.
        std::get<model::Text>(b.node(t).kind)->style.font_style = c.before;
        Session s = b.session();
        run(s, "text.bold", Json{{"id", t}});
        EXPECT_EQ(text_data(s, t).style.font_style, c.once);
        run(s, "text.bold", Json{{"id", t}});
        EXPECT_EQ(text_data(s, t).style.font_style, c.twice);
    }
}

// The two runs carry different weights, 650 and 750, yet one command makes the whole text bold.
// The wght axes have to go as well: if they stayed, the runs would still differ from the base
// style and could not be dropped.
TEST(TextShortcuts, BoldDecidesOnTheWholeRangeAndDropsWeightAxes) {
    DocBuilder b;
    NodeId t = b.text("T", "abcd");
    auto& data = *std::get<model::Text>(b.node(t).kind);
    // Run ends are exclusive, so 0 to 2 and 2 to 4 cover the four characters with no gap or
    // overlap.
    data.runs = {{0, 2, styled("Regular", {{"wght", 650}})}, {2, 4, styled("Regular", {{"wght", 750}})}};
    Session s = b.session();
    run(s, "text.bold", Json{{"id", t}});
    const model::TextData& after = text_data(s, t);
    EXPECT_EQ(after.style.font_style, "Bold");
    EXPECT_TRUE(after.runs.empty());  // both runs now equal the base style
}

// Needs no id, since the open edit supplies both layer and range. Characters 2 to 4 get a run and
// the base style stays Regular.
TEST(TextShortcuts, BoldOnAPartOfTheEditedTextMakesOneRun) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    run(s, "text.edit.begin", Json{{"id", t}, {"caret", 2}});
    run(s, "text.edit.caret", Json{{"index", 4}, {"extend", true}});
    run(s, "text.bold");
    ASSERT_EQ(text_data(s, t).runs.size(), 1u);
    EXPECT_EQ(text_data(s, t).runs[0].start, 2u);
    EXPECT_EQ(text_data(s, t).runs[0].end, 4u);
    EXPECT_EQ(text_data(s, t).style.font_style, "Regular");
    // Moving the caret without extend collapses the selection, which widens the next command to
    // the whole text. That text is partly bold by now, and a mixed range turns bold instead of
    // toggling off.
    run(s, "text.edit.caret", Json{{"index", 1}});
    run(s, "text.bold");  // a bare caret: the whole text
    EXPECT_EQ(text_data(s, t).style.font_style, "Bold");
    EXPECT_TRUE(text_data(s, t).runs.empty());
}

TEST(TextShortcuts, StepsOfLineHeightTrackingAndSize) {
    DocBuilder b;
    NodeId t = b.text("T", "Hi");
    auto& style = std::get<model::Text>(b.node(t).kind)->style;
    style.font_size = 16;
    style.letter_spacing = model::LetterSpacingPixels{2};
    Session s = b.session();
    run(s, "text.lineHeightUp", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).style.line_height, model::LineHeight(model::LineHeightPixels{20}));
    // Steps are one pixel: two of them go from 20 through 19 to 18.
    run(s, "text.lineHeightDown", Json{{"id", t}});
    run(s, "text.lineHeightDown", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).style.line_height, model::LineHeight(model::LineHeightPixels{18}));
    // The step is one percent of the font size, so the pixel value is converted first: 2 of 16
    // pixels is 12.5 percent, and one step up gives 13.5.
    run(s, "text.trackingUp", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).style.letter_spacing, model::LetterSpacing(model::LetterSpacingPercent{13.5}));

    // Written directly into the document to start below the smallest size. The step down then ends
    // at that floor, 1, which is larger than the 0.5 it began from.
    std::get<model::Text>(model::node_mut(document_make_mut(s.tabs[0].document), t)->kind)->style.font_size =
        0.5;
    run(s, "text.sizeDown", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).style.font_size, 1);
}

// A frame as target means the text layers inside it. The rectangle beside the text is passed over,
// and the command counts as one undo step.
TEST(TextShortcuts, NonTextLayersAreNotTouchedAndNoChangeLeavesNoStep) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId r = b.rect("R", 0, 0, 10, 10, f);
    NodeId t = b.text("T", "Hi", f);
    Session s = b.session();
    // Holding the record itself lets the later comparison show that the rectangle's entry was not
    // replaced.
    const model::NodeRecord rect_before = node(s, r);
    run(s, "text.bold", Json{{"id", f}});
    EXPECT_EQ(text_data(s, t).style.font_style, "Bold");
    EXPECT_EQ(node(s, r), rect_before);  // the very record: not copied
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);

    // "Bold" on a rectangle alone changes nothing and records nothing.
    const Snapshot before = s.tabs[0].document;
    run(s, "text.bold", Json{{"id", r}});
    run(s, "text.caseUpper", Json{{"id", r}});
    EXPECT_EQ(s.tabs[0].document, before);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

// Alignment belongs to the layer and not to a run, so it applies in full although just characters
// 1 to 3 are selected.
TEST(TextShortcuts, AlignmentCoversTheWholeLayer) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    run(s, "text.edit.begin", Json{{"id", t}, {"caret", 1}});
    run(s, "text.edit.caret", Json{{"index", 3}, {"extend", true}});
    run(s, "text.alignCenter");
    EXPECT_EQ(text_data(s, t).align_h, model::TextAlignH::center);
}

// The messages name the shared `text` command and not the shortcut that was run.
TEST(TextShortcuts, TargetErrors) {
    DocBuilder b;
    Session s = b.session();
    expect_error(s, "text.bold", Json::object(),
                 "command `text` is not available right now: nothing is selected (pass `ids`)");
    expect_error(s, "text.sizeUp", Json{{"ids", 3}},
                 "invalid parameters for `text`: `ids` must be an array (got 3)");
    // A session without tabs reports the missing document even when the ids are well formed.
    Session none;
    expect_error(none, "text.bold", Json{{"ids", Json::array({1})}}, "no open document");
}

TEST(TextProperties, CaseKeywordsAndTheirMessage) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    // Matching is loose but not free: "small caps" and "UPPER" are accepted below, while
    // "smallcaps" in one lowercase word is refused.
    expect_error(s, "text.case", Json{{"id", t}, {"case", "smallcaps"}},
                 "invalid parameters for `text.case`: `case`: original|upper|lower|title|smallCaps");
    run(s, "text.case", Json{{"id", t}, {"case", "small caps"}});
    EXPECT_EQ(text_data(s, t).style.text_case, model::TextCase::smallCaps);

    run(s, "text.edit.begin", Json{{"id", t}, {"caret", 1}});
    run(s, "text.edit.caret", Json{{"index", 4}, {"extend", true}});
    // No id is passed, so the edit's selection, 1 to 4, takes the new case as a run over the base
    // style's smallCaps.
    run(s, "text.case", Json{{"case", "UPPER"}});
    ASSERT_EQ(text_data(s, t).runs.size(), 1u);
    EXPECT_EQ(text_data(s, t).runs[0].style.text_case, model::TextCase::upper);
}

TEST(TextProperties, VariationsFeaturesAndParagraphValues) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    run(s, "text.setVariations", Json{{"id", t}, {"variations", {{"wght", 550}}}});
    // Axes merge by default: setting wdth keeps the wght of 550 from the call before. With replace
    // set to true, the given map is all that remains.
    run(s, "text.setVariations", Json{{"id", t}, {"variations", {{"wdth", 80}}}});
    EXPECT_EQ(text_data(s, t).style.variations, (std::map<std::string, double>{{"wdth", 80}, {"wght", 550}}));
    run(s, "text.setVariations", Json{{"id", t}, {"variations", {{"wdth", 85}}}, {"replace", true}});
    EXPECT_EQ(text_data(s, t).style.variations, (std::map<std::string, double>{{"wdth", 85}}));
    expect_error(
        s, "text.setVariations", Json{{"id", t}, {"variations", {{"weight", 5}}}},
        "invalid parameters for `text.setVariations`: `weight` is not a 4-character OpenType axis tag");

    // The number 0 is stored as false, while a string is refused.
    run(s, "text.setFeatures", Json{{"id", t}, {"features", {{"liga", 0}}}});
    EXPECT_EQ(text_data(s, t).features, (std::map<std::string, bool>{{"liga", false}}));
    expect_error(s, "text.setFeatures", Json{{"id", t}, {"features", {{"liga", "x"}}}},
                 "invalid parameters for `text.setFeatures`: feature `liga` must be true, false or null");

    // Values are clamped, not refused: -5 becomes 0 and a spacing of 20000 becomes 10000. Strings
    // with a unit such as "12px" are read as numbers.
    run(s, "text.paragraphIndent", Json{{"id", t}, {"indent", -5}});
    EXPECT_EQ(text_data(s, t).paragraph_indent, 0);
    run(s, "text.paragraphIndent", Json{{"id", t}, {"indent", "12px"}});
    EXPECT_EQ(text_data(s, t).paragraph_indent, 12);
    run(s, "text.paragraphSpacing", Json{{"id", t}, {"spacing", 20000}});
    EXPECT_EQ(text_data(s, t).paragraph_spacing, 10000);
    // A line limit is cut to a whole number, 2.7 to 2, and switches the layer to truncate. Setting
    // the limit back to 0 leaves that resize mode as it is.
    run(s, "text.maxLines", Json{{"id", t}, {"lines", 2.7}});
    EXPECT_EQ(text_data(s, t).max_lines, 2u);
    EXPECT_EQ(text_data(s, t).auto_resize, model::TextAutoResize::truncate);
    run(s, "text.maxLines", Json{{"id", t}, {"lines", 0}});
    EXPECT_EQ(text_data(s, t).max_lines, 0u);
    EXPECT_EQ(text_data(s, t).auto_resize, model::TextAutoResize::truncate);
}

TEST(TextProperties, ListTogglesAndTheFixedStyle) {
    DocBuilder b;
    NodeId t = b.text("T", "a\nb");
    Session s = b.session();
    // Given by id and with no edit open, the toggle covers both paragraphs, so it is stored once
    // on the layer and the paragraph entries stay empty.
    run(s, "text.bulletList", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).list, model::ListStyle::bulleted);
    EXPECT_TRUE(text_data(s, t).paragraphs.empty());
    // listStyle sets a value and does not toggle, so bulleted on a bulleted layer stays.
    // numberList does toggle: it first switches bullets to numbers, and the second call clears
    // them.
    run(s, "text.listStyle", Json{{"id", t}, {"style", "bulleted"}});
    EXPECT_EQ(text_data(s, t).list, model::ListStyle::bulleted);
    run(s, "text.numberList", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).list, model::ListStyle::numbered);
    run(s, "text.numberList", Json{{"id", t}});
    EXPECT_EQ(text_data(s, t).list, model::ListStyle::none);
    expect_error(s, "text.listStyle", Json{{"id", t}, {"style", "dots"}},
                 "invalid parameters for `text.listStyle`: `style`: none|bulleted|numbered");
}

TEST(TextContent, StyleARangeAndRefuseOtherLayers) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // The range 2 to 4 becomes a run of size 20, and the base keeps its 12.
    run(s, "text.style", Json{{"id", t}, {"start", 2}, {"end", 4}, {"fontSize", 20}});
    const model::TextData& data = text_data(s, t);
    EXPECT_EQ(data.style.font_size, 12);
    ASSERT_EQ(data.runs.size(), 1u);
    EXPECT_EQ(data.runs[0].start, 2u);
    EXPECT_EQ(data.runs[0].end, 4u);
    EXPECT_EQ(data.runs[0].style.font_size, 20);
    // With end left out, the range runs to the end of the text. The whole text then has size 20
    // and the run folds into the base style.
    run(s, "text.style", Json{{"id", t}, {"start", 0}, {"fontSize", 20}});
    EXPECT_TRUE(text_data(s, t).runs.empty());

    const std::size_t steps = s.tabs[0].history.undo.size();
    // A start past the end covers nothing and the unknown key foo is ignored, so no undo step
    // appears.
    run(s, "text.style", Json{{"id", t}, {"start", 4}, {"end", 2}, {"fontSize", 30}, {"foo", 1}});
    EXPECT_EQ(s.tabs[0].history.undo.size(), steps);
    expect_error(s, "text.style", Json{{"ids", ids({t, r})}, {"fontSize", 40}},
                 fmt::format("invalid parameters for `text.style`: {} is not text", r));
}

// A number is accepted and stored as its text, so 42 becomes "42".
TEST(TextContent, SetTakesCharactersOrText) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    run(s, "text.set", Json{{"id", t}, {"text", "Hi"}});
    EXPECT_EQ(text_data(s, t).characters, "Hi");
    run(s, "text.set", Json{{"id", t}, {"characters", 42}});
    EXPECT_EQ(text_data(s, t).characters, "42");
    expect_error(s, "text.set", Json{{"id", t}}, "invalid parameters for `text.set`: `characters` required");
}

// A second preview replaces the first, and ending it must bring back the original document with no
// undo step recorded.
TEST(TextContent, PreviewsReplaceEachOtherAndEnd) {
    DocBuilder b;
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    const Snapshot original = s.tabs[0].document;
    auto preview = [&](double size) {
        return run(s, "text.preview",
                   Json{{"command", "text.style"}, {"params", {{"id", t}, {"fontSize", size}}}});
    };
    EXPECT_EQ(preview(20), (Json{{"previewing", true}}));
    preview(30);
    EXPECT_EQ(text_data(s, t).style.font_size, 30);
    expect_error(s, "text.preview", Json{{"command", "text.set"}},
                 "invalid parameters for `text.preview`: `text.set` can't be previewed (one of: style.apply, "
                 "library.applyStyle, text.setVariations, text.style)");
    EXPECT_EQ(text_data(s, t).style.font_size, 30);  // the earlier preview stays
    EXPECT_EQ(run(s, "text.endPreview"), (Json{{"ended", true}}));
    EXPECT_EQ(s.tabs[0].document, original);
    // Nothing is left to end, which is reported as false and not as an error.
    EXPECT_EQ(run(s, "text.endPreview"), (Json{{"ended", false}}));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
