/*
 * Draws the plug-in windows afresh on each frame from AppState. A body lays out its widgets and
 * hands back an action or event, and the show functions pass that to an act function once the
 * window has finished drawing, so plug-in state is not changed under a body that is still reading
 * it. The exceptions are small edits such as the chosen tab, the server text and the search query,
 * which go straight into app.plugins. While a body draws, its width is held in a shared variable
 * that the layout helpers read. The outer rect of form and panel windows is kept in the Ui's
 * memory, where the next frame and outside callers find it.
 */
#include "ui/panels/plugins/plugins_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "engine/cmd/plugin/directory.h"
#include "model/colour.h"
#include "ui-support/draw_list_painter.h"
#include "ui/a11y/access_tree.h"
#include "ui/widgets/anchored_popup.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr float kPluginsWidth = 400;
constexpr float kPromptWidth = 340;
constexpr float kFormWidth = 320;
constexpr float kFieldWidth = 220;
// Narrower than the Plugins window, so the text of a row wraps before it reaches the button at the
// right edge.
constexpr float kListingWidth = 300;

// The width of the window body being drawn: a dialog body is narrower than the layer it is drawn on.
float g_body_width = 0;
// Zero means no window body is drawing, and the layer's own width is used. Inside a body the
// smaller of the two wins, so a row never runs past the available width.
float body_width(Ui& ui) {
    return g_body_width > 0 ? std::min(ui.available_width(), g_body_width) : ui.available_width();
}
// Sets the body width while a window's body draws.
struct BodyWidth {
    // Keeping the earlier value lets bodies nest: the destructor puts back the outer body's width,
    // or 0 after the outermost. It must be a named local, because a temporary would restore the
    // width before the body draws.
    float previous;
    explicit BodyWidth(float w) : previous(std::exchange(g_body_width, w)) {}
    ~BodyWidth() { g_body_width = previous; }
};

// Token 5 is also the label colour of the selected tab, and token 6 below that of an unselected
// one.
Colour text_primary(Ui& ui) {
    return ui.tokens()[5];
}
Colour text_weak(Ui& ui) {
    return ui.tokens()[6];
}

// Leaves a gap by allocating an empty strip as wide as the body, which moves the layout cursor
// down by h.
void space(Ui& ui, float h) {
    (void)ui.allocate(body_width(ui), h);
}

// A line of text that wraps at the available width.
void wrapped(Ui& ui, std::string_view text, float size, Colour c,
             FontFamily family = FontFamily::proportional, float width = 0) {
    // A width of 0 stands for the whole body. The text is laid out before its space is allocated,
    // because the height depends on where the lines break.
    const float w = width > 0 ? width : body_width(ui);
    const auto g = ui.text(text, size, family, w);
    const Rect r = ui.allocate(w, g->height);
    ui.painter().galley(g, {r.x0, r.y0}, c);
}

// A button the access tree names by its label, reporting a disabled one.
Response button(Ui& ui, WidgetId id, Rect r, std::string_view label, bool primary, bool enabled) {
    // The access node is built from the same response as the painted button, so both refer to one
    // widget.
    const Response resp = text_button_at(ui, id, r, label, primary, enabled);
    a11y_button(ui, resp, label);
    if (!enabled) a11y_disabled(ui, resp);
    return resp;
}

// Buttons from the right edge of `row`, right to left; answers which was pressed.
struct RowButton {
    // Only a view, so the text behind it must live until buttons_from_right returns.
    std::string_view label;
    bool primary = false;
    bool enabled = true;
};
// The answer is an index into `list`, not a position on screen. With {Cancel, Run}, Run ends at
// the row's right edge and Cancel stands 8 points to its left, so the list reads left to right and
// 0 means Cancel. Without a click the result is empty.
std::optional<std::size_t> buttons_from_right(Ui& ui, WidgetId id, Rect row,
                                              std::span<const RowButton> list) {
    std::optional<std::size_t> pressed;
    float x = row.x1;
    const float cy = (row.y0 + row.y1) / 2;
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping, and an
    // empty list draws nothing.
    for (std::size_t i = list.size(); i-- > 0;) {
        const float w = text_button_width(ui, list[i].label);
        const Rect r{x - w, cy - kControlHeight / 2, x, cy + kControlHeight / 2};
        // The button's index is mixed with the row's id, so rows shown together need different ids
        // or their buttons would share one.
        if (button(ui, ui_support::keyed_number("btn", i) ^ id, r, list[i].label, list[i].primary,
                   list[i].enabled)
                .clicked)
            pressed = i;
        x = r.x0 - 8;
    }
    return pressed;
}

// ---- Plugins window

void tab_header(Ui& ui, PluginsTab& tab) {
    const auto& t = ui.tokens();
    // The order must match the values of PluginsTab, because the index is both compared with the
    // tab and cast back to it.
    const std::array<std::string_view, 2> labels = {plugin_directory_tab_label(false),
                                                    plugin_directory_tab_label(true)};
    const Rect r = ui.allocate(std::min(body_width(ui), 200.0f), kControlHeight);
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    // Two equal halves: a header 200 points wide gives segments from 0 to 100 and from 100 to 200.
    const float seg = r.width() / 2;
    for (std::size_t i = 0; i < 2; ++i) {
        const Rect s{r.x0 + seg * static_cast<float>(i), r.y0, r.x0 + seg * static_cast<float>(i + 1), r.y1};
        const Response resp = ui.interact(ui_support::keyed_number("plugins_tab", i), s, Sense::click);
        const bool on = static_cast<std::size_t>(tab) == i;
        // Only the painted segment is inset by 2 points. The click area is the full half, so there
        // is no dead strip between the tabs.
        const Rect inner{s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2};
        paint_segment(ui, inner, on, resp.hovered);
        const auto g = ui.text(labels[i], kUiFontSize, on ? FontFamily::semibold : FontFamily::proportional);
        ui.painter().galley(g, {(s.x0 + s.x1 - g->width) / 2, (s.y0 + s.y1 - g->height) / 2},
                            on ? t[5] : t[6]);
        a11y_tab(ui, resp, labels[i], on);
        if (resp.clicked) tab = static_cast<PluginsTab>(i);
    }
}

// A plug-in without a name is shown by its id. The row is as tall as its two text blocks but at
// least one control high, and Remove is centred in that height.
void installed_plugin_row(Ui& ui, const plugin::InstalledPlugin& p, PluginsAction& action) {
    const auto name =
        ui.text(p.manifest.name.empty() ? p.manifest.id : p.manifest.name, 12, FontFamily::semibold);
    const auto details =
        ui.text(installed_plugin_details(p), kUiFontSize, FontFamily::proportional, kListingWidth);
    const float h = std::max(name->height + 2 + details->height, kControlHeight);
    const Rect row = ui.allocate(body_width(ui), h);
    ui.painter().galley(name, {row.x0, row.y0}, text_primary(ui));
    ui.painter().galley(details, {row.x0, row.y0 + name->height + 2}, text_weak(ui));
    const std::array<RowButton, 1> remove = {RowButton{tr("Remove"), false, true}};
    // The id comes from the plug-in and not from its row number, so the button keeps its identity
    // when rows above it disappear.
    if (buttons_from_right(ui, ui_support::keyed_pair("plugin_remove", p.manifest.id), row, remove))
        action = PluginsRemove{p.manifest.id};
}

// The directory entry's text block, exactly 300 wide: name, meta line, description.
float plugin_listing_text(Ui& ui, const engine::PluginEntry& e, float x, float y, bool draw) {
    // Runs in two passes: with `draw` false it only measures, and x and y have no effect. Both
    // passes share this layout code, so the space a row reserves matches what is later painted in
    // it.
    const auto name = ui.text(e.name.empty() ? e.id : e.name, 12, FontFamily::semibold, kListingWidth);
    const auto meta = ui.text(plugin_listing_meta(e), kUiFontSize, FontFamily::proportional, kListingWidth);
    float h = name->height + 2 + meta->height;
    ui_support::SharedGalley description;
    if (!e.description.empty()) {
        description = ui.text(e.description, kUiFontSize, FontFamily::proportional, kListingWidth);
        // The gaps are 2 points below the name and 4 below the meta line, which together are the 6
        // used when the description is painted. With heights of 16, 14 and 28, the description
        // starts at 16 + 6 + 14 = 36 and the block is 64 high.
        h += 4 + description->height;
    }
    if (draw) {
        ui.painter().galley(name, {x, y}, text_primary(ui));
        ui.painter().galley(meta, {x, y + name->height + 2}, text_weak(ui));
        if (description)
            ui.painter().galley(description, {x, y + name->height + 6 + meta->height}, text_primary(ui));
    }
    return h;
}

void directory_row(Ui& ui, AppState& app, const engine::PluginEntry& e, bool installing,
                   PluginsAction& action) {
    // Measured first, because the row must be allocated before its position is known and the text
    // can be drawn.
    const float h = std::max(plugin_listing_text(ui, e, 0, 0, false), kControlHeight);
    const Rect row = ui.allocate(body_width(ui), h);
    plugin_listing_text(ui, e, row.x0, row.y0, true);
    // The button's kind depends on the entry and the installed plug-ins together, and both its
    // label and the action it reports follow from that kind.
    const DirectoryButton b = directory_entry_button(e, app.session.plugins);
    // Each kind except remove is drawn as primary. One pending install disables the button of
    // every row, not just that of the entry being installed.
    const std::array<RowButton, 1> list = {
        RowButton{tr(directory_button_label(b)), b != DirectoryButton::remove, !installing}};
    // The button sits level with the name.
    const Rect top{row.x0, row.y0, row.x1, row.y0 + kControlHeight};
    if (buttons_from_right(ui, ui_support::keyed_pair("plugin_entry", e.id), top, list))
        action = directory_button_action(b, e.id);
}

// One button serves as Browse or as Cancel, depending on whether a list request is pending. A
// browse can start from the button or from committing the field with Enter.
void plugin_server_row(Ui& ui, AppState& app, bool fetching, PluginsAction& action) {
    const Rect row = ui.allocate(body_width(ui), kControlHeight);
    const Rect field{row.x0, row.y0, row.x0 + 310, row.y1};
    const WidgetId field_id = key_id("plugin_directory_server");
    const std::string shown = plugin_server_field_text(app);
    // Tells a commit made with Enter from any other commit: both store the text, but only Enter
    // also starts a browse.
    const bool enter = ui.any_key_pressed("Enter");
    const auto committed = inline_text_field(ui, field_id, shown, field,
                                             tr("Server address (ws://host:47900/)"), tr("Server address"));
    bool browse = false;
    if (committed) {
        // Stored before the browse is built, since the address is then read from app and not from
        // `committed`.
        app.plugins.server_text = *committed;
        browse = enter;
    }
    const Rect b{field.x1 + 8, row.y0, row.x1, row.y1};
    const std::string_view label = fetching ? tr("Cancel") : tr("Browse");
    const float w = text_button_width(ui, label);
    // The button takes its natural width, cut off at the row's end. In a row of 400 points, 400 -
    // 310 - 8 leaves it at most 82.
    const Rect br{b.x0, b.y0, std::min(b.x1, b.x0 + w), b.y1};
    const bool pressed = button(ui, key_id("plugin_directory_browse"), br, label, !fetching, true).clicked;
    // Returning here means that Enter in the field during a fetch saves the text but does not
    // start a second request.
    if (fetching) {
        if (pressed) action = PluginsCancelBrowse{};
        return;
    }
    if (pressed || browse) {
        // browse_action may answer with nothing, and then `action` is left as it was.
        PluginsAction a = browse_action(plugin_server_field_text(app));
        if (!std::holds_alternative<std::monostate>(a)) action = std::move(a);
    }
}

void browse_tab(Ui& ui, AppState& app, PluginsAction& action) {
    // The states are tried in order: fetching, no listing yet, no entries to show, then the rows.
    // Because fetching comes first, an older listing stays hidden until the request ends.
    const bool fetching = plugin_request_pending(app, kDirectoryList);
    plugin_server_row(ui, app, fetching, action);
    space(ui, 12);
    if (fetching) {
        space(ui, 8);
        wrapped(ui, tr("Fetching from the server\u2026"), kUiFontSize, text_weak(ui));
        return;
    }
    if (!app.plugins.listing) {
        wrapped(ui,
                tr("Enter the address of a brendosta-server and press Browse to see the plugins it offers."),
                kUiFontSize, text_weak(ui));
        return;
    }
    (void)search_box(ui, key_id("plugin_directory_query"), app.plugins.query, kPluginsWidth,
                     tr("Search plugins"));
    space(ui, 10);
    // Rows are reached through the elements of `shown`, so the listing must stay unchanged until
    // the loop below is done. The rows keep to this by only reporting an action.
    const PluginDirectoryListing& listing = *app.plugins.listing;
    const auto shown = filter_directory_entries(listing.entries, app.plugins.query);
    // Reached both when the server offers nothing and when the query leaves nothing over.
    if (shown.empty()) {
        wrapped(ui, tr_format("No plugins on {server}.", {{"server", listing.server}}), kUiFontSize,
                text_weak(ui));
        return;
    }
    const bool installing = plugin_request_pending(app, kDirectoryInstall);
    // The rows scroll in at most 360 points.
    float total = 0;
    // Must agree with directory_row's height and the gap in the drawing loop, or the child window
    // would be too short or too tall. Three rows of 40 need 40 + 50 + 50 = 140 points and get
    // exactly that, while ten need 490 and scroll within 360.
    for (std::size_t i = 0; i < shown.size(); ++i)
        total += (i > 0 ? 10 : 0) + std::max(plugin_listing_text(ui, *shown[i], 0, 0, false), kControlHeight);
    const float width = body_width(ui);
    const float height = std::min(total, 360.0f);
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("plugin_directory_rows"))),
                      ImVec2(width, height), false, ImGuiWindowFlags_NoBackground);
    // The child window's position stays put while its content scrolls, so this clip keeps partly
    // scrolled rows from painting over the search box above or past the lower edge.
    const ImVec2 origin = ImGui::GetWindowPos();
    ui.painter().push_clip({origin.x, origin.y, origin.x + width, origin.y + height});
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) space(ui, 10);
        directory_row(ui, app, *shown[i], installing, action);
    }
    ui.painter().pop_clip();
    // ImGui requires this call whatever BeginChild returned, which is why that result is not
    // tested.
    ImGui::EndChild();
}

}  // namespace

PluginsAction plugins_window_body(Ui& ui, AppState& app) {
    // Starts empty and holds one action at most. If several widgets report in one frame, the one
    // drawn last wins.
    PluginsAction action;
    // The header may change the tab, so it runs before the branch below and a click shows the new
    // tab's content in the same frame.
    tab_header(ui, app.plugins.tab);
    space(ui, 12);
    if (app.plugins.tab == PluginsTab::installed) {
        if (app.session.plugins.empty()) {
            wrapped(ui, tr("No plugins yet. Import a development plugin from its brendosta-plugin.json."),
                    kUiFontSize, text_weak(ui));
        } else {
            for (std::size_t i = 0; i < app.session.plugins.size(); ++i) {
                if (i > 0) space(ui, 8);
                installed_plugin_row(ui, app.session.plugins[i], action);
            }
        }
        space(ui, 12);
        const std::string_view label = tr("Import plugin from manifest\u2026");
        const Rect r = ui.allocate(text_button_width(ui, label), kControlHeight);
        if (button(ui, key_id("plugin_import_manifest"), r, label, false, true).clicked)
            action = PluginsImportManifest{};
    } else {
        browse_tab(ui, app, action);
    }
    return action;
}

InstallPromptOutcome install_confirm_body(Ui& ui, const engine::PluginEntry& entry, std::string_view server,
                                          bool installing, bool is_update) {
    InstallPromptOutcome out;
    // The separating space is added only with a version: "Foo" and "1.2" give "Foo 1.2", while an
    // empty version gives plain "Foo".
    const std::string title = entry.version.empty() ? entry.name : entry.name + " " + entry.version;
    wrapped(ui, title, 13, text_primary(ui), FontFamily::semibold);
    space(ui, 2);
    wrapped(ui, tr_format("From {server}", {{"server", std::string(server)}}), kUiFontSize, text_weak(ui));
    space(ui, 10);
    wrapped(ui, tr("It asks permission to:"), kUiFontSize, text_primary(ui), FontFamily::semibold);
    space(ui, 4);
    for (const std::string& line : install_permission_lines(entry)) {
        wrapped(ui, "\u2022  " + line, kUiFontSize, text_primary(ui));
        space(ui, 2);
    }
    space(ui, 8);
    wrapped(ui,
            tr("Plugins run in Pelto's sandbox, without files, network or clock. Install only plugins you "
               "trust."),
            kUiFontSize, text_weak(ui));
    space(ui, 4);
    wrapped(ui, install_sha_line(entry.sha256), kUiFontSize, text_weak(ui));
    space(ui, 12);
    const Rect row = ui.allocate(body_width(ui), kControlHeight);
    const WidgetId id = key_id("plugin_install_buttons");
    // During the install only Cancel is offered, so the same prompt cannot confirm twice.
    if (installing) {
        const auto g = ui.text(tr("Installing\u2026"), kUiFontSize);
        const float cancel_w = text_button_width(ui, tr("Cancel"));
        // Places the text where a second button would end: 8 points left of Cancel, whose width is
        // worked out the same way as in buttons_from_right.
        ui.painter().galley(g, {row.x1 - cancel_w - 8 - g->width, (row.y0 + row.y1 - g->height) / 2},
                            text_weak(ui));
        const std::array<RowButton, 1> list = {RowButton{tr("Cancel"), false, true}};
        if (buttons_from_right(ui, id, row, list)) out.cancel = true;
        return out;
    }
    // Cancel is first here and in the installing row above, and both rows use one id, so the
    // button keeps its widget id when the prompt changes state. The test below relies on this
    // order: 0 cancels, 1 installs.
    const std::array<RowButton, 2> list = {RowButton{tr("Cancel"), false, true},
                                           RowButton{is_update ? tr("Update") : tr("Install"), true, true}};
    if (auto pressed = buttons_from_right(ui, id, row, list))
        (*pressed == 0 ? out.cancel : out.install) = true;
    return out;
}

// ---- Controls

namespace {

// Empty unless an option was picked in this frame. A value that is not a string leaves the field
// blank instead of failing.
std::optional<json::Json> select_control(Ui& ui, WidgetId id, const plugin::Param& p,
                                         const json::Json& value) {
    const std::string shown = value.is_string() ? value.get<std::string>() : std::string();
    const Response field = dropdown_field(ui, id, shown, kFieldWidth);
    a11y_button(ui, field, plugin_control_label(p));
    std::optional<json::Json> chosen;
    anchored_popup(ui, id, field.rect, dropdown_popup_width(kFieldWidth), field.clicked, false, [&] {
        for (std::size_t i = 0; i < p.options.size(); ++i)
            if (menu_item(ui, ui_support::keyed_number("plugin_option", i) ^ id, p.options[i])) {
                // The choice leaves the popup through the captured variable, while the return
                // value only tells the popup whether something was picked.
                chosen = json::Json(p.options[i]);
                return true;
            }
        return false;
    });
    return chosen;
}

// `text` is set only when the hex field was committed in this frame, so an empty optional means no
// edit, not an empty colour.
struct ColourControl {
    bool swatch_clicked = false;
    std::optional<std::string> text;
};
ColourControl plugin_color_control(Ui& ui, WidgetId id, const plugin::Param& p, const json::Json& value) {
    ColourControl out;
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    // Text that does not parse as a colour gives an opaque black swatch, while the field still
    // shows the text as it is.
    const model::Color c = model::hex_to_color(text).value_or(model::Color{0, 0, 0, 1});
    const Rect row = ui.allocate(kFieldWidth, kControlHeight);
    const Rect swatch{row.x0, row.y0, row.x0 + 24, row.y1};
    const Response s = ui.interact(child_id(id, "swatch"), swatch, Sense::click);
    // Clamping comes before scaling, so a component outside 0 to 1 cannot wrap in the byte: 1.2
    // becomes 255, and 0.5 becomes 127.5, rounded to 128.
    const auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    const Colour fill{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    ui.painter().fill_rect(swatch, fill, kFieldRadius);
    ui.painter().stroke_rect(swatch, ui.tokens()[4], kFieldRadius, 1);
    a11y_colour_well(ui, s, plugin_control_label(p), text);
    out.swatch_clicked = s.clicked;
    // 220 - 188 puts the field 32 points in: 24 for the swatch and 8 for the gap.
    const Rect field{row.x1 - 188, row.y0, row.x1, row.y1};
    out.text = inline_text_field(ui, child_id(id, "hex"), text, field, "#000000", plugin_control_label(p));
    return out;
}

}  // namespace

PluginControlEvent plugin_controls_grid(Ui& ui, std::string_view salt,
                                        std::span<const plugin::Param> controls, const PluginValues& values) {
    // One event per grid and frame: a later control that reports replaces the event of an earlier
    // one.
    PluginControlEvent event;
    const WidgetId grid = ui_support::keyed_pair("plugin_controls", salt);
    // Edited values pass through here. No value means no edit, and a value that cannot be coerced
    // to the parameter is dropped, leaving `event` as it was.
    auto change = [&](const plugin::Param& p, std::optional<json::Json> v) {
        if (!v) return;
        if (auto coerced = coerce_control_value(p, *v))
            event = PluginControlChange{p.name, std::move(*coerced)};
    };
    // Each group is a list of indices into `controls` and must not be empty, since its first index
    // decides the kind. Only the button kind draws the rest of its group.
    const auto groups = plugin_control_row_groups(controls);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) space(ui, 8);
        const plugin::Param& p = controls[groups[g].front()];
        // Built from the name and the salt, not from the position, so a control keeps its id when
        // others come or go. Names must therefore differ within a grid, and salts between grids.
        const WidgetId id = child_id(ui_support::keyed_pair("plugin_control", p.name), salt) ^ grid;
        const json::Json value = plugin_control_value(p, values);
        if (plugin_control_has_label_line(p.type)) {
            wrapped(ui, plugin_control_label(p), kUiFontSize, text_weak(ui), FontFamily::proportional,
                    kFieldWidth);
            space(ui, 4);
        }
        using K = plugin::ParamKind;
        switch (p.type) {
            case K::text: {
                const Rect r = ui.allocate(kFieldWidth, kControlHeight);
                if (auto t = inline_text_field(ui, id, value.is_string() ? value.get<std::string>() : "", r,
                                               "", plugin_control_label(p)))
                    change(p, json::Json(*t));
                break;
            }
            case K::number: {
                NumberFieldArgs args;
                // Without a number in the value, the mixed form of the field is drawn and the 0 is
                // only a filler.
                args.has_value = value.is_number();
                args.value = value.is_number() ? value.get<double>() : 0;
                args.width = kFieldWidth;
                const NumberFieldOutput out =
                    value.is_number() ? number_field(ui, id, args) : number_field_mixed(ui, id, args);
                // The steps of a drag are held back until it finishes, so dragging from 3 to 7
                // reports one change. A typed number is reported at once. Infinity and NaN are
                // dropped, as JSON has no form for them.
                if (const auto* set = std::get_if<FieldSet>(&out.change);
                    set && std::isfinite(set->value) && (!set->from_drag || set->drag_finished))
                    change(p, json::json_f64(set->value));
                break;
            }
            case K::boolean: {
                // A value that is not a boolean counts as off, so the first click reports true.
                const bool on = value.is_boolean() && value.get<bool>();
                if (checkbox_row(ui, id, on, plugin_control_label(p), kFieldWidth))
                    change(p, json::Json(!on));
                break;
            }
            case K::select:
                change(p, select_control(ui, id, p, value));
                break;
            case K::color: {
                const ColourControl c = plugin_color_control(ui, id, p, value);
                // Handled before the text, so a hex value committed in the same frame replaces the
                // colour request, provided it can be coerced.
                if (c.swatch_clicked) event = PluginColorRequest{p.name};
                if (c.text) change(p, json::Json(*c.text));
                break;
            }
            case K::list: {
                // The clicked option goes through list_control_choice along with the current
                // value, and it becomes a change only if that call returns something.
                std::optional<json::Json> chosen;
                for (std::size_t i = 0; i < p.options.size(); ++i) {
                    const bool selected =
                        value.is_string() && value.get_ref<const std::string&>() == p.options[i];
                    if (radio_row(ui, ui_support::keyed_number("plugin_list", i) ^ id, selected,
                                  p.options[i]))
                        if (auto v = list_control_choice(value, p.options[i])) chosen = std::move(v);
                }
                change(p, std::move(chosen));
                break;
            }
            case K::button: {
                const Rect row = ui.allocate(body_width(ui), kControlHeight);
                float x = row.x0;
                // The group's buttons share one row from left to right with gaps of 8 points, and
                // only the first is primary. Each has its id from its own name, not from the
                // group's first control.
                for (std::size_t k = 0; k < groups[g].size(); ++k) {
                    const plugin::Param& b = controls[groups[g][k]];
                    const std::string_view label = plugin_control_label(b);
                    const float w = text_button_width(ui, label);
                    const WidgetId bid =
                        child_id(ui_support::keyed_pair("plugin_control", b.name), salt) ^ grid;
                    // A press carries null as its value and sets the event directly, bypassing the
                    // coercion that edited values go through.
                    if (button(ui, bid, {x, row.y0, x + w, row.y1}, label, k == 0, true).clicked)
                        event = PluginControlChange{b.name, json::Json(nullptr)};
                    x += w + 8;
                }
                break;
            }
            // Plain text over the full body width, and the one kind that never reports an event.
            case K::note:
                wrapped(ui, plugin_control_label(p), kUiFontSize, text_primary(ui));
                break;
        }
    }
    return event;
}

// ---- The windows

namespace {

// A single fixed id is enough because app.plugins holds one form at a time. Panels can be open
// side by side, so theirs include the plug-in.
WidgetId form_window_id() {
    return key_id("plugin_form");
}
WidgetId panel_window_id(std::string_view plugin) {
    return ui_support::keyed_pair("plugin_panel", plugin);
}
// The writer of the rect and its readers must all build the key here, or a stored rect would not
// be found.
WidgetId window_rect_key(WidgetId window) {
    return child_id(window, "rect");
}

// A plug-in window of the dialog form at `at`, remembering where it was drawn.
bool plugin_window(Ui& ui, WidgetId id, std::string_view title, ui_support::Point at, float width,
                   const std::function<void(Ui&, float)>& body) {
    // Stays 0 if the body is not run. Otherwise it is the distance the layout cursor moved while
    // the body drew.
    float height = 0;
    const bool open = styled_window(ui, id, title, at, width, [&](Ui& u, float w) {
        const float y0 = u.layout_cursor().y;
        body(u, w);
        height = u.layout_cursor().y - y0;
    });
    // Turns the body's size into the outer size: a margin on both sides, plus the title's height.
    // The stored rect is what show_plugin_panels sizes its host window from on the next frame.
    ui.memory().set<Rect>(window_rect_key(id), Rect{at.x, at.y, at.x + width + 2 * kDialogMargin,
                                                    at.y + height + kDialogTitleHeight + 2 * kDialogMargin});
    return open;
}

void show_install_prompt(AppState& app, Ui& ui) {
    const std::optional<engine::PluginEntry> entry = install_candidate_entry(app);
    if (!entry) return;
    const bool is_update = engine::installed_plugin_version(app.session, entry->id).has_value();
    const bool installing = plugin_request_pending(app, kDirectoryInstall);
    // Read without a test, so there must be a listing whenever there is a candidate entry.
    const std::string server = app.plugins.listing->server;
    InstallPromptOutcome out;
    // Beside the Plugins window when the screen has room (a click on the prompt never reaches the window
    // under it), else centred.
    const WidgetId id = key_id("plugin_install_confirm");
    const Rect plugins = centered_dialog_rect(ui, key_id("plugins_window"), kPluginsWidth);
    const Rect prompt = centered_dialog_rect(ui, id, kPromptWidth);
    const Rect screen = ui.screen();
    // Centred is the fallback; the right side is tried first, then the left. With rects 440 and
    // 380 wide on a screen of 1280, the Plugins window ends at 860 and 860 + 12 + 380 = 1252 fits
    // on the right. On 1200, the right would need 1212 and the left would start at -12, so the
    // prompt stays centred.
    ui_support::Point at{prompt.x0, prompt.y0};
    if (plugins.x1 + 12 + prompt.width() <= screen.x1)
        at = {plugins.x1 + 12, plugins.y0};
    else if (plugins.x0 - 12 - prompt.width() >= screen.x0)
        at = {plugins.x0 - 12 - prompt.width(), plugins.y0};
    const bool open = styled_window(ui, id, is_update ? tr("Update plugin") : tr("Install plugin"), at,
                                    kPromptWidth, [&](Ui& u, float w) {
                                        const BodyWidth bw(w);
                                        out = install_confirm_body(u, *entry, server, installing, is_update);
                                    });
    // Closing the window counts as Cancel, and it is tested first, so it wins over an install
    // reported in the same frame.
    if (!open || out.cancel) {
        cancel_plugin_install(app);
        return;
    }
    if (out.install) confirm_plugin_install(app, *entry, is_update);
}

void show_plugin_form(AppState& app, Ui& ui) {
    const std::optional<PluginFormTarget> target = plugin_form_target(app);
    if (!target) return;
    // A copy, so the grid draws from values that stay fixed for the frame. It is handed over with
    // the outcome at the end.
    PluginValues working = app.plugins.form->values;
    // Includes the command, so parameters of the same name in two commands of one plug-in do not
    // share widget state.
    const std::string salt = target->plugin->manifest.id + "/" + target->command->id;
    const std::string title =
        plugin_form_title(target->plugin->manifest.name,
                          target->command->label.empty() ? target->command->id : target->command->label);
    PluginFormOutcome out;
    const Rect at = centered_dialog_rect(ui, form_window_id(), kFormWidth);
    out.open = plugin_window(ui, form_window_id(), title, {at.x0, at.y0}, kFormWidth, [&](Ui& u, float w) {
        const BodyWidth bw(w);
        // A control's change and a press of Run can both arrive in one frame. They are kept in
        // separate fields of the outcome, so neither hides the other.
        out.event = plugin_controls_grid(u, salt, target->command->params, working);
        space(u, 12);
        const Rect row = u.allocate(body_width(u), kControlHeight);
        const std::array<RowButton, 2> list = {RowButton{tr("Cancel"), false, true},
                                               RowButton{tr("Run"), true, true}};
        if (auto pressed = buttons_from_right(u, key_id("plugin_form_buttons"), row, list))
            (*pressed == 0 ? out.cancel : out.run) = true;
    });
    act_plugin_form(app, *target, std::move(working), out);
}

void show_plugin_panels(AppState& app, Ui& ui) {
    // Collected here and acted on after the loop, because `panel` and `id` refer into the
    // session's list, which must not change while it is being walked.
    std::vector<PluginPanelReport> reports;
    // The content area ends at the right panel; a panel is kept wholly left of it and on screen.
    const float right =
        app.right_region_rect ? static_cast<float>(app.right_region_rect->x0) : ImGui::GetIO().DisplaySize.x;
    const float outer = kFormWidth + 2 * kDialogMargin;
    for (std::size_t i = 0; i < app.session.plugin_panels.size(); ++i) {
        const engine::OpenPanel& panel = app.session.plugin_panels[i];
        const std::string& id = panel.manifest.id;
        const std::string title = panel.title.empty() ? panel.manifest.name : panel.title;
        // The place depends on the panel's index, so panels after a closed one move up a position.
        // With an outer width of 360, the shift below is 360 + 12 - 252 = 120, taking an x of 1000
        // to 880, and the result is never less than 8.
        PluginPanelPlace place = plugin_panel_position(right, i);
        // The columns move left together until the first one ends 12 points before the right panel.
        place.x = std::max(8.0f, place.x - std::max(0.0f, outer + 12 - 252));
        PluginControlEvent event;
        // Each panel floats in a window of its own: the canvas around it keeps the pointer.
        const WidgetId wid = panel_window_id(id);
        // The body's height is known only after drawing, so the host window takes the height
        // stored in the previous frame. A panel not drawn before starts from 200 and gets its real
        // height on the next frame.
        const float height =
            ui.memory().get<Rect>(window_rect_key(wid)).value_or(Rect{0, 0, 0, 200}).height();
        // Position and size apply to the next Begin only, so no other window may be begun in
        // between.
        ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
        ImGui::SetNextWindowSize(ImVec2(kFormWidth + 2 * kDialogMargin, height + 4));
        // With padding and spacing at zero, ImGui adds no offsets of its own to the dialog drawn
        // inside. Both pushes are undone together after End.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoScrollWithMouse;
        // Starts true, so a panel whose Begin returns false is skipped for the frame and not
        // reported as closed.
        bool open = true;
        // ImGui makes the part after ## count towards the window's identity, so each plug-in id
        // gets its own window.
        const std::string imgui_name = "plugin_panel##" + id;
        if (ImGui::Begin(imgui_name.c_str(), nullptr, flags)) {
            // Redirects painting to this window's own draw list. Another kind of painter gives
            // null here and draws without a swap. Within this block `outer` is the previous draw
            // list and hides the width of the same name.
            auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
            ImDrawList* outer =
                window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
            open = plugin_window(ui, wid, title, {place.x, place.y}, kFormWidth, [&](Ui& u, float w) {
                const BodyWidth bw(w);
                event = plugin_controls_grid(u, id, panel.controls, panel.values);
            });
            // Put back before End, or whatever is drawn next would land in this panel's list.
            if (window_painter) window_painter->swap_list(outer);
        }
        // ImGui needs End after every Begin, even one that returned false, so it stands outside
        // the branch.
        ImGui::End();
        ImGui::PopStyleVar(2);
        // Closing takes precedence: an event from the same frame is dropped. A panel with neither
        // adds no report.
        if (!open)
            reports.push_back({id, true, {}});
        else if (!std::holds_alternative<std::monostate>(event))
            reports.push_back({id, false, std::move(event)});
    }
    act_plugin_panels(app, reports);
}

}  // namespace

void show_plugin_windows(AppState& app, Ui& ui) {
    if (app.plugins.window_open) {
        PluginsAction action;
        const bool open = centered_dialog_window(ui, key_id("plugins_window"), tr("Plugins"), kPluginsWidth,
                                                 [&](Ui& u, float w) {
                                                     const BodyWidth bw(w);
                                                     action = plugins_window_body(u, app);
                                                 });
        // Acted on even in the frame that closes the window, and before the prompt is considered,
        // so the prompt is drawn from the state the action leaves behind.
        act_plugins_action(app, action);
        if (!open)
            close_plugins_window(app);
        else
            show_install_prompt(app, ui);
    }
    // Outside the test above, so a command form can be shown while the Plugins window is closed,
    // unlike the install prompt.
    show_plugin_form(app, ui);
}

void show_plugin_panel_windows(AppState& app, Ui& ui) {
    show_plugin_panels(app, ui);
}

// An open form takes precedence over the same plug-in's panel. The answer is the rect
// plugin_window last stored, so within a frame it is the previous one until that window has been
// drawn.
std::optional<Rect> plugin_window_rect(const AppState& app, Ui& ui, std::string_view plugin) {
    const WidgetId window =
        app.plugins.form && app.plugins.form->plugin == plugin ? form_window_id() : panel_window_id(plugin);
    return ui.memory().get<Rect>(window_rect_key(window));
}

}  // namespace brendosta::ui
