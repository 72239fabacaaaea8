#pragma once
// The interface's colour palette (34 tokens and a dark flag), chosen each frame from the theme
// preference, and the interface zoom that keeps at least 800 × 500 points on screen.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "ui-support/galley.h"
#include "ui-support/widget_memory.h"

struct ImGuiStyle;

namespace brendosta::ui_support {

inline constexpr std::size_t kThemeTokenCount = 34;

struct ThemeTokens {
    std::array<Colour, kThemeTokenCount> colours{};
    bool dark = false;
    Colour operator[](std::size_t i) const { return i < colours.size() ? colours[i] : Colour{}; }
    bool operator==(const ThemeTokens&) const = default;
};

const ThemeTokens& light_tokens();
const ThemeTokens& dark_tokens();

enum class SystemTheme { unknown, light, dark };
// "dark" is dark, "system" follows the system (light when it reports nothing), anything else is light.
bool theme_is_dark(std::string_view preference, SystemTheme system);
const ThemeTokens& tokens_for(std::string_view preference, SystemTheme system);
// What a drawing site uses: the stored record, else the light palette.
const ThemeTokens& tokens_or_light(const std::optional<ThemeTokens>& stored);

// The frame's record in the widget memory under "brendosta_tokens", replaced by the theme setup each
// frame; none before the first.
void store_theme_tokens(WidgetMemory& memory, const ThemeTokens& tokens);
std::optional<ThemeTokens> theme_tokens(const WidgetMemory& memory);
// The toolkit's own style colours, radii and shadows from the tokens.
void visuals_from_tokens(ImGuiStyle& style, const ThemeTokens& tokens);

struct InterfaceZoom {
    double zoom = 1;
    double pixels_per_point = 1;  // native × zoom
    bool limited = false;         // the window could not hold the zoom asked for
    bool operator==(const InterfaceZoom&) const = default;
};

// `ui_scale` and the native pixels per point (non-positive or non-finite read as 1) in a window of
// width × height physical pixels.
InterfaceZoom interface_zoom(double ui_scale, double native_ppp, double width_px, double height_px);

}  // namespace brendosta::ui_support
