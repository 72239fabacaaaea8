/*
 * Checks which faces of a font database become toolkit entries and what each entry carries. The
 * added faces use copies of built-in fonts, because built-in faces are recognised by the address
 * of their bytes, and a copy at another address passes for an installed font. The first test loads
 * the built-in families before anything else, since the keys contain positions in the database.
 */
#include "ui/style/system_fonts.h"

#include <gtest/gtest.h>

#include <memory>

#include <fmt/format.h>

#include "text/builtin_fonts.h"

namespace brendosta::ui {
namespace {

// Bytes as a font file read from disk would give them: the program's own font, copied.
text::FontBytes file_bytes(std::size_t builtin) {
    return text::FontData::copy_of(text::builtin_fonts()[builtin].bytes);
}

TEST(SystemFontEntries, InstalledFacesOnlyKeyedByPositionAndIdWithTheirBytesAndIndex) {
    text::FontDatabase db = text::build_font_database();
    for (const std::string& family : text::builtin_family_names())
        text::ensure_family_loaded(db, family, std::nullopt);
    // Taken before anything is added, so this count is also the position of the first added face.
    const std::size_t builtins = db.faces.size();
    ASSERT_GT(builtins, 0u);
    EXPECT_TRUE(system_font_entries(db).empty());

    const text::FontBytes first = file_bytes(0);
    const std::vector<text::SharedFace> loaded = text::load_faces_from_bytes(db, first);
    ASSERT_EQ(loaded.size(), 1u);
    // A face further into a collection: its index in the file travels with the entry.
    auto second = std::make_shared<text::FontFace>();
    second->family = "Collection";
    second->data = file_bytes(1);
    second->index = 2;
    second->face_id = 987654;
    text::add_face(db, second);

    const std::vector<ToolkitFontEntry> entries = system_font_entries(db);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, fmt::format("system-{}-{}", builtins, loaded[0]->face_id));
    EXPECT_EQ(entries[0].data.get(), first.get());  // shared, not copied
    EXPECT_EQ(entries[0].index, 0u);
    // The position counts the built-in faces as well, so the second entry has builtins + 1 in its
    // key, not 1.
    EXPECT_EQ(entries[1].key, fmt::format("system-{}-987654", builtins + 1));
    EXPECT_EQ(entries[1].data.get(), second->data.get());
    EXPECT_EQ(entries[1].index, 2u);
    EXPECT_EQ(entries[1].size_scale, 1.0f);
    EXPECT_EQ(entries[1].offset_x, 0.0f);
    EXPECT_EQ(entries[1].offset_y, 0.0f);
}

TEST(SystemFontEntries, ReadFromAStoreUnderItsLock) {
    text::FontStore store(
        [] {
            // One face from copied bytes goes into the store's database, so one entry is expected
            // from it.
            text::FontDatabase db = text::build_font_database();
            text::load_faces_from_bytes(db, file_bytes(3));
            return db;
        },
        [] { return std::vector<std::filesystem::path>{}; });
    const std::vector<ToolkitFontEntry> entries = system_font_entries(store);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key.rfind("system-", 0), 0u);
}

}  // namespace
}  // namespace brendosta::ui
