#pragma once
// The library pieces of the assets panel as values: the entries of a library's swap menu and of a
// component's hide-when-publishing item (both recorded as the panel's pending action), the publish
// button's label, and the notices the panel shows when its background commands answer.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/library/library_cache.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

struct LibraryRow {
    std::string key;
    std::string name;
};
struct SwapLibraryRequest {
    std::string from, to;
    bool operator==(const SwapLibraryRequest&) const = default;
};
struct HideWhenPublishingRequest {
    NodeId id = 0;
    bool hidden = false;  // the new flag
    bool operator==(const HideWhenPublishingRequest&) const = default;
};
// What a menu of the panel asked for this frame; a later choice replaces an earlier one.
using LibraryMenuAction = std::variant<std::monostate, SwapLibraryRequest, HideWhenPublishingRequest>;

// The publish form's state, kept by the panel in the toolkit's memory under the form's id.
struct PublishForm {
    std::optional<std::string> description;  // none until the user edits it
    std::map<std::string, bool> choices;     // by publish key, for the assets clicked at least once
};

// One asset of the publish checklist: its publish key ("c", "s" or "v" and its id), its name, whether
// it is checked by default and its member of the `include` list.
struct PublishChoice {
    std::string key;
    std::string name;
    bool by_default = false;
    json::Json include;
};
struct PublishChecklist {
    std::vector<PublishChoice> components, styles, collections;
    bool empty() const { return components.empty() && styles.empty() && collections.empty(); }
};
PublishChecklist publish_checklist(const model::Document& doc);
bool publish_choice_checked(const PublishForm& form, const PublishChoice& choice);

// The title line of "This file": on a server with the version the cache holds, on a server, published
// before, or not published.
std::string this_file_title(std::string_view name, bool on_server,
                            std::optional<std::uint64_t> server_version,
                            std::optional<std::uint64_t> published_version);
// "Published version {v}", or with ": save the file so other files can use it" when it is not saved.
std::string published_notice(const json::Json& result, bool saved);

// The second line of a library row ("Version {v} · {n} components", then the styles and variables when
// there are any) and whether it reports a fault.
struct LibraryRowSubtitle {
    std::string text;
    bool error = false;
};
LibraryRowSubtitle library_row_subtitle(const model::LibraryLink& link, const engine::LibraryCache& cache);

struct SwapEntry {
    std::string label;  // "Swap to {name}", translated
    std::string to;
};
// One entry per other library, in order.
std::vector<SwapEntry> library_swap_entries(std::span<const LibraryRow> libraries, std::string_view menu_key);
// The command the panel runs for the recorded action; none for none.
std::optional<Command> library_menu_command(const LibraryMenuAction& action);

// "Swapped {n} assets", with "; {missed} had no match and still use the old library" when some had none.
std::string library_swap_notice(const json::Json& result);
// "Publish changes" once the file has a published library, else "Publish" (English keys).
std::string_view publish_button_key(bool published_before);
// "Published version {v} to the server": {v} the result's whole non-negative "version", else 0.
std::string published_to_server_notice(const json::Json& result);
// "Added the library \"{name}\"" with the result's text "name" (empty when absent).
std::string library_added_notice(const json::Json& result);

// The updates banner's tooltip: "{n} components and styles have newer versions".
std::string library_updates_tooltip(std::uint64_t n);
// "Updated {components} and {styles}" from the counts of `library.acceptUpdates` (a missing or
// non-whole count is 0).
std::string updates_accepted_notice(const json::Json& result);

}  // namespace brendosta::ui
