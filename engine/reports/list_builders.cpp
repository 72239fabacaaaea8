/*
 * Builds the values that list commands return from file paths, pairs of texts and property
 * objects. The paths' rows and names go through an access check and a UTF-8 repair step, while
 * property objects are rebuilt recursively with new keys. The functions share no state and can be
 * called in any order.
 */
#include "engine/reports/list_builders.h"

#include <filesystem>

#include "base/unicode.h"
#include "engine/file_access.h"
#include "engine/values/text_cutting.h"
#include "platform/files.h"

namespace brendosta::engine {

namespace {

std::string valid_text(std::string_view text) {
    if (base::is_valid_utf8(text)) return std::string(text);
    return base::encode_utf8(base::decode_utf8(text));
}

json::Json converted(const json::Json& value, std::size_t depth) {
    // The root is depth 0, so depths 0 to 255 are converted and whatever lies at depth 256 keeps
    // its keys. This bounds the recursion on deeply nested input.
    if (depth >= kMaxPropertyKeyDepth) return value;
    if (value.is_object()) {
        json::Json out = json::Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool verbatim = it.key() == "type" || it.key() == "kind";
            // If two keys convert to the same name, the one visited later replaces the earlier.
            out[snake_case_key(it.key())] = verbatim ? *it : converted(*it, depth + 1);
        }
        return out;
    }
    if (value.is_array()) {
        json::Json out = json::Json::array();
        for (const json::Json& e : value)
            out.push_back(converted(e, depth + 1));
        return out;
    }
    return value;
}

}  // namespace

std::vector<json::Json> recent_file_entries(std::span<const std::string> paths) {
    std::vector<json::Json> out;
    for (const std::string& path : paths) {
        auto resolved = check_path_access(path, AccessMode::read);
        // A refused path gives no row, so row positions need not match positions in the input.
        if (!resolved) continue;
        std::string name = file_name_text(path);
        // A path such as "/a/b/" has no last component, and the whole path then serves as the
        // name.
        if (name.empty()) name = valid_text(path);
        out.push_back(json::Json{{"exists", platform::stat_path(*resolved).has_value()},
                                 {"name", std::move(name)},
                                 {"path", path}});
    }
    return out;
}

std::string file_name_text(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    std::string name = p.filename().string();
    // A final ".." counts as having no name, so "/a/.." gives an empty text.
    if (name == "..") return {};
    return valid_text(name);
}

std::vector<std::string> record_texts(
    std::span<const std::pair<std::string, std::optional<std::string>>> records) {
    std::vector<std::string> out;
    for (const auto& [first, second] : records) {
        out.push_back(first);
        if (second) out.push_back(*second);
    }
    return out;
}

json::Json property_keys_to_snake(const json::Json& value) {
    return converted(value, 0);
}

}  // namespace brendosta::engine
