/*
 * Turns the active tab's document into .fig bytes, with a thumbnail when one can be rendered, and
 * either writes them to the given path or puts them in the answer. The document is read through a
 * const reference and the tab's path is not touched. The exporter's notes come back as `warnings`
 * in both cases.
 */
#include "engine/cmd/file/fig_export_command.h"

#include "engine/fig_pattern_tiles.h"
#include "engine/file_access.h"
#include "engine/file_bytes.h"
#include "engine/session.h"
#include "format/fig/export/fig_export.h"
#include "json/value.h"
#include "render/thumbnail.h"

namespace brendosta::engine {

CommandResult export_fig_copy(Session& s, std::optional<std::string_view> path) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const auto thumbnail = render::render_thumbnail(doc);
    std::optional<std::span<const std::uint8_t>> png;
    // Only a view of `thumbnail`, which must therefore outlive the export call; without one the
    // export still runs.
    if (thumbnail) png.emplace(*thumbnail);
    auto exported = format::fig::export_fig_file(doc, png, fig_pattern_tiles(doc));
    if (!exported) return fail(Message{format::load_error_text(exported.error())});
    json::Json out = json::Json::object();
    out["format"] = "fig";
    if (path) {
        if (auto written = write_file_checked(*path, exported->bytes); !written) return fail(written.error());
        out["path"] = std::string(*path);
        out["bytes"] = json::json_uint(exported->bytes.size());
    } else {
        answer_file_data(out, std::move(exported->bytes));
    }
    json::Json warnings = json::Json::array();
    for (const std::string& note : exported->notes)
        warnings.push_back(note);
    out["warnings"] = std::move(warnings);
    return out;
}

}  // namespace brendosta::engine
