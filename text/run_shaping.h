#pragma once
// Second stage of text layout: each run becomes one shaped item per glyph, in logical order, and each
// line separator one newline item.

#include <cstdint>
#include <utility>
#include <vector>

#include "model/text.h"
#include "text/break_rules.h"
#include "text/text_itemise.h"

namespace brendosta::text {

struct ShapedItem {
    double advance = 0;                 // pixels, letter spacing included
    double spacing = 0;                 // the letter-spacing part of `advance`
    double x_offset = 0, y_offset = 0;  // pixels, y up as in the font
    unsigned cluster_start = 0, cluster_end = 0;
    unsigned style = 0;
    unsigned run = 0;  // index in the itemisation's runs, which hold the face and its coordinates
    std::uint32_t glyph_id = 0;
    char32_t ch = 0;
    std::uint8_t level = 0;
    bool newline = false;
    BreakClass cls = BreakClass::Word;  // of `ch`
    bool small_caps = false;            // a synthetic small capital, drawn at 0.72 of the size

    double scale() const { return small_caps ? 0.72 : 1.0; }
};
// Every pass over a text walks these: a cache line each at most.
static_assert(sizeof(ShapedItem) <= 64);

// Appends an aggregate built from `args`: in place where the compiler takes parentheses for aggregates (a
// copy from a local stalls on partly written stores), else moved from a temporary.
template <class T, class... A>
T& emplace_aggregate(std::vector<T>& v, A&&... args) {
#if defined(__cpp_aggregate_paren_init)
    return v.emplace_back(std::forward<A>(args)...);
#else
    return v.emplace_back(T{std::forward<A>(args)...});
#endif
}

// Appends the items of run `run` of `items` to `out`.
void shape_run(const Itemisation& items, const model::TextData& text, unsigned run,
               std::vector<ShapedItem>& out);
std::vector<ShapedItem> shape_runs(const Itemisation& items, const model::TextData& text);
// The same into `out`, emptied first, so a caller can keep its room from text to text.
void shape_runs_into(const Itemisation& items, const model::TextData& text, std::vector<ShapedItem>& out);

}  // namespace brendosta::text
