#pragma once
// Find and replace over the text layers and layer names of the current page.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "model/text.h"

namespace brendosta::engine {

std::vector<CommandRecord> find_replace_commands();

// At most this many replacements in one text layer, and a text grows by at most this many characters.
inline constexpr std::size_t kMaxReplacementsPerText = 10000;
inline constexpr std::size_t kMaxTextGrowthChars = 1'000'000;

struct CharRange {
    std::size_t start = 0;
    std::size_t end = 0;
};
// Replaces the ranges (ascending, not overlapping, counted in characters) in one pass, moving style runs
// and paragraph entries as one range replacement at a time would.
void replace_text_ranges(model::TextData& text, const std::vector<CharRange>& ranges,
                         std::u32string_view replacement);

}  // namespace brendosta::engine
