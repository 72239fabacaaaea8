#pragma once
// Translation lookup: every text the interface shows is written in English where it is used and looked
// up here when it is drawn, in the current language, then its fallback, then English. Nothing fails: a
// text no catalogue holds is shown as written.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ui/i18n/catalogues.h"

namespace brendosta::ui::i18n {

// One named value of a placeholder substitution, rendered only where its placeholder occurs.
struct NamedArg {
    using Value = std::variant<std::string_view, std::string, std::uint64_t, std::int64_t, double>;
    std::string_view name;
    Value value;

    NamedArg(std::string_view n, std::string_view v) : name(n), value(v) {}
    NamedArg(std::string_view n, const char* v) : name(n), value(std::string_view(v)) {}
    NamedArg(std::string_view n, std::string v) : name(n), value(std::move(v)) {}
    NamedArg(std::string_view n, double v) : name(n), value(v) {}
    template <class I>
    requires std::is_integral_v<I> NamedArg(std::string_view n, I v) : name(n) {
        if constexpr (std::is_signed_v<I>)
            value = static_cast<std::int64_t>(v);
        else
            value = static_cast<std::uint64_t>(v);
    }

    void render(std::string& out) const;
};

using NamedArgs = std::span<const NamedArg>;

// The translation of an interface text, none when no catalogue holds it; a plural entry gives its
// `other` form. The text lives in the static tables.
std::optional<std::string_view> tr(std::string_view key);
std::string_view tr_or_key(std::string_view key);
std::string tr_format(std::string_view key, NamedArgs args);
std::string tr_format(std::string_view key, std::initializer_list<NamedArg> args);
// The form for the count by the rules of the language whose catalogue held the entry; {n} is the count
// (a caller's own "n" is never used).
std::string tr_plural(std::string_view key, std::uint64_t n, NamedArgs args = {});
std::string tr_plural(std::string_view key, std::uint64_t n, std::initializer_list<NamedArg> args);
// Replaces {name} by the first argument of that name; anything else is copied as written.
std::string format_placeholders(std::string_view templ, NamedArgs args);
std::string format_placeholders(std::string_view templ, std::initializer_list<NamedArg> args);

// The label of a command in the current language: its menu label first when `menu`, then its command
// label, then the fallback language's; `fallback_label` (the English label) when none holds it. A
// default ending in "…" lends it to a stored label without one.
std::string command_label_lookup(bool menu, std::string_view id, std::string_view fallback_label);
std::string command_label(std::string_view id, std::string_view fallback_label);

std::optional<LanguageInfo> current_language();

// The notice of a draft language, none for a reviewed one.
std::optional<std::string> draft_notice();

// Marks a literal as an interface text for the catalogue check without looking it up (texts of tables
// that are translated where they are drawn).
constexpr std::string_view tr_key(std::string_view key) {
    return key;
}

}  // namespace brendosta::ui::i18n
