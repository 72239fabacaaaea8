/*
 * Passes one frame's input through the window's popups and gathers their draw steps into one list.
 * Requests stored in `AppState` are taken up first, then the main menu, the context menu, the
 * palette and the shortcuts sheet read the input in turn. A working copy of the input loses what
 * the menus claim, and the claims are merged into one outcome for the caller. What lasts between
 * frames sits in `PopupsHost`, so the input has to run before the drawing for the list to match
 * the frame.
 */
#include "ui/menus/frame_popups.h"

#include <algorithm>

namespace brendosta::ui {

// There is one slot: a second request made before the next frame replaces the first.
void set_main_menu_request(AppState& app, std::string path) {
    app.menus.main_menu_request = std::move(path);
}

bool popups_ui_set(AppState& app, std::string_view key, const json::Json& value) {
    if (key == "mainMenu") {
        if (value.is_string()) {
            set_main_menu_request(app, value.get<std::string>());
        } else if (value.is_boolean()) {
            if (value.get<bool>())
                set_main_menu_request(app, "");
            else
                app.menus.main_menu_open = false;
        } else {
            return false;
        }
        return true;
    }
    if (key == "palette") {
        if (value.is_string()) {
            open_palette(app);
            // The query goes in after open_palette, so nothing the opening does to the field can
            // overwrite it.
            app.menus.palette.query = value.get<std::string>();
        } else if (value.is_boolean()) {
            if (value.get<bool>())
                open_palette(app);
            else
                app.palette_open = false;
        } else {
            return false;
        }
        return true;
    }
    if (key == "shortcuts" && value.is_boolean()) {
        app.shortcuts_shown = value.get<bool>();
        return true;
    }
    return false;
}

PopupsOutcome frame_popups_input(AppState& app, PopupsHost& host, const MenuInput& in,
                                 std::span<const std::string> typed, const MeasureText& measure) {
    PopupsOutcome out;
    // Keeps the soonest wake-up asked for: 0.5 followed by 0.2 gives 0.2, and a popup that asks
    // for none changes nothing.
    auto repaint = [&](std::optional<double> s) {
        if (s) out.repaint_after = out.repaint_after ? std::min(*out.repaint_after, *s) : *s;
    };
    if (app.menus.main_menu_request) {
        open_main_menu_at(app, host.main_menu, *app.menus.main_menu_request);
        // Cleared only after the path was read from it; left set, it would open the menu again
        // every frame.
        app.menus.main_menu_request.reset();
        // The press on the rail's button that asked for it is still this frame's.
        host.main_menu.opened_by_press = in.pressed_any;
    }
    // A pending "Select layer" request: a context menu at a new place starts over first, then the
    // submenu is set as asked.
    if (app.context_menu) {
        const std::pair<float, float> at{app.context_menu->x, app.context_menu->y};
        // An empty `opened_at` also differs from `at`, so the first opening starts from a new host
        // as well.
        if (host.context_menu.opened_at != at) {
            host.context_menu = ContextMenuHost{};
            host.context_menu.opened_at = at;
        }
        if (app.menus.select_layer_ask) {
            host.context_menu.submenu_open = *app.menus.select_layer_ask;
            app.menus.select_layer_ask.reset();
        }
    }

    // What the menus have not claimed yet. The shortcuts sheet reads it last, without a pointer or
    // an Escape that a menu took.
    MenuInput rest = in;
    auto take_pointer = [&] {
        rest.x.reset();
        rest.y.reset();
        rest.pressed_any = rest.primary_pressed = rest.primary_released = false;
    };
    // The palette and the sheet lie above the menus: they see the pointer first.
    const bool over_palette =
        app.palette_open && in.x && in.y && palette_area(app.canvas_rect).contains(*in.x, *in.y);
    // With the pointer over the palette the menus get no position and no primary button, but
    // Escape, the keys and `pressed_any` still reach them.
    MenuInput below = in;
    if (over_palette) {
        below.x.reset();
        below.y.reset();
        below.primary_pressed = below.primary_released = false;
    }
    const MainMenuOutcome main = main_menu_input(app, host.main_menu, below, measure);
    repaint(main.repaint_after);
    out.pointer_taken = main.pointer_taken;
    out.escape_taken = main.escape_taken;
    out.menu_keys_taken = main.keys_taken;
    if (main.pointer_taken) take_pointer();
    if (main.escape_taken) rest.escape = false;
    if (main.keys_taken) rest.keys.clear();

    MenuInput ctx_in = rest;
    if (over_palette) ctx_in = below;
    const ContextMenuOutcome ctx = context_menu_input(app, host.context_menu, ctx_in, measure);
    repaint(ctx.repaint_after);
    out.pointer_taken = out.pointer_taken || ctx.pointer_taken;
    out.escape_taken = out.escape_taken || ctx.escape_taken;
    out.menu_keys_taken = out.menu_keys_taken || ctx.keys_taken;
    if (ctx.pointer_taken) take_pointer();
    if (ctx.escape_taken) rest.escape = false;

    if (app.palette_open) {
        MenuInput pal = in;
        // One Escape must not act twice: if a menu used it, the palette does not see it.
        if (main.escape_taken || ctx.escape_taken) pal.escape = false;
        const PaletteFrame p = palette_input(app, host.palette, pal, typed, measure);
        // `over_palette` was worked out before the menus ran; it marks the pointer as taken even
        // when the palette itself claims nothing.
        out.pointer_taken = out.pointer_taken || p.pointer_taken || over_palette;
        out.keyboard_taken = out.keyboard_taken || p.keys_taken;
        if (p.keys_taken) out.escape_taken = true;
    } else {
        (void)palette_input(app, host.palette, in, {}, measure);
    }
    // At this point `keyboard_taken` can only come from the palette; without the check the same
    // typed text would go to both popups.
    if (app.shortcuts_shown && !out.keyboard_taken) {
        const SheetFrame s = shortcuts_sheet_input(app, host.sheet, rest, typed, measure);
        out.pointer_taken = out.pointer_taken || s.pointer_taken;
        out.keyboard_taken = out.keyboard_taken || s.keys_taken;
        if (s.keys_taken) out.escape_taken = true;
    }
    return out;
}

std::vector<MenuDrawStep> frame_popups_drawing(const AppState& app, const PopupsHost& host,
                                               const MenuInput& in, const MeasureText& measure,
                                               const MenuColors& colors) {
    // The list runs from back to front, so each later popup is appended behind the earlier ones.
    // `colors` reaches only the two menus.
    std::vector<MenuDrawStep> out = main_menu_drawing(app, host.main_menu, in, measure, colors);
    std::vector<MenuDrawStep> ctx = context_menu_drawing(app, host.context_menu, in, measure, colors);
    out.insert(out.end(), std::make_move_iterator(ctx.begin()), std::make_move_iterator(ctx.end()));
    // The floating colour picker is drawn by its own panel between the menus and the palette.
    std::vector<MenuDrawStep> palette = palette_drawing(app, host.palette, in, measure);
    out.insert(out.end(), std::make_move_iterator(palette.begin()), std::make_move_iterator(palette.end()));
    std::vector<MenuDrawStep> sheet = shortcuts_sheet_drawing(app, host.sheet, in, measure);
    out.insert(out.end(), std::make_move_iterator(sheet.begin()), std::make_move_iterator(sheet.end()));
    return out;
}

}  // namespace brendosta::ui
