/*
 * Chooses substitute faces by walking ordered family lists, loading families as it reaches them,
 * so list order is preference order. The fallback list built for a style is kept in the database
 * and reused until the set of faces changes. A character those lists leave uncovered goes to a
 * search among installed families, which checks the coverage of each face it finds before
 * returning it.
 */
#include "text/font_fallback.h"

#include <algorithm>
#include <string>

#include "text/font_discovery.h"

namespace brendosta::text {

std::optional<SharedFace> default_face(FontDatabase& db) {
    for (auto name : kDefaultFaceFamilies) {
        ensure_family_loaded(db, name, std::nullopt);
        // The first family with a Regular face ends the walk, so later families are not loaded.
        if (auto f = find_face(db, name, "Regular")) return f;
    }
    if (db.faces.empty()) return std::nullopt;
    return db.faces.front();
}

namespace {

// Whether a fallback family still waits in the pending list, which a question for the lists would load.
bool fallback_family_pending(const FontDatabase& db) {
    if (db.pending.empty()) return false;
    static const auto kKeys = [] {
        std::array<std::string, kFallbackFamilies.size()> keys;
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = family_name_key(kFallbackFamilies[i]);
        return keys;
    }();
    return std::any_of(kKeys.begin(), kKeys.end(),
                       [&](const std::string& k) { return db.pending.contains(k); });
}

}  // namespace

std::vector<SharedFace> fallback_faces(FontDatabase& db, std::string_view style) {
    // Every layout asks, and each list costs a look-up per family: kept while the faces stay the same.
    FontDatabase::FallbackLists& kept = db.fallback_lists;
    // The face count acts as the version of the kept lists. A pending fallback family also rules
    // them out, since loading it could add a face to the answer.
    if (kept.faces == db.faces.size() && !fallback_family_pending(db)) {
        for (const auto& [s, list] : kept.by_style)
            if (s == style) return list;
    }
    std::vector<SharedFace> out;
    for (auto name : kFallbackFamilies) {
        ensure_family_loaded(db, name, std::nullopt);
        if (auto f = find_face(db, name, style)) out.push_back(std::move(*f));
    }
    if (!fallback_family_pending(db)) {
        static constexpr std::size_t kStyles = 16;
        // A changed face count or a full cache drops every kept list: with 16 styles stored,
        // storing a seventeenth leaves just that one.
        if (kept.faces != db.faces.size() || kept.by_style.size() >= kStyles) kept = {db.faces.size(), {}};
        kept.by_style.emplace_back(std::string(style), out);
    }
    return out;
}

std::optional<SharedFace> system_face_for_char(FontDatabase& db, char32_t c, std::string_view style) {
    if (!db.installed_fonts_indexed) return std::nullopt;
    for (const std::string& family : system_families_for_char(c)) {
        if (!has_family(db, family)) continue;
        ensure_family_loaded(db, family, style);
        std::optional<SharedFace> f = find_face(db, family, style);
        // Regular stands in only when the style is absent; a styled face that lacks the character
        // moves the search to the next family.
        if (!f) f = find_face(db, family, "Regular");
        if (f && *f && face_covers_char(**f, c)) return f;
    }
    return std::nullopt;
}

std::vector<SharedFace> emoji_faces(FontDatabase& db) {
    std::vector<SharedFace> out;
    for (auto name : kEmojiFamilies)
        if (auto f = find_or_load_face(db, name, "Regular")) out.push_back(std::move(*f));
    return out;
}

}  // namespace brendosta::text
