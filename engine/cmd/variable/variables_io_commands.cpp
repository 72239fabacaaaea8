/*
 * Moves variables out of and into the document of the current tab. Export settles which
 * collections to write, renders them as JSON or CSS, and then writes the text to a path or returns
 * it in the reply. Import reads its input into a scratch set first and merges that into the
 * document only once every check has passed. The table at the end ties both handlers to their
 * command ids.
 */
#include "engine/cmd/variable/variables_io_commands.h"

#include <set>

#include <fmt/format.h>

#include "engine/cmd/variable/variables_exchange.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/params/variables_param.h"
#include "engine/session.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

CommandResult variable_export(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.export";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::vector<std::string> chosen;
    const json::Json* given = params.is_object() ? param_value(params, "collections") : nullptr;
    if (given == nullptr || given->is_null()) {
        // An imported record holds the id of its copy in this document, so this set keeps library
        // collections out of the default export. A list given by the caller is not filtered this
        // way: naming a library copy exports it.
        std::set<std::string> library_copies;
        for (const model::ImportedRecord& r : doc.libraries->collections)
            library_copies.insert(r.local);
        for (const model::Collection& c : doc.variables.collections)
            if (!library_copies.contains(c.id)) chosen.push_back(c.id);
    } else if (given->is_array()) {
        // Names and ids both end up as ids, in the caller's order. One entry that is not a string
        // or matches no collection fails the command before anything is written. An empty array
        // chooses no collections, unlike null, and a repeated entry is kept twice.
        for (const json::Json& e : *given) {
            const model::Collection* c = e.is_string() ? model::collection_by_id_or_name(
                                                             doc.variables, e.get_ref<const std::string&>())
                                                       : nullptr;
            if (c == nullptr)
                return invalid_params(command,
                                      fmt::format("no collection {}", json::json_to_compact_text(e)));
            chosen.push_back(c->id);
        }
    } else {
        return invalid_params(command, "collections: [collection ids or names]");
    }
    const std::string format = text_param(params, "format").value_or("json");
    if (format != "json" && format != "css") return invalid_params(command, "format: json|css");
    std::string text = format == "css"
                           ? variables_css(doc.variables, chosen)
                           : json::json_to_pretty_text(local_variables_json(doc.variables, chosen), "  ");
    // With a path the reply carries only that path, not the text; a failed write becomes the
    // command's error.
    if (auto path = text_param(params, "path")) {
        if (auto written = write_file_checked(*path, text); !written) return fail(written.error());
        return json::Json{{"path", *path}};
    }
    return json::Json{{"text", std::move(text)}};
}

CommandResult variable_import(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.import";
    auto value = variables_param(command, params);
    if (!value) return fail(value.error());
    // The outer check caught a value that could not be read; this one catches a parameter that was
    // not given.
    if (!*value)
        return invalid_params(command,
                              "`variables` (the variables JSON: an object, JSON text or a path) required");
    // Parsing comes before the document is made mutable, so rejected input changes nothing.
    auto scratch = import_variables_json(**value);
    if (!scratch) return invalid_params(command, "not a variables JSON");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    ImportCounts counts = merge_imported_variables(doc, *scratch);
    json::Json warnings = json::Json::array();
    // The reader's notes come before the merge warnings, in the order the two steps ran.
    for (const std::string& note : scratch->notes)
        warnings.push_back(note);
    for (std::string& w : counts.warnings)
        warnings.push_back(std::move(w));
    // For example, a file whose one collection exists here, with two known variables that receive
    // values and one new variable, gives collections 0, updated 2, variables 1.
    return json::Json{{"collections", json::json_uint(counts.collections)},
                      {"updated", json::json_uint(counts.updated)},
                      {"variables", json::json_uint(counts.variables)},
                      {"warnings", std::move(warnings)}};
}

}  // namespace

// The last field is false for export, which only reads the document, and true for import, which
// takes it mutable.
std::vector<CommandRecord> variables_io_commands() {
    return {
        {"variable.export", "Export variables",
         "{collections? [ids or names; default every collection of this file, not library copies], format? "
         "(json "
         "(default): the local variables JSON that variable.import reads | css: custom properties, the "
         "default "
         "mode on :root and each other mode on [data-<collection>=\"<mode>\"]), path? (write it there)}  → "
         "{text}, or {path} when written",
         variable_export, false},
        {"variable.import", "Import variables",
         "{variables (the local variables JSON, as variable.export writes it: an object, JSON text or a "
         "path; "
         "`variableCollections` and `variables` under `meta` or at the top level)}  collections join this "
         "file's "
         "collection of the same name (values by mode name; new modes and variables are added, a variable of "
         "another type is skipped), others are added  → {collections (added), variables (added), updated, "
         "warnings (also when it holds no variables, or fewer than its collections list)}",
         variable_import, true},
    };
}

}  // namespace brendosta::engine
