#pragma once
// Layers copied in another design app reach the system clipboard as HTML with the canvas as base64
// between "(figma)" and "(/figma)". These readers find and decode it; the interface asks them whether
// the clipboard holds design layers at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::engine {

// The padded base64 length of 256 MiB: the most non-blank characters read.
inline constexpr std::size_t kMaxClipboardBase64Chars = 357'913'944;

// Standard base64, padded or not; ASCII white space anywhere is ignored. None past the limit or when
// the text is not base64.
std::optional<std::string> decode_clipboard_base64(std::string_view text);

// Bytes that begin with "fig-", or a zip archive holding a canvas.fig entry.
bool looks_like_fig_data(std::string_view bytes);

// The design data between the first "(figma)" and the first "(/figma)" after it, when it decodes and
// looks like a .fig file.
std::optional<std::string> design_data_from_html(std::string_view html);

}  // namespace brendosta::engine
