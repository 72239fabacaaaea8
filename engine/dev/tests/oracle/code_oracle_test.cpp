// Generated code read back by outside parsers: CSS by css-tree, HTML by tidy, React by esbuild (as TSX),
// Leptos by rustfmt. Each case skips when its tool is not installed.

#include <gtest/gtest.h>

#include "base/tests/tool_run.h"
#include "engine/dev/component_code.h"
#include "engine/dev/component_definitions.h"
#include "engine/dev/layer_code.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using brendosta::testing::find_tool;
using brendosta::testing::run_tool;

// A card with auto layout, a rotated badge, a text with awkward characters, an ellipse with a gradient,
// and a component set with a variant property.
struct Fixture {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId card = 0, set = 0;
    Fixture() {
        card = *model::add_new_node(doc, page, model::Frame{}, "Card \"1\"", 0, 0, 200, 100);
        model::node_mut(doc, card)->layout = model::AutoLayout{};
        model::node_mut(doc, card)->corners.radii = {8, 0, 8, 0};
        model::node_mut(doc, card)->opacity = 0.5f;
        model::TextData t;
        t.characters = "a < b & c {x} \"q\" \\ \n second";
        t.style.decoration = model::TextDecoration::underline;
        (void)model::add_new_node(doc, card, model::Text(std::move(t)), "Title */", 0, 0, 100, 20);
        const auto e = *model::add_new_node(doc, card, model::Ellipse{}, "Dot", 0, 0, 10, 10);
        model::node_mut(doc, e)->fills = {
            model::Paint{model::new_gradient(model::GradientKind::radial, {1, 0, 0, 1})}};
        const auto badge = *model::add_new_node(doc, page, model::Rectangle{}, "Badge", 300, 0, 20, 20);
        model::node_mut(doc, badge)->transform = geom::Affine::rotate(0.5);
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 300, 300, 100);
        for (const char* name : {"Size=Small", "Size=Large"}) {
            const auto v =
                *model::add_new_node(doc, set, model::Component{}, name, name[5] == 'S' ? 0 : 100, 0, 80, 30);
            (void)model::add_new_node(doc, v, model::Rectangle{}, "Bg", 0, 0, name[5] == 'S' ? 80 : 90, 30);
        }
    }
};

std::optional<std::string> tool(const char* path) {
    if (::access(path, X_OK) == 0) return std::string(path);
    return std::nullopt;
}

// css-tree reports every declaration it cannot read.
void expect_css_parses(const std::string& node, const std::string& css, const char* context) {
    const std::string script =
        std::string(
            "const t=require('css-tree');let "
            "n=0;t.parse(require('fs').readFileSync(process.argv[1],'utf8'),{context:'") +
        context + "',onParseError:()=>n++});process.exit(n?1:0)";
    setenv("NODE_PATH", "/usr/share/nodejs", 1);
    const auto r = run_tool(node, {"-e", script, "{file}"}, css, "{file}");
    EXPECT_EQ(r.status, 0) << css;
}

TEST(CodeOracle, CssParses) {
    const auto node = find_tool("node");
    if (!node || ::access("/usr/share/nodejs/css-tree", R_OK) != 0)
        GTEST_SKIP() << "node or css-tree missing";
    Fixture f;
    for (model::NodeId id : model::node_and_descendants(f.doc, f.page))
        expect_css_parses(*node, layer_code(f.doc, id, CodeLanguage::Css), "declarationList");
    const std::string react = layer_code(f.doc, f.set, CodeLanguage::React);
    const auto split = react.find(".css */\n");
    ASSERT_NE(split, std::string::npos);
    expect_css_parses(*node, react.substr(split + 8), "stylesheet");
}

TEST(CodeOracle, HtmlPassesTidy) {
    const auto tidy = tool("/usr/bin/tidy");
    if (!tidy) GTEST_SKIP() << "tidy missing";
    Fixture f;
    const std::string page = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n" +
                             layer_code(f.doc, f.card, CodeLanguage::Html) + "</body></html>\n";
    // Exit status 2 means errors (1: warnings only).
    const auto r = run_tool(*tidy, {"-q", "-e", "{file}"}, page, "{file}");
    EXPECT_LT(r.status, 2) << page;
}

TEST(CodeOracle, ReactParsesAsTsx) {
    const auto esbuild = tool("/usr/bin/esbuild");
    if (!esbuild) GTEST_SKIP() << "esbuild missing";
    Fixture f;
    for (model::NodeId id : {f.card, f.set}) {
        const std::string code = layer_code(f.doc, id, CodeLanguage::React);
        const std::string tsx = code.substr(0, code.rfind("\n/* "));
        // esbuild picks its loader by file extension; the memory file has none, so it reads stdin.
        const auto r =
            run_tool("/bin/sh", {"-c", *esbuild + " --loader=tsx < \"$0\"", "{file}"}, tsx, "{file}");
        EXPECT_EQ(r.status, 0) << tsx;
    }
}

TEST(CodeOracle, LeptosPassesRustfmt) {
    const auto rustfmt = tool("/usr/bin/rustfmt");  // a rustup one on PATH may be another version
    if (!rustfmt) GTEST_SKIP() << "rustfmt missing";
    Fixture f;
    for (model::NodeId id : {f.card, f.set}) {
        const std::string code = layer_code(f.doc, id, CodeLanguage::Leptos);
        const std::string rust = code.substr(0, code.rfind("\n/* "));
        const auto r =
            run_tool(*rustfmt, {"--edition", "2021", "--emit", "stdout", "{file}"}, rust, "{file}");
        EXPECT_EQ(r.status, 0) << rust;
    }
}

}  // namespace
}  // namespace brendosta::engine
