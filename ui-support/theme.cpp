/*
 * Picks a light or dark palette from the user's preference and the system theme, and turns it into
 * widget visuals and an ImGui style. The chosen palette, the canvas accent and the screen
 * conversion live in WidgetMemory under fixed keys, so a reader gets a fallback until something is
 * stored. Document colours take a path of their own: conversion for the screen, clamping, rounding
 * to bytes, then premultiplying. The wordmark's layout and the limit on interface zoom are worked
 * out here too.
 */
#include "ui-support/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "ui-support/painter.h"

namespace brendosta::ui_support {
namespace {

// Each cast keeps the low eight bits: 0x02DA96 gives 0x02, then 0xDA, then 0x96, always opaque.
constexpr Colour hex(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
}

ThemeTokens palette(const std::array<std::uint32_t, kThemeTokenCount>& rgb, std::uint8_t shadow_alpha,
                    bool dark) {
    ThemeTokens t;
    for (std::size_t i = 0; i < kThemeTokenCount; ++i)
        t.colours[i] = hex(rgb[i]);
    // The table can express only opaque colours, so its entry 28 is a placeholder that this line
    // overwrites.
    t.colours[28] = {0, 0, 0, shadow_alpha};  // black with its alpha, premultiplied
    t.dark = dark;
    return t;
}

}  // namespace

const ThemeTokens& light_tokens() {
    // A colour's place in this list is its token number, so inserting or removing one renumbers
    // all that follow, here and in the dark list. The palette is built on the first call and lives
    // until the program ends, so references to it stay valid.
    static const ThemeTokens t =
        palette({0xFFFFFF, 0xFFFFFF, 0xF5F5F5, 0xE6E6E6, 0xD9D9D9, 0x1E1E1E, 0x6E6E6E, 0x8A8A8A, 0x1E1E1E,
                 0x757575, 0xF5F5F5, 0xE6E6E6, 0xF5F5F5, 0xE6E6E6, 0x02DA96, 0x00AD78, 0x07352A, 0x007A56,
                 0xE0FBF1, 0xF1FCF7, 0x9747FF, 0xF1E9FF, 0xF24822, 0x087D4F, 0xFFCD29, 0xF24822, 0xE8E8E8,
                 0xFFFFFF, 0x000000, 0x1E1E1E, 0xFFFFFF, 0x00875F, 0x9A9A9A, 0x007A56},
                40, false);
    return t;
}

const ThemeTokens& dark_tokens() {
    static const ThemeTokens t =
        palette({0x2C2C2C, 0x2C2C2C, 0x1E1E1E, 0x444444, 0x555555, 0xFFFFFF, 0xB3B3B3, 0x888888, 0xF5F5F5,
                 0xB3B3B3, 0x383838, 0x444444, 0x383838, 0x4D4D4D, 0x02DA96, 0x52E9B7, 0x07352A, 0x52E9B7,
                 0x164236, 0x12372D, 0xD27CFF, 0x3E3052, 0xF24822, 0x087D4F, 0xFFCD29, 0xF24822, 0x1E1E1E,
                 0x2C2C2C, 0x000000, 0x1E1E1E, 0xFFFFFF, 0x00875F, 0x9A9A9A, 0x02DA96},
                90, true);
    return t;
}

// The match is exact and case-sensitive. Any word other than "dark" and "system" gives light, and
// so does "system" when the system theme is unknown.
bool theme_is_dark(std::string_view preference, SystemTheme system) {
    if (preference == "dark") return true;
    if (preference == "system") return system == SystemTheme::dark;
    return false;
}

const ThemeTokens& tokens_for(std::string_view preference, SystemTheme system) {
    return theme_is_dark(preference, system) ? dark_tokens() : light_tokens();
}

// The result may refer into the argument, so it must not be kept longer than the optional passed
// in.
const ThemeTokens& tokens_or_light(const std::optional<ThemeTokens>& stored) {
    return stored ? *stored : light_tokens();
}

void store_theme_tokens(WidgetMemory& memory, const ThemeTokens& tokens) {
    memory.set(key_id("brendosta_tokens"), tokens);
}

std::optional<ThemeTokens> theme_tokens(const WidgetMemory& memory) {
    return memory.get<ThemeTokens>(key_id("brendosta_tokens"));
}

// The base that visuals_from_tokens starts from; whatever that function does not overwrite shows
// up in the final look.
Visuals default_visuals(bool dark) {
    Visuals v;
    v.dark = dark;
    const Colour text = dark ? Colour{140, 140, 140, 255} : Colour{60, 60, 60, 255};
    v.text_override = text;
    v.window_fill = v.panel_fill = dark ? Colour{27, 27, 27, 255} : Colour{248, 248, 248, 255};
    v.window_stroke = {1, dark ? Colour{60, 60, 60, 255} : Colour{190, 190, 190, 255}};
    v.window_radius = 6;
    v.menu_radius = 6;
    v.window_shadow = {10, 20, 15, 0, {0, 0, 0, static_cast<std::uint8_t>(dark ? 96 : 25)}};
    v.popup_shadow = {6, 10, 8, 0, {0, 0, 0, static_cast<std::uint8_t>(dark ? 96 : 25)}};
    v.selection_fill = dark ? Colour{0, 92, 128, 255} : Colour{144, 209, 255, 255};
    v.selection_stroke = {1, dark ? Colour{192, 222, 255, 255} : Colour{0, 83, 125, 255}};
    v.hyperlink = dark ? Colour{90, 170, 255, 255} : Colour{0, 155, 255, 255};
    v.faint_background = dark ? Colour{5, 5, 5, 255} : Colour{245, 245, 245, 255};
    v.extreme_background = dark ? Colour{10, 10, 10, 255} : Colour{255, 255, 255, 255};
    // Reads the selection stroke, so it has to come after that is set.
    v.text_cursor = {2, v.selection_stroke.colour};
    // One colour serves as both the strong and the weak fill here, and each state gets a text
    // stroke of 1 and a radius of 2.
    auto state = [&](Colour fill, Colour border, float border_width, Colour fg) {
        return WidgetVisuals{fill, fill, {border_width, border}, {1, fg}, 2};
    };
    if (dark) {
        v.non_interactive = state({27, 27, 27, 255}, {60, 60, 60, 255}, 1, {140, 140, 140, 255});
        v.inactive = state({60, 60, 60, 255}, {0, 0, 0, 0}, 0, {180, 180, 180, 255});
        v.hovered = state({70, 70, 70, 255}, {150, 150, 150, 255}, 1, {240, 240, 240, 255});
        v.active = state({55, 55, 55, 255}, {255, 255, 255, 255}, 1, {255, 255, 255, 255});
        v.open = state({45, 45, 45, 255}, {60, 60, 60, 255}, 1, {210, 210, 210, 255});
    } else {
        v.non_interactive = state({248, 248, 248, 255}, {190, 190, 190, 255}, 1, {80, 80, 80, 255});
        v.inactive = state({230, 230, 230, 255}, {0, 0, 0, 0}, 0, {60, 60, 60, 255});
        v.hovered = state({220, 220, 220, 255}, {105, 105, 105, 255}, 1, {0, 0, 0, 255});
        v.active = state({165, 165, 165, 255}, {0, 0, 0, 255}, 1, {0, 0, 0, 255});
        v.open = state({220, 220, 220, 255}, {160, 160, 160, 255}, 1, {0, 0, 0, 255});
    }
    return v;
}

Visuals visuals_from_tokens(const ThemeTokens& t) {
    Visuals v = default_visuals(t.dark);
    v.text_override = t[5];
    v.window_fill = v.panel_fill = t[1];
    v.window_stroke = {1, t[3]};
    v.window_radius = v.menu_radius = 13;
    v.window_shadow = {0, 8, 24, 0, t[28]};
    v.popup_shadow = {0, 4, 16, 0, t[28]};
    // Rounds 30 per cent of a byte to the nearest: 218 gives 65.4 and becomes 65, 255 gives 76.5
    // and becomes 77. Alpha is scaled like the other channels, so the selection is a premultiplied
    // tint.
    auto scaled = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(std::floor(c * 0.3 + 0.5), 0.0, 255.0));
    };
    const Colour accent = t[14];
    v.selection_fill = {scaled(accent.r), scaled(accent.g), scaled(accent.b), scaled(accent.a)};
    v.selection_stroke = {1, t[17]};
    v.hyperlink = t[17];
    v.faint_background = t[10];
    v.extreme_background = t[12];
    v.text_cursor = {1, kFocusGreen};
    const Colour none{0, 0, 0, 0};
    // The right side is built before the assignment, so the default weak fill is carried over.
    v.non_interactive = {t[1], v.non_interactive.weak_fill, {1, t[3]}, {1, t[5]}, 5};
    // The weak fill is what apply_visuals gives to buttons and headers, so they have no background
    // at rest while input frames keep theirs.
    v.inactive = {t[12], none, {0, none}, {1, t[5]}, 5};
    v.hovered = {t[10], t[10], {1, t[13]}, {1, t[5]}, 5};
    v.active = {t[11], t[11], {1, kFocusGreen}, {1, t[5]}, 5};
    // Only text and radius change; fills and border stay those of default_visuals.
    v.open.text = {1, t[5]};
    v.open.radius = 5;
    return v;
}

void apply_visuals(ImGuiStyle& style, const Visuals& v) {
    auto im = [](Colour c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = im(v.window_fill);
    c[ImGuiCol_ChildBg] = im(v.panel_fill);
    c[ImGuiCol_PopupBg] = im(v.window_fill);
    c[ImGuiCol_Text] = im(v.text_override);
    c[ImGuiCol_TextDisabled] = im(v.non_interactive.text.colour);
    c[ImGuiCol_Border] = c[ImGuiCol_Separator] = im(v.window_stroke.colour);
    c[ImGuiCol_FrameBg] = im(v.inactive.fill);
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_ButtonHovered] = c[ImGuiCol_HeaderHovered] = im(v.hovered.fill);
    c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = im(v.active.fill);
    c[ImGuiCol_Button] = c[ImGuiCol_Header] = im(v.inactive.weak_fill);
    c[ImGuiCol_TextSelectedBg] = im(v.selection_fill);
    c[ImGuiCol_CheckMark] = im(v.selection_stroke.colour);
    c[ImGuiCol_NavHighlight] = im(v.active.border.colour);
    c[ImGuiCol_ModalWindowDimBg] = im(v.window_shadow.colour);
    style.WindowBorderSize = style.PopupBorderSize = v.window_stroke.width;
    // ImGui has one border width for frames in every state, so the resting state decides, and the
    // hovered and active widths are not passed on.
    style.FrameBorderSize = v.inactive.border.width;
    style.WindowRounding = style.PopupRounding = v.window_radius;
    style.FrameRounding = style.GrabRounding = style.ChildRounding = v.inactive.radius;
}

void visuals_from_tokens(ImGuiStyle& style, const ThemeTokens& tokens) {
    apply_visuals(style, visuals_from_tokens(tokens));
}

// Computes channel × alpha / 255 to the nearest integer without dividing. For 255 and 128 the
// product is 32640, and (32640 + 128 + 128) >> 8 is 128. The result never exceeds alpha, as a
// premultiplied colour requires.
std::uint8_t premultiply_channel(std::uint8_t channel, std::uint8_t alpha) {
    const unsigned x = unsigned{channel} * alpha;
    return static_cast<std::uint8_t>((x + ((x + 128) >> 8) + 128) >> 8);
}

Color32 premultiplied_from_255(float r, float g, float b, float a) {
    auto byte = [](float v) {
        // Clamping lets NaN through, and converting that to an integer is undefined.
        if (std::isnan(v)) return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::min(std::round(std::clamp(v, 0.0f, 255.0f)), 255.0f));
    };
    // Alpha is rounded first, so anything below 0.5 of 255 yields the all-zero colour whatever the
    // channels hold.
    const std::uint8_t alpha = byte(a);
    if (alpha == 0) return {};
    const std::uint8_t cr = byte(r), cg = byte(g), cb = byte(b);
    if (alpha == 255) return {cr, cg, cb, 255};
    return {premultiply_channel(cr, alpha), premultiply_channel(cg, alpha), premultiply_channel(cb, alpha),
            alpha};
}

// Undoes the premultiplication as far as the bytes allow; at low alpha several colours share the
// same bytes and cannot be told apart again.
Colour straight_colour(Color32 c) {
    if (c.a == 0) return {0, 0, 0, 0};
    auto un = [&](std::uint8_t v) {
        // Adding half of alpha rounds to the nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128. The cap matters for a channel larger than its alpha, which would otherwise overflow
        // the byte.
        return static_cast<std::uint8_t>(std::min(255u, (unsigned{v} * 255 + c.a / 2) / c.a));
    };
    return {un(c.r), un(c.g), un(c.b), c.a};
}

void store_screen_conversion(WidgetMemory& memory, std::optional<ScreenConversion> conversion) {
    const WidgetId id = key_id("brendosta_screen_conversion");
    // Without a conversion the entry is removed, so screen_conversion reports none and document
    // colours are used as they are.
    if (conversion)
        memory.set(id, *conversion);
    else
        memory.remove<ScreenConversion>(id);
}

std::optional<ScreenConversion> screen_conversion(const WidgetMemory& memory) {
    return memory.get<ScreenConversion>(key_id("brendosta_screen_conversion"));
}

Color32 doc_color_to_color32(const WidgetMemory& memory, const model::Color& colour) {
    model::Color c = colour;
    // Has to precede the clamping: a converted colour may fall outside 0 to 1, and is then cut to
    // the nearest bound per channel.
    if (auto conversion = screen_conversion(memory)) c = model::convert_color_profile(conversion->matrix, c);
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f) * 255.0f; };
    return premultiplied_from_255(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

void canvas_accent_set(WidgetMemory& memory, Colour accent) {
    memory.set(key_id("brendosta-canvas-accent"), accent);
}

std::optional<Colour> canvas_accent_get(const WidgetMemory& memory) {
    return memory.get<Colour>(key_id("brendosta-canvas-accent"));
}

Colour canvas_accent_color(const WidgetMemory& memory) {
    return canvas_accent_get(memory).value_or(kFocusGreen);
}

namespace {

constexpr std::string_view kProductName = "Pelto";
constexpr std::size_t kWordmarkSplit = 3;  // bytes: the first three letters are ASCII

}  // namespace

float wordmark_split_x(GalleyCache& galleys, float x, float size, float ppp) {
    // Size, pixel density and font must match those in paint_wordmark, or the split would not be
    // where the second part is drawn.
    const SharedGalley first =
        galleys.get(kProductName.substr(0, kWordmarkSplit), size, Colour{}, 0, ppp, FontFamily::brand);
    return x + first->width;
}

void paint_wordmark(Painter& painter, GalleyCache& galleys, float x, float y, float size,
                    const ThemeTokens& tokens, float ppp) {
    const SharedGalley first =
        galleys.get(kProductName.substr(0, kWordmarkSplit), size, tokens[5], 0, ppp, FontFamily::brand);
    const SharedGalley rest =
        galleys.get(kProductName.substr(kWordmarkSplit), size, tokens[17], 0, ppp, FontFamily::brand);
    // y is the middle line, so each part is raised by half its own height; the second starts where
    // the first one's width ends.
    painter.galley(first, {x, y - first->height / 2}, tokens[5]);
    painter.galley(rest, {x + first->width, y - rest->height / 2}, tokens[17]);
}

InterfaceZoom interface_zoom(double ui_scale, double native_ppp, double width_px, double height_px) {
    // Zero, negative, infinite and NaN scales fall back to 1, which also keeps the division by the
    // native density below valid.
    const double requested = std::isfinite(ui_scale) && ui_scale > 0 ? ui_scale : 1;
    const double native = std::isfinite(native_ppp) && native_ppp > 0 ? native_ppp : 1;
    double zoom = requested;
    if (std::isfinite(width_px) && width_px > 0 && height_px > 0) {
        // The zoom at which the window measures exactly 800 by 500 points in its tighter
        // direction. A window of 2400 by 1500 pixels at native density 2 gives 3 / 2 = 1.5.
        const double fit = std::min(width_px / 800, height_px / 500) / native;
        // Lowers a large request to what fits, but not below 1, and leaves a request under 1 as it
        // is. With a fit of 0.75, a request of 2 becomes 1 and one of 0.8 stays 0.8.
        if (fit < requested) zoom = std::max(fit, std::min(requested, 1.0));
    }
    zoom = std::clamp(zoom, 0.1, 10.0);
    // The margin hides tiny reductions: 1.997 granted for a request of 2 is not reported as
    // limited.
    return {zoom, native * zoom, zoom < requested - 0.005};
}

}  // namespace brendosta::ui_support
