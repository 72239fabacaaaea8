#pragma once
// The window icon the program carries: a 256 × 256 PNG, decoded at start-up.

#include <cstdint>
#include <optional>
#include <span>

#include "ui-support/native_window.h"

namespace brendosta::app {

inline constexpr std::uint32_t kWindowIconSide = 256;

// The PNG file's bytes.
std::span<const std::uint8_t> window_icon_png();

// Straight RGBA rows from the top; none when the file can't be decoded (the window then has no icon).
std::optional<ui_support::WindowIcon> load_window_icon(std::span<const std::uint8_t> png = window_icon_png());

}  // namespace brendosta::app
