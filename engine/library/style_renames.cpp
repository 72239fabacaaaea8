/*
 * Points a text style at the new id of the style it refers to.
 */
#include "engine/library/style_renames.h"

#include <algorithm>

#include "base/unicode.h"

namespace brendosta::engine {

void rename_style_reference(const std::map<std::string, std::string, std::less<>>& ids,
                            model::TextStyle& style) {
    if (!style.style_id) return;
    // Looked up once: an id missing from the map stays.
    if (auto it = ids.find(*style.style_id); it != ids.end()) style.style_id = it->second;
}

}  // namespace brendosta::engine
