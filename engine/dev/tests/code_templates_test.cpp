// Code-connect templates: parsing, evaluation, import lines, default templates and link checks.

#include <gtest/gtest.h>

#include "engine/dev/code_links.h"
#include "engine/dev/code_templates.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::NodeId;

// In these tests a property's param and name are the same text. The copy into param has to come
// before the move into p.name, or param would receive a moved-from string.
CodeProp prop(std::string name, CodePropKind kind, Json default_ = nullptr) {
    CodeProp p;
    p.param = name;
    p.name = std::move(name);
    p.kind = kind;
    p.default_ = std::move(default_);
    return p;
}

// Holds the inputs of one render call. The add method appends to props and values together, so
// both lists keep the same length and order unless a test shortens one of them itself.
struct Rendering {
    model::Document doc = model::new_document("D");
    ComponentCodeModel model;
    InstanceValues values;

    void add(CodeProp p, Json value) {
        // The name is copied here, before the next line moves the whole property away.
        values.emplace_back(p.name, std::move(value));
        model.props.push_back(std::move(p));
    }
    std::string render(std::string_view templ, CodeLanguage language = CodeLanguage::React,
                       std::string_view indent = "") const {
        return render_code_template(doc, model, values, templ, language, indent);
    }
};

TEST(CodeTemplates, AttributeValuesTakeBracesUnlessPlainStrings) {
    Rendering text;
    text.add(prop("size", CodePropKind::text), "large");
    // In JSX the braces belong to the attribute, so a plain text value replaces them: size={size}
    // becomes size="large". In the Swift call below the braces only mark the placeholder, and the
    // quoted literal takes their place.
    EXPECT_EQ(text.render("<Button size={size} />"), "<Button size=\"large\" />\n");
    EXPECT_EQ(text.render("Button(size: {size})", CodeLanguage::SwiftUI), "Button(size: \"large\")\n");
    Rendering flag;
    flag.add(prop("size", CodePropKind::boolean), true);
    // A boolean is not a string, so JSX and Leptos attributes keep braces around the value.
    // Compose writes the bare true.
    EXPECT_EQ(flag.render("<Button size={size} />"), "<Button size={true} />\n");
    EXPECT_EQ(flag.render("<Button size={size} />", CodeLanguage::Leptos), "<Button size={true} />\n");
    EXPECT_EQ(flag.render("Button(size = {size})", CodeLanguage::Compose), "Button(size = true)\n");
    Rendering escaped;
    escaped.add(prop("label", CodePropKind::text), "say \"hi\"");
    // A text with quotes in it cannot stand as a plain quoted attribute. It goes into braces as an
    // escaped string literal instead.
    EXPECT_EQ(escaped.render("<B label={label} />"), "<B label={\"say \\\"hi\\\"\"} />\n");
}

// Tells which JSON values choose the second branch: null, zero, the empty text, and words such as
// No, FALSE and none. Other values choose the first, even an empty array or object, a negative
// number and NaN.
TEST(CodeTemplates, ConditionalTruth) {
    const std::vector<std::pair<Json, const char*>> cases = {
        {"No", "off"},
        {"", "off"},
        {0, "off"},
        {0.0, "off"},
        {nullptr, "off"},
        {"FALSE", "off"},
        {"none", "off"},
        {"maybe", "on"},
        {2, "on"},
        {Json::array(), "on"},
        {Json::object(), "on"},
        {true, "on"},
        {-1, "on"},
        {std::nan(""), "on"},
    };
    for (const auto& [value, expected] : cases) {
        Rendering r;
        // The kind stays text for each case, so the outcome depends on the JSON value and not on
        // the declared kind.
        r.add(prop("variant", CodePropKind::text), value);
        EXPECT_EQ(r.render("{variant ? \"on\" : \"off\"}"), std::string(expected) + "\n") << value.dump();
    }
}

TEST(CodeTemplates, OddBracesStayAsWritten) {
    Rendering r;
    r.add(prop("name", CodePropKind::text), "x");
    r.add(prop("a b", CodePropKind::text), "y");
    // An unknown name and a brace group without quoted branches are copied through with their
    // spaces, and neither stops the rest from being evaluated. A property name may contain a
    // space, so {a b} is replaced.
    EXPECT_EQ(r.render("{missing} { a b ? c } {a b}"), "{missing} { a b ? c } \"y\"\n");
    // Only the inner pair forms a placeholder. The outer braces are literal text, which leaves { +
    // "x" + }.
    EXPECT_EQ(r.render("{{name}}"), "{\"x\"}\n");
    EXPECT_EQ(r.render("open { only"), "open { only\n");
    EXPECT_EQ(r.render("{!bad}"), "{!bad}\n");
    // Only the first min(props, values) properties take part.
    r.values.pop_back();
    // Two properties but one value remain, so min(2, 1) = 1 and only "name" is known. The braces
    // of "a b" are now written back.
    EXPECT_EQ(r.render("{a b}"), "{a b}\n");
}

TEST(CodeTemplates, ParserPiecesAndTheOneError) {
    // A placeholder keeps both the trimmed name "x" and the raw inner text " x ". A conditional
    // keeps its name, both branches and its raw text, and an empty second branch is valid.
    auto pieces = parse_code_template("a{ x }b{y ? \"1\" : \"\"}");
    ASSERT_TRUE(pieces);
    const std::vector<TemplatePiece> expected = {TemplateLiteral{"a"}, TemplatePlaceholder{"x", " x "},
                                                 TemplateLiteral{"b"},
                                                 TemplateConditional{"y", "1", "", "y ? \"1\" : \"\""}};
    EXPECT_EQ(*pieces, expected);
    // In order: no second branch, text after the second branch, no colon, and no name before the
    // question mark. A question mark followed by a quoted branch is what makes these errors, while
    // {!bad} above stays plain text.
    for (std::string_view bad :
         {"{a ? \"x\"}", "{a ? \"x\" : \"y\" z}", "{a ? \"x\" \"y\"}", "{! ? \"x\" : \"y\"}"})
        EXPECT_FALSE(parse_code_template(bad)) << bad;
    // The message repeats the name found in the template and puts "a" and "b" in place of the
    // branches.
    EXPECT_EQ(parse_code_template("{size ? \"x\"}").error(), "write {size ? \"a\" : \"b\"}");
}

TEST(CodeTemplates, LinesIndentAndTheCaps) {
    Rendering r;
    // \r\n counts as one line break and comes out as \n. The empty line gets no indent, so no
    // trailing spaces appear.
    EXPECT_EQ(r.render("a\r\n\nb", CodeLanguage::React, "  "), "  a\n\n  b\n");
    // A final line break in the template does not add an empty line: the output ends in one \n
    // either way.
    EXPECT_EQ(r.render("a\n", CodeLanguage::React, "  "), "  a\n");
    // An empty template gives no output at all, not even the closing line break.
    EXPECT_EQ(r.render(""), "");
    // A stored template that does not parse, or an oversized one, is evaluated as written.
    r.add(prop("a", CodePropKind::text), "v");
    // One malformed conditional turns evaluation off for the whole template, so the valid {a}
    // after it stays too, although a has a value.
    EXPECT_EQ(r.render("{a ? \"x\"} {a}"), "{a ? \"x\"} {a}\n");
    // The filler alone reaches the limit and "{a}" takes the text three bytes over it. The
    // untouched placeholder at the end shows that nothing was evaluated.
    const std::string big = std::string(kMaxEvaluatedTemplateBytes, 'x') + "{a}";
    EXPECT_EQ(r.render(big), big + "\n");
}

TEST(CodeTemplates, ImportLines) {
    model::CodeLink link{"react", "@ui/icons", "Icons.Arrow", "<Icons.Arrow />"};
    // Only the part before the dot is imported: Icons.Arrow needs Icons, and the member is reached
    // through it.
    EXPECT_EQ(code_link_import_line(link, CodeLanguage::React), "import { Icons } from \"@ui/icons\";");
    link.import_path = "ui::icons";
    EXPECT_EQ(code_link_import_line(link, CodeLanguage::Leptos), "use ui::icons::Icons;");
    link.import_path = "UiKit";
    // The Swift line names the module alone; the component's name does not appear in it.
    EXPECT_EQ(code_link_import_line(link, CodeLanguage::SwiftUI), "import UiKit");
    link.import_path.clear();
    // A link without an import path is valid and simply has no import line.
    EXPECT_EQ(code_link_import_line(link, CodeLanguage::React), "");
}

TEST(CodeTemplates, DefaultTemplates) {
    std::vector<CodeProp> props = {prop("label", CodePropKind::text), prop("isOpen", CodePropKind::boolean),
                                   prop("body", CodePropKind::slot)};
    // The slot property "body" is left out of the template in each language; only the text and
    // boolean properties become arguments.
    EXPECT_EQ(default_code_template(props, "Button", CodeLanguage::React),
              "<Button label={label} isOpen={isOpen} />");
    // The Leptos attribute is in snake case, is_open, but the placeholder keeps the property's own
    // spelling, {isOpen}.
    EXPECT_EQ(default_code_template(props, "Button", CodeLanguage::Leptos),
              "<Button label={label} is_open={isOpen} />");
    EXPECT_EQ(default_code_template(props, "Button", CodeLanguage::SwiftUI),
              "Button(label: {label}, isOpen: {isOpen})");
    EXPECT_EQ(default_code_template(props, "Button", CodeLanguage::Compose),
              "Button(label = {label}, isOpen = {isOpen})");
    EXPECT_EQ(default_code_template({}, "Button", CodeLanguage::Leptos), "<Button />");
    EXPECT_EQ(default_code_template({}, "Button", CodeLanguage::Compose), "Button()");
}

TEST(CodeTemplates, LinkChecks) {
    ComponentCodeModel model;
    model.props = {prop("size", CodePropKind::text)};
    // The link's own language field is left empty here; the rules are chosen by the language
    // argument.
    auto check = [&](std::string name, std::string path, std::string templ, CodeLanguage language) {
        return validate_code_link(
            model, model::CodeLink{"", std::move(path), std::move(name), std::move(templ)}, language);
    };
    const std::string name_message =
        "name: the code component's name (letters, digits, _ $ and ., up to 100)";
    for (const std::string& bad :
         {std::string("2Button"), std::string("my-button"), std::string(101, 'a'), std::string()})
        EXPECT_EQ(check(bad, "", "<B />", CodeLanguage::React).error(), name_message) << bad;
    // A name may start with a letter, an underscore or a dollar sign, and dots join its parts. The
    // refused names above start with a digit, hold a hyphen, are one character over 100, or are
    // empty.
    for (const char* good : {"Ui.Button", "_x", "$y"})
        EXPECT_TRUE(check(good, "", "<B />", CodeLanguage::React)) << good;
    // The path rule depends on the language: React refuses quotes, Leptos wants :: and refuses a
    // dot, and Compose takes dots and refuses ::.
    EXPECT_EQ(check("B", "a\"b", "<B />", CodeLanguage::React).error(),
              "importPath: a module path without quotes, up to 300 characters");
    EXPECT_EQ(check("B", "a.b", "x", CodeLanguage::Leptos).error(),
              "importPath: a Rust module path (letters, digits, _ and ::), up to 300 characters");
    EXPECT_EQ(check("B", "a::b", "x", CodeLanguage::Compose).error(),
              "importPath: a module or package name (letters, digits, _ and .), up to 300 characters");
    // The limit is inclusive: 300 characters pass and 301 do not.
    EXPECT_TRUE(check("B", std::string(300, 'a'), "x", CodeLanguage::SwiftUI));
    EXPECT_FALSE(check("B", std::string(301, 'a'), "x", CodeLanguage::SwiftUI));
    // Each refusal names its own reason.
    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {" \n ", "template: the snippet is empty"},
        {std::string(4001, 'x'), "template: the snippet, up to 4000 characters"},
        {"a\x01",
         "template: the snippet holds the control character U+0001 (only tabs and line breaks are taken)"},
        {"<B>\x0b</B>",
         "template: the snippet holds the control character U+000B (only tabs and line breaks are taken)"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(check("B", "", c.text, CodeLanguage::React).error(), c.error) << c.text;
    EXPECT_TRUE(check("B", "", std::string(4000, 'x'), CodeLanguage::React));
    // Line breaks of every kind are a snippet's own.
    for (const char* taken : {"<B>\r\n</B>", "<B>\n</B>", "<B>\u2028</B>", "<B>\t</B>"})
        EXPECT_TRUE(check("B", "", taken, CodeLanguage::React)) << taken;
    // The template parser's message is passed on with "template: " in front, here with the name a
    // from the snippet.
    EXPECT_EQ(check("B", "", "{a ? \"x\"}", CodeLanguage::React).error(),
              "template: write {a ? \"a\" : \"b\"}");
    // Unknown names do not refuse the link. The call succeeds and lists them once each in order of
    // first use, conditionals included: size is known, zoom appears twice but is listed once, then
    // q.
    auto unknown = check("B", "", "{size}{zoom}{q ? \"\" : \"\"}{zoom}", CodeLanguage::React);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(*unknown, (std::vector<std::string>{"zoom", "q"}));
}

TEST(CodeLinks, OwnersLookupsAndStoring) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    // The tree is a page with a set, a variant directly in the set, a component inside a frame of
    // that set, an instance of the variant, and an instance whose component id points at the
    // frame.
    const NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 100, 100);
    const NodeId variant = *model::add_new_node(doc, set, model::Component{}, "Size=Small", 0, 0, 10, 10);
    const NodeId frame = *model::add_new_node(doc, set, model::Frame{}, "Group", 0, 0, 50, 50);
    const NodeId inner = *model::add_new_node(doc, frame, model::Component{}, "Inner", 0, 0, 10, 10);
    model::Instance inst;
    inst.component = variant;
    const NodeId instance = *model::add_new_node(doc, page, inst, "Button", 200, 0, 10, 10);
    model::Instance broken;
    broken.component = frame;
    const NodeId orphan = *model::add_new_node(doc, page, broken, "Orphan", 300, 0, 10, 10);

    // The result is the node that owns the links, not a yes or no: a variant answers with its set,
    // and an instance goes through its component to the same set.
    EXPECT_EQ(is_code_connected(doc, variant), set);
    EXPECT_EQ(is_code_connected(doc, instance), set);
    EXPECT_EQ(is_code_connected(doc, set), set);
    EXPECT_EQ(is_code_connected(doc, inner), inner);  // its parent is a frame, even inside a set
    // A frame is not a component, so an instance that refers to one has no owner.
    EXPECT_FALSE(is_code_connected(doc, orphan));
    EXPECT_FALSE(is_code_connected(doc, frame));
    EXPECT_FALSE(is_code_connected(doc, 9999));
    // Each owner is listed once. The variant is missing because its set holds the links for it.
    EXPECT_EQ(code_link_owners(doc), (std::vector<NodeId>{set, inner}));

    // Links are matched by the exact language text, so "React" and "react" are two entries. Five
    // calls leave four links: css, React, react and swiftui, with "Three" taking the place of
    // "One".
    ASSERT_TRUE(set_code_link(doc, set, {"css", "", "Css", "x"}));
    ASSERT_TRUE(set_code_link(doc, set, {"React", "", "Caps", "x"}));
    ASSERT_TRUE(set_code_link(doc, set, {"react", "", "One", "x"}));
    ASSERT_TRUE(set_code_link(doc, set, {"swiftui", "", "Two", "x"}));
    ASSERT_TRUE(set_code_link(doc, set, {"react", "", "Three", "x"}));
    const auto& links = model::node_by_id(doc, set)->code_links();
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[2].name, "Three");  // replaced where it stood
    // The links sit on the set, but can be looked up from the instance or the variant. The "React"
    // entry, though earlier in the list, is not the one found.
    EXPECT_EQ(code_link_for(doc, instance, CodeLanguage::React)->name, "Three");
    EXPECT_EQ(code_link_for(doc, variant, CodeLanguage::SwiftUI)->name, "Two");
    // A link is stored under "css", yet the lookup for Css gives nullptr, the same answer as for
    // Compose, which has no link.
    EXPECT_EQ(code_link_for(doc, variant, CodeLanguage::Css), nullptr);
    EXPECT_EQ(code_link_for(doc, variant, CodeLanguage::Compose), nullptr);
    EXPECT_EQ(set_code_link(doc, 9999, {"react", "", "X", "x"}).error().text(), "no such node 9999");
}

}  // namespace
}  // namespace brendosta::engine
