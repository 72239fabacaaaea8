// Literals and names of generated code from any text: the output is UTF-8, a JSON literal reads back
// as the (valid) text's first 10,000 characters, the Swift/Kotlin literal stays on one line, and class
// names are made of [a-z0-9-] and unique; the enumeration cases of all the lines are unique, and a
// backquote in a case of letters and spaces wraps a whole reserved word.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/unicode.h"
#include "engine/dev/code_names.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> used, options;
    std::size_t start = 0;
    // Each line is one name; the used list carries over, as in one markup run.
    while (start <= input.size() && used.size() < 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view text = input.substr(start, end - start);
        start = end + 1;
        options.emplace_back(text);

        const std::string json_literal = engine::json_string_literal(text);
        FUZZ_CHECK(base::is_valid_utf8(json_literal), "JSON literal is UTF-8");
        if (base::is_valid_utf8(text)) {
            const auto back = nlohmann::json::parse(json_literal, nullptr, false);
            FUZZ_CHECK(back.is_string(), "JSON literal parses");
            const std::string_view head = text.substr(0, base::byte_offset(text, 10000));
            FUZZ_CHECK(back.get<std::string>() == head, "JSON literal reads back");
        }
        for (bool dollar : {false, true}) {
            const std::string lit = engine::code_string_literal(text, dollar);
            FUZZ_CHECK(base::is_valid_utf8(lit), "code literal is UTF-8");
            FUZZ_CHECK(lit.size() >= 2 && lit.front() == '"' && lit.back() == '"', "code literal is quoted");
            FUZZ_CHECK(lit.find_first_of("\r\n") == std::string::npos, "code literal is one line");
            for (std::size_t i = 1; i + 1 < lit.size(); ++i) {
                if (lit[i] == '\\') {
                    ++i;
                    continue;
                }
                FUZZ_CHECK(lit[i] != '"', "no bare quote inside");
                if (dollar) FUZZ_CHECK(lit[i] != '$', "no bare dollar in Kotlin");
            }
        }
        const std::string leptos = engine::leptos_text_literal(text);
        FUZZ_CHECK(base::is_valid_utf8(leptos), "Rust literal is UTF-8");
        FUZZ_CHECK(base::is_valid_utf8(engine::single_line(text)) || !base::is_valid_utf8(text), "one line");

        const std::size_t before = used.size();
        const std::string cls = engine::css_class_name(text, used);
        FUZZ_CHECK(!cls.empty(), "class name is not empty");
        for (char c : cls)
            FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-', "class name characters");
        for (std::size_t i = 0; i < before; ++i)
            FUZZ_CHECK(used[i] != cls, "class name is unique");
        FUZZ_CHECK(used.size() == before + 1 && used.back() == cls, "class name recorded");
        for (const std::string& s : {engine::pascal_type_name(text), engine::component_type_name(text)})
            FUZZ_CHECK(!s.empty() && (base::is_valid_utf8(s) || !base::is_valid_utf8(text)), "type name");
    }
    for (bool camel : {false, true}) {
        const std::vector<std::string> cases = engine::variant_case_names(options, camel);
        FUZZ_CHECK(cases.size() == options.size(), "one case per option");
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string& c = cases[i];
            FUZZ_CHECK(!c.empty(), "case is not empty");
            for (std::size_t j = 0; j < i; ++j)
                FUZZ_CHECK(cases[j] != c, "cases are unique");
            // Only the cases of options of letters, digits and spaces are checked for backquotes here;
            // every case's characters are checked by the identifiers target.
            const bool plain = std::all_of(options[i].begin(), options[i].end(), [](char ch) {
                return ch == ' ' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9');
            });
            if (!plain || c.find('`') == std::string::npos) continue;
            FUZZ_CHECK(camel && c.size() > 2 && c.front() == '`' && c.back() == '`' &&
                           engine::is_reserved_param_word(std::string_view(c).substr(1, c.size() - 2)),
                       "backquotes wrap a reserved word");
        }
    }
    return 0;
}
