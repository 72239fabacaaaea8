#include "engine/param_names.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/catalogue.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

bool word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool word_char(char c) {
    return word_start(c) || (c >= '0' && c <= '9');
}

// The part between the description's first `{` and the brace that closes it.
std::string_view object_body(std::string_view d) {
    const std::size_t open = d.find_first_not_of(' ');
    if (open == std::string_view::npos || d[open] != '{') return {};
    int depth = 0;
    for (std::size_t i = open; i < d.size(); ++i) {
        if (d[i] == '{' || d[i] == '(' || d[i] == '[') ++depth;
        if (d[i] == '}' || d[i] == ')' || d[i] == ']') {
            if (--depth == 0) return d.substr(open + 1, i - open - 1);
        }
    }
    return {};
}

// Descriptions are fixed texts: each is read once.
const std::vector<std::string>& cached_names(std::string_view description) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(description);
    if (it == cache.end())
        it = cache.emplace(std::string(description), described_parameter_names(description)).first;
    return it->second;
}

}  // namespace

bool describes_parameter_object(std::string_view description) {
    const std::size_t open = description.find_first_not_of(' ');
    return open != std::string_view::npos && description[open] == '{' &&
           (object_body(description).size() > 0 || description.substr(open).starts_with("{}"));
}

std::vector<std::string> described_parameter_names(std::string_view description) {
    const std::string_view body = object_body(description);
    std::vector<std::string> names;
    int depth = 0;
    bool expect_name = true;  // at the start of a part, or after a `|` / `+` before any `:`
    bool in_value = false;    // after the part's `:`
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '{' || c == '(' || c == '[') {
            ++depth;
            expect_name = false;
            continue;
        }
        if (c == '}' || c == ')' || c == ']') {
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        if (c == ',') {
            expect_name = true;
            in_value = false;
            continue;
        }
        if (c == ':') {
            in_value = true;
            expect_name = false;
            continue;
        }
        if ((c == '|' || c == '+') && !in_value) {
            expect_name = true;
            continue;
        }
        if (c == ' ' || c == '?' || c == '.') continue;
        if (expect_name && word_start(c)) {
            std::size_t end = i;
            while (end < body.size() && word_char(body[end]))
                ++end;
            std::string name(body.substr(i, end - i));
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
            i = end - 1;
        }
        expect_name = false;
    }
    return names;
}

std::vector<std::string> unknown_parameter_warnings(const Session& s, std::string_view id,
                                                    const json::Json& params) {
    std::vector<std::string> warnings;
    if (!params.is_object() || params.empty()) return warnings;
    std::string_view description;
    if (const CommandRecord* record = find_command(s, id)) description = record->params;
    if (description.empty())
        if (const CatalogueEntry* entry = catalogue_entry(id)) description = entry->params;
    // A command whose description names no object of parameters is not checked.
    if (!describes_parameter_object(description)) return warnings;
    const std::vector<std::string>& names = cached_names(description);
    for (const auto& [key, value] : params.items()) {
        (void)value;
        if (std::find(names.begin(), names.end(), key) != names.end()) continue;
        warnings.push_back(names.empty() ? fmt::format("{} has no parameter `{}` (it takes none)", id, key)
                                         : fmt::format("{} has no parameter `{}` (it takes {})", id, key,
                                                       fmt::join(names, ", ")));
    }
    return warnings;
}

}  // namespace brendosta::engine
