/*
 * Checks how fonts are looked up by family, style and character, and how faces added at run time
 * join a store. A FontStore takes a function that builds its database and one that lists folders
 * to scan, so the tests feed it a few fixture faces, an empty database or the built-in fonts.
 * Queries read the store's database, while load_font_data adds to it and moves on the layout cache
 * generation. The last two tests cover name checks made before a database exists and the
 * process-wide store used when no store is passed.
 */
#include "text/font_queries.h"

#include <gtest/gtest.h>

#include <thread>

#include "text/layout_cache_hook.h"
#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

using testing::fixture;
using testing::read_bytes;

// Regular is added before Bold, and the order matters: faces[0] is the fallback that
// ResolveFallsBackToTheDefaultFace expects. The empty folder list keeps the machine's own fonts
// out of the results.
FontStore fixture_store() {
    return FontStore(
        [] {
            FontDatabase db;
            for (const char* f : {"FixtureSans-Regular.ttf", "FixtureSans-Bold.ttf"})
                add_face(db,
                         *parse_face(FontData::take(read_bytes(fixture(f))), 0, std::nullopt, std::nullopt));
            return db;
        },
        [] { return std::vector<std::filesystem::path>{}; });
}

TEST(FontQueries, ResolveFallsBackToTheDefaultFace) {
    FontStore store = fixture_store();
    auto bold = resolve_font("fixture sans", "Bold", store);
    ASSERT_TRUE(bold);
    EXPECT_EQ((*bold)->style, "Bold");
    // No family of the default list here: the database's first face.
    auto other = resolve_font("Nope", "Regular", store);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, store.database().faces[0]);
    // With no faces at all there is nothing to fall back to, so even a default family name gives
    // no result.
    FontStore empty([] { return FontDatabase{}; }, {});
    EXPECT_FALSE(resolve_font("Inter", "Regular", empty));
    EXPECT_TRUE(list_font_families(empty).empty());
}

TEST(FontQueries, FaceForChar) {
    FontStore store = fixture_store();
    // Unlike resolve_font, a character lookup has no default face: an empty family list gives
    // nothing although the store could draw 'A'.
    EXPECT_FALSE(face_for_char('A', {}, store));
    EXPECT_FALSE(face_for_char('Z', {"Fixture Sans"}, store));
    // An unknown family is passed over and the search goes on with the next name.
    auto f = face_for_char('A', {"Nope", "Fixture Sans"}, store);
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)->style, "Regular");
}

TEST(FontQueries, LoadFontDataOnceAndInOrder) {
    FontStore store = fixture_store();
    EXPECT_TRUE(font_family_exists("FIXTURE SANS", store));
    EXPECT_FALSE(font_family_exists("Fixture Colour", store));
    auto bytes = read_bytes(fixture("colour.ttf"));
    // Read before the load, since only a comparison across it shows that the new face advanced the
    // generation.
    std::uint64_t gen = layout_cache_generation();
    EXPECT_EQ(load_font_data(bytes, store), std::vector<std::string>{"Fixture Colour"});
    EXPECT_GT(layout_cache_generation(), gen);
    std::size_t faces = store.database().faces.size();
    // A repeated load still reports the family, so a caller can't tell from the names whether a
    // face was added.
    EXPECT_EQ(load_font_data(bytes, store), std::vector<std::string>{"Fixture Colour"});
    EXPECT_EQ(store.database().faces.size(), faces);  // the same data is never added twice
    // A hundred bytes of value 1 are no font; the load reports no families instead of failing.
    EXPECT_TRUE(load_font_data(std::vector<std::uint8_t>(100, 1), store).empty());
    // A collection of one family gives the family once.
    EXPECT_EQ(load_font_data(read_bytes(fixture("hundred.ttc")), store),
              std::vector<std::string>{"Fixture Sans"});
    // Colour joined after Sans yet is listed first, so the list doesn't follow load order.
    EXPECT_EQ(list_font_families(store), (std::vector<std::string>{"Fixture Colour", "Fixture Sans"}));
}

TEST(FontQueries, ConcurrentQueriesAndLoadsAddEachFaceOnce) {
    FontStore store = fixture_store();
    auto colour = read_bytes(fixture("colour.ttf"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads make 200 loads of the same bytes. The load precedes the colour lookup
            // and the family count in each pass, so both hold however the threads interleave.
            for (int i = 0; i < 50; ++i) {
                EXPECT_TRUE(resolve_font("Fixture Sans", i % 2 ? "Bold" : "Regular", store));
                EXPECT_EQ(load_font_data(colour, store), std::vector<std::string>{"Fixture Colour"});
                EXPECT_TRUE(face_for_char('A', {"Fixture Colour"}, store));
                EXPECT_EQ(list_font_families(store).size(), 2u);
            }
        });
    for (auto& t : threads)
        t.join();
    // Two fixture faces plus one colour face, counted only after every thread has joined.
    EXPECT_EQ(store.database().faces.size(), 3u);
}

// A name check before the database is built answers from the built-in family names and the folder scan,
// as the built database would; the scan kept meanwhile reaches the database when it is built.
TEST(FontQueries, FamilyCheckBeforeTheBuildMatchesTheDatabase) {
    testing::EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", "");
    const auto dirs = [] { return std::vector<std::filesystem::path>{fixture("")}; };
    // Only this store gets the built-in names, which let it answer without building; the other
    // must build its database at the first name check.
    FontStore light(build_font_database, dirs, builtin_family_names);
    FontStore full(build_font_database, dirs);
    light.allow_system_fonts();
    full.allow_system_fonts();
    for (const char* name : {"Inter", "inter", "LIBERATION SANS", "Noto Sans Arabic", "BIZ UDMincho",
                             "Fixture Sans", "FIXTURE SANS", "Fixture Colour", "Nope", "Inter ", ""}) {
        EXPECT_EQ(font_family_exists(name, light), font_family_exists(name, full)) << name;
    }
    EXPECT_TRUE(font_family_exists("fixture sans", light));
    // Must come before list_font_families below, which builds the database.
    EXPECT_FALSE(light.database_built());
    EXPECT_TRUE(full.database_built());
    EXPECT_EQ(list_font_families(light), list_font_families(full));
    EXPECT_TRUE(light.database_built());
    EXPECT_EQ(light.database().pending, full.database().pending);
}

TEST(FontQueries, ProcessStoreServesTheBuiltinFaces) {
    auto f = resolve_font("Unknown Family", "Bold");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)->family, "Inter");
    // Bold was asked for, but the fallback for an unknown family is the Regular face: the style
    // isn't carried over.
    EXPECT_EQ((*f)->style, "Regular");
    EXPECT_EQ(list_font_families().size(), 21u);
    // U+0628 is an Arabic letter, so the two families listed first are passed over for lacking it.
    auto arabic = face_for_char(0x0628, {"Inter", "BIZ UDPGothic", "Noto Sans Arabic"});
    ASSERT_TRUE(arabic);
    EXPECT_EQ((*arabic)->family, "Noto Sans Arabic");
    auto kana = face_for_char(0x3042, {"Inter", "BIZ UDPGothic"});
    ASSERT_TRUE(kana);
    EXPECT_EQ((*kana)->family, "BIZ UDPGothic");
    EXPECT_TRUE(system_fonts_ready());
    EXPECT_EQ(scan_system_fonts(), RescanResult{});
}

}  // namespace
}  // namespace brendosta::text
