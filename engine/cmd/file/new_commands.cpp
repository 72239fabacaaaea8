/*
 * Commands that create a tab, replace one, or rename its document. New, duplicate and recover
 * build a tab and append it as the active one, answering its index; revert reads the file again
 * and puts the result in the active tab's place. Rename changes only the document's name, not the
 * tab's path.
 */
#include "engine/cmd/file/new_commands.h"

#include <fmt/format.h>

#include "engine/cmd/file/open_commands.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/branch_tabs.h"
#include "json/value.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Canvas greys as fractions of full intensity: 30/255 is about 0.118 and 245/255 about 0.961.
constexpr float kDarkCanvas = 30.0f / 255.0f;
constexpr float kLightCanvas = 245.0f / 255.0f;

CommandResult file_new(Session& s, const json::Json& params) {
    model::Document doc = model::new_document(text_param(params, "name").value_or("Untitled"));
    doc.current_page = model::add_page(doc, "Page 1");
    // Only the value 1 selects the dark canvas; every other value gets the light one.
    const float grey = s.dark_ui == 1 ? kDarkCanvas : kLightCanvas;
    for (NodeId page : doc.pages)
        if (model::Node* n = model::make_node_unique(doc, page))
            if (auto* p = std::get_if<model::Page>(&n->kind))
                p->background = model::Color{grey, grey, grey, 1};
    // Cleared after the page and its background are set up, so that the tab starts with an empty
    // `touched`.
    doc.touched.clear();
    return json::Json::object(
        {{"index", json::json_uint(append_active_tab(s, new_tab_from_document(std::move(doc))))}});
}

CommandResult file_duplicate(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A full copy of the document value, so the rename below does not reach the source tab. No
    // path is passed on, so the duplicate does not save over the original's file.
    model::Document copy = *(*tab)->document;
    copy.name = fmt::format("{} (Copy)", copy.name);
    copy.touched.clear();
    return json::Json::object(
        {{"index", json::json_uint(append_active_tab(s, new_tab_from_document(std::move(copy))))}});
}

CommandResult file_rename(Session& s, const json::Json& params) {
    auto name = text_param(params, "name");
    if (!name) return invalid_params("file.rename", "`name` must be a string");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    document_make_mut((*tab)->document).name = std::move(*name);
    return json::Json{{"ok", true}};
}

CommandResult file_revert(Session& s, const json::Json&) {
    auto current = current_tab(s);
    if (!current) return fail(current.error());
    if (!(*current)->path) return unavailable("file.revert", "the file was never saved");
    // Copied out because the tab that owns the string is overwritten further down.
    const std::string path = *(*current)->path;
    // The file is read and made into a tab before anything is replaced; if either step fails, the
    // current tab keeps its content.
    auto read = open_path(path);
    if (!read) return fail(read.error());
    auto tab = tab_from_open_result(std::move(*read), path);
    if (!tab) return fail(tab.error());
    // The old id must be taken before the assignment below overwrites the tab; it is what the
    // branch tabs of the old content are found by.
    const std::uint64_t old_id = (*current)->id;
    const std::uint64_t new_id = tab->id;
    s.tabs[s.active] = std::move(*tab);
    close_branch_tabs(s, old_id, std::nullopt);
    // Closing branch tabs can shift positions, so the reverted tab is looked up by its new id: if
    // it was at 2 and a branch tab at 0 closed, it is now at 1.
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].id == new_id) s.active = i;
    if (!s.tabs.empty() && s.active >= s.tabs.size()) s.active = s.tabs.size() - 1;
    return json::Json{{"ok", true}};
}

CommandResult file_recover(Session& s, const json::Json& params) {
    auto path = text_param(params, "path");
    if (!path) return invalid_params("file.recover", "`path` must be a string");
    const std::optional<std::string> images = text_param(params, "images");
    std::optional<std::string> origin = text_param(params, "origin");
    // An empty origin counts as none, so the recovered tab gets no path.
    if (origin && origin->empty()) origin.reset();
    auto tab = open_recovery_copy(*path, images ? std::optional<std::string_view>(*images) : std::nullopt,
                                  std::move(origin));
    if (!tab) return fail(tab.error());
    return json::Json::object({{"index", json::json_uint(append_active_tab(s, std::move(*tab)))}});
}

}  // namespace

std::vector<CommandRecord> new_commands() {
    return {
        {"file.new", "New design file", "{name?}", file_new, false},
        {"file.recover", "Recover file",
         "{path, images? (the folder the copy keeps its images in), origin? (the file the copy was made of)} "
         " "
         "open a recovery copy (written while the app runs, read back after a crash) as a document with "
         "unsaved changes, keeping the path of the file it was made of (without one saving asks where) → "
         "{index}",
         file_recover, false},
        {"file.rename", "Rename file", "{name}", file_rename, true},
        {"file.duplicate", "Duplicate file", "{}", file_duplicate, false},
        {"file.revert", "Revert to saved", "{}  leave the live session first, if any", file_revert, false},
    };
}

}  // namespace brendosta::engine
