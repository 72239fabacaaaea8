#include "text/paragraph_layout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "base/unicode.h"
#include "model/style_runs.h"
#include "text/break_rules.h"
#include "text/line_breaking.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"

namespace brendosta::text {
namespace {

// Both generations together; one paragraph bigger than an eighth of it is used once and not kept.
constexpr std::size_t kKeptBytes = std::size_t{128} << 20;
constexpr std::size_t kBucketEntries = 8;
constexpr std::size_t kBrokenPerParagraph = 4;  // widths and list settings one paragraph is broken at

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A style run of the paragraph, from its first character.
struct KeyRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    model::TextStyle style;
};

struct PieceLine {
    LineMetrics metrics;
    double width = 0;
    bool hard = false;
};
using PieceLines = std::vector<PieceLine>;

// What the cutting into lines takes from the rest of the text.
struct BreakInputs {
    model::ParaList entry;
    double list_indent = 0;
    double hanging_offset = 0;
    double paragraph_indent = 0;
    double width = 0;
    bool hang_start = false;
    bool hang_end = false;
    bool wrap = false;
    bool last = false;  // the text's last paragraph, which ends without a line feed
    model::TextAlignH align = model::TextAlignH::left;
    bool operator==(const BreakInputs& o) const {
        return entry == o.entry && same_bits(list_indent, o.list_indent) &&
               same_bits(hanging_offset, o.hanging_offset) &&
               same_bits(paragraph_indent, o.paragraph_indent) && same_bits(width, o.width) &&
               hang_start == o.hang_start && hang_end == o.hang_end && wrap == o.wrap && last == o.last &&
               align == o.align;
    }
};

// One paragraph (with its line feed) itemised and shaped alone, and the lines it was cut into.
struct ShapedParagraph {
    // The key.
    std::string bytes;
    std::vector<KeyRun> runs;
    model::TextStyle empty_style;  // compared only for the empty last paragraph, which has no runs
    std::map<std::string, bool> features;
    bool bidi = false;
    const FontStore* store = nullptr;

    unsigned chars = 0;
    Itemisation items;
    std::vector<ShapedItem> shaped;
    std::size_t held = 0;

    mutable std::mutex mutex;
    mutable std::vector<std::pair<BreakInputs, std::shared_ptr<const PieceLines>>> broken;
};
using SharedParagraph = std::shared_ptr<const ShapedParagraph>;

// Two generations: a search promotes what it finds to the current one, and a full current one becomes the
// previous, dropping the older; paragraphs in use stay while old versions of an edited one go.
struct ParagraphCache {
    using Map = std::unordered_map<std::uint64_t, std::vector<SharedParagraph>>;
    std::mutex mutex;
    Map current, previous;
    std::size_t current_bytes = 0, previous_bytes = 0;
    std::size_t current_entries = 0, previous_entries = 0;
    std::uint64_t clears = 0;

    void clear_locked() {
        current = {};
        previous = {};
        current_bytes = previous_bytes = current_entries = previous_entries = 0;
        ++clears;
    }
    void add_locked(std::uint64_t hash, SharedParagraph p) {
        std::vector<SharedParagraph>& bucket = current[hash];
        if (bucket.size() >= kBucketEntries) {
            current_bytes -= bucket.front()->held;
            --current_entries;
            bucket.erase(bucket.begin());
        }
        current_bytes += p->held;
        ++current_entries;
        bucket.push_back(std::move(p));
        if (current_bytes > kKeptBytes / 2) {
            previous = std::move(current);
            previous_bytes = current_bytes;
            previous_entries = current_entries;
            current = {};
            current_bytes = current_entries = 0;
        }
    }
};

ParagraphCache& cache() {
    static auto* made = new ParagraphCache;  // lives for the process; never destroyed under late callers
    return *made;
}

// A paragraph of the text being measured.
struct ParagraphRef {
    std::string_view bytes;
    std::uint64_t start = 0;  // first character
    std::size_t first_span = 0;
    const model::TextStyle* empty_style = nullptr;
    std::uint64_t hash = 0;
    SharedParagraph shaped;
};

struct TextView {
    const model::TextData& text;
    const std::vector<model::TextSpan>& spans;
    bool bidi;
    const FontStore* store;
};

// The text's spans over characters [start, start + chars), from `first`, as the paragraph's own runs.
template <class F>
void for_each_clipped(const TextView& t, std::size_t first, std::uint64_t start, std::uint64_t chars, F&& f) {
    const std::uint64_t end = start + chars;
    for (std::size_t i = first; i < t.spans.size() && t.spans[i].start < end; ++i) {
        const std::uint64_t a = std::max(t.spans[i].start, start), b = std::min(t.spans[i].end, end);
        if (a < b && !f(a - start, b - start, *t.spans[i].style)) return;
    }
}

bool matches(const ShapedParagraph& p, const TextView& t, const ParagraphRef& r) {
    if (p.store != t.store || p.bidi != t.bidi || p.bytes != r.bytes || p.features != t.text.features)
        return false;
    if (p.chars == 0) return p.runs.empty() && r.empty_style && p.empty_style == *r.empty_style;
    std::size_t k = 0;
    bool same = true;
    for_each_clipped(
        t, r.first_span, r.start, p.chars, [&](std::uint64_t a, std::uint64_t b, const model::TextStyle& s) {
            same = k < p.runs.size() && p.runs[k].start == a && p.runs[k].end == b && p.runs[k].style == s;
            ++k;
            return same;
        });
    return same && k == p.runs.size();
}

SharedParagraph find_locked(ParagraphCache& c, const TextView& t, const ParagraphRef& r) {
    if (auto it = c.current.find(r.hash); it != c.current.end())
        for (const SharedParagraph& p : it->second)
            if (matches(*p, t, r)) return p;
    if (auto it = c.previous.find(r.hash); it != c.previous.end()) {
        std::vector<SharedParagraph>& bucket = it->second;
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (!matches(*bucket[i], t, r)) continue;
            SharedParagraph p = std::move(bucket[i]);
            bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
            c.previous_bytes -= p->held;
            --c.previous_entries;
            c.add_locked(r.hash, p);
            return p;
        }
    }
    return nullptr;
}

std::shared_ptr<ShapedParagraph> shape_paragraph(const TextView& t, const ParagraphRef& r, FontStore& store) {
    auto p = std::make_shared<ShapedParagraph>();
    p->bytes = std::string(r.bytes);
    p->features = t.text.features;
    p->bidi = t.bidi;
    p->store = t.store;
    p->chars = static_cast<unsigned>(base::char_count(r.bytes));
    model::TextData alone;
    alone.characters = p->bytes;
    alone.features = t.text.features;
    alone.style = r.empty_style ? *r.empty_style : t.text.style;
    if (p->chars == 0) {
        p->empty_style = alone.style;
    } else {
        for_each_clipped(t, r.first_span, r.start, p->chars,
                         [&](std::uint64_t a, std::uint64_t b, const model::TextStyle& s) {
                             p->runs.push_back({a, b, s});
                             alone.runs.push_back({a, b, s});
                             return true;
                         });
    }
    p->items = itemise_text(alone, store, t.bidi);
    if (p->items.chars.size() != p->chars) return nullptr;  // the decoders disagree: not laid out here
    for (const StyleFaces& f : p->items.faces)
        if (!f.primary) return nullptr;  // no fonts at all: the whole layout handles it
    shape_runs_into(p->items, alone, p->shaped);
    p->shaped.shrink_to_fit();
    p->held = sizeof(ShapedParagraph) + p->bytes.size() + p->runs.size() * sizeof(KeyRun) +
              p->items.chars.size() * (sizeof(char32_t) + 3) + p->items.runs.size() * sizeof(TextRun) +
              p->items.styles.size() * sizeof(model::TextStyle) + p->shaped.size() * sizeof(ShapedItem);
    return p;
}

// The lines of one paragraph as the whole text's layout cuts them.
std::shared_ptr<const PieceLines> lines_of(const ShapedParagraph& p, const BreakInputs& in) {
    std::lock_guard lock(p.mutex);
    for (const auto& [key, lines] : p.broken)
        if (key == in) return lines;
    ParagraphSettings settings;
    settings.paragraphs = {in.entry};
    settings.markers = {std::string()};
    settings.list_indent = in.list_indent;
    settings.hanging_offset = in.hanging_offset;
    settings.paragraph_indent = in.paragraph_indent;
    settings.hang_start = in.hang_start;
    settings.hang_end = in.hang_end;
    settings.wrap = in.wrap;
    settings.width = in.width;
    settings.align = in.align;
    std::vector<LineSpan> spans = break_lines(p.shaped, p.items, settings);
    if (!in.last) {
        // Alone, the paragraph's line feed is followed by an empty line: that is the next paragraph's.
        const auto count = static_cast<unsigned>(p.shaped.size());
        if (spans.size() < 2 || spans.back().start != count || spans.back().end != count) return nullptr;
        spans.pop_back();
    }
    std::vector<LineMetrics> metrics;
    metrics.reserve(p.items.styles.size());
    for (unsigned s = 0; s < p.items.styles.size(); ++s)
        metrics.push_back(style_metrics(p.items, s));
    auto out = std::make_shared<PieceLines>();
    out->reserve(spans.size());
    for (const LineSpan& span : spans) {
        const LineShape shape = shape_line(p.items, p.shaped, settings, metrics, span);
        out->push_back({shape.metrics, shape.width(), span.hard});
    }
    if (p.broken.size() >= kBrokenPerParagraph) p.broken.erase(p.broken.begin());
    p.broken.emplace_back(in, out);
    return out;
}

// Whether any character needs the bidirectional algorithm: none below U+0590 does, and every character
// from there on starts with a byte of 0xD6 or more.
bool text_needs_bidi(std::string_view bytes) {
    if (std::none_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0xD6; }))
        return false;
    return needs_bidi(base::decode_utf8(bytes));
}

std::uint64_t hash_bytes(std::string_view bytes) {
    base::SipHasher13 h;
    h.write(bytes);
    return h.finish();
}

}  // namespace

std::optional<ParagraphMeasure> measure_by_paragraphs(const model::TextData& text,
                                                      std::optional<double> width, FontStore& store) {
    if (text.path || text.auto_resize == model::TextAutoResize::truncate) return std::nullopt;
    const std::string_view all = text.characters;
    const std::uint64_t n = model::text_char_count(text);
    if (n >= UINT_MAX / 2) return std::nullopt;
    const std::vector<model::TextSpan> spans = model::text_style_spans(text, n);
    const TextView view{text, spans, text_needs_bidi(all), &store};

    std::vector<ParagraphRef> paragraphs;
    for (std::size_t from = 0;;) {
        const std::size_t feed = all.find('\n', from);
        const std::size_t to = feed == std::string_view::npos ? all.size() : feed + 1;
        ParagraphRef r;
        r.bytes = all.substr(from, to - from);
        r.hash = hash_bytes(r.bytes);
        paragraphs.push_back(r);
        if (feed == std::string_view::npos) break;
        from = to;
    }

    ParagraphCache& c = cache();
    std::uint64_t clears_seen = 0;
    std::vector<std::shared_ptr<ShapedParagraph>> made;
    std::uint64_t start = 0;
    std::size_t span = 0;
    for (ParagraphRef& r : paragraphs) {
        while (span + 1 < spans.size() && spans[span].end <= start)
            ++span;
        r.start = start;
        r.first_span = span;
        if (r.bytes.empty()) r.empty_style = n > 0 ? spans.back().style : &text.style;
        {
            std::lock_guard lock(c.mutex);
            if (&r == &paragraphs.front()) clears_seen = c.clears;
            r.shaped = find_locked(c, view, r);
        }
        if (!r.shaped) {
            auto p = shape_paragraph(view, r, store);
            if (!p) return std::nullopt;
            r.shaped = p;
            made.push_back(std::move(p));
        }
        start += r.shaped->chars;
    }
    if (start != n) return std::nullopt;
    if (!made.empty()) {
        std::lock_guard lock(c.mutex);
        // The fonts changed meanwhile: what was shaped may hold the old ones, so it serves this call only.
        if (c.clears == clears_seen) {
            std::size_t k = 0;
            for (const ParagraphRef& r : paragraphs) {
                if (k < made.size() && r.shaped == made[k]) {
                    if (made[k]->held <= kKeptBytes / 8) c.add_locked(r.hash, made[k]);
                    ++k;
                }
            }
        }
    }

    const Itemisation& first = paragraphs.front().shaped->items;
    const ParagraphSettings settings =
        paragraph_settings(text, paragraphs.size(), &first.styles.front(), first.faces.front().primary,
                           width.has_value(), width.value_or(0));
    ParagraphMeasure out;
    double y = 0, first_cap_height = 0, first_baseline = 0, last_top = 0, last_height = 0, last_baseline = 0;
    bool previous_hard = false, previous_listed = false;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        BreakInputs in;
        in.entry = settings.paragraphs[i];
        in.list_indent = settings.list_indent;
        in.hanging_offset = settings.hanging_offset;
        in.paragraph_indent = settings.paragraph_indent;
        in.width = settings.width;
        in.hang_start = settings.hang_start;
        in.hang_end = settings.hang_end;
        in.wrap = settings.wrap;
        in.last = i + 1 == paragraphs.size();
        in.align = settings.align;
        const std::shared_ptr<const PieceLines> lines = lines_of(*paragraphs[i].shaped, in);
        if (!lines) return std::nullopt;
        const bool listed = in.entry.list != model::ListStyle::none;
        // The same sums in the same order as the placement of the whole text's lines.
        for (const PieceLine& line : *lines) {
            if (out.lines > 0 && previous_hard) y += gap_before_paragraph(text, listed, previous_listed);
            const LineMetrics& m = line.metrics;
            const double half_leading = (m.line_height - (m.ascent + m.descent)) / 2;
            const double baseline = y + m.ascent + half_leading;
            if (out.lines == 0) {
                first_cap_height = m.cap_height;
                first_baseline = baseline;
            }
            last_top = y;
            last_height = m.line_height;
            last_baseline = baseline;
            out.width = std::max(out.width, line.width);
            y += m.line_height;
            previous_hard = line.hard;
            previous_listed = listed;
            ++out.lines;
        }
    }
    if (out.lines == 0) return std::nullopt;
    if (text.leading_trim == model::LeadingTrim::capHeight) {
        const double d = first_baseline - first_cap_height;
        out.height = std::max(0.0, last_baseline - d);
    } else {
        out.height = std::max(0.0, last_top + last_height);
    }
    return out;
}

ParagraphCacheStats paragraph_cache_stats() {
    ParagraphCache& c = cache();
    std::lock_guard lock(c.mutex);
    return {c.current_entries + c.previous_entries, c.current_bytes + c.previous_bytes};
}

void clear_paragraph_cache() {
    ParagraphCache& c = cache();
    std::lock_guard lock(c.mutex);
    c.clear_locked();
}

}  // namespace brendosta::text
