/*
 * Checks the exchange of variables with other tools: export as CSS text and as JSON, and import of
 * that JSON into empty and filled documents. Most tests start from `themed_session`, whose values
 * are picked to bring out rounding, escaping and aliases. The import tests compare the answer's
 * counts and warnings first and then the variables in the document, because an import can succeed
 * while skipping part of its input. The helpers for CSS names and unique collection names are also
 * called directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/variable/variables_exchange.h"
#include "json/text_reader.h"

namespace brendosta::engine::testing {
namespace {

// Theme (Light, Dark) with bg (white / near black), space 12.5049 / 3.0000000001, label and an alias.
Session themed_session() {
    DocBuilder b;
    Session s = b.session();
    run(s, "variable.createCollection", Json{{"name", "Theme"}, {"modes", {"Light", "Dark"}}});
    run(s, "variable.create",
        Json{{"collection", "Theme"},
             {"name", "bg"},
             {"type", "color"},
             {"values", {{"Light", "#FFFFFF"}, {"Dark", "#101010"}}}});
    // The decimals separate the two formats: CSS is expected to show 12.5 and 3, JSON the full
    // 12.5049. The slash in the name tests how groups become CSS names.
    run(s, "variable.create",
        Json{{"collection", "Theme"},
             {"name", "Spacing/Large"},
             {"type", "number"},
             {"values", {{"Light", 12.5049}, {"Dark", 3.0000000001}}}});
    // The text holds quotes, line breaks, a form feed and a comment end, characters that could
    // break out of a CSS string or comment if copied as they are.
    run(s, "variable.create",
        Json{
            {"collection", "Theme"}, {"name", "label"}, {"type", "string"}, {"value", "say \"hi\"\r\n\f*/"}});
    // A single `value` puts the alias into both modes, so it has to appear in both CSS blocks.
    run(s, "variable.create",
        Json{{"collection", "Theme"}, {"name", "surface"}, {"type", "color"}, {"value", {{"alias", "bg"}}}});
    return s;
}

TEST(VariablesCss, BlocksPerModeNamesAndValues) {
    Session s = themed_session();
    std::string css = run(s, "variable.export", Json{{"format", "css"}})["text"];
    EXPECT_EQ(css,
              "/* Theme · Light */\n:root {\n"
              "  --bg: #FFFFFF;\n  --spacing-large: 12.5;\n  --label: \"say  hi    * /\";\n  --surface: "
              "var(--bg);\n}\n"
              "/* Theme · Dark */\n[data-theme=\"Dark\"] {\n"
              "  --bg: #101010;\n  --spacing-large: 3;\n  --label: \"say  hi    * /\";\n  --surface: "
              "var(--bg);\n}\n");
}

TEST(VariablesCss, PropertyNames) {
    EXPECT_EQ(css_custom_property_name("Spacing/Large"), "--spacing-large");
    // No character of this name is usable, so a fallback name is returned instead of a bare `--`.
    EXPECT_EQ(css_custom_property_name("%%%"), "--variable");
    // Letters outside ASCII are kept and lowercased, underscores stay, and the trailing space and
    // hyphen are dropped.
    EXPECT_EQ(css_custom_property_name("Über_Größe -"), "--über_größe");
    EXPECT_EQ(css_custom_property_name("Brand Colours").substr(2), "brand-colours");
    model::Variable v;
    v.name = "Space";
    // A WEB code syntax takes precedence over the variable's name. Surrounding spaces, the `var()`
    // wrapper and the fallback `4px` are removed, leaving the property name.
    v.code_syntax = {{"WEB", " var(--space-lg, 4px) "}};
    EXPECT_EQ(css_variable_reference(v), "--space-lg");
    // A code syntax that isn't a custom property already is converted by the same kind of rules as
    // a name.
    v.code_syntax = {{"WEB", "Space Large"}};
    EXPECT_EQ(css_variable_reference(v), "--space-large");
}

TEST(VariablesJson, ExportForm) {
    Session s = themed_session();
    // Without a `format` the export is JSON, returned as a string inside `text`, so it has to be
    // parsed before it can be checked.
    Json out = run(s, "variable.export");
    auto parsed = json::json_value_from_text(out["text"].get<std::string>());
    ASSERT_TRUE(parsed);
    const Json& meta = (*parsed)["meta"];
    EXPECT_EQ((*parsed)["status"], 200);
    ASSERT_EQ(meta["variableCollections"].size(), 1u);
    // Collections are an object keyed by id, not an array. There is just one here, so the first
    // entry is Theme.
    const Json& c = meta["variableCollections"].begin().value();
    EXPECT_EQ(c["name"], "Theme");
    EXPECT_EQ(c["defaultModeId"], c["modes"][0]["modeId"]);
    EXPECT_EQ(c["variableIds"].size(), 4u);
    const model::Variables& vars = doc_of(s).variables;
    const model::Variable& space = *model::variable_by_id_or_name(vars, "Spacing/Large");
    const Json& sv = meta["variables"][space.id];
    EXPECT_EQ(sv["resolvedType"], "FLOAT");
    // The variable was created without scopes, and the export spells that out as ALL_SCOPES.
    EXPECT_EQ(sv["scopes"], Json::array({"ALL_SCOPES"}));
    // JSON keeps the number unrounded, unlike the CSS export, so that a later import loses
    // nothing.
    EXPECT_EQ(sv["valuesByMode"][c["defaultModeId"].get<std::string>()].get<double>(), 12.5049);
    const model::Variable& surface = *model::variable_by_id_or_name(vars, "surface");
    const Json& alias = meta["variables"][surface.id]["valuesByMode"].begin().value();
    EXPECT_EQ(alias["type"], "VARIABLE_ALIAS");
    expect_error(s, "variable.export", Json{{"collections", {"Nope"}}},
                 "invalid parameters for `variable.export`: no collection \"Nope\"");
    // Format names are case-sensitive, and below, `collections` must be a list even for a single
    // name.
    expect_error(s, "variable.export", Json{{"format", "CSS"}},
                 "invalid parameters for `variable.export`: format: json|css");
    expect_error(s, "variable.export", Json{{"collections", "Theme"}},
                 "invalid parameters for `variable.export`: collections: [collection ids or names]");
}

TEST(VariablesJson, ExportThenImportIntoAnEmptyDocumentGivesEqualVariables) {
    Session s = themed_session();
    std::string text = run(s, "variable.export")["text"];
    DocBuilder b;
    Session other = b.session();
    Json answer = run(other, "variable.import", Json{{"variables", text}});
    EXPECT_EQ(answer,
              (Json{{"collections", 1}, {"updated", 0}, {"variables", 4}, {"warnings", Json::array()}}));
    // Compares the whole set of variables and collections, so a field lost on the way out or in
    // would fail here even with the right counts.
    EXPECT_EQ(doc_of(other).variables, doc_of(s).variables);
    // Into the same document again: nothing added, every variable updated.
    answer = run(s, "variable.import", Json{{"variables", text}});
    EXPECT_EQ(answer,
              (Json{{"collections", 0}, {"updated", 4}, {"variables", 0}, {"warnings", Json::array()}}));
}

TEST(VariablesJson, MergeAddsModesSkipsOtherTypesAndReportsLosses) {
    Session s = themed_session();
    // Each entry sets off one rule. `c1` matches the existing Theme by name and brings the new
    // mode Dusk, which is also its default mode; `c2` has no modes; `v1` clashes in type with the
    // existing `bg`; `v2` aliases the skipped `v1`; `v3` is beyond the number range; `v4` has an
    // unknown type; and `v9` is listed but not defined.
    Json incoming = Json::parse(R"({"meta": {
      "variableCollections": {
        "c1": {"id": "c1", "name": "Theme", "defaultModeId": "m2",
               "modes": [{"modeId": "m1", "name": "Light"}, {"modeId": "m2", "name": "Dusk"}],
               "variableIds": ["v1", "v2", "v3", "v9"]},
        "c2": {"id": "c2", "name": "Empty", "modes": []}},
      "variables": {
        "v1": {"id": "v1", "name": "bg", "variableCollectionId": "c1", "resolvedType": "FLOAT",
               "valuesByMode": {"m1": 4}},
        "v2": {"id": "v2", "name": "shade", "variableCollectionId": "c1", "resolvedType": "COLOR",
               "valuesByMode": {"m1": {"type": "VARIABLE_ALIAS", "id": "v1"}, "m2": {"r": 1, "g": 0, "b": 0}}},
        "v3": {"id": "v3", "name": "wide", "variableCollectionId": "c1", "resolvedType": "FLOAT",
               "valuesByMode": {"m2": 5e12}},
        "v4": {"id": "v4", "name": "odd", "variableCollectionId": "c1", "resolvedType": "INT",
               "valuesByMode": {"m1": 1}}}}})");
    Json answer = run(s, "variable.import", Json{{"variables", incoming}});
    EXPECT_EQ(answer["collections"], 0);
    EXPECT_EQ(answer["variables"], 2);  // shade, wide
    EXPECT_EQ(answer["updated"], 0);
    // Skipped input is reported here while the import itself succeeds. The one listed variable
    // counted as not imported is `v9`; `v1` has its own warning about the type clash.
    EXPECT_EQ(answer["warnings"],
              Json::array({"variable collections without modes were skipped",
                           "variables of unknown types were skipped",
                           "variable aliases to variables that aren't in the variables JSON (or of another "
                           "type) were skipped",
                           "1 of the 4 variables the collections list in `variableIds` weren't imported",
                           "`bg` is a color variable in this file: the number one was skipped"}));
    const model::Variables& vars = doc_of(s).variables;
    const model::Collection& theme = vars.collections.front();
    // Light is matched by name, so only Dusk is added, behind the modes already there.
    ASSERT_EQ(theme.modes.size(), 3u);
    EXPECT_EQ(theme.modes[2].name, "Dusk");
    const std::string light = theme.modes[0].id, dark = theme.modes[1].id, dusk = theme.modes[2].id;
    // Existing variables take their first-mode value in the new mode.
    const model::Variable& bg = *model::variable_by_id_or_name(vars, "bg");
    EXPECT_EQ(bg.values.at(dusk), bg.values.at(light));
    const model::Variable& wide = *model::variable_by_id_or_name(vars, "wide");
    // 5e12 is limited to the largest number allowed, 1e9.
    EXPECT_EQ(wide.values.at(dusk), model::VariableValue(model::NumberValue{1e9}));
    // The file gives `wide` no Light value, so Light takes the value of the file's default mode,
    // Dusk, after limiting.
    EXPECT_EQ(wide.values.at(light), model::VariableValue(model::NumberValue{1e9}));
    const model::Variable& shade = *model::variable_by_id_or_name(vars, "shade");
    // The file doesn't know the mode Dark at all, so `shade` gets its default-mode value there as
    // well, red from Dusk.
    EXPECT_EQ(shade.values.at(dark), shade.values.at(dusk));
}

TEST(VariablesJson, ImportParameterErrors) {
    DocBuilder b;
    Session s = b.session();
    // A missing parameter, one of the wrong kind, and an object whose `variableCollections` isn't
    // an object each have their own message.
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), "`variables` (the variables JSON: an object, JSON text or a path) required"},
        {Json{{"variables", 3}}, "variables: the local variables JSON (an object, JSON text or a path)"},
        {Json{{"variables", {{"meta", {{"variableCollections", 1}}}}}}, "not a variables JSON"},
    };
    for (const auto& [params, text] : cases)
        expect_error(s, "variable.import", params, "invalid parameters for `variable.import`: " + text);
    // The object is accepted without the `meta` wrapper. Finding no variables in it is a warning,
    // not an error.
    Json answer = run(s, "variable.import", Json{{"variables", {{"variableCollections", Json::object()}}}});
    EXPECT_EQ(answer["warnings"],
              Json::array({"no variables found: expected `meta.variables` (an object of variables "
                           "by id, next to `meta.variableCollections`)"}));
}

TEST(VariablesJson, CollectionNamesAreMadeUnique) {
    model::Variables vars;
    vars.collections.push_back(model::Collection{"c1", "Colors", {}, std::nullopt});
    vars.collections.push_back(model::Collection{"c2", "Colors 2", {}, std::nullopt});
    // "Colors" and "Colors 2" are both taken, so counting goes on to 3. A free name comes back
    // unchanged.
    EXPECT_EQ(unique_collection_name(vars, "Colors"), "Colors 3");
    EXPECT_EQ(unique_collection_name(vars, "Sizes"), "Sizes");
}

}  // namespace
}  // namespace brendosta::engine::testing
