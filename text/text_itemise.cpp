#include "text/text_itemise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "base/unicode.h"
#include "model/style_runs.h"
#include "text/break_rules.h"
#include "text/font_fallback.h"

namespace brendosta::text {
namespace {

const SharedFace kNoFace;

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
    explicit FaceMemo(const Itemisation& items) : items_(items) {}
    // The same face select_face gives (a reference into `items`, which must not change meanwhile).
    const SharedFace& select(unsigned style, char32_t c) {
        Slot& s = slots_[memo_slot(c, style)];
        if (!s.face || s.c != c || s.style != style) s = {c, style, &select_face(items_, style, c)};
        return *s.face;
    }

  private:
    struct Slot {
        char32_t c = 0;
        unsigned style = 0;
        const SharedFace* face = nullptr;
    };
    const Itemisation& items_;
    std::array<Slot, kMemoSlots> slots_{};
};

bool wants_emoji_faces(const Itemisation& items) {
    struct Slot {
        char32_t c = 0;
        bool known = false;
    };
    std::array<Slot, kMemoSlots> seen{};
    for (char32_t c : items.chars) {
        if (is_emoji_char(c)) return true;
        if (is_line_separator(c)) continue;
        Slot& s = seen[memo_slot(c, 0)];
        if (s.known && s.c == c) continue;  // covered: an uncovered one would have returned
        if (!covered_by_any(items, c)) return true;
        s = {c, true};
    }
    return false;
}

void resolve_faces(Itemisation& items, FontStore& store) {
    FontDatabase& db = store.database();
    std::unique_lock lock(store.mutex());
    items.default_fallback = fallback_faces(db, "Regular");
    items.faces.reserve(items.styles.size());
    for (const model::TextStyle& style : items.styles) {
        ensure_family_loaded(db, style.font_family, style.font_style);
        StyleFaces faces;
        auto found = find_face(db, style.font_family, style.font_style);
        faces.primary = found ? *found : default_face(db).value_or(nullptr);
        faces.fallback = fallback_faces(db, style.font_style);
        items.faces.push_back(std::move(faces));
    }
    if (wants_emoji_faces(items)) {
        items.emoji = emoji_faces(db);
        items.default_fallback.insert(items.default_fallback.end(), items.emoji.begin(), items.emoji.end());
    }
}

}  // namespace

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

Itemisation itemise_text(const model::TextData& text, FontStore& store) {
    Itemisation items;
    items.chars = base::decode_utf8(text.characters);
    const auto n = static_cast<unsigned>(items.chars.size());

    // Distinct styles by full equality: a NaN field never matches, so such a span gets its own entry.
    struct Span {
        unsigned start, end, style;
    };
    std::vector<Span> spans;
    for (const model::TextSpan& s : model::text_style_spans(text)) {
        unsigned index = 0;
        while (index < items.styles.size() && !(items.styles[index] == *s.style))
            ++index;
        if (index == items.styles.size()) items.styles.push_back(*s.style);
        spans.push_back({static_cast<unsigned>(std::min<std::uint64_t>(s.start, n)),
                         static_cast<unsigned>(std::min<std::uint64_t>(s.end, n)), index});
    }

    resolve_faces(items, store);

    items.has_bidi = needs_bidi(items.chars);
    if (items.has_bidi) {
        BidiLevels bidi = bidi_levels(items.chars);
        items.levels = std::move(bidi.levels);
        items.paragraph_rtl = std::move(bidi.paragraph_rtl);
    } else {
        items.levels.assign(n, 0);
        items.paragraph_rtl.assign(n, 0);
    }
    items.cluster_starts = grapheme_starts(std::u32string_view(items.chars));
    items.cluster_starts.resize(n, 1);

    FaceMemo memo(items);
    for (const Span& span : spans) {
        if (!items.faces[span.style].primary) continue;
        unsigned p = span.start;
        while (p < span.end) {
            const char32_t c = items.chars[p];
            const SharedFace& face = memo.select(span.style, c);
            const std::uint8_t level = items.levels[p];
            if (is_line_separator(c)) {
                items.runs.push_back({p, p + 1, span.style, face, level, true});
                ++p;
                continue;
            }
            unsigned q = p + 1;
            while (q < span.end && !is_line_separator(items.chars[q]) && items.levels[q] == level) {
                if (items.cluster_starts[q] &&
                    memo.select(span.style, items.chars[q])->face_id != face->face_id)
                    break;
                ++q;
            }
            items.runs.push_back({p, q, span.style, face, level, false});
            p = q;
        }
    }
    return items;
}

}  // namespace brendosta::text
