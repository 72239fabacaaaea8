/*
 * Asks the text layer for the visual neighbour on the key's side and keeps the given caret if none
 * comes back.
 */
#include "engine/canvas/caret_moves.h"

#include <cstdlib>

#include "base/number_text.h"
#include "engine/file_access.h"
#include "model/tree.h"
#include "text/caret.h"

namespace brendosta::engine {

unsigned caret_move_by_arrow(const text::TextLayout& layout, unsigned caret, std::string_view key) {
    return text::caret_move_visual(layout, caret, key == "Right").value_or(caret);
}

}  // namespace brendosta::engine
