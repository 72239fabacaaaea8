/*
 * Turns a layer's dev resources and its code-connect state into plain values for the Inspect tab,
 * and turns edits into commands or steps that the caller runs. The build functions read the
 * document and return copies, so nothing here changes it. Rows carry the index that the edit and
 * remove commands send back, so a command should be built from rows of the current document. The
 * code-connect model carries the owner, whose id the connect commands need in place of the
 * selected layer's.
 */
#include "ui/panels/dev/handoff_sections.h"

#include "base/unicode.h"
#include "engine/dev/code_links.h"
#include "engine/layers/layer_queries.h"
#include "engine/values/text_checks.h"
#include "model/node.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

std::optional<DevResourcesModel> build_dev_resources(const model::Document& doc, engine::NodeId layer) {
    const model::Node* node = doc.nodes.find(layer);
    if (!node || model::is_kind<model::Page>(node->kind)) return std::nullopt;
    DevResourcesModel m;
    // Entries are taken by non-const reference because each one is moved into its row at the end
    // of the loop.
    for (engine::DevResourceEntry& e : engine::dev_resources_of(doc, layer)) {
        DevResourceRow row;
        // Only the layer's own links have an index, and that index is what the edit and remove
        // commands address.
        row.own = e.index.has_value();
        if (row.own) ++m.own_count;
        // The source layer can be absent from the document. The row then falls back to showing the
        // link itself.
        const model::Node* from = e.from ? doc.nodes.find(*e.from) : nullptr;
        row.second_line = from ? tr_format("From {name}", {{"name", from->name}}) : e.url;
        // The move comes last because the second line above may still have to read the link from
        // `e`.
        row.entry = std::move(e);
        m.rows.push_back(std::move(row));
    }
    // The limit counts the node's own links, so inherited rows never use up room for new ones.
    m.add_offered = !engine::enclosing_instance(doc, layer) &&
                    node->dev_resources().size() < engine::kMaxDevResourcesPerLayer;
    return m;
}

std::vector<UiStep> act_dev_resource_edit(engine::NodeId layer, std::size_t index, std::string_view key,
                                          std::string text) {
    json::Json p{{"id", json::json_uint(layer)}, {"index", json::json_uint(index)}};
    // The field name becomes the JSON key, so with key "name" and text "Spec" the command carries
    // id, index and "name": "Spec".
    p[std::string(key)] = std::move(text);
    return {Command{"devResource.edit", std::move(p)}};
}

std::vector<UiStep> act_dev_resource_remove(engine::NodeId layer, std::size_t index) {
    return {Command{"devResource.remove",
                    json::Json{{"id", json::json_uint(layer)}, {"index", json::json_uint(index)}}}};
}

std::optional<Command> dev_resource_add_command(engine::NodeId layer, std::string_view text) {
    // Trimming only decides whether the text is blank. The command sends the text untrimmed.
    if (base::trim_white_space(text).empty()) return std::nullopt;
    return Command{"devResource.add", json::Json{{"id", json::json_uint(layer)}, {"url", std::string(text)}}};
}

std::vector<UiStep> act_dev_resource_open(std::string_view url) {
    if (!engine::is_openable_link(url)) return {};
    return {OpenUrl{std::string(url)}};
}

std::optional<CodeConnectModel> build_code_connect(const model::Document& doc, engine::NodeId layer,
                                                   engine::CodeLanguage language) {
    const std::optional<model::NodeId> owner = engine::is_code_connected(doc, layer);
    if (!owner) return std::nullopt;
    CodeConnectModel m;
    m.owner = *owner;
    m.connectable = engine::code_connect_language(language).has_value();
    // The link is copied into the model, so the model does not depend on the document staying
    // alive.
    if (const model::CodeLink* link = engine::code_link_for(doc, layer, language)) m.link = *link;
    // An existing link is tested first, so it offers disconnect whatever `connectable` says.
    // Without a link, only a connectable language offers connect.
    m.action = m.link          ? CodeConnectHeaderAction::disconnect
               : m.connectable ? CodeConnectHeaderAction::connect
                               : CodeConnectHeaderAction::none;
    if (!m.link)
        m.hint = m.connectable ? i18n::tr_key(
                                     "Link this component to its code component: instances then show "
                                     "your real snippet with their values.")
                               : i18n::tr_key(
                                     "Choose React, Leptos, SwiftUI or Compose above to connect this "
                                     "component to its code.");
    else
        m.description =
            m.link->import_path.empty()
                ? m.link->name
                : tr_format("{name} from {path}", {{"name", m.link->name}, {"path", m.link->import_path}});
    return m;
}

Command code_connect_command(std::string_view id, engine::NodeId owner, engine::CodeLanguage language,
                             std::optional<std::pair<std::string_view, std::string>> edit) {
    json::Json p{{"id", json::json_uint(owner)},
                 {"language", std::string(engine::code_language_id(language))}};
    if (edit) p[std::string(edit->first)] = std::move(edit->second);
    return Command{std::string(id), std::move(p)};
}

std::optional<std::string> code_connect_unknown_status(const json::Json& answer) {
    // The object test must come before the key lookup, since an answer may be any JSON value. The
    // pointer refers into `answer` and is used only during this call.
    const json::Json* unknown =
        answer.is_object() && answer.contains("unknown") ? &answer["unknown"] : nullptr;
    if (!unknown || !unknown->is_array() || unknown->empty()) return std::nullopt;
    std::string names;
    for (const json::Json& n : *unknown) {
        // Entries that are not text are skipped, so ["Size", 3, "Label"] gives "Size, Label".
        if (!n.is_string()) continue;
        if (!names.empty()) names += ", ";
        names += n.get<std::string>();
    }
    return tr_format("Not properties, kept as written: {names}", {{"names", names}});
}

}  // namespace brendosta::ui
