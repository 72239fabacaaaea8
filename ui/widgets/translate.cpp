/*
 * Turns English texts into the wording to show: the installed catalogue is asked first, then the
 * built-in lookup, and the English text is the last resort. The plural, formatting and kept forms
 * build on that order. Lookups return views, which hold only as long as the strings behind them,
 * so a caller that stores a result needs tr_owned.
 */
#include "ui/widgets/translate.h"

#include "base/unicode.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

TranslationCatalogue& catalogue() {
    static TranslationCatalogue c;
    return c;
}

}  // namespace

void install_translations(TranslationCatalogue c) {
    catalogue() = std::move(c);
    // This makes each KeptText look its text up again at its next get; otherwise it would go on
    // holding a view into the replaced catalogue's strings.
    interface_texts_changed();
}

std::optional<std::string_view> find_translation(std::string_view english) {
    const auto& c = catalogue();
    const auto it = c.find(english);
    if (it == c.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::string_view tr(std::string_view english) {
    if (auto installed = find_translation(english)) return *installed;
    const std::string_view found = i18n::tr_or_key(english);
    // A context after a bar ("Fill|sizing") is for translators: untranslated (the English entry is the
    // key itself), the text before it shows.
    if (found == english)
        if (const std::size_t bar = english.find('|'); bar != std::string_view::npos)
            return english.substr(0, bar);
    return found;
}

void KeptText::refresh() const {
    stamp_ = interface_texts_generation();
    text_ = tr(english_);
}

std::string tr_owned(std::string_view english) {
    return std::string(tr(english));
}

std::string format_placeholders(std::string_view text,
                                const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::vector<i18n::NamedArg> args;
    args.reserve(values.size());
    for (const auto& [name, value] : values)
        args.emplace_back(name, std::string_view(value));
    return i18n::format_placeholders(text, args);
}

std::string tr_format(std::string_view english,
                      const std::vector<std::pair<std::string_view, std::string>>& values) {
    return format_placeholders(tr(english), values);
}

std::string tr_plural(std::string_view one, std::string_view other, std::uint64_t n) {
    // One installed form is enough to take this path; the form that is missing falls through tr to
    // the built-in wording or to English.
    if (find_translation(one) || find_translation(other))
        return format_placeholders(tr(n == 1 ? one : other), {{"n", std::to_string(n)}});
    // A text the catalogues lack keeps the English rule with the caller's two forms.
    if (!i18n::tr(other)) return format_placeholders(n == 1 ? one : other, {{"n", std::to_string(n)}});
    // The built-in plural entry is found by its `other` form.
    return i18n::tr_plural(other, n);
}

}  // namespace brendosta::ui
