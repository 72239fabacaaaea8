/*
 * Picks the locale from the first variable that is set and not empty, then turns it into a tag.
 * That first value decides alone: with LC_ALL=C and LANG=de_DE the result is an error, and
 * LANGUAGE is not asked.
 */
#include "platform/system_language.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brendosta::platform {

namespace {

// Cuts at the first "." or "@" before comparing, so "C.UTF-8" counts as "C" and gives nothing,
// while "de_DE.UTF-8@euro" becomes "de-DE".
std::optional<std::string> tag_of(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string tag(locale);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

}  // namespace

tl::expected<std::string, std::string> system_language(const EnvLookup& env) {
    // LANGUAGE is a priority list, consulted only when a locale is set at all.
    const std::array<std::string_view, 3> locale_vars = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> locale;
    for (std::string_view name : locale_vars) {
        auto v = env(name);
        if (v && !v->empty()) {
            locale = std::move(*v);
            break;
        }
    }
    if (locale && tag_of(*locale)) {
        if (auto list = env("LANGUAGE"); list && !list->empty()) {
            std::string_view first(*list);
            first = first.substr(0, first.find(':'));
            // A first entry that names no language falls through to the locale; later entries are
            // not tried.
            if (auto tag = tag_of(first)) return *tag;
        }
        return *tag_of(*locale);
    }
    return tl::unexpected(std::string(locale ? "the locale names no language" : "no locale is set"));
}

}  // namespace brendosta::platform
