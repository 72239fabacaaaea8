/*
 * Works out the texts, the publish checklist and the commands of the libraries picker, without
 * drawing anything. The notices read command results as JSON, where a field that is missing or of
 * the wrong kind becomes 0 or an empty text instead of an error. publish_checklist gives each
 * asset a key and a default tick, and publish_choice_checked lays the user's own ticks over those
 * defaults.
 */
#include "ui/panels/assets/library_pieces.h"

#include <algorithm>
#include <cstdint>

#include "base/gcc_warnings.h"
#include "base/number_text.h"
#include "engine/cmd/library/publish_commands.h"
#include "engine/library/import.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/assets/asset_model.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// Null when `o` is not an object or lacks the key; a key that holds a JSON null still gives a
// pointer. The pointer leads into `o`, so it must not outlive it.
const json::Json* member(const json::Json& o, std::string_view key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(std::string(key));
    return it == o.end() ? nullptr : &*it;
}

// A count: a non-negative whole number, or the length of a list; 0 otherwise.
std::uint64_t count_of(const json::Json& o, std::string_view key) {
    const json::Json* v = member(o, key);
    if (!v) return 0;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    // Reached only by numbers stored as signed: 5 gives 5 and -5 gives 0. The unsigned test has to
    // come first, because this one holds for unsigned numbers too.
    if (v->is_number_integer()) return v->get<std::int64_t>() < 0 ? 0 : v->get<std::uint64_t>();
    if (v->is_array()) return v->size();
    return 0;
}

// Caps the value at INT64_MAX, since a plain cast would turn larger counts into negative ones.
std::int64_t as_int(std::uint64_t v) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
}

}  // namespace

// Keeps the order of the list and leaves out the library whose menu this is: with A, B and C, the
// menu of B offers A and C. Libraries are told apart by key, so two of the same name both stay.
std::vector<SwapEntry> library_swap_entries(std::span<const LibraryRow> libraries,
                                            std::string_view menu_key) {
    std::vector<SwapEntry> out;
    for (const LibraryRow& l : libraries)
        if (l.key != menu_key) out.push_back({tr_format("Swap to {name}", {{"name", l.name}}), l.key});
    return out;
}

// None for an action that stands for no command. carry_out in the picker dereferences the answer
// for a swap without a test, so that branch must go on returning a command.
std::optional<Command> library_menu_command(const LibraryMenuAction& action) {
    if (const auto* swap = std::get_if<SwapLibraryRequest>(&action)) {
        Command c;
        c.id = "library.swap";
        c.params = json::Json::object();
        c.params["from"] = swap->from;
        c.params["to"] = swap->to;
        return c;
    }
    if (const auto* hide = std::get_if<HideWhenPublishingRequest>(&action))
        return hide_when_publishing_command(hide->id, hide->hidden);
    return std::nullopt;
}

// Adds up three kinds, each a number or a list: 2 components, a list of 3 styles and no variables
// give "Swapped 5 assets". The longer text appears only when something was left unmatched.
std::string library_swap_notice(const json::Json& result) {
    const std::uint64_t n =
        count_of(result, "components") + count_of(result, "styles") + count_of(result, "variables");
    const std::uint64_t missed = count_of(result, "unmatched");
    if (missed == 0) return tr_format("Swapped {n} assets", {{"n", base::format_int(as_int(n))}});
    return tr_format("Swapped {n} assets; {missed} had no match and still use the old library",
                     {{"n", base::format_int(as_int(n))}, {"missed", base::format_int(as_int(missed))}});
}

std::string_view publish_button_key(bool published_before) {
    return published_before ? i18n::tr_key("Publish changes") : i18n::tr_key("Publish");
}

// The version stays 0 when the field is missing, negative or not a whole number.
std::string published_to_server_notice(const json::Json& result) {
    std::uint64_t v = 0;
    if (const json::Json* version = member(result, "version")) {
        if (version->is_number_unsigned())
            v = version->get<std::uint64_t>();
        else if (version->is_number_integer() && version->get<std::int64_t>() >= 0)
            v = version->get<std::uint64_t>();
    }
    return tr_format("Published version {v} to the server", {{"v", base::format_int(as_int(v))}});
}

std::string library_added_notice(const json::Json& result) {
    const json::Json* name = member(result, "name");
    const std::string text = name && name->is_string() ? name->get<std::string>() : std::string();
    return tr_format("Added the library \"{name}\"", {{"name", text}});
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
PublishChecklist publish_checklist(const model::Document& doc) {
    // `all` decides which rows there are and `chosen` only which of them start ticked. A document
    // that was never published passes a null manifest as the last one.
    const engine::PublishableAssets all = engine::publishable_assets(doc);
    const model::LibraryManifest* last = doc.published_library ? &doc.published_library->manifest : nullptr;
    const engine::PublishableAssets chosen = engine::default_publish_selection(doc, last);
    auto in = [](const auto& list, const auto& v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    PublishChecklist out;
    for (NodeId id : all.components) {
        // A node that cannot be found still gets its row, with an empty name; styles and
        // collections below do the same.
        const model::Node* n = doc.nodes.find(id);
        // The letter keeps the three kinds apart, because their keys share one map in PublishForm:
        // component 7 is "c7", while a style with the id "7" is "s7". What is sent on is the bare
        // id, a number for components and a text for the other two.
        out.components.push_back({"c" + std::to_string(id), n ? n->name : std::string(),
                                  in(chosen.components, id), json::Json(static_cast<std::uint64_t>(id))});
    }
    for (const std::string& id : all.styles) {
        const model::Style* st = doc.styles.find(id);
        out.styles.push_back(
            {"s" + id, st ? st->name : std::string(), in(chosen.styles, id), json::Json(id)});
    }
    for (const std::string& id : all.collections) {
        const model::Collection* c = doc.variables.collections.find(id);
        out.collections.push_back(
            {"v" + id, c ? c->name : std::string(), in(chosen.collections, id), json::Json(id)});
    }
    return out;
}
PELTO_GCC12_END

bool publish_choice_checked(const PublishForm& form, const PublishChoice& choice) {
    // A box the user cleared has an entry holding false, which beats a default of true. The lookup
    // adds no entry, so untouched boxes go on following the default.
    auto it = form.choices.find(choice.key);
    return it != form.choices.end() ? it->second : choice.by_default;
}

std::string this_file_title(std::string_view name, bool on_server,
                            std::optional<std::uint64_t> server_version,
                            std::optional<std::uint64_t> published_version) {
    const std::string n(name);
    // The server's state goes before the file's own: with version 4 on the server and 3 published
    // here, the title shows 4. If the server's version is unknown, the published one is not shown
    // either.
    if (on_server && server_version)
        return tr_format("{name} \u00b7 version {v} on the server",
                         {{"name", n}, {"v", base::format_uint(*server_version)}});
    if (on_server) return tr_format("{name} \u00b7 on a server", {{"name", n}});
    if (published_version)
        return tr_format("{name} \u00b7 published version {v}",
                         {{"name", n}, {"v", base::format_uint(*published_version)}});
    return tr_format("{name} \u00b7 not published", {{"name", n}});
}

std::string published_notice(const json::Json& result, bool saved) {
    std::uint64_t v = 0;
    // Only an unsigned number is taken; anything else leaves the version at 0.
    if (const json::Json* version = member(result, "version"); version && version->is_number_unsigned())
        v = version->get<std::uint64_t>();
    const std::string text = base::format_uint(v);
    return saved ? tr_format("Published version {v}", {{"v", text}})
                 : tr_format("Published version {v}: save the file so other files can use it", {{"v", text}});
}

// Goes through the states of the cache entry for the link's path: no entry yet, an error text, no
// library or a different one, and last the loaded library. Only the error text and the wrong
// library set the error flag.
LibraryRowSubtitle library_row_subtitle(const model::LibraryLink& link, const engine::LibraryCache& cache) {
    auto it = cache.entries.find(link.path);
    if (it == cache.entries.end())
        return {std::string(engine::is_server_link(link.path) ? tr("Fetching from the server\u2026")
                                                              : tr("Not read yet")),
                false};
    if (const auto* message = std::get_if<std::string>(&it->second.result)) return {*message, true};
    const engine::SharedLibrary& lib = std::get<engine::SharedLibrary>(it->second.result);
    // The null test must stay first, as the id is read through the pointer. The cache is looked up
    // by path, and a file there may have been replaced, so the ids are compared as well.
    if (!lib || lib->manifest.id != link.id)
        return {std::string(tr("The file now holds another library")), true};
    auto published = [](const auto& list) {
        return static_cast<std::uint64_t>(
            std::count_if(list.begin(), list.end(), [](const auto& a) { return a.published; }));
    };
    const model::LibraryManifest& m = lib->manifest;
    // Empty kinds are left out: the row has room for about two counts at the panel's usual width.
    std::string text = tr_format("Version {v}", {{"v", base::format_uint(m.version)}});
    // Components are counted even at 0, while the other two kinds drop out. Version 3 with 2
    // published components, no styles and 4 variables reads "Version 3 · 2 components · 4
    // variables".
    text += " \u00b7 " + tr_plural("{n} component", "{n} components", published(m.components));
    if (const std::uint64_t n = published(m.styles))
        text += " \u00b7 " + tr_plural("{n} style", "{n} styles", n);
    if (const std::uint64_t n = published(m.variables))
        text += " \u00b7 " + tr_plural("{n} variable", "{n} variables", n);
    return {text, false};
}

std::string library_updates_tooltip(std::uint64_t n) {
    return tr_plural("{n} component or style has a newer version",
                     "{n} components and styles have newer versions", n);
}

// Both kinds are named even when one is 0. A missing, negative or fractional count is 0, and so is
// a list, which count_of would measure by its length.
std::string updates_accepted_notice(const json::Json& result) {
    auto count = [&](std::string_view key) -> std::uint64_t {
        const json::Json* v = member(result, key);
        if (v && v->is_number_unsigned()) return v->get<std::uint64_t>();
        if (v && v->is_number_integer() && v->get<std::int64_t>() >= 0) return v->get<std::uint64_t>();
        return 0;
    };
    return tr_format("Updated {components} and {styles}",
                     {{"components", tr_plural("{n} component", "{n} components", count("components"))},
                      {"styles", tr_plural("{n} style", "{n} styles", count("styles"))}});
}

}  // namespace brendosta::ui
