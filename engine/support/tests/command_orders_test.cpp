// Orders and look-ups used by commands.

#include <gtest/gtest.h>

#include "engine/support/command_orders.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

model::Action mode_action(std::string mode) {
    return model::Action{model::SetVariableMode{"C", std::move(mode)}};
}
// A conditional whose one block holds `inner`, nested `depth` times around it.
model::Action nested(int depth, model::Action inner) {
    // Each pass moves the current action into a new block and then assigns the wrapped result back
    // to inner, so the moved-from value is never read. A depth of 0 returns the action unwrapped.
    for (int i = 0; i < depth; ++i) {
        model::Conditional c;
        model::ConditionalBlock block;
        block.actions = {std::move(inner)};
        c.blocks.push_back(std::move(block));
        inner = model::Action{std::move(c)};
    }
    return inner;
}

TEST(CommandOrders, FontNames) {
    std::vector<std::string> names = {"abd", " Abc", "ABC ", "\xC3\x89toile", "abc"};
    sort_font_names(names);
    // The three spellings of abc rank as equal once case and outer blanks are ignored, and they
    // keep their input order. The accented name starts with a byte above ASCII and therefore comes
    // last.
    EXPECT_EQ(names, (std::vector<std::string>{" Abc", "ABC ", "abc", "abd", "\xC3\x89toile"}));
    // Names that differ only in case and blanks must not come before one another, because the
    // standard sort algorithms need a strict ordering.
    EXPECT_FALSE(font_name_order("Abc", " abc"));
    EXPECT_TRUE(font_name_order("Abc", "abd"));
}

TEST(CommandOrders, DocumentColours) {
    std::vector<DocumentColorEntry> colors = {{{1, 0, 0, 1}, 5}, {{0, 1, 0, 0.2f}, 5}, {{0, 0, 1, 1}, 6}};
    sort_document_colors(colors);
    // The highest count comes first, so blue with 6 leads the two colours that tie at 5.
    EXPECT_EQ(colors[0].count, 6u);
    EXPECT_EQ(colors[1].color.g, 1.0f);  // 00FF00 before FF0000
    EXPECT_EQ(colors[2].color.r, 1.0f);
}

TEST(CommandOrders, StyleReferences) {
    std::map<std::string, std::string, std::less<>> ids = {{"S:1", "S:9"}};
    model::TextStyle s;
    s.style_id = "S:1";
    // Only an id that is a key of the map changes. An unknown id stays as it is, and an unset id
    // stays unset.
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:9");
    s.style_id = "S:2";
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:2");
    s.style_id.reset();
    rename_style_reference(ids, s);
    EXPECT_FALSE(s.style_id);
}

TEST(CommandOrders, ModeSettingDepth) {
    model::Interaction i;
    i.actions = {mode_action("top"), nested(16, mode_action("deep16")), nested(17, mode_action("deep17")),
                 mode_action("last")};
    model::Interaction j;
    j.actions = {mode_action("next")};
    const model::Interaction list[] = {i, j};
    ModeSettingActions walk(list);
    std::vector<std::string> got;
    while (const auto* a = walk.next())
        got.push_back(a->mode);
    // An action inside 16 conditionals is still reached, while one inside 17 is passed over
    // without ending the walk: "last" and then the next interaction still follow.
    EXPECT_EQ(got, (std::vector<std::string>{"top", "deep16", "last", "next"}));
    EXPECT_EQ(walk.next(), nullptr);
}

TEST(CommandOrders, FoldersPositionsVariants) {
    // A folder made only of slashes and blanks has no segment, since each part is empty once
    // trimmed.
    for (const char* none : {"", "/", " / /  ", "//"})
        EXPECT_FALSE(folder_has_segment(none)) << none;
    EXPECT_TRUE(folder_has_segment("Brand/"));
    const std::string texts[] = {"a", "b", "a"};
    // With duplicates the first position is returned, and the comparison is case-sensitive.
    EXPECT_EQ(position_of_text(texts, "a"), 0u);
    EXPECT_FALSE(position_of_text(texts, "A"));

    // Blanks around names and values are dropped, and "junk" is skipped because it has no equals
    // sign.
    EXPECT_EQ(variant_name_assignments("Size = Large, State=On,junk"),
              (VariantValues{{"Size", "Large"}, {"State", "On"}}));
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Component{}, "Size=Small", 0, 0, 1, 1);
    NodeId b = *model::add_new_node(doc, page, model::Component{}, "State=On, Size=Large", 0, 0, 1, 1);
    const NodeId ids[] = {a, b};
    // The order of the assignments in the layer name does not matter, but the whole set must
    // match. Asking for Size alone therefore misses b, which also assigns State.
    EXPECT_EQ(layer_with_variant_values(doc, ids, {{"Size", "Large"}, {"State", "On"}}), b);
    EXPECT_FALSE(layer_with_variant_values(doc, ids, {{"Size", "Large"}}));
    const NodeId deleted[] = {4242};
    // An id without a layer counts as having no variant values, so it matches an empty request. A
    // returned id is therefore no proof that the layer exists.
    EXPECT_EQ(layer_with_variant_values(doc, deleted, {}), 4242u);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(CommandOrders, CappedPackageImages) {
    format::ZipWriter w;
    ASSERT_TRUE(w.add("a.png", {}, std::string(100, 'a')));
    ASSERT_TRUE(w.add("b.png", {}, std::string(40, 'b')));
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    auto zip = format::ZipReader::open(*bytes);
    ASSERT_TRUE(zip);
    // The cap is inclusive: 100 bytes pass at 100 and are refused at 99. A missing entry also
    // gives nothing, so the result does not tell the two cases apart.
    EXPECT_EQ(read_archive_entry_capped(*zip, "a.png", 100)->size(), 100u);
    EXPECT_FALSE(read_archive_entry_capped(*zip, "a.png", 99));
    EXPECT_FALSE(read_archive_entry_capped(*zip, "missing.png", 1000));

    // Once most of the budget is spent, a larger image is skipped and a smaller one still read.
    PackageImageReader reader{120};
    EXPECT_TRUE(reader.read(*zip, "a.png"));
    EXPECT_EQ(reader.remaining, 20u);
    // 120 - 100 leaves 20, too little for the 40 bytes of b.png. With the budget set to 40 the
    // same entry fits exactly and leaves 0.
    EXPECT_FALSE(reader.read(*zip, "b.png"));
    reader.remaining = 40;
    EXPECT_TRUE(reader.read(*zip, "b.png"));
    EXPECT_EQ(reader.remaining, 0u);
}

}  // namespace
}  // namespace brendosta::engine
