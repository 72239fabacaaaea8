#pragma once
// The font database's contents and the operations on them. Locking is the caller's (font_queries.h);
// nothing here takes a lock or calls back into the database's owner.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/font_face.h"

namespace brendosta::text {

struct PendingFace {
    std::string path;
    std::string style;
    std::uint32_t index = 0;
    // A built-in face's row in builtin_fonts(), read from the program's own bytes; no path then.
    std::optional<std::size_t> builtin{};
    bool operator==(const PendingFace&) const = default;
};

struct PendingFamily {
    std::string name;
    std::vector<PendingFace> faces;
    bool operator==(const PendingFamily&) const = default;
};

struct FontFamily {
    std::string name;
    std::vector<std::size_t> faces;  // positions in FontDatabase::faces
};

struct DataKey {
    std::uint64_t hash = 0;
    std::uint64_t length = 0;
    bool operator==(const DataKey&) const = default;
};
struct DataKeyHash {
    std::size_t operator()(const DataKey& k) const { return k.hash ^ (k.length * 0x9E3779B97F4A7C15ull); }
};

struct FontDatabase {
    std::vector<SharedFace> faces;
    std::unordered_map<DataKey, std::vector<std::string>, DataKeyHash> loaded_data;
    std::map<std::string, FontFamily> families;
    std::map<std::string, PendingFamily> pending;
    std::set<std::pair<std::string, std::uint32_t>> loaded_sources;
    // Installed files mapped, by path: the families of one collection share one mapping.
    std::map<std::string, std::weak_ptr<const FontData>> mapped_files;
    bool installed_fonts_indexed = false;
    // fallback_faces' lists by style. Made while no fallback family was pending, they follow from the
    // loaded faces alone, which are only ever added to: valid while the database holds `faces` faces and
    // no fallback family is pending.
    struct FallbackLists {
        std::size_t faces = 0;
        std::vector<std::pair<std::string, std::vector<SharedFace>>> by_style;
    } fallback_lists;
};

// Unicode lower case, nothing else folded: the key of a family name.
std::string family_name_key(std::string_view name);

// A database whose built-in families all wait in the pending list, in table order: a face's tables are
// read only once a text asks for its family, so a process touches only the fonts it uses. A built-in
// family loads whole, so a style finds the face it would among all of them.
FontDatabase build_font_database();
// The families build_font_database adds, in table order, each once.
std::vector<std::string> builtin_family_names();

// Whether the family still waits with a built-in face.
bool has_builtin_pending(const PendingFamily& family);

SharedFace add_face(FontDatabase& db, std::shared_ptr<FontFace> face);
void ensure_family_loaded(FontDatabase& db, std::string_view family, std::optional<std::string_view> style);
std::optional<SharedFace> find_face(const FontDatabase& db, std::string_view family, std::string_view style);
std::optional<SharedFace> load_and_find_face(FontDatabase& db, std::string_view family,
                                             std::string_view style);
std::optional<SharedFace> find_or_load_face(FontDatabase& db, std::string_view family,
                                            std::string_view style);
bool has_family(const FontDatabase& db, std::string_view family);
std::vector<std::string> family_names(const FontDatabase& db);
std::vector<std::string> family_style_names(FontDatabase& db, std::string_view family);
// At most kMaxCollectionFaces faces per call, whatever a collection declares.
std::vector<SharedFace> load_faces_from_bytes(FontDatabase& db, const FontBytes& bytes);

// Scores of a face against a requested style name; lower is better.
double pending_face_score(const PendingFace& face, std::string_view style);
double loaded_face_score(const FontFace& face, std::string_view style);

}  // namespace brendosta::text
