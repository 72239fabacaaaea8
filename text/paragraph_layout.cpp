#include "text/paragraph_layout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <functional>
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
#include "text/layout_driver.h"
#include "text/line_breaking.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"

namespace brendosta::text {
namespace {

// Typing leaves an old version of the edited paragraph at every key: what the two generations hold of
// them counts against the editor's memory for good, so the budgets stay small. 12 MiB still holds every
// paragraph of a text of some 100,000 characters.
constexpr std::size_t kParagraphBytes = std::size_t{12} << 20;
constexpr std::size_t kRunBytes = std::size_t{4} << 20;
// The largest piece kept, used once otherwise: a paragraph of some 50,000 characters, a run of 25,000.
constexpr std::size_t kParagraphPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kRunPieceBytes = std::size_t{2} << 20;
// One larger paragraph, the last one shaped, is kept on its own: a long text is measured, laid out and
// drawn several times in a row (create, save, export), and typing into it replaces only that one.
constexpr std::size_t kLargeParagraphBytes = std::size_t{64} << 20;
constexpr std::size_t kBucketEntries = 8;
constexpr std::size_t kMaxParagraphs = 4096;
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
    const FontStore* store = nullptr;

    unsigned chars = 0;
    Itemisation items;
    std::vector<ShapedItem> shaped;
    std::size_t held = 0;

    mutable std::mutex mutex;
    mutable std::vector<std::pair<BreakInputs, std::shared_ptr<const PieceLines>>> broken;
};
using SharedParagraph = std::shared_ptr<const ShapedParagraph>;

// One run of a paragraph shaped alone: an edit leaves most runs of the paragraph it touches as they were.
struct ShapedRun {
    // The key: everything shaping a run reads.
    std::u32string chars;
    model::TextStyle style;
    SharedFace face;
    std::vector<std::int16_t> coords;
    std::map<std::string, bool> features;
    char32_t previous = 0;  // the character before, which title case looks at; kNoPrevious otherwise
    std::uint8_t level = 0;

    std::vector<ShapedItem> items;  // clusters from the run's first character; run and style 0
    std::size_t held = 0;
};
constexpr char32_t kNoPrevious = 0xFFFFFFFF;

// Two generations: a search promotes what it finds to the current one, and a full current one becomes the
// previous, dropping the older; pieces in use stay while old versions of an edited one go.
template <class T>
class Kept {
  public:
    using Shared = std::shared_ptr<const T>;
    // `large`: a piece above `largest` and at most this big takes the one slot for such a piece.
    Kept(std::size_t budget, std::size_t largest, std::size_t large = 0)
        : budget_(budget), largest_(largest), large_(large) {}

    template <class Match>
    Shared find(std::uint64_t hash, Match&& match) {
        if (large_piece_ && large_hash_ == hash && match(*large_piece_)) return large_piece_;
        if (auto it = current_.find(hash); it != current_.end())
            for (const Shared& p : it->second)
                if (match(*p)) return p;
        auto it = previous_.find(hash);
        if (it == previous_.end()) return nullptr;
        std::vector<Shared>& bucket = it->second;
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (!match(*bucket[i])) continue;
            Shared p = std::move(bucket[i]);
            bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
            previous_bytes_ -= p->held;
            --previous_entries_;
            add(hash, p);
            return p;
        }
        return nullptr;
    }
    // A piece bigger than `largest` is used once and not kept, unless it takes the large slot.
    void add(std::uint64_t hash, Shared p) {
        if (p->held > largest_) {
            if (p->held > large_) return;
            large_hash_ = hash;
            large_piece_ = std::move(p);
            return;
        }
        std::vector<Shared>& bucket = current_[hash];
        if (bucket.size() >= kBucketEntries) {
            current_bytes_ -= bucket.front()->held;
            --current_entries_;
            bucket.erase(bucket.begin());
        }
        current_bytes_ += p->held;
        ++current_entries_;
        bucket.push_back(std::move(p));
        if (current_bytes_ > budget_ / 2) {
            previous_ = std::move(current_);
            previous_bytes_ = current_bytes_;
            previous_entries_ = current_entries_;
            current_ = {};
            current_bytes_ = current_entries_ = 0;
        }
    }
    // Lets go of `piece` where it is kept.
    void remove(std::uint64_t hash, const T* piece) {
        if (large_piece_.get() == piece) {
            large_piece_ = nullptr;
            return;
        }
        const auto drop = [&](auto& generation, std::size_t& bytes, std::size_t& entries) {
            auto it = generation.find(hash);
            if (it == generation.end()) return false;
            std::vector<Shared>& bucket = it->second;
            for (std::size_t i = 0; i < bucket.size(); ++i) {
                if (bucket[i].get() != piece) continue;
                bytes -= bucket[i]->held;
                --entries;
                bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
                if (bucket.empty()) generation.erase(it);
                return true;
            }
            return false;
        };
        if (!drop(current_, current_bytes_, current_entries_))
            (void)drop(previous_, previous_bytes_, previous_entries_);
    }
    void clear() {
        current_ = {};
        previous_ = {};
        current_bytes_ = previous_bytes_ = current_entries_ = previous_entries_ = 0;
        large_piece_ = nullptr;
    }
    std::size_t entries() const { return current_entries_ + previous_entries_ + (large_piece_ ? 1 : 0); }
    std::size_t bytes() const {
        return current_bytes_ + previous_bytes_ + (large_piece_ ? large_piece_->held : 0);
    }

  private:
    std::size_t budget_, largest_, large_;
    std::uint64_t large_hash_ = 0;
    Shared large_piece_;
    std::unordered_map<std::uint64_t, std::vector<Shared>> current_, previous_;
    std::size_t current_bytes_ = 0, previous_bytes_ = 0;
    std::size_t current_entries_ = 0, previous_entries_ = 0;
};

struct Caches {
    std::mutex mutex;
    Kept<ShapedParagraph> paragraphs{kParagraphBytes, kParagraphPieceBytes, kLargeParagraphBytes};
    Kept<ShapedRun> runs{kRunBytes, kRunPieceBytes};
    std::uint64_t clears = 0;  // a piece shaped across a clear may hold old fonts: it is not kept
    // The paragraphs each layer's text was last laid out from. Typing makes a new version of a paragraph at
    // every key, and the one it replaces is read by nothing: it goes at once rather than filling the budget.
    std::unordered_map<std::uint64_t,
                       std::vector<std::pair<std::uint64_t, std::weak_ptr<const ShapedParagraph>>>>
        owned;
};

// Layers whose paragraphs are remembered; past this many the memory starts again.
constexpr std::size_t kMaxOwners = 4096;

Caches& caches() {
    static auto* made = new Caches;  // lives for the process; never destroyed under late callers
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
    if (p.store != t.store || p.bytes != r.bytes || p.features != t.text.features) return false;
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

// Whether run `r` holds every character of the itemisation but line separators.
bool run_holds_paragraph(const Itemisation& items, unsigned r) {
    for (unsigned k = 0; k < items.runs.size(); ++k)
        if (k != r && !items.runs[k].newline && items.runs[k].end > items.runs[k].start) return false;
    return true;
}

bool same_coords(const NormCoords& a, const std::vector<std::int16_t>& b) {
    return a ? *a == b : b.empty();
}

// A run is shaped alone, so its items depend only on what the key holds. `one_paragraph`: the items are
// one paragraph's, which its own entry keeps.
void shape_keeping_runs(const Itemisation& items, const model::TextData& alone, std::vector<ShapedItem>& out,
                        std::uint64_t clears_seen, bool one_paragraph) {
    out.clear();
    out.reserve(items.chars.size());
    Caches& c = caches();
    for (unsigned r = 0; r < items.runs.size(); ++r) {
        const TextRun& run = items.runs[r];
        if (run.newline || !run.face) {
            shape_run(items, alone, r, out);
            continue;
        }
        const model::TextStyle& style = items.styles[run.style];
        const std::u32string_view chars =
            std::u32string_view(items.chars).substr(run.start, run.end - run.start);
        const char32_t previous = style.text_case == model::TextCase::title && run.start > 0
                                      ? items.chars[run.start - 1]
                                      : kNoPrevious;
        base::SipHasher13 h;
        h.write(
            std::string_view(reinterpret_cast<const char*>(chars.data()), chars.size() * sizeof(char32_t)));
        h.write_u64(run.face->face_id);
        h.write_u64(run.level);
        h.write_f64(style.font_size);
        const std::uint64_t hash = h.finish();
        auto match = [&](const ShapedRun& k) {
            return k.face == run.face && k.level == run.level && k.previous == previous && k.chars == chars &&
                   same_coords(run.coords, k.coords) && k.style == style && k.features == alone.features;
        };
        std::shared_ptr<const ShapedRun> kept;
        {
            std::lock_guard lock(c.mutex);
            kept = c.runs.find(hash, match);
        }
        if (kept) {
            for (const ShapedItem& k : kept->items) {
                ShapedItem& it = out.emplace_back(k);
                it.cluster_start += run.start;
                it.cluster_end += run.start;
                it.run = r;
                it.style = run.style;
            }
            continue;
        }
        const std::size_t from = out.size();
        shape_run(items, alone, r, out);
        // Not copied where the copy would not be kept: a run too large for the cache, or one holding its
        // whole paragraph, whose entry has the same items (only another run of the paragraph outlives
        // an edit of it). A long text would hold its glyphs a second time.
        const std::size_t held =
            sizeof(ShapedRun) + chars.size() * sizeof(char32_t) + (out.size() - from) * sizeof(ShapedItem);
        if (held > kRunPieceBytes || (one_paragraph && run_holds_paragraph(items, r))) continue;
        auto made = std::make_shared<ShapedRun>();
        made->chars = std::u32string(chars);
        made->style = style;
        made->face = run.face;
        if (run.coords) made->coords = *run.coords;
        made->features = alone.features;
        made->previous = previous;
        made->level = run.level;
        made->items.assign(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
        for (ShapedItem& it : made->items) {
            it.cluster_start -= run.start;
            it.cluster_end -= run.start;
            it.run = 0;
            it.style = 0;
        }
        made->held = held;
        std::lock_guard lock(c.mutex);
        if (c.clears == clears_seen) c.runs.add(hash, std::move(made));
    }
}

std::shared_ptr<ShapedParagraph> shape_paragraph(const TextView& t, const ParagraphRef& r, FontStore& store,
                                                 std::uint64_t clears_seen) {
    auto p = std::make_shared<ShapedParagraph>();
    p->bytes = std::string(r.bytes);
    p->features = t.text.features;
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
    p->items = itemise_text(alone, store);
    if (p->items.chars.size() != p->chars) return nullptr;  // the decoders disagree: not laid out here
    for (const StyleFaces& f : p->items.faces)
        if (!f.primary) return nullptr;  // no fonts at all: the whole layout handles it
    shape_keeping_runs(p->items, alone, p->shaped, clears_seen, true);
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
// from there on starts with a byte of 0xD6 or more. Such a text is laid out whole: the algorithm run over
// the whole text resolves the start of a paragraph after a right-to-left one differently from the same
// paragraph alone (an emoji and a digit after the line feed take the previous paragraph's levels).
bool text_needs_bidi(std::string_view bytes) {
    if (std::none_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0xD6; }))
        return false;
    return needs_bidi(base::decode_utf8(bytes));
}

bool maps_to_itself(const std::vector<unsigned>& map) {
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i] != i) return false;
    return true;
}

// Every paragraph is hashed on every call, so the quick hash: equality decides, and a bucket holds few.
std::uint64_t hash_bytes(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// The text's paragraphs, each found kept or shaped now; none when one cannot be laid out alone.
struct Paragraphs {
    std::vector<model::TextSpan> spans;
    std::vector<ParagraphRef> list;
};

// The paragraphs `owner`'s text was laid out from before and is not now are dropped from the cache;
// `paragraphs` become the ones it was laid out from. Under the caches' lock.
void forget_superseded(Caches& c, std::uint64_t owner, const std::vector<ParagraphRef>& paragraphs) {
    auto it = c.owned.find(owner);
    if (it == c.owned.end()) {
        if (c.owned.size() >= kMaxOwners) c.owned.clear();
        it = c.owned.try_emplace(owner).first;
    }
    const auto in_use = [&](const ShapedParagraph* p) {
        return std::any_of(paragraphs.begin(), paragraphs.end(),
                           [&](const ParagraphRef& r) { return r.shaped.get() == p; });
    };
    for (const auto& [hash, was] : it->second)
        if (const SharedParagraph p = was.lock(); p && !in_use(p.get())) c.paragraphs.remove(hash, p.get());
    it->second.clear();
    for (const ParagraphRef& r : paragraphs)
        it->second.emplace_back(r.hash, r.shaped);
}

// `owner`: the layer whose text this is (0 for none); its earlier text's paragraphs that this one does not
// use are let go.
std::optional<Paragraphs> shaped_paragraphs(const model::TextData& text, FontStore& store,
                                            std::uint64_t owner) {
    const std::string_view all = text.characters;
    const std::uint64_t n = model::text_char_count(text);
    if (n >= UINT_MAX / 2) return std::nullopt;
    // Each paragraph kept costs its own itemisation: a text of very many short ones is shaped whole.
    if (static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) >= kMaxParagraphs)
        return std::nullopt;
    Paragraphs out;
    out.spans = model::text_style_spans(text, n);
    if (text_needs_bidi(all)) return std::nullopt;
    const std::vector<model::TextSpan>& spans = out.spans;
    const TextView view{text, spans, &store};

    std::vector<ParagraphRef>& paragraphs = out.list;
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

    // The installed fonts indexed first: their first indexing empties the caches, and a paragraph shaped
    // across it would not be kept, so the text's next layout would shape it all again.
    (void)store.database();
    Caches& c = caches();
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
            r.shaped =
                c.paragraphs.find(r.hash, [&](const ShapedParagraph& p) { return matches(p, view, r); });
        }
        if (!r.shaped) {
            auto p = shape_paragraph(view, r, store, clears_seen);
            if (!p) return std::nullopt;
            r.shaped = p;
            made.push_back(std::move(p));
        }
        start += r.shaped->chars;
    }
    if (start != n) return std::nullopt;
    if (!made.empty() || owner != 0) {
        std::lock_guard lock(c.mutex);
        // The fonts changed meanwhile: what was shaped may hold the old ones, so it serves this call only.
        if (c.clears == clears_seen) {
            std::size_t k = 0;
            for (const ParagraphRef& r : paragraphs) {
                if (k < made.size() && r.shaped == made[k]) {
                    c.paragraphs.add(r.hash, made[k]);
                    ++k;
                }
            }
            if (owner != 0) forget_superseded(c, owner, paragraphs);
        }
    }
    return out;
}

}  // namespace

std::optional<ParagraphMeasure> measure_by_paragraphs(const model::TextData& text,
                                                      std::optional<double> width, FontStore& store) {
    if (text.path || text.auto_resize == model::TextAutoResize::truncate) return std::nullopt;
    std::optional<Paragraphs> shaped = shaped_paragraphs(text, store, 0);
    if (!shaped) return std::nullopt;
    const std::vector<ParagraphRef>& paragraphs = shaped->list;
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

std::optional<TextLayout> layout_by_paragraphs(const model::TextData& text, bool width_given, double width,
                                               bool height_given, double height, FontStore& store,
                                               std::uint64_t owner) {
    std::optional<Paragraphs> shaped = shaped_paragraphs(text, store, owner);
    if (!shaped) return std::nullopt;
    const std::vector<model::TextSpan>& spans = shaped->spans;

    // The whole text's itemisation and items from its paragraphs': characters, runs and clusters move by
    // where the paragraph starts, and style numbers become the whole text's (distinct styles in order of
    // first use, by the same equality the itemisation uses, so a style with a NaN stays apart).
    Itemisation items;
    std::vector<unsigned> span_style(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        unsigned index = 0;
        while (index < items.styles.size() && !(items.styles[index] == *spans[i].style))
            ++index;
        if (index == items.styles.size()) items.styles.push_back(*spans[i].style);
        span_style[i] = index;
    }
    items.faces.resize(items.styles.size());
    std::vector<bool> have_faces(items.styles.size(), false);
    const auto n = static_cast<std::size_t>(spans.back().end);
    items.chars.reserve(n);
    items.levels.reserve(n);
    items.paragraph_rtl.reserve(n);
    items.cluster_starts.reserve(n);
    // A text of one paragraph places that paragraph's own items where they need no change (their styles
    // are the text's in the same order): a long text's items are not held twice.
    const ShapedParagraph* whole = shaped->list.size() == 1 ? shaped->list.front().shaped.get() : nullptr;
    std::vector<ShapedItem> all;
    if (!whole) all.reserve(n);
    std::vector<unsigned> global;
    std::unordered_map<std::uint64_t, NormCoords> coords;
    for (const ParagraphRef& r : shaped->list) {
        const ShapedParagraph& p = *r.shaped;
        const Itemisation& local = p.items;
        // Local style j is the j-th distinct style of the paragraph's clipped spans.
        global.assign(local.styles.size(), 0);
        if (p.chars == 0) {
            if (shaped->list.size() > 1) continue;  // the empty last paragraph holds no items
            global[0] = 0;
        } else {
            std::size_t distinct = 0;
            const std::uint64_t end = r.start + p.chars;
            for (std::size_t i = r.first_span; i < spans.size() && spans[i].start < end; ++i) {
                if (std::max(spans[i].start, r.start) >= std::min(spans[i].end, end)) continue;
                std::size_t j = 0;
                while (j < distinct && !(local.styles[j] == *spans[i].style))
                    ++j;
                if (j < distinct) continue;
                if (distinct == global.size()) return std::nullopt;
                global[distinct++] = span_style[i];
            }
            if (distinct != local.styles.size()) return std::nullopt;
        }
        for (std::size_t j = 0; j < global.size(); ++j) {
            if (have_faces[global[j]]) continue;
            items.faces[global[j]] = local.faces[j];
            have_faces[global[j]] = true;
        }
        const auto offset = static_cast<unsigned>(r.start);
        const auto run_offset = static_cast<unsigned>(items.runs.size());
        items.chars.append(local.chars);
        items.levels.insert(items.levels.end(), local.levels.begin(), local.levels.end());
        items.paragraph_rtl.insert(items.paragraph_rtl.end(), local.paragraph_rtl.begin(),
                                   local.paragraph_rtl.end());
        items.cluster_starts.insert(items.cluster_starts.end(), local.cluster_starts.begin(),
                                    local.cluster_starts.end());
        for (const TextRun& run : local.runs) {
            TextRun& moved = items.runs.emplace_back(run);
            moved.start += offset;
            moved.end += offset;
            moved.style = global[run.style];
            // One set of coordinates per style and face, as the whole text's itemisation shares them.
            if (!run.newline && run.face && !run.face->axes.empty()) {
                auto [it, fresh] =
                    coords.try_emplace((std::uint64_t{moved.style} << 32) | run.face->face_id, run.coords);
                if (!fresh) moved.coords = it->second;
            }
        }
        if (whole && maps_to_itself(global)) continue;
        whole = nullptr;
        if (all.empty()) all.reserve(n);
        for (const ShapedItem& item : p.shaped) {
            ShapedItem& moved = all.emplace_back(item);
            moved.cluster_start += offset;
            moved.cluster_end += offset;
            moved.style = global[item.style];
            moved.run += run_offset;
        }
    }
    if (std::find(have_faces.begin(), have_faces.end(), false) != have_faces.end()) return std::nullopt;
    // The fallback of the first paragraph without its emoji faces, which the whole text may want or not.
    const Itemisation& first = shaped->list.front().shaped->items;
    items.default_fallback.assign(
        first.default_fallback.begin(),
        first.default_fallback.end() - static_cast<std::ptrdiff_t>(first.emoji.size()));
    add_emoji_faces(items, store);
    return lay_out_shaped(text, items, whole ? whole->shaped : all, width_given, width, height_given, height);
}

void shape_runs_keeping(const Itemisation& items, const model::TextData& text, std::vector<ShapedItem>& out) {
    Caches& c = caches();
    std::uint64_t clears_seen = 0;
    {
        std::lock_guard lock(c.mutex);
        clears_seen = c.clears;
    }
    shape_keeping_runs(items, text, out, clears_seen, false);
}

ParagraphCacheStats paragraph_cache_stats() {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    return {c.paragraphs.entries(), c.paragraphs.bytes() + c.runs.bytes()};
}

void clear_paragraph_cache() {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    c.paragraphs.clear();
    c.runs.clear();
    c.owned.clear();
    ++c.clears;
}

}  // namespace brendosta::text
