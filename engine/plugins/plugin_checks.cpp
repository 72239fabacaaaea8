#include "engine/plugins/plugin_checks.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::engine {

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

}  // namespace

bool sha256_differs(std::string_view digest, std::string_view param) {
    return !iequals(digest, base::trim_white_space(param));
}

EngineError plugin_not_installed_error(std::string_view name, std::string_view reason) {
    return Message{fmt::format("{} wasn't installed: {}", name, reason)};
}

}  // namespace brendosta::engine
