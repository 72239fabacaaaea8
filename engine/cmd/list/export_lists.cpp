/*
 * Adds, changes and removes single entries of the export list on the target layers, and registers
 * the three handlers that do it. Each handler first reads what does not depend on a layer, so bad
 * parameters end the command before `edit_each_target` is called. The lambda given to
 * `edit_each_target` then does the work for one layer, reading through `exports()` and writing
 * through `extras->exports`. Indexes are checked per layer, since lists may differ in length.
 */
#include "engine/cmd/list/export_lists.h"

#include "engine/dispatcher.h"
#include "engine/params/export_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/target_edits.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

CommandResult export_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "export.add";
    // Stays empty when `setting` is missing or null; that choice sends each layer down the
    // scale-step branch below.
    std::optional<model::ExportSetting> given;
    if (const json::Json* v = param_value(params, "setting"); v != nullptr && !v->is_null()) {
        auto read = export_setting_from_params(command, *v, default_export_setting());
        if (!read) return fail(read.error());
        given = std::move(*read);
    }
    return edit_each_target(s, command, params, [&](model::Node& node) -> EngineResult<void> {
        if (given) {
            node.extras->exports.push_back(*given);
        } else {
            // The next step follows this layer's own last entry, so one command may add different
            // settings to different layers. An empty list passes an empty optional on.
            std::optional<model::ExportSetting> last;
            if (!node.exports().empty()) last = node.exports().back();
            node.extras->exports.push_back(model::next_export_setting(last));
        }
        return {};
    });
}

// Reads the parameters twice: once over the defaults as a check, then again per layer over the
// setting being changed, because the result depends on what that layer holds.
CommandResult export_update(Session& s, const json::Json& params) {
    constexpr std::string_view command = "export.update";
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    // Checked once on the defaults, so that a bad key fails before any layer changes.
    if (auto check = export_setting_from_params(command, params, default_export_setting()); !check)
        return fail(check.error());
    return edit_each_target(s, command, params, [&](model::Node& node) -> EngineResult<void> {
        // A layer whose list is too short is passed over without an error: index 2 changes a layer
        // with three settings and leaves one with two as it was.
        if (*index >= node.exports().size()) return {};
        // The new setting is built completely before it is assigned, so a failed read leaves this
        // entry untouched.
        auto updated = export_setting_from_params(command, params, node.exports()[*index]);
        if (!updated) return fail(updated.error());
        node.extras->exports[*index] = std::move(*updated);
        return {};
    });
}

CommandResult export_remove(Session& s, const json::Json& params) {
    constexpr std::string_view command = "export.remove";
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    return edit_each_target(s, command, params, [&](model::Node& node) -> EngineResult<void> {
        if (*index < node.exports().size())
            node.extras->exports.erase(node.extras->exports.begin() + static_cast<std::ptrdiff_t>(*index));
        return {};
    });
}

}  // namespace

std::vector<CommandRecord> export_list_commands() {
    return {
        {"export.add", "Add export setting",
         "{ids?, setting? {size: 2x|512w|512h|{by: scale|width|height, value}, suffix?, format?: "
         "png|jpg|svg|pdf|webp, bleed? (PDF: points, or with a unit: \"3mm\", \"0.125in\", \"9pt\"), "
         "cropMarks?, "
         "bleedMarks?, cmyk? (PDF print options)}} (without a setting: 1x, then one scale step up with an "
         "\"@2x\"-style suffix)",
         export_add, true},
        {"export.update", "Edit export setting",
         "{ids?, index, size? (2x|512w|512h|{by, value}), suffix?, format? (png|jpg|svg|pdf|webp), bleed? "
         "(PDF: "
         "points, or with a unit: \"3mm\", \"0.125in\", \"9pt\"), cropMarks?, bleedMarks?, cmyk? (PDF print "
         "options)}",
         export_update, true},
        {"export.remove", "Remove export setting", "{ids?, index}", export_remove, true},
    };
}

}  // namespace brendosta::engine
