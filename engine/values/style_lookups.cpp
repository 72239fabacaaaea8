/*
 * Resolves a style reference to a position in the document's style list and decides whether the
 * style there may be edited. The lookup comes first, because library ownership is checked by the
 * found style's id and not by the caller's reference.
 */
#include "engine/values/style_lookups.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/library_guard.h"

namespace brendosta::engine {

std::optional<std::string> normalize_style_name(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // `<=` gives the end of the text one last pass, which yields an empty piece. " Brand / /Blue "
    // becomes "Brand/Blue".
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        std::string_view piece = base::trim_white_space(text.substr(start, slash - start));
        if (!piece.empty()) {
            if (!out.empty()) out += '/';
            out += piece;
        }
        start = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    // The limit counts characters while `resize` takes bytes, so it is converted first.
    out.resize(base::byte_offset(out, kStyleNameLimit));
    return out;
}

bool is_library_style(const model::Document& doc, std::string_view style_id) {
    const auto& records = doc.libraries->styles;
    return std::any_of(records.begin(), records.end(),
                       [&](const model::ImportedRecord& r) { return r.local == style_id; });
}

std::optional<std::size_t> style_index(const model::Document& doc, std::string_view ref) {
    std::size_t i = 0;
    for (const model::Style& st : doc.styles) {
        // Id and name are tested together, so an earlier style named `ref` wins over a later one
        // with that id.
        if (st.id == ref || st.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

EngineResult<std::size_t> editable_style_index(const model::Document& doc, std::string_view command,
                                               std::string_view ref) {
    auto at = style_index(doc, ref);
    if (!at) return invalid_params(command, fmt::format("no style `{}`", ref));
    if (is_library_style(doc, doc.styles.nth(*at).id))
        return unavailable(command, std::string(kLibraryEditRefusal));
    return *at;
}

}  // namespace brendosta::engine
