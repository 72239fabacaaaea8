/*
 * Turns a language into its id or label by using the enum value as an index into two parallel
 * arrays, so the enumerators and both arrays must keep the same order. Parsing scans the same
 * arrays the other way round.
 */
#include "engine/dev/code_languages.h"

#include <algorithm>

#include "base/ascii.h"

namespace brendosta::engine {

std::string_view code_language_id(CodeLanguage language) {
    return kCodeLanguageIds[static_cast<std::size_t>(language)];
}

std::string_view code_language_label(CodeLanguage language) {
    return kCodeLanguageLabels[static_cast<std::size_t>(language)];
}

std::optional<CodeLanguage> parse_code_language(std::string_view text) {
    for (std::size_t i = 0; i < kCodeLanguageIds.size(); ++i) {
        if (base::ascii_iequal(text, kCodeLanguageIds[i]) || base::ascii_iequal(text, kCodeLanguageLabels[i]))
            return static_cast<CodeLanguage>(i);
    }
    if (base::ascii_iequal(text, "jsx") || base::ascii_iequal(text, "tsx")) return CodeLanguage::React;
    return std::nullopt;
}

void remove_links_for_language(std::vector<model::CodeLink>& links, std::optional<CodeLanguage> language) {
    if (!language) {
        links.clear();
        return;
    }
    const std::string_view id = code_language_id(*language);
    // The comparison is by exact bytes, unlike the parser's: a link stored as "React" stays when
    // the id is "react".
    std::erase_if(links, [&](const model::CodeLink& link) { return link.language == id; });
}

}  // namespace brendosta::engine
