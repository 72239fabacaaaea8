#pragma once
// One parsed face of a font file or collection: names, style, metrics, features, variation axes and
// named instances, with per-face caches of advances, outlines and colour glyphs. Characters are looked
// up in the font's own character map when asked: a copy of it would cost every face a table in memory.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geom/geom.h"
#include "model/text.h"

struct hb_face_t;
struct hb_font_t;

namespace brendosta::text {

// The bytes of a font file. A built-in face borrows the program's read-only data; anything else owns
// its copy. Faces of one file share one FontData.
struct FontData {
    std::vector<std::uint8_t> owned;
    std::span<const std::uint8_t> bytes;
    // What holds `bytes` when `owned` does not: an installed file's read-only mapping, whose pages are
    // read only as a face touches them.
    std::shared_ptr<const void> keep;

    static std::shared_ptr<const FontData> copy_of(std::span<const std::uint8_t> bytes);
    static std::shared_ptr<const FontData> take(std::vector<std::uint8_t> bytes);
    static std::shared_ptr<const FontData> borrow(std::span<const std::uint8_t> bytes);
};
using FontBytes = std::shared_ptr<const FontData>;

struct FontAxis {
    std::string tag;  // four characters
    std::string name;
    double min = 0;
    double def = 0;
    double max = 0;
    bool hidden = false;
    bool operator==(const FontAxis&) const = default;
};

struct NamedInstance {
    std::string name;
    std::vector<double> coords;  // user space, one per axis
    bool operator==(const NamedInstance&) const = default;
};

// 2.14 fixed-point coordinates, one per axis; empty means the default instance.
using NormCoords = std::shared_ptr<const std::vector<std::int16_t>>;

struct ColourLayer {
    std::uint16_t glyph = 0;
    std::array<std::uint8_t, 4> rgba{};  // R, G, B, A
    bool operator==(const ColourLayer&) const = default;
};
using LayerList = std::shared_ptr<const std::vector<ColourLayer>>;

struct GlyphImage {
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // RGBA rows top to bottom
    double left = 0;
    double top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Hash-map key of a glyph at a set of normalised coordinates (and, for bitmaps, a pixel size).
struct GlyphKey {
    std::uint16_t glyph = 0;
    std::vector<std::int16_t> coords;
    double size = 0;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const;
};

struct BitmapCache {
    std::unordered_map<GlyphKey, std::optional<std::shared_ptr<const GlyphImage>>, GlyphKeyHash> map;
    std::size_t bytes = 0;
};

// The last answers of a face's character map, shared by the face's fonts (see font_face.cpp).
struct CharGlyphMemo;

class FontFace {
  public:
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    std::string family;
    std::string style;
    std::vector<std::uint32_t> feature_tags;  // sorted, unique
    std::vector<FontAxis> axes;
    std::vector<NamedInstance> instances;
    FontBytes data;
    std::uint32_t index = 0;
    double units_per_em = 1;
    double ascent = 0, descent = 0, line_gap = 0;
    double cap_height = 0, x_height = 0;
    double underline_position = 0, underline_thickness = 0, strikeout_position = 0;
    std::uint32_t face_id = 0;
    std::uint16_t weight = 400;
    bool italic = false;
    bool has_bitmaps = false;
    bool has_colr = false;

    // Shaping tables, made once per face; a font at the default instance, scaled to font units. Every
    // font of the face answers character look-ups through `char_glyphs` (see face_font).
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    std::shared_ptr<CharGlyphMemo> char_glyphs;

    // Raw bytes of one of this face's tables, read from its table directory; empty when absent.
    std::span<const std::uint8_t> table(std::uint32_t tag) const;
    std::vector<std::pair<std::uint32_t, std::span<const std::uint8_t>>> tables;

    // Fonts at sets of normalised coordinates, made on first use (see instance_font).
    mutable std::mutex instance_mutex;
    mutable std::vector<std::pair<std::vector<std::int16_t>, hb_font_t*>> instance_fonts;
    mutable std::mutex advance_mutex;
    mutable std::unordered_map<GlyphKey, double, GlyphKeyHash> advance_cache;
    mutable std::mutex outline_mutex;
    mutable std::unordered_map<GlyphKey, std::shared_ptr<const geom::Path>, GlyphKeyHash> outline_cache;
    mutable std::size_t outline_cache_bytes = 0;  // path elements held, in bytes
    mutable std::mutex colour_mutex;
    mutable std::unordered_map<std::uint16_t, std::optional<LayerList>> colour_cache;
    mutable std::mutex bitmap_mutex;
    mutable BitmapCache bitmap_cache;
};
using SharedFace = std::shared_ptr<const FontFace>;

inline constexpr std::size_t kAdvanceCacheLimit = 50000;
inline constexpr std::size_t kInstanceFontLimit = 32;
inline constexpr std::size_t kOutlineCacheLimit = 20000;
// Outlines of a font with huge glyphs could pass any entry count's worth of memory: bounded in bytes too.
inline constexpr std::size_t kOutlineCacheBytes = 64u << 20;

// None when the data holds no face at `index` or no family name is available.
std::optional<std::shared_ptr<FontFace>> parse_face(const FontBytes& data, std::uint32_t index,
                                                    std::optional<std::string> family_override,
                                                    std::optional<std::string> style_override);

// The table directory of face `index` in font data (a collection or a single font): each table's tag and
// bytes, clipped to the data. None when there is no such face.
std::optional<std::vector<std::pair<std::uint32_t, std::span<const std::uint8_t>>>> read_table_directory(
    std::span<const std::uint8_t> data, std::uint32_t index);
// Faces a font file declares: a collection's count (none when the data cannot hold its offset table),
// 1 for anything else of at least 12 bytes.
std::uint32_t declared_face_count(std::span<const std::uint8_t> data);
inline constexpr std::uint32_t kMaxCollectionFaces = 64;

// Name-table access over a raw face (name table bytes).
std::optional<std::string> name_table_string(std::span<const std::uint8_t> name_table, std::uint16_t name_id);
std::optional<std::string> face_name_string(const FontFace& face, std::uint16_t name_id);
struct FaceNames {
    std::optional<std::string> family;
    std::optional<std::string> style;
};
FaceNames face_names_from_table(std::span<const std::uint8_t> name_table);

std::string family_key(std::string_view name);
std::uint16_t style_weight(std::string_view style);
bool face_covers_char(const FontFace& face, std::uint32_t cp);
std::uint16_t face_glyph_for_char(const FontFace& face, std::uint32_t cp);
bool face_has_feature(const FontFace& face, std::uint32_t tag);
std::optional<FontAxis> find_axis(const FontFace& face, std::string_view tag);
std::optional<NamedInstance> find_named_instance(const FontFace& face, std::string_view style);
std::vector<double> variation_coords(const FontFace& face, const model::TextStyle& style);
NormCoords normalize_coords(const FontFace& face, const std::vector<double>& values);
double glyph_advance(const FontFace& face, std::uint16_t glyph, const NormCoords& coords);
// A font scaled to font units at `coords` (the default font when there are none), kept by the face so
// shaping does not make one per run and lose its caches; the caller owns one reference (hb_font_destroy).
hb_font_t* instance_font(const FontFace& face, const NormCoords& coords);
// A new font of `face` at `coords` (the default instance when null or empty), scaled to font units, whose
// character look-ups go through the face's memo; the caller owns it.
hb_font_t* face_font(const FontFace& face, const std::vector<std::int16_t>* coords);
std::shared_ptr<const geom::Path> glyph_outline(const FontFace& face, std::uint16_t glyph,
                                                const NormCoords& coords);

// Rounding to the nearest integer, halves away from zero.
inline double round_half_away(double v) {
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

constexpr std::uint32_t make_tag(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 8 | static_cast<std::uint8_t>(d);
}

}  // namespace brendosta::text
