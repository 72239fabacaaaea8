#pragma once
// The grey image an image paint shows when its image bytes are not to be had, and the key it is
// stored under so that the document still saves.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/document.h"

namespace brendosta::format::rest {

inline constexpr std::uint32_t kPlaceholderSide = 64;

// A 64 x 64 PNG (8-bit RGBA), every pixel opaque grey 0xD9.
const model::ImageBytes& placeholder_png();
// The SHA-256 of placeholder_png().
const std::string& placeholder_hash();

// Stores the placeholder under `key` unless the store has an entry there already.
void store_placeholder(model::Document& doc, const std::string& key);

}  // namespace brendosta::format::rest
