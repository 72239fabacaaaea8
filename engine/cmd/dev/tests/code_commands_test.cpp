// inspect.code and inspect.componentCode through the command table.

#include <numbers>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Each row breaks one parameter and pins the exact message. The row with unit "REM" and size 0
// complains about the size, which shows that the unit is matched without regard to case. 1001 sits
// just above the upper limit and 0 just below the valid range.
TEST(InspectCode, ParameterErrorsInOrder) {
    DocBuilder b;
    const NodeId r = b.rect("Box", 0, 0, 32, 10);
    Session s = b.session();
    // Nothing is selected in this session and no id is passed, so the request fails for want of a
    // layer.
    expect_error(s, "inspect.code", Json::object(), "invalid parameters for `inspect.code`: select a layer");
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {{{"id", r}, {"language", "cobol"}}, "language: css|html|react|leptos|swiftui|compose"},
        {{{"id", r}, {"unit", "em"}}, "unit: px|rem"},
        {{{"id", r}, {"unit", "rem"}, {"rootFontSize", 1001}},
         "rootFontSize: a positive number of pixels (up to 1000)"},
        {{{"id", r}, {"unit", "REM"}, {"rootFontSize", 0}},
         "rootFontSize: a positive number of pixels (up to 1000)"},
        {{{"id", 99999}}, "no such layer"},
    };
    for (const auto& c : cases)
        expect_error(s, "inspect.code", c.params,
                     std::string("invalid parameters for `inspect.code`: ") + c.message);
}

// Covers unit conversion, the spelling of language names and how an awkward layer name ends up in
// a comment and in a class name.
TEST(InspectCode, CssInRemAndLanguages) {
    DocBuilder b;
    // The name contains a comment terminator, which would end the CSS comment early if it were
    // copied as it is.
    const NodeId r = b.rect("a */ b", 0, 0, 32, 10);
    // Without fills the CSS comes down to the size, so the whole text can be compared.
    b.node(r).fills.clear();
    Session s = b.session();
    // A root size that isn't a number is no error here, and the result matches a root of 16: 32 /
    // 16 is 2rem, and 10 / 16 is 0.625, printed as 0.63rem.
    Json out = run(s, "inspect.code", {{"id", r}, {"unit", "rem"}, {"rootFontSize", "abc"}});
    EXPECT_EQ(out["code"], "/* a * / b */\nwidth: 2rem;\nheight: 0.63rem;\n");
    EXPECT_EQ(out["language"], "css");
    EXPECT_EQ(out["connected"], false);
    const Json swift_px = run(s, "inspect.code", {{"id", r}, {"language", "SwiftUI"}});
    const Json swift_rem = run(s, "inspect.code", {{"id", r}, {"language", "swiftui"}, {"unit", "rem"}});
    // The rem unit makes no difference to SwiftUI code. The mixed-case language name is accepted
    // and reported back in lower case.
    EXPECT_EQ(swift_px["code"], swift_rem["code"]);
    EXPECT_EQ(swift_px["language"], "swiftui");
    // The same layer name becomes the class a-b, with the characters that don't fit a class name
    // gone.
    const Json html = run(s, "inspect.code", {{"id", r}, {"language", "html"}});
    EXPECT_TRUE(html["code"].get<std::string>().starts_with(
        "<div class=\"a-b\">\n</div>\n\n<style>\n.a-b, .a-b *, .a-b *::before, .a-b *::after {\n  "
        "box-sizing: border-box;\n}\np.a-b, .a-b p {\n  margin: 0;\n}\n.a-b {\n"))
        << html["code"];
}

// A rotated layer inside a frame gets its rotation once in its rule, in every markup language.
TEST(InspectCode, ARotatedLayerIsRotatedOnce) {
    DocBuilder b;
    const NodeId frame = b.frame("F", 0, 0, 200, 200);
    const NodeId r = b.add(model::Rectangle{}, "Box", 0, 0, 40, 20, frame);
    // Replaces the whole transform with a turn of 30 degrees; the layer sits at 0, 0, so no offset
    // is lost.
    b.node(r).transform = geom::Affine::rotate(std::numbers::pi / 6);
    Session s = b.session();
    // Counts occurrences by searching again from one character past each hit, until find returns
    // npos.
    auto count = [](const std::string& text, std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // The frame is inspected, not the box, so the rotation has to come from the rule of a child.
    for (const char* language : {"html", "react", "leptos"}) {
        const std::string code = run(s, "inspect.code", {{"id", frame}, {"language", language}})["code"];
        EXPECT_EQ(count(code, "transform: rotate("), 1u) << language << "\n" << code;
        EXPECT_EQ(count(code, "transform-origin:"), 1u) << language << "\n" << code;
    }
}

// Asks about the same two-variant component through its set and through an instance, after
// checking the refusals.
TEST(InspectComponentCode, ComponentsSetsAndInstances) {
    DocBuilder b;
    const NodeId frame = b.frame("F", 0, 0, 10, 10);
    const NodeId set = b.add(model::ComponentSet{}, "Button", 0, 0, 200, 100);
    const NodeId v1 = b.add(model::Component{}, "Size=Small", 0, 0, 50, 50, set);
    b.add(model::Component{}, "Size=Large", 60, 0, 50, 50, set);
    model::Instance inst;
    inst.component = v1;
    const NodeId i = b.add(inst, "Button", 0, 200, 50, 50);
    Session s = b.session();
    expect_error(s, "inspect.componentCode", {{"language", "css"}},
                 "invalid parameters for `inspect.componentCode`: select a component or instance");
    // CSS is a valid language for inspect.code but not here, since a component definition needs a
    // component language.
    expect_error(s, "inspect.componentCode", {{"id", set}, {"language", "css"}},
                 "invalid parameters for `inspect.componentCode`: language: react|leptos|swiftui|compose");
    expect_error(s, "inspect.componentCode", {{"id", frame}},
                 "invalid parameters for `inspect.componentCode`: not a component, set or instance");

    const Json of_set = run(s, "inspect.componentCode", {{"id", set}, {"language", "TSX"}});
    // Given a set, the answer names its first variant as the component and reports the set
    // separately.
    EXPECT_EQ(of_set["component"], v1);
    EXPECT_EQ(of_set["set"], set);
    EXPECT_EQ(of_set["name"], "Button");
    // A set has no chosen values, so there is neither a usage line nor a value on its properties.
    EXPECT_FALSE(of_set.contains("usage"));
    EXPECT_FALSE(of_set["properties"][0].contains("value"));
    EXPECT_TRUE(of_set["connected"].is_null());

    const Json of_instance = run(s, "inspect.componentCode", {{"id", i}, {"language", "compose"}});
    // The instance shows Small, which is also the default in the definition below, and the call
    // carries no argument.
    EXPECT_EQ(of_instance["usage"], "Button()\n");
    EXPECT_EQ(of_instance["properties"][0]["value"], "Small");
    EXPECT_TRUE(of_instance["definition"].get<std::string>().starts_with(
        "enum class ButtonSize { Small, Large }\n\n@Composable\nfun Button(\n    size: ButtonSize = "
        "ButtonSize.Small,\n"))
        << of_instance["definition"];
}

}  // namespace
}  // namespace brendosta::engine::testing
