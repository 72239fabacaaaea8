/*
 * Turns a save command's JSON answer into the status text the user sees. Missing or wrongly typed
 * members are tolerated: they give an empty name or the plain wording, not an exception. A save
 * whose answer names the export format is passed on to the export message.
 */
#include "ui/files/save_messages.h"

#include <string_view>

#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// The pointer refers into `result` and is valid only as long as it.
const json::Json* member(const json::Json& result, std::string_view key) {
    if (!result.is_object()) return nullptr;
    const auto it = result.find(std::string(key));
    return it == result.end() ? nullptr : &*it;
}

}  // namespace

std::string result_file_name(const json::Json& result) {
    const json::Json* path = member(result, "path");
    if (!path || !path->is_string()) return {};
    const std::string& p = path->get_ref<const std::string&>();
    const std::size_t slash = p.rfind('/');
    // "/d/Plan.fig" gives "Plan.fig", and "/d/" gives an empty name.
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name == ".." || name == ".") return {};
    return name;
}

void saved_status(AppState& app, const json::Json& result) {
    const json::Json* format = member(result, "format");
    if (format && format->is_string() && format->get_ref<const std::string&>() == "fig")
        return exported_status(app, result);
    set_status_owned(app, tr_format("Saved {name}", {{"name", result_file_name(result)}}));
}

void exported_status(AppState& app, const json::Json& result) {
    const std::string name = result_file_name(result);
    const json::Json* warnings = member(result, "warnings");
    if (warnings && warnings->is_array() && !warnings->empty()) {
        // The count is filled in first and the name in a second step, because the plural call
        // takes only the number.
        const std::string counted =
            tr_plural("Exported {name}; {n} kind of content was left out",
                      "Exported {name}; {n} kinds of content were left out", warnings->size());
        set_status_owned(app, format_placeholders(counted, {{"name", name}}));
        return;
    }
    set_status_owned(app, tr_format("Exported {name}", {{"name", name}}));
}

}  // namespace brendosta::ui
