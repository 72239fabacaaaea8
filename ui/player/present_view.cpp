/*
 * Draws one frame of a playing prototype and feeds it the user's input. present_view paints the
 * background and toolbar, advances scrolling and flings, lays the frame out and hands the input to
 * player_frame_update. It then lays out again, because that step may change what is shown, and
 * paints from the second layout, back to front: device body, frame, overlays, hints, inspect
 * outline, corner mask, Options menu. That menu's open state lives in the Ui memory, set by
 * Toolbar::run and read by options_menu. What is asked of the host comes back as a PresentAction.
 */
#include "ui/player/present_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imgui.h>

#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui-support/texture.h"
#include "ui/canvas/render_worker.h"
#include "ui/icons/icons.h"
#include "ui/player/device_frame.h"
#include "ui/player/player_lookups.h"
#include "ui/player/stage.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::Colour;
using ui_support::Rect;

constexpr Colour kHintGreen{0x00, 0x87, 0x5F, 255};
constexpr float kToolbarText = 11.5f;
constexpr double kWheelLinePoints = 40;

// Channels from 0 to 1 become bytes by rounding, 0.5 giving 128, and values outside are held to 0
// and 255. The extra alpha multiplies the colour's own.
Colour colour_of(const model::Color& c, float alpha = 1) {
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

Colour colour_of(const Rgb& c) {
    return {c[0], c[1], c[2], 255};
}

Rect rect_of(const ScreenBox& r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

ScreenBox screen_of(const Rect& r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

// Boxes that do not meet give an empty box, not an inverted one: 0 to 10 against 20 to 30 starts
// as 20 to 10 and ends as 20 to 20.
ScreenBox intersect(const ScreenBox& a, const ScreenBox& b) {
    ScreenBox r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

// The screen's rounded corners covered in the glass colour: a fan over each quarter circle.
void paint_screen_mask(ui_support::Painter& painter, const ScreenBox& s, float radius) {
    constexpr int kSteps = 12;
    const Colour glass = colour_of(kDeviceGlass);
    struct Corner {
        float cx, cy, px, py, start;
    };
    const float r = radius;
    // The fan's hub is the square corner (px, py), and the arc turns about (cx, cy). With y
    // growing downwards, pi points left and 1.5 pi up, so the first entry sweeps the top-left
    // quarter.
    const double pi = std::numbers::pi;
    const Corner corners[] = {
        {s.x0 + r, s.y0 + r, s.x0, s.y0, static_cast<float>(pi)},
        {s.x1 - r, s.y0 + r, s.x1, s.y0, static_cast<float>(1.5 * pi)},
        {s.x1 - r, s.y1 - r, s.x1, s.y1, 0.0f},
        {s.x0 + r, s.y1 - r, s.x0, s.y1, static_cast<float>(0.5 * pi)},
    };
    std::vector<ui_support::Point> vertices;
    std::vector<Colour> colours;
    std::vector<std::uint32_t> indices;
    for (const Corner& c : corners) {
        // Each corner adds its hub and 13 arc points; base is where they start, so the 12
        // triangles run from (0, 1, 2) to (0, 12, 13) relative to it.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({c.px, c.py});
        for (int i = 0; i <= kSteps; ++i) {
            const double a = c.start + (pi / 2) * i / kSteps;
            vertices.push_back(
                {c.cx + r * static_cast<float>(std::cos(a)), c.cy + r * static_cast<float>(std::sin(a))});
        }
        for (std::uint32_t i = 1; i <= kSteps; ++i)
            indices.insert(indices.end(), {base, base + i, base + i + 1});
    }
    colours.assign(vertices.size(), glass);
    painter.mesh(vertices, colours, indices);
}

// Made for a single call of run: it holds references to the caller's objects and keeps nothing
// between frames.
struct Toolbar {
    PlayerState& p;
    ui_support::Ui& ui;
    Rect area;
    const PresentOptions& o;

    // Buttons are laid from the right edge inwards, then the thumbnail and flows from the left,
    // and the frame's name gets the room between. The caller must have checked p.document, which
    // is dereferenced here without a test.
    PresentAction run() {
        PresentAction action = PresentAction::none;
        const float cy = area.y0 + o.bar_height / 2;
        float right = area.x1 - (o.compact ? 6.0f : 8.0f);
        for (const ToolbarEntry& e : toolbar_entries(o.compact)) {
            const std::string_view label = tr(e.label);
            const float width = o.compact ? 24.0f : ui.text_width(label, kToolbarText) + 16;
            const Rect r{right - width, cy - 12, right, cy + 12};
            right = r.x0 - (o.compact ? 2.0f : 4.0f);
            // The id is built from the untranslated label, so a change of language does not change
            // it.
            const ui_support::Response resp =
                ui.interact(ui_support::keyed_pair("pbar", e.label), r, ui_support::Sense::click);
            const bool active = (e.action == PresentAction::toggle_comments && p.show_comments) ||
                                (e.action == PresentAction::toggle_inspect && p.inspect);
            if (active)
                ui.painter().fill_rect(r, token_or(ui, 14, {0x02, 0xDA, 0x96, 255}), 5);
            else if (resp.hovered)
                ui.painter().fill_rect(r, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
            const Colour ink = active ? token_or(ui, 16, {0x07, 0x35, 0x2A, 255})
                                      : token_or(ui, o.compact ? 8 : 5, {0x1E, 0x1E, 0x1E, 255});
            if (o.compact) {
                paint_icon(ui.painter(), {r.x0 + 5, r.y0 + 5, r.x1 - 5, r.y1 - 5}, static_cast<Icon>(e.icon),
                           ink, ui.ppp());
                name_by_tooltip(ui, resp.id, resp, label);
            } else {
                const auto g = ui.text(label, kToolbarText);
                ui.painter().galley(g, {(r.x0 + r.x1) / 2 - g->width / 2, cy - g->height / 2}, ink);
            }
            if (const std::string_view tip = toolbar_tooltip(e); !tip.empty() && resp.hovered)
                ui.set_tooltip(resp.id, tr(tip));
            // The Options menu is drawn by the Present window; the compact pane has none.
            if (resp.clicked && e.action == PresentAction::options) {
                // Opens below the button; a second click closes it.
                const ui_support::WidgetId open = ui_support::key_id("present_options_menu");
                // The stored rect is both the open flag and the place options_menu hangs the menu
                // from. This click is handled here and is not returned as an action.
                if (ui.memory().get<Rect>(open))
                    ui.memory().remove<Rect>(open);
                else
                    ui.memory().set(open, r);
            } else if (resp.clicked) {
                action = e.action;
            }
        }
        float x = area.x0 + (o.compact ? 8.0f : 50.0f);
        const Colour text = token_or(ui, 5, {0x1E, 0x1E, 0x1E, 255});
        if (!o.compact) {
            const float tx = area.x0 + 27;
            ui.painter().fill_rect({tx - 14, cy - 14, tx + 14, cy + 14},
                                   token_or(ui, 12, {0xF5, 0xF5, 0xF5, 255}), 4);
            if (p.thumbnail && p.thumbnail->texture && p.thumbnail->width > 0 && p.thumbnail->height > 0) {
                // The longer side becomes 26, inside the tile of 28: a 260 by 130 thumbnail has k
                // = 0.1 and is drawn 13 and 6.5 to each side of the centre.
                const float k = 26 / std::max(p.thumbnail->width, p.thumbnail->height);
                const float w = p.thumbnail->width * k / 2, h = p.thumbnail->height * k / 2;
                // The handle is untyped, so whatever fills the image services must store a
                // ui_support::Texture in it, as gl_frame_image_services does.
                const auto* texture = static_cast<const ui_support::Texture*>(p.thumbnail->texture.get());
                ImGui::GetWindowDrawList()->AddImage(texture->id(), ImVec2(tx - w, cy - h),
                                                     ImVec2(tx + w, cy + h));
            }
        }
        if (const auto flows = flows_button(*p.document, p.start)) {
            // A found flow's label is shown as it is; the fallback label is text of the program
            // and goes through translation.
            const std::string label = flows->flow_found ? flows->label : std::string(tr(flows->label));
            const auto g = ui.text(label, kToolbarText);
            const Rect r{x, cy - 12, x + g->width + 30, cy + 12};
            const ui_support::Response resp =
                ui.interact(ui_support::key_id("pflows"), r, ui_support::Sense::click);
            if (resp.hovered) ui.painter().fill_rect(r, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
            ui.painter().galley(g, {r.x0 + 8, cy - g->height / 2}, text);
            paint_icon(ui.painter(), {r.x1 - 11 - 8.5f, cy - 8.5f, r.x1 - 11 + 8.5f, cy + 8.5f},
                       static_cast<Icon>(18), token_or(ui, 9, {0x75, 0x75, 0x75, 255}), ui.ppp());
            const std::string tip = flows->flow_found ? flows->tooltip : std::string(tr(flows->tooltip));
            name_by_tooltip(ui, resp.id, resp, tip);
            flows_popup(resp);
            const auto slash = ui.text("/", kToolbarText);
            ui.painter().galley(slash, {r.x1 + 8, cy - slash->height / 2},
                                token_or(ui, 6, {0x6E, 0x6E, 0x6E, 255}));
            x = r.x1 + 8 + slash->width + 14;
        }
        if (const model::Node* frame = p.document->nodes.find(p.current)) {
            const auto g = ui.text(frame->name, kToolbarText);
            ui.painter().push_clip({x, area.y0, right, area.y0 + o.bar_height});
            ui.painter().galley(g, {x, cy - g->height / 2}, text);
            ui.painter().pop_clip();
        }
        return action;
    }

    // The page's flows under their button; a chosen one starts the play over at its frame.
    void flows_popup(const ui_support::Response& button) {
        const std::vector<FlowRow> rows = flows_menu_rows(*p.document, p.start);
        const ui_support::WidgetId id = ui_support::key_id("pflows");
        dropdown_popup(
            ui, id, button, std::max(240.0f, button.rect.x1 - button.rect.x0), [&](ui_support::Ui& menu) {
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (menu_check_item(menu, ui_support::keyed_number("pflows_row", i), rows[i].checked,
                                        rows[i].name)) {
                        player_restart_at(p, rows[i].start, p.now);
                        ImGui::CloseCurrentPopup();
                    }
                    if (!rows[i].description.empty()) {
                        // The text wraps 36 short of the available width: 28 of indent on the
                        // left, 8 left free on the right.
                        const auto g =
                            menu.text(rows[i].description, 10.5f, ui_support::FontFamily::proportional,
                                      menu.available_width() - 36);
                        const Rect r = menu.allocate(menu.available_width(), g->height + 6);
                        menu.painter().galley(g, {r.x0 + 28, r.y0},
                                              token_or(menu, 6, {0x6E, 0x6E, 0x6E, 255}));
                    }
                }
            });
    }
};

// The Options menu under its button, while open; what a chosen item asks of the host.
PresentAction options_menu(PlayerState& p, ui_support::Ui& ui, double now) {
    // Without a stored button rect the menu is closed. Toolbar::run puts the rect there earlier in
    // the same frame, so the menu can appear in the very frame of the opening click.
    const ui_support::WidgetId open = ui_support::key_id("present_options_menu");
    const std::optional<Rect> button = ui.memory().get<Rect>(open);
    if (!button || !p.document) return PresentAction::none;
    const model::PrototypeSettings defaults;
    const model::PrototypeSettings* found = page_settings_of(*p.document, p.current);
    const model::PrototypeSettings& settings = found ? *found : defaults;
    const std::vector<OptionsItem> items = options_menu_items(p, settings, settings.responsive);
    constexpr float kRow = 28, kSeparator = 9, kWidth = 220;
    // The 8 is 4 of padding above and below the rows; three items and a separator make 8 + 84 + 9
    // = 101. It is summed first because the background goes under the rows.
    float height = 8;
    for (const OptionsItem& i : items)
        height += i.kind == OptionsItem::Kind::separator ? kSeparator : kRow;
    // The menu's right edge lines up with the button's, unless that would start it left of 4: a
    // button ending at 200 gives -20, so the menu runs from 4 to 224.
    const float x0 = std::max(button->x1 - kWidth, 4.0f);
    const Rect menu{x0, button->y1 + 4, x0 + kWidth, button->y1 + 4 + height};
    ui_support::Painter& painter = ui.painter();
    painter.fill_rect(menu, token_or(ui, 1, {255, 255, 255, 255}), 8);
    painter.stroke_rect(menu, token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 8, 1);
    const Colour text = token_or(ui, 5, {0x1E, 0x1E, 0x1E, 255});
    PresentAction action = PresentAction::none;
    bool chosen = false;
    float y = menu.y0 + 4;
    for (std::size_t n = 0; n < items.size(); ++n) {
        const OptionsItem& item = items[n];
        if (item.kind == OptionsItem::Kind::separator) {
            painter.line({menu.x0 + 8, y + kSeparator / 2}, {menu.x1 - 8, y + kSeparator / 2},
                         token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 1);
            y += kSeparator;
            continue;
        }
        const Rect row{menu.x0 + 4, y, menu.x1 - 4, y + kRow};
        y += kRow;
        const ui_support::Response resp =
            ui.interact(ui_support::keyed_number("present_options_item", n), row, ui_support::Sense::click);
        if (resp.hovered) painter.fill_rect(row, token_or(ui, 10, {0xF5, 0xF5, 0xF5, 255}), 5);
        if (item.checked)
            paint_icon(painter, {row.x0 + 4, row.y0 + 6, row.x0 + 20, row.y0 + 22}, Icon::Check, text,
                       ui.ppp());
        const auto g = ui.text(tr(item.label), kToolbarText);
        painter.galley(g, {row.x0 + 26, (row.y0 + row.y1) / 2 - g->height / 2}, text);
        if (!item.shortcut.empty()) {
            const auto k = ui.text(item.shortcut, kToolbarText);
            painter.galley(k, {row.x1 - 8 - k->width, (row.y0 + row.y1) / 2 - k->height / 2},
                           token_or(ui, 9, {0x75, 0x75, 0x75, 255}));
        }
        if (resp.clicked) {
            action = choose_options_item(p, item, settings, settings.responsive, now);
            chosen = true;
        }
    }
    // Every item that acts closes the menu, and so does a press anywhere else.
    const ui_support::FrameInput& in = ui.input();
    // A press on the button does not count as outside: the button toggles the menu itself on the
    // click, and closing on the press would make that click open it again.
    const bool outside = in.pressed[0] && in.pointer_x && in.pointer_y &&
                         !menu.contains({*in.pointer_x, *in.pointer_y}) &&
                         !button->contains({*in.pointer_x, *in.pointer_y});
    if (chosen || outside || ui.key_pressed("Escape")) {
        // Removing the rect is what closes the menu. Escape is consumed whichever way it closed,
        // so it is not left for other code in the same frame.
        ui.memory().remove<Rect>(open);
        ui.consume_key("Escape");
    }
    return action;
}

}  // namespace

// The picture cut to its clip in its own texture coordinates, so nothing outside the clip is drawn
// whatever clip the draw list holds.
void paint_stage_quad(ImDrawList* list, const StageQuad& q) {
    if (!q.texture || q.alpha == 0) return;
    const ScreenBox& r = q.rect;
    const ScreenBox c = intersect(q.clip, r);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    // Written as negations so that NaN sizes are turned away as well as empty ones, before the
    // divisions by w and h.
    if (!(c.x1 > c.x0) || !(c.y1 > c.y0) || !(w > 0) || !(h > 0)) return;
    const auto* texture = static_cast<const ui_support::Texture*>(q.texture.get());
    // Texture coordinates are the clip's place within the picture: a picture from 0 to 200 clipped
    // to 50 to 150 uses 0.25 to 0.75.
    list->AddImage(texture->id(), ImVec2(c.x0, c.y0), ImVec2(c.x1, c.y1),
                   ImVec2((c.x0 - r.x0) / w, (c.y0 - r.y0) / h), ImVec2((c.x1 - r.x0) / w, (c.y1 - r.y0) / h),
                   IM_COL32(255, 255, 255, q.alpha));
}

Colour token_or(const ui_support::Ui& ui, std::size_t i, Colour fallback) {
    const Colour c = ui.tokens()[i];
    // A token equal to a default-made Colour counts as unset, so a theme that holds that exact
    // value gets the fallback instead.
    return c == Colour{} ? fallback : c;
}

PlayerInput player_input_from(const ui_support::FrameInput& in, double dt) {
    PlayerInput out;
    out.primary_pressed = in.pressed[0];
    out.primary_released = in.released[0];
    out.primary_held = in.buttons[0];
    if (in.pointer_x && in.pointer_y) out.pointer = geom::Vec2{*in.pointer_x, *in.pointer_y};
    out.wheel = {in.wheel_x * kWheelLinePoints, in.wheel_y * kWheelLinePoints};
    out.dt = dt;
    const ImGuiIO& io = ImGui::GetIO();
    // A dt of 0 would divide by zero, so the velocity keeps its default then. 8 units moved in
    // 0.016 seconds is 500 a second.
    if (dt > 0 && ImGui::IsMousePosValid())
        out.pointer_velocity = {io.MouseDelta.x / dt, io.MouseDelta.y / dt};
    for (const ui_support::InputEvent& e : in.keyboard) {
        // Releases and events of other kinds are dropped, so the player sees key presses and
        // repeats.
        if (e.kind != ui_support::InputEvent::Kind::key || !e.down) continue;
        PlayerKeyEvent k;
        k.key = e.name;
        k.repeat = e.repeat;
        k.alt = e.alt;
        k.ctrl = e.ctrl;
        k.shift = e.shift;
        k.super = e.super;
        out.keys.push_back(std::move(k));
    }
    return out;
}

// The hooks through which frame images reach textures. Both convert pixels with the document's
// colour profile, and an empty conversion is reported as failure: a null handle from upload, false
// from replace.
FrameImageServices gl_frame_image_services() {
    FrameImageServices s;
    s.max_texture_side = static_cast<int>(ui_support::max_texture_side());
    s.upload = [](const std::string&, const render::Pixmap& pixels, const model::Document& doc) {
        const ColorImage image =
            color_image_from_rgba8(pixels.width, pixels.height, pixels.data, doc.color_profile);
        if (image.rgba.empty()) return std::shared_ptr<const void>();
        auto texture = std::make_shared<ui_support::Texture>();
        texture->upload(image.width, image.height, image.rgba.data());
        // The shared pointer keeps the deleter of the real type, so releasing the last untyped
        // handle still destroys the Texture.
        return std::shared_ptr<const void>(std::move(texture));
    };
    s.replace = [](const std::shared_ptr<const void>& texture, const render::Pixmap& pixels,
                   const model::Document& doc) {
        const ColorImage image =
            color_image_from_rgba8(pixels.width, pixels.height, pixels.data, doc.color_profile);
        if (image.rgba.empty() || !texture) return false;
        // The texture is ours: made by `upload` above.
        auto* t = const_cast<ui_support::Texture*>(static_cast<const ui_support::Texture*>(texture.get()));
        t->upload(image.width, image.height, image.rgba.data());
        return true;
    };
    return s;
}

PresentAction present_view(PlayerState& p, ui_support::Ui& ui, Rect area, double now, const PresentOptions& o,
                           const PresentServices& services) {
    // Set before anything else: present_layout and the flows popup read the time from p.now and
    // not from an argument.
    p.now = now;
    ui_support::Painter& painter = ui.painter();
    const Rect bar{area.x0, area.y0, area.x1, area.y0 + o.bar_height};
    const Rect content{area.x0, bar.y1, area.x1, area.y1};
    model::Color background{30.0f / 255, 30.0f / 255, 30.0f / 255, 1};
    if (p.document)
        if (const model::PrototypeSettings* s = page_settings_of(*p.document, p.current))
            background = s->background;
    painter.fill_rect(content, colour_of(background), o.corner_radius);
    painter.fill_rect(bar, token_or(ui, 1, {255, 255, 255, 255}), o.corner_radius);
    if (o.compact)
        painter.line({bar.x0, bar.y1 - 0.5f}, {bar.x1, bar.y1 - 0.5f},
                     token_or(ui, 3, {0xE6, 0xE6, 0xE6, 255}), 1);

    if (!o.compact) refresh_present_thumbnail(p, services.images, 38 * ui.ppp());
    PresentAction action = PresentAction::none;
    if (p.document) action = Toolbar{p, ui, area, o}.run();
    // The restart is done here, yet action keeps its value, so the host can hear of it too.
    if (action == PresentAction::restart) player_restart_at(p, p.start, now);
    // With its frame gone the window asks to be closed, whatever the toolbar returned; the compact
    // pane stays and shows a hint.
    if (!p.document || !p.document->nodes.contains(p.current)) {
        if (!o.compact) return PresentAction::close;
        const auto g = ui.text(tr("Select a frame to preview it"), 12);
        painter.galley(
            g, {(content.x0 + content.x1) / 2 - g->width / 2, (content.y0 + content.y1) / 2 - g->height / 2},
            {0xAA, 0xAA, 0xAA, 255});
        return action;
    }

    bool repaint = advance_scroll_animation(p, now);
    // The call stands left of the || because a repaint already due would otherwise skip it and
    // hold the fling still for that frame.
    repaint = advance_fling(p, now) || repaint;
    // An open Options menu keeps the pointer from the prototype beneath it: the area is not even asked,
    // since the first item under the pointer takes the hover and the menu's items come later.
    const bool menu_open =
        (!o.compact && ui.memory().get<Rect>(ui_support::key_id("present_options_menu"))) ||
        ImGui::IsPopupOpen(static_cast<const char*>(nullptr), ImGuiPopupFlags_AnyPopupId);
    const ui_support::Response area_response = menu_open
                                                   ? ui_support::Response{}
                                                   : ui.interact(ui_support::key_id("present_area"), content,
                                                                 ui_support::Sense::click_and_drag, false);
    const ui_support::FrameInput& in = ui.input();
    const bool over = in.pointer_x && in.pointer_y && content.contains({*in.pointer_x, *in.pointer_y});
    // The bare position counts too, so the prototype stays hovered even when another widget has
    // taken the area's hover, as long as no menu is open.
    const bool hovered = (area_response.hovered || over) && !menu_open;

    // Fitting leaves the bottom chrome its room; the other modes scroll beneath it.
    Rect fit_box = content;
    // The layout keeps o.margin free by itself, so just the difference is cut off: chrome of 60
    // with a margin of 20 takes 40 here. At least 1 of height remains.
    if (p.scale_mode == ScaleMode::fit && o.bottom_chrome > o.margin)
        fit_box.y1 = std::max(fit_box.y0 + 1, fit_box.y1 - (o.bottom_chrome - o.margin));
    // present_layout may replace the box it is given with the device's screen, so each of the two
    // calls gets its own copy of fit_box.
    ScreenBox first = screen_of(fit_box);
    if (const std::optional<PresentLayout> layout = present_layout(p, first, o.margin, o.compact)) {
        // The input is mapped with a layout of the state before the step. When keys are enabled,
        // the compact pane takes them while hovered, and the window takes them wherever the
        // pointer is.
        const PlayerStepResult step =
            player_frame_update(p, player_input_from(in, ImGui::GetIO().DeltaTime), *layout, hovered,
                                o.keys_enabled && (hovered || !o.compact), o.compact, now);
        for (const std::string& key : step.consumed_keys)
            ui.consume_key(key);
        if (step.cursor == PlayerCursor::hand) ui.set_cursor(ui_support::CursorKind::pointing_hand);
        if (step.cursor == PlayerCursor::grabbing) ui.set_cursor(ui_support::CursorKind::grabbing);
    }
    ScreenBox second = screen_of(fit_box);
    const std::optional<PresentLayout> layout = present_layout(p, second, o.margin, o.compact);
    if (!layout) return action;

    // A zoomed or panned screen can reach past the content, under the toolbar, so the viewport is
    // cut to the content before it serves as a clip.
    const ScreenBox visible = intersect(layout->viewport, screen_of(content));
    p.last_view = PlayerView{layout->frame_origin,
                             layout->frame_screen_x,
                             layout->frame_screen_y,
                             layout->scale,
                             p.current,
                             visible};
    ImDrawList* list = ImGui::GetWindowDrawList();
    painter.push_clip(rect_of(screen_of(content)));
    for (const DeviceShape& shape : device_body_shapes(*layout)) {
        const Rect r = rect_of(shape.rect);
        if (shape.outline)
            painter.stroke_rect({r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f}, colour_of(shape.colour),
                                shape.radii[0], 1);
        else
            painter.fill_rect(r, colour_of(shape.colour), shape.radii[0]);
    }
    // The frame can be smaller than the device's screen, and this fills what it leaves open;
    // without a device the content fill shows.
    if (layout->device) painter.fill_rect(rect_of(layout->screen_rect), colour_of(background), 0);
    painter.pop_clip();

    // Pixels per page unit: 2 pixels per point at a scale of 0.5 gives 1, so images are asked for
    // at the size they are shown.
    const double raster = ui.ppp() * layout->scale;
    const std::optional<FrameImage> current =
        player_frame_image(p, services.images, *layout->document, p.current, raster, now);
    StageQuads quads = stage_frame(p, *layout, current, now, repaint);
    if (auto tween = stage_smart_animate(p, *layout, raster, now, services.images))
        quads = StageQuads(*tween);
    for (const StageQuad& q : quads)
        paint_stage_quad(list, StageQuad{q.texture, q.rect, q.alpha, intersect(q.clip, visible)});
    const auto overlay_picture = [&](NodeId frame) {
        return player_frame_image(p, services.images, *layout->document, frame, raster, now);
    };
    // Within an item the fill goes down before the quad, so it lies behind that picture and over
    // the ones already drawn.
    for (const StageItem& item : stage_overlays(p, *layout, now, overlay_picture, repaint)) {
        if (item.fill) {
            painter.push_clip(rect_of(visible));
            painter.fill_rect(rect_of(item.fill->rect), colour_of(item.fill->colour), 0);
            painter.pop_clip();
        }
        if (item.quad)
            paint_stage_quad(list, StageQuad{item.quad->texture, item.quad->rect, item.quad->alpha,
                                             intersect(item.quad->clip, visible)});
    }
    const std::vector<HotspotHint> hints = stage_hotspot_hints(p, *layout, now);
    if (!hints.empty()) {
        // The hints are worked out for the time now, so another frame is asked for while there are
        // some to show.
        repaint = true;
        painter.push_clip(rect_of(visible));
        for (const HotspotHint& h : hints) {
            const Rect r = rect_of(h.rect);
            Colour fill = kHintGreen, stroke = kHintGreen;
            fill.a = static_cast<std::uint8_t>(std::clamp(h.fill_alpha * 255.0f, 0.0f, 255.0f));
            stroke.a = static_cast<std::uint8_t>(std::clamp(h.stroke_alpha * 255.0f, 0.0f, 255.0f));
            painter.fill_rect(r, fill, 4);
            painter.stroke_rect({r.x0 - 0.75f, r.y0 - 0.75f, r.x1 + 0.75f, r.y1 + 0.75f}, stroke, 4, 1.5f);
        }
        painter.pop_clip();
    }
    if (!o.compact && p.inspect) {
        // The top screen: the last overlay, else the current frame.
        PageToScreen map = layout->frame_mapping();
        NodeId top = p.current;
        ScreenBox top_rect = layout->viewport;
        if (!layout->overlays.empty()) {
            // Hit test and outline have to use the mapping of the same screen: an overlay has its
            // own origin and place, though it shares the scale.
            map = layout->overlays.back().mapping();
            top = layout->overlays.back().node;
            top_rect = layout->overlays.back().screen_rect;
        }
        // The layer under the pointer becomes the inspected one; off every layer the last one stays.
        if (over && top_rect.contains(*in.pointer_x, *in.pointer_y))
            if (auto hit = layer_under_point(*layout->document, top, map, *in.pointer_x, *in.pointer_y))
                p.inspected = hit;
        // An inspected layer from another screen, say the frame beneath an overlay, stays
        // remembered but gets no outline until its own screen is on top.
        const auto bounds = p.inspected && model::is_same_or_ancestor(*layout->document, top, *p.inspected)
                                ? model::node_page_bounds(*layout->document, *p.inspected)
                                : std::nullopt;
        if (bounds) {
            const Rect r = rect_of(map_to_screen(*bounds, map));
            painter.push_clip(rect_of(intersect(top_rect, visible)));
            painter.stroke_rect({r.x0 - 0.75f, r.y0 - 0.75f, r.x1 + 0.75f, r.y1 + 0.75f}, kHintGreen, 0,
                                1.5f);
            painter.pop_clip();
        }
    }
    // Painted after the pictures, hints and outline, which would otherwise cover the rounded
    // corners. A radius of 0 leaves out the island as well.
    const ScreenMask mask = device_screen_mask(*layout);
    if (mask.radius > 0) {
        painter.push_clip(rect_of(screen_of(content)));
        paint_screen_mask(painter, layout->screen_rect, mask.radius);
        if (mask.island) painter.fill_rect(rect_of(mask.island->rect), {0, 0, 0, 255}, mask.island->radii[0]);
        painter.pop_clip();
    }
    // One frame can make two requests, 0 for motion under way and then a wait from the stage, so
    // the callback must cope with both. Without a callback none is made.
    if (services.repaint_after) {
        if (repaint) services.repaint_after(0);
        if (const auto wait = stage_repaint_after(p, *layout, now)) services.repaint_after(*wait);
    }
    // The menu comes last to lie over what is painted above. A toolbar action from the same frame
    // wins over the menu's, though the chosen item has been run by then.
    if (!o.compact)
        if (const PresentAction chosen = options_menu(p, ui, now);
            chosen != PresentAction::none && action == PresentAction::none)
            action = chosen;
    return action;
}

}  // namespace brendosta::ui
