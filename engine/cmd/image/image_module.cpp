/*
 * Passes the image adjustment and preset commands on as the module's list.
 */
#include "engine/cmd/image/image_module.h"

#include "engine/cmd/image/image_adjustments.h"

namespace brendosta::engine {

std::vector<CommandRecord> image_commands() {
    return image_adjustment_commands();
}

}  // namespace brendosta::engine
