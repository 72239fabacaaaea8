/*
 * Turns raw font bytes into a FontFace and answers questions about its names, styles, axes and
 * glyphs. parse_face reads the table directory, names and metrics itself, then wraps the same
 * bytes in HarfBuzz objects that serve character look-ups, advances and outlines. A text style
 * reaches a glyph in steps: variation_coords picks axis values, normalize_coords makes them
 * fixed-point, and these coordinates select a font in instance_font and form part of the cache
 * keys. After parsing, these functions change only the face's mutex-guarded caches and its memo of
 * atomic slots.
 */
#include "text/font_face.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <limits>

#include "base/unicode.h"
#include "model/text_format.h"
#include "text/be_reader.h"

namespace brendosta::text {
namespace {

constexpr std::uint32_t kTagTtcf = make_tag('t', 't', 'c', 'f');
// Bounds the instance loop in read_fvar, whose count comes from the file and whose duplicate check
// is a linear search.
constexpr std::size_t kMaxInstances = 512;

std::atomic<std::uint32_t> g_face_counter{0};

// Frees the heap-held shared_ptr that parse_face gives to the blob, dropping HarfBuzz's share of
// the font bytes.
void destroy_bytes(void* p) {
    delete static_cast<FontBytes*>(p);
}

// UTF-16BE to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16be_to_utf8(BeReader r) {
    std::string out;
    // An odd last byte is ignored, since a unit needs two bytes.
    for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
        std::uint32_t c = *r.u16(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < r.size()) {
            std::uint32_t lo = *r.u16(i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Only a valid pair
                // skips the second unit; otherwise that unit is decoded by itself on the next
                // pass.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        base::append_utf8(out, static_cast<char32_t>(c));
    }
    return out;
}

// Mac Roman's upper half is rare in names; keep ASCII and read the rest as Latin-1.
std::string macroman_to_utf8(BeReader r) {
    std::string out;
    for (std::size_t i = 0; i < r.size(); ++i)
        base::append_utf8(out, static_cast<char32_t>(*r.u8(i)));
    return out;
}

struct Os2 {
    BeReader r;
    // 78 bytes are enough for the last field read without its own check, the 16-bit value at
    // offset 76. The height fields at 86 and 88 lie beyond this and are tested separately.
    bool full() const { return r.size() > 77; }
};

// Declared early because glyph_outline needs it; the definition follows the drawing callbacks.
hb_draw_funcs_t* outline_funcs();

}  // namespace

std::shared_ptr<const FontData> FontData::copy_of(std::span<const std::uint8_t> bytes) {
    return take(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
std::shared_ptr<const FontData> FontData::take(std::vector<std::uint8_t> bytes) {
    auto d = std::make_shared<FontData>();
    d->owned = std::move(bytes);
    // The span is taken after the move, so it points into the vector at its final place. A copied
    // FontData would still point into the first one's vector.
    d->bytes = d->owned;
    return d;
}
// Nothing is copied or kept alive here: the caller's bytes must outlive every face made from the
// result.
std::shared_ptr<const FontData> FontData::borrow(std::span<const std::uint8_t> bytes) {
    auto d = std::make_shared<FontData>();
    d->bytes = bytes;
    return d;
}

std::size_t GlyphKeyHash::operator()(const GlyphKey& k) const {
    std::size_t h = k.glyph * 0x9E3779B97F4A7C15ull;
    // The cast to 16 unsigned bits stops a negative coordinate from sign-extending over the high
    // bits: -1 is mixed in as 0xFFFF.
    for (auto c : k.coords)
        h = (h ^ static_cast<std::uint16_t>(c)) * 0x100000001B3ull;
    return h ^ std::hash<double>{}(k.size);
}

// Releases only the face's own references. A font obtained from instance_font stays usable in its
// holder's hands, because it keeps the HarfBuzz face, and through it the blob and the font bytes,
// alive.
FontFace::~FontFace() {
    for (auto& [coords, font] : instance_fonts)
        hb_font_destroy(font);
    if (hb_font) hb_font_destroy(hb_font);
    if (hb_face) hb_face_destroy(hb_face);
}

std::span<const std::uint8_t> FontFace::table(std::uint32_t tag) const {
    // When a directory repeats a tag, the first entry wins.
    for (const auto& [t, bytes] : tables)
        if (t == tag) return bytes;
    return {};
}

std::uint32_t declared_face_count(std::span<const std::uint8_t> data) {
    BeReader r(data);
    if (r.size() < 12) return 0;
    if (*r.u32(0) != kTagTtcf) return 1;
    // Dividing the space left avoids overflow in count * 4. With 40 bytes, (40 - 12) / 4 = 7
    // offsets fit, so a declared 8 gives 0; a valid count of 100 is cut to 64.
    std::uint32_t count = *r.u32(8);
    // Checked against the data before anything is sized by it.
    if ((r.size() - 12) / 4 < count) return 0;
    return std::min(count, kMaxCollectionFaces);
}

// The returned spans point into `data`, which must outlive them. In a collection, only the
// directory's position depends on `index`; table offsets count from the start of the data.
std::optional<std::vector<std::pair<std::uint32_t, std::span<const std::uint8_t>>>> read_table_directory(
    std::span<const std::uint8_t> data, std::uint32_t index) {
    BeReader r(data);
    std::size_t start = 0;
    auto tag0 = r.u32(0);
    if (!tag0) return std::nullopt;
    if (*tag0 == kTagTtcf) {
        auto count = r.u32(8);
        if (!count || index >= *count) return std::nullopt;
        // Widened before multiplying, so a large index cannot wrap in 32 bits.
        auto off = r.u32(12 + std::size_t{index} * 4);
        if (!off) return std::nullopt;
        start = *off;
    } else if (index != 0) {
        return std::nullopt;
    }
    auto num = r.u16(start + 4);
    // The whole array of 16-byte records is checked once here, which is what lets the loop
    // dereference its reads directly.
    if (!num || *num == 0 || !r.has(start + 12, std::size_t{*num} * 16)) return std::nullopt;
    std::vector<std::pair<std::uint32_t, std::span<const std::uint8_t>>> out;
    out.reserve(*num);
    for (std::size_t i = 0; i < *num; ++i) {
        std::size_t rec = start + 12 + i * 16;
        std::uint32_t tag = *r.u32(rec);
        std::size_t off = *r.u32(rec + 8), len = *r.u32(rec + 12);
        // An offset past the end leaves the tag with an empty table; this must come before the
        // subtraction below, which would wrap. In 1000 bytes of data, a table at 900 with length
        // 200 is cut to 100.
        if (off > data.size()) len = 0, off = 0;
        len = std::min(len, data.size() - off);
        out.emplace_back(tag, data.subspan(off, len));
    }
    return out;
}

// Finds the best record for the name id in one pass, then decodes that record alone: if it is
// blank or in an encoding not handled here, the result is none and no other record is tried.
std::optional<std::string> name_table_string(std::span<const std::uint8_t> name_table,
                                             std::uint16_t name_id) {
    BeReader r(name_table);
    auto count = r.u16(2), storage = r.u16(4);
    if (!count || !storage) return std::nullopt;
    std::optional<std::size_t> us, english, first;
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = 6 + i * 12;
        auto nid = r.u16(rec + 6);
        if (!nid) break;
        if (*nid != name_id) continue;
        std::uint16_t platform = *r.u16(rec), lang = *r.u16(rec + 4);
        bool is_us = (platform == 3 && lang == 0x409) || (platform == 1 && lang == 0);
        // The low byte of a Windows language id is the primary language, so 0x0809, British
        // English, counts as English too.
        bool is_en = is_us || (platform == 3 && (lang & 0xFF) == 0x09);
        if (!first) first = rec;
        if (is_en && !english) english = rec;
        if (is_us && !us) us = rec;
    }
    // US English first, then any English, then the first record in whatever language.
    auto pick = us ? us : english ? english : first;
    if (!pick) return std::nullopt;
    std::uint16_t platform = *r.u16(*pick), encoding = *r.u16(*pick + 2);
    std::size_t len = *r.u16(*pick + 8), off = *r.u16(*pick + 10);
    BeReader s = r.sub(std::size_t{*storage} + off, len);
    if (s.size() == 0) return std::nullopt;
    std::string text = (platform == 0 || platform == 3)   ? utf16be_to_utf8(s)
                       : (platform == 1 && encoding == 0) ? macroman_to_utf8(s)
                                                          : std::string();
    text = std::string(base::trim_white_space(text));
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> face_name_string(const FontFace& face, std::uint16_t name_id) {
    return name_table_string(face.table(make_tag('n', 'a', 'm', 'e')), name_id);
}

// Ids 16 and 17 are the typographic names, which can group more than four styles under one family;
// 1 and 2 are the older names. Family and style fall back separately, so a face may combine id 16
// with id 2.
FaceNames face_names_from_table(std::span<const std::uint8_t> name_table) {
    FaceNames n;
    n.family = name_table_string(name_table, 16);
    if (!n.family) n.family = name_table_string(name_table, 1);
    n.style = name_table_string(name_table, 17);
    if (!n.style) n.style = name_table_string(name_table, 2);
    return n;
}

// Makes spellings of one name compare equal: "Semi-Bold", "semi bold" and "SemiBold" all become
// "semibold". Only ASCII bytes are removed, so multi-byte UTF-8 characters stay whole.
std::string family_key(std::string_view name) {
    std::string lower = base::to_lower(name);
    std::erase_if(lower, [](char c) { return c == ' ' || c == '-' || c == '_'; });
    return lower;
}

// Handles numbered styles first: "W6" gives 600. A number above 9, as in "W10", or other text
// after the w goes to the general style-name look-up.
std::uint16_t style_weight(std::string_view style) {
    std::string key = family_key(style);
    if (key.size() >= 2 && key[0] == 'w') {
        std::string_view digits = std::string_view(key).substr(1);
        bool neg = false;
        if (digits[0] == '+' || digits[0] == '-') neg = digits[0] == '-', digits.remove_prefix(1);
        // At most three digits, so std::stoi cannot overflow.
        if (!digits.empty() && digits.size() <= 3 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int v = std::stoi(std::string(digits)) * (neg ? -1 : 1);
            if (v >= 0 && v <= 9) return static_cast<std::uint16_t>(v * 100);
        }
    }
    return model::font_style_weight(style);
}

namespace {

std::optional<FontAxis> read_axis(const FontFace& face, BeReader rec) {
    if (rec.size() < 20) return std::nullopt;
    std::string tag;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint8_t c = *rec.u8(i);
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        tag.push_back(static_cast<char>(c));
    }
    double mn = *rec.fixed(4), df = *rec.fixed(8), mx = *rec.fixed(12);
    // Ordered, finite limits are a precondition of std::clamp, both for the default below and
    // later in variation_coords.
    if (!std::isfinite(mn) || !std::isfinite(df) || !std::isfinite(mx) || mn > mx) return std::nullopt;
    FontAxis a;
    a.tag = tag;
    a.min = mn;
    a.max = mx;
    a.def = std::clamp(df, mn, mx);
    // Bit 0 of the axis flags asks user interfaces not to show the axis.
    a.hidden = (*rec.u16(16) & 1) != 0;
    if (auto n = face_name_string(face, *rec.u16(18))) {
        a.name = *n;
    } else {
        a.name = tag == "wght"   ? "Weight"
                 : tag == "wdth" ? "Width"
                 : tag == "slnt" ? "Slant"
                 : tag == "ital" ? "Italic"
                 : tag == "opsz" ? "Optical size"
                                 : tag;
    }
    return a;
}

// Fills the axes and then the named instances. Needs the face's tables in place, since both kinds
// of name are looked up in its name table.
void read_fvar(FontFace& face) {
    BeReader r(face.table(make_tag('f', 'v', 'a', 'r')));
    if (r.size() < 16) return;
    std::size_t axes_off = *r.u16(4), axis_count = *r.u16(8), axis_size = *r.u16(10);
    std::size_t inst_count = *r.u16(12), inst_size = *r.u16(14);
    if (axis_size < 20) return;
    std::vector<FontAxis> axes;
    for (std::size_t i = 0; i < axis_count; ++i) {
        // Records are stepped by the size the table declares, not by the 20 bytes read, so longer
        // records still line up.
        BeReader rec = r.sub(axes_off + i * axis_size, axis_size);
        if (auto a = read_axis(face, rec)) axes.push_back(std::move(*a));
    }
    if (axes.size() != axis_count) return;  // a face with unreadable axes is treated as static
    face.axes = std::move(axes);
    std::size_t inst_off = axes_off + axis_count * axis_size;
    // An instance holds a name id, flags and one 4-byte value per axis: 12 bytes for two axes.
    // Shorter records drop the instances but keep the axes.
    if (inst_size < 4 + 4 * axis_count) return;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < std::min(inst_count, kMaxInstances); ++i) {
        BeReader rec = r.sub(inst_off + i * inst_size, inst_size);
        if (rec.size() == 0) break;
        auto name = face_name_string(face, *rec.u16(0));
        if (!name) continue;
        NamedInstance inst{*name, {}};
        bool ok = true;
        for (std::size_t a = 0; a < axis_count; ++a) {
            double v = *rec.fixed(4 + 4 * a);
            if (!std::isfinite(v)) ok = false;
            inst.coords.push_back(v);
        }
        std::string key = family_key(inst.name);
        // Names are compared by key, so "Semi Bold" after "SemiBold" is dropped.
        // find_named_instance matches by the same key and therefore has one candidate at most.
        if (!ok || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        face.instances.push_back(std::move(inst));
    }
}

// Style must already be set on the face, because weight and italic fall back to it. Ascent is
// settled before cap height, x-height and strikeout, which may be derived from it.
void read_metrics(FontFace& f) {
    BeReader head(f.table(make_tag('h', 'e', 'a', 'd')));
    BeReader hhea(f.table(make_tag('h', 'h', 'e', 'a')));
    BeReader post(f.table(make_tag('p', 'o', 's', 't')));
    Os2 os2{BeReader(f.table(make_tag('O', 'S', '/', '2')))};
    f.units_per_em = 1;
    if (head.size() >= 54) {
        double upem = *head.u16(18);
        // Kept at 1 or more, as other metrics are scaled by it.
        f.units_per_em = upem < 2 ? 1 : upem;
    }
    double upem = f.units_per_em;
    if (post.size() >= 32) {
        f.underline_position = *post.i16(8);
        f.underline_thickness = *post.i16(10);
    } else {
        f.underline_position = -0.1 * upem;
        f.underline_thickness = 0.06 * upem;
    }
    // A zero or negative thickness would make the underline vanish; at 1000 units per em the least
    // is 20.
    f.underline_thickness = std::max(f.underline_thickness, 0.02 * upem);
    auto typo = [&] {
        f.ascent = *os2.r.i16(68);
        // The file stores depths below the baseline as negative numbers, while `descent` is
        // positive downwards: -200 becomes 200.
        f.descent = -static_cast<double>(*os2.r.i16(70));
        f.line_gap = *os2.r.i16(72);
    };
    // Bit 7 of the selection flags is the font's request to use its typographic metrics instead of
    // those in hhea.
    if (os2.full() && (*os2.r.u16(62) & 0x80)) {
        typo();
    } else {
        if (hhea.size() >= 36) {
            f.ascent = *hhea.i16(4);
            f.descent = -static_cast<double>(*hhea.i16(6));
            f.line_gap = *hhea.i16(8);
        }
        // Reached with zeros also when hhea is missing or short, because the fields start at 0.
        if (f.ascent == 0 && f.descent == 0 && os2.full()) {
            if (*os2.r.i16(68) != 0 || *os2.r.i16(70) != 0) {
                typo();
            } else {
                f.ascent = *os2.r.u16(74);
                // The Windows descent is already positive downwards, so its sign is kept. The line
                // gap stays as hhea left it.
                f.descent = *os2.r.u16(76);
            }
        }
    }
    std::uint16_t version = os2.r.u16(0).value_or(0);
    auto x_h = os2.r.i16(86), cap_h = os2.r.i16(88);
    // These two fields exist from table version 2 on. Without them an ascent of 800 gives a cap
    // height of 576 and an x-height of 400.
    f.cap_height = version >= 2 && cap_h && *cap_h > 0 ? *cap_h : 0.72 * f.ascent;
    f.x_height = version >= 2 && x_h && *x_h > 0 ? *x_h : 0.5 * f.ascent;
    f.strikeout_position = os2.full() ? *os2.r.i16(28) : 0.3 * f.ascent;

    double weight;
    if (os2.full()) {
        weight = *os2.r.u16(4);
        std::uint16_t sel = *os2.r.u16(62);
        // Bit 0 marks italic and bit 9 oblique; both count as italic here.
        f.italic = (sel & 1) || (sel & 0x200);
    } else {
        std::uint16_t mac = head.u16(44).value_or(0);
        weight = (mac & 1) ? 700 : 400;
        f.italic = (mac & 2) != 0;
    }
    // A stored weight of 0 says nothing useful, so the style name decides.
    if (!(weight > 0) || !std::isfinite(weight)) weight = model::font_style_weight(f.style);
    f.weight = static_cast<std::uint16_t>(std::clamp(round_half_away(weight), 0.0, 65535.0));
    if (!f.italic) {
        std::string lower(f.style);
        for (auto& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        f.italic = lower.find("italic") != std::string::npos;
    }
}

// Collects tags from GSUB alone: a feature found only in GPOS, such as kerning, is not reported by
// face_has_feature.
void read_features(FontFace& f) {
    BeReader gsub(f.table(make_tag('G', 'S', 'U', 'B')));
    if (gsub.size() < 10) return;
    std::size_t list = *gsub.u16(6);
    if (list == 0 || !gsub.has(list, 2)) return;
    std::size_t count = *gsub.u16(list);
    for (std::size_t i = 0; i < count; ++i) {
        auto tag = gsub.u32(list + 2 + i * 6);
        if (!tag) break;
        f.feature_tags.push_back(*tag);
    }
    // A tag may be listed several times, once for each script or language that uses it. The order
    // is needed by the binary search in face_has_feature.
    std::sort(f.feature_tags.begin(), f.feature_tags.end());
    f.feature_tags.erase(std::unique(f.feature_tags.begin(), f.feature_tags.end()), f.feature_tags.end());
}

}  // namespace

// The order of steps matters: tables before names, style before metrics, and the character memo
// before the first font, which face_font would otherwise build without it.
std::optional<std::shared_ptr<FontFace>> parse_face(const FontBytes& data, std::uint32_t index,
                                                    std::optional<std::string> family_override,
                                                    std::optional<std::string> style_override) {
    if (!data) return std::nullopt;
    auto tables = read_table_directory(data->bytes, index);
    if (!tables) return std::nullopt;
    auto face = std::make_shared<FontFace>();
    face->data = data;
    face->index = index;
    face->tables = std::move(*tables);
    FaceNames names = face_names_from_table(face->table(make_tag('n', 'a', 'm', 'e')));
    if (family_override) names.family = std::move(family_override);
    if (!names.family) return std::nullopt;
    face->family = std::move(*names.family);
    face->style = style_override ? std::move(*style_override) : names.style.value_or("Regular");

    read_metrics(*face);
    // HarfBuzz reads the bytes in place. The heap-held shared_ptr keeps them alive for as long as
    // any HarfBuzz object uses the blob, even after the FontFace is gone.
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(data->bytes.data()),
                       static_cast<unsigned>(std::min<std::size_t>(data->bytes.size(), UINT32_MAX)),
                       HB_MEMORY_MODE_READONLY, new FontBytes(data), destroy_bytes);
    face->hb_face = hb_face_create(blob, index);
    // The HarfBuzz face holds its own reference to the blob, so the local one can go.
    hb_blob_destroy(blob);
    hb_face_make_immutable(face->hb_face);
    face->char_glyphs = std::make_shared<CharGlyphMemo>();
    face->hb_font = face_font(*face, nullptr);

    read_features(*face);
    read_fvar(*face);
    face->has_bitmaps = !face->table(make_tag('s', 'b', 'i', 'x')).empty() ||
                        !face->table(make_tag('C', 'B', 'D', 'T')).empty() ||
                        !face->table(make_tag('E', 'B', 'D', 'T')).empty();
    face->has_colr = !face->table(make_tag('C', 'O', 'L', 'R')).empty();
    // Only uniqueness matters, not order against other memory, so relaxed is enough.
    face->face_id = g_face_counter.fetch_add(1, std::memory_order_relaxed);
    return face;
}

bool face_covers_char(const FontFace& face, std::uint32_t cp) {
    return face_glyph_for_char(face, cp) != 0;
}

// Returns 0 for a missing character. Glyph 0 is the font's missing-glyph shape, so
// face_covers_char can read 0 as "not covered".
std::uint16_t face_glyph_for_char(const FontFace& face, std::uint32_t cp) {
    // Glyphs past 16 bits are none: the layout keeps glyph ids in 16 bits.
    hb_codepoint_t g = 0;
    if (!face.hb_font || !hb_font_get_nominal_glyph(face.hb_font, cp, &g) || g > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(g);
}

bool face_has_feature(const FontFace& face, std::uint32_t tag) {
    return std::binary_search(face.feature_tags.begin(), face.feature_tags.end(), tag);
}

std::optional<FontAxis> find_axis(const FontFace& face, std::string_view tag) {
    for (const auto& a : face.axes)
        if (a.tag == tag) return a;
    return std::nullopt;
}

std::optional<NamedInstance> find_named_instance(const FontFace& face, std::string_view style) {
    std::string key = family_key(style);
    for (const auto& i : face.instances)
        if (family_key(i.name) == key) return i;
    return std::nullopt;
}

// Values are layered: axis defaults, then a matching named instance or else guesses from the style
// name and size, then explicit variations, then the axis limits. The result has one value per
// axis, in axis order, as normalize_coords requires; it is empty for a static face.
std::vector<double> variation_coords(const FontFace& face, const model::TextStyle& style) {
    std::vector<double> v;
    for (const auto& a : face.axes)
        v.push_back(a.def);
    if (v.empty()) return v;
    if (auto inst = find_named_instance(face, style.font_style)) {
        for (std::size_t i = 0; i < std::min(v.size(), inst->coords.size()); ++i)
            v[i] = inst->coords[i];
    } else {
        std::string lower(style.font_style);
        for (auto& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // A face that is already italic needs no further slant from its axes.
        bool want_italic = lower.find("italic") != std::string::npos && !face.italic;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto& tag = face.axes[i].tag;
            if (tag == "wght") {
                // If the requested style is the face's own, its default weight is already right
                // and is kept.
                if (family_key(face.style) != family_key(style.font_style))
                    v[i] = model::font_style_weight(style.font_style);
            } else if (tag == "ital") {
                if (want_italic) v[i] = 1.0;
            } else if (tag == "slnt") {
                // Slant is an angle where negative leans forward, so the axis minimum is the
                // strongest italic lean.
                if (want_italic) v[i] = face.axes[i].min;
            } else if (tag == "opsz") {
                if (std::isfinite(style.font_size)) v[i] = style.font_size;
            }
        }
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto it = style.variations.find(face.axes[i].tag);
        if (it != style.variations.end()) v[i] = it->second;
        const auto& a = face.axes[i];
        // A requested 1200 on a 100 to 900 axis becomes 900; a value that is not finite becomes
        // the default.
        v[i] = std::isfinite(v[i]) ? std::clamp(v[i], a.min, a.max) : a.def;
    }
    return v;
}

NormCoords normalize_coords(const FontFace& face, const std::vector<double>& values) {
    // One shared empty list stands for the default instance, so it uses the default font and a
    // single set of cache keys.
    static const NormCoords kEmpty = std::make_shared<const std::vector<std::int16_t>>();
    if (face.axes.empty() || values.size() != face.axes.size()) return kEmpty;
    std::vector<float> design(values.begin(), values.end());
    std::vector<int> norm(values.size());
    hb_ot_var_normalize_coords(face.hb_face, static_cast<unsigned>(design.size()), design.data(),
                               norm.data());
    auto out = std::make_shared<std::vector<std::int16_t>>();
    bool any = false;
    for (int n : norm) {
        // 16384 is 1.0 in 2.14 format, so results stay within -1 to 1 and fit 16 bits.
        out->push_back(static_cast<std::int16_t>(std::clamp(n, -16384, 16384)));
        any |= n != 0;
    }
    if (!any) return kEmpty;
    return out;
}

namespace {

// A font at the given coordinates; the shared default font when there are none.
struct ScopedFont {
    hb_font_t* font;
    ScopedFont(const FontFace& face, const NormCoords& coords) : font(instance_font(face, coords)) {}
    ~ScopedFont() { hb_font_destroy(font); }
    // A copy would release the same reference twice.
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
};

GlyphKey key_of(std::uint16_t glyph, const NormCoords& coords) {
    GlyphKey k;
    k.glyph = glyph;
    // Null and empty coordinates give the same key, as both mean the default instance.
    if (coords) k.coords = *coords;
    return k;
}

void draw_move(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
    // Fonts measure y upwards and the path downwards, so each callback negates it: (100, 700)
    // becomes (100, -700).
    static_cast<geom::Path*>(p)->move_to({x, -static_cast<double>(y)});
}
void draw_line(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
    static_cast<geom::Path*>(p)->line_to({x, -static_cast<double>(y)});
}
void draw_quad(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    static_cast<geom::Path*>(p)->quad_to({cx, -static_cast<double>(cy)}, {x, -static_cast<double>(y)});
}
void draw_cubic(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
                float x, float y, void*) {
    static_cast<geom::Path*>(p)->cubic_to({c1x, -static_cast<double>(c1y)}, {c2x, -static_cast<double>(c2y)},
                                          {x, -static_cast<double>(y)});
}
void draw_close(hb_draw_funcs_t*, void* p, hb_draw_state_t*, void*) {
    static_cast<geom::Path*>(p)->close();
}

hb_draw_funcs_t* outline_funcs() {
    // Built once on first use, with thread-safe static initialisation, then immutable and shared
    // by all threads until the process ends.
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, draw_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, draw_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, draw_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, draw_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, draw_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

// Character look-ups are a binary search of the character map each time (a large one in CJK faces, and a
// shaping asks once or twice per character): the last answers are kept in a direct-mapped table that every
// font of the face shares. Each slot is one word, so threads shaping at once read a whole answer or none.
struct CharGlyphMemo {
    static constexpr unsigned kBits = 10;
    static constexpr std::uint64_t kFound = std::uint64_t{1} << 32;
    // (character + 1) << 33, kFound when the map has it, and the glyph; 0 when free.
    std::array<std::atomic<std::uint64_t>, std::size_t{1} << kBits> slots{};

    // Multiplicative hashing: the top 10 bits of the 32-bit product pick one of 1024 slots.
    // Character 65 lands in slot 176.
    static std::size_t slot_of(hb_codepoint_t c) { return (c * 2654435761u) >> (32 - kBits); }
};

namespace {

hb_bool_t memo_nominal_glyph(hb_font_t* font, void* data, hb_codepoint_t c, hb_codepoint_t* glyph, void*) {
    auto& memo = **static_cast<std::shared_ptr<CharGlyphMemo>*>(data);
    // Larger values would break the packing: 0xFFFFFFFF + 1 wraps to 0 and would match a free
    // slot.
    if (c > 0x10FFFF) return hb_font_get_nominal_glyph(hb_font_get_parent(font), c, glyph);
    std::atomic<std::uint64_t>& slot = memo.slots[CharGlyphMemo::slot_of(c)];
    const std::uint64_t key = std::uint64_t{c + 1} << 33;
    std::uint64_t v = slot.load(std::memory_order_relaxed);
    // Masking off the glyph and found bit leaves the character part. A different character in the
    // slot is simply replaced.
    if ((v & ~(CharGlyphMemo::kFound | 0xFFFFFFFFu)) != key) {
        hb_codepoint_t g = 0;
        const bool found = hb_font_get_nominal_glyph(hb_font_get_parent(font), c, &g);
        // Misses are stored as well, so repeated look-ups of an absent character skip the map too.
        v = key | (found ? CharGlyphMemo::kFound | g : 0);
        // Threads may overwrite each other's slot, but each word carries its own character, so a
        // reader detects a mismatch and asks the map again.
        slot.store(v, std::memory_order_relaxed);
    }
    if (!(v & CharGlyphMemo::kFound)) return false;  // `glyph` left as it was, as the map's own answer does
    *glyph = static_cast<hb_codepoint_t>(v & 0xFFFFFFFFu);
    return true;
}

// Returns how many leading characters were found, stopping at the first miss as HarfBuzz expects.
// Both strides are in bytes, hence the char pointers.
unsigned memo_nominal_glyphs(hb_font_t* font, void* data, unsigned count, const hb_codepoint_t* first,
                             unsigned stride, hb_codepoint_t* glyph, unsigned glyph_stride, void* user) {
    for (unsigned i = 0; i < count; ++i) {
        if (!memo_nominal_glyph(font, data, *first, glyph, user)) return i;
        first = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(first) + stride);
        glyph = reinterpret_cast<hb_codepoint_t*>(reinterpret_cast<char*>(glyph) + glyph_stride);
    }
    return count;
}

hb_font_funcs_t* memo_funcs() {
    static hb_font_funcs_t* const funcs = [] {
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, memo_nominal_glyph, nullptr, nullptr);
        hb_font_funcs_set_nominal_glyphs_func(f, memo_nominal_glyphs, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

hb_font_t* face_font(const FontFace& face, const std::vector<std::int16_t>* coords) {
    hb_font_t* base = hb_font_create(face.hb_face);
    const int upem = static_cast<int>(hb_face_get_upem(face.hb_face));
    // With the scale equal to the units per em, advances and outlines come out in font units.
    hb_font_set_scale(base, upem, upem);
    if (coords && !coords->empty()) {
        std::vector<int> c(coords->begin(), coords->end());
        hb_font_set_var_coords_normalized(base, c.data(), static_cast<unsigned>(c.size()));
    }
    hb_font_make_immutable(base);
    if (!face.char_glyphs) return base;
    // The sub-font takes the scale and coordinates of its parent and asks it everything but characters.
    hb_font_t* font = hb_font_create_sub_font(base);
    // The sub-font keeps its parent alive, so the local reference is dropped.
    hb_font_destroy(base);
    // The font owns a share of the memo, which may therefore outlive the face. One memo serves all
    // coordinates because variations do not change the character map.
    hb_font_set_funcs(font, memo_funcs(), new std::shared_ptr<CharGlyphMemo>(face.char_glyphs),
                      [](void* p) { delete static_cast<std::shared_ptr<CharGlyphMemo>*>(p); });
    hb_font_make_immutable(font);
    return font;
}

hb_font_t* instance_font(const FontFace& face, const NormCoords& coords) {
    if (!coords || coords->empty()) return hb_font_reference(face.hb_font);
    // Held while the font is made, so two threads cannot add the same instance twice.
    std::lock_guard lock(face.instance_mutex);
    for (const auto& [c, font] : face.instance_fonts)
        if (c == *coords) return hb_font_reference(font);
    // A font of its own: a sub-font of the default one would ask it, which sits at the default instance.
    hb_font_t* font = face_font(face, &*coords);
    // Evicts the font made first, not the one used least recently.
    if (face.instance_fonts.size() >= kInstanceFontLimit) {
        // Holders of the oldest keep their own references.
        hb_font_destroy(face.instance_fonts.front().second);
        face.instance_fonts.erase(face.instance_fonts.begin());
    }
    face.instance_fonts.emplace_back(*coords, font);
    // The list keeps the reference from creation; the caller gets another.
    return hb_font_reference(font);
}

double glyph_advance(const FontFace& face, std::uint16_t glyph, const NormCoords& coords) {
    GlyphKey key = key_of(glyph, coords);
    {
        std::lock_guard lock(face.advance_mutex);
        auto it = face.advance_cache.find(key);
        if (it != face.advance_cache.end()) return it->second;
    }
    // Half an em stands in for a glyph id the font does not have, and that answer is cached as
    // well.
    double adv = face.units_per_em * 0.5;
    if (glyph < hb_face_get_glyph_count(face.hb_face)) {
        // The lock is not held during the HarfBuzz call. Two threads may work out the same
        // advance, and the later insert stores an equal value.
        ScopedFont f(face, coords);
        double v = hb_font_get_glyph_h_advance(f.font, glyph);
        if (std::isfinite(v)) adv = v;
    }
    std::lock_guard lock(face.advance_mutex);
    // The whole cache is emptied at once, with no record of use to maintain per entry.
    if (face.advance_cache.size() > kAdvanceCacheLimit) face.advance_cache.clear();
    face.advance_cache.insert_or_assign(std::move(key), adv);
    return adv;
}

std::shared_ptr<const geom::Path> glyph_outline(const FontFace& face, std::uint16_t glyph,
                                                const NormCoords& coords) {
    GlyphKey key = key_of(glyph, coords);
    {
        std::lock_guard lock(face.outline_mutex);
        auto it = face.outline_cache.find(key);
        if (it != face.outline_cache.end()) return it->second;
    }
    // Stays empty for an id past the glyph count and for glyphs without contours, such as a space;
    // empty paths are cached too.
    auto path = std::make_shared<geom::Path>();
    if (glyph < hb_face_get_glyph_count(face.hb_face)) {
        ScopedFont f(face, coords);
        hb_font_get_glyph_shape(f.font, glyph, outline_funcs(), path.get());
    }
    std::shared_ptr<const geom::Path> shared = std::move(path);
    std::lock_guard lock(face.outline_mutex);
    std::size_t bytes = shared->els.size() * sizeof(geom::PathEl);
    // Clearing does not disturb callers, who share ownership of their paths. An outline larger
    // than the whole byte limit is still stored, alone, until the next insert clears it.
    if (face.outline_cache.size() > kOutlineCacheLimit ||
        face.outline_cache_bytes + bytes > kOutlineCacheBytes) {
        face.outline_cache.clear();
        face.outline_cache_bytes = 0;
    }
    face.outline_cache_bytes += bytes;
    face.outline_cache.insert_or_assign(std::move(key), shared);
    return shared;
}

}  // namespace brendosta::text
