// Literals and names of generated code from any text: the output is UTF-8, a JSON literal reads back
// as the (valid) text's first 10,000 characters, the Swift/Kotlin literal stays on one line, and class
// names are made of [a-z0-9-] and unique.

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
    std::vector<std::string> used;
    std::size_t start = 0;
    // Each line is one name; the used list carries over, as in one markup run.
    while (start <= input.size() && used.size() < 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view text = input.substr(start, end - start);
        start = end + 1;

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
    return 0;
}
