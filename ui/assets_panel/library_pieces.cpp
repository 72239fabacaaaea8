/*
 * Builds the swap entries of a library menu, turns a chosen menu action into a command, and words
 * the notices shown from a command's JSON result. The notices read the result through member and
 * count_of, so a missing field or one of the wrong type becomes 0 or empty text instead of an
 * exception. Nothing is kept between calls.
 */
#include "ui/assets_panel/library_pieces.h"

#include <algorithm>
#include <cstdint>

#include "base/number_text.h"
#include "ui/assets_panel/asset_model.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// The pointer leads into o, so it holds only while o lives unchanged. Null stands both for a value
// that is not an object and for an absent key.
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
    // The sign is tested on the signed value first, because -1 read as unsigned would wrap to a
    // huge count.
    if (v->is_number_integer()) return v->get<std::int64_t>() < 0 ? 0 : v->get<std::uint64_t>();
    if (v->is_array()) return v->size();
    return 0;
}

// Caps at INT64_MAX, since a larger value would come out of the cast negative.
std::int64_t as_int(std::uint64_t v) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
}

}  // namespace

std::vector<SwapEntry> library_swap_entries(std::span<const LibraryRow> libraries,
                                            std::string_view menu_key) {
    // Entries keep the order of the libraries. The one whose key is menu_key is left out, so a
    // list holding just that one gives an empty result.
    std::vector<SwapEntry> out;
    for (const LibraryRow& l : libraries)
        if (l.key != menu_key) out.push_back({tr_format("Swap to {name}", {{"name", l.name}}), l.key});
    return out;
}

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

std::string library_swap_notice(const json::Json& result) {
    // Each field may be a number or a list: components 2, styles a list of three and no variables
    // give 5.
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

std::string published_to_server_notice(const json::Json& result) {
    // Stays 0 when the version is absent, negative or not a whole number. Unlike count_of, a list
    // is not taken by its length here.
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

}  // namespace brendosta::ui
