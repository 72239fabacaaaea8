/*
 * Finds interface texts and command labels in the built-in tables and fills in their placeholders.
 * Interface texts go through `search_texts`, which also reports the language that held the entry,
 * since plural forms depend on it. The formatting functions pass the text found, or the key
 * itself, to `format_placeholders`. Command labels have a search of their own that ends at the
 * caller's default. The language is read from the process-wide index on each call and no result is
 * cached here.
 */
#include "ui/i18n/lookup.h"

#include <vector>

#include "base/number_text.h"
#include "ui/i18n/interface_language.h"

namespace brendosta::ui::i18n {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

struct Found {
    const CatalogEntry* entry = nullptr;
    std::size_t language = 0;  // the catalogue's language
};

// The current language, its fallback, then English; English alone without a current language.
Found search_texts(std::string_view key) {
    const auto& table = language_table();
    const std::size_t current = current_language_index();
    // Stays at English when the current index is out of range, so the lookups below remain valid.
    std::size_t fallback = 0;
    if (current < kLanguageCount) {
        if (const CatalogEntry* e = find_entry(table[current].texts, key)) return {e, current};
        fallback = table[current].fallback;
    }
    if (const CatalogEntry* e = find_entry(table[fallback].texts, key)) return {e, fallback};
    if (const CatalogEntry* e = find_entry(table[0].texts, key)) return {e, 0};
    return {};
}

}  // namespace

// Numbers are appended directly to the output; both string alternatives take the last branch and
// are copied unchanged.
void NamedArg::render(std::string& out) const {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::uint64_t>)
                base::append_uint(out, v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                base::append_int(out, v);
            else if constexpr (std::is_same_v<T, double>)
                out += base::format_positional(v);
            else
                out += v;
        },
        value);
}

std::optional<std::string_view> tr(std::string_view key) {
    const Found f = search_texts(key);
    if (!f.entry) return std::nullopt;
    return f.entry->other;
}

std::string_view tr_or_key(std::string_view key) {
    return tr(key).value_or(key);
}

// Scans the template once and appends to a separate string, so braces inside an argument's value
// are never expanded. With n = 5, "{a{n}" first yields the name "a{n", which is unknown; only its
// "{" is copied, the scan resumes at "a", finds "{n}" and the result is "{a5".
std::string format_placeholders(std::string_view templ, NamedArgs args) {
    std::string out;
    out.reserve(templ.size() + 16);
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = templ.find('{', at);
        if (open == std::string_view::npos) {
            out.append(templ.substr(at));
            return out;
        }
        out.append(templ.substr(at, open - at));
        const std::size_t close = templ.find('}', open + 1);
        const NamedArg* arg = nullptr;
        // Without a closing brace or arguments nothing can match, and the brace is copied as text.
        if (close != std::string_view::npos && !args.empty()) {
            const std::string_view name = templ.substr(open + 1, close - open - 1);
            for (const NamedArg& a : args)
                if (a.name == name) {
                    arg = &a;
                    break;
                }
        }
        if (arg) {
            arg->render(out);
            at = close + 1;
        } else {
            // Copied as written: the rest of an unknown {name} is ordinary text, and an inner "{" may
            // still open a known one.
            out += '{';
            at = open + 1;
        }
    }
}

std::string format_placeholders(std::string_view templ, std::initializer_list<NamedArg> args) {
    // The list's array lives until the caller's full expression ends, so the span stays valid
    // throughout the call.
    return format_placeholders(templ, NamedArgs(args.begin(), args.size()));
}

std::string tr_format(std::string_view key, NamedArgs args) {
    return format_placeholders(tr_or_key(key), args);
}

std::string tr_format(std::string_view key, std::initializer_list<NamedArg> args) {
    return tr_format(key, NamedArgs(args.begin(), args.size()));
}

std::string tr_plural(std::string_view key, std::uint64_t n, NamedArgs args) {
    const Found f = search_texts(key);
    std::string_view templ = key;
    if (f.entry) {
        // The category comes from the language that held the entry, not the current one: an
        // English text reached as a fallback needs English plural rules to pick among its forms.
        templ = f.entry->plural ? f.entry->form(plural_category(language_table()[f.language].code, n))
                                : f.entry->other;
    }
    std::vector<NamedArg> all;
    all.reserve(args.size() + 1);
    // Goes in first because `format_placeholders` takes the first argument with a matching name,
    // which makes the count win over an "n" in `args`.
    all.emplace_back("n", n);
    all.insert(all.end(), args.begin(), args.end());
    return format_placeholders(templ, all);
}

std::string tr_plural(std::string_view key, std::uint64_t n, std::initializer_list<NamedArg> args) {
    return tr_plural(key, n, NamedArgs(args.begin(), args.size()));
}

std::string command_label_lookup(bool menu, std::string_view id, std::string_view fallback_label) {
    const auto& table = language_table();
    const std::size_t current = current_language_index();
    const CatalogEntry* found = nullptr;
    // Does nothing once a label is found, so the calls below run in order of priority. A command
    // label in the current language therefore beats a menu label in the fallback language.
    auto search = [&](std::size_t language) {
        if (menu && !found) found = find_entry(table[language].menu_labels, id);
        if (!found) found = find_entry(table[language].command_labels, id);
    };
    if (current < kLanguageCount) {
        search(current);
        search(table[current].fallback);
    } else {
        search(0);
    }
    // English is not searched after the fallback: its labels are the callers' defaults.
    if (!found) return std::string(fallback_label);
    std::string label(found->other);
    // A default of "Export…" turns a stored "Exportieren" into "Exportieren…"; a stored label that
    // already ends in the ellipsis is left alone.
    if (fallback_label.ends_with(kEllipsis) && !label.ends_with(kEllipsis)) label += kEllipsis;
    return label;
}

std::string command_label(std::string_view id, std::string_view fallback_label) {
    return command_label_lookup(false, id, fallback_label);
}

std::optional<LanguageInfo> current_language() {
    const std::size_t current = current_language_index();
    if (current >= kLanguageCount) return std::nullopt;
    return language_table()[current];
}

std::optional<std::string> draft_notice() {
    const auto language = current_language();
    if (!language || !language->draft) return std::nullopt;
    // The notice is itself looked up, so a catalogue may translate it; the language's name is
    // inserted in its native form.
    return tr_format("{language}: draft translation, waiting for a native speaker's review.",
                     {{"language", language->native_name}});
}

}  // namespace brendosta::ui::i18n
