#include "ui-support/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

namespace brendosta::ui_support {
namespace {

constexpr Colour hex(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
}

ThemeTokens palette(const std::array<std::uint32_t, kThemeTokenCount>& rgb, std::uint8_t shadow_alpha,
                    bool dark) {
    ThemeTokens t;
    for (std::size_t i = 0; i < kThemeTokenCount; ++i)
        t.colours[i] = hex(rgb[i]);
    t.colours[28] = {0, 0, 0, shadow_alpha};  // black with its alpha, premultiplied
    t.dark = dark;
    return t;
}

}  // namespace

const ThemeTokens& light_tokens() {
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

bool theme_is_dark(std::string_view preference, SystemTheme system) {
    if (preference == "dark") return true;
    if (preference == "system") return system == SystemTheme::dark;
    return false;
}

const ThemeTokens& tokens_for(std::string_view preference, SystemTheme system) {
    return theme_is_dark(preference, system) ? dark_tokens() : light_tokens();
}

const ThemeTokens& tokens_or_light(const std::optional<ThemeTokens>& stored) {
    return stored ? *stored : light_tokens();
}

void store_theme_tokens(WidgetMemory& memory, const ThemeTokens& tokens) {
    memory.set(key_id("brendosta_tokens"), tokens);
}

std::optional<ThemeTokens> theme_tokens(const WidgetMemory& memory) {
    return memory.get<ThemeTokens>(key_id("brendosta_tokens"));
}

void visuals_from_tokens(ImGuiStyle& style, const ThemeTokens& t) {
    auto im = [](Colour c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = im(t[1]);
    c[ImGuiCol_Text] = im(t[5]);
    c[ImGuiCol_TextDisabled] = im(t[7]);
    c[ImGuiCol_Border] = c[ImGuiCol_Separator] = im(t[3]);
    c[ImGuiCol_FrameBg] = im(t[12]);
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_ButtonHovered] = c[ImGuiCol_HeaderHovered] = im(t[10]);
    c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = im(t[11]);
    c[ImGuiCol_Button] = c[ImGuiCol_Header] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TextSelectedBg] = im(t[14]);
    c[ImGuiCol_CheckMark] = im(t[14]);
    c[ImGuiCol_NavHighlight] = im(t[31]);
    c[ImGuiCol_ModalWindowDimBg] = im(t[28]);
    style.WindowBorderSize = style.PopupBorderSize = 1;
    style.WindowRounding = style.PopupRounding = 13;
    style.FrameRounding = style.GrabRounding = 5;
}

InterfaceZoom interface_zoom(double ui_scale, double native_ppp, double width_px, double height_px) {
    const double requested = std::isfinite(ui_scale) && ui_scale > 0 ? ui_scale : 1;
    const double native = std::isfinite(native_ppp) && native_ppp > 0 ? native_ppp : 1;
    double zoom = requested;
    if (std::isfinite(width_px) && width_px > 0 && height_px > 0) {
        const double fit = std::min(width_px / 800, height_px / 500) / native;
        if (fit < requested) zoom = std::max(fit, std::min(requested, 1.0));
    }
    zoom = std::clamp(zoom, 0.1, 10.0);
    return {zoom, native * zoom, zoom < requested - 0.005};
}

}  // namespace brendosta::ui_support
