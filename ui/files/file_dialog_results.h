#pragma once
// What the answers of the native dialogs run: each handler takes the chosen path (none: cancelled, and
// nothing happens), runs its command with what its opener captured and shows the success notice. Save as
// goes through the one Save-as rule of ui/file_actions.

#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The last component of a path.
std::string path_file_name(std::string_view path);

void on_export_layers_folder(AppState& app, const std::vector<engine::NodeId>& ids, bool assets,
                             std::optional<std::string> folder);
void on_plugin_manifest_file(AppState& app, std::optional<std::string> path);
void on_variables_import_file(AppState& app, std::optional<std::string> path);
void on_export_path(AppState& app, json::Json params, std::optional<std::string> path);
void on_variables_export_path(AppState& app, std::string format, std::optional<std::string> path);
void on_frames_pdf_path(AppState& app, json::Json params, std::optional<std::string> path);
void on_fig_export_path(AppState& app, std::optional<std::string> path);

// "Imported {n} new variables, updated {updated}" and, with warnings, " ({n} warnings: some entries were
// skipped)".
std::string variables_import_notice(const json::Json& result);
// "Exported {n} files" for the result's "files".
std::string exported_files_notice(const json::Json& result);

}  // namespace brendosta::ui
