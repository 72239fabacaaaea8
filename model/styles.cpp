/*
 * Tests whether no shared style is referenced; a present but empty id still counts.
 */
#include "model/styles.h"

namespace brendosta::model {

bool style_refs_is_empty(const StyleRefs& refs) {
    return !refs.fill && !refs.stroke && !refs.effect && !refs.grid && !refs.text;
}

}  // namespace brendosta::model
