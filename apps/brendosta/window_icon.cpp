/*
 * Wraps the PNG bytes linked into the program in a span and decodes PNG data to RGBA for the
 * window icon.
 */
#include "apps/brendosta/window_icon.h"

#include "render/codecs/format_decoders.h"

extern "C" {
// The two symbols mark the first byte and the one past the last.
extern const std::uint8_t pelto_window_icon_start[];
extern const std::uint8_t pelto_window_icon_end[];
}

namespace brendosta::app {

std::span<const std::uint8_t> window_icon_png() {
    return {pelto_window_icon_start, pelto_window_icon_end};
}

std::optional<ui_support::WindowIcon> load_window_icon(std::span<const std::uint8_t> png) {
    render::DecodeLimits limits;
    // Larger images are refused by the decoder.
    limits.max_width = limits.max_height = kWindowIconSide;
    auto raster = render::codecs::png_decode(png, limits);
    if (!raster) return std::nullopt;
    ui_support::WindowIcon icon;
    icon.width = raster->width;
    icon.height = raster->height;
    icon.rgba = render::raster_to_rgba(*raster);
    // Consumers can rely on exactly 4 bytes a pixel.
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return std::nullopt;
    return icon;
}

}  // namespace brendosta::app
