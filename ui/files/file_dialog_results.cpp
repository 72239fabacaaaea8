/*
 * Runs the command that belongs to a path chosen in a dialog and words its result for the status
 * line. Each handler returns at once without a path, and sets its notice only when run_ui_command
 * gave an answer. Counts in the notices are read leniently from that answer: a missing or
 * unexpected value counts as 0 instead of failing.
 */
#include "ui/files/file_dialog_results.h"

#include <filesystem>

#include "ui/files/background_saves.h"
#include "ui/files/file_actions.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Only an array has a size here; a plain number gives 0, unlike in count_of.
std::uint64_t array_size(const json::Json& result, std::string_view key) {
    if (!result.is_object()) return 0;
    auto it = result.find(key);
    return it != result.end() && it->is_array() ? it->size() : 0;
}

// Accepts a list or a ready count: a list of two entries gives 2, the number 5 gives 5, and -3
// gives 0.
std::uint64_t count_of(const json::Json& result, std::string_view key) {
    if (!result.is_object()) return 0;
    auto it = result.find(key);
    if (it == result.end()) return 0;
    if (it->is_array()) return it->size();
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    // The sign is tested before the cast, since a negative number would wrap to a huge unsigned
    // count.
    if (it->is_number_integer() && it->get<std::int64_t>() > 0)
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return 0;
}

void exported(AppState& app, std::string_view path) {
    set_status_owned(app, i18n::tr_format("Exported {name}", {{"name", path_file_name(path)}}));
}

}  // namespace

// "/d/a.pdf" gives "a.pdf"; a path ending in a slash gives an empty name.
std::string path_file_name(std::string_view path) {
    return std::filesystem::path(std::string(path)).filename().string();
}

std::string exported_files_notice(const json::Json& result) {
    return tr_plural("Exported {n} file", "Exported {n} files", array_size(result, "files"));
}

std::string variables_import_notice(const json::Json& result) {
    std::string text =
        i18n::tr_plural("Imported {n} new variables, updated {updated}", count_of(result, "variables"),
                        {{"updated", count_of(result, "updated")}});
    // The warning text begins with a space because it is appended to the first sentence; with no
    // warnings nothing is added.
    if (const std::uint64_t warnings = count_of(result, "warnings"); warnings > 0)
        text += i18n::tr_plural(" ({n} warnings: some entries were skipped)", warnings);
    return text;
}

void on_export_layers_folder(AppState& app, const std::vector<engine::NodeId>& ids, bool assets,
                             std::optional<std::string> folder) {
    if (!folder) return;
    // An empty id list is still sent, leaving its meaning to the command.
    json::Json list = json::Json::array();
    for (engine::NodeId id : ids)
        list.push_back(json::json_uint(id));
    if (auto r = run_ui_command(app, "file.exportLayers",
                                json::Json{{"ids", std::move(list)}, {"dir", *folder}, {"assets", assets}}))
        set_status_owned(app, exported_files_notice(*r));
}

void on_plugin_manifest_file(AppState& app, std::optional<std::string> path) {
    if (!path) return;
    auto r = run_ui_command(app, "plugin.import", json::Json{{"path", *path}});
    if (!r) return;
    // Stands in the notice when the answer carries no "name" string.
    std::string name(i18n::tr_or_key("the plugin"));
    if (r->is_object())
        if (auto it = r->find("name"); it != r->end() && it->is_string()) name = it->get<std::string>();
    set_status_owned(app, i18n::tr_format("Imported {name}", {{"name", name}}));
}

void on_variables_import_file(AppState& app, std::optional<std::string> path) {
    if (!path) return;
    // This command takes the file's path under "variables", not under "path".
    if (auto r = run_ui_command(app, "variable.import", json::Json{{"variables", *path}}))
        set_status_owned(app, variables_import_notice(*r));
}

void on_export_path(AppState& app, json::Json params, std::optional<std::string> path) {
    if (!path) return;
    // A key can be set only on an object, so parameters of another type are replaced by an empty
    // one. A "path" already present is overwritten.
    if (!params.is_object()) params = json::Json::object();
    params["path"] = *path;
    if (run_ui_command(app, "file.export", std::move(params))) exported(app, *path);
}

void on_variables_export_path(AppState& app, std::string format, std::optional<std::string> path) {
    if (!path) return;
    if (run_ui_command(app, "variable.export", json::Json{{"format", std::move(format)}, {"path", *path}}))
        set_status_owned(app, i18n::tr_format("Exported {file}", {{"file", path_file_name(*path)}}));
}

// Treats its parameters as on_export_path does; the file.exportFramesPdf hook passes an empty
// object, so there only the path is sent.
void on_frames_pdf_path(AppState& app, json::Json params, std::optional<std::string> path) {
    if (!path) return;
    if (!params.is_object()) params = json::Json::object();
    params["path"] = *path;
    if (run_ui_command(app, "file.exportFramesPdf", std::move(params))) exported(app, *path);
}

void on_fig_export_path(AppState& app, std::optional<std::string> path) {
    if (!path) return;
    auto r = run_ui_command(app, "file.export", json::Json{{"format", "fig"}, {"path", *path}});
    if (!r) return;
    // Each entry under "warnings" is counted as one kind of content left out: three entries report
    // 3, and none gives the plain export notice.
    const std::uint64_t left_out = array_size(*r, "warnings");
    if (left_out == 0)
        exported(app, *path);
    else
        set_status_owned(app, i18n::tr_plural("Exported {name}; {n} kinds of content were left out", left_out,
                                              {{"name", path_file_name(*path)}}));
}

}  // namespace brendosta::ui
