#include <gtest/gtest.h>

#include "engine/layers/mode_actions.h"
#include "engine/library/style_renames.h"
#include "engine/package_images.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

model::Action mode_action(std::string mode) {
    return model::Action{model::SetVariableMode{"C", std::move(mode)}};
}

// A conditional whose one block holds `inner`, nested `depth` times around it.
model::Action nested(int depth, model::Action inner) {
    for (int i = 0; i < depth; ++i) {
        model::Conditional c;
        model::ConditionalBlock block;
        block.actions = {std::move(inner)};
        c.blocks.push_back(std::move(block));
        inner = model::Action{std::move(c)};
    }
    return inner;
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
    EXPECT_EQ(read_archive_entry_capped(*zip, "a.png", 100)->size(), 100u);
    EXPECT_FALSE(read_archive_entry_capped(*zip, "a.png", 99));
    EXPECT_FALSE(read_archive_entry_capped(*zip, "missing.png", 1000));

    // Once most of the budget is spent, a larger image is skipped and a smaller one still read.
    PackageImageReader reader{120};
    EXPECT_TRUE(reader.read(*zip, "a.png"));
    EXPECT_EQ(reader.remaining, 20u);
    EXPECT_FALSE(reader.read(*zip, "b.png"));
    reader.remaining = 40;
    EXPECT_TRUE(reader.read(*zip, "b.png"));
    EXPECT_EQ(reader.remaining, 0u);
}

TEST(PackageImages, StyleReferences) {
    std::map<std::string, std::string, std::less<>> ids = {{"S:1", "S:9"}};
    model::TextStyle s;
    s.style_id = "S:1";
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:9");
    s.style_id = "S:2";
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:2");
    s.style_id.reset();
    rename_style_reference(ids, s);
    EXPECT_FALSE(s.style_id);
}

TEST(PackageImages, ModeSettingDepth) {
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
    EXPECT_EQ(got, (std::vector<std::string>{"top", "deep16", "last", "next"}));
    EXPECT_EQ(walk.next(), nullptr);
}

}  // namespace
}  // namespace brendosta::engine
