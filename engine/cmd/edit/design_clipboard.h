#pragma once
// Layers copied in another design app reach the system clipboard as HTML with the canvas as base64
// between the foreign design tool's clipboard markers. These readers find and decode it; the interface
// asks them whether the clipboard holds design layers at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::engine {

// The foreign design tool's clipboard markers, kept as their bytes: the opening one and the closing one.
inline constexpr char kClipboardOpenBytes[] = {0x28, 0x66, 0x69, 0x67, 0x6D, 0x61, 0x29};
inline constexpr char kClipboardCloseBytes[] = {0x28, 0x2F, 0x66, 0x69, 0x67, 0x6D, 0x61, 0x29};
inline constexpr std::string_view kClipboardOpenMarker{kClipboardOpenBytes, sizeof kClipboardOpenBytes};
inline constexpr std::string_view kClipboardCloseMarker{kClipboardCloseBytes, sizeof kClipboardCloseBytes};

// The padded base64 length of 256 MiB: the most non-blank characters read.
inline constexpr std::size_t kMaxClipboardBase64Chars = 357'913'944;

// Standard base64, padded or not; ASCII white space anywhere is ignored. None past the limit or when
// the text is not base64.
std::optional<std::string> decode_clipboard_base64(std::string_view text);

// Bytes that begin with "fig-", or a zip archive holding a canvas.fig entry.
bool looks_like_fig_data(std::string_view bytes);

// The design data between the first opening marker and the first closing marker after it, when it
// decodes and looks like a .fig file.
std::optional<std::string> design_data_from_html(std::string_view html);

}  // namespace brendosta::engine
