/*
 * Draws a dialog for picking a path to open, save to or choose as a folder, and turns keys and
 * clicks into changes of one PathDialog. The whole dialog is run again each frame: keys are
 * applied first, then the rows are laid out from top to bottom, each reading the state as the
 * steps before it left it. PathDialog holds what the dialog means, such as folder, entries,
 * selection and pending overwrite question, while the interface's memory holds what only drawing
 * needs, such as scroll offsets and shortened names. Keys and buttons end in the same calls,
 * confirm_path_dialog, answer_overwrite and cancel_path_dialog.
 */
#include "ui/dialogs/path_dialog_window.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ui/dialogs/host.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::Rect;
using ui_support::WidgetId;

// Shared by the Name and Type rows so that their fields start at the same x.
constexpr float kLabelColumn = 64;

// The rows' names fitted to their width, each measured when its row is first drawn.
struct FittedNames {
    std::uint64_t version = 0;
    std::string folder;
    float width = 0, ppp = 0;
    // Runs parallel to the dialog's entries, one slot for each. An empty slot means the name has
    // not been measured yet, which differs from a name that was fitted without being shortened.
    std::vector<std::optional<std::string>> names;
};

// The ids are made in functions because drawing and key handling both need them: dialog_keys
// compares the focus with the same ids the fields are drawn under.
WidgetId location_id() {
    return key_id("path_dialog_location");
}
WidgetId name_id() {
    return key_id("path_dialog_name");
}
WidgetId list_id() {
    return key_id("path_dialog_list");
}
// The "Show hidden files" box: Enter still confirms the dialog while it holds the focus.
WidgetId hidden_id() {
    return key_id("path_dialog_hidden");
}

// A folder drawn as a tab over a body, in the icons' muted colour.
void paint_folder(ui_support::Painter& p, Rect r, ui_support::Colour c) {
    // The tab covers y 2 to 5 and the body starts at 4, so they overlap by one unit and no gap
    // shows between them.
    p.fill_rect({r.x0 + 1, r.y0 + 2, r.x0 + 7, r.y0 + 5}, c, 1);
    p.fill_rect({r.x0 + 1, r.y0 + 4, r.x1 - 1, r.y1 - 2}, c, 2);
}

// The field's box, as the dialogs draw theirs; the edit's keys for the caller.
EditKeys boxed_field(ui_support::Ui& ui, WidgetId id, std::string& text, Rect rect, std::string_view label) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(rect, t[12], kFieldRadius);
    const Rect inner{rect.x0 + 8, rect.y0 + 4, rect.x1 - 8, rect.y1 - 4};
    const EditorResponse ed = text_editor(ui, id, text, inner, kUiFontSize, false, {});
    // Done only in the frame the focus arrives. Repeating it each frame would select everything
    // again and undo any caret the user places.
    if (ed.response.gained_focus) select_all_in_text_field(ui, id, text);
    if (ui.focused() == id)
        ui.painter().stroke_rect(rect, kFocusColour, kFieldRadius, 1);
    else if (ed.response.hovered)
        ui.painter().stroke_rect(rect, t[13], kFieldRadius, 1);
    // Recorded after the editor has run, so the value given to accessibility tools includes this
    // frame's typing.
    record_node(ui.memory(), id, AccessNode{AccessRole::text_field, std::string(label), text, {}, {}, rect});
    return ed.keys;
}

// The entries, a row each, in a box that scrolls; only the rows in view are laid out.
void entry_list(ui_support::Ui& ui, PathDialog& d, float width) {
    const auto& t = ui.tokens();
    // The 8 is the 4 units of padding above and below, so the inner area holds exactly
    // kPathRowsShown rows. Ten rows of 24 would give a box of 248 around an area of 240.
    const float height = kPathRowHeight * static_cast<float>(kPathRowsShown) + 8;
    const Rect box = ui.allocate(width, height);
    ui.painter().fill_rect(box, t[0], kFieldRadius);
    ui.painter().stroke_rect(box, t[3], kFieldRadius, 1);
    const Rect area{box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4};
    // Each folder keeps its own place: a new folder starts at its top.
    const WidgetId scroll_id = child_id(child_id(list_id(), d.folder), "scroll");
    const float total = kPathRowHeight * static_cast<float>(d.entries.size());
    const float max_scroll = std::max(0.0f, total - area.height());
    float scroll = ui.memory().get<float>(scroll_id).value_or(0);
    // The rows take the pointer: the wheel is the list's wherever the pointer is over it.
    const ui_support::FrameInput& in = ui.input();
    const bool over = in.pointer_x && in.pointer_y && *in.pointer_x >= area.x0 && *in.pointer_x < area.x1 &&
                      *in.pointer_y >= area.y0 && *in.pointer_y < area.y1;
    if (over && in.wheel_y != 0) scroll -= in.wheel_y * kPathRowHeight * 3;
    // Moves the list no further than needed to show the selected row: the lower bound puts the row
    // at the bottom edge, the upper at the top. With rows of 24 and an area of 240, row 20 allows
    // offsets from 264 to 480, so 100 becomes 264, 300 stays and 600 becomes 480.
    if (d.reveal && d.selected) {
        const float top = kPathRowHeight * static_cast<float>(*d.selected);
        scroll = std::clamp(scroll, top + kPathRowHeight - area.height(), top);
    }
    // Cleared after one frame, so the wheel can then scroll the selected row out of view.
    d.reveal = false;
    // The kept offset can be too large after the list has become shorter, and the wheel can
    // overshoot either end. Clamping before it is stored keeps an overshoot from building up and
    // having to be scrolled back.
    scroll = std::clamp(scroll, 0.0f, max_scroll);
    ui.memory().set(scroll_id, scroll);
    if (d.entries.empty()) {
        const std::string_view empty = d.nothing_shown ? i18n::tr_or_key("This folder is empty.")
                                                       : i18n::tr_or_key("No files of this type here.");
        const auto g = ui.text(empty, kUiFontSize);
        ui.painter().galley(g, {std::round((area.x0 + area.x1 - g->width) / 2), area.y0 + 12}, t[7]);
        return;
    }
    const float row_right = max_scroll > 0 ? area.x1 - 8 : area.x1;
    // The names as fitted to the rows are kept until the list, its width or the pixel ratio changes:
    // scrolling through a large folder measures each name once.
    const auto fitted = ui.memory().shared<FittedNames>(child_id(list_id(), "fitted"));
    // The 36 is the 30 units before the name, which hold the icon, and 6 left free at the right.
    // Because row_right gives up 8 units to the scroll bar, a bar that appears or goes also
    // changes this width and has the names fitted again.
    const float name_width = row_right - area.x0 - 36;
    // The size test also guards the indexing below: fitted->names[i] is read for every row drawn,
    // so the two lists must have the same length.
    if (fitted->version != d.shown_version || fitted->folder != d.folder || fitted->width != name_width ||
        fitted->ppp != ui.ppp() || fitted->names.size() != d.entries.size()) {
        *fitted = FittedNames{d.shown_version, d.folder, name_width, ui.ppp(), {}};
        fitted->names.resize(d.entries.size());
    }
    ui.painter().push_clip(area);
    // The first row may be partly above the area and is cut by the clip. At offset 100 with rows
    // of 24, floor gives row 4, which starts 4 units above the top.
    const auto first = static_cast<std::size_t>(std::floor(scroll / kPathRowHeight));
    // Clicks are only noted in the loop and acted on after it. The functions that handle them may
    // change the dialog, and the loop still holds a reference into d.entries.
    std::optional<std::size_t> clicked, activated;
    for (std::size_t i = first; i < d.entries.size(); ++i) {
        const float y = area.y0 + kPathRowHeight * static_cast<float>(i) - scroll;
        if (y > area.y1) break;
        const PathEntry& e = d.entries[i];
        const Rect row{area.x0, y, row_right, y + kPathRowHeight};
        // Built from the folder and the name instead of the index, so a row keeps its identity
        // when entries appear or go around it, and equal names in two folders stay apart.
        const WidgetId id = child_id(child_id(list_id(), d.folder), e.name);
        const ui_support::Response r = ui.interact(id, row, ui_support::Sense::click, false);
        const bool selected =
            d.selected == i || std::find(d.marked.begin(), d.marked.end(), i) != d.marked.end();
        if (selected)
            ui.painter().fill_rect(row, t[18], 4);
        else if (r.hovered)
            ui.painter().fill_rect(row, t[10], 4);
        const Rect icon{row.x0 + 6, row.y0 + 4, row.x0 + 22, row.y0 + 20};
        if (e.folder)
            paint_folder(ui.painter(), icon, t[9]);
        else
            paint_icon(ui.painter(), icon, Icon::Page, t[9], ui.ppp());
        std::optional<std::string>& shown = fitted->names[i];
        if (!shown) shown = elide_text_to_width(ui, e.name, kUiFontSize, name_width);
        const auto g = ui.text(*shown, kUiFontSize);
        ui.painter().galley(g, {row.x0 + 30, std::round((row.y0 + row.y1 - g->height) / 2)}, t[5]);
        // Carries the full name, although the row may show a shortened one.
        AccessNode node{AccessRole::tree_item, e.name, {}, {}, {}, row};
        node.checked = selected;
        if (e.folder) node.value = std::string(i18n::tr_or_key("Folder"));
        record_node(ui.memory(), id, std::move(node));
        if (r.double_clicked)
            activated = i;
        else if (r.clicked)
            clicked = i;
    }
    ui.painter().pop_clip();
    if (max_scroll > 0) {
        // The bar's share of the area equals the area's share of the list, but it is at least 24
        // long so that it stays visible in huge folders. An area of 240 over a list of 960 gives a
        // bar of 60; scrolled halfway, 360 of 720, it starts 90 down. The test above keeps both
        // divisions from dividing by zero.
        const float bar = std::max(24.0f, area.height() * area.height() / total);
        const float top = area.y0 + (area.height() - bar) * (scroll / max_scroll);
        ui.painter().fill_rect({area.x1 - 4, top, area.x1, top + bar}, t[4], 2);
    }
    const ui_support::FrameInput& keys = ui.input();
    // A row is activated only with both modifiers up. Shift is tested before Ctrl, so a click with
    // both held extends the selection and passes Ctrl along instead of toggling one entry.
    if (activated && !keys.ctrl && !keys.shift)
        activate_entry(d, *activated);
    else if (clicked && keys.shift)
        extend_selection(d, *clicked, keys.ctrl);
    else if (clicked && keys.ctrl)
        toggle_entry(d, *clicked);
    else if (clicked)
        select_entry(d, *clicked);
}

// Ctrl+H, as in the desktop's own file dialogs.
bool hidden_toggle_pressed(ui_support::Ui& ui) {
    // Only the press counts, or the release of the same key would switch the files back. Shift and
    // Alt must be up, so other shortcuts on H are left alone.
    for (const ui_support::InputEvent& e : ui.input().keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "H" && e.ctrl && !e.shift &&
            !e.alt)
            return true;
    return false;
}

// "Show hidden files" at the left of the button row: a check box and its label.
void hidden_box(ui_support::Ui& ui, PathDialog& d, Rect row) {
    const auto& t = ui.tokens();
    const std::string_view label = i18n::tr_or_key("Show hidden files");
    const auto g = ui.text(label, kUiFontSize);
    // The clickable area takes in the label as well as the box: 14 for the box, 8 for the gap,
    // then the text.
    const Rect r{row.x0, row.y0, row.x0 + 22 + g->width, row.y1};
    const WidgetId id = hidden_id();
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    record_node(
        ui.memory(), id,
        AccessNode{AccessRole::checkbox, std::string(label), d.show_hidden ? "on" : "off", {}, {}, r});
    const float cy = std::round((r.y0 + r.y1) / 2);
    const Rect box{r.x0, cy - 7, r.x0 + 14, cy + 7};
    if (d.show_hidden) {
        ui.painter().fill_rect(box, t[14], 3);
        paint_icon(ui.painter(), {box.x0 + 1.5f, box.y0 + 1.5f, box.x1 - 1.5f, box.y1 - 1.5f}, Icon::Check,
                   t[16], ui.ppp());
    } else {
        ui.painter().stroke_rect(box, resp.hovered ? t[13] : t[4], 3, 1);
    }
    ui.painter().galley(g, {r.x0 + 22, std::round(cy - g->height / 2)}, t[5]);
    // Applied after drawing, so the box changes its look in the next frame.
    if (resp.clicked) set_show_hidden(d, !d.show_hidden);
}

// 10000 as "10,000".
std::string grouped_count(std::size_t n) {
    std::string digits = std::to_string(n), out;
    // A comma goes in wherever the digits left are a multiple of three. For "10000" that is at i =
    // 2, with three left, giving "10,000". The i > 0 test keeps "100000" from starting with a
    // comma.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The type as listed: a label that names its extensions itself ("Pelto (.pelto)") is shown alone.
std::string filter_text(const PathFilter& f) {
    // The bracket is looked for in the translated label, so a translation that names the
    // extensions itself has to end in a plain ")" too. Otherwise the list is added: "Images" with
    // png and jpg becomes "Images (.png, .jpg)". The extensions are held without their dot.
    const std::string_view label = i18n::tr_or_key(f.label);
    if (f.extensions.empty() || label.ends_with(')')) return std::string(label);
    std::string out;
    for (const std::string& e : f.extensions) {
        if (!out.empty()) out += ", ";
        out += "." + e;
    }
    return fmt::format("{} ({})", label, out);
}

// Enter, Escape and the arrows, before anything is drawn, so the list shows their effect at once.
void dialog_keys(ui_support::Ui& ui, PathDialog& d) {
    // Escape backs out one step at a time: with the overwrite question open it answers no, and
    // otherwise it cancels the dialog. The key is consumed so that nothing handled later in the
    // frame reacts to it again.
    if (ui.key_pressed("Escape")) {
        ui.consume_key("Escape");
        if (d.replace)
            answer_overwrite(d, false);
        else
            cancel_path_dialog(d);
        return;
    }
    // A focused button takes Enter itself.
    const std::optional<WidgetId> focus = ui.focused();
    const bool own_focus = !focus || *focus == location_id() || *focus == name_id() || *focus == hidden_id();
    // With the overwrite question open this makes the same call as the Replace button, so Enter
    // agrees to the replacement.
    if (own_focus && ui.key_pressed("Enter")) {
        ui.consume_key("Enter");
        confirm_path_dialog(d);
        return;
    }
    // While the question is open, the keys below must not move the selection or change the folder
    // under it.
    if (d.replace) return;
    if (hidden_toggle_pressed(ui)) set_show_hidden(d, !d.show_hidden);
    if (ui.key_pressed("Down")) move_selection(d, 1);
    if (ui.key_pressed("Up")) move_selection(d, -1);
    // Shift with an arrow grows the range of files chosen together.
    if (ui.key_pressed("Down", true)) move_selection(d, 1, true);
    if (ui.key_pressed("Up", true)) move_selection(d, -1, true);
    // A page is as many rows as the list shows. In the line for PageUp the cast comes before the
    // minus, so the negation is made on a signed number.
    if (ui.key_pressed("PageDown")) move_selection(d, static_cast<int>(kPathRowsShown));
    if (ui.key_pressed("PageUp")) move_selection(d, -static_cast<int>(kPathRowsShown));
    // Keys a text field uses itself go to the list only while no field is being typed in.
    if (text_field_focused(ui)) return;
    if (ui.key_pressed("Backspace")) go_up(d);
    if (ui.key_pressed("Home") && !d.entries.empty()) select_entry(d, 0);
    // Without the test for an empty list, size() - 1 would wrap round to a huge index.
    if (ui.key_pressed("End") && !d.entries.empty()) select_entry(d, d.entries.size() - 1);
}

}  // namespace

void path_dialog_body(ui_support::Ui& ui, PathDialog& d, float width) {
    const auto& t = ui.tokens();
    dialog_keys(ui, d);
    // Runs in the dialog's first frame only; asking for the focus every frame would keep the user
    // from leaving the name field.
    if (d.fresh) {
        d.fresh = false;
        if (d.kind == DialogKind::save) {
            // The proposed name's stem is selected: typing replaces it and keeps the extension.
            ui.request_focus(name_id());
            // For "plan.txt" with the extension "txt" the stem is 8 - 3 - 1 = 4 bytes, "plan"; the
            // extra 1 drops the dot. A name with no extension is taken whole.
            const std::optional<std::string> ext = file_extension(d.name);
            const std::string_view stem =
                ext ? std::string_view(d.name).substr(0, d.name.size() - ext->size() - 1)
                    : std::string_view(d.name);
            ui.memory().set(child_id(name_id(), "edit_state"), EditState{char_count(stem), 0, 0, 0});
        }
    }
    {
        const Rect row = ui.allocate(width, kControlHeight);
        const Rect up{row.x0, row.y0, row.x0 + kControlHeight, row.y1};
        const WidgetId up_id = key_id("path_dialog_up");
        const std::string_view up_label = i18n::tr_or_key("Enclosing folder");
        // Handled before the list is drawn, so the list below already works from the state go_up
        // leaves.
        if (icon_button(ui, up_id, up, Icon::ChevronUp, up_label)) go_up(d);
        record_node(ui.memory(), up_id,
                    AccessNode{AccessRole::button, std::string(up_label), {}, {}, {}, up});
        (void)boxed_field(ui, location_id(), d.location, {up.x1 + 6, row.y0, row.x1, row.y1},
                          i18n::tr_or_key("Location"));
    }
    dialog_space(ui, width, 8);
    entry_list(ui, d, width);
    if (d.more)
        dialog_note(ui,
                    i18n::tr_format("Only the first {n} entries of this folder are shown.",
                                    {{"n", grouped_count(d.list_limit)}}),
                    width, t[6]);
    dialog_space(ui, width, 8);
    if (d.kind == DialogKind::save) {
        const std::string_view label = i18n::tr_or_key("Name");
        const Rect field = labelled_row(ui, label, width, kLabelColumn);
        // The field edits d.name in place, so a copy is needed to tell whether the user typed. It
        // is taken after the list has run, so a name changed earlier in the frame is not mistaken
        // for typing.
        const std::string before = d.name;
        (void)boxed_field(ui, name_id(), d.name, field, label);
        if (d.name != before) name_edited(d);
    }
    std::function<void()> type_popup;
    if (d.kind != DialogKind::folder && !d.filters.empty()) {
        const std::string_view label = i18n::tr_or_key("Type");
        const Rect field = labelled_row(ui, label, width, kLabelColumn);
        std::vector<std::string> rows;
        std::vector<bool> checks;
        for (std::size_t i = 0; i < d.filters.size(); ++i) {
            rows.push_back(filter_text(d.filters[i]));
            checks.push_back(i == d.filter);
        }
        // Holds an index past the end to the last type: with three types and filter at 5, row 2 is
        // shown. The list is known not to be empty here, so size() - 1 cannot wrap.
        const std::size_t shown = std::min(d.filter, rows.size() - 1);
        if (d.filters.size() > 1) {
            const DropdownPick pick =
                dialog_dropdown(ui, key_id("path_dialog_type"), rows[shown],
                                {field.x0, field.y0, field.x1, field.y1}, rows, checks, label);
            if (pick.chosen) set_filter(d, *pick.chosen);
            type_popup = pick.paint;
        } else {
            const std::string text = elide_text_to_width(ui, rows[shown], kUiFontSize, field.width());
            const auto g = ui.text(text, kUiFontSize);
            ui.painter().galley(g, {field.x0, std::round((field.y0 + field.y1 - g->height) / 2)}, t[6]);
        }
    }
    if (d.error) {
        dialog_space(ui, width, 4);
        dialog_note(ui, *d.error, width, t[22]);
    }
    dialog_space(ui, width, 12);
    if (d.replace) {
        // Takes what follows the last slash, so "/tmp/plan.txt" gives "plan.txt". With no slash,
        // rfind returns npos, adding 1 wraps to 0 and the whole string is kept.
        const std::string name = d.replace->substr(d.replace->rfind('/') + 1);
        dialog_text(ui,
                    i18n::tr_format("\u201c{name}\u201d already exists. Do you want to replace it?",
                                    {{"name", name}}),
                    width, t[5], 12, ui_support::FontFamily::semibold);
        dialog_note(ui, i18n::tr_or_key("Replacing it overwrites its contents."), width, t[6]);
        dialog_space(ui, width, 8);
    }
    {
        const Rect row = ui.allocate(width, kControlHeight);
        const std::string_view cancel = i18n::tr_or_key("Cancel");
        const std::string_view go =
            d.replace ? i18n::tr_or_key("Replace") : i18n::tr_or_key(path_dialog_action(d.kind));
        // The widths follow the translated labels and the buttons are placed from the right edge.
        // With the row ending at 500 and widths of 80 and 70, the action button spans 420 to 500
        // and Cancel 342 to 412, which leaves the check box the space up to 334.
        const float gw = text_button_width(ui, go), cw = text_button_width(ui, cancel);
        const Rect g{row.x1 - gw, row.y0, row.x1, row.y1};
        const Rect c{g.x0 - 8 - cw, row.y0, g.x0 - 8, row.y1};
        if (!d.replace) hidden_box(ui, d, {row.x0, row.y0, c.x0 - 8, row.y1});
        const bool cancelled =
            text_button_at(ui, key_id("path_dialog_cancel"), c, cancel, false, true).clicked;
        const bool confirmed = text_button_at(ui, key_id("path_dialog_go"), g, go, true, true).clicked;
        // Acted on only after both buttons are drawn, so the frame is complete whichever was
        // clicked.
        if (cancelled) {
            if (d.replace)
                answer_overwrite(d, false);
            else
                cancel_path_dialog(d);
        } else if (confirmed) {
            confirm_path_dialog(d);
        }
    }
    // The open type list is painted last, over the rows below it.
    if (type_popup) type_popup();
}

void path_dialog_window(ui_support::Ui& ui, PathDialog& d) {
    const bool open =
        centered_dialog_window(ui, key_id("path_dialog_window"), i18n::tr_or_key(d.title), kPathDialogWidth,
                               [&](ui_support::Ui& u, float width) { path_dialog_body(u, d, width); });
    // Closing the window cancels the whole dialog even while the overwrite question is open,
    // unlike Escape and the Cancel button, which then only answer the question.
    if (!open) cancel_path_dialog(d);
}

}  // namespace brendosta::ui
