/*
 * Reorders styles and renames the folders they sit in. A folder is not stored anywhere: it is just
 * the part of a style's name before the last `/`, so moving into a folder or renaming one rewrites
 * names. Both commands check their parameters and pick the styles by list position before changing
 * any of them; a move then rebuilds the whole list, while a folder rename edits the names in
 * place.
 */
#include "engine/cmd/style/style_folders.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/style_lookups.h"

namespace brendosta::engine {
namespace {

// The leaf of a style name: what follows its last `/`.
std::string_view leaf_of(std::string_view name) {
    // "Brand/Blog/Title" gives "Title", and a name without a slash is its own leaf. The result is
    // a view into `name`, so it must not outlive it.
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// A folder with no piece left after trimming means no folder.
EngineResult<std::string> move_folder_name(std::string_view command, std::string_view text) {
    bool any = false;
    std::size_t start = 0;
    // Looks for one piece that is not blank. `<=` lets the empty piece after a final slash be
    // visited, and `min` turns "not found" into the end of the text, so `start` then passes the
    // size and the loop stops. " / " has two blank pieces and so means no folder.
    while (start <= text.size() && !any) {
        std::size_t slash = std::min(text.find('/', start), text.size());
        any = !base::trim_white_space(text.substr(start, slash - start)).empty();
        start = slash + 1;
    }
    if (!any) return std::string();
    auto name = normalize_style_name(text);
    if (!name) return invalid_params(command, "name can't be empty");
    return *name;
}

// Moved styles keep their order in the document, whatever order `styles` lists them in. One style
// that can't be edited fails the whole move before the list is touched.
CommandResult style_move(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.move";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const json::Json* list = param_value(params, "styles");
    if (list == nullptr || !list->is_array())
        return invalid_params(command, "`styles` must be a list of style ids");
    std::vector<std::size_t> chosen;
    for (const json::Json& entry : *list) {
        if (!entry.is_string()) continue;
        auto at = editable_style_index(doc, command, entry.get<std::string>());
        if (!at) return fail(at.error());
        chosen.push_back(*at);
    }
    // The split below walks the list once with a single cursor, so the positions must be ascending
    // and free of repeats: 4, 1, 4 becomes 1, 4.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.empty()) return invalid_params(command, "no styles to move");
    // Three states matter: none leaves the names alone, an empty string strips the folder, and a
    // path replaces it.
    std::optional<std::string> folder;
    if (auto text = text_param(params, "folder")) {
        auto name = move_folder_name(command, *text);
        if (!name) return fail(name.error());
        folder = std::move(*name);
    }
    // Kept as an id because positions shift once the chosen styles are taken out.
    std::optional<std::string> before;
    if (auto text = text_param(params, "before")) {
        auto at = style_index(doc, *text);
        if (!at) return invalid_params(command, fmt::format("no style `{}`", *text));
        before = doc.styles.nth(*at).id;
    }
    std::vector<model::Style> all = doc.styles.to_vector();
    std::vector<model::Style> taken, rest;
    std::size_t next = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (next < chosen.size() && chosen[next] == i) {
            taken.push_back(std::move(all[i]));
            ++next;
        } else {
            rest.push_back(std::move(all[i]));
        }
    }
    if (folder)
        for (model::Style& st : taken) {
            // Copied into its own string because leaf_of returns a view into the name about to be
            // overwritten. With folder "Web", "Brand/Blog/Title" becomes "Web/Title".
            std::string leaf(leaf_of(st.name));
            st.name = folder->empty() ? leaf : *folder + "/" + leaf;
        }
    // The end is the default, and also the result when `before` is itself one of the moved styles
    // and so is not in `rest`. Moving B and D before A in A, B, C, D gives B, D, A, C.
    auto at = rest.end();
    if (before)
        at = std::find_if(rest.begin(), rest.end(), [&](const model::Style& st) { return st.id == *before; });
    rest.insert(at, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    doc.styles.assign(std::move(rest));
    return ok_result();
}

// Covers nested folders too: renaming "Brand" to "Web" turns "Brand/Blog/Title" into
// "Web/Blog/Title".
CommandResult style_rename_folder(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.renameFolder";
    std::optional<std::string> names[2];
    const std::string_view keys[2] = {"folder", "name"};
    for (int i = 0; i < 2; ++i) {
        auto text = text_param(params, keys[i]);
        if (!text) return invalid_params(command, fmt::format("`{}` must be a string", keys[i]));
        names[i] = normalize_style_name(*text);
        if (!names[i]) return invalid_params(command, "name can't be empty");
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The slash keeps "Brand" from matching "Branding/Red" or a style named just "Brand".
    const std::string prefix = *names[0] + "/";
    std::vector<std::size_t> hits;
    std::size_t i = 0;
    for (const model::Style& st : doc.styles) {
        // Library styles are passed over without an error, so a folder holding nothing else is
        // reported as having no styles.
        if (st.name.starts_with(prefix) && !is_library_style(doc, st.id)) hits.push_back(i);
        ++i;
    }
    if (hits.empty()) return invalid_params(command, fmt::format("no styles in folder `{}`", *names[0]));
    for (std::size_t at : hits) {
        model::Style* st = doc.styles.mutate_nth(at);
        st->name = *names[1] + "/" + st->name.substr(prefix.size());
    }
    return ok_result();
}

}  // namespace

std::vector<CommandRecord> style_folder_commands() {
    return {
        {"style.move", "Move styles",
         "{styles [ids], before? (style id; default: the end), folder? (\"Brand/Blog\"; \"\" = no folder: "
         "the "
         "styles are renamed into it)}",
         style_move, true},
        {"style.renameFolder", "Rename style folder",
         "{folder (\"Brand/Blog\"), name (\"Brand/News\")} (renames the styles in it)", style_rename_folder,
         true},
    };
}

}  // namespace brendosta::engine
