/*
 * Links components to code components and carries those links as JSON text out of and into a
 * document. Set and remove go through resolve_code_connect_target, which turns the chosen layer
 * into the component or set that owns its links. Export gathers the links of each owner under its
 * name, and import matches those names back to owners. The handlers that write first read their
 * parameters and check them against the read-only document of the current tab, and ask for a
 * mutable one only after that.
 */
#include "engine/cmd/dev/connect_commands.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/components/component_properties.h"
#include "engine/dev/code_connect.h"
#include "engine/dev/code_links.h"
#include "engine/dev/code_templates.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kSet = "codeConnect.set";
constexpr std::string_view kRemove = "codeConnect.remove";
constexpr std::string_view kExport = "codeConnect.export";
constexpr std::string_view kImport = "codeConnect.import";

constexpr std::size_t kMaxImportLinks = 5000;
// Warnings past the fiftieth are dropped, while the entries behind them go on being checked and
// linked.
constexpr std::size_t kMaxImportWarnings = 50;
// 4u << 20 is 4194304 bytes (4 MiB). It limits the file read through `path`; text passed as `json`
// isn't measured against it.
constexpr std::uint64_t kMaxConnectFileBytes = 4u << 20;

EngineResult<std::optional<std::string>> optional_text(std::string_view command, const json::Json& params,
                                                       std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return std::optional<std::string>();
    if (!v->is_string()) return invalid_params(command, fmt::format("{}: a string", key));
    return std::optional<std::string>(v->get<std::string>());
}

// A connect language from the code-language parser; react when absent.
std::optional<CodeLanguage> connect_language_of(std::string_view text) {
    auto parsed = parse_code_language(text);
    return parsed ? code_connect_language(*parsed) : std::nullopt;
}

// Absent and null both give react, so a caller that must tell them apart looks at the parameter
// first, as code_connect_remove does. A code language without a connect counterpart gets the same
// error as an unknown word.
EngineResult<CodeLanguage> code_connect_language_param(std::string_view command, const json::Json& params) {
    const json::Json* v = param_value(params, "language");
    if (v == nullptr || v->is_null()) return CodeLanguage::React;
    if (!v->is_string()) return invalid_params(command, "language: a string");
    auto language = connect_language_of(v->get_ref<const std::string&>());
    if (!language) return invalid_params(command, "language: react|leptos|swiftui|compose");
    return *language;
}

// `layer` is the node the caller picked, `owner` the component or set that holds the links; for an
// instance the two differ. The snippet is made for `layer`, but the link is stored on `owner`.
struct ConnectTarget {
    DocumentTab* tab = nullptr;
    NodeId layer = 0;
    NodeId owner = 0;
    ComponentCodeModel model;
};

// The model component of an owner: itself, or a set's default variant.
std::optional<NodeId> owner_model_component(const model::Document& doc, NodeId owner) {
    const model::Node* n = doc.nodes.find(owner);
    if (n == nullptr) return std::nullopt;
    if (model::is_kind<model::Component>(n->kind)) return owner;
    if (model::is_kind<model::ComponentSet>(n->kind)) return default_variant(doc, owner);
    return std::nullopt;
}

// Only the first id counts. The lookups form a chain from layer to owner to model component to
// code model, and a gap at any step gives the same message.
EngineResult<ConnectTarget> resolve_code_connect_target(std::string_view command, Session& s,
                                                        const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component or instance");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    constexpr std::string_view kNotOne = "not a component, set or instance";
    // Yields the owner's id, not a yes or no; empty means that no owner was found for the layer.
    const auto owner = is_code_connected(doc, ids.front());
    if (!owner) return invalid_params(command, std::string(kNotOne));
    const auto component = owner_model_component(doc, *owner);
    if (!component) return invalid_params(command, std::string(kNotOne));
    auto model = component_code_model(doc, *component);
    if (!model) return invalid_params(command, std::string(kNotOne));
    return ConnectTarget{*tab, ids.front(), *owner, std::move(*model)};
}

json::Json text_list(const std::vector<std::string>& texts) {
    json::Json out = json::Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// Each field comes from its parameter, else from the owner's present link for this language. Name
// and template then fall back to generated text, while the import path stays empty. Passing just
// `name` for an existing link thus keeps its path and any template it has.
CommandResult code_connect_set(Session& s, const json::Json& params) {
    auto language = code_connect_language_param(kSet, params);
    if (!language) return fail(language.error());
    auto target = resolve_code_connect_target(kSet, s, params);
    if (!target) return fail(target.error());
    auto name = optional_text(kSet, params, "name");
    if (!name) return fail(name.error());
    auto templ = optional_text(kSet, params, "template");
    if (!templ) return fail(templ.error());
    auto import_path = optional_text(kSet, params, "importPath");
    if (!import_path) return fail(import_path.error());

    const model::Document& doc = *target->tab->document;
    // Points into the document, so whatever is wanted from it is copied into `link` before
    // document_make_mut is called below. Null when the owner has no link for this language.
    const model::CodeLink* current = code_link_for(doc, target->owner, *language);
    model::CodeLink link;
    link.language = std::string(code_language_id(*language));
    if (*name)
        link.name = std::string(base::trim_white_space(**name));
    else if (current && !current->name.empty())
        link.name = current->name;
    else
        link.name = target->model.type_name;
    // The name must be settled by now, because the default template is built from it. A passed
    // template is taken as it is, without the trimming that name and path get.
    if (*templ)
        link.template_ = std::move(**templ);
    else if (current && !current->template_.empty())
        link.template_ = current->template_;
    else
        link.template_ = default_code_template(target->model.props, link.name, *language);
    // Passing an empty string replaces the current path with an empty one; leaving the parameter
    // out keeps it.
    if (*import_path)
        link.import_path = std::string(base::trim_white_space(**import_path));
    else if (current)
        link.import_path = current->import_path;
    // An error stops the command. Success carries the placeholder names that match no property;
    // they are reported as `unknown` and don't keep the link from being stored.
    auto unknown = validate_code_link(target->model, link, *language);
    if (!unknown) return invalid_params(kSet, unknown.error());
    // Needs the whole link, so it runs before the move into set_code_link. Without a snippet the
    // result holds `code: null` and the link is stored all the same.
    const std::optional<std::string> code = code_link_snippet(doc, target->layer, *language, link);

    model::Document& writable = document_make_mut(target->tab->document);
    if (auto stored = set_code_link(writable, target->owner, std::move(link)); !stored)
        return fail(stored.error());
    json::Json out = json::Json::object();
    out["code"] = code ? json::Json(*code) : json::Json(nullptr);
    out["component"] = json::json_uint(target->owner);
    out["language"] = std::string(code_language_id(*language));
    out["unknown"] = text_list(*unknown);
    return out;
}

// Filters a copy of the owner's links and puts it back in place of the old list. With links for
// react, leptos and compose, `language: leptos` leaves 2, so `removed` is 3 - 2 = 1.
CommandResult code_connect_remove(Session& s, const json::Json& params) {
    // Empty stands for every language. The null check has to come before
    // code_connect_language_param, which would turn a missing language into react and so narrow
    // the removal to that one.
    std::optional<CodeLanguage> language;
    if (const json::Json* v = param_value(params, "language"); v && !v->is_null()) {
        auto read = code_connect_language_param(kRemove, params);
        if (!read) return fail(read.error());
        language = *read;
    }
    auto target = resolve_code_connect_target(kRemove, s, params);
    if (!target) return fail(target.error());
    // Read through the const document, so a call with nothing to remove returns its error before
    // write access is asked for.
    const model::Node* before = target->tab->document->nodes.find(target->owner);
    if (before == nullptr) return fail(NoSuchNode{target->owner});
    std::vector<model::CodeLink> links = before->code_links();
    const std::size_t count = links.size();
    remove_links_for_language(links, language);
    const std::size_t removed = count - links.size();
    if (removed == 0) return invalid_params(kRemove, "the component isn't connected to code");
    model::Node* n = model::node_mut(document_make_mut(target->tab->document), target->owner);
    if (n == nullptr) return fail(NoSuchNode{target->owner});
    n->extras->code_links = std::move(links);
    return json::Json{{"component", json::json_uint(target->owner)}, {"removed", json::json_uint(removed)}};
}

// {links, version: 1} of every owner's links, sorted by component then language, as the file holds it.
std::pair<std::string, std::size_t> connect_file_text(const model::Document& doc) {
    std::vector<json::Json> links;
    for (NodeId owner : code_link_owners(doc)) {
        const model::Node* n = doc.nodes.find(owner);
        for (const model::CodeLink& link : n->code_links())
            links.push_back(json::Json{{"component", n->name},
                                       {"importPath", link.import_path},
                                       {"language", link.language},
                                       {"name", link.name},
                                       {"template", link.template_}});
    }
    sort_code_links(links);
    const std::size_t count = links.size();
    json::Json list = json::Json::array();
    auto& entries = list.get_ref<json::Json::array_t&>();
    entries.reserve(count);
    for (json::Json& link : links)
        entries.push_back(std::move(link));
    json::Json file = json::Json::object();
    file["links"] = std::move(list);
    file["version"] = json::json_uint(1);
    return {json::json_to_pretty_text(file, "  ") + "\n", count};
}

// Without `path` the text itself is the result; with it the text goes to the file and the result
// names the path. A document without links exports an empty list and a count of 0.
CommandResult code_connect_export(Session& s, const json::Json& params) {
    auto path = optional_text(kExport, params, "path");
    if (!path) return fail(path.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto [text, count] = connect_file_text(*(*tab)->document);
    if (!*path) return json::Json{{"links", json::json_uint(count)}, {"text", std::move(text)}};
    if (auto written = write_file_checked(**path, text); !written) return fail(written.error());
    return json::Json{{"links", json::json_uint(count)}, {"path", **path}};
}

EngineResult<json::Json> parse_connect_text(std::string_view text) {
    auto parsed = json::json_value_from_text(text, json::RepeatedKeys::Refuse);
    if (!parsed) return invalid_params(kImport, "not JSON: " + parsed.error().to_string());
    return std::move(*parsed);
}

// `json` wins over `path`, and the file then isn't read. `path` is still type-checked first, so
// {json: {...}, path: 5} fails. A null `json` counts as absent.
EngineResult<json::Json> connect_file_value(const json::Json& params) {
    auto path = optional_text(kImport, params, "path");
    if (!path) return fail(path.error());
    if (const json::Json* v = param_value(params, "json"); v && !v->is_null()) {
        if (v->is_object()) return *v;
        if (v->is_string()) return parse_connect_text(v->get_ref<const std::string&>());
        return invalid_params(kImport, "json: the connect JSON (an object or JSON text)");
    }
    if (!*path) return invalid_params(kImport, "pass `json` or `path`");
    auto bytes = read_file_limited(**path, kMaxConnectFileBytes);
    if (!bytes) return fail(bytes.error());
    return parse_connect_text(*bytes);
}

// Null means either a missing member or one that isn't a string. The pointer refers into `object`,
// which must outlive it.
const std::string* text_member(const json::Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string quoted(std::string_view text) {
    std::string out;
    json::append_json_string(out, text);
    return out;
}

// Runs in two passes: the first checks the entries and queues those that fit, the second writes
// the queue. A fault in the file as a whole is an error, whereas a bad entry costs only itself and
// a warning.
CommandResult code_connect_import(Session& s, const json::Json& params) {
    auto file = connect_file_value(params);
    if (!file) return fail(file.error());
    constexpr std::string_view kShape = "expected {version: 1, links: [...]}";
    if (!file->is_object() || file->empty()) return invalid_params(kImport, std::string(kShape));
    // A file without `version` is accepted. When present it must be the integer 1, so "1" and 1.0
    // are refused.
    if (auto it = file->find("version"); it != file->end())
        if (!(it->is_number_integer() && it->get<std::int64_t>() == 1))
            return invalid_params(kImport, "version: only 1 is supported");
    auto links_it = file->find("links");
    if (links_it == file->end() || !links_it->is_array()) return invalid_params(kImport, std::string(kShape));
    const json::Json& entries = *links_it;
    if (entries.size() > kMaxImportLinks)
        return invalid_params(kImport, fmt::format("at most {} links", kMaxImportLinks));
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;

    // The keys are views of names held by the document's nodes, so the map is used only before
    // document_mut is called. Owners that share a name are all kept under it.
    std::unordered_map<std::string_view, std::vector<NodeId>> owners_by_name;
    for (NodeId owner : code_link_owners(doc))
        owners_by_name[doc.nodes.find(owner)->name].push_back(owner);
    // Owners without a model take no links; each is looked at once.
    std::unordered_map<NodeId, std::optional<ComponentCodeModel>> models;
    // The first call for an owner adds an empty slot and tries to fill it; later calls return the
    // slot as it is, even if it stayed empty. The reference survives further insertions, since
    // unordered_map doesn't move its elements.
    auto model_of = [&](NodeId owner) -> const std::optional<ComponentCodeModel>& {
        auto [it, added] = models.try_emplace(owner);
        if (added)
            if (auto component = owner_model_component(doc, owner))
                it->second = component_code_model(doc, *component);
        return it->second;
    };

    std::vector<std::string> warnings;
    auto warn = [&](std::string text) {
        if (warnings.size() < kMaxImportWarnings) warnings.push_back(std::move(text));
    };
    std::vector<std::pair<NodeId, model::CodeLink>> queued;
    std::size_t k = 0;
    for (const json::Json& entry : entries) {
        // Counted before any `continue`, so warnings number the entries from 1 by their place in
        // the list, skipped ones included.
        ++k;
        const std::string* component = nullptr;
        const std::string* language_text = nullptr;
        const std::string* name = nullptr;
        const std::string* templ = nullptr;
        if (entry.is_object() && !entry.empty()) {
            component = text_member(entry, "component");
            language_text = text_member(entry, "language");
            name = text_member(entry, "name");
            templ = text_member(entry, "template");
        }
        std::optional<CodeLanguage> language;
        if (language_text) language = connect_language_of(base::trim_white_space(*language_text));
        // Tests presence and type only; an empty name or template goes on to validate_code_link.
        // An entry that isn't an object has left the pointers null and ends up here too.
        if (!component || !language || !name || !templ) {
            warn(
                fmt::format("link {}: needs component, language (react|leptos|swiftui|compose), name and "
                            "template strings",
                            k));
            continue;
        }
        const std::string_view component_name = base::trim_white_space(*component);
        model::CodeLink link;
        link.language = std::string(code_language_id(*language));
        if (const std::string* path = text_member(entry, "importPath"))
            link.import_path = std::string(base::trim_white_space(*path));
        link.name = std::string(base::trim_white_space(*name));
        link.template_ = *templ;
        auto found = owners_by_name.find(component_name);
        if (found == owners_by_name.end()) {
            warn(fmt::format("link {}: no component named {}", k, quoted(component_name)));
            continue;
        }
        // Each owner is checked against its own properties: of two components named Button, one
        // may be queued while the other gives a warning.
        for (NodeId owner : found->second) {
            const std::optional<ComponentCodeModel>& model = model_of(owner);
            if (!model) continue;
            auto checked = validate_code_link(*model, link, *language);
            if (!checked) {
                warn(fmt::format("link {} ({}): {}", k, component_name, checked.error()));
                continue;
            }
            // Copied, not moved, since the next owner of that name needs the same link.
            queued.emplace_back(owner, link);
        }
    }
    // With nothing queued the document isn't opened for writing, and the command still succeeds
    // with `linked` 0 and its warnings.
    if (!queued.empty()) {
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        for (auto& [owner, link] : queued)
            if (auto stored = set_code_link(**writable, owner, std::move(link)); !stored)
                return fail(stored.error());
    }
    // Counts pairs of owner and link, so one entry whose name is shared by 3 fitting components
    // adds 3.
    return json::Json{{"linked", json::json_uint(queued.size())}, {"warnings", text_list(warnings)}};
}

}  // namespace

// The last field is true for the three commands that change the document and false for export,
// which only reads it.
std::vector<CommandRecord> connect_commands() {
    return {
        {"codeConnect.set", "Connect to code",
         "{id? (component, set or instance; default the selection), language?: react|leptos|swiftui|compose "
         "(default react), importPath?, name? (default the generated name), template? (default a call "
         "passing "
         "every property), ids? (in place of id)}  links the component (its set, for a variant) to its code "
         "component; fields left "
         "out keep their current value. Placeholders: {property} (its name or parameter name) and {property "
         "? "
         "\"a\" : \"b\"}; other {…} stay as written  → {component, language, code (the snippet for the "
         "layer), "
         "unknown (placeholder names that aren't properties)}",
         code_connect_set, true},
        {"codeConnect.remove", "Disconnect from code",
         "{id? (component, set or instance; default the selection), language? (omit: every language), ids? "
         "(in place of id)}  → "
         "{component, removed}",
         code_connect_remove, true},
        {"codeConnect.export", "Export code connections",
         "{path? (write it there, e.g. brendosta.connect.json in the code repository)}  every component's "
         "links as {version: 1, links: [{component (its name), language, importPath, name, template}]}, "
         "sorted  → {text, links} or {path, links}",
         code_connect_export, false},
        {"codeConnect.import", "Import code connections",
         "{json (the connect JSON as codeConnect.export writes it: an object or JSON text) | path (a "
         "brendosta.connect.json)}  links each entry to every component or set of that name (replacing its "
         "link for the language); invalid entries and unknown components are skipped with a warning  → "
         "{linked, warnings}",
         code_connect_import, true},
    };
}

}  // namespace brendosta::engine
