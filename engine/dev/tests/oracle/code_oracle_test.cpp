// Generated code read back by outside parsers: CSS by css-tree, HTML by tidy, React by esbuild (as TSX)
// and type-checked by tsc, Leptos by rustfmt. Each case skips when its tool is not installed. SwiftUI and
// Compose have no compiler here: a lexer of their brackets, comments and string literals reads them instead.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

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

// Over twenty layers of every kind and style the CSS writer knows, and six components: a set of two
// variants, a card with boolean, text, instance-swap and slot properties, its instance, and components
// named like reserved words.
struct Fixture {
    // The members are initialised in order: the page needs the document, and the constructor body
    // needs both.
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId card = 0, set = 0, props_card = 0, instance = 0;
    // Holds both variants, the two small components, the product card and also its instance, so
    // the code for using a component is checked along with the definitions.
    std::vector<model::NodeId> components;

    // Puts the layer at the parent's origin, since position hardly matters to a parser. The parent
    // must already be in the document.
    model::NodeId add(model::NodeId parent, model::NodeKind kind, std::string name, double w = 40,
                      double h = 20) {
        return *model::add_new_node(doc, parent, std::move(kind), std::move(name), 0, 0, w, h);
    }
    // Nodes are looked up by id for each change, so the constructor uses no node reference across
    // a later add.
    model::Node& node(model::NodeId id) { return *model::node_mut(doc, id); }
    // The default name holds the mark that ends a block comment. Copied unchanged into one, it
    // would end the comment early and leave the rest of it as code.
    model::NodeId text(model::NodeId parent, std::string chars, std::string name = "Title */") {
        model::TextData t;
        t.characters = std::move(chars);
        return add(parent, model::Text(std::move(t)), std::move(name), 100, 20);
    }

    Fixture() {
        card = add(page, model::Frame{}, "Card \"1\"", 200, 100);
        node(card).layout = model::AutoLayout{};
        node(card).corners.radii = {8, 0, 8, 0};
        node(card).opacity = 0.5f;
        node(card).blend = model::BlendMode::multiply;
        // The text mixes characters with a meaning of their own in markup, JSX or string literals:
        // angle brackets, an ampersand, braces, quotes, a backslash and a line break.
        const auto title = text(card, "a < b & c {x} \"q\" \\ \n second");
        auto& style = (*std::get<model::Text>(node(title).kind)).style;
        style.decoration = model::TextDecoration::underline;
        style.font_style = "Bold Italic";
        style.line_height = model::LineHeightPixels{24};
        style.letter_spacing = model::LetterSpacingPercent{5};
        style.text_case = model::TextCase::upper;
        const auto dot = add(card, model::Ellipse{}, "Dot", 10, 10);
        node(dot).fills = {model::Paint{model::new_gradient(model::GradientKind::radial, {1, 0, 0, 1})}};
        const auto column = add(card, model::Frame{}, "Column");
        node(column).layout = model::AutoLayout{};
        node(column).layout->mode = model::LayoutMode::vertical;
        node(column).layout->wrap = true;
        node(column).child_layout =
            model::ChildLayout{.sizing_h = model::Sizing::fill, .sizing_v = model::Sizing::fill};
        // With the radial gradient on the dot above, four gradient kinds occur in the document.
        for (auto kind :
             {model::GradientKind::linear, model::GradientKind::angular, model::GradientKind::diamond}) {
            const auto r = add(column, model::Rectangle{}, "Swatch");
            node(r).fills.push_back(model::Paint{model::new_gradient(kind, {0, 0, 1, 1})});
            node(r).strokes = {model::paint_solid({0, 0, 0, 1})};
        }
        const auto sides = add(column, model::Rectangle{}, "Sides");
        node(sides).strokes = {model::paint_solid({0, 0.5f, 0, 1})};
        model::StrokeProps sp;
        // Two sides have no width and the other two differ, so a single border for the whole layer
        // cannot describe it.
        sp.sides = std::array<double, 4>{1, 0, 2, 0};
        node(sides).stroke = sp;
        const auto shadowed = add(card, model::Rectangle{}, "Shadowed");
        // Five effects share one layer, so the code has to combine shadows, blurs and glass
        // instead of writing only one of them.
        node(shadowed).effects = {{model::DropShadow{}, true},
                                  {model::InnerShadow{}, true},
                                  {model::LayerBlur{}, true},
                                  {model::BackgroundBlur{}, true},
                                  {model::Glass{}, true}};
        const auto image = add(card, model::Rectangle{}, "Photo");
        node(image).fills = {model::Paint{model::ImagePaint{}}};
        const auto grid = add(page, model::Frame{}, "Grid");
        node(grid).layout = model::AutoLayout{};
        node(grid).layout->mode = model::LayoutMode::grid;
        const auto centred = text(grid, "centred", "Centred");
        (*std::get<model::Text>(node(centred).kind)).align_h = model::TextAlignH::center;
        (*std::get<model::Text>(node(centred).kind)).leading_trim = model::LeadingTrim::capHeight;
        add(grid, model::Vector{}, "Icon");
        add(grid, model::Star{}, "Star");
        add(grid, model::Line{}, "Rule");
        const auto badge = add(page, model::Rectangle{}, "Badge", 20, 20);
        node(badge).transform = geom::Affine::rotate(0.5);

        set = add(page, model::ComponentSet{}, "Button", 300, 100);
        // The character at index 5 is the first one after "Size=". For "Size=Small" it is S,
        // giving x 0, a background 80 wide and red 0.2; for "Size=Large" it gives 100, 90 and 0.8.
        // The variants must differ for a set to have something to switch.
        for (const char* name : {"Size=Small", "Size=Large"}) {
            const auto v =
                *model::add_new_node(doc, set, model::Component{}, name, name[5] == 'S' ? 0 : 100, 0, 80, 30);
            node(add(v, model::Rectangle{}, "Bg", name[5] == 'S' ? 80 : 90, 30)).fills = {
                model::paint_solid({name[5] == 'S' ? 0.2f : 0.8f, 0, 0, 1})};
            components.push_back(v);
        }
        // Made before the product card, because the card's swap property and the instance inside
        // it both refer to this id.
        const auto icon = add(page, model::Component{}, "View", 16, 16);
        add(icon, model::Ellipse{}, "Circle", 16, 16);
        components.push_back(icon);
        components.push_back(add(page, model::Component{}, "Self", 10, 10));
        // The property names and values are awkward on purpose: one name has a space, "type" is a
        // Rust keyword, "default" is reserved in several of the languages, and the text holds
        // quotes and a dollar sign.
        model::Component defs;
        defs.props.emplace("Show icon", model::PropBoolean{true});
        defs.props.emplace("Label", model::PropText{"Buy \"now\" $5"});
        defs.props.emplace("Icon", model::PropInstanceSwap{icon, {}});
        defs.props.emplace("Content", model::PropSlot{});
        defs.props.emplace("type", model::PropVariant{{"primary", "default"}, "default"});
        props_card = add(page, defs, "Product card", 200, 120);
        node(props_card).layout = model::AutoLayout{};
        const auto label = text(props_card, "Buy", "Label");
        // A reference names the property by its key in the definitions above, so the two strings
        // must stay equal. This one feeds the layer's characters; those below feed visibility, the
        // shown component and a slot.
        node(label).prop_refs->emplace("characters", "Label");
        const auto shown = add(props_card, model::Frame{}, "Icon frame");
        node(shown).prop_refs->emplace("visible", "Show icon");
        model::Instance swap;
        swap.component = icon;
        node(add(shown, swap, "Icon", 16, 16)).prop_refs->emplace("mainComponent", "Icon");
        const auto slot = add(props_card, model::Frame{}, "Slot");
        node(slot).prop_refs->emplace("slot", "Content");
        // A layer inside the slot gives it default content.
        text(slot, "Default content", "Hint");
        components.push_back(props_card);
        model::Instance of_card;
        of_card.component = props_card;
        // Only the label is overridden; the other properties are left without a value on the
        // instance.
        of_card.props.emplace("Label", model::PropValue(json::Json("Sell")));
        instance = add(page, of_card, "Product card", 200, 120);
        components.push_back(instance);
    }
};

// Gives the path back only when this process may execute the file. An empty result lets the caller
// skip its check instead of failing.
std::optional<std::string> tool(const char* path) {
    if (::access(path, X_OK) == 0) return std::string(path);
    return std::nullopt;
}

// css-tree reports every declaration it cannot read.
void expect_css_parses(const std::string& node, const std::string& css, const char* context) {
    // The script counts parse errors and turns them into the exit status, 1 for any and 0 for
    // none. With -e, the first argument after the script is argv[1], here the CSS file. The
    // context is pasted between single quotes, so it must not contain one.
    const std::string script =
        std::string(
            "const t=require('css-tree');let "
            "n=0;t.parse(require('fs').readFileSync(process.argv[1],'utf8'),{context:'") +
        context + "',onParseError:()=>n++});process.exit(n?1:0)";
    // Lets require find the packages installed for the whole system. It is set in this process and
    // inherited by the tool it starts.
    setenv("NODE_PATH", "/usr/share/nodejs", 1);
    const auto r = run_tool(node, {"-e", script, "{file}"}, css, "{file}");
    EXPECT_EQ(r.status, 0) << css;
}

// The first fault of Swift or Kotlin code a compiler's lexer would report: an unbalanced bracket, a
// string literal not closed on its line, an escape the language lacks, or (Kotlin) a "$" that would
// start a string template. Empty when the code reads cleanly.
std::string native_lexer_fault(std::string_view code, bool kotlin) {
    // A stack of the brackets still open, innermost last. Brackets in comments and strings never
    // reach it, because those are skipped whole.
    std::vector<char> open;
    std::size_t line = 1;
    auto at = [&](std::string what) { return "line " + std::to_string(line) + ": " + what; };
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
        } else if (code.compare(i, 2, "//") == 0) {
            // Stops just before the line break, so the next pass of the loop sees it and counts
            // the line.
            while (i + 1 < code.size() && code[i + 1] != '\n')
                ++i;
        } else if (code.compare(i, 2, "/*") == 0) {
            const std::size_t end = code.find("*/", i + 2);
            if (end == std::string_view::npos) return at("unclosed comment");
            // The jump over the comment bypasses the line count above, so its line breaks are
            // added here.
            line += static_cast<std::size_t>(std::count(code.begin() + i, code.begin() + end, '\n'));
            i = end + 1;
        } else if (c == '`' && !kotlin) {
            // Searches for the closing mark or a line break, whichever comes first, so a quoted
            // Swift name has to end on its own line.
            const std::size_t end = code.find_first_of("`\n", i + 1);
            if (end == std::string_view::npos || code[end] != '`') return at("unclosed backquote");
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                // Checked before anything else is read, which keeps the index inside the code when
                // the string never ends.
                if (i >= code.size() || code[i] == '\n') return at("unclosed string");
                if (code[i] == '"') break;
                // A dollar sign starts a template only before a brace, an underscore or a letter,
                // so "$5" passes. An escaped one never gets here, because the escape step below
                // skips both characters.
                if (kotlin && code[i] == '$' && i + 1 < code.size() &&
                    (code[i + 1] == '{' || code[i + 1] == '_' ||
                     std::isalpha(static_cast<unsigned char>(code[i + 1]))))
                    return at("string template");
                if (code[i] != '\\') continue;
                // A backslash at the very end is read as '\0', which neither list contains, so it
                // is reported as a bad escape.
                const char e = i + 1 < code.size() ? code[i + 1] : '\0';
                // Swift's "\(" is missing from its list on purpose: text from a document must not
                // start an interpolation.
                const std::string_view allowed = kotlin ? "\\\"nrtb'$" : "\\\"nrt0'";
                if (allowed.find(e) == std::string_view::npos) return at(std::string("escape \\") + e);
                // Steps over the escaped character, so an escaped quote does not end the string
                // and the second of two backslashes starts no new escape.
                ++i;
            }
        } else if (c == '(' || c == '{' || c == '[') {
            open.push_back(c);
        } else if (c == ')' || c == '}' || c == ']') {
            const char want = c == ')' ? '(' : c == '}' ? '{' : '[';
            // The kind must match as well as the count: in "( }" the brace finds "(" on top and is
            // reported.
            if (open.empty() || open.back() != want) return at(std::string("unbalanced ") + c);
            open.pop_back();
        }
    }
    // Names only the innermost bracket left open, with the number of the last line.
    return open.empty() ? std::string() : at("unclosed " + std::string(1, open.back()));
}

TEST(CodeOracle, NativeLexerSeesFaults) {
    // Checks the lexer itself, so that an empty result in the tests below means something. The
    // sound cases include a bracket inside a comment and a dollar sign just before the closing
    // quote. A brace inside a string must not close the one outside it.
    const struct {
        std::string_view code;
        bool kotlin;
        bool faulty;
    } cases[] = {
        {"Text(\"a\\\"b\\n\") // (\n", false, false},
        {"Text(\"a\\(x)\")\n", false, true},  // interpolation
        {"Text(\"a\nb\")\n", false, true},
        {"VStack {\n    Text(\"}\")\n", false, true},
        {"case `default` = \"default\"\n", false, false},
        {"Text(text = \"\\$5 $x\")\n", true, true},
        {"Text(text = \"\\$5 $\")\n", true, false},
        {"Box(modifier = Modifier) {\n}\n", true, false},
        {"Row(\n    a = b,\n) {\n)", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(native_lexer_fault(c.code, c.kotlin).empty(), !c.faulty) << c.code;
}

TEST(CodeOracle, SwiftUIAndComposeLex) {
    Fixture f;
    std::vector<model::NodeId> ids = model::node_and_descendants(f.doc, f.page);
    // Runs over the page and every layer below it, so the two languages without a parser here get
    // the widest input.
    for (model::NodeId id : ids) {
        for (CodeLanguage lang : {CodeLanguage::SwiftUI, CodeLanguage::Compose}) {
            const std::string code = layer_code(f.doc, id, lang);
            // Comparing with the empty string rather than testing for it puts the fault and its
            // line in the failure message.
            EXPECT_EQ(native_lexer_fault(code, lang == CodeLanguage::Compose), "") << code;
        }
    }
}

TEST(CodeOracle, CssParses) {
    const auto node = find_tool("node");
    if (!node || ::access("/usr/share/nodejs/css-tree", R_OK) != 0)
        GTEST_SKIP() << "node or css-tree missing";
    Fixture f;
    // One run of node for every layer: each declaration list inside a rule of its own.
    std::string sheet;
    // Layer CSS is a bare list of declarations, so it gets a selector and braces to be readable as
    // part of a style sheet.
    for (model::NodeId id : model::node_and_descendants(f.doc, f.page))
        sheet += ".l" + std::to_string(id) + " {\n" + layer_code(f.doc, id, CodeLanguage::Css) + "}\n";
    for (model::NodeId id : {f.set, f.props_card, f.card}) {
        const std::string react = layer_code(f.doc, id, CodeLanguage::React);
        // React code carries its style sheet after a comment that ends in the file name. The
        // marker is 8 characters long, line break included, hence the 8 below.
        const auto split = react.find(".css */\n");
        ASSERT_NE(split, std::string::npos);
        sheet += react.substr(split + 8);
    }
    expect_css_parses(*node, sheet, "stylesheet");
}

TEST(CodeOracle, HtmlPassesTidy) {
    const auto tidy = tool("/usr/bin/tidy");
    if (!tidy) GTEST_SKIP() << "tidy missing";
    Fixture f;
    // The layer's code is only a fragment of a body, so it is put inside a complete page before
    // tidy reads it.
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
    std::vector<model::NodeId> ids = f.components;
    // Adds a plain frame and the whole set to the components, so code for both is parsed too.
    ids.insert(ids.end(), {f.card, f.set});
    for (model::NodeId id : ids) {
        const std::string code = layer_code(f.doc, id, CodeLanguage::React);
        // Cuts at the last block comment that starts a line, because the style sheet after it is
        // not TSX. Without such a comment rfind gives npos and the whole code is kept.
        const std::string tsx = code.substr(0, code.rfind("\n/* "));
        // esbuild picks its loader by file extension; the memory file has none, so it reads stdin.
        const auto r =
            run_tool("/bin/sh", {"-c", *esbuild + " --loader=tsx < \"$0\"", "{file}"}, tsx, "{file}");
        EXPECT_EQ(r.status, 0) << tsx;
    }
}

// The TypeScript compiler and React's types from npm, where the setup script put them (a git-ignored
// folder of the checkout).
std::optional<std::filesystem::path> typescript_modules() {
    // Climbs three levels from the test data folder to reach the checkout's root, so moving that
    // folder would break the lookup.
    const auto root = std::filesystem::path(PELTO_TEST_DATA).parent_path().parent_path().parent_path();
    const auto modules = root / ".cache" / "ts-check" / "node_modules";
    // Both packages are needed: the compiler to run and React's types to check against. If either
    // is absent the caller skips.
    if (!std::filesystem::exists(modules / "typescript" / "bin" / "tsc") ||
        !std::filesystem::exists(modules / "@types" / "react"))
        return std::nullopt;
    return modules;
}

TEST(CodeOracle, ReactTypeChecksAgainstReactsTypes) {
    const auto node = find_tool("node");
    const auto modules = typescript_modules();
    if (!node || !modules)
        GTEST_SKIP() << "node, typescript or @types/react missing (scripts/install-deps.sh)";
    // A folder of its own that sees the modules, as a project would.
    std::string folder = (std::filesystem::temp_directory_path() / "pelto-tsc-XXXXXX").string();
    // Replaces the six X's in the string itself, so from here on it holds the path of the new
    // folder.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // The compiler looks for node_modules in the folders above a source file. The link makes the
    // packages visible there without copying them.
    std::filesystem::create_directory_symlink(*modules, std::filesystem::path(folder) / "node_modules");
    // A definition names the other components it shows (an instance-swap default) without importing them,
    // as a snippet does: the project declares them.
    std::ofstream(folder + "/components.d.ts")
        << "declare function ViewComponent(props: Record<string, unknown>): React.JSX.Element;\n";
    Fixture f;
    std::vector<model::NodeId> ids = f.components;
    ids.insert(ids.end(), {f.card, f.set});
    // One file per definition, all checked in one run of the compiler.
    std::vector<std::string> args = {(*modules / "typescript" / "bin" / "tsc").string(),
                                     "--noEmit",
                                     "--strict",
                                     "--jsx",
                                     "react-jsx",
                                     "--target",
                                     "es2020",
                                     "--module",
                                     "esnext",
                                     "--moduleResolution",
                                     "bundler",
                                     "--skipLibCheck",
                                     folder + "/components.d.ts"};
    // Collects each file's path and code for the failure message, so the compiler's positions can
    // be matched to code after the folder is gone.
    std::string all;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string code = layer_code(f.doc, ids[i], CodeLanguage::React);
        // The index keeps file names apart even when two layers share a name, as the product card
        // and its instance do.
        const std::string file = folder + "/Component" + std::to_string(i) + ".tsx";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the compiler starts.
        std::ofstream(file, std::ios::binary) << code.substr(0, code.rfind("\n/* "));
        args.push_back(file);
        all += file + ":\n" + code + "\n";
    }
    // The paths are already among the arguments, so no input is passed, and the placeholder is one
    // that none of them contains.
    const auto r = run_tool(*node, args, "", "{none}");
    EXPECT_EQ(r.status, 0) << r.out << "\n" << all;
    // The link is removed but not followed, so the installed packages stay. The check above does
    // not stop the test, which means the folder goes on failure too.
    std::filesystem::remove_all(folder);
}

TEST(CodeOracle, LeptosPassesRustfmt) {
    const auto rustfmt = tool("/usr/bin/rustfmt");  // a rustup one on PATH may be another version
    if (!rustfmt) GTEST_SKIP() << "rustfmt missing";
    Fixture f;
    std::vector<model::NodeId> ids = f.components;
    ids.insert(ids.end(), {f.card, f.set});
    for (model::NodeId id : ids) {
        const std::string code = layer_code(f.doc, id, CodeLanguage::Leptos);
        // An instance's code starts with its usage line, view markup rather than Rust items.
        const std::size_t start = code.find("use leptos::");
        ASSERT_NE(start, std::string::npos);
        // Keeps the Rust items only, from the import up to the trailing comment. Both positions
        // count from the start of the code, so the start is subtracted to get a length.
        const std::string rust = code.substr(start, code.rfind("\n/* ") - start);
        // Writing to standard output makes rustfmt parse the whole input without rewriting the
        // file, and a syntax error shows in its exit status.
        const auto r =
            run_tool(*rustfmt, {"--edition", "2021", "--emit", "stdout", "{file}"}, rust, "{file}");
        EXPECT_EQ(r.status, 0) << rust;
    }
}

// Names a user or a shared file may give: every ASCII punctuation mark, markup, line breaks, a name of
// 10^5 characters, one of 100 words, reserved words, and a name that would close a declaration and run
// code of its own.
std::vector<std::string> hostile_names() {
    // Builds "w0 w1 … w99 ", 390 characters with a space after each word.
    std::string words;
    for (int i = 0; i < 100; ++i)
        words += "w" + std::to_string(i) + " ";
    std::string long_run;
    // Two characters are added at a time, which ends at exactly 100,000 with 50,000 brackets that
    // never close.
    while (long_run.size() < 100000)
        long_run += "a(";
    // The two byte sequences are U+2028 and U+2029 in UTF-8, which JavaScript treats as line ends
    // in code. That literal is split in two because the hex escape would otherwise take the
    // following "b" as another digit. The empty name and "123 go" offer no valid first character
    // for an identifier.
    return {
        "a b c d e f g h i j k l(){};fetch('//x');function Z",
        "Very long layer name with many words in it to see the cut",
        "p!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~q",
        "</script><script>fetch('//x')</script>",
        "one\ntwo\r\n(){};fetch('//x')",
        "a\xE2\x80\xA8"
        "b\xE2\x80\xA9(){};fetch('//x')",
        std::string(100000, 'z'),
        long_run,
        words + "(){};fetch('//x');function Z",
        "class",
        "Self",
        "fn",
        "default",
        "",
        "123 go",
    };
}

// The code with its string literals and comments taken out: what a compiler reads as code.
std::string outside_literals(std::string_view code) {
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Two slashes right after a colon are taken as part of an address, not as a comment, and
        // stay in the output.
        if (code.compare(i, 2, "//") == 0 && (i == 0 || code[i - 1] != ':')) {
            while (i < code.size() && code[i] != '\n')
                ++i;
            // The loop above stops on the line break and the outer loop then passes it, so it is
            // put back here to keep the lines apart.
            out += '\n';
        } else if (code.compare(i, 2, "/*") == 0) {
            const std::size_t end = code.find("*/", i + 2);
            // An unclosed comment takes the rest of the code with it; otherwise reading goes on
            // after its closing slash.
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else if (code[i] == '"') {
            // A backslash skips the next character, so an escaped quote does not end the literal.
            // Unlike in the lexer above, a line break does not end it either.
            for (++i; i < code.size() && code[i] != '"'; ++i)
                if (code[i] == '\\') ++i;
            // Leaves an empty literal behind, so the code on either side of the string does not
            // run together.
            out += "\"\"";
        } else {
            out += code[i];
        }
    }
    return out;
}

// Each name given to a component, its properties, its variant options and its layers, and to a frame
// holding an instance of it.
struct HostileDoc {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    // The two layers whose code is asked for: the component, and the frame that shows an instance
    // of it.
    std::vector<model::NodeId> roots;

    model::NodeId add(model::NodeId parent, model::NodeKind kind, const std::string& name, double w,
                      double h) {
        return *model::add_new_node(doc, parent, std::move(kind), name, 0, 0, w, h);
    }

    explicit HostileDoc(const std::string& name) {
        model::Component defs;
        // The plain name and the three suffixed ones stay distinct keys even for the empty name,
        // so no property displaces another.
        defs.props.emplace(name, model::PropBoolean{true});
        defs.props.emplace(name + " text", model::PropText{"x"});
        // The name is also an option, next to a near copy ending in "2", so options that become
        // identifiers have to be kept apart.
        defs.props.emplace(name + " kind", model::PropVariant{{name, name + "2", "plain"}, "plain"});
        defs.props.emplace(name + " slot", model::PropSlot{});
        const auto component = add(page, defs, name, 100, 40);
        model::node_mut(doc, component)->layout = model::AutoLayout{};
        model::TextData t;
        t.characters = "Hello";
        const auto label = add(component, model::Text(std::move(t)), name, 50, 20);
        // The reference repeats the key of the text property above and must change together with
        // it.
        model::node_mut(doc, label)->prop_refs->emplace("characters", name + " text");
        const auto shown = add(component, model::Frame{}, name, 10, 10);
        model::node_mut(doc, shown)->prop_refs->emplace("visible", name);
        const auto frame = add(page, model::Frame{}, name, 200, 100);
        model::Instance inst;
        inst.component = component;
        // The instance sits inside the frame, so the frame's code has to use the component under
        // the identifier made from its name.
        add(frame, inst, name, 100, 40);
        roots = {component, frame};
    }
};

TEST(CodeOracle, HostileNamesGiveIdentifiersOnly) {
    // A missing tool only turns off its own check. The search through the bare code and the lexer
    // run on any machine, so this test is not skipped as a whole.
    const auto esbuild = tool("/usr/bin/esbuild");
    const auto rustfmt = tool("/usr/bin/rustfmt");
    const auto tidy = tool("/usr/bin/tidy");
    const auto node = find_tool("node");
    const bool css_tree = node && ::access("/usr/share/nodejs/css-tree", R_OK) == 0;
    // CSS from all names is gathered here and parsed in one run of node after the loops.
    std::string sheet;
    for (const std::string& name : hostile_names()) {
        // Some names are 100,000 characters long, so messages show just the first 60 bytes.
        const std::string shown = name.substr(0, 60);
        HostileDoc d(name);
        for (model::NodeId id : d.roots) {
            for (CodeLanguage lang : {CodeLanguage::React, CodeLanguage::Leptos, CodeLanguage::SwiftUI,
                                      CodeLanguage::Compose, CodeLanguage::Html, CodeLanguage::Css}) {
                const std::string code = layer_code(d.doc, id, lang);
                // The searches below look at code without literals and comments, because a name
                // may well appear inside those.
                const std::string bare = outside_literals(code);
                // Nothing of a name outside literals and comments but letters, digits and "_".
                for (const char* tail : {"fetch(", "</script", "function Z(", " m n", "\u2028"})
                    EXPECT_EQ(bare.find(tail), std::string::npos) << shown << "\n" << code.substr(0, 4000);
                // The lexer gets the full code, not the bare one, since an unclosed string or a
                // bad escape shows only with the literals in place.
                if (lang == CodeLanguage::SwiftUI || lang == CodeLanguage::Compose)
                    EXPECT_EQ(native_lexer_fault(code, lang == CodeLanguage::Compose), "") << shown;
                if (lang == CodeLanguage::React && esbuild) {
                    const std::string tsx = code.substr(0, code.rfind("\n/* "));
                    // The shell takes the first argument after its command as $0, here the path of
                    // the input file, and feeds that file to esbuild.
                    const auto r = run_tool("/bin/sh", {"-c", *esbuild + " --loader=tsx < \"$0\"", "{file}"},
                                            tsx, "{file}");
                    EXPECT_EQ(r.status, 0) << shown << "\n" << tsx.substr(0, 4000);
                    // Takes what follows the last file name comment, the style sheet, for the CSS
                    // run at the end. This happens only when esbuild is installed.
                    sheet += code.substr(code.rfind(".css */\n") + 8);
                }
                if (lang == CodeLanguage::Leptos && rustfmt) {
                    const std::size_t start = code.find("use leptos::");
                    ASSERT_NE(start, std::string::npos) << shown;
                    // The same cut as in the rustfmt test: from the import to the last comment
                    // that starts a line.
                    const std::string rust = code.substr(start, code.rfind("\n/* ") - start);
                    const auto r = run_tool(*rustfmt, {"--edition", "2021", "--emit", "stdout", "{file}"},
                                            rust, "{file}");
                    EXPECT_EQ(r.status, 0) << shown << "\n" << rust.substr(0, 4000);
                }
                if (lang == CodeLanguage::Html && tidy) {
                    const std::string page = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n" +
                                             code + "</body></html>\n";
                    const auto r = run_tool(*tidy, {"-q", "-e", "{file}"}, page, "{file}");
                    EXPECT_LT(r.status, 2) << shown << "\n" << page.substr(0, 4000);
                }
                // The same class for each layer is enough, because the rules are only parsed and
                // not applied.
                if (lang == CodeLanguage::Css) sheet += ".x {\n" + code + "}\n";
            }
        }
    }
    if (css_tree) expect_css_parses(*node, sheet, "stylesheet");
}

}  // namespace
}  // namespace brendosta::engine
