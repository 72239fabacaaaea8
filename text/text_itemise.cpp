#include "text/text_itemise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/unicode.h"
#include "model/style_runs.h"
#include "text/break_rules.h"
#include "text/font_fallback.h"

namespace brendosta::text {
namespace {

const SharedFace kNoFace;

const NormCoords& empty_coords() {
    static const NormCoords empty = std::make_shared<const std::vector<std::int16_t>>();
    return empty;
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

constexpr std::size_t kKeptRoom = std::size_t{1} << 16;

template <bool kTest>
struct ThreeByteStretch {
    const unsigned char* in;
    char32_t* out;
    bool outside;  // kTest: stopped after a character outside the table
};

// Decodes three-byte characters from `in` while at least three bytes are left, their leads admit no
// overlong form and no surrogate (as in most CJK text: only the two continuation bytes need a look, and
// each character is below U+10000) and, with `kTest`, until one past a character outside `plain`.
template <bool kTest>
ThreeByteStretch<kTest> three_byte_stretch(const unsigned char* in, const unsigned char* end, char32_t* out,
                                           const std::bitset<0x10000>& plain) {
    // The last start with three bytes from it, as a bound compared once per character.
    const unsigned char* const stop = end - in > 2 ? end - 2 : in;
    while (in < stop) {
        const unsigned lead = in[0];
        if (!(lead - 0xE1u <= 0xECu - 0xE1u || lead - 0xEEu <= 1u)) break;
        const unsigned b1 = in[1] ^ 0x80u, b2 = in[2] ^ 0x80u;  // below 0x40 when continuations
        if ((b1 | b2) >= 0x40u) break;
        const char32_t c = ((lead & 0x0F) << 12) | (b1 << 6) | b2;
        *out++ = c;
        in += 3;
        if constexpr (kTest) {
            if (!plain[c]) return {in, out, true};
        }
    }
    return {in, out, false};
}

// The characters of well-formed UTF-8 in one tight pass; anything irregular goes to the general decoder,
// which owns the replacement rules. `general` is set to the index of the first character outside
// basic_plain_chars() (the size when there is none): the checks for emoji, bidi and clusters need only
// look from there on.
std::u32string decode_chars(std::string_view text, std::size_t& general) {
    const std::bitset<0x10000>& plain = basic_plain_chars();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Decoded into room this thread keeps (a character per byte at most), then copied out at its size:
    // cheaper than clearing room for every byte and shrinking it afterwards.
    thread_local std::u32string room;
    if (room.size() < n) room.resize(std::max(n, 2 * room.size()));
    char32_t* o = room.data();
    std::size_t i = 0, k = 0;
    // In a local until the end: through the reference, each character would reload it after its store.
    std::size_t first = std::u32string::npos;
    // Until the first character outside the table each one is tested; after it none need be.
    auto note = [&](char32_t c) {
        if (first == std::u32string::npos && (c >= 0x10000 || !plain[c])) first = k;
    };
    while (i < n) {
        const unsigned b0 = p[i];
        if (b0 < 0x80) {
            if (b0 == '\r' && first == std::u32string::npos) first = k;
            o[k++] = b0;
            ++i;
            continue;
        }
        if (b0 - 0xE1u <= 0xECu - 0xE1u || b0 - 0xEEu <= 1u) {
            // Until a character outside the table the stretch tests each one; after that one, none.
            const std::size_t from = i;
            if (first == std::u32string::npos) {
                const ThreeByteStretch<true> s = three_byte_stretch<true>(p + i, p + n, o + k, plain);
                if (s.outside) first = k + static_cast<std::size_t>(s.out - (o + k)) - 1;
                i = static_cast<std::size_t>(s.in - p);
                k = static_cast<std::size_t>(s.out - o);
            }
            if (first != std::u32string::npos) {
                const ThreeByteStretch<false> s = three_byte_stretch<false>(p + i, p + n, o + k, plain);
                i = static_cast<std::size_t>(s.in - p);
                k = static_cast<std::size_t>(s.out - o);
            }
            if (i != from) continue;  // else the lead is irregular here: the checks below take it
        }
        if (b0 >= 0xE0) {
            if (b0 <= 0xEF) {
                if (i + 2 < n && continuation(p[i + 1]) && continuation(p[i + 2])) {
                    const char32_t c = ((b0 & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
                    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                        note(c);
                        o[k++] = c;
                        i += 3;
                        continue;
                    }
                }
            } else if (b0 <= 0xF4 && i + 3 < n && continuation(p[i + 1]) && continuation(p[i + 2]) &&
                       continuation(p[i + 3])) {
                const char32_t c = ((b0 & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) |
                                   ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
                if (c >= 0x10000 && c <= 0x10FFFF) {
                    note(c);
                    o[k++] = c;
                    i += 4;
                    continue;
                }
            }
        } else if (b0 >= 0xC2 && i + 1 < n && continuation(p[i + 1])) {
            const char32_t c = ((b0 & 0x1F) << 6) | (p[i + 1] & 0x3F);
            note(c);
            o[k++] = c;
            i += 2;
            continue;
        }
        if (room.size() > kKeptRoom) room = {};
        std::u32string out = base::decode_utf8(text);
        general =
            std::find_if(out.begin(), out.end(), [&](char32_t c) { return c >= 0x10000 || !plain[c]; }) -
            out.begin();
        return out;
    }
    std::u32string out(room.data(), k);
    if (room.size() > kKeptRoom) room = {};
    general = first == std::u32string::npos ? k : first;
    return out;
}

bool covered_by_any(const Itemisation& items, char32_t c) {
    for (const StyleFaces& f : items.faces)
        if (f.primary && face_covers_char(*f.primary, c)) return true;
    for (const SharedFace& f : items.default_fallback)
        if (face_covers_char(*f, c)) return true;
    return false;
}

// Texts repeat their characters, and each answer costs a look-up in every face tried: small direct-mapped
// memos of the last answers, per itemisation.
constexpr std::size_t kMemoSlots = 256;

std::size_t memo_slot(char32_t c, unsigned style) {
    return (c ^ (style * 0x9E3779B1u)) & (kMemoSlots - 1);
}

class FaceMemo {
  public:
    // `track`: each character first seen is also checked against every face, as wants_emoji_faces does,
    // so a text whose characters all pass through here needs no pass of its own for that.
    FaceMemo(const Itemisation& items, bool track) : items_(items), track_(track) {}
    // The same face select_face gives (a reference into `items`, which must not change meanwhile). Line
    // separators are answered without the memo: so no slot holds one, and known_same_face stops at them
    // without a test of its own.
    const SharedFace& select(unsigned style, char32_t c) {
        if (is_line_separator(c)) return select_face(items_, style, c);
        Slot& s = slots_[memo_slot(c, style)];
        if (s.key != key_of(style, c)) {
            s = {key_of(style, c), &select_face(items_, style, c)};
            if (track_ && !uncovered_) uncovered_ = !covered_by_any(items_, c);
        }
        return *s.face;
    }
    bool uncovered() const { return uncovered_; }

    // The first index from `q` on, before `end`, whose character is a line separator, is not among the
    // last answers for `style`, or has a face other than `face` (or one of another id): the characters
    // before it need no select(). Out of line, so its loop keeps what it reads in registers.
    [[gnu::noinline]] unsigned known_same_face(unsigned style, const SharedFace& face, const char32_t* chars,
                                               unsigned q, unsigned end) const {
        const std::uint32_t face_id = face->face_id;
        const Slot* const slots = slots_.data();
        const char32_t* at = chars + q;
        for (const char32_t* const stop = chars + end; at < stop; ++at) {
            const char32_t c = *at;
            const Slot& s = slots[memo_slot(c, style)];
            if (s.key != key_of(style, c)) break;
            if (s.face != &face && (*s.face)->face_id != face_id) break;
        }
        return static_cast<unsigned>(at - chars);
    }

  private:
    // Style and character in one word; a free slot holds a style no text has.
    static std::uint64_t key_of(unsigned style, char32_t c) { return (std::uint64_t{style} << 32) | c; }
    struct Slot {
        std::uint64_t key = ~std::uint64_t{0};
        const SharedFace* face = nullptr;  // set with the key
    };
    const Itemisation& items_;
    bool track_ = false;
    bool uncovered_ = false;
    std::array<Slot, kMemoSlots> slots_{};
};

// `general`: no character before it is an emoji.
bool wants_emoji_faces(const Itemisation& items, std::size_t general) {
    struct Slot {
        char32_t c = 0;
        bool known = false;
    };
    std::array<Slot, kMemoSlots> seen{};
    for (std::size_t i = 0; i < items.chars.size(); ++i) {
        const char32_t c = items.chars[i];
        if (i >= general && is_emoji_char(c)) return true;
        if (is_line_separator(c)) continue;
        Slot& s = seen[memo_slot(c, 0)];
        if (s.known && s.c == c) continue;  // covered: an uncovered one would have returned
        if (!covered_by_any(items, c)) return true;
        s = {c, true};
    }
    return false;
}

void append_emoji_faces_locked(Itemisation& items, FontDatabase& db) {
    items.emoji = emoji_faces(db);
    items.default_fallback.insert(items.default_fallback.end(), items.emoji.begin(), items.emoji.end());
}

void add_emoji_faces_locked(Itemisation& items, FontDatabase& db, std::size_t general = 0) {
    if (wants_emoji_faces(items, general)) append_emoji_faces_locked(items, db);
}

// Characters that no listed face covers take an installed face the system offers for them, after every
// list; a few distinct characters and faces per text, so a text of many scripts stays quick to lay out.
void add_system_faces_locked(Itemisation& items, FontDatabase& db, std::size_t general) {
    if (!db.installed_fonts_indexed) return;
    constexpr std::size_t kMaxAsked = 64, kMaxAdded = 8;
    std::array<char32_t, kMemoSlots> asked{};
    std::size_t questions = 0, added = 0;
    for (std::size_t i = general; i < items.chars.size() && questions < kMaxAsked && added < kMaxAdded; ++i) {
        const char32_t c = items.chars[i];
        if (c < 0x80 || is_line_separator(c) || is_emoji_char(c)) continue;
        char32_t& slot = asked[memo_slot(c, 0)];
        if (slot == c) continue;
        slot = c;
        if (covered_by_any(items, c)) continue;
        ++questions;
        const std::optional<SharedFace> face = system_face_for_char(db, c, "Regular");
        if (!face) continue;
        ++added;
        items.default_fallback.push_back(*face);
        for (StyleFaces& f : items.faces)
            if (std::find(f.fallback.begin(), f.fallback.end(), *face) == f.fallback.end())
                f.fallback.push_back(*face);
    }
}

// `general` as decode_chars gives it; the emoji faces are left to the caller when it is the size.
void resolve_faces(Itemisation& items, FontStore& store, const GivenFaces* given, std::size_t general) {
    FontDatabase& db = store.database();
    std::unique_lock lock(store.mutex());
    if (given && !given->by_style.empty()) {
        items.default_fallback = given->by_style.front().second.fallback;
        items.faces.reserve(items.styles.size());
        for (const model::TextStyle& style : items.styles)
            items.faces.push_back(*given->for_style(style.font_style));
        if (general < items.chars.size()) {
            add_emoji_faces_locked(items, db, general);
            add_system_faces_locked(items, db, general);
        }
        return;
    }
    items.default_fallback = fallback_faces(db, "Regular");
    // Each list costs a look-up per fallback family: one per distinct font style.
    std::vector<std::pair<std::string_view, const std::vector<SharedFace>*>> lists{
        {"Regular", &items.default_fallback}};
    std::vector<std::unique_ptr<std::vector<SharedFace>>> made;
    items.faces.reserve(items.styles.size());
    for (const model::TextStyle& style : items.styles) {
        ensure_family_loaded(db, style.font_family, style.font_style);
        StyleFaces faces;
        auto found = find_face(db, style.font_family, style.font_style);
        faces.primary = found ? *found : default_face(db).value_or(nullptr);
        auto list = std::find_if(lists.begin(), lists.end(),
                                 [&](const auto& l) { return l.first == style.font_style; });
        if (list == lists.end()) {
            made.push_back(std::make_unique<std::vector<SharedFace>>(fallback_faces(db, style.font_style)));
            lists.emplace_back(style.font_style, made.back().get());
            list = lists.end() - 1;
        }
        faces.fallback = *list->second;
        items.faces.push_back(std::move(faces));
    }
    if (general < items.chars.size()) {
        add_emoji_faces_locked(items, db, general);
        add_system_faces_locked(items, db, general);
    }
}

}  // namespace

void add_emoji_faces(Itemisation& items, FontStore& store) {
    FontDatabase& db = store.database();
    std::unique_lock lock(store.mutex());
    add_emoji_faces_locked(items, db);
}

bool is_emoji_char(char32_t c) {
    return (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F300 && c <= 0x1FAFF);
}
bool is_line_separator(char32_t c) {
    return c == 0x0A || c == 0x2028;
}

double effective_font_size(const model::TextStyle& style) {
    if (!std::isfinite(style.font_size)) return 12;
    return std::clamp(style.font_size, 0.5, 5000.0);
}

double letter_spacing_px(const model::TextStyle& style) {
    if (const auto* pct = std::get_if<model::LetterSpacingPercent>(&style.letter_spacing))
        return pct->value * effective_font_size(style) / 100;
    return std::get<model::LetterSpacingPixels>(style.letter_spacing).value;
}

const SharedFace& select_face(const Itemisation& items, unsigned style, char32_t c) {
    const StyleFaces& faces = items.faces[style];
    const SharedFace& primary = faces.primary;
    if (!primary) return kNoFace;
    if (is_emoji_char(c) && !primary->has_bitmaps && !primary->has_colr) {
        for (const SharedFace& f : items.emoji)
            if (face_covers_char(*f, c)) return f;
    }
    if (is_line_separator(c) || face_covers_char(*primary, c)) return primary;
    for (const SharedFace& f : faces.fallback)
        if (face_covers_char(*f, c)) return f;
    return primary;
}

const StyleFaces* GivenFaces::for_style(std::string_view font_style) const {
    for (const auto& [style, faces] : by_style)
        if (style == font_style) return &faces;
    return by_style.empty() ? nullptr : &by_style.front().second;
}

Itemisation itemise_text(const model::TextData& text, FontStore& store, const GivenFaces* faces) {
    Itemisation items;
    std::size_t general = 0;
    items.chars = decode_chars(text.characters, general);
    const auto n = static_cast<unsigned>(items.chars.size());

    // Distinct styles by full equality: a NaN field never matches, so such a span gets its own entry.
    struct Span {
        unsigned start, end, style;
    };
    std::vector<Span> spans;
    for (const model::TextSpan& s : model::text_style_spans(text, n)) {
        unsigned index = 0;
        while (index < items.styles.size() && !(items.styles[index] == *s.style))
            ++index;
        if (index == items.styles.size()) items.styles.push_back(*s.style);
        spans.push_back({static_cast<unsigned>(std::min<std::uint64_t>(s.start, n)),
                         static_cast<unsigned>(std::min<std::uint64_t>(s.end, n)), index});
    }

    resolve_faces(items, store, faces, general);

    // Characters before `general` hold nothing that calls for bidi, and each starts its own cluster.
    items.has_bidi = needs_bidi(std::u32string_view(items.chars).substr(general));
    if (items.has_bidi) {
        BidiLevels bidi = bidi_levels(items.chars);
        items.levels = std::move(bidi.levels);
        items.paragraph_rtl = std::move(bidi.paragraph_rtl);
    } else {
        items.levels.assign(n, 0);
        items.paragraph_rtl.assign(n, 0);
    }
    if (general >= n) {
        items.cluster_starts.assign(n, 1);
    } else {
        items.cluster_starts = grapheme_starts(std::u32string_view(items.chars));
        items.cluster_starts.resize(n, 1);
    }

    // Without an emoji among the characters the runs never consult the emoji faces, so whether the text
    // wants them can be told from the look-ups below when those see every character: every character
    // starts a cluster and the spans, each with a face, tile the text.
    bool tiled = general >= n;
    for (std::size_t i = 0; i < spans.size() && tiled; ++i)
        tiled = spans[i].start == (i == 0 ? 0 : spans[i - 1].end) && items.faces[spans[i].style].primary;
    tiled = tiled && (spans.empty() ? n == 0 : spans.back().end == n);
    FaceMemo memo(items, tiled);
    for (const Span& span : spans) {
        if (!items.faces[span.style].primary) continue;
        unsigned p = span.start;
        while (p < span.end) {
            const char32_t c = items.chars[p];
            const SharedFace& face = memo.select(span.style, c);
            const std::uint8_t level = items.levels[p];
            if (is_line_separator(c)) {
                items.runs.push_back({p, p + 1, span.style, face, level, true, {}});
                ++p;
                continue;
            }
            unsigned q = p + 1;
            const std::uint32_t face_id = face->face_id;
            // Plain pointers: through the vectors every store into the memo would reload them.
            const char32_t* chars = items.chars.data();
            const std::uint8_t* levels = items.levels.data();
            const std::uint8_t* starts = items.cluster_starts.data();
            const bool bidi = items.has_bidi;
            if (!bidi && general >= n) {
                // Every character starts its cluster and all levels are 0: only the face can end the run.
                const unsigned end = span.end;
                const unsigned style = span.style;
                for (; q < end; ++q) {
                    q = memo.known_same_face(style, face, chars, q, end);
                    if (q == end) break;
                    const char32_t c = chars[q];
                    if (is_line_separator(c)) break;
                    const SharedFace& next = memo.select(style, c);
                    if (&next != &face && next->face_id != face_id) break;
                }
            } else {
                while (q < span.end && !is_line_separator(chars[q]) && (!bidi || levels[q] == level)) {
                    if (starts[q]) {
                        const SharedFace& next = memo.select(span.style, chars[q]);
                        if (&next != &face && next->face_id != face_id) break;
                    }
                    ++q;
                }
            }
            items.runs.push_back({p, q, span.style, face, level, false, {}});
            p = q;
        }
    }

    if (general >= n) {
        if (tiled ? memo.uncovered() : wants_emoji_faces(items, general)) {
            FontDatabase& db = store.database();
            std::unique_lock lock(store.mutex());
            append_emoji_faces_locked(items, db);
        }
    }

    // Coordinates once per style and variable face, shared by its runs and glyphs.
    std::unordered_map<std::uint64_t, NormCoords> known;
    for (TextRun& run : items.runs) {
        if (run.newline || !run.face || run.face->axes.empty()) {
            run.coords = empty_coords();
            continue;
        }
        const std::uint64_t key = (std::uint64_t{run.style} << 32) | run.face->face_id;
        auto [it, fresh] = known.try_emplace(key);
        if (fresh) {
            it->second = normalize_coords(*run.face, variation_coords(*run.face, items.styles[run.style]));
            if (!it->second) it->second = empty_coords();
        }
        run.coords = it->second;
    }
    return items;
}

}  // namespace brendosta::text
