/*
 * Both commands settle on a path from their parameters, or for a plain save from the tab, and hand
 * it to save_to_path, which picks the kind of write. A .fig path becomes an export copy; any other
 * path is prepared as a job. The job is then queued on the session or run and applied at once.
 * Without a usable path the commands ask the UI for its dialog and answer with an error that says
 * what to pass.
 */
#include "engine/cmd/file/save_commands.h"

#include "engine/cmd/file/fig_export_command.h"
#include "engine/document_open.h"
#include "engine/params/params.h"
#include "engine/save_jobs.h"
#include "engine/session.h"
#include "engine/ui_requests.h"

namespace brendosta::engine {
namespace {

// The active tab, or for a branch tab the open tab of its main file (the active one when that is gone).
std::size_t save_tab_index(const Session& s) {
    if (s.active >= s.tabs.size()) return s.active;
    const DocumentTab& tab = s.tabs[s.active];
    if (tab.branch_of) {
        for (std::size_t i = 0; i < s.tabs.size(); ++i)
            if (s.tabs[i].id == tab.branch_of->tab) return i;
    }
    return s.active;
}

CommandResult file_save(Session& s, const json::Json& params) {
    const bool background = bool_param(params, "background").value_or(false);
    const bool overwrite = bool_param(params, "overwrite").value_or(false);
    if (auto path = text_param(params, "path")) return save_to_path(s, *path, background, overwrite);
    const std::size_t index = save_tab_index(s);
    if (index >= s.tabs.size()) return fail(NoOpenDocument{});
    // Copied out of the tab, so the view given to save_to_path doesn't depend on what the save
    // does to the tab.
    const std::optional<std::string> path = s.tabs[index].path;
    if (!path) {
        emit_ui_event(s, "dialog.saveAs");
        return unavailable("file.save", "the file has no path yet: pass `path`");
    }
    // A .fig file is reached only by an explicit `path`; a plain save never turns into an export
    // copy.
    if (name_extension(*path) == "fig") {
        emit_ui_event(s, "dialog.saveAs");
        return unavailable("file.save", "the saved path ends in .fig: choose Save as or pass `path`");
    }
    return save_to_path(s, *path, background, overwrite);
}

CommandResult file_save_as(Session& s, const json::Json& params) {
    auto path = text_param(params, "path");
    if (!path) {
        emit_ui_event(s, "dialog.saveAs");
        return unavailable("file.saveAs", "pass `path`");
    }
    // "logo" is saved as "logo.pelto", while "logo.fig" keeps its extension and becomes an export
    // copy.
    if (name_extension(*path).empty()) *path += ".pelto";
    return save_to_path(s, *path, bool_param(params, "background").value_or(false),
                        bool_param(params, "overwrite").value_or(false));
}

}  // namespace

// The .fig branch comes first, so `background` and `overwrite` have no effect there. Preparing the
// job happens before the split, so its errors reach the caller even for a background save.
CommandResult save_to_path(Session& s, std::string_view path, bool background, bool overwrite) {
    if (name_extension(path) == "fig") return export_fig_copy(s, path);
    auto job = prepare_save_job(s, path, overwrite);
    if (!job) return fail(job.error());
    if (background) {
        json::Json out = json::Json::object();
        // The path is read before the job is moved into the queue.
        out["path"] = job->path;
        out["pending"] = true;
        s.save_jobs.push_back(std::move(*job));
        return out;
    }
    return apply_save_result(s, run_save_job(std::move(*job)));
}

std::vector<CommandRecord> save_commands() {
    return {
        {"file.save", "Save",
         "{path?, overwrite? (write over a file changed on disk since it was opened), background? "
         "(thumbnail, "
         "encoding and writing left to a worker: the result says `pending` "
         "and "
         "the UI finishes it, see `Session::take_save_jobs`)} (programmatic saves need a path the first "
         "time); a "
         ".fig path writes an experimental export copy of the shown document with `warnings`, keeping the "
         "native path, unsaved changes and version preview",
         file_save, false},
        {"file.saveAs", "Save as",
         "{path, overwrite?, background?} (no extension adds .pelto); a .fig path writes an experimental "
         "export copy of "
         "the "
         "shown document with `warnings`, keeping the native path, unsaved changes and version preview",
         file_save_as, false},
    };
}

}  // namespace brendosta::engine
