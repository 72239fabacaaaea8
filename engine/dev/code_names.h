#pragma once
// The identifiers of generated code made from property and option names (type, parameter, case and
// snake-case identifiers) and CSS names of variables. Numbers of generated code are in code_numbers.h.

#include <string>
#include <string_view>
#include <vector>

namespace brendosta::engine {

// Maximal runs of ASCII letters and digits.
std::vector<std::string_view> identifier_words(std::string_view text);
// The first character upper-cased: a to z by the ASCII rule, characters past U+00B4 by the full mapping
// (which may give several characters), others unchanged.
std::string capitalize_first(std::string_view word);

// Words capitalised and joined, cut to 60 characters; "Component" when there are none, and in front of
// a leading digit.
std::string type_identifier(std::string_view name);
// First word lower-cased, the others capitalised, cut to 40 characters; "prop" for no words, "p" before a
// leading digit, "Value" after a reserved parameter word.
std::string case_identifier(std::string_view name);
// case_identifier made unique in `used` by 2, 3, ... and recorded there.
std::string unique_param_identifier(std::string_view name, std::vector<std::string>& used);
bool is_reserved_param_word(std::string_view word);
// showIcon -> show_icon; a reserved word gets "_" appended.
std::string snake_identifier(std::string_view text);
// "--" and the name lower-cased with runs of other characters as "-".
std::string css_variable_name(std::string_view name);

}  // namespace brendosta::engine
