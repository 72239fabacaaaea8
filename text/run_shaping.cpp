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

// Buffers one thread reuses from run to run; a very long run's room is given back afterwards.
struct Scratch {
    hb_buffer_t* buf = hb_buffer_create();
    std::vector<Entry> entries;
    std::vector<Glyph> glyphs;
    std::vector<unsigned> cluster_end;
    std::vector<std::size_t> stack;
    std::vector<std::uint8_t> synthetic;
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { hb_buffer_destroy(buf); }

    void trim() {
        static constexpr std::size_t kKeep = 1u << 16;
        if (glyphs.capacity() <= kKeep && entries.capacity() <= kKeep && hb_buffer_get_length(buf) <= kKeep)
            return;
        entries = {};
        glyphs = {};
        cluster_end = {};
        stack = {};
        synthetic = {};
        hb_buffer_destroy(buf);
        buf = hb_buffer_create();
    }
};

Scratch& scratch() {
    // HarfBuzz looks its default language up on the first shaping, and two threads doing that at once race
    // inside it: looked up once, before any thread shapes.
    [[maybe_unused]] static const hb_language_t kDefaultLanguage = hb_language_get_default();
    thread_local Scratch s;
    return s;
}

// The shaper's output read in place, in logical order (its own order reversed for right to left).
struct ShaperGlyphs {
    const hb_glyph_info_t* info = nullptr;
    const hb_glyph_position_t* pos = nullptr;
    std::size_t count = 0;
    unsigned base = 0;  // added to every cluster
    bool rtl = false;
    std::size_t size() const { return count; }
    std::size_t at(std::size_t k) const { return rtl ? count - 1 - k : k; }
    std::uint32_t id(std::size_t k) const { return info[at(k)].codepoint; }
    unsigned cluster(std::size_t k) const { return info[at(k)].cluster + base; }
    double x_advance(std::size_t k) const { return static_cast<double>(pos[at(k)].x_advance); }
    double x_offset(std::size_t k) const { return static_cast<double>(pos[at(k)].x_offset); }
    double y_offset(std::size_t k) const { return static_cast<double>(pos[at(k)].y_offset); }
};

// Glyphs made without the shaper.
struct OwnGlyphs {
    const std::vector<Glyph>& glyphs;
    std::size_t size() const { return glyphs.size(); }
    std::uint32_t id(std::size_t k) const { return glyphs[k].id; }
    unsigned cluster(std::size_t k) const { return glyphs[k].cluster; }
    double x_advance(std::size_t k) const { return glyphs[k].x_advance; }
    double x_offset(std::size_t k) const { return glyphs[k].x_offset; }
    double y_offset(std::size_t k) const { return glyphs[k].y_offset; }
};

// From this length on a run's characters are written into the shaper's buffer in place: for a few, the
// three calls that takes cost more than adding them.
constexpr unsigned kFilledInPlace = 32;

// Shapes characters [start, end) of `chars` (with their indexes as clusters) or, when `entries` is not
// null, those entries; fills `glyphs` in logical order.
bool shape_with_harfbuzz(const FontFace& face, const std::u32string& chars, unsigned start, unsigned end,
                         const std::vector<Entry>* entries, bool rtl,
                         const std::vector<hb_feature_t>& features, const NormCoords& coords, Scratch& sc,
                         ShaperGlyphs& out) {
    if (!face.hb_font || !face.hb_face || hb_face_get_glyph_count(face.hb_face) == 0) return false;
    hb_buffer_t* buf = sc.buf;
    hb_buffer_clear_contents(buf);
    unsigned base = 0;
    if (entries) {
        for (const Entry& e : *entries)
            hb_buffer_add(buf, e.cp, e.source);
    } else if (end - start > static_cast<unsigned>(std::numeric_limits<int>::max())) {
        for (unsigned i = start; i < end; ++i)  // past what the counted call takes
            hb_buffer_add(buf, chars[i], i);
    } else if (end - start >= kFilledInPlace &&
               end - start <= static_cast<unsigned>(std::numeric_limits<int>::max() / 8) &&
               hb_buffer_set_length(buf, end - start)) {
        // What hb_buffer_add_utf32 below makes, written in place: the buffer zeroes the records in one
        // go, where the call adds them one at a time. Its replacement of what is no scalar value included.
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, nullptr);
        const hb_codepoint_t replacement = hb_buffer_get_replacement_codepoint(buf);
        const char32_t* from = chars.data() + start;
        for (unsigned k = 0; k < end - start; ++k) {
            const hb_codepoint_t c = from[k];
            info[k].codepoint = c >= 0xD800u && (c <= 0xDFFFu || c > 0x10FFFFu) ? replacement : c;
            info[k].cluster = k;
        }
        base = start;
    } else {
        // Without context, as one character at a time would add them; clusters count from `start`.
        hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(chars.data()) + start,
                            static_cast<int>(end - start), 0, static_cast<int>(end - start));
        base = start;
    }
    hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_font_t* font = instance_font(face, coords);
    hb_shape(font, buf, features.data(), static_cast<unsigned>(features.size()));
    hb_font_destroy(font);
    unsigned count = 0;
    out.info = hb_buffer_get_glyph_infos(buf, &count);
    out.pos = hb_buffer_get_glyph_positions(buf, &count);
    out.count = count;
    out.base = base;
    out.rtl = rtl;
    return true;
}

// Advances of one face's glyphs at one set of coordinates: the face's cache takes a lock and a hashed key
// per call; a text repeats its glyphs, so each answer is kept here for the text, with the rounded 1/1024 em
// value the layout adds up. Open addressing; it holds at most one entry per glyph id.
class AdvanceMemo {
  public:
    AdvanceMemo(const FontFace& face, const NormCoords& coords) : face_(face), coords_(coords) {
        u_ = face.units_per_em > 0 ? face.units_per_em : 1;
        slots_.resize(std::size_t{1} << bits_);
    }
    struct Slot {
        std::uint32_t key = 0;  // glyph + 1; 0 when free
        double advance = 0;     // font units
        double rounded = 0;     // round_half_away(advance * 1024 / units per em)
    };
    const Slot& get(std::uint16_t glyph) {
        const std::uint32_t key = std::uint32_t{glyph} + 1;
        std::size_t i = index_of(key);
        while (slots_[i].key != 0) {
            if (slots_[i].key == key) return slots_[i];
            i = (i + 1) & mask_;
        }
        return add(glyph, key, i);
    }
    const FontFace& face() const { return face_; }
    const NormCoords& coords() const { return coords_; }
    double units() const { return u_; }

    // The table as it stands, for a loop to keep in registers; a miss goes through get(), after which
    // the view is taken again.
    struct View {
        const Slot* slots;
        std::size_t mask;
        unsigned shift;
        const Slot* find(std::uint16_t glyph) const {
            const std::uint32_t key = std::uint32_t{glyph} + 1;
            std::size_t i = (key * 2654435761u) >> shift;
            for (;;) {
                const Slot& s = slots[i];
                if (s.key == key) return &s;
                if (s.key == 0) return nullptr;
                i = (i + 1) & mask;
            }
        }
    };
    View view() const { return {slots_.data(), mask_, 32 - bits_}; }

  private:
    // The first time a glyph is asked for: kept out of line so the look-up above inlines.
    [[gnu::noinline]] const Slot& add(std::uint16_t glyph, std::uint32_t key, std::size_t i) {
        const double a = glyph_advance(face_, glyph, coords_);
        slots_[i] = {key, a, round_half_away(a * 1024 / u_)};
        if (++used_ * 2 > slots_.size()) {
            grow();
            return slots_[find(key)];
        }
        return slots_[i];
    }
    std::size_t index_of(std::uint32_t key) const { return (key * 2654435761u) >> (32 - bits_); }
    std::size_t find(std::uint32_t key) const {
        std::size_t i = index_of(key);
        while (slots_[i].key != key)
            i = (i + 1) & mask_;
        return i;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        ++bits_;
        slots_.assign(std::size_t{1} << bits_, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == 0) continue;
            std::size_t i = index_of(s.key);
            while (slots_[i].key != 0)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    const FontFace& face_;
    NormCoords coords_;
    double u_ = 1;
    unsigned bits_ = 6;
    std::size_t mask_ = (std::size_t{1} << 6) - 1;  // slots_.size() - 1
    std::size_t used_ = 0;
    std::vector<Slot> slots_;
};

// The memos of one text's faces; a text with many faces keeps the most recent few.
class AdvanceMemos {
  public:
    AdvanceMemo& of(const FontFace& face, const NormCoords& coords) {
        for (auto& m : memos_)
            if (&m->face() == &face && m->coords() == coords) return *m;
        if (memos_.size() >= kKept) memos_.erase(memos_.begin());
        memos_.push_back(std::make_unique<AdvanceMemo>(face, coords));
        return *memos_.back();
    }

  private:
    static constexpr std::size_t kKept = 8;
    std::vector<std::unique_ptr<AdvanceMemo>> memos_;
};

// Short runs repeat within a text (its common words, the spaces between runs of another face), and the
// shaper's answer for a run depends only on its characters, face, coordinates, direction and features
// (it is shaped without context): each short run's glyphs are kept for the text and given again for the
// same characters in the same setting. Direct-mapped, with the kept glyphs bounded; one per thread, its
// slots of an earlier text told apart by their generation, so a short text pays no clearing.
class ShapeMemo {
  public:
    static constexpr unsigned kLongest = 32;  // characters of a run kept
    // Forgets every run kept, for the next text.
    void start_text() {
        if (++generation_ == 0) {  // wrapped: the old slots would look current
            slots_.fill(Slot{});
            generation_ = 1;
        }
        infos_.clear();
        positions_.clear();
    }
    // The glyphs kept for run `run` of `items` (clusters from 0, as the shaper gave them), or false.
    bool find(const Itemisation& items, const TextRun& run, const NormCoords& coords, bool rtl,
              bool native_small_caps, ShaperGlyphs& out) const {
        const Slot& s = slots_[slot_of(items, run, coords, rtl, native_small_caps)];
        if (!same(s, items, run, coords, rtl, native_small_caps)) return false;
        out.info = infos_.data() + s.first;
        out.pos = positions_.data() + s.first;
        out.count = s.count;
        out.base = run.start;
        out.rtl = rtl;
        return true;
    }
    void keep(const Itemisation& items, const TextRun& run, const NormCoords& coords, bool rtl,
              bool native_small_caps, const ShaperGlyphs& glyphs) {
        if (infos_.size() + glyphs.count > kKeptGlyphs) return;
        Slot& s = slots_[slot_of(items, run, coords, rtl, native_small_caps)];
        s = {generation_,   run.face.get(), coords.get(), run.start,        run.end - run.start,
             infos_.size(), glyphs.count,   rtl,          native_small_caps};
        infos_.insert(infos_.end(), glyphs.info, glyphs.info + glyphs.count);
        positions_.insert(positions_.end(), glyphs.pos, glyphs.pos + glyphs.count);
    }

  private:
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t kKeptGlyphs = std::size_t{1} << 14;
    struct Slot {
        std::uint64_t generation = 0;  // 0: free
        const FontFace* face = nullptr;
        const void* coords = nullptr;
        unsigned start = 0, length = 0;  // of the characters in the itemisation
        std::size_t first = 0, count = 0;
        bool rtl = false, native_small_caps = false;
    };
    static std::size_t slot_of(const Itemisation& items, const TextRun& run, const NormCoords& coords,
                               bool rtl, bool native_small_caps) {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(run.face.get()) ^
                          (reinterpret_cast<std::uintptr_t>(coords.get()) << 1) ^ (rtl ? 0x51u : 0) ^
                          (native_small_caps ? 0xA3u : 0);
        for (unsigned i = run.start; i < run.end; ++i)
            h = (h ^ items.chars[i]) * 0x100000001B3ull;
        return static_cast<std::size_t>((h ^ (h >> 29)) & (kSlots - 1));
    }
    bool same(const Slot& s, const Itemisation& items, const TextRun& run, const NormCoords& coords, bool rtl,
              bool native_small_caps) const {
        if (s.generation != generation_ || s.face != run.face.get() || s.coords != coords.get() ||
            s.rtl != rtl || s.native_small_caps != native_small_caps || s.length != run.end - run.start)
            return false;
        const char32_t* chars = items.chars.data();
        return std::equal(chars + run.start, chars + run.end, chars + s.start);
    }
    std::uint64_t generation_ = 0;
    std::array<Slot, kSlots> slots_{};
    std::vector<hb_glyph_info_t> infos_;
    std::vector<hb_glyph_position_t> positions_;
};

double clamp_trunc(double v) {
    if (std::isnan(v)) return 0;
    return std::trunc(std::clamp(v, -2147483648.0, 2147483647.0));
}

// One item per glyph of `glyphs` (a view in logical order) for run `run_index`. `kPlain`: the caller
// knows the run has no synthetic small capitals and no letter spacing (spacing_px is +0), so those terms
// are the constants they would compute to.
template <bool kPlain, class Glyphs>
void emit_items(const Glyphs& glyphs, const Itemisation& items, unsigned run_index, bool plain, Scratch& sc,
                AdvanceMemo& advances, double size, double spacing_px, std::vector<ShapedItem>& out) {
    const TextRun& run = items.runs[run_index];
    const FontFace& face = advances.face();
    // The end of each glyph's cluster is the next greater cluster value after it. In the usual ascending
    // order that is the next different value, found once per cluster as the loop below enters it; else all
    // are found in one backward pass with a stack (a forward search per glyph is quadratic in the run).
    const std::size_t n = glyphs.size();
    bool ascending = true;
    for (std::size_t k = 1; k < n && ascending; ++k)
        ascending = glyphs.cluster(k - 1) <= glyphs.cluster(k);
    std::vector<unsigned>& cluster_end = sc.cluster_end;
    if (!ascending) {
        cluster_end.assign(n, run.end);
        std::vector<std::size_t>& stack = sc.stack;
        stack.clear();
        for (std::size_t k = n; k-- > 0;) {
            while (!stack.empty() && glyphs.cluster(stack.back()) <= glyphs.cluster(k))
                stack.pop_back();
            // Values kept are greater than glyphs[k]'s; the nearest such glyph after k is on top.
            if (!stack.empty()) cluster_end[k] = glyphs.cluster(stack.back());
            stack.push_back(k);
        }
    }
    std::size_t next_cluster = 0;  // ascending: the first glyph after the current cluster
    unsigned current_end = run.end;

    const double u = face.units_per_em > 0 ? face.units_per_em : 1;
    const double no_adjustment = round_half_away(0.0 * 1024 / u);
    const std::array<BreakClass, 0x10000>& classes = basic_break_classes();
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned c = glyphs.cluster(k);
        const std::uint32_t id = glyphs.id(k);
        const double x_advance = glyphs.x_advance(k);
        const double x_offset = glyphs.x_offset(k);
        const double y_offset = glyphs.y_offset(k);
        if (ascending && k >= next_cluster) {
            next_cluster = k + 1;
            while (next_cluster < n && glyphs.cluster(next_cluster) == c)
                ++next_cluster;
            current_end = next_cluster < n ? glyphs.cluster(next_cluster) : run.end;
        }
        const unsigned e = std::max(ascending ? current_end : cluster_end[k], c + 1);
        double s = 1.0;
        double spacing = 0.0;
        if constexpr (!kPlain) {
            const bool last_of_cluster = k + 1 == n || glyphs.cluster(k + 1) != c;
            const bool synth = !plain && c >= run.start && c < run.end && sc.synthetic[c - run.start];
            s = synth ? 0.72 : 1.0;
            spacing = last_of_cluster ? (e - c) * spacing_px : 0;
        }
        const AdvanceMemo::Slot& a = advances.get(static_cast<std::uint16_t>(id));
        const double adjustment =
            x_advance == a.advance ? no_adjustment : round_half_away((x_advance - a.advance) * 1024 / u);
        const char32_t ch = c < items.chars.size() ? items.chars[c] : 0;
        emplace_aggregate(out, spacing + s * size * (a.rounded + adjustment) / 1024, spacing,
                          x_offset != 0 ? x_offset * size / u * s : 0.0,
                          y_offset != 0 ? y_offset * size / u * s : 0.0, c, e, run.style, run_index, id, ch,
                          run.level, false, ch < 0x10000 ? classes[ch] : break_class(ch), s != 1.0);
    }
}

// The usual case of emit_items: the shaper's glyphs with clusters ascending in logical order (its own
// order reversed for `kRtl`), no synthetic
// small capitals and no letter spacing (spacing_px is +0); the arithmetic is emit_items' with s = 1 and
// spacing = +0. The first pass gives each item the end of a one-glyph cluster and notes whether every
// cluster is one more than the one before, as in most text; when one is not, a second pass over the new
// items sets the ends (the next greater cluster, or the run's end) and tells whether the clusters ascend;
// when they do not, the items are taken back and the answer is false, for emit_items to do. The advance
// table is read through locals: a store of a byte field may alias anything, so through the memo every
// glyph would reload it. Out of line, so that its loop keeps its values in registers.
template <bool kRtl>
[[gnu::noinline]] bool emit_plain_items(const ShaperGlyphs& glyphs, const Itemisation& items,
                                        unsigned run_index, AdvanceMemo& advances, double size,
                                        std::vector<ShapedItem>& out) {
    const std::size_t n = glyphs.count;
    if (n == 0) return true;
    const TextRun& run = items.runs[run_index];
    const hb_glyph_info_t* const info = glyphs.info;
    const hb_glyph_position_t* const pos = glyphs.pos;
    const unsigned base = glyphs.base;
    const double u = advances.units();
    const double no_adjustment = round_half_away(0.0 * 1024 / u);
    const BreakClass* const classes = basic_break_classes().data();
    const char32_t* const chars = items.chars.data();
    const std::size_t char_count = items.chars.size();
    const unsigned style = run.style;
    const std::uint8_t level = run.level;
    const std::size_t first = out.size();
    // Room for the run at once, growing as the list would. The items are made first and written through a
    // plain pointer: appended one at a time, each waited for the list's end that the one before stored.
    // Made empty and every field written below: filled from a prototype, the fill copies it through a local
    // written a byte at a time, and each copy stalls on those partly written stores.
    if (out.capacity() - first < n) out.reserve(std::max(first + n, 2 * out.capacity()));
    out.resize(first + n);
    ShapedItem* const made = out.data() + first;
    AdvanceMemo::View table = advances.view();
    unsigned previous = info[kRtl ? n - 1 : 0].cluster + base - 1;
    unsigned irregular = 0;  // not zero once a cluster is not the one before plus one
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = kRtl ? n - 1 - k : k;
        const unsigned c = info[j].cluster + base;
        irregular |= c - previous - 1;
        previous = c;
        const std::uint32_t id = info[j].codepoint;
        const hb_glyph_position_t& p = pos[j];
        const AdvanceMemo::Slot* a = table.find(static_cast<std::uint16_t>(id));
        if (!a) [[unlikely]] {
            a = &advances.get(static_cast<std::uint16_t>(id));
            table = advances.view();  // the table may have grown
        }
        const auto x_advance = static_cast<double>(p.x_advance);
        const double adjustment =
            x_advance == a->advance ? no_adjustment : round_half_away((x_advance - a->advance) * 1024 / u);
        const char32_t ch = c < char_count ? chars[c] : 0;
        ShapedItem& item = made[k];
        item.advance = 0.0 + 1.0 * size * (a->rounded + adjustment) / 1024;
        item.spacing = 0.0;
        item.x_offset = p.x_offset != 0 ? static_cast<double>(p.x_offset) * size / u * 1.0 : 0.0;
        item.y_offset = p.y_offset != 0 ? static_cast<double>(p.y_offset) * size / u * 1.0 : 0.0;
        item.cluster_start = c;
        item.cluster_end = c + 1;
        item.style = style;
        item.run = run_index;
        item.glyph_id = id;
        item.ch = ch;
        item.level = level;
        item.newline = false;
        item.cls = ch < 0x10000 ? classes[ch] : break_class(ch);
        item.small_caps = false;
    }
    ShapedItem* const at = out.data();
    if (irregular == 0) {
        // Each cluster is one glyph and ends where the next starts; the last one at the run's end.
        ShapedItem& last = at[first + n - 1];
        last.cluster_end = std::max(run.end, last.cluster_start + 1);
        return true;
    }
    // The items of the cluster before `c` end where `c` starts, and at least one character after their own;
    // each was given the second when it was added, which is the answer when `c` follows at once.
    std::size_t cluster_first = first;  // the first item of the current cluster
    unsigned current = at[first].cluster_start;
    bool ascending = true;
    auto close_cluster = [&](unsigned c, std::size_t end) {
        const unsigned e = std::max(c, current + 1);
        if (e == current + 1) return;
        for (std::size_t i = cluster_first; i < end; ++i)
            at[i].cluster_end = e;
    };
    for (std::size_t i = first + 1; i < first + n; ++i) {
        const unsigned c = at[i].cluster_start;
        if (c == current) continue;
        ascending &= current <= c;
        close_cluster(c, i);
        cluster_first = i;
        current = c;
    }
    close_cluster(run.end, first + n);
    if (!ascending) out.resize(first);
    return ascending;
}

void shape_one(const Itemisation& items, const model::TextData& text, unsigned run_index, AdvanceMemos& memos,
               ShapeMemo* shapes, std::vector<ShapedItem>& out) {
    const TextRun& run = items.runs[run_index];
    const model::TextStyle& style = items.styles[run.style];
    if (run.newline) {
        ShapedItem& item = out.emplace_back();
        item.cluster_start = run.start;
        item.cluster_end = run.start + 1;
        item.style = run.style;
        item.run = run_index;
        item.ch = items.chars[run.start];
        item.level = run.level;
        item.newline = true;
        item.cls = break_class(item.ch);
        return;
    }
    const FontFace& face = *run.face;
    const double size = effective_font_size(style);
    const double spacing_px = letter_spacing_px(style);
    const bool small_caps = style.text_case == model::TextCase::smallCaps;
    const bool native_small_caps = small_caps && face_has_feature(face, make_tag('s', 'm', 'c', 'p'));
    const bool synthetic_small_caps = small_caps && !native_small_caps;

    Scratch& sc = scratch();
    const unsigned length = run.end - run.start;
    const bool plain = style.text_case == model::TextCase::original || native_small_caps;
    sc.entries.clear();
    sc.synthetic.clear();
    if (!plain) {
        sc.synthetic.assign(length, 0);
        for (unsigned i = run.start; i < run.end; ++i) {
            const char32_t c = items.chars[i];
            std::string mapped;
            if (synthetic_small_caps && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) {
                mapped = base::to_upper(utf8_of(c));
                sc.synthetic[i - run.start] = 1;
            } else {
                std::optional<char32_t> prev;
                if (i > 0) prev = items.chars[i - 1];
                mapped = model::apply_text_case(style.text_case, utf8_of(c), prev);
            }
            for (char32_t m : base::decode_utf8(mapped))
                sc.entries.push_back({i, m});
        }
    }

    NormCoords coords = run.coords;
    if (!coords) {  // a run made by hand rather than by the itemisation
        coords = face.axes.empty() ? empty_coords() : normalize_coords(face, variation_coords(face, style));
        if (!coords) coords = empty_coords();
    }

    AdvanceMemo& advances = memos.of(face, coords);
    ShaperGlyphs view;
    const bool rtl = (run.level & 1) != 0;
    const bool memoised = shapes && plain && length <= ShapeMemo::kLongest;
    bool shaped = memoised && shapes->find(items, run, coords, rtl, native_small_caps, view);
    if (!shaped) {
        shaped = shape_with_harfbuzz(face, items.chars, run.start, run.end, plain ? nullptr : &sc.entries,
                                     rtl, features_of(text, native_small_caps), coords, sc, view);
        if (shaped && memoised) shapes->keep(items, run, coords, rtl, native_small_caps, view);
    }
    if (!shaped) {
        sc.glyphs.clear();
        auto add = [&](unsigned source, char32_t cp) {
            const std::uint16_t g = face_glyph_for_char(face, cp);
            sc.glyphs.push_back({g, source, clamp_trunc(advances.get(g).advance), 0, 0});
        };
        if (plain) {
            for (unsigned i = run.start; i < run.end; ++i)
                add(i, items.chars[i]);
        } else {
            for (const Entry& e : sc.entries)
                add(e.source, e.cp);
        }
    }
    // +0 exactly: a spacing of -0 gives items a spacing of -0.
    const bool no_spacing = spacing_px == 0 && !std::signbit(spacing_px);
    const bool plain_run = shaped && plain && no_spacing;
    if (plain_run && (view.rtl ? emit_plain_items<true>(view, items, run_index, advances, size, out)
                               : emit_plain_items<false>(view, items, run_index, advances, size, out))) {
        // the usual case: done in one pass
    } else if (plain_run) {
        emit_items<true>(view, items, run_index, plain, sc, advances, size, spacing_px, out);
    } else if (shaped) {
        emit_items<false>(view, items, run_index, plain, sc, advances, size, spacing_px, out);
    } else {
        emit_items<false>(OwnGlyphs{sc.glyphs}, items, run_index, plain, sc, advances, size, spacing_px, out);
    }
    sc.trim();
}

}  // namespace

void shape_run(const Itemisation& items, const model::TextData& text, unsigned run,
               std::vector<ShapedItem>& out) {
    AdvanceMemos memos;
    shape_one(items, text, run, memos, nullptr, out);
}

std::vector<ShapedItem> shape_runs(const Itemisation& items, const model::TextData& text) {
    std::vector<ShapedItem> out;
    shape_runs_into(items, text, out);
    return out;
}

void shape_runs_into(const Itemisation& items, const model::TextData& text, std::vector<ShapedItem>& out) {
    out.clear();
    // About one glyph per character; an exact reserve per run would copy the list once per run.
    out.reserve(items.chars.size());
    AdvanceMemos memos;
    thread_local const std::unique_ptr<ShapeMemo> shapes = std::make_unique<ShapeMemo>();
    shapes->start_text();
    for (unsigned r = 0; r < items.runs.size(); ++r)
        shape_one(items, text, r, memos, shapes.get(), out);
}

}  // namespace brendosta::text
