/*
 * Finds base64 design data in clipboard HTML, decodes it and lets it through only when the bytes
 * look like design data. design_data_from_html cuts out the text between the markers, hands it to
 * decode_clipboard_base64 and checks the outcome with looks_like_fig_data. A failure at one of
 * these steps gives an empty optional.
 */
#include "engine/cmd/edit/design_clipboard.h"

#include "base/base64.h"
#include "format/zip.h"

namespace brendosta::engine {
namespace {

bool ascii_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

std::optional<std::string> decode_clipboard_base64(std::string_view text) {
    // Counting first refuses oversized text before a buffer is allocated for it.
    std::size_t count = 0;
    for (char c : text)
        if (!ascii_blank(c)) ++count;
    if (count > kMaxClipboardBase64Chars) return std::nullopt;
    std::string compact;
    compact.reserve(count + 3);
    for (char c : text)
        if (!ascii_blank(c)) compact.push_back(c);
    if (auto bytes = base::base64_decode(compact)) return bytes;
    // Unpadded: pad to a multiple of four and read it strictly.
    if (compact.find('=') != std::string::npos || compact.size() % 4 == 1) return std::nullopt;
    // A remainder of 2 gets two signs and a remainder of 3 gets one: 10 characters become 12.
    while (compact.size() % 4 != 0)
        compact.push_back('=');
    return base::base64_decode(compact);
}

bool looks_like_fig_data(std::string_view bytes) {
    if (bytes.starts_with("fig-")) return true;
    if (!bytes.starts_with("PK")) return false;
    // Other zip archives start with PK too, so the entry decides.
    auto zip = format::ZipReader::open(bytes);
    return zip && zip->find("canvas.fig") != nullptr;
}

std::optional<std::string> design_data_from_html(std::string_view html) {
    constexpr std::string_view open = kClipboardOpenMarker;
    constexpr std::string_view close = kClipboardCloseMarker;
    const std::size_t start = html.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t from = start + open.size();
    const std::size_t end = html.find(close, from);
    if (end == std::string_view::npos) return std::nullopt;
    auto bytes = decode_clipboard_base64(html.substr(from, end - from));
    if (!bytes || !looks_like_fig_data(*bytes)) return std::nullopt;
    return bytes;
}

}  // namespace brendosta::engine
