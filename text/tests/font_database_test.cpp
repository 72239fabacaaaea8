#include "text/font_database.h"

#include <gtest/gtest.h>

#include "text/builtin_fonts.h"
#include "text/font_fallback.h"
#include "text/font_queries.h"
#include "text/layout_driver.h"
#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

using testing::builtin_db;
using testing::fixture;

TEST(FontDatabase, BuiltinFamiliesInTableOrder) {
    const FontDatabase& db = builtin_db();
    EXPECT_EQ(db.faces.size(), kBuiltinFontCount);
    EXPECT_EQ(db.families.size(), 21u);
    ASSERT_FALSE(db.faces.empty());
    EXPECT_EQ(db.faces[0]->family, "Inter");
    EXPECT_EQ(db.faces[0]->style, "Regular");
    auto names = family_names(db);
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(names.front(), "BIZ UDMincho");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return family_name_key(a) < family_name_key(b);
    }));
    // Every built-in face has TrueType outlines and draws its own Latin, Arabic or Georgian letters.
    for (const auto& f : db.faces) {
        EXPECT_FALSE(f->table(make_tag('g', 'l', 'y', 'f')).empty()) << f->family << " " << f->style;
        std::uint32_t probe = f->family == "Noto Sans Arabic"     ? 0x0628
                              : f->family == "Noto Sans Georgian" ? 0x10D0
                                                                  : 'a';
        EXPECT_TRUE(face_covers_char(*f, probe)) << f->family << " " << f->style;
    }
    // The variable rows are variable fonts with named instances.
    for (const auto& f : db.faces)
        if (f->style.find("Variable") != std::string::npos || f->family == "Noto Sans Arabic") {
            EXPECT_FALSE(f->axes.empty()) << f->family << " " << f->style;
            EXPECT_FALSE(f->instances.empty()) << f->family << " " << f->style;
        }
}

// A process reads a built-in font's tables only once a text asks for its family, and reads them once.
TEST(FontDatabase, BuiltinFacesLoadWhenATextAsksForTheirFamily) {
    FontStore store([] { return build_font_database(); }, {});
    auto loaded = [&] {
        std::vector<std::string> out;
        for (const auto& f : store.database().faces)
            out.push_back(f->family + "/" + f->style);
        return out;
    };
    EXPECT_TRUE(loaded().empty());
    EXPECT_EQ(list_font_families(store).size(), 21u);  // listed before any is read
    EXPECT_TRUE(font_family_exists("Caladea", store));
    EXPECT_TRUE(loaded().empty());

    auto lay = [&](const char* family, const char* style, const char* chars) {
        model::TextData t;
        t.characters = chars;
        t.style.font_family = family;
        t.style.font_style = style;
        t.style.font_size = 20;
        return shape_and_break_lines(t, false, 0, false, 0, store);
    };
    const TextLayout latin = lay("Caladea", "Bold", "Hello");
    ASSERT_FALSE(latin.glyphs.empty());
    // The family asked for, whole (a style finds the face it would among all of them), and the fallback
    // families; no other built-in family.
    const std::vector<std::string> after_latin{
        "Inter/Regular",         "Inter/Italic",       "Inter/SemiBold",           "Inter/Bold",
        "BIZ UDPGothic/Regular", "BIZ UDPGothic/Bold", "Noto Sans Arabic/Regular", "Caladea/Regular",
        "Caladea/Bold",          "Caladea/Italic",     "Caladea/Bold Italic"};
    EXPECT_EQ(loaded(), after_latin);
    (void)lay("Caladea", "Italic", "Again");
    EXPECT_EQ(loaded(), after_latin);  // once per process

    (void)lay("Shippori Mincho", "Regular", "\xe6\x97\xa5\xe6\x9c\xac");
    std::vector<std::string> with_mincho = after_latin;
    with_mincho.push_back("Shippori Mincho/Regular");
    EXPECT_EQ(loaded(), with_mincho);
    // The faces found are the ones the whole table gives.
    for (const auto& [family, style] : std::vector<std::pair<std::string, std::string>>{
             {"Caladea", "Bold"}, {"Caladea", "Black Italic"}, {"Shippori Mincho", "Bold"}}) {
        auto lazy = find_face(store.database(), family, style);
        auto whole = find_face(testing::builtin_db(), family, style);
        ASSERT_TRUE(lazy && whole) << family << " " << style;
        EXPECT_EQ((*lazy)->style, (*whole)->style) << family << " " << style;
    }
}

TEST(FontDatabase, FindFace) {
    const FontDatabase& db = builtin_db();
    struct Case {
        const char* family;
        const char* style;
        const char* found;  // style of the face found, nullptr for none
    } cases[] = {
        {"Inter", "Semi Bold", "SemiBold"},   // pass 1: spaces drop out of style keys
        {"Inter", "Black Italic", "Italic"},  // scoring: Italic 500, Bold 1200, SemiBold 1300, Regular 1500
        {"inter", "BOLD", "Bold"},
        {"ROBOTO", "Bold", "Variable"},                // pass 2: a named instance
        {"roboto", "Bold Italic", "Italic Variable"},  // the italic face has that instance
        {"Lato", "Bold Italic", "Italic"},             // 300 off in weight beats the 1000 of an upright face
        {"Open-Sans", "Regular", nullptr},             // family names keep their hyphens
        {"Nope", "Regular", nullptr},
    };
    for (const auto& c : cases) {
        auto f = find_face(db, c.family, c.style);
        if (!c.found) {
            EXPECT_FALSE(f) << c.family;
            continue;
        }
        ASSERT_TRUE(f) << c.family << " " << c.style;
        EXPECT_EQ((*f)->style, c.found) << c.family << " " << c.style;
    }
    EXPECT_TRUE(has_family(db, "liberation sans"));
    EXPECT_FALSE(has_family(db, "LiberationSans"));
}

TEST(FontDatabase, StyleNamesOfAVariableFamily) {
    FontDatabase db = build_font_database();
    auto styles = family_style_names(db, "Roboto");
    auto pos = [&](const char* s) { return std::find(styles.begin(), styles.end(), s) - styles.begin(); };
    ASSERT_LT(pos("Bold"), static_cast<long>(styles.size()));
    ASSERT_LT(pos("Bold Italic"), static_cast<long>(styles.size()));
    EXPECT_LT(pos("Regular"), pos("Italic"));
    EXPECT_LT(pos("Italic"), pos("Bold"));
    EXPECT_LT(pos("Bold"), pos("Bold Italic"));
    std::vector<std::string> keys;
    for (const auto& s : styles)
        keys.push_back(family_key(s));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_TRUE(family_style_names(db, "Nope").empty());
    EXPECT_EQ(family_style_names(db, "Lato"), (std::vector<std::string>{"Regular", "Italic", "Bold"}));
}

FontDatabase pending_fixture_family() {
    FontDatabase db;
    PendingFamily fam{"Fixture Sans", {}};
    for (const char* s : {"Bold Italic", "Italic", "Regular", "Bold"}) {
        std::string file = std::string("FixtureSans-") + s + ".ttf";
        std::erase(file, ' ');
        fam.faces.push_back({.path = fixture(file).string(), .style = s});
    }
    db.pending.emplace("fixture sans", fam);
    return db;
}

TEST(FontDatabase, PendingFamilyLoadsOnlyTheBestFileFirst) {
    FontDatabase db = pending_fixture_family();
    EXPECT_TRUE(has_family(db, "Fixture Sans"));
    auto f = find_or_load_face(db, "Fixture Sans", "Regular");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)->style, "Regular");
    EXPECT_EQ(db.faces.size(), 1u);
    EXPECT_EQ(db.pending.at("fixture sans").faces.size(), 3u);
    EXPECT_TRUE(db.loaded_sources.contains({fixture("FixtureSans-Regular.ttf").string(), 0}));
    auto b = load_and_find_face(db, "fixture sans", "Bold");
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)->style, "Bold");
    EXPECT_EQ(db.faces.size(), 4u);
    EXPECT_FALSE(db.pending.contains("fixture sans"));
    EXPECT_EQ(family_names(db), std::vector<std::string>{"Fixture Sans"});
}

TEST(FontDatabase, PendingScoreIgnoresWhetherTheRequestIsItalic) {
    FontDatabase db = pending_fixture_family();
    auto f = find_or_load_face(db, "Fixture Sans", "Black Italic");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)->style, "Bold");  // |700 - 900| + 1 beats every italic file's +1000
}

TEST(FontDatabase, UnreadablePendingFileIsSkipped) {
    FontDatabase db;
    db.pending.emplace("gone", PendingFamily{"Gone", {{.path = "/nonexistent/x.ttf", .style = "Regular"}}});
    EXPECT_FALSE(load_and_find_face(db, "Gone", "Regular"));
    EXPECT_FALSE(has_family(db, "Gone"));
}

// An installed file is mapped, not read into memory, and the families of one collection share the
// mapping: loading the second family maps the file no second time.
TEST(FontDatabase, FamiliesOfOneCollectionShareOneMappingOfTheFile) {
    FontDatabase db;
    const std::string file = fixture("hundred.ttc").string();
    db.pending.emplace("first", PendingFamily{"First", {{.path = file, .style = "Regular"}}});
    db.pending.emplace("second", PendingFamily{"Second", {{.path = file, .style = "Regular", .index = 7}}});
    ensure_family_loaded(db, "First", std::nullopt);
    ensure_family_loaded(db, "Second", std::nullopt);
    ASSERT_EQ(db.faces.size(), 2u);
    EXPECT_EQ(db.faces[0]->data, db.faces[1]->data);
    EXPECT_EQ(db.faces[1]->index, 7u);
    EXPECT_TRUE(db.faces[0]->data->owned.empty());
    EXPECT_TRUE(db.faces[0]->data->keep);
    EXPECT_EQ(db.faces[0]->data->bytes.size(), std::filesystem::file_size(file));
    EXPECT_TRUE(face_covers_char(*db.faces[1], 'A'));
}

TEST(FontDatabase, CollectionFaceCounts) {
    FontDatabase db;
    auto hundred = FontData::take(testing::read_bytes(fixture("hundred.ttc")));
    EXPECT_EQ(declared_face_count(hundred->bytes), kMaxCollectionFaces);
    EXPECT_EQ(load_faces_from_bytes(db, hundred).size(), 64u);
    // A header that claims more faces than its length holds adds nothing.
    std::vector<std::uint8_t> liar(hundred->bytes.begin(), hundred->bytes.begin() + 12 + 4 * 50);
    EXPECT_TRUE(load_faces_from_bytes(db, FontData::take(liar)).empty());
    EXPECT_TRUE(load_faces_from_bytes(db, FontData::take({'t', 't', 'c'})).empty());
    EXPECT_EQ(db.faces.size(), 64u);
    EXPECT_EQ(db.families.at("fixture sans").faces.size(), 64u);
}

TEST(FontFallback, BuiltinLists) {
    FontDatabase db = build_font_database();
    auto def = default_face(db);
    ASSERT_TRUE(def);
    EXPECT_EQ(*def, db.faces[0]);
    auto describe = [](const std::vector<SharedFace>& faces) {
        std::vector<std::string> out;
        for (const auto& f : faces)
            out.push_back(f->family + "/" + f->style);
        return out;
    };
    EXPECT_EQ(
        describe(fallback_faces(db, "Regular")),
        (std::vector<std::string>{"Inter/Regular", "BIZ UDPGothic/Regular", "Noto Sans Arabic/Regular"}));
    EXPECT_EQ(describe(fallback_faces(db, "Bold")),
              (std::vector<std::string>{"Inter/Bold", "BIZ UDPGothic/Bold", "Noto Sans Arabic/Regular"}));
    EXPECT_TRUE(emoji_faces(db).empty());
    FontDatabase empty;
    EXPECT_FALSE(default_face(empty));
}

// Every layout asks for these lists, so they are kept; a face added afterwards must still change the
// answer.
TEST(FontFallback, ListsFollowFacesAddedLater) {
    FontDatabase db = build_font_database();
    auto families = [&](std::string_view style) {
        std::vector<std::string> out;
        for (const auto& f : fallback_faces(db, style))
            out.push_back(f->family + "/" + f->style);
        return out;
    };
    const std::vector<std::string> before{"Inter/Regular", "BIZ UDPGothic/Regular",
                                          "Noto Sans Arabic/Regular"};
    ASSERT_EQ(families("Regular"), before);
    ASSERT_EQ(families("Regular"), before);

    auto added = parse_face(FontData::take(testing::read_bytes(fixture("FixtureSans-Regular.ttf"))), 0,
                            std::string("DejaVu Sans"), std::nullopt);
    ASSERT_TRUE(added);
    add_face(db, *added);
    const std::vector<std::string> with_added{"Inter/Regular", "DejaVu Sans/Regular", "BIZ UDPGothic/Regular",
                                              "Noto Sans Arabic/Regular"};
    EXPECT_EQ(families("Regular"), with_added);
    EXPECT_EQ(families("Bold").size(), with_added.size());

    // A family waiting to be loaded that is no fallback leaves the lists as they are; a fallback family
    // waiting is loaded by the next question, kept lists or not.
    const std::string file = fixture("FixtureSans-Bold.ttf").string();
    db.pending.emplace("fixture sans",
                       PendingFamily{"Fixture Sans", {PendingFace{.path = file, .style = "Bold"}}});
    EXPECT_EQ(families("Regular"), with_added);
    EXPECT_TRUE(db.pending.contains("fixture sans"));
    db.pending.emplace(family_name_key("Segoe UI"),
                       PendingFamily{"Segoe UI", {PendingFace{.path = file, .style = "Bold"}}});
    const std::size_t faces = db.faces.size();
    EXPECT_EQ(families("Regular"), with_added);  // the file holds another family
    EXPECT_FALSE(db.pending.contains(family_name_key("Segoe UI")));
    EXPECT_EQ(db.faces.size(), faces + 1);
}

}  // namespace
}  // namespace brendosta::text
