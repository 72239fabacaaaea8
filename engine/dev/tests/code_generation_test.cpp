// Generated code: identifiers and literals, CSS of a layer, markup, definitions, native views, usage,
// px to rem and the output cap.

#include <gtest/gtest.h>

#include "engine/dev/code_names.h"
#include "engine/dev/component_code.h"
#include "engine/dev/component_definitions.h"
#include "engine/dev/handoff_lists.h"
#include "engine/dev/instance_usage.h"
#include "engine/dev/layer_code.h"
#include "engine/dev/layer_css.h"
#include "engine/dev/markup_writer.h"
#include "engine/dev/native_code.h"
#include "engine/values/code_numbers.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// A fresh document with one page for a test to fill. doc must be declared before page, because
// members are initialised in that order and page's initialiser adds to doc. The helpers
// dereference their results directly, so they expect the insertion or the lookup to succeed.
struct Doc {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId add(model::NodeKind kind, std::string name, double w, double h,
                      std::optional<model::NodeId> parent = {}, double x = 0, double y = 0) {
        return *model::add_new_node(doc, parent.value_or(page), std::move(kind), std::move(name), x, y, w, h);
    }
    model::Node& node(model::NodeId id) { return *model::node_mut(doc, id); }
    // Text layers made here are all named "Label" and measure 100 by 20, which is why the class
    // "label" turns up in the expected markup below.
    model::NodeId text(std::string chars, std::optional<model::NodeId> parent = {}) {
        model::TextData t;
        t.characters = std::move(chars);
        return add(model::Text(std::move(t)), "Label", 100, 20, parent);
    }
};

TEST(CodeNames, TypeAndParameterNames) {
    // A name without a usable character becomes "Component". The same word goes in front of a
    // leading digit, since an identifier cannot start with one.
    EXPECT_EQ(pascal_type_name(""), "Component");
    EXPECT_EQ(pascal_type_name("!!!"), "Component");
    EXPECT_EQ(pascal_type_name("2 columns"), "Component2Columns");
    EXPECT_EQ(pascal_type_name("my URL"), "MyURL");
    EXPECT_EQ(pascal_type_name("\xC3\xA9t\xC3\xA9 x"), "TX");  // identifiers capitalise ASCII only
    // Every word counts, and nothing between the words reaches the name, however many there are.
    EXPECT_EQ(pascal_type_name("a b c d e f g h i j k l m n"), "ABCDEFGHIJKLMN");
    EXPECT_EQ(pascal_type_name("a b c d e f g h i j k\xC3\x9Cx \xC3\x9C"), "ABCDEFGHIJKX");
    EXPECT_EQ(pascal_type_name("a b c d e f g h i j k l(){};fetch('//x');function Z"),
              "ABCDEFGHIJKLFetchXFunctionZ");
    // The result is cut at 40 characters, here in the middle of a word: "seeThe" ends as "SeeT".
    EXPECT_EQ(case_identifier("Very long layer name with many words in it to see the cut"),
              "veryLongLayerNameWithManyWordsInItToSeeT");
    // Self is reserved in Swift. The whole name has to match, so Selfie stays as it is.
    EXPECT_EQ(swift_type_name("Self"), "SelfComponent");
    EXPECT_EQ(swift_type_name("Selfie"), "Selfie");
    // These would clash with SwiftUI's own View and Text. The check sees the capitalised form, so
    // "text" is caught as well.
    EXPECT_EQ(component_type_name("View"), "ViewComponent");
    EXPECT_EQ(component_type_name("text"), "TextComponent");
    EXPECT_EQ(leptos_type_name("Self"), "SelfComponent");
    // Joined plainly this would be ButtonProps, the name the Leptos component macro gives to the
    // struct it generates for Button.
    EXPECT_EQ(leptos_enum_type_name("Button", "Props"), "ButtonPropsVariant");
    // Each call adds its result to this list, so the order of the calls below matters: "Label",
    // "label" and "LABEL" all want "label" and are numbered as they come.
    std::vector<std::string> used;
    EXPECT_EQ(unique_param_identifier("Label", used), "label");
    EXPECT_EQ(unique_param_identifier("label", used), "label2");
    EXPECT_EQ(unique_param_identifier("LABEL", used), "label3");
    // A leading digit gets a "p" in front, and a reserved word such as class gets "Value" behind
    // it.
    EXPECT_EQ(unique_param_identifier("3D", used), "p3d");
    EXPECT_EQ(unique_param_identifier("class", used), "classValue");
    // A capital letter starts a new word, which splits URL into three. The Rust keyword type gains
    // an underscore.
    EXPECT_EQ(snake_identifier("isOpen"), "is_open");
    EXPECT_EQ(snake_identifier("URL"), "u_r_l");
    EXPECT_EQ(snake_identifier("type"), "type_");
    // The flag selects lower-case starts with Swift keywords in backticks. Names that become equal
    // are numbered, and "?" has no letter to keep, so it turns into Value.
    EXPECT_EQ(variant_case_names({"Small", "small", "?"}, false),
              (std::vector<std::string>{"Small", "Small2", "Value"}));
    EXPECT_EQ(variant_case_names({"Large", "default"}, true),
              (std::vector<std::string>{"large", "`default`"}));
}

TEST(CodeNumbers, RoundsAndSaturates) {
    struct Case {
        double in;
        const char* out;
    };
    // Two decimals, with halves going away from zero. 1.005 gives 1 because the nearest double
    // lies slightly below it. Values beyond the 64-bit range stop at its ends instead of
    // overflowing, infinity is written as 0, and negative zero loses its sign.
    const Case cases[] = {{0.005, "0.01"},
                          {-0.005, "-0.01"},
                          {1.005, "1"},
                          {1e-12, "0"},
                          {100, "100"},
                          {12.345, "12.35"},
                          {1.0 / 3, "0.33"},
                          {-0.0, "0"},
                          {1e20, "9223372036854775807"},
                          {-1e20, "-9223372036854775808"},
                          {std::numeric_limits<double>::infinity(), "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(number_text(c.in), c.out) << c.in;
}

TEST(CodeLiterals, EscapesPerLanguage) {
    // A carriage return and line feed together become one \n escape. The quote is escaped so that
    // it does not end the literal.
    EXPECT_EQ(code_string_literal("a\"b\r\n", false), "\"a\\\"b\\n\"");
    // With the flag set the dollar is escaped, as Kotlin needs it; the control character is
    // dropped.
    EXPECT_EQ(code_string_literal("$x\x01", true), "\"\\$x\"");
    // The text is cut to 10,000 characters; the two quotes make 10,002.
    EXPECT_EQ(code_string_literal(std::string(12000, 'a'), false).size(), 10002u);
    EXPECT_EQ(json_string_literal("a\"\x01\xC3\xA9"), "\"a\\\"\\u0001\xC3\xA9\"");
    EXPECT_EQ(json_string_literal(std::string(12000, 'a')).size(), 10002u);
    EXPECT_EQ(leptos_text_literal("e\xCC\x81'\n"), "\"e\\u{301}'\\n\"");  // a combining mark
    // The carriage return, the line feed and the Unicode line separator each become one space,
    // hence two spaces after a and one after b.
    EXPECT_EQ(single_line("a\r\nb\xE2\x80\xA8"), "a  b ");
    // The names already taken. css_class_name appends what it returns, so the second "Primary
    // Button" receives -2.
    std::vector<std::string> used;
    EXPECT_EQ(css_class_name("Primary Button", used), "primary-button");
    EXPECT_EQ(css_class_name("Primary Button", used), "primary-button-2");
    // The name is split into two literals because b and e are hex digits and would otherwise
    // extend the \x9C escape. The non-ASCII letter is dropped, which leaves "ber".
    EXPECT_EQ(css_class_name("\xC3\x9C"
                             "ber",
                             used),
              "ber");
    // A class selector cannot start with a plain digit, so such names, and those with nothing
    // left, get "layer-" in front.
    EXPECT_EQ(css_class_name("2 col", used), "layer-2-col");
    EXPECT_EQ(css_class_name("---", used), "layer-");
    // The counter goes on until it finds a free name: a and a-2 are taken, so the third is a-3.
    std::vector<std::string> taken = {"a", "a-2"};
    EXPECT_EQ(css_class_name("A", taken), "a-3");
}

TEST(CodeLiterals, HashedClassNamesMatchTheListForm) {
    // "Card 3" takes card-3 directly, before the counter of "card" reaches it.
    const std::vector<std::string> names = {"Card", "Card", "Card 3", "Card", "card", "Card", "2", "2"};
    // Both forms see the same names but keep their own state. After "Card 3" has taken card-3, the
    // next "Card" must skip it and becomes card-4; "2" shows that the prefix is added before the
    // counter, as layer-2-2.
    std::vector<std::string> list;
    CssClassNames hashed;
    for (const std::string& n : names)
        EXPECT_EQ(css_class_name(n, hashed), css_class_name(n, list)) << n;
    EXPECT_EQ(hashed.list, list);
    EXPECT_EQ(list, (std::vector<std::string>{"card", "card-2", "card-3", "card-4", "card-5", "card-6",
                                              "layer-2", "layer-2-2"}));
}

// Checks what a component model takes from variant names, and how a swap value is written when its
// target is or is not a component.
TEST(CodeModel, VariantDefaultsEnumsAndSwapLiterals) {
    Doc d;
    const auto set = d.add(model::ComponentSet{}, "Button", 300, 100);
    // Variant properties come from the "name=value" pairs in the layer name, here Size and Text.
    const auto small = d.add(model::Component{}, "Size=Small, Text=A", 50, 50, set, 0, 0);
    const auto large = d.add(model::Component{}, "Size=Large, Text=B", 50, 50, set, 100, 0);
    // The model is made for Large, so its own values become the defaults rather than those of the
    // set's first variant.
    auto m = *component_code_model(d.doc, large);
    ASSERT_EQ(m.props.size(), 2u);
    EXPECT_EQ(m.props[0].default_, Json("Large"));
    // An enumeration called Text would hide the native Text view, so the type becomes TextVariant.
    EXPECT_EQ(m.props[1].enum_type, "TextVariant");
    // A set stands for one of its variants. Small is both the first child and the one at the top
    // left, so this does not tell which of the two decides.
    EXPECT_EQ(*resolve_code_component(d.doc, set), small);

    const auto label = d.text("x");
    CodeProp swap;
    swap.kind = CodePropKind::instanceSwap;
    // The id belongs to a text layer, which cannot be instantiated. The literal then has to be an
    // empty view that still compiles in its language.
    const Json to_text = json::json_uint(label);
    EXPECT_EQ(prop_value_literal(d.doc, m, swap, to_text, CodeLanguage::React), "null");
    EXPECT_EQ(prop_value_literal(d.doc, m, swap, to_text, CodeLanguage::Leptos), "|| ()");
    EXPECT_EQ(prop_value_literal(d.doc, m, swap, to_text, CodeLanguage::SwiftUI), "AnyView(EmptyView())");
    EXPECT_EQ(prop_value_literal(d.doc, m, swap, to_text, CodeLanguage::Compose), "{}");
    // A variant is written under the name of its set, not as "Size=Small, Text=A".
    EXPECT_EQ(prop_value_literal(d.doc, m, swap, json::json_uint(small), CodeLanguage::React), "<Button />");
}

TEST(LayerCss, Declarations) {
    Doc d;
    const auto r = d.add(model::Rectangle{}, "R", 100, 40);
    // Without fills, the size is all that is left to declare, so the whole text can be compared.
    d.node(r).fills.clear();
    CssCustomProperties props;
    EXPECT_EQ(css_layout_code(d.doc, d.node(r), props, false, false), "width: 100px;\nheight: 40px;\n");

    // The radii differ, so all four are written, in the order they are stored.
    d.node(r).corners.radii = {8, 0, 8, 0};
    EXPECT_NE(
        css_layout_code(d.doc, d.node(r), props, false, false).find("border-radius: 8px 0px 8px 0px;\n"),
        std::string::npos);

    model::Variable v;
    v.id = "VariableID:1:1";
    v.name = "Size";
    // The code syntax supplies the name of the custom property. Its own fallback of 12px gives way
    // to the layer's real width of 100px.
    v.code_syntax["WEB"] = "var(--size-lg, 12px)";
    d.doc.variables.variables.push_back(v);
    d.node(r).bound->emplace("width", v.id);
    const std::string bound = css_layout_code(d.doc, d.node(r), props, false, false);
    EXPECT_TRUE(bound.starts_with("width: var(--size-lg, 100px);\n")) << bound;
    // The map passed in collects the custom properties that were used, together with the values
    // they stand for.
    EXPECT_EQ(props, (CssCustomProperties{{"--size-lg", "100px"}}));

    model::Glass glass;
    // An infinite amount must not reach the CSS; the blur comes out as a finite 2px.
    glass.frost = std::numeric_limits<double>::infinity();
    d.node(r).effects.push_back({glass, true});
    EXPECT_NE(css_layout_code(d.doc, d.node(r), props, false, false).find("backdrop-filter: blur(2px);\n"),
              std::string::npos);

    const auto frame = d.add(model::Frame{}, "F", 10, 10);
    d.node(frame).layout = model::AutoLayout{};
    d.node(frame).layout->padding = {0, 0, 0, 0};
    // The single-layer declarations write a grid as a flex row. The gap was not set here, so 10px
    // is the default, and a padding of zero is still written.
    d.node(frame).layout->mode = model::LayoutMode::grid;
    const std::string flex = css_layout_code(d.doc, d.node(frame), props, false, false);
    EXPECT_NE(flex.find("flex-direction: row;\ngap: 10px;\npadding: 0px 0px 0px 0px;\n"), std::string::npos)
        << flex;
}

// A button that hugs its label across and keeps a fixed height: every web language sizes the hugging axis
// to its content (a fixed width would cut a label set in another font; none would take the parent's
// width), the fixed one in pixels.
TEST(LayerCss, HuggingAxesAreAsLongAsTheContentInEveryWebLanguage) {
    Doc d;
    const auto button = d.add(model::Component{}, "Button", 120, 40);
    d.node(button).layout = model::AutoLayout{};
    // Sizing is set for one axis alone, so that the same button shows both cases: its width hugs,
    // its height stays fixed.
    d.node(button).child_layout->sizing_h = model::Sizing::hug;
    d.text("Go", button);
    const struct {
        CodeLanguage language;
        std::string_view rule;  // where the button's declarations start
    } cases[] = {
        {CodeLanguage::Css, "*/\n"},
        {CodeLanguage::Html, ".button {\n"},
        {CodeLanguage::React, ".button {\n"},
        {CodeLanguage::Leptos, ".button {\n"},
    };
    for (const auto& c : cases) {
        const std::string code = layer_code(d.doc, button, c.language);
        // The text before the rule differs per language, so the search starts at the marker of the
        // case instead of at a fixed offset.
        const auto at = code.find(c.rule);
        ASSERT_NE(at, std::string::npos) << int(c.language) << "\n" << code;
        // Takes the declarations up to the closing brace. Where no brace follows, find returns
        // npos and substr limits the count to the end of the text.
        const std::string decls = code.substr(at, code.find('}', at) - at);
        EXPECT_NE(decls.find("width: max-content;"), std::string::npos) << int(c.language) << "\n" << decls;
        EXPECT_NE(decls.find("height: 40px;"), std::string::npos) << int(c.language) << "\n" << decls;
        // The measured width must be gone, not merely overridden by another declaration.
        EXPECT_EQ(decls.find("width: 120px;"), std::string::npos) << int(c.language) << "\n" << decls;
    }
    // A rectangle has no content to hug: its size stays in pixels whatever its sizing says.
    const auto r = d.add(model::Rectangle{}, "R", 100, 40);
    d.node(r).child_layout->sizing_h = model::Sizing::hug;
    EXPECT_NE(layer_code(d.doc, r, CodeLanguage::Css).find("width: 100px;"), std::string::npos);
}

TEST(LayerMarkup, TextEscapesPerLanguage) {
    Doc d;
    const auto t = d.text("a < b & c\n");
    // Every call starts with a new writer, since a writer gathers its markup and class names as it
    // goes.
    auto markup = [&](CodeLanguage lang) {
        MarkupWriter w;
        w.document = &d.doc;
        w.language = lang;
        emit_node_markup(w, t, "", 0);
        return w.markup;
    };
    // JSX needs className and a self-closed br, and like HTML it writes < and & as entities.
    EXPECT_EQ(markup(CodeLanguage::React), "<p className=\"label\">a &lt; b &amp; c<br /></p>\n");
    EXPECT_EQ(markup(CodeLanguage::Html), "<p class=\"label\">a &lt; b &amp; c<br></p>\n");
    // Leptos text sits in string literals, so < and & stay as they are. The newline at the end
    // splits the text into two literals, the second one empty.
    EXPECT_EQ(markup(CodeLanguage::Leptos), "<p class=\"label\">\"a < b & c\"<br/>\"\"</p>\n");
}

TEST(LayerMarkup, ChildrenPathsAndLimit) {
    Doc d;
    const auto f = d.add(model::Frame{}, "F", 10, 10);
    // More children than the writer's limit of 200, all with one name, so that the numbering in
    // the paths shows as well.
    for (int i = 0; i < 250; ++i)
        d.add(model::Rectangle{}, "Card", 1, 1, f);
    // Hides the fourth child. It uses up no part of the limit, so the writer still reaches 200
    // children.
    d.node(d.node(f).children[3]).visible = false;
    MarkupWriter w;
    w.document = &d.doc;
    w.language = CodeLanguage::Html;
    emit_node_markup(w, f, "", 0);
    ASSERT_EQ(w.rules.size(), 201u);  // the frame and 200 visible children
    EXPECT_EQ(w.rules[0].path, "");
    EXPECT_EQ(w.rules[1].path, "/Card#0");
    EXPECT_EQ(w.rules[2].path, "/Card#1");
    // Rule 4 belongs to the fifth child: the children at 0, 1 and 2 took #0 to #2, and the hidden
    // one at 3 took no number.
    EXPECT_EQ(w.rules[4].path, "/Card#3");  // the hidden one is skipped and not counted
}

// The first variant is the base, which leaves 69 others, T1 to T69. Rules are written for T1 to
// T64, so T65 is the first one missing.
TEST(LayerMarkup, VariantStylesCoverTheFirst64OtherVariants) {
    Doc d;
    const auto set = d.add(model::ComponentSet{}, "Chip", 1000, 1000);
    std::vector<model::NodeId> variants;
    for (int i = 0; i < 70; ++i) {
        const auto v = d.add(model::Component{}, "Tone=T" + std::to_string(i), 10, 10, set, 10.0 * i, 0);
        const auto dot = d.add(model::Rectangle{}, "Dot", 4, 4, v);
        // Each dot has its own shade of red. Variants that look like the base would get no rule
        // and spoil the count.
        d.node(dot).fills.push_back(model::paint_solid({i / 100.0f, 0, 0, 1}));
        variants.push_back(v);
    }
    const auto m = *component_code_model(d.doc, variants[0]);
    const auto out = component_markup_and_styles(d.doc, m, CodeLanguage::React);
    EXPECT_NE(out.markup.find("<div className=\"chip\" data-tone={tone}>"), std::string::npos) << out.markup;
    std::size_t rules = 0;
    // Stepping p past the start of a match lets the next search find the following rule.
    for (std::size_t p = 0; (p = out.css.find(".chip[data-tone=", p)) != std::string::npos; ++p)
        ++rules;
    EXPECT_EQ(rules, 64u);
    // T1 has a red of 0.01, and 0.01 times 255 is 2.55, which rounds to 03.
    EXPECT_NE(out.css.find(".chip[data-tone=\"T1\"] .dot {\n  background: #030000;\n}\n"), std::string::npos)
        << out.css;
    EXPECT_EQ(out.css.find("\"T65\""), std::string::npos);
}

TEST(LayerMarkup, TextBracesAndCuts) {
    Doc d;
    const auto braces = d.text("{x}");
    const auto long_text = d.text(std::string(12000, 'a'));
    // Makes a new writer for each layer, so that the second text is not named after the first
    // one's class.
    auto markup = [&](model::NodeId id, CodeLanguage lang) {
        MarkupWriter w;
        w.document = &d.doc;
        w.language = lang;
        emit_node_markup(w, id, "", 0);
        return w.markup;
    };
    // A brace opens an expression in JSX, so a literal one is written as a string inside an
    // expression.
    EXPECT_EQ(markup(braces, CodeLanguage::React), "<p className=\"label\">{\"{\"}x{\"}\"}</p>\n");
    // React and Leptos keep the first 10,000 characters, HTML all of them.
    const std::string open = "<p className=\"label\">", html_open = "<p class=\"label\">";
    EXPECT_EQ(markup(long_text, CodeLanguage::React), open + std::string(10000, 'a') + "</p>\n");
    EXPECT_EQ(markup(long_text, CodeLanguage::Leptos),
              html_open + "\"" + std::string(10000, 'a') + "\"</p>\n");
    EXPECT_EQ(markup(long_text, CodeLanguage::Html), html_open + std::string(12000, 'a') + "</p>\n");
}

// A component whose hidden badge shows with a boolean, whose slot has default content and whose footer
// slot has none.
struct BoundCard {
    Doc d;
    model::NodeId card = 0;
    // Builds the card with its properties first, because the layers below refer to them by name.
    BoundCard() {
        model::Component def;
        def.props.emplace("Show", model::PropBoolean{false});
        def.props.emplace("Content", model::PropSlot{});
        def.props.emplace("Footer", model::PropSlot{});
        card = d.add(def, "Card", 100, 50);
        const auto badge = d.add(model::Frame{}, "Badge", 10, 10, card, 5, 5);
        // Hidden in the design: the badge appears in the generated code because its visibility is
        // bound, not because the layer shows.
        d.node(badge).visible = false;
        d.node(badge).prop_refs->emplace("visible", "Show");
        const auto slot = d.add(model::Frame{}, "Slot", 20, 20, card, 0, 20);
        d.node(slot).prop_refs->emplace("slot", "Content");
        // The default content of the slot, written as the fallback when the caller passes none.
        d.add(model::Rectangle{}, "Hint", 5, 5, slot);
        const auto footer = d.add(model::Frame{}, "Footer", 20, 5, card, 0, 45);
        d.node(footer).prop_refs->emplace("slot", "Footer");
    }
};

// The badge is written inside a condition on its property. A slot with default content is replaced
// by the property with a fallback, and its own element is left out; a slot without content keeps
// its element around the property.
TEST(LayerMarkup, BoundVisibilityAndSlots) {
    BoundCard b;
    const auto m = *component_code_model(b.d.doc, b.card);
    EXPECT_EQ(component_markup_and_styles(b.d.doc, m, CodeLanguage::React).markup,
              "    <div className=\"card\">\n"
              "      {show && (\n"
              "        <div className=\"badge\">\n"
              "        </div>\n"
              "      )}\n"
              "      {content ?? (\n"
              "        <>\n"
              "          <div className=\"hint\">\n"
              "          </div>\n"
              "        </>\n"
              "      )}\n"
              "      <div className=\"footer\">{footer}</div>\n"
              "    </div>\n");
    // Leptos needs both arms of the match to have one type, so the default view is turned into the
    // general one with into_any.
    EXPECT_EQ(component_markup_and_styles(b.d.doc, m, CodeLanguage::Leptos).markup,
              "        <div class=\"card\">\n"
              "            {show.then(|| view! {\n"
              "                <div class=\"badge\">\n"
              "                </div>\n"
              "            })}\n"
              "            {match &content { Some(c) => c.run(), None => view! {\n"
              "                <div class=\"hint\">\n"
              "                </div>\n"
              "            }.into_any() }}\n"
              "            <div class=\"footer\">{footer.as_ref().map(|c| c.run())}</div>\n"
              "        </div>\n");
    // HTML writes the bound badge without a condition and the slots as plain elements.
    MarkupWriter w;
    w.document = &b.d.doc;
    w.language = CodeLanguage::Html;
    // The model is given here too, so the plain output below comes from the language and not from
    // missing bindings.
    w.model = &m;
    emit_node_markup(w, b.card, "", 0);
    EXPECT_EQ(w.markup,
              "<div class=\"card\">\n"
              "    <div class=\"badge\">\n"
              "    </div>\n"
              "    <div class=\"slot\">\n"
              "        <div class=\"hint\">\n"
              "        </div>\n"
              "    </div>\n"
              "    <div class=\"footer\">\n"
              "    </div>\n"
              "</div>\n");
}

// The first variant is the base. "Say "hi"" tests the quotes inside a selector, "Other" has no
// name=value pair, and A2 has the colour of the base.
TEST(LayerMarkup, VariantSelectorsQuoteValuesAndSkipEqualVariants) {
    Doc d;
    const auto set = d.add(model::ComponentSet{}, "Chip", 500, 100);
    std::vector<model::NodeId> variants;
    const std::pair<const char*, model::Color> cases[] = {{"Tone=A", {1, 0, 0, 1}},
                                                          {"Tone=Say \"hi\"", {0, 1, 0, 1}},
                                                          {"Other", {0, 0, 1, 1}},
                                                          {"Tone=A2", {1, 0, 0, 1}}};
    double x = 0;
    for (const auto& [name, colour] : cases) {
        const auto v = d.add(model::Component{}, name, 10, 10, set, x, 0);
        // The dots share a name, which lets the writer match each one to the dot of the base
        // variant.
        d.node(d.add(model::Rectangle{}, "Dot", 4, 4, v)).fills = {model::paint_solid(colour)};
        variants.push_back(v);
        x += 100;
    }
    const auto m = *component_code_model(d.doc, variants[0]);
    const std::string css = component_markup_and_styles(d.doc, m, CodeLanguage::React).css;
    // Starts at the first variant rule. If there is none the whole text is kept, so that a failure
    // shows what was written.
    const std::string rules = css.substr(css.find(".chip[") == std::string::npos ? 0 : css.find(".chip["));
    // The quotes are escaped within the attribute value. "Other" has no value to select by, so its
    // selector carries no attribute. A2 looks like the base and adds no rule.
    EXPECT_EQ(rules,
              ".chip[data-tone=\"Say \\\"hi\\\"\"] .dot {\n  background: #00FF00;\n}\n"
              ".chip .dot {\n  background: #0000FF;\n}\n")
        << css;
}

// A grid auto layout in page code: its tracks (fixed, flexible, hugging), gaps and every child's cell,
// spans and alignment; the layer's own CSS keeps the row the single-layer declarations give.
TEST(LayerMarkup, GridAsCssGrid) {
    Doc d;
    const auto grid = d.add(model::Frame{}, "Grid", 300, 200);
    model::AutoLayout l;
    l.mode = model::LayoutMode::grid;
    l.gap = 8;
    l.cross_gap = 4;
    // Three columns have explicit tracks below. The two rows have none and are written as equal
    // flexible tracks.
    l.grid_columns = 3;
    l.grid_rows = 2;
    // One track of each kind: fixed 80 becomes 80px, a fill of 2 becomes minmax(0, 2fr), and a
    // hugging track becomes auto.
    l.column_tracks = {{model::Sizing::fixed, 80}, {model::Sizing::fill, 2}, {model::Sizing::hug, 1}};
    // No child sets a horizontal cell alignment, so this one reaches all three as justify-self:
    // center.
    l.main_align = model::MainAlign::center;
    d.node(grid).layout = l;
    const auto wide = d.add(model::Rectangle{}, "Wide", 10, 10, grid);
    // Wide takes columns 1 and 2 of the first row. Filling its cell vertically is written as
    // align-self: stretch.
    d.node(wide).child_layout->grid_column_span = 2;
    d.node(wide).child_layout->sizing_v = model::Sizing::fill;
    const auto placed = d.add(model::Rectangle{}, "Placed", 10, 10, grid);
    // Cells count from 0 in the model and from 1 in CSS: column 0 and row 1 become grid-column 1
    // and grid-row 2.
    d.node(placed).child_layout->grid_column = 0;
    d.node(placed).child_layout->grid_row = 1;
    d.node(placed).child_layout->grid_align_v = model::CellAlign::max;
    // Next has no cell of its own, so it takes the first free one. Wide covers columns 1 and 2,
    // which puts it in column 3 of row 1 although Placed comes before it.
    const auto next = d.add(model::Rectangle{}, "Next", 10, 10, grid);
    const std::string html = layer_code(d.doc, grid, CodeLanguage::Html);
    const struct {
        const char* text;
    } wanted[] = {
        {".grid {\n  position: relative;\n  width: 300px;\n  height: 200px;\n  display: grid;\n"
         "  grid-template-columns: 80px minmax(0, 2fr) auto;\n"
         "  grid-template-rows: minmax(0, 1fr) minmax(0, 1fr);\n  column-gap: 8px;\n  row-gap: 4px;\n"
         "  padding: 10px 10px 10px 10px;\n  overflow: hidden;\n"},
        {".wide {\n  grid-column: 1 / span 2;\n  grid-row: 1;\n  justify-self: center;\n"
         "  align-self: stretch;\n"},
        {".placed {\n  grid-column: 1;\n  grid-row: 2;\n  justify-self: center;\n  align-self: end;\n"},
        {".next {\n  grid-column: 3;\n  grid-row: 1;\n  justify-self: center;\n  align-self: start;\n"},
    };
    for (const auto& w : wanted)
        EXPECT_NE(html.find(w.text), std::string::npos) << w.text << "\n" << html;
    // The page must not fall back to flex for any of its layers.
    EXPECT_EQ(html.find("flex"), std::string::npos) << html;
    // The same layer alone keeps the flex row, and the box-sizing rule for whole pages stays out
    // of it.
    const std::string css = layer_code(d.doc, grid, CodeLanguage::Css);
    EXPECT_NE(css.find("display: flex;\nflex-direction: row;\n"), std::string::npos) << css;
    EXPECT_EQ(css.find("box-sizing"), std::string::npos) << css;
    (void)next;
}

// Page code lays out strokes as the design does: inside as a border, outside or centred as an outline
// that takes no room; the layer's own CSS keeps the border.
TEST(LayerMarkup, StrokesOutsideAsOutlines) {
    // An outline is drawn outside the box. For a centred stroke it moves in by half the weight,
    // which gives -2px for a weight of 4.
    const struct {
        model::StrokeAlign align;
        const char* page;
    } cases[] = {
        {model::StrokeAlign::inside, "  border: 4px solid #000000;\n"},
        {model::StrokeAlign::outside, "  outline: 4px solid #000000;\n"},
        {model::StrokeAlign::center, "  outline: 4px solid #000000;\n  outline-offset: -2px;\n"},
    };
    for (const auto& c : cases) {
        Doc d;
        const auto r = d.add(model::Rectangle{}, "Box", 40, 40);
        // Without a fill, the stroke is the one paint left in the rule.
        d.node(r).fills.clear();
        d.node(r).strokes = {model::paint_solid({0, 0, 0, 1})};
        model::StrokeProps sp;
        sp.weight = 4;
        sp.align = c.align;
        d.node(r).stroke = sp;
        const std::string html = layer_code(d.doc, r, CodeLanguage::Html);
        EXPECT_NE(html.find(c.page), std::string::npos) << html;
        // The single-layer form has no page around it to disturb, so the three alignments give the
        // same border.
        EXPECT_NE(layer_code(d.doc, r, CodeLanguage::Css).find("border: 4px solid #000000;\n"),
                  std::string::npos);
    }
}

// Space-between spreads the free room; where the box hugs its children there is none, and only the gap
// keeps them apart.
TEST(LayerMarkup, SpaceBetweenWritesTheGapWhereTheMainAxisHugs) {
    // gap lists the row gap first and the column gap second, so a vertical box puts its 24px first
    // and a horizontal one second. Fixed and filling boxes can have free room to spread, and there
    // the gap is 0.
    const struct {
        model::LayoutMode mode;
        model::Sizing main;
        const char* gap;
    } cases[] = {
        {model::LayoutMode::vertical, model::Sizing::hug, "  gap: 24px 0px;\n"},
        {model::LayoutMode::vertical, model::Sizing::fixed, "  gap: 0px 0px;\n"},
        {model::LayoutMode::vertical, model::Sizing::fill, "  gap: 0px 0px;\n"},
        {model::LayoutMode::horizontal, model::Sizing::hug, "  gap: 0px 24px;\n"},
        {model::LayoutMode::horizontal, model::Sizing::fixed, "  gap: 0px 0px;\n"},
        {model::LayoutMode::horizontal, model::Sizing::fill, "  gap: 0px 0px;\n"},
    };
    for (const auto& c : cases) {
        Doc d;
        const auto outer = d.add(model::Frame{}, "Outer", 400, 400);
        // The parent needs a layout of its own, since the sizing of the card is a setting it has
        // as a child of one.
        d.node(outer).layout = model::AutoLayout{};
        const auto f = d.add(model::Frame{}, "Card", 100, 84, outer);
        model::AutoLayout l;
        l.mode = c.mode;
        l.gap = 24;
        l.main_align = model::MainAlign::spaceBetween;
        l.padding = {10, 10, 10, 10};
        d.node(f).layout = l;
        // The main axis is vertical in a vertical box and horizontal otherwise; the sizing of the
        // case is put on that axis and the other one stays untouched.
        auto& cl = *d.node(f).child_layout;
        (c.mode == model::LayoutMode::vertical ? cl.sizing_v : cl.sizing_h) = c.main;
        // With two children there is a space between them for the gap to apply to.
        for (int i = 0; i < 2; ++i)
            d.add(model::Rectangle{}, "Box", 20, 20, f);
        const std::string html = layer_code(d.doc, outer, CodeLanguage::Html);
        const auto rule = html.find(".card {");
        ASSERT_NE(rule, std::string::npos) << html;
        // Cuts out the card's own rule, because the outer frame writes a gap as well.
        const std::string card = html.substr(rule, html.find('}', rule) - rule);
        EXPECT_NE(card.find(c.gap), std::string::npos) << int(c.mode) << " " << int(c.main) << "\n" << card;
        EXPECT_NE(card.find("justify-content: space-between;"), std::string::npos) << card;
    }
}

// Dashes stay dashes: dots where each dash is shorter than the weight and caps are round.
TEST(LayerMarkup, DashedStrokesAsDashedBorders) {
    // Each case has the line for the page and the line for the layer alone. With a weight of 1.5,
    // dashes of 1 are shorter than the stroke is wide and turn into dots if the caps are round;
    // with other caps they stay dashes. A pattern of zeros has no length and gives a solid line.
    const struct {
        std::vector<double> dashes;
        model::StrokeCap cap;
        model::StrokeAlign align;
        const char* page;
        const char* own;
    } cases[] = {
        {{6, 6},
         model::StrokeCap::none,
         model::StrokeAlign::inside,
         "  border: 1.5px dashed #000000;\n",
         "border: 1.5px dashed #000000;\n"},
        {{6, 6},
         model::StrokeCap::none,
         model::StrokeAlign::outside,
         "  outline: 1.5px dashed #000000;\n",
         "border: 1.5px dashed #000000;\n"},
        {{1, 3},
         model::StrokeCap::round,
         model::StrokeAlign::inside,
         "  border: 1.5px dotted #000000;\n",
         "border: 1.5px dotted #000000;\n"},
        {{1, 3},
         model::StrokeCap::none,
         model::StrokeAlign::inside,
         "  border: 1.5px dashed #000000;\n",
         "border: 1.5px dashed #000000;\n"},
        {{0, 0},
         model::StrokeCap::none,
         model::StrokeAlign::inside,
         "  border: 1.5px solid #000000;\n",
         "border: 1.5px solid #000000;\n"},
    };
    for (const auto& c : cases) {
        Doc d;
        const auto r = d.add(model::Rectangle{}, "Box", 40, 40);
        d.node(r).fills.clear();
        d.node(r).strokes = {model::paint_solid({0, 0, 0, 1})};
        model::StrokeProps sp;
        sp.weight = 1.5;
        sp.align = c.align;
        sp.dashes = c.dashes;
        // Both ends get the same cap, so the test does not depend on which end is looked at.
        sp.cap_start = sp.cap_end = c.cap;
        d.node(r).stroke = sp;
        const std::string html = layer_code(d.doc, r, CodeLanguage::Html);
        EXPECT_NE(html.find(c.page), std::string::npos) << html;
        const std::string css = layer_code(d.doc, r, CodeLanguage::Css);
        EXPECT_NE(css.find(c.own), std::string::npos) << css;
    }
}

// An arc or a ring is a picture to hand over, never a disc; a whole ellipse stays one.
TEST(LayerCode, EllipseArcsAreHandedOverAsPictures) {
    // One full turn in radians.
    constexpr double kTurn = 6.283185307179586;
    const struct {
        // A second number of 0 counts as a whole ellipse, just like a full turn. A third number
        // above 0 opens a hole, so the last case is a ring in spite of its full turn.
        model::Ellipse kind;
        bool disc;
    } cases[] = {
        {{0, kTurn, 0}, true},        {{0, 0, 0}, true},
        {{0, kTurn * 0.4, 0}, false}, {{1, -kTurn * 0.3, 0.68}, false},
        {{0, kTurn, 0.5}, false},
    };
    for (const auto& c : cases) {
        Doc d;
        const auto f = d.add(model::Frame{}, "Chart", 64, 64);
        const auto e = d.add(c.kind, "Slice", 24, 24, f);
        d.node(e).fills = {model::paint_solid({0.2f, 0.4f, 0.8f, 1})};
        const std::string html = layer_code(d.doc, f, CodeLanguage::Html);
        EXPECT_EQ(html.find("border-radius: 50%") != std::string::npos, c.disc) << html;
        // No root component and no properties: the layer is written from its own content.
        const LayerCodeContext ctx{&d.doc, std::nullopt, nullptr, 0};
        std::string swift, compose;
        swiftui_layer_with_visibility(ctx, e, 0, swift);
        compose_layer_with_visibility(ctx, e, 0, compose);
        // The same decision must come out of the HTML, SwiftUI and Compose writers, or one layer
        // would be a disc in one language and a picture in another.
        EXPECT_EQ(swift.starts_with("Ellipse()"), c.disc) << swift;
        EXPECT_EQ(compose.find("CircleShape") != std::string::npos, c.disc) << compose;
        if (!c.disc) {
            EXPECT_NE(swift.find("export as an image asset"), std::string::npos) << swift;
            // Only the frame is asked for. The slice has to be found inside it, and as a single
            // icon.
            const std::vector<model::NodeId> ids = {f};
            const auto assets = collect_layer_assets(d.doc, ids);
            ASSERT_EQ(assets.size(), 1u);
            EXPECT_EQ(assets[0].kind, AssetKind::icon);
        }
    }
}

// A component named after what the language's prelude or the file's framework gives keeps that name
// usable: Leptos' `fn Some` would hide `Option::Some`.
TEST(ComponentDefinitions, NamesThatShadowNothing) {
    // The check depends on the language: Some is renamed for Leptos but keeps its name in React.
    // The definition and the usage are compared together, because a call must use the name that
    // was defined.
    const struct {
        const char* name;
        CodeLanguage language;
        const char* definition;
        const char* usage;
    } cases[] = {
        {"Some", CodeLanguage::Leptos, "pub fn SomeComponent(", "<SomeComponent />"},
        {"Vec", CodeLanguage::Leptos, "pub fn VecComponent(", "<VecComponent />"},
        {"Show", CodeLanguage::Leptos, "pub fn ShowComponent(", "<ShowComponent />"},
        {"Button", CodeLanguage::Leptos, "pub fn Button(", "<Button />"},
        {"React", CodeLanguage::React, "export function ReactComponent(", "<ReactComponent />"},
        {"Map", CodeLanguage::React, "export function MapComponent(", "<MapComponent />"},
        {"Some", CodeLanguage::React, "export function Some(", "<Some />"},
        {"Int", CodeLanguage::Compose, "fun IntComponent(", "IntComponent()"},
        {"Spacer", CodeLanguage::Compose, "fun SpacerComponent(", "SpacerComponent()"},
    };
    for (const auto& c : cases) {
        Doc d;
        const auto comp = d.add(model::Component{}, c.name, 10, 10);
        // An instance without any changed property, so its usage is just the name.
        const auto inst = *model::add_new_node(d.doc, d.page, model::Instance{comp, {}}, "I", 0, 0, 10, 10);
        const auto m = *component_code_model(d.doc, comp);
        const std::string def = component_definition(d.doc, m, c.language);
        EXPECT_NE(def.find(c.definition), std::string::npos) << c.name << "\n" << def;
        const auto usage = instance_usage(d.doc, inst, c.language, 0, UsageHost{});
        ASSERT_TRUE(usage) << c.name;
        EXPECT_NE(usage->find(c.usage), std::string::npos) << c.name << "\n" << *usage;
    }
}

// Without properties React gets no interface and an empty parameter list. Self is an ordinary name
// there, while Rust reserves it, so Leptos adds the suffix.
TEST(ComponentDefinitions, ReactWithoutPropertiesAndLeptosSelf) {
    Doc d;
    const auto c = d.add(model::Component{}, "Self", 10, 10);
    const auto m = *component_code_model(d.doc, c);
    const std::string react = react_component_definition(d.doc, m);
    EXPECT_TRUE(react.starts_with("import \"./self.css\";\n\nexport function Self() {\n  return (\n"))
        << react;
    // The style rules follow in the same text, after the component's closing brace.
    EXPECT_NE(react.find("\n}\n.self {\n  position: relative;\n"), std::string::npos) << react;
    const std::string leptos = leptos_component_definition(d.doc, m);
    EXPECT_NE(leptos.find("#[component]\npub fn SelfComponent() -> impl IntoView {\n    view! {\n"),
              std::string::npos)
        << leptos;
}

TEST(NativeCode, DepthLimitWeightsColoursAndVisibility) {
    Doc d;
    auto parent = d.page;
    std::vector<model::NodeId> chain;
    // Fourteen nested frames, L0 to L13, one more than the writer goes down.
    for (int i = 0; i < 14; ++i) {
        parent = d.add(model::Frame{}, "L" + std::to_string(i), 10, 10, parent);
        chain.push_back(parent);
    }
    const LayerCodeContext ctx{&d.doc, std::nullopt, nullptr, 0};
    std::string swift;
    swiftui_layer_with_visibility(ctx, chain[0], 0, swift);
    // Levels 0..12 are written; level 13 is one comment line and its children are not visited.
    EXPECT_NE(swift.find(std::string(13 * 4, ' ') + "// L13 \u2026\n"), std::string::npos) << swift;

    const auto t = d.text("Hi");
    model::TextStyle& style = (*std::get<model::Text>(d.node(t).kind)).style;
    // Between and beyond the named weights the result is limited to them: 950 ends at W900, the
    // heaviest.
    style.variations["wght"] = 950;
    // An alpha of 0.5 is 127.5 of 255, which rounds to 128, or 80 in hex at the front of the
    // colour.
    d.node(t).fills = {model::paint_solid({1, 0, 0, 0.5f})};
    std::string compose;
    compose_layer_with_visibility(ctx, t, 0, compose);
    EXPECT_NE(compose.find("fontWeight = FontWeight.W900,\n"), std::string::npos) << compose;
    EXPECT_NE(compose.find("color = Color(0x80FF0000),\n"), std::string::npos) << compose;

    std::vector<CodeProp> props(1);
    // name is what a layer's binding refers to, and param is what the generated code calls it.
    props[0].name = "Show";
    props[0].param = "show";
    const auto box = d.add(model::Rectangle{}, "Box", 5, 5);
    d.node(box).prop_refs->emplace("visible", "Show");
    // The context stores a pointer to the list, so props has to outlive both calls.
    const LayerCodeContext bound{&d.doc, std::nullopt, &props, 0};
    std::string s2, c2;
    swiftui_layer_with_visibility(bound, box, 0, s2);
    compose_layer_with_visibility(bound, box, 0, c2);
    // The condition takes one level of indent, so the layer inside moves by four spaces.
    EXPECT_TRUE(s2.starts_with("if show {\n    RoundedRectangle(")) << s2;
    EXPECT_TRUE(c2.starts_with("if (show) {\n    Box(")) << c2;
}

// Every kind of property on a component without layers; the variant's default names no option, and
// "Body" is a reserved parameter word.
struct AllKinds {
    Doc d;
    model::NodeId tag = 0;
    AllKinds() {
        model::Component def;
        // The default "xl" is not among the options. React and Leptos deal with that in different
        // ways, as the two tests below show.
        def.props.emplace("type", model::PropVariant{{"sm", "lg"}, "xl"});
        def.props.emplace("Label", model::PropText{"Hi"});
        def.props.emplace("On", model::PropBoolean{true});
        // Neither the swap nor the slot has a default, so the generated code has to supply an
        // empty one or leave the parameter optional.
        def.props.emplace("Icon", model::PropInstanceSwap{});
        def.props.emplace("Body", model::PropSlot{});
        tag = d.add(def, "Tag", 40, 20);
    }
};

// Parameters come in the order of the property names, with capitals before small letters, so
// "type" is last although it was added first. The default "xl" is written as it stands, outside
// the listed options. The slot stays optional without a default.
TEST(ComponentDefinitions, ReactWhole) {
    AllKinds k;
    const auto m = *component_code_model(k.d.doc, k.tag);
    EXPECT_EQ(react_component_definition(k.d.doc, m),
              "import \"./tag.css\";\n"
              "\n"
              "export interface TagProps {\n"
              "  bodyValue?: React.ReactNode;\n"
              "  icon?: React.ReactNode;\n"
              "  label?: string;\n"
              "  on?: boolean;\n"
              "  type?: \"sm\" | \"lg\";\n"
              "}\n"
              "\n"
              "export function Tag({\n"
              "  bodyValue,\n"
              "  icon = null,\n"
              "  label = \"Hi\",\n"
              "  on = true,\n"
              "  type = \"xl\",\n"
              "}: TagProps) {\n"
              "  return (\n"
              "    <div className=\"tag\" data-type={type}>\n"
              "    </div>\n"
              "  );\n"
              "}\n"
              "\n"
              "/* tag.css */\n"
              ".tag, .tag *, .tag *::before, .tag *::after {\n"
              "  box-sizing: border-box;\n"
              "}\n"
              "p.tag, .tag p {\n"
              "  margin: 0;\n"
              "}\n"
              ".tag {\n"
              "  position: relative;\n"
              "  width: 40px;\n"
              "  height: 20px;\n"
              "  background: #FFFFFF;\n"
              "}\n");
}

// "xl" names no case of the enumeration, so the first case is marked as the default and the
// parameter is merely optional. The type_ underscore avoids the Rust keyword, while the attribute
// keeps the plain data-type.
TEST(ComponentDefinitions, LeptosWhole) {
    AllKinds k;
    const auto m = *component_code_model(k.d.doc, k.tag);
    EXPECT_EQ(leptos_component_definition(k.d.doc, m),
              "use leptos::prelude::*;\n"
              "\n"
              "#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]\n"
              "pub enum TagType {\n"
              "    #[default]\n"
              "    Sm,\n"
              "    Lg,\n"
              "}\n"
              "\n"
              "impl TagType {\n"
              "    /// The variant's name, as its `data-*` attribute.\n"
              "    pub fn as_str(self) -> &'static str {\n"
              "        match self {\n"
              "            Self::Sm => \"sm\",\n"
              "            Self::Lg => \"lg\",\n"
              "        }\n"
              "    }\n"
              "}\n"
              "\n"
              "#[component]\n"
              "pub fn Tag(\n"
              "    #[prop(optional, into)] body_value: Option<ViewFn>,\n"
              "    #[prop(into, default = (|| ()).into())] icon: ViewFn,\n"
              "    #[prop(into, default = \"Hi\".to_string())] label: String,\n"
              "    #[prop(default = true)] on: bool,\n"
              "    #[prop(optional)] type_: TagType,\n"
              ") -> impl IntoView {\n"
              "    view! {\n"
              "        <div class=\"tag\" data-type={type_.as_str()}>\n"
              "        </div>\n"
              "    }\n"
              "}\n"
              "\n"
              "/* tag.css */\n"
              ".tag, .tag *, .tag *::before, .tag *::after {\n"
              "  box-sizing: border-box;\n"
              "}\n"
              "p.tag, .tag p {\n"
              "  margin: 0;\n"
              "}\n"
              ".tag {\n"
              "  position: relative;\n"
              "  width: 40px;\n"
              "  height: 20px;\n"
              "  background: #FFFFFF;\n"
              "}\n");
}

// A component with a text, a boolean and a variant property, its label bound to the text and its icon's
// visibility to the boolean: the whole SwiftUI and Compose definitions.
struct NativeButton {
    Doc d;
    model::NodeId button = 0;
    NativeButton() {
        // The properties come first, since the label and the icon below are bound to them by name.
        model::Component def;
        def.props.emplace("Label", model::PropText{"OK"});
        def.props.emplace("Show icon", model::PropBoolean{true});
        def.props.emplace("Size", model::PropVariant{{"Small", "Large"}, "Small"});
        button = d.add(def, "Button", 120, 32);
        model::AutoLayout row;
        row.mode = model::LayoutMode::horizontal;
        row.gap = 8;
        // Top and bottom are 4 and the sides 12, so a mix-up of the two axes would show in the
        // expected padding.
        row.padding = {4, 12, 4, 12};
        d.node(button).layout = row;
        d.node(button).corners.radii = {6, 6, 6, 6};
        d.node(button).fills = {model::paint_solid({0, 0, 1, 1})};
        // Strokes are removed so that no border modifier gets into the expected text.
        d.node(button).strokes.clear();
        const auto label = d.text("OK", button);
        auto& style = (*std::get<model::Text>(d.node(label).kind)).style;
        style.font_family = "Inter";
        style.font_style = "Medium";
        style.font_size = 14;
        d.node(label).fills = {model::paint_solid({1, 1, 1, 1})};
        d.node(label).prop_refs->emplace("characters", "Label");
        const auto icon = d.add(model::Ellipse{}, "Icon", 16, 16, button);
        model::Paint red = model::paint_solid({1, 0, 0, 1});
        // The opacity of the paint is multiplied into its colour: alpha 1 times 0.5 gives 0.5 in
        // SwiftUI and 80 in the Compose colour.
        red.opacity = 0.5f;
        d.node(icon).fills = {red};
        d.node(icon).prop_refs->emplace("visible", "Show icon");
    }
};

// The order of the modifiers counts, because each one wraps the result before it: padding, then
// the frame, then the background that fills the frame, then the clip to its corners. The
// enumeration sits inside the struct, so it can be called plain Size.
TEST(ComponentDefinitions, SwiftUIWhole) {
    NativeButton b;
    const auto m = *component_code_model(b.d.doc, b.button);
    EXPECT_EQ(component_definition(b.d.doc, m, CodeLanguage::SwiftUI),
              "struct Button: View {\n"
              "    enum Size: String, CaseIterable {\n"
              "        case small = \"Small\"\n"
              "        case large = \"Large\"\n"
              "    }\n"
              "    var label: String = \"OK\"\n"
              "    var showIcon: Bool = true\n"
              "    var size: Size = .small\n"
              "\n"
              "    var body: some View {\n"
              "        HStack(alignment: .center, spacing: 8) {\n"
              "            Text(label)\n"
              "                .font(.custom(\"Inter\", size: 14).weight(.medium))\n"
              "                .foregroundColor(Color(red: 1, green: 1, blue: 1, opacity: 1))\n"
              "            if showIcon {\n"
              "                Ellipse()\n"
              "                    .fill(Color(red: 1, green: 0, blue: 0, opacity: 0.5))\n"
              "                    .frame(width: 16, height: 16)\n"
              "            }\n"
              "        }\n"
              "            .padding(EdgeInsets(top: 4, leading: 12, bottom: 4, trailing: 12))\n"
              "            .frame(width: 120, height: 32, alignment: .topLeading)\n"
              "            .background(Color(red: 0, green: 0, blue: 1, opacity: 1))\n"
              "            .clipShape(RoundedRectangle(cornerRadius: 6))\n"
              "    }\n"
              "}\n");
}

// Compose applies modifiers from the outside in, so the padding comes after the background and
// lies inside it. The enumeration is at the top level of the file and takes the component's name
// in front to stay unique.
TEST(ComponentDefinitions, ComposeWhole) {
    NativeButton b;
    const auto m = *component_code_model(b.d.doc, b.button);
    EXPECT_EQ(
        component_definition(b.d.doc, m, CodeLanguage::Compose),
        "enum class ButtonSize { Small, Large }\n"
        "\n"
        "@Composable\n"
        "fun Button(\n"
        "    label: String = \"OK\",\n"
        "    showIcon: Boolean = true,\n"
        "    size: ButtonSize = ButtonSize.Small,\n"
        ") {\n"
        "    Row(\n"
        "        modifier = Modifier.size(120.dp, 32.dp).background(Color(0xFF0000FF), "
        "RoundedCornerShape(6.dp)).padding(start = 12.dp, top = 4.dp, end = 12.dp, bottom = 4.dp),\n"
        "        horizontalArrangement = Arrangement.spacedBy(8.dp),\n"
        "        verticalAlignment = Alignment.CenterVertically,\n"
        "    ) {\n"
        "        Text(\n"
        "            text = label,\n"
        "            fontSize = 14.sp,\n"
        "            fontWeight = FontWeight.W500,\n"
        "            color = Color(0xFFFFFFFF),\n"
        "        )\n"
        "        if (showIcon) {\n"
        "            Box(modifier = Modifier.size(16.dp, 16.dp).background(Color(0x80FF0000), CircleShape))\n"
        "        }\n"
        "    }\n"
        "}\n");
}

TEST(InstanceUsage, DefaultsAndChangedValues) {
    Doc d;
    model::Component def;
    def.props.emplace("Disabled", model::PropBoolean{false});
    def.props.emplace("Label", model::PropText{"OK"});
    const auto button = d.add(def, "Button", 80, 30);
    model::Instance inst;
    inst.component = button;
    const auto i = d.add(inst, "Button", 80, 30);
    // Values equal to the component's defaults are left out, so an unchanged instance has no
    // arguments.
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::React, 0), "<Button />\n");
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::SwiftUI, 0), "Button()\n");
    // A component is not an instance and has no usage.
    EXPECT_FALSE(instance_usage(d.doc, button, CodeLanguage::React, 0));
    // A reference into the instance, so the changes below act on the layer itself.
    auto& props = std::get<model::Instance>(d.node(i).kind).props;
    props["Disabled"] = model::PropValue(Json(true));
    props["Label"] = model::PropValue(Json("Save"));
    // A depth of 1 indents by two spaces in React. Arguments follow the order of the property
    // names.
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::React, 1),
              "  <Button disabled={true} label=\"Save\" />\n");
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::SwiftUI, 0),
              "Button(disabled: true, label: \"Save\")\n");
    // A line break cannot stand in a plain attribute here, so Leptos gets the value as an escaped
    // literal in braces.
    props["Label"] = model::PropValue(Json("a\nb"));
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::Leptos, 0),
              "<Button disabled={true} label={\"a\\nb\"} />\n");
}

TEST(InstanceUsage, SwapIdsAndSlotContents) {
    Doc d;
    const auto icon = d.add(model::Component{}, "Icon", 16, 16);
    model::Component def;
    // The default target of the swap. The instance below names the same component as text, which
    // must still count as unchanged.
    def.props.emplace("Icon", model::PropInstanceSwap{icon, {}});
    def.props.emplace("Content", model::PropSlot{});
    const auto button = d.add(def, "Button", 80, 30);
    const auto main_slot = d.add(model::Frame{}, "Slot", 80, 30, button);
    d.node(main_slot).prop_refs->emplace("slot", "Content");
    model::Instance inst;
    inst.component = button;
    // The same component as the default, named by its id text.
    inst.props.emplace("Icon", model::PropValue(Json(std::to_string(icon))));
    const auto i = d.add(inst, "Button", 80, 30);
    const auto slot = d.add(model::Frame{}, "Slot", 80, 30, i);
    // source ties the frame in the instance to the slot of the component. That is how its children
    // are recognised as the content passed in.
    d.node(slot).source = main_slot;
    // More than the limit of 200 children, all of which are visible.
    for (int k = 0; k < 250; ++k)
        d.add(model::Rectangle{}, "R", 1, 1, slot);
    const std::string react = *instance_usage(d.doc, i, CodeLanguage::React, 0);
    EXPECT_TRUE(react.starts_with("<Button content={(\n  <>\n    <div className=\"r\">\n")) << react;
    EXPECT_TRUE(react.ends_with("    </div>\n  </>\n)} />\n")) << react;
    std::size_t written = 0;
    // The search text has no closing quote, so the numbered classes such as r-2 are counted too.
    for (std::size_t p = 0; (p = react.find("<div className=\"r", p)) != std::string::npos; ++p)
        ++written;
    EXPECT_EQ(written, 200u);
    // SwiftUI wraps the children in a Group and erases its type, because the parameter takes a
    // single AnyView.
    const std::string swift = *instance_usage(d.doc, i, CodeLanguage::SwiftUI, 0);
    EXPECT_TRUE(swift.starts_with("Button(content: AnyView(Group {\n        RoundedRectangle(")) << swift;
    EXPECT_TRUE(swift.ends_with("\n    }))\n")) << swift;
    // Without its slot layer the instance passes no content.
    ASSERT_TRUE(model::delete_node(d.doc, slot));
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::React, 0), "<Button />\n");
    // The indent is four spaces per level in Compose, against two in React.
    EXPECT_EQ(instance_usage(d.doc, i, CodeLanguage::Compose, 1), "    Button()\n");
}

// A frame without auto layout stacks its children and moves each to its position. SwiftUI does so
// with an offset modifier on the shape, Compose with a box around it.
TEST(NativeCode, ZStackOffsetsAndShapes) {
    Doc d;
    const auto f = d.add(model::Frame{}, "F", 100, 100);
    // Without a fill, the frame itself writes no background.
    d.node(f).fills.clear();
    const auto a = d.add(model::Rectangle{}, "A", 5, 5, f, 10, 20);
    const auto b = d.add(model::Rectangle{}, "B", 5, 5, f, 30, 40);
    d.node(a).fills = d.node(b).fills = {model::paint_solid({0, 0, 0, 1})};
    // The corners are not equal, so the largest radius, 12, stands for all four in both languages.
    d.node(b).corners.radii = {12, 0, 0, 0};
    const LayerCodeContext ctx{&d.doc, std::nullopt, nullptr, 0};
    std::string swift, compose;
    swiftui_layer_with_visibility(ctx, f, 0, swift);
    compose_layer_with_visibility(ctx, f, 0, compose);
    EXPECT_EQ(swift,
              "ZStack(alignment: .topLeading) {\n"
              "    RoundedRectangle(cornerRadius: 0)\n"
              "        .fill(Color(red: 0, green: 0, blue: 0, opacity: 1))\n"
              "        .frame(width: 5, height: 5)\n"
              "        .offset(x: 10, y: 20)\n"
              "    RoundedRectangle(cornerRadius: 12)\n"
              "        .fill(Color(red: 0, green: 0, blue: 0, opacity: 1))\n"
              "        .frame(width: 5, height: 5)\n"
              "        .offset(x: 30, y: 40)\n"
              "}\n"
              "    .frame(width: 100, height: 100, alignment: .topLeading)\n");
    // A radius of 0 becomes RectangleShape instead of a rounded shape with no rounding.
    EXPECT_EQ(
        compose,
        "Box(modifier = Modifier.size(100.dp, 100.dp)) {\n"
        "    Box(modifier = Modifier.offset(10.dp, 20.dp)) {\n"
        "        Box(modifier = Modifier.size(5.dp, 5.dp).background(Color(0xFF000000), RectangleShape))\n"
        "    }\n"
        "    Box(modifier = Modifier.offset(30.dp, 40.dp)) {\n"
        "        Box(modifier = Modifier.size(5.dp, 5.dp).background(Color(0xFF000000), "
        "RoundedCornerShape(12.dp)))\n"
        "    }\n"
        "}\n");
}

TEST(NativeCode, TextWeights) {
    struct Case {
        std::optional<double> axis;
        const char* style;
        const char* swift;
        const char* compose;
    };
    // Axis values go to the nearest named weight: 420 to 400, 640 to 600, and 50 up to 100, the
    // lightest. NaN is not a usable axis value, so the style name decides there.
    const Case cases[] = {{420, "Bold", ".regular", "W400"},  // the axis wins over the style name
                          {std::nullopt, "Bold", ".bold", "W700"},
                          {50, "Regular", ".thin", "W100"},
                          {640, "Regular", ".semibold", "W600"},
                          {std::numeric_limits<double>::quiet_NaN(), "Light", ".light", "W300"}};
    for (const Case& c : cases) {
        Doc d;
        const auto t = d.text("$x");
        model::TextStyle& style = (*std::get<model::Text>(d.node(t).kind)).style;
        style.font_style = c.style;
        // Set only when the case has a value. A missing axis leaves the choice to the style name.
        if (c.axis) style.variations["wght"] = *c.axis;
        const LayerCodeContext ctx{&d.doc, std::nullopt, nullptr, 0};
        std::string swift, compose;
        swiftui_layer_with_visibility(ctx, t, 0, swift);
        compose_layer_with_visibility(ctx, t, 0, compose);
        EXPECT_NE(swift.find(std::string(").weight(") + c.swift + "))\n"), std::string::npos) << swift;
        EXPECT_NE(compose.find(std::string("fontWeight = FontWeight.") + c.compose + ",\n"),
                  std::string::npos)
            << compose;
        // Kotlin strings are templates: the dollar is escaped there only.
        EXPECT_TRUE(swift.starts_with("Text(\"$x\")\n")) << swift;
        EXPECT_NE(compose.find("text = \"\\$x\",\n"), std::string::npos) << compose;
    }
}

// Instances inside a component: one bound to an instance-swap property, one placed absolutely and one
// laid out in a row, in every writer.
TEST(InstanceUsage, InsideLayerTrees) {
    Doc d;
    const auto icon = d.add(model::Component{}, "Icon", 16, 16);
    const auto button = d.add(model::Component{}, "Button", 40, 20);
    model::Component def;
    def.props.emplace("Icon", model::PropInstanceSwap{icon, {}});
    const auto card = d.add(def, "Card", 200, 100);
    model::Instance of_icon;
    of_icon.component = icon;
    // Binding the main component lets the caller choose what is shown, so the writers put the
    // property there instead of the usage of Icon.
    d.node(d.add(of_icon, "Icon", 16, 16, card, 3, 4)).prop_refs->emplace("mainComponent", "Icon");
    model::Instance of_button;
    of_button.component = button;
    d.add(of_button, "Button", 40, 20, card);
    const auto row = d.add(model::Frame{}, "Row", 100, 20, card, 0, 50);
    // With a layout the row places its children, so the button inside needs neither a position nor
    // a wrapper.
    d.node(row).layout = model::AutoLayout{};
    d.add(of_button, "Button", 40, 20, row);
    const auto m = *component_code_model(d.doc, card);

    const auto react = component_markup_and_styles(d.doc, m, CodeLanguage::React);
    EXPECT_EQ(react.markup,
              "    <div className=\"card\">\n"
              "      <div className=\"icon\">\n"
              "        {icon}\n"
              "      </div>\n"
              "      <div className=\"button\">\n"
              "        <Button />\n"
              "      </div>\n"
              "      <div className=\"row\">\n"
              "        <Button />\n"
              "      </div>\n"
              "    </div>\n");
    // The wrappers carry the position; the laid-out instance has no rule of its own.
    EXPECT_NE(react.css.find(".icon {\n  position: absolute;\n  left: 3px;\n  top: 4px;\n}\n"),
              std::string::npos)
        << react.css;
    EXPECT_EQ(react.css.find(".button-2"), std::string::npos) << react.css;
    // In Leptos the swapped view is a function and has to be run to give its content.
    EXPECT_NE(
        component_markup_and_styles(d.doc, m, CodeLanguage::Leptos).markup.find("            {icon.run()}\n"),
        std::string::npos);

    // In SwiftUI the property is a view value and is written without parentheses, whereas Compose
    // receives a composable function and calls it.
    const std::string swift = component_definition(d.doc, m, CodeLanguage::SwiftUI);
    EXPECT_NE(swift.find("            icon\n                .offset(x: 3, y: 4)\n"
                         "            Button()\n                .offset(x: 0, y: 0)\n"),
              std::string::npos)
        << swift;
    const std::string compose = component_definition(d.doc, m, CodeLanguage::Compose);
    EXPECT_NE(compose.find(
                  "        Box(modifier = Modifier.offset(3.dp, 4.dp)) {\n            icon()\n        }\n"
                  "        Box(modifier = Modifier.offset(0.dp, 0.dp)) {\n            Button()\n        }\n"),
              std::string::npos)
        << compose;
}

// A chain far deeper than the depth limit: every writer stops at the limit instead of walking it, so
// the call stack stays small.
TEST(CodeDepth, DeepChainsStayWithinTheStack) {
    Doc d;
    auto parent = d.page;
    model::NodeId top = 0;
    for (int i = 0; i < 20000; ++i) {
        parent = d.add(model::Frame{}, "F", 10, 10, parent);
        // Keeps the outermost frame, the one the writers start from.
        if (i == 0) top = parent;
    }
    for (CodeLanguage lang : {CodeLanguage::Css, CodeLanguage::Html, CodeLanguage::React,
                              CodeLanguage::Leptos, CodeLanguage::SwiftUI, CodeLanguage::Compose}) {
        const std::string code = layer_code(d.doc, top, lang);
        // The size limit shows that the walk stopped early: 20,000 frames could not fit into fewer
        // than 20,000 bytes.
        EXPECT_LT(code.size(), 20000u) << code_language_id(lang);
    }
}

// Instances nested through their slots: usage, slot contents and the instances inside them call each
// other, and the depth limit ends the chain in every writer.
TEST(CodeDepth, NestedInstanceSlotsStayWithinTheStack) {
    Doc d;
    model::Component def;
    def.props.emplace("Content", model::PropSlot{});
    const auto box = d.add(def, "Box", 10, 10);
    const auto main_slot = d.add(model::Frame{}, "Slot", 10, 10, box);
    d.node(main_slot).prop_refs->emplace("slot", "Content");
    model::Instance inst;
    inst.component = box;
    auto parent = d.page;
    model::NodeId top = 0;
    // Each pass puts an instance into the current parent and a slot frame into that instance. The
    // slot becomes the next parent, so usage and slot contents alternate all the way down.
    for (int i = 0; i < 5000; ++i) {
        const auto instance = d.add(inst, "Box", 10, 10, parent);
        if (i == 0) top = instance;
        parent = d.add(model::Frame{}, "Slot", 10, 10, instance);
        // Without this link the frame would not count as slot content, and the writers would not
        // go down the chain.
        d.node(parent).source = main_slot;
    }
    for (CodeLanguage lang :
         {CodeLanguage::React, CodeLanguage::Leptos, CodeLanguage::SwiftUI, CodeLanguage::Compose}) {
        const std::string code = layer_code(d.doc, top, lang);
        EXPECT_LT(code.size(), 20000u) << code_language_id(lang);
        // The layer's name with an ellipsis is the mark left where the limit cut the chain.
        EXPECT_NE(code.find("Box \u2026"), std::string::npos) << code;
    }
}

TEST(PxToRem, ConvertsOnlyLengthsOutsideLiteralsAndComments) {
    // 32 divided by 16 is exactly 2. The next two lines round to two decimals: 0.03125 to 0.03 and
    // 0.0625 to 0.06, with the colour left alone.
    EXPECT_EQ(code_px_to_rem("width: 32px;\n", 16), "width: 2rem;\n");
    EXPECT_EQ(code_px_to_rem("width: 0.5px;\n", 16), "width: 0.03rem;\n");
    EXPECT_EQ(code_px_to_rem("border: 1px solid #FF0000;\n", 16), "border: 0.06rem solid #FF0000;\n");
    // Lengths in a string or a comment are kept, also when the comment runs over a line break, and
    // conversion resumes after it.
    EXPECT_EQ(code_px_to_rem("a: \"24px\"; /* 24px\n 8px */ 16px\n", 16),
              "a: \"24px\"; /* 24px\n 8px */ 1rem\n");
    // On a line of markup even the 8px outside the attribute is text to show, so the line is left
    // as it is.
    EXPECT_EQ(code_px_to_rem("  <div style=\"24px\"> 8px\n", 16), "  <div style=\"24px\"> 8px\n");
    // A length followed by a hyphen reads as part of a name and is kept. The rest is a length of
    // its own: -2 divided by 16 is -0.125, rounded away from zero to -0.13.
    EXPECT_EQ(px_to_rem_text("1px-2px", 16), "1px-0.13rem");
    // A letter right before the number or right after px means this is no length.
    EXPECT_EQ(px_to_rem_text("a1px 16pxa", 16), "a1px 16pxa");
}

TEST(CodeCap, CutsAtTheLastWholeLine) {
    // The first 7 of the 9 bytes end inside "ef", so the cut goes back to the line break after
    // "cd". The mark itself comes on top of the limit.
    EXPECT_EQ(cap_layer_code("ab\ncd\nef\n", CodeLanguage::Css, 7), "ab\ncd\n/* \u2026 (cut at 16 MB) */\n");
    // Six bytes fit into seven, so nothing is cut and no mark is added.
    EXPECT_EQ(cap_layer_code("ab\ncd\n", CodeLanguage::React, 7), "ab\ncd\n");
    // There is no line break within the first 4 bytes, so no whole line can be kept and the mark
    // stands alone, as a comment in the form of the language.
    EXPECT_EQ(cap_layer_code("abcdefgh", CodeLanguage::SwiftUI, 4), "// \u2026 (cut at 16 MB)\n");
}

}  // namespace
}  // namespace brendosta::engine
