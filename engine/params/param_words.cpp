/*
 * Matches parameter words, ignoring ASCII letter case, against the model's dev status names or
 * `auto`.
 */
#include "engine/params/param_words.h"

#include <cstdlib>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {

std::optional<model::DevStatus> parse_dev_status(std::string_view text) {
    // The index of the matching name is cast to the enum, so `kDevStatusNames` must keep the
    // enum's order.
    for (std::size_t i = 0; i < model::kDevStatusNames.size(); ++i) {
        if (base::ascii_iequal(text, model::kDevStatusNames[i])) return static_cast<model::DevStatus>(i);
    }
    return std::nullopt;
}

bool is_auto_word(std::string_view text) {
    return base::ascii_iequal(text, "auto");
}

}  // namespace brendosta::engine
