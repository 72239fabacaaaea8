// Identifiers of generated code from any bytes: type, parameter, snake-case and case names are made of
// ASCII letters, digits and "_" only, start with a letter (a Swift case may be a reserved word in
// backquotes), stay within their length and are never a word the languages reserve.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/code_names.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

namespace {

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters, digits and "_", a letter first.
bool plain_identifier(std::string_view s, std::size_t max) {
    if (s.empty() || s.size() > max || !letter(s[0])) return false;
    for (char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> used, options;
    std::size_t start = 0;
    // Each line is one name; the used list carries over, as in one component.
    while (start <= input.size() && options.size() < 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view name = input.substr(start, end - start);
        start = end + 1;
        options.emplace_back(name);

        const std::string type = engine::component_type_name(name);
        FUZZ_CHECK(plain_identifier(type, 69), "type name");
        FUZZ_CHECK(!engine::is_reserved_type_name(type), "type name not reserved");
        FUZZ_CHECK(plain_identifier(engine::swift_type_name(type), 78), "Swift type name");
        const std::string leptos = engine::leptos_type_name(type);
        FUZZ_CHECK(plain_identifier(leptos, 78) && leptos != "Self", "Leptos type name");
        const std::string param = engine::unique_param_identifier(name, used);
        FUZZ_CHECK(plain_identifier(param, 64) && param[0] >= 'a' && param[0] <= 'z', "parameter name");
        FUZZ_CHECK(!engine::is_reserved_param_word(param), "parameter name not reserved");
        const std::string snake = engine::snake_identifier(param);
        FUZZ_CHECK(plain_identifier(snake, 160), "snake-case name");
    }
    for (bool camel : {false, true}) {
        for (const std::string& c : engine::variant_case_names(options, camel)) {
            if (camel && c.size() > 2 && c.front() == '`' && c.back() == '`') {
                FUZZ_CHECK(engine::is_reserved_param_word(std::string_view(c).substr(1, c.size() - 2)),
                           "backquotes only around a reserved word");
                continue;
            }
            FUZZ_CHECK(plain_identifier(c, 80), "case name");
        }
    }
    return 0;
}
