/*
 * Joins the layer commands and the category commands into one list for registration, layer rows
 * first, the order the registry test expects.
 */
#include "engine/cmd/annotation/annotation_module.h"

#include "engine/cmd/annotation/annotations.h"
#include "engine/cmd/annotation/categories.h"

namespace brendosta::engine {

std::vector<CommandRecord> annotation_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {annotation_layer_commands(), annotation_category_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine
