// What a paste does with any clipboard: the first byte chooses which of text, HTML and a PNG image the
// clipboard holds and whether a position, a view or a remembered copy is given; the rest is split among
// them. The decision never fails loudly and is always one of the five paste commands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "ui/menus/clipboard_paste.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Three parts cut at thirds, so every part grows with the input.
    const std::size_t third = rest.size() / 3;
    const std::string_view text = rest.substr(0, third), html = rest.substr(third, third),
                           png = rest.substr(2 * third);
    ui::PasteInput in;
    if (flags & 1) in.text = std::string(text);
    if (flags & 2) in.html = std::string(html);
    if (flags & 4) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()),
                                                  png.size());
        render::DecodeLimits limits;
        limits.max_width = limits.max_height = 1024;
        if (auto raster = render::codecs::png_decode(bytes, limits))
            in.image = ui::ClipboardImage{raster->width, raster->height, render::raster_to_rgba(*raster)};
    }
    if (flags & 8) in.position = std::pair{-12.5, 1e9};
    if (flags & 16) in.view_centre = std::pair{10.3, 20.7};
    if (flags & 32) in.last_clipboard_text = std::string(text);
    if (flags & 64) in.given_text = std::string(html);
    const ui::PasteAction a = ui::paste_decision(in);
    static constexpr std::array<std::string_view, 5> kCommands = {
        "edit.pasteDesignLayers", "file.import", "comment.open", "text.create", "edit.paste"};
    bool listed = false;
    for (std::string_view c : kCommands)
        listed = listed || a.command == c;
    FUZZ_CHECK(listed, "the paste runs one of the listed commands");
    FUZZ_CHECK(a.params.is_object(), "its parameters are an object");
    return 0;
}
