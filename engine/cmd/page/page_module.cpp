/*
 * Joins the two command tables into one list, with the page commands first and the guide commands
 * after them.
 */
#include "engine/cmd/page/page_module.h"

#include "engine/cmd/page/guides.h"
#include "engine/cmd/page/pages.h"

namespace brendosta::engine {

std::vector<CommandRecord> page_commands() {
    std::vector<CommandRecord> out = pages_commands();
    for (const CommandRecord& row : guide_commands())
        out.push_back(row);
    return out;
}

}  // namespace brendosta::engine
