/*
 * Tells whether none of the five style references is set.
 */
#include "doc/styles.h"

namespace brendosta::doc {

bool style_refs_is_empty(const StyleRefs& refs) {
    return !refs.fill && !refs.stroke && !refs.effect && !refs.grid && !refs.text;
}

}  // namespace brendosta::doc
