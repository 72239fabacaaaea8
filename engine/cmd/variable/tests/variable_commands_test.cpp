/*
 * Runs the variable commands through a session and compares the resulting document, or the exact
 * error text, with what is expected. The tests build on Themed, whose constructor creates one
 * collection with two modes, and whose helpers create variables in it and read them back from the
 * session's current document. State that the tests don't produce with commands, such as
 * inheritance links and layers, is written straight into the document of the first tab before the
 * command under test runs. Error cases sit in tables of parameters and message endings, each run
 * against the same session.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// A session with the collection Theme (Light, Dark).
struct Themed {
    // Must stay declared before `s`: members are initialised in declaration order, and the
    // constructor makes `s` from `b`.
    DocBuilder b;
    Session s;
    std::string theme, light, dark;

    Themed() : s(b.session()) {
        theme =
            run(s, "variable.createCollection", Json{{"name", "Theme"}, {"modes", {"Light", "Dark"}}})["id"];
        // Mode ids are the collection id plus `/mode1`, `/mode2` in the order the modes were
        // listed. The tests use these strings as keys into a variable's values, so a change to the
        // id scheme shows up here first.
        light = theme + "/mode1";
        dark = theme + "/mode2";
    }
    std::string create(const Json& params) {
        // The parameters are const, so a copy takes the collection. A `collection` the caller
        // passes is overwritten, which is why cases needing another one call `run` directly.
        Json p = params;
        p["collection"] = "Theme";
        return run(s, "variable.create", p)["id"];
    }
    // The id or name must belong to an existing variable, since the lookup's pointer is
    // dereferenced unchecked. The reference points into the session's document, so look it up
    // again after a command instead of keeping it.
    const model::Variable& var(std::string_view id) const {
        return *model::variable_by_id_or_name(doc_of(s).variables, id);
    }
    // Takes a mode id, not a mode name; `at` throws when the variable has no entry for that mode,
    // which fails the test.
    model::VariableValue value(std::string_view id, const std::string& mode) const {
        return var(id).values.at(mode);
    }
};

model::VariableValue num(double v) {
    return model::NumberValue{v};
}

TEST(VariableCreate, ValuesByModeAndDefaults) {
    Themed t;
    // `Float` is accepted as another spelling of the number type, and a single `value` is written
    // to both modes.
    std::string both = t.create({{"name", "a"}, {"type", "Float"}, {"value", 8}});
    EXPECT_EQ(t.var(both).resolved_type, model::VariableType::number);
    EXPECT_EQ(t.value(both, t.light), num(8));
    EXPECT_EQ(t.value(both, t.dark), num(8));
    // `values` is keyed by mode name. Light isn't named, so it takes the default for numbers, 0,
    // while Dark gets 8.
    std::string dark = t.create({{"name", "b"}, {"type", "number"}, {"values", {{"Dark", 8}}}});
    EXPECT_EQ(t.value(dark, t.light), num(0));
    EXPECT_EQ(t.value(dark, t.dark), num(8));
    // With neither `value` nor `values` a boolean starts as true and, below, a colour as opaque
    // black.
    std::string flag = t.create({{"name", "c"}, {"type", "bool"}});
    EXPECT_EQ(t.value(flag, t.dark), model::VariableValue(model::BooleanValue{true}));
    std::string ink = t.create({{"name", "ink"}, {"type", "color"}});
    EXPECT_EQ(t.value(ink, t.light), model::VariableValue(model::ColorValue{{0, 0, 0, 1}}));
    // The alias is given by name but stored as the target's id, so it doesn't depend on the name
    // later.
    std::string alias = t.create({{"name", "d"}, {"type", "number"}, {"value", {{"alias", "a"}}}});
    EXPECT_EQ(t.value(alias, t.dark), model::VariableValue(model::AliasValue{both}));

    // A boolean doesn't accept the text "true", and an alias must match in type: `a` exists but is
    // a number, so the colour case reports that no color variable `a` exists.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"name", "x"}, {"type", "int"}}, "type: color|number|string|boolean"},
        {Json{{"name", "x"}, {"type", "number"}, {"values", {{"Dusk", 1}}}}, "no mode `Dusk`"},
        {Json{{"name", "x"}, {"type", "boolean"}, {"value", "true"}}, "invalid value"},
        {Json{{"name", "x"}, {"type", "color"}, {"value", {{"alias", "a"}}}},
         "no color variable `a` to alias"},
        {Json{{"name", "x"}, {"type", "number"}, {"collection", "Nope"}}, "no such collection"},
        {Json{{"type", "number"}}, "`name` must be a string"},
    };
    for (const auto& [params, text] : cases) {
        Json p = params;
        // Filled in only when absent, so that the `Nope` case still reaches the collection lookup
        // with its own value.
        if (!p.contains("collection")) p["collection"] = "Theme";
        expect_error(t.s, "variable.create", p, "invalid parameters for `variable.create`: " + text);
    }
}

TEST(VariableSet, ValuesAliasesAndLoops) {
    Themed t;
    std::string label = t.create({{"name", "label"}, {"type", "string"}});
    // A number given to a string variable is turned into text, 12 becoming "12". No mode is named,
    // and the Light value changes.
    run(t.s, "variable.set", Json{{"variable", "label"}, {"value", 12}});
    EXPECT_EQ(t.value(label, t.light), model::VariableValue(model::StringValue{"12"}));
    run(t.s, "variable.set", Json{{"variable", label}, {"mode", "Dark"}, {"value", "x"}});
    EXPECT_EQ(t.value(label, t.dark), model::VariableValue(model::StringValue{"x"}));

    std::string a = t.create({{"name", "A"}, {"type", "number"}});
    std::string b = t.create({{"name", "B"}, {"type", "number"}});
    std::string c = t.create({{"name", "C"}, {"type", "number"}});
    run(t.s, "variable.set", Json{{"variable", "A"}, {"value", {{"alias", "B"}}}});
    // B points to C in Dark alone and keeps the number 0 in Light, which sets up a loop that can
    // exist in just one mode.
    run(t.s, "variable.set", Json{{"variable", "B"}, {"mode", "Dark"}, {"value", {{"alias", "C"}}}});
    EXPECT_EQ(t.value(a, t.light), model::VariableValue(model::AliasValue{b}));  // stored by id

    // The first case would close C to A to B to C. That chain is complete only in Dark, since B
    // holds a plain number in Light, so a loop in a single mode is enough for a refusal. The
    // second is the shortest loop, a variable aliasing itself.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"variable", "C"}, {"value", {{"alias", "A"}}}}, "the alias would refer back to itself"},
        {Json{{"variable", "C"}, {"value", {{"alias", "C"}}}}, "the alias would refer back to itself"},
        {Json{{"variable", "C"}, {"value", {{"alias", "label"}}}},
         "can't alias a number variable to a string one"},
        {Json{{"variable", "C"}, {"value", {{"alias", "Z"}}}}, "no variable `Z` to alias"},
        {Json{{"variable", "C"}, {"mode", "Dusk"}, {"value", 1}}, "no such mode"},
        {Json{{"variable", "C"}, {"value", nullptr}}, "invalid value"},
        {Json{{"variable", "Z"}, {"value", 1}}, "no such variable"},
    };
    for (const auto& [params, text] : cases)
        expect_error(t.s, "variable.set", params, "invalid parameters for `variable.set`: " + text);
    // A long chain is not a loop: D leads to A, B and, in Dark, C, where it ends in a number, so
    // this alias is accepted.
    std::string d = t.create({{"name", "D"}, {"type", "number"}});
    run(t.s, "variable.set", Json{{"variable", d}, {"value", {{"alias", "A"}}}});
    (void)c;
}

TEST(VariableSet, InheritedVariablesRecordOverridesAndReset) {
    Themed t;
    std::string base =
        t.create({{"name", "gap"}, {"type", "number"}, {"values", {{"Light", 4}, {"Dark", 6}}}});
    std::string child = t.create({{"name", "gap2"}, {"type", "number"}, {"value", 4}});
    {
        // The link to the base variable is set by hand, making `child` an inherited variable. Its
        // own values are 4 in both modes while the base has 4 and 6, so Dark can tell the two
        // sources apart.
        model::Document& doc = document_make_mut(t.s.tabs[0].document);
        doc.variables.variables.mutate(child)->extends = base;
    }
    run(t.s, "variable.set", Json{{"variable", child}, {"mode", "Dark"}, {"value", 9}});
    run(t.s, "variable.set", Json{{"variable", child}, {"mode", "Light"}, {"value", 1}});
    // Writing to an inherited variable records the mode id as overridden, one entry for each mode
    // written.
    EXPECT_EQ(t.var(child).overrides, (std::set<std::string>{t.light, t.dark}));
    expect_error(
        t.s, "variable.delete", Json{{"variable", child}},
        "invalid parameters for `variable.delete`: an inherited variable stays while the collection it "
        "extends has it");
    // The base has no `extends`, so it has nothing to fall back to and the reset is refused.
    expect_error(
        t.s, "variable.resetOverride", Json{{"variable", base}},
        "invalid parameters for `variable.resetOverride`: only variables an extended collection inherits "
        "have overrides");
    // Resetting one mode drops its override and brings back the base's Light value, 4 in place of
    // 1. The Dark override stays.
    run(t.s, "variable.resetOverride", Json{{"variable", child}, {"mode", "Light"}});
    EXPECT_EQ(t.var(child).overrides, (std::set<std::string>{t.dark}));
    EXPECT_EQ(t.value(child, t.light), num(4));
    run(t.s, "variable.resetOverride", Json{{"variable", child}});
    EXPECT_TRUE(t.var(child).overrides.empty());
    // Without a mode the remaining overrides go too. Dark becomes 6, the base's value, and not the
    // 4 that `child` was created with, so a reset reads from the base and keeps no earlier value.
    EXPECT_EQ(t.value(child, t.dark), num(6));
}

TEST(VariableUpdate, NamesScopesAndCodeSyntax) {
    Themed t;
    std::string ink = t.create({{"name", "ink"}, {"type", "color"}});
    t.create({{"name", "Brand/Other"}, {"type", "color"}});
    run(t.s, "variable.createCollection", Json{{"name", "Other"}});
    // A second collection holds a name that is later given to `ink`, to show that names need to be
    // unique only within their own collection.
    run(t.s, "variable.create",
        Json{{"collection", "Other"}, {"name", "Brand/Elsewhere"}, {"type", "color"}});
    // Spaces are trimmed around each part between slashes, not just at the ends, giving
    // "Brand/Primary".
    run(t.s, "variable.update", Json{{"variable", ink}, {"name", "  Brand / Primary "}});
    EXPECT_EQ(t.var(ink).name, "Brand/Primary");
    run(t.s, "variable.update", Json{{"variable", ink}, {"name", "Brand/Elsewhere"}});
    // An empty list is a setting of its own, no scopes at all, and is kept apart from the missing
    // value that stands for all scopes.
    run(t.s, "variable.update", Json{{"variable", ink}, {"scopes", Json::array()}});
    EXPECT_EQ(t.var(ink).scopes, std::vector<std::string>{});
    // ALL_SCOPES absorbs the other entries in the list, and the result is stored as no value
    // instead of as a list.
    run(t.s, "variable.update", Json{{"variable", ink}, {"scopes", {"ALL_FILLS", "ALL_SCOPES"}}});
    EXPECT_EQ(t.var(ink).scopes, std::nullopt);
    // Repeated scopes are stored once.
    run(t.s, "variable.update", Json{{"variable", ink}, {"scopes", {"FRAME_FILL", "FRAME_FILL"}}});
    EXPECT_EQ(t.var(ink).scopes, std::vector<std::string>{"FRAME_FILL"});
    run(t.s, "variable.update",
        Json{{"variable", ink},
             {"codeSyntax", {{"WEB", " --ink "}, {"iOS", "ink"}}},
             {"hiddenFromPublishing", "yes"}});
    // `codeSyntax` is merged by platform: the empty string removes WEB, while iOS, which isn't
    // mentioned, keeps its name.
    run(t.s, "variable.update", Json{{"variable", ink}, {"codeSyntax", {{"WEB", ""}}}});
    EXPECT_EQ(t.var(ink).code_syntax, (std::map<std::string, std::string>{{"iOS", "ink"}}));
    // The text "yes" was read as true for this flag.
    EXPECT_TRUE(t.var(ink).hidden_from_publishing);

    // " / " has nothing left once its parts are trimmed, so it counts as empty. Platform keys are
    // case-sensitive, so `web` is refused. For `scopes`, a bare string and a list holding
    // something other than strings get different messages.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"name", "Brand/Other"}}, "a variable named `Brand/Other` already exists in this collection"},
        {Json{{"name", " / "}}, "name can't be empty"},
        {Json{{"scopes", {"GAP"}}}, "`GAP` isn't a scope for color variables"},
        {Json{{"scopes", "FRAME_FILL"}}, "scopes: [scope ids] or null"},
        {Json{{"scopes", {1}}}, "scopes: [scope ids]"},
        {Json{{"codeSyntax", {{"web", "x"}}}}, "codeSyntax: `web` isn't a platform (WEB, iOS, ANDROID)"},
        {Json{{"codeSyntax", {{"WEB", 3}}}}, "codeSyntax: names are strings"},
        {Json{{"codeSyntax", "x"}}, "codeSyntax: {WEB?, iOS?, ANDROID?}"},
    };
    for (const auto& [params, text] : cases) {
        Json p = params;
        p["variable"] = ink;
        expect_error(t.s, "variable.update", p, "invalid parameters for `variable.update`: " + text);
    }
}

TEST(VariableDuplicate, FirstFreeCopyNameRightAfterTheOriginal) {
    Themed t;
    std::string primary = t.create({{"name", "Primary"}, {"type", "color"}});
    t.create({{"name", "Primary copy"}, {"type", "color"}});
    t.create({{"name", "Primary copy 2"}, {"type", "color"}});
    // "Primary copy" and "Primary copy 2" are taken, so the search for a free name ends at
    // "Primary copy 3".
    std::string copy = run(t.s, "variable.duplicate", Json{{"variable", "Primary"}})["id"];
    const auto& list = doc_of(t.s).variables.variables;
    EXPECT_EQ(list.nth(0).id, primary);
    // The copy goes to index 1, right behind its original and ahead of the older copies, not to
    // the end of the list.
    EXPECT_EQ(list.nth(1).id, copy);
    EXPECT_EQ(list.nth(1).name, "Primary copy 3");
    EXPECT_EQ(list.nth(1).values, list.nth(0).values);
}

TEST(VariableDelete, AliasesTakeTheValueAndBoundPaintsKeepTheirLook) {
    Themed t;
    NodeId r = t.b.rect("R", 0, 0);
    {
        model::Document& doc = document_make_mut(t.s.tabs[0].document);
        // The rectangle was added to the builder after the session had been made, so the builder's
        // nodes are copied into the session's document. Without this the layer wouldn't be found
        // there.
        doc.nodes = t.b.doc.nodes;
    }
    std::string ink = t.create(
        {{"name", "ink"}, {"type", "color"}, {"values", {{"Light", "#FF0000"}, {"Dark", "#00FF0080"}}}});
    std::string alias = t.create({{"name", "alias"}, {"type", "color"}, {"value", {{"alias", "ink"}}}});
    {
        model::Document& doc = document_make_mut(t.s.tabs[0].document);
        model::Node* n = model::node_mut(doc, r);
        // The paint has colour alpha 0.5 and its own opacity 0.8, and is bound by hand to `ink`.
        // The two factors differ so that the check after deletion shows that both were used.
        model::Paint p{model::SolidPaint{{0, 1, 0, 0.5f}}};
        p.opacity = 0.8f;
        n->fills = {p};
        n->bound->insert_or_assign("fills/0/color", ink);
        doc.touched.clear();
    }
    run(t.s, "variable.delete", Json{{"variable", "ink"}});
    EXPECT_EQ(doc_of(t.s).variables.variables.size(), 1u);
    // The alias takes over the deleted variable's value for each mode separately: Dark gets
    // #00FF0080, whose alpha is 128/255, and Light gets opaque red.
    auto dark = std::get<model::ColorValue>(t.value(alias, t.dark)).value;
    EXPECT_FLOAT_EQ(dark.g, 1);
    EXPECT_NEAR(dark.a, 128.0 / 255, 1e-6);
    EXPECT_EQ(std::get<model::ColorValue>(t.value(alias, t.light)).value, (model::Color{1, 0, 0, 1}));
    EXPECT_TRUE(node(t.s, r)->bound->empty());
    // With the binding gone, the colour's alpha moves into the paint's opacity, 0.8 × 0.5 = 0.4,
    // and the colour becomes opaque. The product is the same, so the layer looks unchanged.
    EXPECT_FLOAT_EQ(node(t.s, r)->fills.at(0).opacity, 0.4f);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(node(t.s, r)->fills.at(0).kind).color.a, 1);
}

TEST(VariableDeleteCollection, CountsItsVariablesAndClearsModeChoices) {
    Themed t;
    NodeId f = t.b.frame("F", 0, 0, 10, 10);
    {
        model::Document& doc = document_make_mut(t.s.tabs[0].document);
        // As in the delete test, the frame was added after the session was made and has to be
        // copied over.
        doc.nodes = t.b.doc.nodes;
    }
    for (const char* name : {"a", "b", "c"})
        t.create({{"name", name}, {"type", "number"}});
    run(t.s, "variable.setMode", Json{{"ids", ids({f})}, {"collection", "Theme"}, {"mode", "Dark"}});
    EXPECT_EQ(run(t.s, "variable.deleteCollection", Json{{"collection", "Theme"}}),
              (Json{{"deletedVariables", 3}}));
    EXPECT_TRUE(doc_of(t.s).variables.collections.empty());
    // The frame had chosen Dark for this collection. The choice goes with the collection, so no
    // layer entry is left naming a collection that doesn't exist.
    EXPECT_TRUE(node(t.s, f)->var_modes->empty());
    expect_error(t.s, "variable.deleteCollection", Json{{"collection", "Theme"}},
                 "invalid parameters for `variable.deleteCollection`: no such collection");
}

TEST(VariableList, DocumentForm) {
    Themed t;
    std::string id = t.create({{"name", "gap"}, {"type", "number"}, {"value", 4}});
    Json listed = run(t.s, "variable.list");
    ASSERT_EQ(listed["collections"].size(), 1u);
    ASSERT_EQ(listed["variables"].size(), 1u);
    EXPECT_EQ(listed["variables"][0]["id"], id);
    // The listing names the type "number", in the document's own form, where the JSON export
    // writes "FLOAT".
    EXPECT_EQ(listed["variables"][0]["resolvedType"], "number");
}

}  // namespace
}  // namespace brendosta::engine::testing
