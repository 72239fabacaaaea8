#include "ui/widgets/translate.h"

#include "base/unicode.h"

namespace brendosta::ui {
namespace {

TranslationCatalogue& catalogue() {
    static TranslationCatalogue c;
    return c;
}

}  // namespace

void install_translations(TranslationCatalogue c) {
    catalogue() = std::move(c);
}

std::optional<std::string_view> find_translation(std::string_view english) {
    const auto& c = catalogue();
    const auto it = c.find(english);
    if (it == c.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::string_view tr(std::string_view english) {
    return find_translation(english).value_or(english);
}

std::string tr_owned(std::string_view english) {
    return std::string(tr(english));
}

std::string format_placeholders(std::string_view text,
                                const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const std::string* value = nullptr;
        for (const auto& [k, v] : values)
            if (!name.empty() && k == name) value = &v;
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // Kept as written; a later brace may still open a placeholder.
            out += '{';
            i = open + 1;
        }
    }
    out.append(text.substr(i));
    return out;
}

std::string tr_format(std::string_view english,
                      const std::vector<std::pair<std::string_view, std::string>>& values) {
    return format_placeholders(tr(english), values);
}

std::string tr_plural(std::string_view one, std::string_view other, std::uint64_t n) {
    return format_placeholders(tr(n == 1 ? one : other), {{"n", std::to_string(n)}});
}

std::string tr_capitalised(std::string_view english) {
    const auto found = find_translation(english);
    if (!found) return std::string(english);
    std::size_t pos = 0;
    const auto first = base::next_char(*found, pos);
    if (!first) return {};
    std::string head;
    base::append_utf8(head, *first);
    return base::to_upper(head) + std::string(found->substr(pos));
}

}  // namespace brendosta::ui
