/*
 * Joins the command rows of the engine's modules into one vector. Each module function returns its
 * rows by value, they are appended in the order of the calls, and the finished list then goes
 * through a step for plugin commands. Nothing is sorted or checked for duplicates here.
 */
#include "engine/cmd/modules.h"

#include "engine/cmd/annotation/annotation_module.h"
#include "engine/cmd/arrange/arrange_module.h"
#include "engine/cmd/branch/branch_module.h"
#include "engine/cmd/collab/collab_module.h"
#include "engine/cmd/comment/comment_module.h"
#include "engine/cmd/component/component_module.h"
#include "engine/cmd/create/create_module.h"
#include "engine/cmd/dev/dev_module.h"
#include "engine/cmd/edit/edit_module.h"
#include "engine/cmd/file/file_module.h"
#include "engine/cmd/image/image_module.h"
#include "engine/cmd/library/library_module.h"
#include "engine/cmd/list/list_module.h"
#include "engine/cmd/node/node_module.h"
#include "engine/cmd/page/page_module.h"
#include "engine/cmd/plugin/plugin_commands.h"
#include "engine/cmd/plugin/plugin_module.h"
#include "engine/cmd/pref/pref_module.h"
#include "engine/cmd/proto/proto_module.h"
#include "engine/cmd/structure/structure_module.h"
#include "engine/cmd/style/style_module.h"
#include "engine/cmd/template/template_module.h"
#include "engine/cmd/text/text_module.h"
#include "engine/cmd/tool/tool_module.h"
#include "engine/cmd/variable/variable_module.h"
#include "engine/cmd/vector/vector_module.h"
#include "engine/cmd/view/view_module.h"
#include "engine/cmd/widget/widget_module.h"

namespace brendosta::engine {
namespace {

// Copies the rows to the end of `out` in their own order; an empty module leaves `out` as it was.
void append(std::vector<CommandRecord>& out, std::vector<CommandRecord> rows) {
    out.insert(out.end(), rows.begin(), rows.end());
}

}  // namespace

// A module whose line is missing here contributes no rows, even if its header is included. The
// vector is built anew on each call and belongs to the caller.
std::vector<CommandRecord> module_commands() {
    std::vector<CommandRecord> out;
    append(out, edit_commands());
    append(out, file_commands());
    append(out, list_commands());
    append(out, node_commands());
    append(out, structure_commands());
    append(out, arrange_commands());
    append(out, page_commands());
    append(out, create_commands());
    append(out, view_commands());
    append(out, pref_commands());
    append(out, text_commands());
    append(out, image_commands());
    append(out, style_commands());
    append(out, variable_commands());
    append(out, component_commands());
    append(out, vector_commands());
    append(out, tool_commands());
    append(out, comment_commands());
    append(out, annotation_commands());
    append(out, dev_commands());
    append(out, proto_commands());
    append(out, collab_commands());
    append(out, library_commands());
    // This function does not follow the `<area>_commands()` naming used by the neighbouring lines.
    append(out, branch_module_commands());
    append(out, template_commands());
    append(out, plugin_commands());
    append(out, widget_commands());
    // Must stay after the last append: it is handed the list as it stands, so rows added below
    // this line would not pass through it.
    place_plugin_commands(out);
    return out;
}

}  // namespace brendosta::engine
