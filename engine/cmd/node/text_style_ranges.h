#pragma once
// Every change of character style in a text goes through one routine: the edit runs on the base style
// and every run when the range covers the whole text, else on the characters of the range only, and the
// runs are left tidy (sorted, not overlapping, none equal to the base style, no equal neighbours).

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/text.h"

namespace brendosta::engine {

inline constexpr std::uint32_t kBaseStyle = 0xFFFFFFFFu;
// A stretch of characters whose style comes from one source: a run's index, or kBaseStyle.
struct StyleStretch {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t source = kBaseStyle;
};
// Consecutive stretches covering 0..n, neighbours of one source merged; where runs overlap the earliest
// in list order holds. Costs the number of runs, whatever the length of the text.
std::vector<StyleStretch> text_style_stretches(const model::TextData& text, std::uint64_t n);

namespace detail {
void edit_text_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end, void* edit,
                           void (*call)(void* edit, model::TextStyle& style));
}  // namespace detail

// Applies `edit(TextStyle&)` to characters start..end (end excluded, counted in characters). An end past
// the text is clamped; an empty range changes nothing. Never fails.
template <class Edit>
void edit_text_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end, Edit&& edit) {
    void* handle = const_cast<void*>(static_cast<const void*>(std::addressof(edit)));
    detail::edit_text_style_range(text, start, end, handle, [](void* e, model::TextStyle& style) {
        (*static_cast<std::remove_reference_t<Edit>*>(e))(style);
    });
}

}  // namespace brendosta::engine
