/*
 * Pins the written forms of a manifest, comparing them with literal text. The value form sorts its
 * keys, while the compact and indented texts keep declaration order; all of them omit most empty
 * members. One builder fills every field and the other only a few, so that between them both the
 * presence and the omission of keys are seen.
 */
#include "plugin/manifest.h"

#include <limits>

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::plugin {
namespace {

// Changing a value here changes the literals expected by the value and compact text tests.
Manifest full_manifest() {
    Manifest m;
    m.id = "com.example.grid";
    m.name = "Grid";
    m.version = "1.0.0";
    m.description = "Lays out";
    m.author = "Ann";
    m.main = "module.wasm";
    m.api = 1;
    m.permissions = {Access::write, {"node.set"}};
    // The maximum is NaN, which JSON has no number for; it is written as null, unlike an absent
    // bound, whose key is omitted.
    Param gap{"gap",
              "Gap",
              ParamKind::number,
              json::json_f64(8),
              {},
              0.0,
              std::numeric_limits<double>::quiet_NaN()};
    // The empty label and the absent default and bounds must all vanish from the output.
    Param mode{"mode", "", ParamKind::select, std::nullopt, {"rows", "cols"}, std::nullopt, std::nullopt};
    m.commands = {{"run", "Run", {gap, mode}}, {"about", "About", {}}};
    m.widget = true;
    return m;
}

// Description, author, commands and widget keep their initial values, to show which of them are
// still written.
Manifest bare_manifest() {
    Manifest m;
    m.id = "a";
    m.name = "A";
    m.version = "0.1";
    m.main = "m.wasm";
    return m;
}

TEST(Manifest, ValueFormSortsMembersAndOmitsEmptyOnes) {
    json::Json v = manifest_to_json(full_manifest());
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"api", "author", "commands", "description", "id", "main",
                                              "name", "permissions", "version", "widget"}));
    // The default 8 was built as a float, so it is written 8.0.
    EXPECT_EQ(json::json_to_compact_text(v["commands"][0]["params"][0]),
              R"({"default":8.0,"label":"Gap","max":null,"min":0.0,"name":"gap","type":"number"})");
    EXPECT_EQ(
        json::json_to_compact_text(manifest_to_json(bare_manifest())),
        R"({"api":1,"commands":[],"id":"a","main":"m.wasm","name":"A","permissions":{"access":"read"},"version":"0.1"})");
}

TEST(Manifest, CompactTextKeepsDeclarationOrder) {
    EXPECT_EQ(
        write_manifest_text(full_manifest()),
        R"({"id":"com.example.grid","name":"Grid","version":"1.0.0","description":"Lays out","author":"Ann",)"
        R"("main":"module.wasm","api":1,"permissions":{"access":"write","commands":["node.set"]},)"
        R"("commands":[{"id":"run","label":"Run","params":[{"name":"gap","label":"Gap","type":"number",)"
        R"("default":8.0,"min":0.0,"max":null},{"name":"mode","type":"select","options":["rows","cols"]}]},)"
        R"({"id":"about","label":"About"}],"widget":true})");
}

TEST(Manifest, IndentedTextPutsEveryMemberOnItsOwnLine) {
    Manifest m = bare_manifest();
    // The default is an object holding an array, so the indentation is checked down to nested
    // values.
    m.commands = {{"run",
                   "Run",
                   {{"p", "", ParamKind::list, json::Json{{"a", json::Json::array({1, 2})}}, {}, {}, {}}}}};
    EXPECT_EQ(write_manifest_pretty(m), R"({
  "id": "a",
  "name": "A",
  "version": "0.1",
  "main": "m.wasm",
  "api": 1,
  "permissions": {
    "access": "read"
  },
  "commands": [
    {
      "id": "run",
      "label": "Run",
      "params": [
        {
          "name": "p",
          "type": "list",
          "default": {
            "a": [
              1,
              2
            ]
          }
        }
      ]
    }
  ]
})");
    m.commands.clear();
    // An empty array stays on one line, and `commands` closes the object because a false widget
    // isn't written.
    EXPECT_NE(write_manifest_pretty(m).find("\"commands\": []\n}"), std::string::npos);
}

// These names are the same strings the JSON forms use for `access` and `type`.
TEST(Manifest, EnumNames) {
    EXPECT_EQ(access_name(Access::write), "write");
    EXPECT_EQ(param_kind_name(ParamKind::note), "note");
    EXPECT_EQ(param_kind_name(ParamKind::color), "color");
}

}  // namespace
}  // namespace brendosta::plugin
