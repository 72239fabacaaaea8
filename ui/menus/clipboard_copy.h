#pragma once
// What Copy, Cut and the Copy as … rows put on the system clipboard, decided on the document and the
// selection alone. Copying exports SVG on the interface thread, so a large selection puts the marker of
// the engine's own clipboard instead of an SVG text nobody could paste.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "model/document.h"
#include "ui/state/menus_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kCopySvgMaxLayers = 2000;
inline constexpr std::size_t kCopySvgMaxBytes = std::size_t{8} << 20;
inline constexpr std::uint64_t kCopyPngMaxPixels = 100'000'000;
inline constexpr double kCopyPngScale = 2;

// "pelto://clipboard/{n}": the layers are on the engine's clipboard, n of them selected.
std::string clipboard_marker(std::size_t selected);
// "pelto://node/{id}" of the first selected layer, 0 when nothing is selected.
std::string node_link(std::span<const model::NodeId> ids);

// The characters of the text layers among the ids, joined with line feeds; other and missing layers are
// skipped.
std::string text_layers_text(const model::Document& doc, std::span<const model::NodeId> ids);

// The layers as one SVG document at scale 1, none when the export fails or is not UTF-8.
std::optional<std::string> svg_of_selection(const model::Document& doc, std::span<const model::NodeId> ids);
// The same within the copy limits: none above kCopySvgMaxLayers layers (with their descendants) or
// kCopySvgMaxBytes of SVG.
std::optional<std::string> bounded_svg_of_selection(const model::Document& doc,
                                                    std::span<const model::NodeId> ids);

// The text Copy and Cut put on the clipboard: the text layers' characters, else the SVG, else the marker.
std::string copy_clipboard_text(const model::Document* doc, std::span<const model::NodeId> ids);

// Copied layers in this program's own form, offered beside the text under a target of its own, which
// another of its processes reads before the text: a JSON object {"pelto": "layers", "version": 1,
// "roots": [ids], "source": path or null, "document": base64 of a .pelto holding the copied layers with
// their ancestors, the main components their instances use and the images they paint with}.
inline constexpr std::string_view kPeltoLayersTarget = "application/x-pelto-layers";
inline constexpr std::size_t kCopyLayersMaxNodes = 50'000;
inline constexpr std::size_t kCopyLayersMaxBytes = std::size_t{64} << 20;
// None for no layers, past the limits or when the document can't be written.
std::optional<std::string> pelto_layers_of_selection(const model::Document& doc,
                                                     std::span<const model::NodeId> ids,
                                                     const std::optional<std::string>& source_path);

// Copy as CSS: the box of the layer (its size, opacity and first visible solid fill) as CSS
// declarations, one a line; none for a missing layer.
std::optional<std::string> css_of_layer(const model::Document& doc, model::NodeId id);

// Copy as PNG: the selection at scale 2, straight alpha in sRGB.
struct PngTooLarge {
    std::uint64_t width = 0, height = 0;
};
struct NothingToCopy {};
using PngCopy = std::variant<ClipboardImage, PngTooLarge, NothingToCopy>;
PngCopy png_copy_of_selection(const model::Document& doc, std::span<const model::NodeId> ids);

}  // namespace brendosta::ui
