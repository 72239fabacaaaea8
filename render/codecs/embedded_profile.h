#pragma once
// What colour profile a raster image declares: an embedded ICC profile (PNG, JPEG, WebP, TIFF) or, for a
// PNG without one, its sRGB, gAMA and cHRM chunks. Whatever cannot be used counts as declaring nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/codecs/image_decoder.h"

namespace brendosta::render {

struct EmbeddedProfile {
    // The ICC bytes of the profile (parsed and tested, or built from PNG chunks); none for declared sRGB.
    std::optional<std::vector<std::uint8_t>> profile;
    bool gray = false;  // the profile's colour space is grey
    std::string name;   // "sRGB", the description's name, or "Gamma 2.20"
    bool operator==(const EmbeddedProfile&) const = default;
};

// Asks the open decoder (over the same bytes) before any pixel is decoded.
std::optional<EmbeddedProfile> read_embedded_profile(std::span<const std::uint8_t> bytes,
                                                     const ImageDecoder& decoder);

// The final check of a parsed or built profile: RGB or grey, finite colorants, and an 8-bit transform to
// sRGB that can be built.
std::optional<EmbeddedProfile> accept_embedded_profile(std::string name, std::vector<std::uint8_t> profile);

// Opens the bytes with a 512 MiB allocation limit and no side limit, and reads the declared profile.
std::optional<EmbeddedProfile> read_image_profile(std::span<const std::uint8_t> bytes);

}  // namespace brendosta::render
