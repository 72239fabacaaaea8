/*
 * Recognises REST API file JSON by its content, parses it and passes the tree to the import core.
 * Detection runs from cheap tests on the text to the full parse and then the shape test, so most
 * other texts are turned away before any parsing.
 */
#include "format/rest/rest_file.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/rest/json_access.h"
#include "json/deep_value.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;

bool is_rest_file_json(const json& value) {
    if (const json* doc = member(value, "document"); doc && is(text_of(*doc, "type"), "DOCUMENT"))
        return true;
    const json* nodes = member(value, "nodes");
    if (!nodes || !nodes->is_object()) return false;
    for (const json& entry : *nodes)
        if (rest_entry_has_document(entry)) return true;
    return false;
}

LoadResult<ImportResult> import_rest_api_json(const json& tree, const json* variables, ImageSource images) {
    return import_rest_file(tree, variables, std::move(images), {}, kRestLayerBudget, false);
}

std::optional<LoadResult<json>> read_rest_json_tree(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() &&
           (text[at] == '\t' || text[at] == '\n' || text[at] == '\f' || text[at] == '\r' || text[at] == ' '))
        ++at;
    if (at == text.size() || text[at] != '{') return std::nullopt;
    if (!base::is_valid_utf8(text)) return std::nullopt;
    // Cheap before the parse: a native document or any other JSON rarely names this key.
    if (text.find("\"document\"") == std::string_view::npos) return std::nullopt;
    auto tree = brendosta::json::json_value_from_deep_text(text, kRestJsonNesting);
    if (!tree) {
        // Without a tree the shape cannot be tested, so the type name in the raw text decides
        // whether the parse error is reported or the text is left to another reader.
        if (text.find("\"DOCUMENT\"") != std::string_view::npos)
            return LoadResult<json>(
                invalid_file(fmt::format("REST API file JSON: {}", tree.error().to_string())));
        return std::nullopt;
    }
    if (!is_rest_file_json(*tree)) return std::nullopt;
    return LoadResult<json>(std::move(*tree));
}

std::optional<LoadResult<ImportResult>> detect_rest_json(std::string_view text, const json* variables,
                                                         ImageSource images) {
    auto tree = read_rest_json_tree(text);
    // Two layers are unwrapped here: an empty optional means another format, an inner error means
    // this format but unreadable.
    if (!tree) return std::nullopt;
    if (!*tree) return LoadResult<ImportResult>(tl::unexpected(std::move(tree->error())));
    return import_rest_api_json(**tree, variables, std::move(images));
}

bool is_rest_image_reference(std::string_view ref) {
    // A dot is refused too: extensions are added to the reference from kRestImageExtensions.
    if (ref.empty() || ref.size() > 128) return false;
    for (char c : ref) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace brendosta::format::rest
