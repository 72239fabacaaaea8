#pragma once
// The interface's colour palette (34 tokens and a dark flag), chosen each frame from the theme
// preference, and the interface zoom that keeps at least 800 × 500 points on screen.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "model/colour.h"
#include "model/colour_profile.h"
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
// The two greens used as literal colours: focus rings, the pressed border and the deep canvas accent;
// and the bright accent.
inline constexpr Colour kFocusGreen{0x00, 0x87, 0x5F, 255};
inline constexpr Colour kBrightAccent{0x02, 0xDA, 0x96, 255};

struct Stroke {
    float width = 0;
    Colour colour{0, 0, 0, 0};
    bool operator==(const Stroke&) const = default;
};

struct Shadow {
    float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
    Colour colour{0, 0, 0, 0};
    bool operator==(const Shadow&) const = default;
};

// How one state of a widget looks.
struct WidgetVisuals {
    Colour fill{0, 0, 0, 0};
    Colour weak_fill{0, 0, 0, 0};
    Stroke border;
    Stroke text;
    float radius = 0;
    bool operator==(const WidgetVisuals&) const = default;
};

// The toolkit's complete visual settings.
struct Visuals {
    bool dark = false;
    Colour text_override;
    Colour window_fill, panel_fill;
    Stroke window_stroke;
    float window_radius = 0, menu_radius = 0;
    Shadow window_shadow, popup_shadow;
    Colour selection_fill;
    Stroke selection_stroke;
    Colour hyperlink;
    Colour faint_background, extreme_background;
    Stroke text_cursor;
    WidgetVisuals non_interactive, inactive, hovered, active, open;
    bool operator==(const Visuals&) const = default;
};

// The toolkit's built-in settings, before the tokens change them.
Visuals default_visuals(bool dark);
Visuals visuals_from_tokens(const ThemeTokens& tokens);
// Puts the visuals into ImGui's style (the frame does it each frame after storing the tokens).
void apply_visuals(ImGuiStyle& style, const Visuals& visuals);
void visuals_from_tokens(ImGuiStyle& style, const ThemeTokens& tokens);

// Premultiplied 8-bit colour, as a document colour is shown.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

// The rounded value of channel × alpha / 255 for 8-bit values.
std::uint8_t premultiply_channel(std::uint8_t channel, std::uint8_t alpha);
// Floating channels 0–255 (not premultiplied) to the premultiplied colour.
Color32 premultiplied_from_255(float r, float g, float b, float a);
// The straight colour the painter takes.
Colour straight_colour(Color32 c);

// The conversion of document colours to the screen's, set by the frame when the screen is not the
// document's profile; stored under "brendosta_screen_conversion".
struct ScreenConversion {
    std::optional<model::Matrix3> matrix;
};
void store_screen_conversion(WidgetMemory& memory, std::optional<ScreenConversion> conversion);
std::optional<ScreenConversion> screen_conversion(const WidgetMemory& memory);

// A document colour (channels 0–1, not premultiplied) as the interface shows it: through the stored
// screen conversion, NaN as 0, clamped, rounded half away from zero, premultiplied.
Color32 doc_color_to_color32(const WidgetMemory& memory, const model::Color& colour);

// The canvas accent kept for this frame under "brendosta-canvas-accent", and what a reader gets when
// none is kept: the deep green.
void canvas_accent_set(WidgetMemory& memory, Colour accent);
std::optional<Colour> canvas_accent_get(const WidgetMemory& memory);
Colour canvas_accent_color(const WidgetMemory& memory);

// The product name at (x, y): its first three letters in token 5, the rest in token 17 right after them,
// both centred on y, in the "brand" family.
class Painter;
void paint_wordmark(Painter& painter, GalleyCache& galleys, float x, float y, float size,
                    const ThemeTokens& tokens, float ppp);
// Where the wordmark's second part starts (x of the end of the first three letters).
float wordmark_split_x(GalleyCache& galleys, float x, float size, float ppp);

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
