/*
 * Checks how installed fonts are found and offered, from the raw file to the drawn character. The
 * lower steps come first: the environment switch, the file name filter, the header reader and the
 * directory scan. Stores given a database builder and a directory lister then take the scan's
 * families in as pending, and asking for a font loads them. Files are copied into a temporary
 * folder so that those tests don't depend on the machine, while the last one needs a real Bengali
 * font and is skipped without it. The environment variable is shared by the whole process, so each
 * change sits in a guard that restores it.
 */
#include "text/font_discovery.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "text/font_queries.h"
#include "text/tests/fixtures.h"
#include "text/text_itemise.h"

namespace brendosta::text {
namespace {

namespace fs = std::filesystem;
using testing::EnvGuard;
using testing::fixture;
using testing::TempDir;

TEST(FontDiscovery, EnvironmentSwitch) {
    struct Case {
        const char* value;
        bool disabled;
    } cases[] = {{"1", true}, {"yes", true}, {"00", true}, {"0", false}, {"", false}, {nullptr, false}};
    // The guard lives for one pass of the loop, so each case starts from the original environment.
    // A null value unsets the variable, which counts as enabled just like "" and "0"; "00"
    // disables because it is not exactly "0".
    for (const auto& c : cases) {
        EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", c.value);
        EXPECT_EQ(system_fonts_env_disabled(), c.disabled) << (c.value ? c.value : "(unset)");
    }
}

// The extension decides, in upper or lower case. A bare ".ttf" is refused because it is a name
// without an extension, and "font." because nothing follows its dot.
TEST(FontDiscovery, CandidateFileNames) {
    struct Case {
        const char* name;
        bool font;
    } cases[] = {{"ARIAL.TTF", true},  {"a.otf", true}, {"b.TtC", true}, {"c.otc", true},
                 {"font.woff", false}, {"font", false}, {".ttf", false}, {"font.", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_font_file_name(c.name), c.font) << c.name;
}

TEST(FontDiscovery, ReadsNamesFromHeadersOnly) {
    auto faces = read_font_file_faces(fixture("FixtureSans-BoldItalic.ttf"));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].family, "Fixture Sans");
    EXPECT_EQ(faces[0].style, "Bold Italic");
    EXPECT_TRUE(read_font_file_faces(fixture("hidden.ttf")).empty());  // family starts with a dot
    // One entry comes back per face of a collection, and the count stops at 64, the same limit the
    // loader keeps.
    EXPECT_EQ(read_font_file_faces(fixture("hundred.ttc")).size(), 64u);
    EXPECT_TRUE(read_font_file_faces(fixture("missing.ttf")).empty());
}

// The copy throws if the target exists, so a test must give each copy a path of its own.
void put_fixture(const std::string& name, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(fixture(name), to);
}

TEST(FontDiscovery, ScanWalksSortedBoundedAndOnce) {
    TempDir t;
    const fs::path& root = t.path();
    put_fixture("FixtureSans-Regular.ttf", root / "b" / "FixtureSans-Regular.TTF");
    put_fixture("FixtureSans-Bold.ttf", root / "a" / "FixtureSans-Bold.ttf");
    put_fixture("hidden.ttf", root / "hidden.ttf");
    put_fixture("nostyle.ttf", root / "plain.otf");
    // A readable font under a refused extension: it must add no family to the scan.
    put_fixture("colour.ttf", root / "colour.woff");
    // Builds root/d0/d1/.../d6. A file in d6 lies seven folders below the root, one in its parent
    // d5 lies six below, which is the deepest level still read.
    fs::path deep = root;
    for (int i = 0; i < 7; ++i)
        deep /= "d" + std::to_string(i);
    put_fixture("FixtureSans-Italic.ttf", deep / "FixtureSans-Italic.ttf");  // seventh level: ignored
    put_fixture("FixtureSans-BoldItalic.ttf",
                deep.parent_path() / "FixtureSans-BoldItalic.ttf");              // sixth: scanned
    fs::create_directory_symlink(root, root / "a" / "loop");                     // visited once
    fs::create_symlink(root / "a" / "FixtureSans-Bold.ttf", root / "same.ttf");  // same file again

    // The second directory lies inside the first, so its file is met again and must not be listed
    // twice.
    ScanMap scan = scan_font_dirs({root, root / "a"});
    ASSERT_EQ(scan.size(), 2u);
    const PendingFamily& sans = scan.at("fixture sans");
    EXPECT_EQ(sans.name, "Fixture Sans");
    std::vector<std::string> styles;
    for (const auto& f : sans.faces)
        styles.push_back(f.style);
    // Faces keep the order of the walk: Bold from a, Regular from b, then Bold Italic from under
    // d0. Italic is missing because it lies too deep, and Bold appears once despite the link and
    // the second directory.
    EXPECT_EQ(styles, (std::vector<std::string>{"Bold", "Regular", "Bold Italic"}));
    ASSERT_EQ(scan.at("fixture plain").faces.size(), 1u);
}

// Follows one store through a disabled scan, a first indexing, a rescan that finds a new file and
// a rescan that finds nothing. The steps build on each other, so their order matters.
TEST(FontDiscovery, IndexingAndRescanThroughAStore) {
    TempDir t;
    put_fixture("FixtureSans-Regular.ttf", t.path() / "one" / "r.ttf");
    FontStore store([] { return FontDatabase{}; }, [&] { return std::vector<fs::path>{t.path()}; });
    {
        EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", "1");
        EXPECT_EQ(scan_system_fonts(store), RescanResult{});
        // Ready but not indexed: with the switch set there is nothing to wait for, and nothing was
        // read either. Once the switch is gone the same store is no longer ready.
        EXPECT_TRUE(system_fonts_ready(store));
        EXPECT_FALSE(system_fonts_indexed(store));
    }
    // Created after the inner guard has ended, so what it saves and later restores is the original
    // value and not "1".
    EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", nullptr);
    EXPECT_FALSE(system_fonts_ready(store));
    // Not indexed yet: the rescan runs the indexing and reports the families it brought.
    RescanResult first = scan_system_fonts(store);
    EXPECT_EQ(first.new_families, std::vector<std::string>{"Fixture Sans"});
    EXPECT_TRUE(system_fonts_indexed(store));
    // Loads Regular, which takes it out of the pending faces. The count of one pending face after
    // the second scan relies on this.
    ASSERT_TRUE(resolve_font("Fixture Sans", "Regular", store));

    // A new file of the loaded family is offered alone; nothing loaded is offered twice.
    put_fixture("FixtureSans-Bold.ttf", t.path() / "two" / "b.ttf");
    RescanResult second = scan_system_fonts(store);
    EXPECT_TRUE(second.new_families.empty());
    EXPECT_EQ(second.refreshed_families, std::vector<std::string>{"Fixture Sans"});
    EXPECT_EQ(store.database().pending.at("fixture sans").faces.size(), 1u);
    EXPECT_EQ(family_styles("Fixture Sans", store), (std::vector<std::string>{"Regular", "Bold"}));
    EXPECT_EQ(scan_system_fonts(store), RescanResult{});
}

TEST(FontDiscovery, InstalledFamilyDoesNotReplaceALoadedOne) {
    TempDir t;
    put_fixture("FixtureSans-Bold.ttf", t.path() / "b.ttf");
    // The builder puts Regular in the database before any indexing, while the directory holds only
    // Bold of the same family. Indexing must leave the family as it is, so Bold is neither pending
    // nor among the styles.
    FontStore store(
        [] {
            FontDatabase db;
            auto f = parse_face(FontData::take(testing::read_bytes(fixture("FixtureSans-Regular.ttf"))), 0,
                                std::nullopt, std::nullopt);
            add_face(db, *f);
            return db;
        },
        [&] { return std::vector<fs::path>{t.path()}; });
    EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", "");
    store.allow_system_fonts();
    EXPECT_TRUE(system_fonts_indexed(store));  // the accessor ran the indexing first
    EXPECT_FALSE(store.database().pending.contains("fixture sans"));
    EXPECT_EQ(family_styles("Fixture Sans", store), std::vector<std::string>{"Regular"});
}

}  // namespace
}  // namespace brendosta::text

namespace brendosta::text {
namespace {

// A character no face of the fallback lists covers ("ব", Bengali) is drawn from an installed face that
// fontconfig offers for it once the installed fonts are indexed; with the built-in faces alone it keeps
// the primary face (a missing-glyph box).
TEST(FontDiscovery, ACharacterNoListedFaceCoversTakesAnInstalledFace) {
    constexpr char32_t kBa = U'\u09AC';
    // The answer depends on the fonts of the machine, so an empty list skips the test instead of
    // failing it.
    const std::vector<std::string> offered = system_families_for_char(kBa);
    if (offered.empty()) GTEST_SKIP() << "no installed face holds U+09AC";
    model::TextData t;
    t.characters = "বাংলা";
    t.style.font_family = "Inter";

    // No directory lister is given, so this store has the built-in faces and nothing else.
    FontStore builtin([] { return build_font_database(); }, {});
    const Itemisation alone = itemise_text(t, builtin);
    ASSERT_TRUE(alone.faces.at(0).primary);
    EXPECT_EQ(select_face(alone, 0, kBa), alone.faces[0].primary);
    EXPECT_FALSE(face_covers_char(*select_face(alone, 0, kBa), kBa));

    EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", nullptr);
    FontStore installed([] { return build_font_database(); }, [] { return system_font_dirs(); });
    (void)scan_system_fonts(installed);
    ASSERT_TRUE(system_fonts_indexed(installed));
    const Itemisation items = itemise_text(t, installed);
    const SharedFace& face = select_face(items, 0, kBa);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face_covers_char(*face, kBa));
    // Any of the offered families will do, since which one is picked depends on what is installed.
    EXPECT_NE(std::find(offered.begin(), offered.end(), face->family), offered.end()) << face->family;
    // Every character of the word is drawn from a face that holds it.
    for (char32_t c : items.chars)
        EXPECT_TRUE(face_covers_char(*select_face(items, 0, c), c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace brendosta::text
