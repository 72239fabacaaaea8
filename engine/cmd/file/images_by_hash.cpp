/*
 * Finds image bytes in a folder where files are named by content hash. Both lookups check the
 * hash's characters first, then join it to the folder and read through the engine's file access,
 * and answer an empty optional when the check or the read fails.
 */
#include "engine/cmd/file/images_by_hash.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "model/text_format.h"

namespace brendosta::engine {

namespace {

// Neither '/' nor '.' is accepted, so a hash can name only an entry directly in the folder.
bool is_name_hash(std::string_view hash) {
    if (hash.empty() || hash.size() > 128) return false;
    return std::all_of(hash.begin(), hash.end(),
                       [](char c) { return base::ascii_alnum(c) || c == '-' || c == '_'; });
}

bool is_hex_hash(std::string_view hash) {
    return !hash.empty() && std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

std::string in_folder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // "images" and "images/" both give "images/abc"; an empty folder leaves the name as a relative
    // path.
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}

}  // namespace

std::optional<std::string> image_by_hash_name(const std::optional<std::string>& folder,
                                              std::string_view hash) {
    if (!folder || !is_name_hash(hash)) return std::nullopt;
    static constexpr std::string_view kEndings[] = {"", ".png", ".jpg", ".jpeg", ".gif", ".webp"};
    for (std::string_view ending : kEndings) {
        std::string name(hash);
        name.append(ending);
        // A failed read, for example of a file over the size limit, moves on to the next ending.
        if (auto bytes = read_file_limited(in_folder(*folder, name), kMaxImageFileBytes))
            return std::move(*bytes);
    }
    return std::nullopt;
}

std::optional<std::string> image_by_hash_hex(std::string_view folder, std::string_view hash) {
    if (!is_hex_hash(hash)) return std::nullopt;
    auto bytes = read_file_checked(in_folder(folder, hash));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace brendosta::engine
