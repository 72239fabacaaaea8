/*
 * Offers the starter templates as a list and opens a new document built from one of them.
 * `template_commands` hands both handlers to the registry along with their help texts. Called
 * without a `template`, the second handler posts a UI event and returns the list; otherwise the
 * tab is added last, after the steps that can fail, so an error leaves the open tabs alone.
 */
#include "engine/cmd/template/template_module.h"

#include "base/unicode.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/templates/templates.h"
#include "engine/ui_requests.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kNewFromTemplate = "file.newFromTemplate";
constexpr std::size_t kNameLimit = 200;

CommandResult template_list(Session&, const json::Json&) {
    return template_list_json();
}

CommandResult file_new_from_template(Session& s, const json::Json& params) {
    // A member that is there but null still names no template: only a missing one asks for the gallery.
    const auto wanted = params.is_object() ? params.find("template") : params.end();
    if (!params.is_object() || wanted == params.end()) {
        emit_ui_event(s, "home.templates");
        return json::Json{{"templates", template_list_json()}};
    }
    // The type is checked first because `get_ref` throws on a value that isn't a string.
    const TemplateInfo* row =
        wanted->is_string() ? find_template(wanted->get_ref<const std::string&>()) : nullptr;
    if (!row) return invalid_params(kNewFromTemplate, "`template` must be an id from `template.list`");
    // Only the value 1 counts as dark; 0 and 2 both get the light grey.
    const float grey = s.dark_ui == 1 ? 30.0f / 255.0f : 245.0f / 255.0f;
    auto doc = build_template(*row, model::Color{grey, grey, grey, 1}, s.registry);
    if (!doc) return fail(doc.error());
    if (auto name = text_param(params, "name")) {
        // Trimming comes before cutting, so leading spaces don't use up the 200 characters. If
        // nothing is left, the template's own name stays.
        std::string kept = take_chars(base::trim_white_space(*name), kNameLimit);
        if (!kept.empty()) doc->name = std::move(kept);
    }
    const std::size_t index = append_active_tab(s, new_tab_from_document(std::move(*doc)));
    return json::Json{{"index", json::json_uint(index)}, {"template", std::string(row->id)}};
}

}  // namespace

std::vector<CommandRecord> template_commands() {
    return {
        {"template.list", "List templates",
         "{}  the starter templates: [{id, name, description, kind (app|website|kit|media), size}]",
         template_list, false},
        {"file.newFromTemplate", "New from template",
         "{template (an id from `template.list`), name? (the document's name; default the template's)}  "
         "opens a "
         "new, unsaved document built from the template → {index, template}; without `template`, returns "
         "{templates} (and the app shows them to pick from)",
         file_new_from_template, false},
    };
}

}  // namespace brendosta::engine
