// codeConnect.* through the command table: links on owners, the snippet, the connect file.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/dev/code_links.h"
#include "json/text_reader.h"

namespace brendosta::engine::testing {
namespace {

// Shared document: a Button set with two variants, a lone Icon, an instance of the large variant
// and a plain frame that can't be connected. The members are initialized in declaration order and
// each adds a layer, so `set` has to stand before the variants and `large` before the instance.
struct ConnectDoc : DocBuilder {
    NodeId set = add(model::ComponentSet{}, "Button", 0, 0, 200, 100);
    NodeId small = variant("Size=Small", 0);
    NodeId large = variant("Size=Large", 60);
    NodeId icon = component("Icon", 0, 300);
    NodeId instance = instance_of(large, 0, 200);
    // Qualified because the member `frame` hides the base class method of the same name.
    NodeId frame = DocBuilder::frame("Frame", 400, 0, 10, 10);

    NodeId variant(std::string name, double x) {
        model::Component c;
        // Gives every variant a text property, so a generated template has a label as well as the
        // size taken from the variant name.
        c.props["Label"] = model::PropText{"OK"};
        return add(c, std::move(name), x, 0, 50, 50, set);
    }
    NodeId component(std::string name, double x, double y) {
        return add(model::Component{}, std::move(name), x, y, 20, 20);
    }
    NodeId instance_of(NodeId main, double x, double y) {
        model::Instance inst;
        inst.component = main;
        // Overrides the component's "OK", which lets the tests tell an instance's values from its
        // component's.
        inst.props["Label"] = model::PropValue(Json("Buy"));
        return add(inst, "Button", x, y, 50, 50);
    }
};

const std::string kSetError = "invalid parameters for `codeConnect.set`: ";
const std::string kImportError = "invalid parameters for `codeConnect.import`: ";

// Follows one link from its generated defaults through a partial update to a second language, then
// checks that the inspect commands pick it up.
TEST(CodeConnectSet, DefaultsThenKeptFields) {
    ConnectDoc d;
    Session s = d.session();
    // A variant is passed, but the link belongs to its set, which is what the answer and the
    // document show.
    const Json first = run(s, "codeConnect.set", {{"id", d.small}});
    EXPECT_EQ(first["component"], d.set);
    EXPECT_EQ(first["language"], "react");
    EXPECT_EQ(first["unknown"], Json::array());
    // The stored template keeps its placeholders while the answer fills them in from the small
    // variant: size becomes Small and label becomes OK.
    EXPECT_EQ(first["code"], "<Button size=\"Small\" label=\"OK\" />\n");
    const auto& links = doc_of(s).nodes.find(d.set)->code_links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], (model::CodeLink{"react", "", "Button", "<Button size={size} label={label} />"}));

    // Only importPath: name and template stay; the instance shows its own values.
    const Json second = run(s, "codeConnect.set", {{"id", d.instance}, {"importPath", " @ui/button "}});
    // The import path is stored without its surrounding spaces, and the snippet gains an import
    // line above the usage.
    EXPECT_EQ(second["code"],
              "import { Button } from \"@ui/button\";\n\n<Button size=\"Large\" label=\"Buy\" />\n");
    EXPECT_EQ(doc_of(s).nodes.find(d.set)->code_links()[0].import_path, "@ui/button");
    // Each set command leaves one undo step, so two calls give two.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 2u);

    const Json swift =
        run(s, "codeConnect.set", {{"id", d.set}, {"language", "SwiftUI"}, {"template", "B({zoom})"}});
    // A placeholder that matches no property is accepted: it is listed as unknown and stays in the
    // code as written.
    EXPECT_EQ(swift["unknown"], Json::array({"zoom"}));
    EXPECT_EQ(swift["code"], "B({zoom})\n");
    // Links are kept per language, so the SwiftUI one joins the React one instead of replacing it.
    EXPECT_EQ(doc_of(s).nodes.find(d.set)->code_links().size(), 2u);

    // inspect.code and inspect.componentCode now see the connection.
    const Json code = run(s, "inspect.code", {{"id", d.instance}, {"language", "react"}});
    EXPECT_EQ(code["connected"], true);
    EXPECT_EQ(code["code"],
              "import { Button } from \"@ui/button\";\n\n<Button size=\"Large\" label=\"Buy\" />\n");
    // CSS has no link of its own, so the same instance counts as unconnected in that language.
    EXPECT_EQ(run(s, "inspect.code", {{"id", d.instance}, {"language", "css"}})["connected"], false);
    const Json component = run(s, "inspect.componentCode", {{"id", d.instance}});
    // Here the import line is kept apart from the usage, whereas inspect.code returns both as one
    // text.
    EXPECT_EQ(component["usage"], "<Button size=\"Large\" label=\"Buy\" />\n");
    EXPECT_EQ(component["connected"]["import"], "import { Button } from \"@ui/button\";");
    EXPECT_EQ(component["connected"]["importPath"], "@ui/button");
    EXPECT_EQ(run(s, "inspect.componentCode", {{"id", d.icon}})["connected"], nullptr);
}

// Every row is refused with an exact message. An id that doesn't exist gets the same answer as a
// plain frame. The template row lacks the second branch of its condition, and the two name rows
// fail on a leading digit and on a hyphen.
TEST(CodeConnectSet, Refusals) {
    ConnectDoc d;
    Session s = d.session();
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"id", d.set}, {"language", "css"}}, "language: react|leptos|swiftui|compose"},
        {{{"id", d.set}, {"language", 3}}, "language: a string"},
        {Json::object(), "select a component or instance"},
        {{{"id", d.frame}}, "not a component, set or instance"},
        {{{"id", 99999}}, "not a component, set or instance"},
        {{{"id", d.set}, {"name", 5}}, "name: a string"},
        {{{"id", d.set}, {"template", "{a ? \"x\"}"}}, "template: write {a ? \"a\" : \"b\"}"},
        {{{"id", d.set}, {"name", "2Button"}},
         "name: the code component's name (letters, digits, _ $ and ., up to 100)"},
        {{{"id", d.set}, {"name", "my-button"}},
         "name: the code component's name (letters, digits, _ $ and ., up to 100)"},
    };
    for (const auto& [params, message] : cases)
        expect_error(s, "codeConnect.set", params, kSetError + message);
    // Dots are allowed in a name, so a namespaced component can be linked.
    EXPECT_EQ(run(s, "codeConnect.set", {{"id", d.set}, {"name", "Ui.Button"}})["component"], d.set);
}

// Links are removed through the set, a variant or an instance alike, since all three lead to the
// same owner.
TEST(CodeConnectRemove, OneLanguageOrAll) {
    ConnectDoc d;
    Session s = d.session();
    run(s, "codeConnect.set", {{"id", d.set}});
    run(s, "codeConnect.set", {{"id", d.set}, {"language", "compose"}});
    // The set has links at this point, but none for Leptos, and asking for a missing language is
    // an error, not a removal of 0.
    expect_error(s, "codeConnect.remove", {{"id", d.small}, {"language", "leptos"}},
                 "invalid parameters for `codeConnect.remove`: the component isn't connected to code");
    // With a language given, one link goes and React stays.
    EXPECT_EQ(run(s, "codeConnect.remove", {{"id", d.instance}, {"language", "compose"}}),
              (Json{{"component", d.set}, {"removed", 1}}));
    run(s, "codeConnect.set", {{"id", d.set}, {"language", "leptos"}});
    // Without a language everything goes: the React link left from before and the Leptos one just
    // added make 2.
    EXPECT_EQ(run(s, "codeConnect.remove", {{"id", d.set}})["removed"], 2);
    EXPECT_TRUE(doc_of(s).nodes.find(d.set)->code_links().empty());
}

// Pins the exact text of the connect file, including its key order and final newline, then reads
// it back into a fresh document.
TEST(CodeConnectExport, EmptyAndSortedFile) {
    ConnectDoc d;
    Session s = d.session();
    // With no links the export still succeeds and gives a complete file with an empty list.
    EXPECT_EQ(run(s, "codeConnect.export"),
              (Json{{"links", 0}, {"text", "{\n  \"links\": [],\n  \"version\": 1\n}\n"}}));
    // Links are made in the order Button SwiftUI, Icon React, Button React. The file sorts them by
    // component and then by language, so its text doesn't depend on the order of the edits.
    run(s, "codeConnect.set", {{"id", d.set}, {"language", "swiftui"}, {"template", "B()"}});
    run(s, "codeConnect.set", {{"id", d.icon}, {"importPath", "icons"}, {"template", "<Icon />"}});
    run(s, "codeConnect.set", {{"id", d.set}, {"template", "<B />"}});
    const Json out = run(s, "codeConnect.export");
    EXPECT_EQ(out["links"], 3);
    EXPECT_EQ(out["text"],
              "{\n  \"links\": [\n"
              "    {\n      \"component\": \"Button\",\n      \"importPath\": \"\",\n      \"language\": "
              "\"react\",\n"
              "      \"name\": \"Button\",\n      \"template\": \"<B />\"\n    },\n"
              "    {\n      \"component\": \"Button\",\n      \"importPath\": \"\",\n      \"language\": "
              "\"swiftui\",\n"
              "      \"name\": \"Button\",\n      \"template\": \"B()\"\n    },\n"
              "    {\n      \"component\": \"Icon\",\n      \"importPath\": \"icons\",\n      \"language\": "
              "\"react\",\n"
              "      \"name\": \"Icon\",\n      \"template\": \"<Icon />\"\n    }\n"
              "  ],\n  \"version\": 1\n}\n");

    // The file goes back in unchanged on a fresh copy of the document.
    ConnectDoc fresh;
    Session t = fresh.session();
    // The exported text is passed as a string, not as an object. Components are found by name, and
    // all 3 links land without a warning.
    EXPECT_EQ(run(t, "codeConnect.import", {{"json", out["text"]}}),
              (Json{{"linked", 3}, {"warnings", Json::array()}}));
    EXPECT_EQ(run(t, "codeConnect.export")["text"], out["text"]);
}

// Problems with the file as a whole stop the import, unlike problems with one entry, which become
// warnings.
TEST(CodeConnectImport, FileLevelRefusals) {
    ConnectDoc d;
    Session s = d.session();
    // One entry above the limit of 5000. The entries are empty objects, so the limit has to be
    // reported before any of them is looked at.
    Json many = Json::array();
    for (int i = 0; i < 5001; ++i)
        many.push_back(Json::object());
    // The version must be the integer 1, so even 1.0 is refused, yet it may be left out: the row
    // with too many links has none and gets as far as the limit. The row with broken JSON and a
    // numeric path shows that the type of `path` is checked before the text is parsed.
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"json", {{"version", 2}, {"links", Json::array()}}}}, "version: only 1 is supported"},
        {{{"json", {{"version", 1.0}, {"links", Json::array()}}}}, "version: only 1 is supported"},
        {{{"json", {{"links", many}}}}, "at most 5000 links"},
        {{{"json", Json::object()}}, "expected {version: 1, links: [...]}"},
        {{{"json", {{"links", Json::object()}}}}, "expected {version: 1, links: [...]}"},
        {{{"json", 5}}, "json: the connect JSON (an object or JSON text)"},
        {{{"json", "{"}, {"path", 5}}, "path: a string"},
        {Json::object(), "pass `json` or `path`"},
    };
    for (const auto& [params, message] : cases)
        expect_error(s, "codeConnect.import", params, kImportError + message);
    // Compares the start of the message, because the rest is the JSON parser's own wording.
    auto r = execute_command(s, "codeConnect.import", {{"json", "{\"links\": ["}});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text().starts_with(kImportError + "not JSON: ")) << r.error().text();
    // A connect file's keys are unique: a repeated one is refused, not read as its last value.
    auto twice =
        execute_command(s, "codeConnect.import", {{"json", R"({"version":1,"links":[],"links":[]})"}});
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().text().starts_with(kImportError + "not JSON: duplicate field `links`"))
        << twice.error().text();
}

// Mixes good and bad entries in one import: the bad ones are reported by their position, counted
// from 1, and the good ones still take effect.
TEST(CodeConnectImport, EntriesWarnAndMerge) {
    ConnectDoc d;
    // Shares its name with the fixture's icon, so one entry has to link both.
    const NodeId twin = d.component("Icon", 100, 300);
    // Differs in case alone and must stay unlinked, since component names are matched exactly.
    const NodeId lower = d.component("icon", 200, 300);
    Session s = d.session();
    // An existing link in a language the import doesn't use, to show that importing merges.
    run(s, "codeConnect.set", {{"id", d.set}, {"language", "compose"}, {"template", "B()"}});
    // Entry 2 has spaces around its values and a capitalized language, and is still accepted.
    // Entry 3 names a variant, which can't be found by its own name. Entry 6 uses the alias tsx
    // and a numeric import path, and links without a warning. Entry 7 has a quote in its name,
    // which the warning has to escape.
    const Json links = Json::array({
        {{"component", "Button"}, {"language", "css"}, {"name", "B"}, {"template", "x"}},
        {{"component", " Icon "}, {"language", " React "}, {"name", " Icon "}, {"template", "<Icon />"}},
        {{"component", "Size=Small"}, {"language", "react"}, {"name", "B"}, {"template", "x"}},
        {{"component", "Button"}, {"language", "react"}, {"name", "2B"}, {"template", "x"}},
        "not an object",
        {{"component", "Button"},
         {"language", "tsx"},
         {"name", "B"},
         {"template", "<B />"},
         {"importPath", 4}},
        {{"component", "Button\""}, {"language", "react"}, {"name", "B"}, {"template", "x"}},
    });
    const Json out = run(s, "codeConnect.import", {{"json", {{"links", links}, {"extra", true}}}});
    // Entry 2 links both components called Icon and entry 6 links Button, which makes 3. The
    // unknown key `extra` causes no warning.
    EXPECT_EQ(out["linked"], 3);
    EXPECT_EQ(
        out["warnings"],
        Json::array(
            {"link 1: needs component, language (react|leptos|swiftui|compose), name and template strings",
             "link 3: no component named \"Size=Small\"",
             "link 4 (Button): name: the code component's name (letters, digits, _ $ and ., up to 100)",
             "link 5: needs component, language (react|leptos|swiftui|compose), name and template strings",
             "link 7: no component named \"Button\\\"\""}));
    const model::Document& doc = doc_of(s);
    EXPECT_EQ(doc.nodes.find(d.icon)->code_links(),
              (std::vector<model::CodeLink>{{"react", "", "Icon", "<Icon />"}}));
    EXPECT_EQ(doc.nodes.find(twin)->code_links().size(), 1u);
    EXPECT_TRUE(doc.nodes.find(lower)->code_links().empty());
    // The compose link the file does not mention stays; react is added after it.
    const auto& button = doc.nodes.find(d.set)->code_links();
    ASSERT_EQ(button.size(), 2u);
    EXPECT_EQ(button[0].language, "compose");
    // The alias is stored as react, and the numeric import path has become an empty one.
    EXPECT_EQ(button[1], (model::CodeLink{"react", "", "B", "<B />"}));
    // One step for the set command above and one for the whole import, so a single undo takes back
    // all its links.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 2u);
}

// Sixty entries fail and sixty succeed. The warning list stops at 50, but the entries after that
// point are still handled.
TEST(CodeConnectImport, WarningsAreCutAtFiftyButLinksAreNot) {
    ConnectDoc d;
    Session s = d.session();
    Json links = Json::array();
    for (int i = 0; i < 60; ++i)
        links.push_back({{"component", "Nobody"}, {"language", "react"}, {"name", "B"}, {"template", "x"}});
    for (int i = 0; i < 60; ++i)
        links.push_back({{"component", "Icon"}, {"language", "react"}, {"name", "B"}, {"template", "x"}});
    const Json out = run(s, "codeConnect.import", {{"json", {{"version", 1}, {"links", links}}}});
    // All sixty name the same component and language, so the count is of entries applied, not of
    // links left on the component.
    EXPECT_EQ(out["linked"], 60);
    EXPECT_EQ(out["warnings"].size(), 50u);
}

}  // namespace
}  // namespace brendosta::engine::testing
