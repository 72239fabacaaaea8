#include "text/run_shaping.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "base/unicode.h"
#include "model/text_format.h"

namespace brendosta::text {
namespace {

struct Entry {
    unsigned source;
    char32_t cp;
};

struct Glyph {
    std::uint32_t id;
    unsigned cluster;
    double x_advance, x_offset, y_offset;  // font units
};

const NormCoords& empty_coords() {
    static const NormCoords empty = std::make_shared<const std::vector<std::int16_t>>();
    return empty;
}

std::string utf8_of(char32_t c) {
    std::string s;
    base::append_utf8(s, c);
    return s;
}

std::vector<hb_feature_t> features_of(const model::TextData& text, bool native_small_caps) {
    std::vector<hb_feature_t> out;
    for (const auto& [key, on] : text.features) {  // std::map: key order
        if (!model::is_valid_tag(key)) continue;
        out.push_back({hb_tag_from_string(key.data(), 4), on ? 1u : 0u, 0, HB_FEATURE_GLOBAL_END});
    }
    if (native_small_caps) out.push_back({HB_TAG('s', 'm', 'c', 'p'), 1, 0, HB_FEATURE_GLOBAL_END});
    return out;
}

bool shape_with_harfbuzz(const FontFace& face, const std::vector<Entry>& entries, bool rtl,
                         const std::vector<hb_feature_t>& features, const NormCoords& coords,
                         std::vector<Glyph>& glyphs) {
    if (!face.hb_font || !face.hb_face || hb_face_get_glyph_count(face.hb_face) == 0) return false;
    hb_font_t* font = face.hb_font;
    hb_font_t* owned = nullptr;
    if (!face.axes.empty() && coords && !coords->empty()) {
        // A font of its own: a sub-font would take advances from its parent at the default instance.
        owned = hb_font_create(face.hb_face);
        const int upem = static_cast<int>(hb_face_get_upem(face.hb_face));
        hb_font_set_scale(owned, upem, upem);
        std::vector<int> c(coords->begin(), coords->end());
        hb_font_set_var_coords_normalized(owned, c.data(), static_cast<unsigned>(c.size()));
        font = owned;
    }
    hb_buffer_t* buf = hb_buffer_create();
    for (const Entry& e : entries)
        hb_buffer_add(buf, e.cp, e.source);
    hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, features.data(), static_cast<unsigned>(features.size()));
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs.push_back({info[i].codepoint, info[i].cluster, static_cast<double>(pos[i].x_advance),
                          static_cast<double>(pos[i].x_offset), static_cast<double>(pos[i].y_offset)});
    hb_buffer_destroy(buf);
    if (owned) hb_font_destroy(owned);
    if (rtl) std::reverse(glyphs.begin(), glyphs.end());  // logical order
    return true;
}

// Advances of one run's glyphs (one face, one set of coordinates): the face's cache takes a lock and a
// hashed key per call; a run repeats its glyphs, so the last answers are kept here, direct-mapped.
class AdvanceMemo {
  public:
    AdvanceMemo(const FontFace& face, const NormCoords& coords) : face_(face), coords_(coords) {}
    double get(std::uint16_t glyph) {
        Slot& s = slots_[glyph & (kSlots - 1)];
        if (!s.known || s.glyph != glyph) s = {glyph, true, glyph_advance(face_, glyph, coords_)};
        return s.advance;
    }

  private:
    static constexpr std::size_t kSlots = 256;
    struct Slot {
        std::uint16_t glyph = 0;
        bool known = false;
        double advance = 0;
    };
    const FontFace& face_;
    const NormCoords& coords_;
    std::array<Slot, kSlots> slots_{};
};

double clamp_trunc(double v) {
    if (std::isnan(v)) return 0;
    return std::trunc(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

void shape_run(const Itemisation& items, const model::TextData& text, const TextRun& run,
               std::vector<ShapedItem>& out) {
    const model::TextStyle& style = items.styles[run.style];
    if (run.newline) {
        ShapedItem item;
        item.coords = empty_coords();
        item.cluster_start = run.start;
        item.cluster_end = run.start + 1;
        item.style = run.style;
        item.face = run.face;
        item.ch = items.chars[run.start];
        item.level = run.level;
        item.newline = true;
        out.push_back(std::move(item));
        return;
    }
    const FontFace& face = *run.face;
    const double size = effective_font_size(style);
    const double spacing_px = letter_spacing_px(style);
    const bool small_caps = style.text_case == model::TextCase::smallCaps;
    const bool native_small_caps = small_caps && face_has_feature(face, make_tag('s', 'm', 'c', 'p'));
    const bool synthetic_small_caps = small_caps && !native_small_caps;

    std::vector<Entry> entries;
    entries.reserve(run.end - run.start);
    std::vector<std::uint8_t> synthetic(run.end - run.start, 0);
    const bool plain = style.text_case == model::TextCase::original || native_small_caps;
    for (unsigned i = run.start; i < run.end; ++i) {
        const char32_t c = items.chars[i];
        if (plain) {  // no case mapping: skip the per-character text round trip
            entries.push_back({i, c});
            continue;
        }
        std::string mapped;
        if (synthetic_small_caps && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) {
            mapped = base::to_upper(utf8_of(c));
            synthetic[i - run.start] = 1;
        } else {
            std::optional<char32_t> prev;
            if (i > 0) prev = items.chars[i - 1];
            mapped = model::apply_text_case(style.text_case, utf8_of(c), prev);
        }
        for (char32_t m : base::decode_utf8(mapped))
            entries.push_back({i, m});
    }

    const std::vector<double> user = variation_coords(face, style);
    NormCoords coords = face.axes.empty() ? empty_coords() : normalize_coords(face, user);
    if (!coords) coords = empty_coords();

    AdvanceMemo advances(face, coords);
    std::vector<Glyph> glyphs;
    if (!shape_with_harfbuzz(face, entries, (run.level & 1) != 0, features_of(text, native_small_caps),
                             coords, glyphs)) {
        glyphs.clear();
        glyphs.reserve(entries.size());
        for (const Entry& e : entries) {
            const std::uint16_t g = face_glyph_for_char(face, e.cp);
            glyphs.push_back({g, e.source, clamp_trunc(advances.get(g)), 0, 0});
        }
    }

    // The end of each glyph's cluster: the next greater cluster value after it, found for all glyphs
    // in one backward pass with a stack (a forward search per glyph is quadratic in the run).
    const std::size_t n = glyphs.size();
    std::vector<unsigned> cluster_end(n, run.end);
    std::vector<std::size_t> stack;
    for (std::size_t k = n; k-- > 0;) {
        while (!stack.empty() && glyphs[stack.back()].cluster <= glyphs[k].cluster)
            stack.pop_back();
        // Values kept are greater than glyphs[k]'s; the nearest such glyph after k is on top.
        if (!stack.empty()) cluster_end[k] = glyphs[stack.back()].cluster;
        stack.push_back(k);
    }

    const double u = face.units_per_em > 0 ? face.units_per_em : 1;
    for (std::size_t k = 0; k < n; ++k) {
        const Glyph& g = glyphs[k];
        const unsigned c = g.cluster;
        const unsigned e = std::max(cluster_end[k], c + 1);
        const bool last_of_cluster = k + 1 == n || glyphs[k + 1].cluster != c;
        const bool synth = c >= run.start && c < run.end && synthetic[c - run.start];
        const double s = synth ? 0.72 : 1.0;
        ShapedItem item;
        item.coords = coords;
        item.scale = s;
        item.spacing = last_of_cluster ? (e - c) * spacing_px : 0;
        const double a = advances.get(static_cast<std::uint16_t>(g.id));
        item.advance =
            item.spacing +
            s * size * (round_half_away(a * 1024 / u) + round_half_away((g.x_advance - a) * 1024 / u)) / 1024;
        item.x_offset = g.x_offset * size / u * s;
        item.y_offset = g.y_offset * size / u * s;
        item.cluster_start = c;
        item.cluster_end = e;
        item.style = run.style;
        item.face = run.face;
        item.glyph_id = g.id;
        item.ch = c < items.chars.size() ? items.chars[c] : 0;
        item.level = run.level;
        out.push_back(std::move(item));
    }
}

std::vector<ShapedItem> shape_runs(const Itemisation& items, const model::TextData& text) {
    std::vector<ShapedItem> out;
    // About one glyph per character; an exact reserve per run would copy the list once per run.
    out.reserve(items.chars.size());
    for (const TextRun& run : items.runs)
        shape_run(items, text, run, out);
    return out;
}

}  // namespace brendosta::text
