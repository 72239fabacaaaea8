// Manifest entries with their versions, and the entries of the library commands' answers.

#include <gtest/gtest.h>

#include "engine/library/library_entries.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

// One style, one collection and one variable, each both in the earlier library document and in its
// manifest. Their versions 3, 5 and 2 differ from each other and from the manifest's 7, so an
// entry that takes its version from the wrong place shows up.
struct Library {
    model::Document before = model::new_document("Lib");
    model::LibraryManifest manifest;
    model::Style style{"S:1", "Red", "", model::StylePaint{{model::paint_solid({1, 0, 0, 1})}}, {}};
    model::Collection collection{"VariableCollectionId:1", "Brand", {{"m1", "Light"}, {"m2", "Dark"}}, {}};
    model::Variable variable;

    Library() {
        variable.id = "VariableID:1";
        variable.name = "Primary";
        variable.collection = collection.id;
        variable.resolved_type = model::VariableType::number;
        variable.values = {{"m1", model::NumberValue{1}}};
        before.styles.push_back(style);
        before.variables.collections.push_back(collection);
        before.variables.variables.push_back(variable);
        manifest.version = 7;
        manifest.styles = {{"S:1", "Red", "paint", 3, true}};
        manifest.collections = {{collection.id, "Brand", 5, true}};
        manifest.variables = {{variable.id, "Primary", collection.id, "number", 2, true}};
    }
    // Holds pointers to this object's own members, so the fixture must outlive the result.
    std::optional<PreviousPublication> previous() const { return PreviousPublication{&manifest, &before}; }
};

TEST(LibraryEntries, FirstPublicationTakesTheNewVersion) {
    Library lib;
    // Without an earlier publication the version is the one passed in, 8. The last argument is a
    // list of ids, and an entry's final flag tells whether its id is in it.
    auto s = library_style_entry(lib.style, std::nullopt, 8, {"S:1"});
    EXPECT_EQ(s, (model::LibraryStyle{"S:1", "Red", "paint", 8, true}));
    auto c = library_collection_entry(lib.collection, std::nullopt, 8, {});
    // The id list was empty, so the flag is false, while the version is still given.
    EXPECT_EQ(c, (model::LibraryCollection{lib.collection.id, "Brand", 8, false}));
    auto v = library_variable_entry(lib.variable, std::nullopt, 8, {lib.variable.id});
    EXPECT_EQ(v, (model::LibraryVariable{lib.variable.id, "Primary", lib.collection.id, "number", 8, true}));
}

TEST(LibraryEntries, UnchangedAssetsKeepTheirOwnVersions) {
    Library lib;
    // The id list is empty here although the manifest has the flags set to true. A change of that
    // flag alone doesn't raise the version.
    EXPECT_EQ(library_style_entry(lib.style, lib.previous(), 8, {}).version, 3u);
    EXPECT_EQ(library_collection_entry(lib.collection, lib.previous(), 8, {}).version, 5u);
    EXPECT_EQ(library_variable_entry(lib.variable, lib.previous(), 8, {}).version, 2u);
}

TEST(LibraryEntries, ChangesTakeTheNewVersion) {
    Library lib;
    model::Style described = lib.style;
    // The name and paint stay the same: a new description is enough to count as a change.
    described.description = "new";
    EXPECT_EQ(library_style_entry(described, lib.previous(), 8, {}).version, 8u);
    model::Style rebound = lib.style;
    rebound.bound = {{"paints/0/color", "VariableID:1"}};
    EXPECT_EQ(library_style_entry(rebound, lib.previous(), 8, {}).version, 8u);
    model::Collection reordered = lib.collection;
    // The same two modes in another order also count as a change.
    std::swap(reordered.modes[0], reordered.modes[1]);
    EXPECT_EQ(library_collection_entry(reordered, lib.previous(), 8, {}).version, 8u);
    model::Variable hidden = lib.variable;
    hidden.hidden_from_publishing = true;
    EXPECT_EQ(library_variable_entry(hidden, lib.previous(), 8, {}).version, 8u);
    model::Variable nan = lib.variable;
    // A NaN isn't equal to itself. The earlier document holds the same variable, yet the
    // comparison finds a difference and the variable gets the new version.
    nan.values = {{"m1", model::NumberValue{std::nan("")}}};
    Library with_nan;
    with_nan.before.variables.variables = {};
    with_nan.before.variables.variables.push_back(nan);
    EXPECT_EQ(library_variable_entry(nan, with_nan.previous(), 8, {}).version, 8u);

    // Listed before, but gone from the previous library document.
    Library gone;
    // The manifest still lists the collection with version 5, but there is nothing left to compare
    // it with, so it is treated as changed.
    gone.before.variables.collections = {};
    EXPECT_EQ(library_collection_entry(gone.collection, gone.previous(), 8, {}).version, 8u);
}

TEST(LibraryEntries, AnswerEntries) {
    Library lib;
    EXPECT_EQ(json::json_to_compact_text(library_mode_entries(lib.collection)),
              R"([{"id":"m1","name":"Light"},{"id":"m2","name":"Dark"}])");
    // The first update has an empty id, which is written as null. The second has a key the
    // manifest doesn't know, so its name becomes null.
    const AssetUpdate updates[] = {{"", lib.variable.id}, {"VariableID:50", "VariableID:404"}};
    auto entries = library_update_entries(
        updates, [&](std::string_view id) { return manifest_variable_name(lib.manifest, id); });
    EXPECT_EQ(
        json::json_to_compact_text(entries),
        R"([{"id":null,"key":"VariableID:1","name":"Primary"},{"id":"VariableID:50","key":"VariableID:404","name":null}])");

    const model::LibraryAsset published[] = {{10, "Button", false, 1, true}};
    // Component 11 isn't among the published ones and gets an empty name here, whereas the usage
    // entries below write null for the same case.
    const ComponentUpdate comps[] = {{100, 10}, {101, 11}};
    EXPECT_EQ(json::json_to_compact_text(library_component_update_entries(comps, published)),
              R"([{"id":100,"key":10,"name":"Button"},{"id":101,"key":11,"name":""}])");
    // The numbers are id, instances and files, so {10, 4, 2} means 4 instances of component 10 in
    // 2 files.
    const ComponentUsage usage[] = {{10, 4, 2}, {11, 1, 1}};
    EXPECT_EQ(
        json::json_to_compact_text(library_usage_component_entries(usage, published)),
        R"([{"files":2,"id":10,"instances":4,"name":"Button"},{"files":1,"id":11,"instances":1,"name":null}])");
}

TEST(LibraryEntries, AssetRows) {
    model::LibraryManifest m;
    m.components = {{7, "Button", true, 3, false}, {8, "Icon", false, 1, false}};
    m.styles = {{"S:1", "Brand", "paint", 2, true}, {"S:2", "Hidden", "text", 1, false}};
    m.variables = {{"V:1", "gap", "C:1", "number", 4, true}};
    // Three ways to look up a collection's modes: "C:1" is found by its id, "C:9" isn't in the
    // document at all, and "Theme" is no id there but matches the name of "C:2".
    m.collections = {{"C:1", "Spacing", 1, true}, {"C:9", "Gone", 1, true}, {"Theme", "Theme", 2, true}};
    model::Document lib = model::new_document("L");
    model::Collection spacing;
    spacing.id = "C:1";
    spacing.name = "Spacing";
    spacing.modes = {{"M:1", "Compact"}, {"M:2", "Roomy"}};
    lib.variables.collections.push_back(spacing);
    model::Collection theme;
    theme.id = "C:2";
    theme.name = "Theme";
    theme.modes = {{"M:3", "Light"}};
    lib.variables.collections.push_back(theme);

    const json::Json lists = library_asset_lists(m, &lib);
    EXPECT_EQ(lists["components"], json::Json::array());  // none published
    // The style with its flag off is left out of the list rather than marked.
    EXPECT_EQ(lists["styles"], json::Json::array({json::Json{
                                   {"id", "S:1"}, {"name", "Brand"}, {"type", "paint"}, {"version", 2u}}}));
    EXPECT_EQ(
        lists["variables"][0],
        (json::Json{
            {"collection", "C:1"}, {"id", "V:1"}, {"name", "gap"}, {"type", "number"}, {"version", 4u}}));
    ASSERT_EQ(lists["collections"].size(), 3u);
    EXPECT_EQ(lists["collections"][0]["modes"],
              json::Json::array({json::Json{{"id", "M:1"}, {"name", "Compact"}},
                                 json::Json{{"id", "M:2"}, {"name", "Roomy"}}}));
    // Null says the collection wasn't found, which an empty list would confuse with one that has
    // no modes.
    EXPECT_TRUE(lists["collections"][1]["modes"].is_null());
    EXPECT_EQ(lists["collections"][2]["modes"].size(), 1u);  // matched by name
    // The row carries whether the component is a set, but not the flag that decided its listing.
    EXPECT_EQ(library_component_row({7, "Button", true, 3, true}),
              (json::Json{{"id", 7u}, {"name", "Button"}, {"set", true}, {"version", 3u}}));
    // Without the library document the collections are still listed, with null for their modes.
    EXPECT_TRUE(library_asset_lists(m, nullptr)["collections"][0]["modes"].is_null());
}

}  // namespace
}  // namespace brendosta::engine
