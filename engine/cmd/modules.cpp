#include "engine/cmd/modules.h"

#include "engine/cmd/arrange/arrange_module.h"
#include "engine/cmd/create/create_module.h"
#include "engine/cmd/edit/edit_module.h"
#include "engine/cmd/list/list_module.h"
#include "engine/cmd/node/node_module.h"
#include "engine/cmd/page/page_module.h"
#include "engine/cmd/structure/structure_module.h"
#include "engine/cmd/tool/tool_module.h"

namespace brendosta::engine {
namespace {

void append(std::vector<CommandRecord>& out, std::vector<CommandRecord> rows) {
    out.insert(out.end(), rows.begin(), rows.end());
}

}  // namespace

std::vector<CommandRecord> module_commands() {
    std::vector<CommandRecord> out;
    append(out, edit_commands());
    append(out, list_commands());
    append(out, node_commands());
    append(out, structure_commands());
    append(out, arrange_commands());
    append(out, page_commands());
    append(out, create_commands());
    append(out, tool_commands());
    return out;
}

}  // namespace brendosta::engine
