/*
 * Turns the selected text layers into the values the typography controls show, where a value that
 * differs between layers or style spans comes out unset or as the text "Mixed". Layer values such
 * as alignment and path go through SectionFold and the font rows through FontRowFold, which keeps
 * the first style it meets and one flag per field that later styles can only clear.
 * typography_section_model runs both folds in one pass. With a SpanKeyCache that is ready it folds
 * prepared number keys instead of the styles themselves, and both ways must agree on every field.
 * The results point into the document's text records, so they must not outlive them.
 */
#include "ui/panels/typography/typography_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/gcc_warnings.h"
#include "model/colour.h"
#include "model/outlines.h"
#include "model/style_runs.h"
#include "model/text_format.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// Null both for an id the document does not have and for a node of another kind. The pointer leads
// into the document's own record, so it is good only while that record stays in place.
const model::TextData* text_of(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return nullptr;
    const auto* t = std::get_if<model::Text>(&n->kind);
    return t ? &**t : nullptr;
}

// The value every item gives, none when two differ or there are none.
template <class T, class Items, class F>
std::optional<T> shared(const Items& items, F get) {
    std::optional<T> out;
    bool first = true;
    for (const auto& item : items) {
        // Compared by ==, so two NaN values count as different, while a single NaN item is
        // returned as it is.
        const T v = get(item);
        if (first) {
            out = v;
            first = false;
        } else if (!(*out == v)) {
            return std::nullopt;
        }
    }
    return out;
}

// The kind number is 1 for pixels, 2 for percent and 0 for anything else, which shared_measure
// reads as auto. So 150 percent gives {2, 150}.
std::pair<int, double> measure(const model::LineHeight& m) {
    if (const auto* px = std::get_if<model::LineHeightPixels>(&m)) return {1, px->value};
    if (const auto* pc = std::get_if<model::LineHeightPercent>(&m)) return {2, pc->value};
    return {0, 0};
}

// Thickness or offset: auto shared by styles without a look or with an auto measure; a kind and value
// shared only by styles that all have a look with exactly that measure.
std::optional<std::pair<int, double>> shared_measure(std::span<const model::TextStyle> styles,
                                                     bool thickness) {
    if (styles.empty()) return std::nullopt;
    const auto of = [&](const model::TextStyle& s) -> std::optional<std::pair<int, double>> {
        if (!s.decoration_look) return std::nullopt;
        return measure(thickness ? s.decoration_look->thickness : s.decoration_look->offset);
    };
    // The first style picks the rule for the rest. No look then auto gives {0, 0}; auto then 2
    // pixels gives none; 2 pixels twice gives {1, 2}; 2 pixels then no look gives none, since a
    // missing look matches auto but never a number.
    const auto first = of(styles.front());
    if (!first || first->first == 0) {
        for (const model::TextStyle& s : styles) {
            const auto m = of(s);
            if (m && m->first != 0) return std::nullopt;
        }
        return std::pair{0, 0.0};
    }
    for (const model::TextStyle& s : styles) {
        const auto m = of(s);
        if (!m || m->first != first->first || m->second != first->second) return std::nullopt;
    }
    return first;
}

}  // namespace

// The three lists stay parallel: index i is the same layer in each, in selection order. Ids that
// are missing or are not text are dropped, so an index here need not match one in the ids passed
// in.
TextLayers text_layers(const model::Document& doc, std::span<const NodeId> ids) {
    TextLayers out;
    out.ids.reserve(ids.size());
    out.texts.reserve(ids.size());
    out.boxes.reserve(ids.size());
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (const auto* box = n ? std::get_if<model::Text>(&n->kind) : nullptr) {
            out.ids.push_back(id);
            out.texts.push_back(&**box);
            out.boxes.push_back(box);
        }
    }
    return out;
}

// Gives the distinct styles in the order they are first met. The edit range narrows only the layer
// being edited; the other layers still give all their styles.
std::vector<model::TextStyle> selection_text_styles(const model::Document& doc,
                                                    std::span<const NodeId> text_ids,
                                                    const std::optional<TextRange>& edit) {
    std::vector<model::TextStyle> out;
    for (NodeId id : text_ids) {
        const model::TextData* t = text_of(doc, id);
        if (!t) continue;
        // A caret, where start equals end, does not count as a range, so the edited layer then
        // gives the styles of its whole text.
        const bool ranged = edit && edit->node == id && edit->start < edit->end;
        model::for_each_text_style_span(*t, model::text_char_count(*t), [&](const model::TextSpan& span) {
            // Both ranges are half open, so spans that only touch do not overlap. With 5 to 8
            // selected, a span 0 to 5 is left out and a span 5 to 10 is taken.
            if (ranged && !(span.end > edit->start && span.start < edit->end)) return;
            if (std::find(out.begin(), out.end(), *span.style) == out.end()) out.push_back(*span.style);
        });
    }
    return out;
}

namespace {

// The layer values of the section, folded one text at a time.
struct SectionFold {
    // During the fold only v.path is filled in. The other values are copied from head in done(),
    // once it is known which flags survived.
    TextSectionValues v;
    bool first = true, spacing = true, resize = true, align = true, path = true;
    const model::TextData* head = nullptr;
    void add(const model::TextData& t) {
        if (first) {
            head = &t;
            first = false;
        } else {
            spacing = spacing && t.paragraph_spacing == head->paragraph_spacing;
            resize = resize && t.auto_resize == head->auto_resize;
            // One flag covers both directions: if only the vertical alignment differs, the
            // horizontal one is left unset too.
            align = align && t.align_h == head->align_h && t.align_v == head->align_v;
        }
        // A single layer without a path drops the entries gathered so far, and the cleared flag
        // keeps later layers from starting the list again. A list that survives therefore has one
        // entry per text, in layer order.
        if (path && !t.path) {
            path = false;
            v.path.reset();
        }
        if (!path) return;
        if (!v.path) v.path.emplace();
        // The finite test has to come first because clamp hands a NaN straight back. A start of
        // 1.3 becomes 1, while NaN and infinity become 0.
        const double s = std::isfinite(t.path->start) ? std::clamp(t.path->start, 0.0, 1.0) : 0.0;
        v.path->push_back({s, t.path->flip});
    }
    // Callable only on an expiring fold, as it moves the path list out. Without any text it
    // returns default values, since there is no head to read.
    TextSectionValues done() && {
        if (!head) return {};
        if (spacing) v.paragraph_spacing = head->paragraph_spacing;
        if (resize) v.auto_resize = head->auto_resize;
        if (align) {
            v.align_h = head->align_h;
            v.align_v = head->align_v;
        }
        return std::move(v);
    }
};

}  // namespace

TextSectionValues text_section_values(const model::Document& doc, std::span<const NodeId> text_ids) {
    return text_section_values(text_layers(doc, text_ids));
}

TextSectionValues text_section_values(const TextLayers& layers) {
    SectionFold fold;
    for (const model::TextData* t : layers.texts)
        fold.add(*t);
    return std::move(fold).done();
}

// Needs exactly two ids, of which exactly one is text, in either order; the equality test turns
// away both two texts and two non-texts. The other node must exist and have an outline for the
// text to follow.
bool offers_text_on_path(const model::Document& doc, std::span<const NodeId> ids) {
    if (ids.size() != 2) return false;
    const bool a = text_of(doc, ids[0]) != nullptr, b = text_of(doc, ids[1]) != nullptr;
    if (a == b) return false;
    const model::Node* other = doc.nodes.find(a ? ids[1] : ids[0]);
    return other && model::node_outline_path(*other).has_value();
}

std::string shared_value_text(const std::optional<double>& v) {
    return v ? typography_number_text(*v) : std::string(tr("Mixed"));
}

namespace {

// Copied with memcpy because the characters of a string at an arbitrary offset need not be aligned
// for a 64-bit read.
[[gnu::always_inline]] inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
[[gnu::always_inline]] inline std::uint32_t load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Equality of the short names styles carry, compared in place in words (the last word overlapping):
// a library call per span costs more than the few bytes it compares.
[[gnu::always_inline]] inline bool same_text(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        // The loop stops before the last full word and the return compares the final eight bytes,
        // overlapping if need be. For 11 bytes that is 0 to 7, then 3 to 10; for 16 it is 0 to 7,
        // then 8 to 15; for 8 only the return runs. No read passes the end.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load8(p + i) != load8(q + i)) return false;
        return load8(p + n - 8) == load8(q + n - 8);
    }
    // Two overlapping words cover 4 to 7 bytes: with 5 these are bytes 0 to 3 and 1 to 4. Shorter
    // names go byte by byte, and two empty ones are equal.
    if (n >= 4) return load4(p) == load4(q) && load4(p + n - 4) == load4(q + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// The alternatives' own equality, without a visit: the same kind with the same number.
[[gnu::always_inline]] inline bool same_line_height(const model::LineHeight& a, const model::LineHeight& b) {
    // The kinds must match before the numbers are read, as std::get on b throws when it holds
    // another alternative.
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<model::LineHeightPixels>(&a))
        return x->value == std::get<model::LineHeightPixels>(b).value;
    if (const auto* x = std::get_if<model::LineHeightPercent>(&a))
        return x->value == std::get<model::LineHeightPercent>(b).value;
    return true;
}
[[gnu::always_inline]] inline bool same_letter_spacing(const model::LetterSpacing& a,
                                                       const model::LetterSpacing& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<model::LetterSpacingPixels>(&a))
        return x->value == std::get<model::LetterSpacingPixels>(b).value;
    // Whatever is not pixels is taken as percent here, so a further alternative in the variant
    // would throw until it gets its own branch.
    return std::get<model::LetterSpacingPercent>(a).value == std::get<model::LetterSpacingPercent>(b).value;
}

}  // namespace

// Keeps only a pointer to the first style, so that style has to outlive the fold. This overload
// does not set first_key_, so one fold must be fed either styles or keys, never both.
void FontRowFold::add(const model::TextStyle& s) {
    if (!first_) {
        first_ = &s;
        // Without an id on the first style no id is shared, whatever the others carry.
        style_id_ = s.style_id.has_value();
        return;
    }
    // Once every field differs there is nothing left to learn.
    if (!(family_ || style_ || size_ || line_height_ || letter_spacing_ || style_id_)) return;
    const model::TextStyle& f = *first_;
    if (size_) size_ = s.font_size == f.font_size;
    if (family_) family_ = same_text(s.font_family, f.font_family);
    if (style_) style_ = same_text(s.font_style, f.font_style);
    if (line_height_) line_height_ = same_line_height(s.line_height, f.line_height);
    if (letter_spacing_) letter_spacing_ = same_letter_spacing(s.letter_spacing, f.letter_spacing);
    // Reading the first style's id without a test is sound because style_id_ can be true only if
    // that style has one.
    if (style_id_) style_id_ = s.style_id && same_text(*s.style_id, *f.style_id);
}

// Returns one bit per equal field. Name numbers can be compared only when they come from the same
// name table. Two keys without a style id are 0 and 0 and do set kSameStyleId, so the fold must
// clear that flag itself when its first key has no id. For line height kind 0 the number is not
// looked at.
unsigned same_fields(const SpanKey& a, const SpanKey& b) {
    // Names compare as their numbers; sizes and spacings as values, so a NaN differs from itself as it
    // does in the styles.
    return (a.size == b.size ? kSameSize : 0u) | (a.family == b.family ? kSameFamily : 0u) |
           (a.face == b.face ? kSameFace : 0u) |
           (a.line_height_kind == b.line_height_kind &&
                    (a.line_height_kind == 0 || a.line_height == b.line_height)
                ? kSameLineHeight
                : 0u) |
           (a.letter_spacing_kind == b.letter_spacing_kind && a.letter_spacing == b.letter_spacing
                ? kSameLetterSpacing
                : 0u) |
           (a.style_id == b.style_id ? kSameStyleId : 0u);
}

namespace {

unsigned fold_flags(bool size, bool family, bool face, bool line, bool spacing, bool id) {
    return (size ? kSameSize : 0u) | (family ? kSameFamily : 0u) | (face ? kSameFace : 0u) |
           (line ? kSameLineHeight : 0u) | (spacing ? kSameLetterSpacing : 0u) | (id ? kSameStyleId : 0u);
}

}  // namespace

void FontRowFold::add(const SpanKey& k) {
    if (!first_) {
        first_ = k.style;
        first_key_ = k;
        // Zero means no style id. Clearing the flag here keeps later keys, also with 0, from
        // passing as sharing one.
        style_id_ = k.style_id != 0;
        return;
    }
    // Each flag is combined with its old value, so a field that differed once stays mixed even if
    // later keys match the first again.
    const unsigned same = same_fields(k, first_key_);
    size_ = size_ && (same & kSameSize);
    family_ = family_ && (same & kSameFamily);
    style_ = style_ && (same & kSameFace);
    line_height_ = line_height_ && (same & kSameLineHeight);
    letter_spacing_ = letter_spacing_ && (same & kSameLetterSpacing);
    style_id_ = style_id_ && (same & kSameStyleId);
}

// Folds one layer's keys, limited to those overlapping the half-open range if one is given. When
// no key is wanted the fold is left as it was.
void FontRowFold::add_keys(std::span<const SpanKey> keys,
                           const std::optional<std::pair<std::uint64_t, std::uint64_t>>& range) {
    std::size_t i = 0;
    const auto wanted = [&](const SpanKey& k) {
        return !range || (k.end > range->first && k.start < range->second);
    };
    // The reference key must itself lie in the range; otherwise the selected spans would be
    // compared with a style outside the selection.
    if (!first_) {
        while (i < keys.size() && !wanted(keys[i]))
            ++i;
        if (i == keys.size()) return;
        add(keys[i++]);
    }
    // The flags as one mask over the layer's spans, stored once; left once nothing is shared.
    const SpanKey f = first_key_;
    unsigned shared = fold_flags(size_, family_, style_, line_height_, letter_spacing_, style_id_);
    for (; i < keys.size() && shared; ++i)
        if (wanted(keys[i])) shared &= same_fields(keys[i], f);
    keep_shared(shared);
}

// Overwrites the flags rather than narrowing them, so a caller must already have masked in what
// the fold had lost before.
void FontRowFold::keep_shared(unsigned shared) {
    size_ = shared & kSameSize;
    family_ = shared & kSameFamily;
    style_ = shared & kSameFace;
    line_height_ = shared & kSameLineHeight;
    letter_spacing_ = shared & kSameLetterSpacing;
    style_id_ = shared & kSameStyleId;
}

// Takes in a whole layer in one step, without visiting its spans. Say the layer's first span
// matches the fold in family but not size, and the layer is uniform in size but not family: size
// fails on the first span, family fails on a later one, and both end up mixed.
void FontRowFold::add_layer(const LayerKey& layer) {
    if (layer.empty) return;
    unsigned shared = layer.uniform;
    if (!first_) {
        first_ = layer.first.style;
        first_key_ = layer.first;
        // A layer whose spans all lack an id is uniform in that field, yet there is no id to
        // share.
        if (!layer.first.style_id) shared &= ~kSameStyleId;
    } else {
        // Every span equals the layer's first in the uniform fields, so equals the fold's first where
        // the layer's first does.
        shared &= same_fields(layer.first, first_key_) &
                  fold_flags(size_, family_, style_, line_height_, letter_spacing_, style_id_);
    }
    keep_shared(shared);
}

// Must run before the entries of a walk are looked up, because they are stamped with the new walk
// number.
void SpanKeyCache::begin_walk(std::size_t layers) {
    ++walk_;
    // Old entries are dropped only past a margin: with 10 layers, above 84 entries. Those seen in
    // the previous walk are kept, so going on with much the same selection reuses them.
    if (entries_.size() > 2 * layers + 64)
        std::erase_if(entries_, [&](const auto& kv) { return kv.second.seen + 1 < walk_; });
    // Names of records long gone would only grow the table.
    if (entries_.empty() && names_.size() > 4096) {
        names_.clear();
        last_family_ = last_face_ = last_style_id_ = {};
    }
}

// Gives equal names equal numbers, counting from 1 so that 0 stays free for "none". The remembered
// last pair saves a table lookup when a name comes twice running. A name already in the table
// keeps its number, and the new one offered is discarded.
std::uint32_t SpanKeyCache::name(const std::string& s, std::pair<std::string, std::uint32_t>& last) {
    if (last.second != 0 && last.first == s) return last.second;
    const std::uint32_t n =
        names_.try_emplace(s, static_cast<std::uint32_t>(names_.size() + 1)).first->second;
    last = {s, n};
    return n;
}

// Says whether the prepared keys fit these layers, building them if the list has been asked for
// before. Asking three times for the same new list gives false, true, true, so a list that changes
// at every call never pays for a walk.
bool SpanKeyCache::ready(const TextLayers& layers) {
    if (layers.boxes.size() != layers.texts.size()) return false;
    // Comparing the pointers is enough to know the text is unchanged: the cache holds the walked
    // records, so an edit has to produce a record at another address.
    if (layers.texts == walk_texts_ && walk_ends_.size() == layers.texts.size()) return true;
    if (layers.texts != asked_) {
        asked_ = layers.texts;
        return false;
    }
    asked_.clear();
    walk(layers);
    return true;
}

// Lays the keys of all layers end to end in one array and notes where each layer stops. Layers of
// 2 and 3 spans give the ends 2 and 5. The order is that of the layer list, so index i means the
// same layer in both.
void SpanKeyCache::walk(const TextLayers& layers) {
    begin_walk(layers.texts.size());
    walk_texts_ = layers.texts;
    walk_keys_.clear();
    walk_ends_.clear();
    walk_layers_.clear();
    walk_ends_.reserve(layers.boxes.size());
    walk_layers_.reserve(layers.boxes.size());
    for (const model::Text* box : layers.boxes) {
        const Entry& e = entry(*box);
        walk_keys_.insert(walk_keys_.end(), e.keys.begin(), e.keys.end());
        walk_ends_.push_back(static_cast<std::uint32_t>(walk_keys_.size()));
        walk_layers_.push_back(e.whole);
    }
}

// Entries are found by the address of the text record. Holding the record also keeps that address
// from being freed and taken by another text while the entry lives.
const SpanKeyCache::Entry& SpanKeyCache::entry(const model::Text& box) {
    const model::TextData& t = *box;
    auto [it, made] = entries_.try_emplace(&t);
    Entry& e = it->second;
    // Stamped on a hit as well, or entries still in use would be dropped as old.
    e.seen = walk_;
    if (!made) return e;
    e.hold = box;  // from here on the record is shared, so it is never written in place
    e.keys.reserve(2 * t.runs.size() + 1);  // a span per run and per gap at most
    model::for_each_text_style_span(t, model::text_char_count(t), [&](const model::TextSpan& span) {
        const model::TextStyle& s = *span.style;
        SpanKey k;
        k.start = span.start;
        k.end = span.end;
        k.style = &s;
        k.size = s.font_size;
        k.family = name(s.font_family, last_family_);
        k.face = name(s.font_style, last_face_);
        // The 0 for a missing id is what the fold tests for; name() never returns it.
        k.style_id = s.style_id ? name(*s.style_id, last_style_id_) : 0;
        k.line_height_kind = static_cast<std::uint8_t>(s.line_height.index());
        if (const auto* px = std::get_if<model::LineHeightPixels>(&s.line_height)) k.line_height = px->value;
        if (const auto* pc = std::get_if<model::LineHeightPercent>(&s.line_height)) k.line_height = pc->value;
        k.letter_spacing_kind = static_cast<std::uint8_t>(s.letter_spacing.index());
        if (const auto* px = std::get_if<model::LetterSpacingPixels>(&s.letter_spacing))
            k.letter_spacing = px->value;
        if (const auto* pc = std::get_if<model::LetterSpacingPercent>(&s.letter_spacing))
            k.letter_spacing = pc->value;
        e.keys.push_back(k);
    });
    if (!e.keys.empty()) {
        e.whole.first = e.keys.front();
        e.whole.empty = false;
        // Starts with every bit set and loses those in which some later span differs from the
        // first, so a layer with one span is uniform in everything.
        e.whole.uniform = kSameAll;
        // From the second: the first is not compared with itself (a NaN would differ).
        for (std::size_t i = 1; i < e.keys.size(); ++i)
            e.whole.uniform &= same_fields(e.keys[i], e.whole.first);
    }
    return e;
}

// Family, style and size stay unset when mixed, while the two spacing fields are ready-made texts.
// With nothing folded, those texts read "Mixed" too.
FontRowValues FontRowFold::values() const {
    FontRowValues v;
    if (!first_) {
        v.line_height_text = v.letter_spacing_text = std::string(tr("Mixed"));
        return v;
    }
    if (family_) v.family = first_->font_family;
    if (style_) v.style = first_->font_style;
    if (size_) v.size = first_->font_size;
    v.line_height_text = !line_height_ ? std::string(tr("Mixed"))
                         : std::holds_alternative<model::LineHeightAuto>(first_->line_height)
                             ? std::string(tr("Auto"))
                             : model::format_line_height(first_->line_height);
    v.letter_spacing_text =
        letter_spacing_ ? model::format_letter_spacing(first_->letter_spacing) : std::string(tr("Mixed"));
    return v;
}

std::optional<std::string> FontRowFold::style_id() const {
    if (!first_ || !style_id_) return std::nullopt;
    return first_->style_id;
}

std::pair<LineHeightKind, double> FontRowFold::line_height() const {
    if (!first_ || !line_height_) return {LineHeightKind::mixed, 0};
    // As the field is shared, the first style can answer for all, so a span of just that one style
    // is passed on.
    return line_height_kind(std::span(first_, 1));
}

std::pair<LetterSpacingKind, double> FontRowFold::letter_spacing() const {
    if (!first_ || !letter_spacing_) return {LetterSpacingKind::mixed, 0};
    return letter_spacing_kind(std::span(first_, 1));
}

// How many layers ahead the walk asks for a text record, and for the characters and runs it points to.
constexpr std::size_t kAheadRecord = 4, kAheadRuns = 2;

// Folds the layer values and font rows together. A null cache, or one that is not ready yet, leads
// to the direct walk over the styles below.
TypographySectionModel typography_section_model(const TextLayers& layers,
                                                const std::optional<TextRange>& edit, SpanKeyCache* cache) {
    TypographySectionModel m;
    SectionFold section;
    const std::size_t count = layers.texts.size();
    if (cache && cache->ready(layers)) {
        for (std::size_t i = 0; i < count; ++i) {
            section.add(*layers.texts[i]);
            // Only a real range on this very layer needs its keys one by one. Every other layer,
            // also one with just a caret in it, is folded through its summary.
            const bool ranged = edit && edit->node == layers.ids[i] && edit->start < edit->end;
            if (ranged)
                m.fonts.add_keys(cache->layer(i), std::pair{edit->start, edit->end});
            else
                m.fonts.add_layer(cache->whole_layer(i));
        }
        m.values = std::move(section).done();
        return m;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const model::TextData& t = *layers.texts[i];
        // Each layer's records live apart from the others': ask for the coming ones while this one is
        // read.
        if (i + kAheadRecord < count) {
            // Only addresses are formed here and the record itself is not read, so the processor
            // need not wait for it. Prefetches are hints and do not affect the result.
            const model::TextData* ahead = layers.texts[i + kAheadRecord];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->runs);
            __builtin_prefetch(&ahead->path);
        }
        if (i + kAheadRuns < count) {
            // This does read the record, in order to follow its pointers. It was asked for two
            // layers earlier, so it has had time to arrive. At most 16 runs are fetched ahead per
            // layer.
            const model::TextData& next = *layers.texts[i + kAheadRuns];
            __builtin_prefetch(next.characters.data());
            // The two lines of each run the fold reads: its bounds and names, its size and spacing.
            const char* runs = reinterpret_cast<const char*>(next.runs.data());
            for (std::size_t k = 0; k < next.runs.size() && k < 16; ++k) {
                __builtin_prefetch(runs + k * sizeof(model::StyleRun));
                __builtin_prefetch(runs + k * sizeof(model::StyleRun) + 96);
            }
        }
        section.add(t);
        const bool ranged = edit && edit->node == layers.ids[i] && edit->start < edit->end;
        const auto add = [&](const model::TextSpan& span) {
            if (!ranged || (span.end > edit->start && span.start < edit->end)) m.fonts.add(*span.style);
        };
        const std::uint64_t n = model::text_char_count(t);
        // Runs out of order (never left by an edit) go again through the sorted walk, from the fold as
        // it stood before this layer.
        const FontRowFold before = m.fonts;
        if (!model::for_each_ascending_style_span(t, n, add)) {
            m.fonts = before;
            model::for_each_text_style_span(t, n, add);
        }
    }
    m.values = std::move(section).done();
    return m;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
TypeSettingsValues type_settings_values(const model::Document& doc, std::span<const NodeId> text_ids,
                                        std::span<const model::TextStyle> styles,
                                        const std::optional<TextRange>& edit) {
    // An unset field means the values differ. Text style fields come from the styles passed in,
    // the rest from the layers themselves.
    TypeSettingsValues v;
    v.decoration = shared<model::TextDecoration>(styles, [](const auto& s) { return s.decoration; });
    v.decoration_style = shared<model::DecorationStyle>(styles, [](const auto& s) {
        // A style without a look counts as solid, so it agrees with one that sets solid
        // explicitly.
        return s.decoration_look ? s.decoration_look->style : model::DecorationStyle::solid;
    });
    v.text_case = shared<model::TextCase>(styles, [](const auto& s) { return s.text_case; });
    v.skip_ink =
        shared<bool>(styles, [](const auto& s) { return s.decoration_look && s.decoration_look->skip_ink; });
    v.thickness = shared_measure(styles, true);
    v.offset = shared_measure(styles, false);
    {
        // Three outcomes: an empty text when no style has a colour of its own, the hex text when
        // all have the same one, and unset otherwise. Two styles in one colour and a third without
        // any therefore leave it unset.
        bool none = true, all = !styles.empty();
        std::optional<std::string> hex;
        bool same = true;
        for (const model::TextStyle& s : styles) {
            const bool has = s.decoration_look && s.decoration_look->color;
            none = none && !has;
            all = all && has;
            if (has) {
                // Colours are compared as hex text, so two that print alike count as the same.
                const std::string h = "#" + model::color_to_hex6(*s.decoration_look->color);
                if (hex && *hex != h) same = false;
                hex = h;
            }
        }
        if (none)
            v.colour = std::string();
        else if (all && same)
            v.colour = hex;
    }
    std::vector<const model::TextData*> texts;
    // One id that is not text leaves the shared layer values unset. It also guards the list style
    // loop below, where texts[i] belongs to text_ids[i] only if nothing was skipped.
    bool all_text = true;
    for (NodeId id : text_ids) {
        const model::TextData* t = text_of(doc, id);
        if (t)
            texts.push_back(t);
        else
            all_text = false;
    }
    const auto layer_shared = [&](auto get) {
        using T = decltype(get(texts.front()));
        if (!all_text) return std::optional<T>();
        return shared<T>(texts, get);
    };
    v.list_spacing = layer_shared([](const model::TextData* t) { return t->list_spacing; });
    v.indent = layer_shared([](const model::TextData* t) { return t->paragraph_indent; });
    // A plain flag with no mixed state: layers that disagree read as off. The emptiness test is
    // needed because all_of is true for no items.
    v.hanging_punctuation =
        !texts.empty() && all_text &&
        std::all_of(texts.begin(), texts.end(), [](const auto* t) { return t->hanging_punctuation; });
    v.hanging_list = !texts.empty() && all_text &&
                     std::all_of(texts.begin(), texts.end(), [](const auto* t) { return t->hanging_list; });
    v.leading_trim = layer_shared([](const model::TextData* t) { return t->leading_trim; });
    v.auto_resize = layer_shared([](const model::TextData* t) { return t->auto_resize; });
    v.all_truncate = v.auto_resize == model::TextAutoResize::truncate;
    v.max_lines = layer_shared([](const model::TextData* t) { return t->max_lines; });
    v.indent_enabled = paragraph_indent_enabled(doc, text_ids);
    // List style: the paragraphs the edit covers on the edited layer, the whole text elsewhere.
    std::optional<std::optional<model::ListStyle>> list;
    for (std::size_t i = 0; i < text_ids.size() && all_text; ++i) {
        const model::TextData& t = *texts[i];
        // Unlike the style spans, a caret counts here: start and end go on as they are even when
        // equal.
        const bool ranged = edit && edit->node == text_ids[i];
        const auto range = ranged ? model::list_style_of_range(t, edit->start, edit->end)
                                  : model::list_style_of_range(t, 0, model::text_char_count(t));
        const std::optional<model::ListStyle> mine = range ? std::optional(range->list) : std::nullopt;
        if (!list)
            list = mine;
        else if (*list != mine)
            list = std::optional<model::ListStyle>();
    }
    if (list) v.list = *list;
    return v;
}
PELTO_GCC12_END

std::size_t settings_tab_shown(std::optional<std::size_t> stored, bool has_variable_face) {
    // The third tab exists only with a variable face. A stored index of 2 falls back to 0 without
    // one, as does an unset index.
    const std::size_t tabs = has_variable_face ? 3 : 2;
    return stored && *stored < tabs ? *stored : 0;
}

// "Mixed" if the style names differ, if only some styles have variations, or if there are no
// styles. "Custom" covers variations on all of them, even differing ones, and a plain style whose
// name is not among the instances.
std::string named_instance_text(std::span<const model::TextStyle> styles,
                                std::span<const std::string> instances) {
    const auto style = shared<std::string>(styles, [](const auto& s) { return s.font_style; });
    const auto plain = shared<bool>(styles, [](const auto& s) { return s.variations.empty(); });
    if (!style || !plain) return std::string(tr("Mixed"));
    if (*plain && std::find(instances.begin(), instances.end(), *style) != instances.end()) return *style;
    return std::string(tr("Custom"));
}

std::string named_instance_row(std::string_view name, const std::string& current) {
    // The spaces take the place of the check mark on rows that are not current.
    return (name == current ? std::string("\u2713 ") : std::string("   ")) + std::string(name);
}

// No value when all layers already share one of the two sizes that follow the text, so there is
// nothing to change. A shared truncate, any other shared mode and a mixed selection, which arrives
// unset and equals neither, all give "none".
std::optional<std::string_view> truncation_off_value(const std::optional<model::TextAutoResize>& shared) {
    if (shared == model::TextAutoResize::widthAndHeight || shared == model::TextAutoResize::height)
        return std::nullopt;
    return "none";
}

// One text aligned left or right is enough, whatever the others are. Ids that are not text are
// passed over, and a selection without text gives false.
bool paragraph_indent_enabled(const model::Document& doc, std::span<const NodeId> text_ids) {
    for (NodeId id : text_ids)
        if (const model::TextData* t = text_of(doc, id))
            if (t->align_h == model::TextAlignH::left || t->align_h == model::TextAlignH::right) return true;
    return false;
}

}  // namespace brendosta::ui
