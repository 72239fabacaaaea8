#pragma once
// The identifiers of generated code made from component, property and option names (type, parameter,
// case and snake-case identifiers), the literals of generated code, and the CSS names of layers and
// variables. Numbers of generated code are in code_numbers.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brendosta::model {
struct Variable;
}

namespace brendosta::engine {

// The words of a name: its runs of ASCII letters and digits, until they hold 64 characters (more than
// any identifier keeps). Nothing else of the name ever reaches an identifier.
std::vector<std::string_view> identifier_words(std::string_view text);
// The first character upper-cased: a to z by the ASCII rule, characters past U+00B4 by the full mapping
// (which may give several characters), others unchanged. For labels; identifiers use
// ascii_capitalize_first.
std::string capitalize_first(std::string_view word);
// An ASCII lower-case first letter upper-cased; everything else unchanged.
std::string ascii_capitalize_first(std::string_view word);

// Words capitalised and joined, cut to 60 characters; "Component" when there are none, and in front of
// a leading digit.
std::string pascal_type_name(std::string_view name);
// pascal_type_name, with "Component" appended to a name the target languages reserve ("View").
std::string component_type_name(std::string_view name);
bool is_reserved_type_name(std::string_view name);
// "Self" becomes "SelfComponent" (a Rust keyword); a name of Rust's prelude or of what the file uses
// from Leptos ("Some", "Vec", "Show") gets "Component" appended; others are unchanged.
std::string leptos_type_name(std::string_view type_name);
// "Self", "Any", "Type" and "Protocol" (Swift keywords) get "Component" appended; others are unchanged.
std::string swift_type_name(std::string_view type_name);
// "Component" appended to "React" and the standard global names of JavaScript and the page ("Map").
std::string react_type_name(std::string_view type_name);
// "Component" appended to Kotlin's default imports and the Compose names the code uses ("Int", "Spacer").
std::string compose_type_name(std::string_view type_name);
// The Leptos enumeration of a variant property: the component's Leptos name and the property's
// enumeration type, with "Variant" appended when that would be the props structure's name.
std::string leptos_enum_type_name(std::string_view type_name, std::string_view enum_type);

// First word lower-cased, the others capitalised, cut to 40 characters; "prop" for no words, "p" before a
// leading digit, "Value" after a reserved parameter word.
std::string case_identifier(std::string_view name);
// case_identifier made unique in `used` by 2, 3, ... and recorded there.
std::string unique_param_identifier(std::string_view name, std::vector<std::string>& used);
bool is_reserved_param_word(std::string_view word);
// showIcon -> show_icon; a reserved word gets "_" appended.
std::string snake_identifier(std::string_view text);

// A case name of an option, unique in `used` (and appended to it): lower camel case with `camel`
// (SwiftUI; a reserved word in backquotes), else Pascal case ("Value" for an option of symbols only).
std::string variant_case_name(std::string_view option, bool camel, std::vector<std::string>& used);
// One case per option, unique within the list.
std::vector<std::string> variant_case_names(const std::vector<std::string>& options, bool camel);

// The first 10,000 characters as a JSON string (non-ASCII characters unchanged).
std::string json_string_literal(std::string_view text);
// The first 10,000 characters as a Rust string literal: controls, non-printable characters and
// combining marks as \u{..}.
std::string leptos_text_literal(std::string_view text);
// A double-quoted literal of Swift or Kotlin code: at most 10,000 characters, carriage returns and other
// controls dropped, "$" escaped with `escape_dollar` (Kotlin templates).
std::string code_string_literal(std::string_view text, bool escape_dollar);
// Line breaks (LF, CR, U+0085, U+2028, U+2029) as spaces, for one-line comments.
std::string single_line(std::string_view text);
// A class name from a layer name: lower case, runs of other characters as "-", 40 characters at most,
// "layer-" before nothing or a digit, made unique in `used` by -2, -3, ... and recorded there.
std::string css_class_name(std::string_view name, std::vector<std::string>& used);
// The class names of one markup run, looked up by hash: thousands of layers of one name stay linear.
struct CssClassNames {
    std::vector<std::string> list;  // in the order given
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, std::uint64_t> next_suffix;  // below it every "-n" of the base is taken
    void record(const std::string& name) {
        if (taken.insert(name).second) list.push_back(name);
    }
};
// The same name as the list form gives for the same names in the same order.
std::string css_class_name(std::string_view name, CssClassNames& used);

// "--" and the lower-cased text's letters, digits and "_", other runs as one "-", from at most its first
// 80 characters; "--variable" when nothing is left.
std::string css_custom_property_name(std::string_view text);
// The variable's property name: a valid "--" name from its WEB code syntax (bare or inside var( )), else
// one made from the WEB text or the name.
std::string css_variable_reference(const model::Variable& variable);

}  // namespace brendosta::engine
