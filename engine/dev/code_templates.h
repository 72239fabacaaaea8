#pragma once
// The snippets of code-connect links: the template language ({property} and {property ? "a" : "b"},
// every other brace as written), its evaluation for a component's defaults or an instance's values, the
// import line, the template proposed for a new link, and the checks a link passes before it is stored.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "engine/dev/code_languages.h"
#include "engine/dev/component_code.h"
#include "model/document.h"

namespace brendosta::engine {

struct TemplateLiteral {
    std::string text;
    bool operator==(const TemplateLiteral&) const = default;
};
struct TemplatePlaceholder {
    std::string name;  // trimmed
    std::string raw;   // between the braces, written back when no property matches
    bool operator==(const TemplatePlaceholder&) const = default;
};
struct TemplateConditional {
    std::string name;
    std::string then_text;
    std::string else_text;
    std::string raw;
    bool operator==(const TemplateConditional&) const = default;
};
using TemplatePiece = std::variant<TemplateLiteral, TemplatePlaceholder, TemplateConditional>;

// Longer templates are evaluated as written; stored ones are capped far lower by validation.
inline constexpr std::size_t kMaxEvaluatedTemplateBytes = 16000;
inline constexpr std::size_t kMaxTemplateChars = 4000;
inline constexpr std::size_t kMaxCodeNameChars = 100;
inline constexpr std::size_t kMaxImportPathChars = 300;

// Fails only on a malformed conditional, with `write {name ? "a" : "b"}`.
tl::expected<std::vector<TemplatePiece>, std::string> parse_code_template(std::string_view text);
// 1 to 100 letters or digits of any script, spaces, "_", "-", "." and "/".
bool is_template_property_name(std::string_view name);

// null, false, zero, "" and (any ASCII case) "0", "no", "off", "none", "false" are false.
bool template_value_is_true(const json::Json& value);

// The evaluated template, every non-empty line prefixed by `indent`, every line ending with a line feed.
// Only the first min(props, values) properties take part. Never fails: an oversized or unparsable
// template is copied as written.
std::string render_code_template(const model::Document& doc, const ComponentCodeModel& model,
                                 const InstanceValues& values, std::string_view templ, CodeLanguage language,
                                 std::string_view indent);

// Empty without an import path; a dotted name imports its first part.
std::string code_link_import_line(const model::CodeLink& link, CodeLanguage language);
// The import line, a blank line and the template evaluated for the layer (an instance with its own
// values); none for a layer that is not a component, set or instance.
std::optional<std::string> code_link_snippet(const model::Document& doc, model::NodeId layer,
                                             CodeLanguage language, const model::CodeLink& link);
// A use passing every property but slots as a placeholder.
std::string default_code_template(const std::vector<CodeProp>& props, std::string_view name,
                                  CodeLanguage language);

// The template's names that are no property of the model (first appearance order), or the first rule
// the link breaks.
tl::expected<std::vector<std::string>, std::string> validate_code_link(const ComponentCodeModel& model,
                                                                       const model::CodeLink& link,
                                                                       CodeLanguage language);

}  // namespace brendosta::engine
