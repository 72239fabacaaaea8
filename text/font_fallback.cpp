#include "text/font_fallback.h"

namespace brendosta::text {

std::optional<SharedFace> default_face(FontDatabase& db) {
    for (auto name : kDefaultFaceFamilies) {
        ensure_family_loaded(db, name, std::nullopt);
        if (auto f = find_face(db, name, "Regular")) return f;
    }
    if (db.faces.empty()) return std::nullopt;
    return db.faces.front();
}

std::vector<SharedFace> fallback_faces(FontDatabase& db, std::string_view style) {
    std::vector<SharedFace> out;
    for (auto name : kFallbackFamilies) {
        ensure_family_loaded(db, name, std::nullopt);
        if (auto f = find_face(db, name, style)) out.push_back(std::move(*f));
    }
    return out;
}

std::vector<SharedFace> emoji_faces(FontDatabase& db) {
    std::vector<SharedFace> out;
    for (auto name : kEmojiFamilies)
        if (auto f = find_or_load_face(db, name, "Regular")) out.push_back(std::move(*f));
    return out;
}

}  // namespace brendosta::text
