/*
 * Runs the commands that change what the canvas shows and those that ask the window to rearrange
 * itself. The toggles write straight into the active tab's view and answer with the resulting
 * value. Panel, window and full-screen commands touch no view field here: they check and normalise
 * their parameters, then emit a UI event and answer ok. The theme commands write only a
 * preference. toggle_panel_commands binds the ids to these handlers and reaches the rows of
 * kViewToggles by position, so that list and the table have to agree in order.
 */
#include "engine/cmd/view/toggles_panels.h"

#include <algorithm>
#include <string>

#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"

namespace brendosta::engine {
namespace {

// Searches the table in order and returns a pointer into the table itself, or null for an id it
// doesn't hold; both callers test for null.
const ViewToggle* toggle_row(std::string_view command) {
    auto it = std::find_if(kViewToggles.begin(), kViewToggles.end(),
                           [&](const ViewToggle& row) { return row.command == command; });
    return it == kViewToggles.end() ? nullptr : &*it;
}

// The row is looked up before the tab, so an unknown id is reported as such even when no tab is
// open.
CommandResult set_view_toggle(Session& s, const json::Json& params, std::string_view command) {
    const ViewToggle* row = toggle_row(command);
    if (!row) return invalid_params(command, "not a View toggle");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The row holds a pointer to a bool member of the view, which lets one function serve each
    // toggle. It has to bind as a reference: a copy would leave the tab unchanged by the
    // assignment below.
    bool& field = (*tab)->view.*row->field;
    // An explicit `on` sets the value, so repeating the command is harmless; without it the value
    // flips, for example from false to true.
    field = bool_param(params, "on").value_or(!field);
    // Only rows marked as remembered are copied to the preferences, under the command id; the
    // others change the tab's view alone.
    if (row->remembered) s.prefs.view_toggles[std::string(command)] = field;
    return json::Json{{"on", field}};
}

// The index is a template argument, so each row gets a plain function of the signature a command
// record takes. The id passed on is the table's, not the one the handler was registered under.
template <std::size_t I>
CommandResult toggle(Session& s, const json::Json& params) {
    return set_view_toggle(s, params, kViewToggles[I].command);
}

// The scale is checked before the tab is fetched or anything is written, so a refused scale leaves
// the view as it was.
CommandResult pixel_preview(Session& s, const json::Json& params) {
    std::optional<std::uint8_t> scale;
    if (const json::Json* v = param_value(params, "scale")) {
        // The integer test comes first and short-circuits, so get runs only on integers: 1 and 2
        // pass, while 1.5, "2" and 3 are refused.
        const bool one_or_two = (v->is_number_unsigned() || v->is_number_integer()) &&
                                (v->get<std::int64_t>() == 1 || v->get<std::int64_t>() == 2);
        if (!one_or_two) return invalid_params("view.pixelPreview", "`scale` must be 1 or 2");
        scale = static_cast<std::uint8_t>(v->get<std::int64_t>());
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    ViewState& view = (*tab)->view;
    const std::optional<bool> on = bool_param(params, "on");
    // A scale turns the preview on unless `on` says otherwise: {scale: 2} always ends with it on,
    // and {scale: 2, on: false} stores 2 with the preview off. Without a scale this is a plain
    // toggle and the stored scale stays.
    if (scale) {
        view.pixel_scale = *scale;
        view.pixel_preview = on.value_or(true);
    } else {
        view.pixel_preview = on.value_or(!view.pixel_preview);
    }
    return json::Json{{"on", view.pixel_preview}, {"scale", json::json_uint(view.pixel_scale)}};
}

CommandResult toggle_ui(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The field says hidden, so `on` true hides the interface, and the `on` in the answer means
    // hidden too.
    bool& hidden = (*tab)->view.ui_hidden;
    hidden = bool_param(params, "on").value_or(!hidden);
    return json::Json{{"on", hidden}};
}

// Shared ending of the window commands. The ok says that the event was emitted; it carries nothing
// about what the window did with it.
CommandResult ok_after(Session& s, std::string_view request, json::Json params = json::Json::object()) {
    emit_ui_event(s, request, std::move(params));
    return json::Json{{"ok", true}};
}

CommandResult fullscreen(Session& s, const json::Json& params) {
    auto on = bool_param(params, "on");
    // Without `on` the event still has the key, set to null, so a receiver can tell "no value
    // given" from false.
    return ok_after(s, "window.fullscreen", json::Json{{"on", on ? json::Json(*on) : json::Json(nullptr)}});
}

template <const char* Request>
CommandResult panel(Session& s, const json::Json&) {
    return ok_after(s, Request);
}
// A string literal can't be a template argument, so the event names that panel takes are named
// arrays with static storage.
constexpr char kLayers[] = "panel.layers";
constexpr char kAssets[] = "panel.assets";
constexpr char kDesign[] = "panel.design";
constexpr char kPrototype[] = "panel.prototype";
constexpr char kDesignPrototype[] = "panel.designPrototype";
constexpr char kDevMode[] = "panel.devMode";
constexpr char kLeftSidebar[] = "panel.leftSidebar";
constexpr char kContextMenu[] = "contextMenu";

CommandResult panel_widths(Session& s, const json::Json& params) {
    // Each side is handled on its own: -5 becomes 0, 20000 becomes 10000, and a side without a
    // number is sent as null.
    auto width = [&](std::string_view key) {
        auto n = number_param(params, key);
        return n ? json::json_f64(std::clamp(*n, 0.0, 10000.0)) : json::Json(nullptr);
    };
    return ok_after(s, "panel.widths", json::Json{{"left", width("left")}, {"right", width("right")}});
}

CommandResult window_new(Session& s, const json::Json& params) {
    json::Json index = nullptr;
    // The index is optional, so the stricter count check runs only once a number is known to be
    // there; if that check fails, the command ends before any event.
    if (number_param(params, "index")) {
        auto n = required_count_param("window.new", params, "index");
        if (!n) return fail(n.error());
        index = json::json_uint(*n);
    }
    auto path = text_param(params, "path");
    // The new window opens the file itself, outside the command: automation may name only what it may read.
    if (path)
        if (auto checked = check_path_access(*path, AccessMode::read); !checked) return fail(checked.error());
    // Emitted only after both checks have passed. Both keys are present, null where not given, and
    // when both were given both are passed on with no choice made here.
    return ok_after(s, "window.new",
                    json::Json{{"path", path ? json::Json(*path) : json::Json(nullptr)}, {"index", index}});
}

CommandResult window_focus(Session& s, const json::Json& params) {
    auto id = required_count_param("window.focus", params, "id");
    if (!id) return fail(id.error());
    return ok_after(s, "window.focus", json::Json{{"id", json::json_uint(*id)}});
}

// Needs no open tab and emits no event. "system" is stored as that word, not resolved to light or
// dark here.
CommandResult set_theme(Session& s, std::string_view theme) {
    s.prefs.theme = std::string(theme);
    return json::Json{{"ok", true}};
}
CommandResult theme_light(Session& s, const json::Json&) {
    return set_theme(s, "light");
}
CommandResult theme_dark(Session& s, const json::Json&) {
    return set_theme(s, "dark");
}
CommandResult theme_system(Session& s, const json::Json&) {
    return set_theme(s, "system");
}

}  // namespace

std::optional<bool> view_toggle_state(const Session& s, std::string_view command) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    // Answered before the table lookup, from the field that pixel_preview writes.
    if (command == "view.pixelPreview") return (*tab)->view.pixel_preview;
    const ViewToggle* row = toggle_row(command);
    if (!row) return std::nullopt;
    return (*tab)->view.*row->field;
}

// The number in toggle<N> picks row N of kViewToggles, and nothing here compares that row's id
// with the id beside it. A row inserted in the table before index 3 would make "view.slices" flip
// the new row and shift each later toggle, so renumber these records whenever the table's order
// changes.
std::vector<CommandRecord> toggle_panel_commands() {
    return {
        {"view.pixelGrid", "Pixel grid", "{on?}", toggle<0>, false},
        {"view.layoutGrids", "Layout grids", "{on?}", toggle<1>, false},
        {"view.rulers", "Rulers", "{on?}", toggle<2>, false},
        {"view.slices", "Slices", "{on?}", toggle<3>, false},
        {"view.comments", "Comments", "{on?}", toggle<4>, false},
        {"view.multiplayerCursors", "Multiplayer cursors", "{on?}  others' cursors in a live session",
         toggle<5>, false},
        {"view.outlines", "Outlines", "{on?}", toggle<6>, false},
        {"view.outlinesSelection", "Outlines for selection",
         "{on?}  outline mode for the selected layers only", toggle<7>, false},
        {"view.outlinesHiddenLayers", "Include hidden layers in outlines",
         "{on?}  outline mode (and outlines for the selection) outlines hidden layers too; they can be "
         "clicked "
         "there",
         toggle<8>, false},
        {"view.outlinesObjectBounds", "Include object bounds in outlines",
         "{on?}  outline mode also draws each layer's box (groups, text, vectors); a click on a box's edge "
         "picks its layer",
         toggle<9>, false},
        {"view.maskOutlines", "Mask outlines", "{on?}", toggle<10>, false},
        {"view.frameOutlines", "Frame outlines", "{on?}", toggle<11>, false},
        {"view.proofSrgb", "Soft-proof sRGB",
         "{on?}  mark the colours of a Display P3 file that sRGB screens and files can't show", toggle<12>,
         false},
        {"view.snapGeometry", "Snap to geometry", "{on?}", toggle<13>, false},
        {"view.snapObjects", "Snap to objects", "{on?}", toggle<14>, false},
        {"view.snapPixel", "Snap to pixel grid", "{on?}", toggle<15>, false},
        {"view.pixelPreview", "Pixel preview",
         "{on?, scale? (1|2: rendered pixels per page pixel; turns it on)}", pixel_preview, false},
        {"view.toggleUi", "Show/Hide UI", "{on?}", toggle_ui, false},
        {"view.fullscreen", "Full screen",
         "{on?}  the window fills the screen (the desktop app; a no-op headless)", fullscreen, false},
        {"view.layers", "Layers panel", "{}", panel<kLayers>, false},
        {"view.assets", "Assets panel", "{}", panel<kAssets>, false},
        {"view.design", "Design panel", "{}", panel<kDesign>, false},
        {"view.prototype", "Prototype panel", "{}", panel<kPrototype>, false},
        {"view.designPrototype", "Switch between Design and Prototype", "{}", panel<kDesignPrototype>, false},
        {"view.devMode", "Dev Mode", "{}", panel<kDevMode>, false},
        {"view.leftSidebar", "Show/Hide left sidebar", "{}", panel<kLeftSidebar>, false},
        {"view.panelWidths", "Reset panel widths",
         "{left?, right? (the panels' widths in pixels, kept within their limits)}  without either, both go "
         "back to their default width (a double-click on a panel's edge does it for that panel)",
         panel_widths, false},
        {"window.new", "New window",
         "{path?, index?}  a new window with a new file, the file at `path`, or open file `index` moved into "
         "it",
         window_new, false},
        {"window.focus", "Bring window to front", "{id}  a window id (control channel `window.list`)",
         window_focus, false},
        {"view.contextMenu", "Show context menu",
         "{}  the selection's context menu at its layer row (when the layers panel has the keyboard) or on "
         "the "
         "canvas; the menu takes the keyboard",
         panel<kContextMenu>, false},
        {"view.themeLight", "Light theme", "{}", theme_light, false},
        {"view.themeDark", "Dark theme", "{}", theme_dark, false},
        {"view.themeSystem", "Follow system theme", "{}", theme_system, false},
    };
}

}  // namespace brendosta::engine
