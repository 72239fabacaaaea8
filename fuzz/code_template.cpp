// Code-connect templates from any text: parsing ends, the pieces give back the template exactly (literal
// text as it is, placeholders and conditionals as their braces and raw text), evaluation never fails and
// ends every line with a line feed, and the link check ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/unicode.h"
#include "engine/dev/code_templates.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

engine::CodeProp prop(std::string name, engine::CodePropKind kind, json::Json value) {
    engine::CodeProp p;
    // The name is copied here before the next line moves it away; with the two lines swapped,
    // `param` would be filled from a moved-from string.
    p.param = name;
    p.name = std::move(name);
    p.kind = kind;
    p.default_ = std::move(value);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text is parsed once and then rendered and validated for four languages, so longer inputs
    // are skipped to keep a run short.
    if (size > 20000) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Built on the first run and shared by the later ones; it is const, so no input can leave a
    // change behind for the next.
    static const model::Document doc = model::new_document("D");
    engine::ComponentCodeModel model;
    model.type_name = "Button";
    // The quote inside this default gives the renderer a text value that cannot go into a quoted
    // literal unchanged.
    model.props = {prop("size", engine::CodePropKind::text, "a\"b"),
                   prop("on", engine::CodePropKind::boolean, true),
                   prop("kind", engine::CodePropKind::variant, "Primary"),
                   prop("icon", engine::CodePropKind::instanceSwap, "1:2")};
    // Index 2 is the `kind` property in the list above, so the two must move together; its
    // default, "Primary", is one of these options.
    model.props[2].options = {"Primary", "Secondary"};
    engine::InstanceValues values;
    // Each property gets its own default as its value, stored under its name.
    for (const engine::CodeProp& p : model.props)
        values.emplace_back(p.name, p.default_);

    if (auto pieces = engine::parse_code_template(text)) {
        // Rebuilds the template piece by piece: a literal "a" followed by a placeholder whose raw
        // text is "size" gives "a{size}", which must equal the input byte for byte.
        std::string back;
        for (const engine::TemplatePiece& piece : *pieces) {
            if (const auto* l = std::get_if<engine::TemplateLiteral>(&piece)) {
                FUZZ_CHECK(!l->text.empty(), "no empty literal");
                back += l->text;
            } else if (const auto* h = std::get_if<engine::TemplatePlaceholder>(&piece)) {
                FUZZ_CHECK(engine::is_template_property_name(h->name),
                           "placeholder names are property names");
                // The raw text is put back, not the parsed name, because the comparison below
                // needs the exact spelling between the braces.
                back += "{" + h->raw + "}";
            } else {
                // `std::get` throws for any other alternative, so a new kind of piece needs its
                // own branch before this one.
                const auto& c = std::get<engine::TemplateConditional>(piece);
                FUZZ_CHECK(engine::is_template_property_name(c.name), "conditional names are property names");
                back += "{" + c.raw + "}";
            }
        }
        FUZZ_CHECK(back == text, "the pieces give back the template");
    } else {
        // Tied to the wording of the parser's message: changing how that error begins means
        // changing this check too.
        FUZZ_CHECK(pieces.error().starts_with("write {"), "the one parse error");
    }
    // Runs whether or not the template parsed, so rendering and link validation must also cope
    // with text the parser refuses.
    for (engine::CodeLanguage language : {engine::CodeLanguage::React, engine::CodeLanguage::Leptos,
                                          engine::CodeLanguage::SwiftUI, engine::CodeLanguage::Compose}) {
        const std::string out = engine::render_code_template(doc, model, values, text, language, "  ");
        // Empty output is let through first, since `back()` may not be called on an empty string.
        FUZZ_CHECK(out.empty() || out.back() == '\n', "every line ends with a line feed");
        FUZZ_CHECK(out.find('\r') == std::string::npos || text.find('\r') != std::string_view::npos,
                   "no carriage return of its own");
        // The input is not filtered for valid UTF-8 beforehand, so the output is held to it only
        // when the template itself was valid.
        if (base::is_valid_utf8(text)) FUZZ_CHECK(base::is_valid_utf8(out), "UTF-8 stays UTF-8");
        (void)engine::validate_code_link(model, model::CodeLink{"react", "x", "Button", std::string(text)},
                                         language);
    }
    return 0;
}
