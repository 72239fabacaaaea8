/*
 * Finds what was saved next to a REST file JSON: image bytes are looked up on demand by reference,
 * a variables JSON is read at once. Both read with a size cap, and both take a missing or
 * unreadable candidate as a reason to try the next name, ending in nullopt and not in an error.
 */
#include "engine/rest_inputs.h"

#include <memory>
#include <string>

#include "engine/file_access.h"
#include "engine/params/variables_param.h"
#include "format/rest/rest_file.h"
#include "json/text_reader.h"

namespace brendosta::engine {
namespace {

// The folder part of the path with its slash, or empty for a bare name.
std::string folder_of(std::string_view path) {
    // The slash stays so that a name can be appended directly: a/b.json gives a/, and b.json gives
    // an empty string and so a relative path.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string last_component(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

format::rest::ImageSource rest_images_beside(std::string_view json_path) {
    const std::string folder = folder_of(json_path) + "images/";
    // The bytes of the last read: the import stores them before it asks again.
    auto held = std::make_shared<std::string>();
    // The returned span points into `held`, so it is valid only until the next successful read
    // replaces the bytes.
    return [folder, held](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        // The shape is checked before the reference is joined to the folder, so other strings
        // never become part of a path.
        if (!format::rest::is_rest_image_reference(ref)) return std::nullopt;
        const std::string base = folder + std::string(ref);
        auto try_read = [&](const std::string& path) {
            if (!path_exists_checked(path)) return false;
            auto bytes = read_file_limited(path, format::rest::kMaxRestImageBytes);
            // An empty file counts as not found, and the extensions are still tried.
            if (!bytes || bytes->empty()) return false;
            *held = std::move(*bytes);
            return true;
        };
        bool found = try_read(base);
        for (std::size_t i = 0; !found && i < format::rest::kRestImageExtensions.size(); ++i)
            found = try_read(base + std::string(format::rest::kRestImageExtensions[i]));
        if (!found) return std::nullopt;
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(held->data()),
                                             held->size());
    };
}

std::optional<json::Json> rest_variables_beside(std::string_view json_path) {
    const std::string folder = folder_of(json_path);
    std::string stem = last_component(json_path);
    // Only the last extension goes: a.b.json gives a.b, while a name such as .json is kept whole.
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    for (const std::string& name : {folder + stem + ".variables.json", folder + "variables.json"}) {
        if (!path_exists_checked(name)) continue;
        auto bytes = read_file_limited(name, kMaxVariablesFileBytes);
        if (!bytes) continue;
        auto parsed = json::json_value_from_text(*bytes);
        // JSON of another kind is passed over, so the second name still gets its turn.
        if (parsed && looks_like_local_variables(*parsed)) return std::move(*parsed);
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
