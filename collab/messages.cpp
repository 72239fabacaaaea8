/*
 * Looks for one word in a client's feature text, and builds the text a client describes itself
 * with.
 */
#include "collab/messages.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::collab {

bool has_feature_word(std::string_view features, std::string_view word) {
    std::size_t pos = 0;
    std::size_t word_start = 0;
    while (pos < features.size()) {
        const std::size_t at = pos;
        const std::optional<char32_t> c = base::next_char(features, pos);
        if (c && base::is_white_space(*c)) {
            // The length test drops the empty piece between neighbouring spaces, so an empty
            // `word` never matches.
            if (features.substr(word_start, at - word_start) == word && at > word_start) return true;
            word_start = pos;
        }
    }
    return word_start < features.size() && features.substr(word_start) == word;
}

std::string client_features() {
    return fmt::format("{} signals hosting", kClientVersion);
}

}  // namespace brendosta::collab
