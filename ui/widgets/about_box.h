#pragma once
// The About box of the home screen's footer: a rule, an "Info" button with a circled "i" that asks for
// the More-info window, and the maker line. Drawn anew each frame; the click reaches the dialogs through
// a flag in the widget memory.

#include <functional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

struct AppInfo {
    std::string name;     // "Pelto"
    std::string package;  // "vantrel-pelto"
    std::string version;
    std::string build;
};

using TranslateText = std::function<std::string(std::string_view english)>;

struct AboutPalette {
    ui_support::Colour rule, text, button, button_hovered;
};
AboutPalette about_palette(bool dark);
ui_support::Colour box_background(bool dark);

// "{app}" becomes the name, then "{package}" the package, each left to right, exact case.
std::string expand_app_placeholders(std::string_view templ, const AppInfo& info);
std::string maker_line(const AppInfo& info);

// The Info button's size for a label of that size.
ui_support::Point about_button_size(ui_support::Point label);

ui_support::WidgetId more_info_open_id();
bool more_info_requested(const ui_support::WidgetMemory& memory);
void request_more_info(ui_support::WidgetMemory& memory);

// Draws the box in the rest of the row's width; true when the Info button was clicked this frame.
bool about_box(ui_support::Ui& ui, const AppInfo& info, const TranslateText& translate);

}  // namespace brendosta::ui
