/*
 * Answers yes-or-no and lookup questions about short texts without changing them or keeping any
 * state. The link check works as a series of refusals: blank text, control characters and a
 * malformed scheme are ruled out before the scheme is compared with the few accepted ones. The
 * other functions are plain scans that stop at the first hit.
 */
#include "engine/values/text_checks.h"

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::engine {

bool is_openable_link(std::string_view text) {
    text = base::trim_white_space(text);
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto c = base::next_char(text, pos);
        // Control characters are looked for after trimming, so this concerns those left inside the
        // text. It covers the C0 range, DEL and the C1 range.
        if (c && (*c < 32 || (*c >= 127 && *c <= 159))) return false;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = text.substr(0, colon);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The colon is not at position 0, so the scheme has at least one character to read here.
    if (!letter(scheme[0])) return false;
    for (char c : scheme.substr(1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    const std::string_view rest = text.substr(colon + 1);
    if (base::ascii_iequal(scheme, "mailto")) return !rest.empty();
    if (base::ascii_iequal(scheme, "http") || base::ascii_iequal(scheme, "https"))
        return rest.size() >= 3 && rest.starts_with("//") && rest[2] != '/';
    return false;
}

bool folder_has_segment(std::string_view folder) {
    std::size_t start = 0;
    // After a trailing slash start equals the size; substr still accepts that and yields an empty
    // last piece.
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        std::string_view piece =
            folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!base::trim_white_space(piece).empty()) return true;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}

std::optional<std::size_t> position_of_text(std::span<const std::string> texts, std::string_view text) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) return i;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
