/*
 * Builds small documents and checks the font helpers directly and through the commands. The
 * missing-font tests cover how family names are trimmed, counted and found through variable
 * aliases, and the command tests cover load errors, refitting and font listing. They need "Inter"
 * to be available with Regular and Bold faces, and the made-up family names to be absent from the
 * machine.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/text/font_commands.h"

namespace brendosta::engine::testing {
namespace {

model::TextData in_family(std::string family) {
    model::TextData t;
    t.characters = "Hi";
    t.style.font_family = std::move(family);
    return t;
}

TEST(MissingFonts, TrimmedFamiliesCountedOncePerLayer) {
    DocBuilder b;
    NodeId a = b.add(model::Text(in_family(" Nowhere Sans ")), "A", 0, 0, 10, 10);
    auto& ta = *std::get<model::Text>(b.node(a).kind);
    // Copied from the base style so that the range differs in size but keeps the same family.
    model::TextStyle run_style = ta.style;
    run_style.font_size = 30;
    ta.runs = {{0, 1, run_style}};  // the same family again in a range
    b.add(model::Text(in_family("Nowhere Sans")), "B", 0, 0, 10, 10);
    b.add(model::Text(in_family("nowhere sans")), "C", 0, 0, 10, 10);
    model::Style style;
    style.id = "S:1";
    style.name = "Heading";
    style.kind = model::StyleText{in_family("Only In Styles").style};
    b.doc.styles.push_back(style);
    b.add(model::Text(in_family("Inter")), "D", 0, 0, 10, 10);
    Session s = b.session();

    // Byte order puts capitals before small letters, so "nowhere sans" comes last and stays apart
    // from "Nowhere Sans". "Inter" is left out because it is available.
    EXPECT_EQ(missing_fonts_report(doc_of(s)),
              (std::vector<MissingFamily>{{"Nowhere Sans", 2}, {"Only In Styles", 0}, {"nowhere sans", 1}}));
    // Cleared so that the count of one below belongs to the command alone.
    s.ui_requests.clear();
    Json out = run(s, "text.missingFonts");
    EXPECT_EQ(out["families"][0], (Json{{"family", "Nowhere Sans"}, {"layers", 2}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "dialog.missingFonts");
}

TEST(MissingFonts, FamilyVariablesFollowAliasesToADepth) {
    DocBuilder b;
    // A chain of 41 variables: v0 to v39 each alias the next, and v40 holds the text.
    for (int i = 0; i <= 40; ++i) {
        model::Variable v;
        v.id = fmt::format("VariableID:{}", i);
        v.name = fmt::format("v{}", i);
        if (i == 40)
            v.values["m"] = model::StringValue{"Deep Family"};
        else
            v.values["m"] = model::AliasValue{fmt::format("VariableID:{}", i + 1)};
        b.doc.variables.variables.push_back(v);
    }
    // From v0 the walk reaches v32 at depth 32, which is still an alias and is not followed. From
    // v8 that same depth lands exactly on v40.
    EXPECT_TRUE(variable_string_values(b.doc, "v0").empty());  // 40 steps away
    EXPECT_EQ(variable_string_values(b.doc, "v8"), std::vector<std::string>{"Deep Family"});
}

// Two modes aliasing the next variable at every link: each variable is read once, not 2^30 times.
TEST(MissingFonts, FamilyVariablesVisitEachVariableOnce) {
    DocBuilder b;
    for (int i = 0; i <= 30; ++i) {
        model::Variable v;
        v.id = fmt::format("VariableID:{}", i);
        v.name = fmt::format("v{}", i);
        for (const char* mode : {"a", "b"})
            v.values[mode] =
                i == 30 ? model::VariableValue(model::StringValue{"Deep"})
                        : model::VariableValue(model::AliasValue{fmt::format("VariableID:{}", i + 1)});
        b.doc.variables.variables.push_back(v);
    }
    // v1 is 29 links from v30, within the depth limit. Both modes queue the same next variable and
    // the second copy is skipped, so v30 is read once and gives one text for each of its two
    // modes.
    EXPECT_EQ(variable_string_values(b.doc, "v1"), (std::vector<std::string>{"Deep", "Deep"}));
}

TEST(FontCommands, LoadFontNeedsPathOrData) {
    DocBuilder b;
    Session s = b.session();
    expect_error(s, "text.loadFont", Json::object(),
                 "invalid parameters for `text.loadFont`: pass `path` or `data` (base64)");
    // The part before the comma is stripped, so only "%%%" reaches the decoder.
    expect_error(s, "text.loadFont", Json{{"data", "data:font/ttf;base64,%%%"}},
                 "invalid parameters for `text.loadFont`: `data`: not valid base64");
    // Decodes without error, which takes the data on to the font loader and its own message.
    expect_error(s, "text.loadFont", Json{{"data", "iVBORw0KGgo="}},
                 "invalid parameters for `text.loadFont`: not a font file");
}

TEST(FontCommands, RefitChangesOnlyAutoSizedTextThatMoved) {
    DocBuilder b;
    NodeId fixed = b.text("Fixed", "Hello");
    // With auto-resize off this layer must keep the size it was built with, whatever the font
    // measures.
    std::get<model::Text>(b.node(fixed).kind)->auto_resize = model::TextAutoResize::none;
    NodeId grows = b.text("Grows", "Hello");
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    Session s = b.session();
    // Only named layers are candidates: a frame alone refits nothing.
    EXPECT_EQ(run(s, "text.refit", Json{{"ids", ids({frame})}}), (Json{{"refitted", Json::array()}}));
    // The builder's box differs from the measured "Hello", so the first run reports the layer. The
    // second finds stored and measured sizes equal, which shows that the first run wrote the new
    // size.
    EXPECT_EQ(run(s, "text.refit"), (Json{{"refitted", Json::array({grows})}}));
    EXPECT_EQ(run(s, "text.refit"), (Json{{"refitted", Json::array()}}));
    EXPECT_EQ(node(s, fixed)->width, 100);
}

TEST(FontCommands, FontsListsFamiliesAndStyles) {
    DocBuilder b;
    Session s = b.session();
    Json families = run(s, "text.fonts");
    ASSERT_TRUE(families.is_array());
    EXPECT_FALSE(families.empty());
    // An unknown family gives an empty list of styles, not an error.
    EXPECT_EQ(run(s, "text.fonts", Json{{"family", "No Such Family Anywhere"}}), Json::array());
    Json styles = run(s, "text.fonts", Json{{"family", "Inter"}});
    EXPECT_FALSE(styles.empty());
    Json axes = run(s, "text.fonts", Json{{"family", "Inter"}, {"axes", true}});
    // A null here would mean that no face was found for the family.
    ASSERT_TRUE(axes.is_object());
    EXPECT_TRUE(axes["axes"].is_array());
}

// Checks the face that comes back and not just that one exists, since a resolver could answer with
// another style.
TEST(FontCommands, FontForFamilyTakesTheStyleOrRegular) {
    auto regular = font_for_family(Json::object(), "Inter");
    ASSERT_TRUE(regular && *regular);
    EXPECT_EQ((*regular)->style, "Regular");
    auto bold = font_for_family(Json{{"style", "Bold"}}, "Inter");
    ASSERT_TRUE(bold && *bold);
    EXPECT_EQ((*bold)->style, "Bold");
    auto other = font_for_family(Json{{"style", Json::array()}}, "Inter");  // no text: Regular
    ASSERT_TRUE(other && *other);
    EXPECT_EQ((*other)->style, "Regular");
}

}  // namespace
}  // namespace brendosta::engine::testing
