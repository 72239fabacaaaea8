/*
 * Runs the style commands and `paint.documentColors` on small in-memory documents and compares the
 * document, the replies and the exact error texts. A test fills a `DocBuilder`, takes a `Session`
 * from it, and then issues commands by name; the session carries the result of one command to the
 * next, so steps within a test can't be reordered freely. Creating a style with `from` links the
 * layer to it, while creating it with `value` links nothing, and many checks rest on that
 * difference. Some tests also write into the tab's document directly, to bring a layer out of step
 * with its style before the next command.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/style/document_colors.h"
#include "engine/library_guard.h"
#include "model/json/effect_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine::testing {
namespace {

// Transparency goes into the paint's opacity while the colour's own alpha stays 1: `solid(1, 0, 0,
// 0.5f)` is an opaque red colour in a half-opaque paint.
model::Paint solid(float r, float g, float b, float opacity = 1) {
    model::Paint p{model::SolidPaint{model::Color{r, g, b, 1}}};
    p.opacity = opacity;
    return p;
}

// Names come in document order, so comparing the whole list checks positions as well as names.
std::vector<std::string> style_names(const Session& s) {
    std::vector<std::string> out;
    for (const model::Style& st : doc_of(s).styles)
        out.push_back(st.name);
    return out;
}

// Passes `value` rather than `from`, so it needs no layer and links none. The paint is the same
// red each time; callers look at names, order or equality with a copy.
std::string make_paint_style(Session& s, std::string name) {
    return run(s, "style.create",
               Json{{"type", "paint"}, {"name", std::move(name)}, {"value", "#FF0000"}})["id"];
}

// Creating lower-cases the type, so "Paint" is accepted and stored as a paint style. Listing
// compares the filter as given, so "Paint" finds nothing and "paint" finds the style.
TEST(StyleCreate, TypeIsLowerCasedButListFiltersExactly) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    // This stroke is what the later creation with `from` takes its paints from.
    b.node(r).strokes = {solid(0, 0, 1)};
    Session s = b.session();
    run(s, "style.create", Json{{"type", "Paint"}, {"name", "Red"}, {"value", "#FF0000"}});
    EXPECT_EQ(run(s, "style.list", Json{{"type", "Paint"}}), Json::array());
    Json listed = run(s, "style.list", Json{{"type", "paint"}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["name"], "Red");
    // A style with no variable bound to it leaves the key out of its row rather than giving an
    // empty object.
    EXPECT_FALSE(listed[0].contains("bound"));
    // A value leaves the selected layer alone.
    EXPECT_FALSE(node(s, r)->styles->fill);

    // "stroke" names a property of a layer, so it works together with `from`. With a `value` there
    // is no layer to read, and the type must be one of the four style kinds.
    expect_error(s, "style.create", Json{{"type", "stroke"}, {"name", "S"}, {"value", "#FF0000"}},
                 "invalid parameters for `style.create`: type: paint|text|effect|grid");
    // Taking the value from a layer also links that layer: its stroke now refers to the new
    // style's id.
    std::string id = run(s, "style.create", Json{{"type", "stroke"}, {"name", "S"}, {"from", r}})["id"];
    EXPECT_EQ(node(s, r)->styles->stroke, id);
    // A new style goes to the end of the list, hence the last index. The reference points into the
    // document, so it is read before another command runs.
    const auto& kind = doc_of(s).styles.nth(doc_of(s).styles.size() - 1).kind;
    ASSERT_TRUE(std::holds_alternative<model::StylePaint>(kind));
    EXPECT_EQ(std::get<model::StylePaint>(kind).paints, (std::vector{solid(0, 0, 1)}));
}

// None of these calls gets as far as creating a style, so one session serves all the rows.
TEST(StyleCreate, Errors) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    struct Case {
        Json params;
        std::string text;
    };
    // "/ /" is not an empty string, but its parts are blank and drop out, which leaves no name.
    // The fourth row has neither a value nor a selected layer to read from. The fifth names a
    // rectangle, which has no text style to take.
    const Case cases[] = {
        {Json{{"name", "A"}}, "invalid parameters for `style.create`: `type` must be a string"},
        {Json{{"type", "paint"}, {"name", Json::array()}},
         "invalid parameters for `style.create`: `name` must be a string"},
        {Json{{"type", "paint"}, {"name", "/ /"}},
         "invalid parameters for `style.create`: name can't be empty"},
        {Json{{"type", "paint"}, {"name", "A"}},
         "invalid parameters for `style.create`: pass `value` or select a layer to take it from"},
        {Json{{"type", "text"}, {"name", "A"}, {"from", r}},
         "invalid parameters for `style.create`: that layer has no such property"},
        {Json{{"type", "paint"}, {"name", "A"}, {"value", 7}},
         "invalid parameters for `style.create`: value: paints"},
    };
    for (const Case& c : cases)
        expect_error(s, "style.create", c.params, c.text);
}

// A name is split at its slashes, each part is trimmed and blank parts are dropped: " Brand / /
// Blog /Heading " gives Brand, a blank, Blog and Heading, joined as "Brand/Blog/Heading". The
// length limit counts characters, not bytes.
TEST(StyleNames, NormalisedAndCut) {
    DocBuilder b;
    Session s = b.session();
    make_paint_style(s, " Brand / / Blog /Heading ");
    std::string long_name;
    // 600 letters of two bytes each take 1200 bytes. A limit of 500 bytes would keep only 250 of
    // them, so the expected 1000 bytes tell the two ways of counting apart.
    for (int i = 0; i < 600; ++i)
        long_name += "é";
    make_paint_style(s, long_name);
    auto names = style_names(s);
    EXPECT_EQ(names[0], "Brand/Blog/Heading");
    EXPECT_EQ(names[1], std::string(long_name, 0, 1000));  // 500 two-byte characters
}

// A copy is inserted directly after its source, so a later copy pushes an earlier one down. The
// list goes from A, B to A, "A copy", B, and then to A, "A copy 2", "A copy", B. The source may be
// given by name or by id.
TEST(StyleDuplicate, CopiesGoRightBelowWithFreeNames) {
    DocBuilder b;
    Session s = b.session();
    std::string a = make_paint_style(s, "A");
    make_paint_style(s, "B");
    std::string first = run(s, "style.duplicate", Json{{"style", "A"}})["id"];
    std::string second = run(s, "style.duplicate", Json{{"style", a}})["id"];
    EXPECT_NE(first, second);
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"A", "A copy 2", "A copy", "B"}));
    // Taken after both duplicates have run. Index 1 holds the second copy, which must carry the
    // same paints as its source at index 0.
    const auto& styles = doc_of(s).styles;
    EXPECT_EQ(styles.nth(1).kind, styles.nth(0).kind);
    expect_error(s, "style.duplicate", Json{{"style", "Z"}},
                 "invalid parameters for `style.duplicate`: no style `Z`");
}

// A style that came from a library can be named in a command but not altered by it. Four commands
// refuse it with the same text, while renaming a folder answers differently.
TEST(StyleLibrary, LibraryStylesCannotBeChanged) {
    DocBuilder b;
    b.doc.styles.push_back(model::Style{"S:900", "Lib/Red", "", model::StylePaint{{solid(1, 0, 0)}}, {}});
    // The record refers to the style by the id "S:900", so the two ids must agree for the style to
    // count as imported. Both go into the builder's document before the session is taken.
    model::libraries_mut(b.doc).styles.push_back(model::ImportedRecord{"lib", "k", "S:900", 1});
    Session s = b.session();
    const std::string refusal =
        "command `{}` is not available right now: " + std::string(kLibraryEditRefusal);
    // Puts the command's name in place of the `{}` mark, on a copy, so that the shared text can
    // serve the next call.
    auto text = [&](std::string_view command) {
        std::string t = refusal;
        t.replace(t.find("{}"), 2, command);
        return t;
    };
    expect_error(s, "style.duplicate", Json{{"style", "Lib/Red"}}, text("style.duplicate"));
    expect_error(s, "style.delete", Json{{"style", "S:900"}}, text("style.delete"));
    expect_error(s, "style.update", Json{{"style", "S:900"}, {"name", "X"}}, text("style.update"));
    expect_error(s, "style.move", Json{{"styles", {"S:900"}}}, text("style.move"));
    // The folder does hold "Lib/Red", but a library style doesn't count as one that can be
    // renamed, so the command answers as it does for an empty folder.
    expect_error(s, "style.renameFolder", Json{{"folder", "Lib"}, {"name", "X"}},
                 "invalid parameters for `style.renameFolder`: no styles in folder `Lib`");
}

// Covers the two ways an update reaches a linked layer: a new value is written into it, and an
// update of the name alone writes the current value again.
TEST(StyleUpdate, NewValueReachesUsersAndNameOnlyRestoresHandEdits) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {solid(0, 0, 1)};
    Session s = b.session();
    // Creating from the layer both reads its blue fill and links it, which is why the next update
    // can reach it.
    std::string id = run(s, "style.create", Json{{"type", "fill"}, {"name", "Blue"}, {"from", r}})["id"];
    ASSERT_EQ(node(s, r)->styles->fill, id);
    run(s, "style.update", Json{{"style", "Blue"}, {"value", "#00FF00"}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 1, 0)}));
    // A hand edit that keeps the reference is undone by re-applying on a rename.
    model::Document& doc = document_make_mut(s.tabs[0].document);
    // Only the paints change here; the layer's fill still refers to the style, so the two disagree
    // until the style is written to the layer again.
    model::node_mut(doc, r)->fills = {solid(1, 1, 0)};
    // No layer has the id 999999, yet the rename goes through and the fill comes from the style:
    // yellow turns back to green.
    run(s, "style.update", Json{{"style", id}, {"name", "Green"}, {"from", 999999}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 1, 0)}));
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"Green"}));
    run(s, "style.update", Json{{"style", id}, {"description", "d"}});
    EXPECT_EQ(doc_of(s).styles.front().description, "d");
    expect_error(s, "style.update", Json{{"style", "nope"}},
                 "invalid parameters for `style.update`: no such style");
    expect_error(s, "style.update", Json{{"style", id}, {"name", " / "}},
                 "invalid parameters for `style.update`: name can't be empty");
}

// Deleting a style removes the references to it but not the look it gave. The layer stays blue and
// the text keeps its size of 30.
TEST(StyleDelete, LayersKeepValuesAndTextRunsMerge) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {solid(0, 0, 1)};
    NodeId t = b.text("T", "abcdefgh");
    Session s = b.session();
    std::string fill = run(s, "style.create", Json{{"type", "fill"}, {"name", "Blue"}, {"from", r}})["id"];
    std::string text =
        run(s, "style.create",
            Json{{"type", "text"}, {"name", "Body"}, {"value", Json{{"font_size", 30}}}})["id"];
    {
        // The mutable reference lives only in this block, so nothing can write through it once the
        // commands below have run.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        auto& data = *std::get<model::Text>(model::node_mut(doc, t)->kind);
        model::TextStyle styled = data.style;
        styled.font_size = 30;
        // The copy is taken before the style id is set. Both runs therefore have size 30 and
        // differ in the id alone, which is the one thing the delete removes.
        model::TextStyle plain = styled;
        styled.style_id = text;
        // Each run ends where the next begins: 0 to 4 and 4 to 8 cover the eight letters, and the
        // merged run must span 0 to 8.
        data.runs = {model::StyleRun{0, 4, styled}, model::StyleRun{4, 8, plain}};
    }
    run(s, "style.delete", Json{{"style", fill}});
    run(s, "style.delete", Json{{"style", "Body"}});
    EXPECT_TRUE(doc_of(s).styles.size() == 0);
    EXPECT_FALSE(node(s, r)->styles->fill);
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 0, 1)}));
    const auto& data = *std::get<model::Text>(node(s, t)->kind);
    ASSERT_EQ(data.runs.size(), 1u) << "runs that became equal merge";
    EXPECT_EQ(data.runs[0].start, 0u);
    EXPECT_EQ(data.runs[0].end, 8u);
    EXPECT_FALSE(data.runs[0].style.style_id);
    EXPECT_EQ(data.runs[0].style.font_size, 30);
    expect_error(s, "style.delete", Json{{"style", "Body"}},
                 "invalid parameters for `style.delete`: no such style");
}

// Moved styles keep the order they have in the document, whatever order the list names them in.
// With `folder`, the leading path of the name is replaced and the last part stays.
TEST(StyleMove, OrderAndFolders) {
    DocBuilder b;
    Session s = b.session();
    for (const char* n : {"S1", "S2", "S3", "S4"})
        make_paint_style(s, n);
    // S4 is named twice but moves once, and S1 stays ahead of it although the list puts S4 first.
    run(s, "style.move", Json{{"styles", {"S4", "S1", "S4"}}, {"before", "S2"}});
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"S1", "S4", "S2", "S3"}));
    // The anchor S3 is itself among the moved styles. The command accepts this, and the order
    // comes out unchanged.
    run(s, "style.move", Json{{"styles", {"S2", "S3"}}, {"before", "S3"}});
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"S1", "S4", "S2", "S3"}));
    // Without `before` the style goes to the end of the list. The folder is normalised like a
    // name, so " Brand / Blog " becomes "Brand/Blog".
    run(s, "style.move", Json{{"styles", {"S1"}}, {"folder", " Brand / Blog "}});
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"S4", "S2", "S3", "Brand/Blog/S1"}));
    // A folder of blank parts normalises to nothing, which means the top level: the path is
    // dropped and "S1" remains.
    run(s, "style.move", Json{{"styles", {"Brand/Blog/S1"}}, {"folder", " / "}});
    EXPECT_EQ(style_names(s).back(), "S1");
    // Numbers in the list are not style ids, so nothing is left to move. A bare string below is a
    // different error, as it is no list at all.
    expect_error(s, "style.move", Json{{"styles", {1, 2}}},
                 "invalid parameters for `style.move`: no styles to move");
    expect_error(s, "style.move", Json{{"styles", "S1"}},
                 "invalid parameters for `style.move`: `styles` must be a list of style ids");
    expect_error(s, "style.move", Json{{"styles", {"S1"}}, {"before", "Q"}},
                 "invalid parameters for `style.move`: no style `Q`");
}

// A style is in a folder when its name goes on past the folder's whole path and a slash.
// "Brand/Blog" is a style beside the folder and "Brand/Blogs/X" only shares its first letters, so
// neither is renamed.
TEST(StyleRenameFolder, NestedFoldersMoveAlong) {
    DocBuilder b;
    Session s = b.session();
    for (const char* n : {"Brand/Blog/Posts/Title", "Brand/Blog", "Brand/Blogs/X", "Brand/Blog/Y"})
        make_paint_style(s, n);
    run(s, "style.renameFolder", Json{{"folder", "Brand / Blog"}, {"name", "Brand/News"}});
    EXPECT_EQ(style_names(s), (std::vector<std::string>{"Brand/News/Posts/Title", "Brand/Blog",
                                                        "Brand/Blogs/X", "Brand/News/Y"}));
    // After the rename only the style called "Brand/Blog" is left, and it is not inside a folder
    // of that name.
    expect_error(s, "style.renameFolder", Json{{"folder", "Brand/Blog"}, {"name", "Z"}},
                 "invalid parameters for `style.renameFolder`: no styles in folder `Brand/Blog`");
    // "Brand" still holds styles, so it is the new name, blank once normalised, that is refused.
    expect_error(s, "style.renameFolder", Json{{"folder", "Brand"}, {"name", "/"}},
                 "invalid parameters for `style.renameFolder`: name can't be empty");
}

// A rename writes every renamed style into its users again; a move that only reorders writes nothing.
TEST(StyleRenameFolder, RenamedStylesReachTheirUsersOrderAloneDoesNot) {
    DocBuilder b;
    NodeId r1 = b.rect("R1", 0, 0);
    NodeId r2 = b.rect("R2", 0, 0);
    b.node(r1).fills = {solid(1, 0, 0)};
    b.node(r2).strokes = {solid(0, 0, 1)};
    Session s = b.session();
    run(s, "style.create", Json{{"type", "fill"}, {"name", "Brand/Red"}, {"from", r1}});
    run(s, "style.create", Json{{"type", "stroke"}, {"name", "Brand/Blue"}, {"from", r2}});
    {
        // Both layers turn green by hand while keeping their links, so a later write from the
        // styles will show as a return to red and blue.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::node_mut(doc, r1)->fills = {solid(0, 1, 0)};
        model::node_mut(doc, r2)->strokes = {solid(0, 1, 0)};
        // Without this the two layers would still be listed as changed when the next command runs,
        // and that command could act on them for that reason.
        doc.touched.clear();  // as if an earlier command had left them so
    }
    // The styles trade places but keep their names, so the layer must still show the green set by
    // hand.
    run(s, "style.move", Json{{"styles", {"Brand/Blue"}}, {"before", "Brand/Red"}});
    EXPECT_EQ(node(s, r1)->fills, (std::vector{solid(0, 1, 0)}));
    run(s, "style.renameFolder", Json{{"folder", "Brand"}, {"name", "Core"}});
    EXPECT_EQ(node(s, r1)->fills, (std::vector{solid(1, 0, 0)}));
    EXPECT_EQ(node(s, r2)->strokes, (std::vector{solid(0, 0, 1)}));
    EXPECT_TRUE(node(s, r2)->styles->stroke);
}

// Colours are counted by their clamped value together with their transparency, sorted by count
// from the highest down, and reported as hex text without the alpha.
TEST(DocumentColors, CountsKeysAndLimits) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId c = b.rect("C", 0, 0);
    NodeId d = b.rect("D", 0, 0);
    b.node(a).fills = {solid(1, 0, 0)};
    b.node(c).fills = {solid(1, 0, 0, 0.5f)};
    b.node(d).fills = {solid(2, -1, 0)};  // clamps to red
    b.node(d).strokes = {solid(0, 0, 1)};
    // A paint that is not visible is left out of the count, so this green must not appear in the
    // result.
    model::Paint hidden = solid(0, 1, 0);
    hidden.visible = false;
    b.node(a).fills.push_back(hidden);
    Session s = b.session();
    Json out = run(s, "paint.documentColors");
    // Opaque red occurs twice, on A and, once clamped, on D. Half-transparent red on C and the
    // blue stroke on D occur once each, which makes three entries.
    ASSERT_EQ(out["colors"].size(), 3u);
    EXPECT_EQ(out["colors"][0], (Json{{"color", "FF0000"}, {"count", 2}}));
    // Equal counts: by hex text, and equal texts keep the lower alpha first.
    EXPECT_EQ(out["colors"][1], (Json{{"color", "0000FF"}, {"count", 1}}));
    EXPECT_EQ(out["colors"][2], (Json{{"color", "FF0000"}, {"count", 1}}));

    // With three colours present, 0 and -5 are raised to 1, "2" is read as a number, `true` gives
    // 1, null leaves the default in force, and 1000 returns the three there are.
    for (auto [limit, size] : std::vector<std::pair<Json, std::size_t>>{
             {0, 1}, {-5, 1}, {"2", 2}, {true, 1}, {nullptr, 3}, {1000, 3}})
        EXPECT_EQ(run(s, "paint.documentColors", Json{{"limit", limit}})["colors"].size(), size)
            << limit.dump();
    // An id may be given as a number or as its decimal text. Only the equality of the two replies
    // is checked, with the id of rectangle A.
    EXPECT_EQ(run(s, "paint.documentColors", Json{{"page", std::to_string(a)}}),
              run(s, "paint.documentColors", Json{{"page", a}}));
    // An id that isn't in the document gives an empty list, not an error.
    EXPECT_EQ(run(s, "paint.documentColors", Json{{"page", 999999}})["colors"], Json::array());
}

// Calls the collector directly because the command's reply leaves out the alpha that decides the
// order here.
TEST(DocumentColors, SameAlphaOrderWhenOnlyOpacityDiffers) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId c = b.rect("C", 0, 0);
    b.node(a).fills = {solid(1, 0, 0)};
    b.node(c).fills = {solid(1, 0, 0, 0.5f)};
    Session s = b.session();
    auto counted = collect_document_colors(doc_of(s), b.page);
    // Count and hex text are equal, so the lower alpha goes first, although the opaque red was
    // added to the document earlier. The 0.5 comes from the paint's opacity, as the colour's own
    // alpha is 1.
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_FLOAT_EQ(counted[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(counted[1].color.a, 1.0f);
    model::Document& doc = document_make_mut(s.tabs[0].document);
    // With the same opacity both paints fall under one key, so two entries become one.
    model::node_mut(doc, c)->fills[0].opacity = 1;
    EXPECT_EQ(run(s, "paint.documentColors")["colors"].size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// A style value with a key its record lacks is refused by name rather than stored as a default; keys the
// record has pass, also when they hold the default.
TEST(StyleCreate, AValueWithAKeyItsRecordLacksIsRefused) {
    DocBuilder b;
    b.rect("R", 0, 0);
    Session s = b.session();
    // Each value below starts as a valid encoding and gains one misspelt key, so that key is the
    // only reason for a refusal.
    Json paint = model::json::paint_to_value(solid(1, 0, 0));
    paint["colour"] = "#00FF00";
    model::Effect shadow;
    shadow.kind = model::DropShadow{};
    Json effect = model::json::effect_to_value(shadow);
    effect["radious"] = 8;
    Json grid = model::json::layout_grid_to_value(model::LayoutGrid{});
    grid["gutter_size"] = 4;
    // The second row puts the bad paint after a good one, so checking only the first member of a
    // list would let it through. In the text row a valid `font_size` does not excuse the unknown
    // `fontSize`.
    const struct {
        const char* type;
        Json value;
        const char* key;
    } refused[] = {
        {"paint", paint, "colour"},
        {"paint", Json::array({model::json::paint_to_value(solid(0, 0, 1)), paint}), "colour"},
        {"text", Json{{"font_size", 30}, {"fontSize", 12}}, "fontSize"},
        {"effect", Json::array({effect}), "radious"},
        {"grid", Json::array({grid}), "gutter_size"},
    };
    for (const auto& c : refused) {
        expect_error(
            s, "style.create", Json{{"type", c.type}, {"name", "S"}, {"value", c.value}},
            std::string("invalid parameters for `style.create`: unknown key `") + c.key + "` in `value`");
        // Checked after each row: a refusal must leave no style behind, not even a partly filled
        // one.
        EXPECT_TRUE(doc_of(s).styles.empty()) << c.type;
    }
    // Both keys belong to the paint record, so they are accepted even though they only repeat what
    // an ordinary visible, opaque paint has.
    Json plain = model::json::paint_to_value(solid(1, 0, 0));
    plain["visible"] = true;
    plain["opacity"] = 1;
    run(s, "style.create", Json{{"type", "paint"}, {"name", "Red"}, {"value", plain}});
    run(s, "style.create", Json{{"type", "text"}, {"name", "Body"}, {"value", Json{{"font_size", 12}}}});
    EXPECT_EQ(doc_of(s).styles.size(), 2u);
}

}  // namespace
}  // namespace brendosta::engine::testing
