/*
 * Adds, edits, removes and lists the web links a layer carries for developers. The three commands
 * that write share dev_resource_target, which takes the first layer and refuses pages and layers
 * inside an instance; listing does without that check and answers for them too. Links are
 * addressed by their position in the layer's own list, so the inherited ones that a listing shows
 * have no index to edit or remove them by. Parameters are checked before a mutable document is
 * asked for.
 */
#include "engine/cmd/dev/dev_resource_commands.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/dev/dev_resources.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kAdd = "devResource.add";
constexpr std::string_view kEdit = "devResource.edit";
constexpr std::string_view kRemove = "devResource.remove";
constexpr std::string_view kList = "devResource.list";

// Holds the id and not a node pointer, so that each step looks the node up in whichever document
// it works on, read-only or mutable.
struct Target {
    DocumentTab* tab = nullptr;
    NodeId id = 0;
};

// The first target layer; pages and the copies inside an instance hold no links of their own.
EngineResult<Target> dev_resource_target(std::string_view command, Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a layer or pass `id`");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::Node* n = doc.nodes.find(ids.front());
    if (n == nullptr) return invalid_params(command, "no such layer");
    if (model::is_kind<model::Page>(n->kind))
        return invalid_params(command, "pages can't have dev resources");
    // The refusal sends the user to the main component's layer, whose links an instance shows as
    // inherited.
    if (enclosing_instance(doc, ids.front()))
        return invalid_params(command,
                              "this layer is inside an instance: add the link to the main component's layer");
    return Target{*tab, ids.front()};
}

// A missing node counts as 0, so callers meet it as a layer without links and not as a separate
// error.
std::size_t own_count(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? n->dev_resources().size() : 0;
}

// Valid positions run from 0 to count - 1: with 3 links, 2 is the last one accepted and 3 is
// refused. A layer without links of its own refuses every index.
EngineResult<std::size_t> dev_resource_index_param(std::string_view command, Session& s, NodeId layer,
                                                   const json::Json& params) {
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::size_t count = own_count(*(*tab)->document, layer);
    if (*index >= count)
        return invalid_params(command,
                              fmt::format("no dev resource {} (the layer has {} of its own)", *index, count));
    return static_cast<std::size_t>(*index);
}

// Empty means that no url was passed, which add treats as an error and edit as "leave it alone".
// Otherwise the result is the link as validate_dev_resource_url returns it, which is what gets
// stored, not the raw parameter.
EngineResult<std::optional<std::string>> dev_resource_url_param(std::string_view command,
                                                                const json::Json& params) {
    const json::Json* v = param_value(params, "url");
    if (v == nullptr || v->is_null()) return std::optional<std::string>();
    if (!v->is_string()) return invalid_params(command, "url: a string");
    auto link = validate_dev_resource_url(v->get_ref<const std::string&>());
    if (!link) return invalid_params(command, link.error());
    return std::optional<std::string>(std::move(*link));
}

// Trimmed first and cut to the character limit after that, so leading blanks don't use up the
// limit. A name of blanks only counts as not passed: add then picks the default name, and edit
// keeps the old one.
EngineResult<std::optional<std::string>> dev_resource_name_param(std::string_view command,
                                                                 const json::Json& params) {
    const json::Json* v = param_value(params, "name");
    if (v == nullptr || v->is_null()) return std::optional<std::string>();
    if (!v->is_string()) return invalid_params(command, "name: a string");
    const std::string_view name = base::char_substr(base::trim_white_space(v->get_ref<const std::string&>()),
                                                    0, kMaxDevResourceNameChars);
    if (name.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::string(name));
}

CommandResult dev_resource_add(Session& s, const json::Json& params) {
    auto target = dev_resource_target(kAdd, s, params);
    if (!target) return fail(target.error());
    auto url = dev_resource_url_param(kAdd, params);
    if (!url) return fail(url.error());
    if (!*url) return invalid_params(kAdd, "pass the link's `url`");
    auto name = dev_resource_name_param(kAdd, params);
    if (!name) return fail(name.error());
    // Checked on the read-only document, so a full layer is refused before write access is asked
    // for. At one below the limit a last link still fits.
    if (own_count(*target->tab->document, target->id) >= kMaxDevResourcesPerLayer)
        return invalid_params(kAdd,
                              fmt::format("a layer has at most {} dev resources", kMaxDevResourcesPerLayer));
    model::Node* n = model::node_mut(document_make_mut(target->tab->document), target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    // The default name is made from the url, so the label must be ready before the next line moves
    // the url away.
    std::string label = name->has_value() ? std::move(**name) : default_dev_resource_name(**url);
    n->extras->dev_resources.push_back({std::move(**url), std::move(label)});
    // The new link is the last one: with 2 links before, the size is now 3 and the index returned
    // is 2.
    return json::Json{{"id", json::json_uint(target->id)},
                      {"index", json::json_uint(n->dev_resources().size() - 1)}};
}

// Replaces just the fields that were passed; the link keeps its position, so the index returned is
// the one that came in.
CommandResult dev_resource_edit(Session& s, const json::Json& params) {
    auto target = dev_resource_target(kEdit, s, params);
    if (!target) return fail(target.error());
    auto index = dev_resource_index_param(kEdit, s, target->id, params);
    if (!index) return fail(index.error());
    auto url = dev_resource_url_param(kEdit, params);
    if (!url) return fail(url.error());
    auto name = dev_resource_name_param(kEdit, params);
    if (!name) return fail(name.error());
    // A blank name reads as absent, so a call with nothing but `name: "  "` ends here too.
    if (!*url && !*name) return invalid_params(kEdit, "pass `url` and/or `name`");
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    model::Node* n = model::node_mut(**doc, target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    // The index was checked against the read-only document; this repeats the check on the node
    // that is about to be written, before the unchecked [] below.
    if (*index >= n->dev_resources().size()) return invalid_params(kEdit, "no such dev resource");
    model::DevResource& entry = n->extras->dev_resources[*index];
    if (*url) entry.url = std::move(**url);
    if (*name) entry.name = std::move(**name);
    return json::Json{{"id", json::json_uint(target->id)}, {"index", json::json_uint(*index)}};
}

// With `index` one link goes, without it the whole list does. A layer that has no links of its own
// is an error in both cases, not a removal of 0.
CommandResult dev_resource_remove(Session& s, const json::Json& params) {
    auto target = dev_resource_target(kRemove, s, params);
    if (!target) return fail(target.error());
    std::optional<std::size_t> index;
    if (const json::Json* v = param_value(params, "index"); v && !v->is_null()) {
        auto read = dev_resource_index_param(kRemove, s, target->id, params);
        if (!read) return fail(read.error());
        index = *read;
    }
    const std::size_t count = own_count(*target->tab->document, target->id);
    if (count == 0) return invalid_params(kRemove, "the layer has no dev resources of its own");
    if (index && *index >= count) return invalid_params(kRemove, "no such dev resource");
    model::Node* n = model::node_mut(document_make_mut(target->tab->document), target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    if (index) {
        // Later links move down by one: after removing 0 from three links, the former 1 and 2 are
        // 0 and 1. A caller that removes several by index should go from the highest down.
        n->extras->dev_resources.erase(n->extras->dev_resources.begin() +
                                       static_cast<std::ptrdiff_t>(*index));
        return json::Json{{"removed", json::json_uint(1)}};
    }
    n->extras->dev_resources.clear();
    return json::Json{{"removed", json::json_uint(count)}};
}

// Only the node's existence is checked here; the rows, own and inherited, come from
// dev_resources_json.
CommandResult dev_resource_list(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(kList, "select a layer or pass `id`");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    if (doc.nodes.find(ids.front()) == nullptr) return invalid_params(kList, "no such layer");
    return dev_resources_json(doc, ids.front());
}

}  // namespace

// The last field is true for the three commands that write and false for the listing.
std::vector<CommandRecord> dev_resource_commands() {
    return {
        {"devResource.add", "Add dev resource",
         "{id? (default the first selected layer), url (http or https), name? (default the URL without its "
         "scheme), ids? (in place of id)}  a link for developers on the layer; an instance also shows its "
         "main component's → {id, "
         "index}",
         dev_resource_add, true},
        {"devResource.edit", "Edit dev resource",
         "{id?, index (of the layer's own), url?, name?, ids? (in place of id)}  → {id, index}",
         dev_resource_edit, true},
        {"devResource.remove", "Remove dev resource",
         "{id?, index? (omit: every dev resource of the layer's own), ids? (in place of id)}  → {removed}",
         dev_resource_remove, true},
        {"devResource.list", "List dev resources",
         "{id? (default the first selected layer), ids? (in place of id)}  the layer's links, its own first, "
         "then inherited from "
         "its "
         "main component and that component's set → [{name, url, index? (own), from? (the layer it comes "
         "from)}]",
         dev_resource_list, false},
    };
}

}  // namespace brendosta::engine
