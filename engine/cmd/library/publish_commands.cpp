/*
 * Decides what a publication contains and stores the finished library on the active document. The
 * choice starts from `include` or, without it, from the default selection; `exclude` is then taken
 * away and the description added. publish_library turns that choice and the previous publication
 * into the next version. The document is written last, so a failure on the way leaves it as it
 * was. The server command reuses the selection and result helpers, with the server's version as
 * the previous one where there is one.
 */
#include "engine/cmd/library/publish_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/library/library_rows.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"

namespace brendosta::engine {

using model::NodeId;

namespace {

// Applied after trimming, so leading spaces don't use up the limit.
constexpr std::size_t kMaxDescriptionChars = 2000;

// A null result means the last publication didn't list the asset, which differs from an entry with
// `published` false. The pointer leads into `list` and is good only as long as that manifest is.
template <class Entry>
const Entry* last_entry(const std::vector<Entry>& list, const auto& id) {
    for (const Entry& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

// Offered unless hidden by its name now, or left out by choice last time.
template <class Entry>
bool offered(std::string_view name, const Entry* last) {
    // The present name outranks history: a component published as "Card" drops out of the default
    // once it is renamed "_Card".
    if (hidden_by_name(name)) return false;
    if (!last) return true;
    // An entry that went unpublished under a hidden name was held back by the name, not by choice,
    // so "_Card" renamed to "Card" is offered again. An entry without a recorded name can't show
    // this and stays out unless it was published.
    return last->published || (!last->name.empty() && hidden_by_name(last->name));
}

struct Parsed {
    std::vector<NodeId> components;
    std::vector<std::string> styles;
    std::vector<std::string> collections;
};

// Keeps the first occurrence and its place. One list may name an asset twice, once by id and once
// by name.
template <class T>
void add_once(std::vector<T>& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Resolves each entry against `can`, so nothing beyond the publishable assets gets through. A
// string is tried as a style id, a collection id and a component id before it counts as a name.
// One entry that matches nothing fails the whole list, while an empty array succeeds with nothing
// in it.
EngineResult<Parsed> parse_publish_list(std::string_view command, std::string_view key,
                                        const json::Json& value, const model::Document& doc,
                                        const PublishableAssets& can) {
    if (!value.is_array())
        return invalid_params(
            command,
            fmt::format(
                "`{}` must be an array of component ids and style or variable collection ids or names", key));
    Parsed out;
    for (const json::Json& entry : value) {
        bool found = false;
        // Both test and action: a publishable id is recorded at once, so callers just keep the
        // answer.
        auto component_with_id = [&](NodeId id) {
            if (std::find(can.components.begin(), can.components.end(), id) == can.components.end())
                return false;
            add_once(out.components, id);
            return true;
        };
        if (entry.is_string()) {
            const std::string text(base::trim_white_space(entry.get<std::string>()));
            if (std::find(can.styles.begin(), can.styles.end(), text) != can.styles.end()) {
                add_once(out.styles, text);
                found = true;
            } else if (std::find(can.collections.begin(), can.collections.end(), text) !=
                       can.collections.end()) {
                add_once(out.collections, text);
                found = true;
            } else if (auto id = model::parse_node_id(text); id && component_with_id(*id)) {
                found = true;
            } else {
                // Text that looks like a node id but isn't publishable also ends up here. Each
                // asset with exactly this name is taken, across the three kinds, so "Brand" can
                // pick a style and a collection together.
                for (NodeId c : can.components)
                    if (const model::Node* n = doc.nodes.find(c); n && n->name == text) {
                        add_once(out.components, c);
                        found = true;
                    }
                // The ids in `can` come from this same document, so the style and collection
                // lookups are dereferenced directly.
                for (const std::string& s : can.styles)
                    if (doc.styles.find(s)->name == text) {
                        add_once(out.styles, s);
                        found = true;
                    }
                for (const std::string& c : can.collections)
                    if (doc.variables.collections.find(c)->name == text) {
                        add_once(out.collections, c);
                        found = true;
                    }
            }
        } else if (entry.is_number_unsigned() ||
                   (entry.is_number_integer() && entry.get<std::int64_t>() >= 0)) {
            // A negative integer doesn't reach this line; it leaves `found` false and is reported
            // below.
            found = component_with_id(entry.get<std::uint64_t>());
        } else if (entry.is_number_float()) {
            const double d = entry.get<double>();
            // 3.0 names node 3, while 3.5 is refused because its truncated value differs. Testing
            // the sign first keeps a negative number out of the unsigned cast.
            found = d >= 0 && d == static_cast<double>(static_cast<std::uint64_t>(d)) &&
                    component_with_id(static_cast<NodeId>(d));
        }
        if (!found)
            return invalid_params(
                command,
                fmt::format(
                    "{} is not a local component, component set, style or variable collection of this file",
                    entry.dump()));
    }
    return out;
}

// The reply says that the request to open the form was sent, not that anything was published.
CommandResult libraries_publish(Session& s, const json::Json&) {
    emit_ui_event(s, "panel.libraries", json::Json{{"publish", true}});
    return json::Json{{"ok", true}};
}

CommandResult library_publish(Session& s, const json::Json& params) {
    constexpr std::string_view command = "library.publish";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::PublishedLibrary* previous = doc.published_library.get();
    auto selection = publish_selection(command, doc, params, previous);
    if (!selection) return fail(selection.error());
    auto published = publish_library(doc, previous, *selection, (*tab)->id);
    if (!published) return fail(published.error());
    // Built before the move below empties `*published`.
    json::Json out = publish_result_json(*selection, *published);
    // `doc` and `previous` refer to the document as it was before this call, so nothing reads them
    // from here on.
    document_make_mut((*tab)->document).published_library =
        std::make_shared<const model::PublishedLibrary>(std::move(*published));
    return out;
}

}  // namespace

// With a null `last` there is no history, and hidden names are the one reason to leave an asset
// out.
PublishableAssets default_publish_selection(const model::Document& doc, const model::LibraryManifest* last) {
    PublishableAssets all = publishable_assets(doc);
    PublishableAssets out;
    for (NodeId c : all.components)
        if (offered(doc.nodes.find(c)->name, last ? last_entry(last->components, c) : nullptr))
            out.components.push_back(c);
    for (const std::string& id : all.styles)
        if (offered(doc.styles.find(id)->name, last ? last_entry(last->styles, id) : nullptr))
            out.styles.push_back(id);
    for (const std::string& id : all.collections)
        if (offered(doc.variables.collections.find(id)->name,
                    last ? last_entry(last->collections, id) : nullptr))
            out.collections.push_back(id);
    return out;
}

EngineResult<PublishSelection> publish_selection(std::string_view command, const model::Document& doc,
                                                 const json::Json& params,
                                                 const model::PublishedLibrary* previous) {
    const PublishableAssets can = publishable_assets(doc);
    PublishSelection out;
    const json::Json* include = param_value(params, "include");
    // A missing key and an explicit null both mean the default choice; an empty array is a choice
    // of nothing.
    if (include && !include->is_null()) {
        auto parsed = parse_publish_list(command, "include", *include, doc, can);
        if (!parsed) return fail(parsed.error());
        out.components = std::move(parsed->components);
        out.styles = std::move(parsed->styles);
        out.collections = std::move(parsed->collections);
    } else {
        PublishableAssets chosen = default_publish_selection(doc, previous ? &previous->manifest : nullptr);
        out.components = std::move(chosen.components);
        out.styles = std::move(chosen.styles);
        out.collections = std::move(chosen.collections);
    }
    const json::Json* exclude = param_value(params, "exclude");
    // Runs after either way of choosing, so exclusion wins: including "Card" and "S:1" while
    // excluding "S:1" leaves just the card.
    if (exclude && !exclude->is_null()) {
        auto parsed = parse_publish_list(command, "exclude", *exclude, doc, can);
        if (!parsed) return fail(parsed.error());
        std::erase_if(out.components, [&](NodeId id) {
            return std::find(parsed->components.begin(), parsed->components.end(), id) !=
                   parsed->components.end();
        });
        std::erase_if(out.styles, [&](const std::string& id) {
            return std::find(parsed->styles.begin(), parsed->styles.end(), id) != parsed->styles.end();
        });
        std::erase_if(out.collections, [&](const std::string& id) {
            return std::find(parsed->collections.begin(), parsed->collections.end(), id) !=
                   parsed->collections.end();
        });
    }
    if (param_value(params, "description")) {
        // If no text can be read from the value, the description stays unset and the publication
        // goes on.
        if (auto text = text_param(params, "description"))
            out.description =
                std::string(base::char_substr(base::trim_white_space(*text), 0, kMaxDescriptionChars));
    }
    return out;
}

// Components, styles and collections are counted from the choice, so assets that merely went along
// because something uses them don't show. Variables aren't part of the choice and are counted by
// their flag in the manifest.
json::Json publish_result_json(const PublishSelection& selection, const model::PublishedLibrary& library) {
    std::size_t variables = 0;
    for (const model::LibraryVariable& v : library.manifest.variables)
        variables += v.published ? 1 : 0;
    json::Json out = json::Json::object();
    out["collections"] = selection.collections.size();
    out["components"] = selection.components.size();
    out["id"] = library.manifest.id;
    out["styles"] = selection.styles.size();
    out["variables"] = variables;
    out["version"] = json::json_uint(library.manifest.version);
    return out;
}

std::vector<CommandRecord> library_publish_commands() {
    return {
        {"libraries.publish", "Publish library…", kLibrariesPublishParams, libraries_publish, false},
        {"library.publish", "Publish library", kLibraryPublishParams, library_publish, true},
    };
}

}  // namespace brendosta::engine
