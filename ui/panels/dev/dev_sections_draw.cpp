/*
 * Draws the developer panel's sections: status, dev resources, code connection, playground,
 * ready-for-dev list and plugin commands. A section first builds or refreshes its model and draws
 * nothing when there is none, then lays its rows out from allocated rects or a ControlRow. Clicks
 * and committed fields are gathered as steps, commands or edits, and mostly carried out once the
 * rows are finished, because they can change what the rows read. State that has to last between
 * frames sits in the widget memory, keyed by layer, or in app.dev for the playground and the
 * status filter.
 */
#include "ui/panels/dev/dev_sections_draw.h"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "base/gcc_warnings.h"
#include "engine/params/annotation_params.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/annotations/annotations_draw.h"
#include "ui/panels/dev/dev_names.h"
#include "ui/panels/dev/dev_status_section.h"
#include "ui/panels/dev/dev_textures_draw.h"
#include "ui/panels/dev/handoff_sections.h"
#include "ui/panels/dev/inspect_code.h"
#include "ui/panels/dev/playground.h"
#include "ui/panels/dev/ready_for_dev_list.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/panels/section/section_status_draw.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::child_id;
using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

// The ready-for-dev list's texts and the two filters' ids, drawn every frame.
const KeptText kReadyForDev{"Ready for dev"};
const KeptText kNothingReady{"Nothing here yet. Set a frame's status to list it."};
const WidgetId kReadyFilterId = key_id("ready_filter_field");

float mid(float a, float b) {
    return (a + b) / 2;
}

// A wrapped 11-point hint in the secondary colour, 16 in from the sides and 6 from top and bottom.
void hint(Ui& ui, std::string_view text) {
    const float width = std::max(ui.available_width() - 32, 10.0f);
    const auto g = ui.text(text, 11, FontFamily::proportional, width);
    const Rect r = ui.allocate(ui.available_width(), g->height + 12);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, ui.tokens()[6]);
}

// Left and top edges count as inside, right and bottom as outside, so two touching rows never both
// hold the pointer. It looks at the raw position and so holds even where a button on the row has
// taken the pointer.
bool pointer_in(const Ui& ui, Rect r) {
    const auto& in = ui.input();
    return in.pointer_x && in.pointer_y && *in.pointer_x >= r.x0 && *in.pointer_x < r.x1 &&
           *in.pointer_y >= r.y0 && *in.pointer_y < r.y1;
}

// The layer is part of the id, so entry 2 of one layer shares no field state with entry 2 of
// another.
WidgetId indexed(std::string_view key, model::NodeId layer, std::size_t index) {
    return child_id(keyed_number(key, layer), std::to_string(index));
}

void run(AppState& app, const std::vector<UiStep>& steps) {
    if (!steps.empty()) run_ui_steps(app, steps);
}

// A button of its label's width at the row's next place, with a tooltip.
bool row_button(Ui& ui, ControlRow& row, std::string_view salt, std::string_view label, bool primary,
                std::string_view tooltip) {
    row.next(text_button_width(ui, label));
    const WidgetId id = key_id(salt);
    const Response r = text_button(ui, id, label, primary, true);
    name_by_tooltip(ui, id, r, tooltip);
    return r.clicked;
}

}  // namespace

// The row lives only for this call, so `body` must not keep the reference it is given.
Rect inset_row(Ui& ui, float height, const std::function<void(ControlRow&)>& body) {
    ControlRow row(ui, height);
    body(row);
    return row.rect();
}

// ---- Rows

std::optional<std::pair<std::string, std::string>> code_connect_fields_row(Ui& ui, model::NodeId component,
                                                                           engine::CodeLanguage language,
                                                                           std::string_view import_path,
                                                                           std::string_view name,
                                                                           float field_width) {
    // Holds one edit per frame: should both fields commit together, the name replaces the import
    // path. The language is part of the field ids, so each language keeps its own editing state.
    std::optional<std::pair<std::string, std::string>> out;
    inset_row(ui, 32, [&](ControlRow& row) {
        const Rect a = row.next(field_width);
        if (auto t = inline_text_field(ui, code_connect_field_id("code_connect_import", component, language),
                                       import_path, a, tr("Import path"), tr("Import path")))
            out = {"importPath", std::move(*t)};
        const Rect b = row.next(field_width);
        if (auto t = inline_text_field(ui, code_connect_field_id("code_connect_name", component, language),
                                       name, b, tr("Component name"), tr("Component name")))
            out = {"name", std::move(*t)};
    });
    return out;
}

// `editing` is only ever cleared here, by Done; the caller sets it. If both fields commit in one
// frame, the link's steps replace the name's.
std::vector<UiStep> dev_resource_edit_row(Ui& ui, model::NodeId layer, std::size_t index,
                                          std::string_view name, std::string_view url, float field_width,
                                          bool& editing) {
    std::vector<UiStep> out;
    inset_row(ui, 32, [&](ControlRow& row) {
        const Rect a = row.next(field_width);
        if (auto t =
                inline_text_field(ui, indexed("devres_name", layer, index), name, a, tr("Name"), tr("Name")))
            out = act_dev_resource_edit(layer, index, "name", std::move(*t));
        const Rect b = row.next(field_width);
        if (auto t =
                inline_text_field(ui, indexed("devres_url", layer, index), url, b, "https://…", "https://…"))
            out = act_dev_resource_edit(layer, index, "url", std::move(*t));
        const Rect done = row.next(24);
        if (icon_button(ui,
                        child_id(child_id(indexed("devres_row", layer, index), "icon_button"), tr("Done")),
                        done, Icon::Check, tr("Done")))
            editing = false;
    });
    return out;
}

std::optional<std::string> dev_resource_new_row(Ui& ui, model::NodeId layer, float field_width) {
    std::optional<std::string> out;
    const WidgetId kept = keyed_number("devres_new_text", layer);
    // Text kept from an attempt that failed, or empty. This function only reads it; the caller
    // stores or removes it according to how the add went.
    const std::string current = ui.memory().get<std::string>(kept).value_or(std::string());
    inset_row(ui, 32, [&](ControlRow& row) {
        const Rect r = row.next(field_width);
        out = inline_text_field(ui, keyed_number("devres_new", layer), current, r,
                                tr("Paste a link (https://…)"), tr("Paste a link (https://…)"));
    });
    return out;
}

void focus_compare_row(AppState& app, Ui& ui, model::NodeId layer, bool already_focused,
                       bool changed_since_ready) {
    // Filled inside the row and run after it is laid out, since a step may change the state being
    // drawn.
    std::vector<UiStep> steps;
    inset_row(ui, 32, [&](ControlRow& row) {
        if (!already_focused && row_button(ui, row, "dev_focus_view", tr("Focus view"), false,
                                           tr("Show only this on the canvas")))
            steps = act_focus_view(layer);
        if (changed_since_ready && row_button(ui, row, "dev_compare_changes", tr("Compare changes"), true,
                                              tr("What changed since it was marked ready for dev")))
            steps = act_compare_changes(layer);
    });
    run(app, steps);
}

void dev_status_row(AppState& app, Ui& ui, const model::Document& doc, std::span<const model::NodeId> ids,
                    float field_width) {
    inset_row(ui, 32, [&](ControlRow& row) {
        // Claims the field's place in the row first; dev_status_text then draws there.
        row.next(field_width);
        dev_status_text(app, ui, doc, ids, field_width);
    });
}

// ---- Sections

void dev_status_section(AppState& app, Ui& ui, const model::Document& doc,
                        std::span<const model::NodeId> ids) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const std::optional<DevStatusSectionModel> m = build_dev_status_section(*tab, doc, ids);
    if (!m) return;
    section_divider(ui);
    caption_row(ui, tr("Status"));
    dev_status_row(app, ui, doc, ids, std::max(ui.available_width() - 32, 40.0f));
    // Both buttons act on one layer, so ids[0] is used only when the model reports a single one.
    if (m->single) focus_compare_row(app, ui, ids[0], m->already_focused, m->changed_since_ready);
    add_space(ui, 4);
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void dev_resources_section(AppState& app, Ui& ui, const model::Document& doc, model::NodeId layer) {
    // Two things last between frames for each layer: whether the row for a new link is open, and
    // which own entry is being edited. Both are read here, changed by this frame's clicks and
    // written back at the end.
    const std::optional<DevResourcesModel> m = build_dev_resources(doc, layer);
    if (!m) return;
    const auto& t = ui.tokens();
    ui_support::WidgetMemory& memory = ui.memory();
    const WidgetId adding_id = keyed_number("devres_adding", layer);
    const WidgetId editing_id = keyed_number("devres_editing", layer);
    bool adding = m->add_offered && memory.get<bool>(adding_id).value_or(false);
    std::optional<std::uint64_t> editing = memory.get<std::uint64_t>(editing_id);
    // The list may have become shorter since the index was stored: with two own entries left, a
    // stored index 2 names none and is dropped.
    if (editing && *editing >= m->own_count) editing.reset();

    section_divider(ui);
    const std::array<HeaderAction, 1> add_action = {HeaderAction{Icon::Plus, tr("Add dev resource")}};
    // At most one action is offered, so any returned value means that the plus was clicked.
    const bool clicked = section_header(ui, tr("Dev resources"),
                                        m->add_offered ? std::span<const HeaderAction>(add_action)
                                                       : std::span<const HeaderAction>{},
                                        m->rows.empty() && !adding)
                             .has_value();
    std::vector<UiStep> steps;
    // Takes off the 32 points of side insets, the 8 between the fields and 32 for the Done button
    // with its gap, then halves the rest: 300 available points give 114 per field.
    const float field_width = std::max((ui.available_width() - 32 - 8 - 32) * 0.5f, 40.0f);
    for (const DevResourceRow& row : m->rows) {
        const engine::DevResourceEntry& e = row.entry;
        // `own` is tested before the index is read, because the index is relied on only for the
        // layer's own entries.
        if (row.own && editing && *e.index == *editing) {
            caption_row(ui, tr("Name"), tr("Link"), field_width + 8);
            bool still = true;
            // Taken over only when something was committed, so an idle row does not wipe steps
            // gathered from another one.
            if (auto edit = dev_resource_edit_row(ui, layer, *e.index, e.name, e.url, field_width, still);
                !edit.empty())
                steps = std::move(edit);
            // Done only closes the row; an edit committed in the same frame is still in `steps`
            // and runs below.
            if (!still) editing.reset();
            continue;
        }
        const Rect r = ui.allocate(ui.available_width(), 36);
        const float cy = mid(r.y0, r.y1);
        // Entries that are not the layer's own are keyed by their place in the list plus 1000, the
        // third row as 1002, to keep them apart from own indices below 1000.
        const std::size_t key = row.own ? *e.index : 1000 + static_cast<std::size_t>(&row - m->rows.data());
        // Tested by position because the row's own response does not exist until its buttons have
        // been placed.
        if (pointer_in(ui, r)) ui.painter().fill_rect({r.x0 + 8, r.y0 + 1, r.x1 - 8, r.y1 - 1}, t[10], 4);
        paint_icon(ui.painter(), {r.x0 + 23 - 7, cy - 7, r.x0 + 23 + 7, cy + 7}, Icon::Link, t[9], ui.ppp());
        // Leaves 38 points before the text and 16 after it, plus 52 for the two buttons on own
        // rows. A row 300 wide gives the text 194 points, or 246 without buttons.
        const float w = std::max(r.x1 - r.x0 - 54 - (row.own ? 52 : 0), 10.0f);
        const auto name =
            ui.text(elide_text_to_width(ui, e.name, 11, w, FontFamily::semibold), 11, FontFamily::semibold);
        ui.painter().galley(name, {r.x0 + 38, cy - 7 - name->height / 2}, t[17]);
        const auto second = ui.text(elide_text_to_width(ui, row.second_line, 10, w), 10);
        ui.painter().galley(second, {r.x0 + 38, cy + 7 - second->height / 2}, t[6]);
        // The row's own buttons first, so that they take the pointer over the row.
        bool edit_clicked = false, remove_clicked = false;
        if (row.own) {
            edit_clicked = icon_button(ui, indexed("devres_edit", layer, *e.index),
                                       {r.x1 - 46 - 11, cy - 11, r.x1 - 46 + 11, cy + 11}, Icon::Pencil,
                                       tr("Edit dev resource"));
            remove_clicked = icon_button(ui, indexed("devres_del", layer, *e.index),
                                         {r.x1 - 20 - 11, cy - 11, r.x1 - 20 + 11, cy + 11}, Icon::Minus,
                                         tr("Remove dev resource"));
        }
        const WidgetId row_id = indexed("devres_link", layer, key);
        const Response resp = ui.interact(row_id, r, Sense::click);
        if (resp.hovered) {
            ui.set_cursor(ui_support::CursorKind::pointing_hand);
            ui.set_tooltip(row_id, e.url);
        }
        a11y_link(ui, resp, e.name);
        // This row turns into fields in the next frame, as it has already been drawn as a link
        // here.
        if (edit_clicked) editing = *e.index;
        // Indices name positions, so one kept across a removal could point at a different entry.
        if (remove_clicked) {
            steps = act_dev_resource_remove(layer, *e.index);
            editing.reset();
        } else if (resp.clicked && !edit_clicked) {
            steps = act_dev_resource_open(e.url);
        }
    }
    // The plus works as a switch: a click opens the closed row and closes the open one, and
    // without a click the flag stays as it was.
    adding = clicked != adding;
    if (adding) {
        if (std::optional<std::string> text =
                dev_resource_new_row(ui, layer, std::max(ui.available_width() - 32, 40.0f))) {
            // Text that yields no command is neither run nor stored, and the row stays open.
            if (std::optional<Command> add = dev_resource_add_command(layer, *text)) {
                // Only a command that succeeded closes the row and forgets the text; after a
                // failure the text is stored, and the field offers it again in the next frame.
                if (run_ui_command(app, add->id, add->params)) {
                    adding = false;
                    memory.remove<std::string>(keyed_number("devres_new_text", layer));
                } else {
                    memory.set(keyed_number("devres_new_text", layer), *text);
                }
            }
        }
    } else if (m->add_offered && m->rows.empty()) {
        hint(ui, tr("Link docs, code or tickets for developers."));
    }
    // Written only where adding is offered; elsewhere the stored flag is left alone and was read
    // as false above.
    if (m->add_offered) memory.set(adding_id, adding);
    // Having no stored value is how the next frame knows that no entry is being edited.
    if (editing)
        memory.set(editing_id, *editing);
    else
        memory.remove<std::uint64_t>(editing_id);
    add_space(ui, 4);
    // Comes last because the steps can change the document the rows were built from.
    run(app, steps);
}
PELTO_GCC12_END

void code_connect_section(AppState& app, Ui& ui, const model::Document& doc, model::NodeId layer,
                          engine::CodeLanguage language) {
    // Commands and field ids below use the model's `owner` rather than `layer`, so they address
    // the node the model names.
    const std::optional<CodeConnectModel> m = build_code_connect(doc, layer, language);
    if (!m) return;
    const auto& t = ui.tokens();
    section_divider(ui);
    const std::array<HeaderAction, 1> action = {m->link
                                                    ? HeaderAction{Icon::Minus, tr("Disconnect from code")}
                                                    : HeaderAction{Icon::Plus, tr("Connect to code")}};
    // The header has one button whose meaning follows the link: minus when there is one, plus when
    // there is none. With the action `none` it has no button and this stays false.
    const bool clicked =
        section_header(ui, tr("Connect to code"),
                       m->action == CodeConnectHeaderAction::none ? std::span<const HeaderAction>{}
                                                                  : std::span<const HeaderAction>(action),
                       !m->link)
            .has_value();
    // Connecting does not fall through to the fields, as `m` still describes the state without a
    // link; a later frame builds the model anew and can show them.
    if (!m->link) {
        if (clicked) run(app, {code_connect_command("codeConnect.set", m->owner, language)});
        hint(ui, tr(m->hint));
        return;
    }
    // Returns at once, since the rows below would go on reading the link that was just asked to
    // go.
    if (clicked) {
        run(app, {code_connect_command("codeConnect.remove", m->owner, language)});
        return;
    }
    const model::CodeLink& link = *m->link;
    const Rect status = ui.allocate(ui.available_width(), 26);
    const float cy = mid(status.y0, status.y1);
    const auto connected = ui.text(tr("Connected"), 10, FontFamily::semibold);
    // Sized from its text, with 5 points of padding at the sides and 2 above and below.
    const Rect pill{status.x0 + 16, cy - (connected->height + 4) / 2, status.x0 + 16 + connected->width + 10,
                    cy + (connected->height + 4) / 2};
    ui.painter().fill_rect(pill, t[23], 4);
    ui.painter().galley(connected, {pill.x0 + 5, pill.y0 + 2}, Colour{255, 255, 255, 255});
    // The description gets what remains between the pill and the right inset, and is shortened to
    // fit, with a floor of 10 points.
    const auto desc = ui.text(
        elide_text_to_width(ui, m->description, 11, std::max(status.x1 - 16 - pill.x1 - 8, 10.0f)), 11);
    ui.painter().galley(desc, {pill.x1 + 8, cy - desc->height / 2}, t[6]);
    // The status is only painted, so this region supplies the response that the accessibility
    // entry is attached to.
    const Response status_resp =
        ui.interact(keyed_number("code_connect_status", m->owner), status, Sense::hover, false);
    a11y_status(ui, status_resp, tr("Connected"),
                tr_format("Connected to code: {from}", {{"from", m->description}}));
    const float field_width = std::max((ui.available_width() - 72) / 2, 40.0f);
    caption_row(ui, tr("Import path"), tr("Name"), field_width + 8);
    std::optional<std::pair<std::string, std::string>> edit =
        code_connect_fields_row(ui, m->owner, language, link.import_path, link.name, field_width);
    caption_row(ui, tr("Template"));
    // A template committed in the same frame as a field above replaces that edit, so one command
    // at most is sent.
    if (auto templ = text_area(ui, code_connect_field_id("code_connect_template", m->owner, language),
                               link.template_, "<Button size={size}>{label}</Button>"))
        edit = {"template", std::move(*templ)};
    hint(ui, tr("{property} is its value; {property ? \"a\" : \"b\"} picks a string. Other {…} stays as "
                "written."));
    if (edit) {
        const Command c = code_connect_command(
            "codeConnect.set", m->owner, language,
            std::pair<std::string_view, std::string>{edit->first, std::move(edit->second)});
        // An unsuccessful command gives no answer and sets no status here; an answer does so only
        // when code_connect_unknown_status finds something to say.
        if (std::optional<json::Json> answer = run_ui_command(app, c.id, c.params))
            if (std::optional<std::string> s = code_connect_unknown_status(*answer))
                set_status_owned(app, std::move(*s));
    }
    add_space(ui, 4);
}

// Returns the generated code for the caller to show, or none without a document or when the
// refresh finds nothing to play with. Edits are held until the end, so preview, rows and code all
// describe the same values within a frame.
std::optional<std::string> component_playground(AppState& app, Ui& ui, model::NodeId layer,
                                                engine::CodeLanguage language) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return std::nullopt;
    if (!refresh_playground(app.dev, *tab, layer, language)) return std::nullopt;
    PlaygroundState& state = app.dev.playground;
    // A share of its own keeps the result alive while rows, menus and texture use it, whatever
    // becomes of the cache.
    const std::shared_ptr<const PlaygroundResult> result = state.cache.result;
    const auto& t = ui.tokens();
    section_divider(ui);
    const std::array<HeaderAction, 1> reset_action = {HeaderAction{Icon::Reset, tr("Reset")}};
    // Reset is offered only while some value has been tried out.
    const bool reset = section_header(ui, tr("Playground"),
                                      state.values.empty() ? std::span<const HeaderAction>{}
                                                           : std::span<const HeaderAction>(reset_action),
                                      false)
                           .has_value();
    const Rect strip = ui.allocate(ui.available_width(), kPlaygroundPreviewHeight);
    const Rect box{strip.x0 + 16, strip.y0, std::max(strip.x0 + 16, strip.x1 - 16), strip.y1};
    ui.painter().fill_rect(box, t[12], 6);
    if (result->thumbnail) {
        if (const ui_support::Texture* tex = dev_texture(ui, "playground", result, &*result->thumbnail)) {
            // Pixels become points: 400 pixels at 2 pixels per point are 200 points wide. The
            // floor of 0.5 rules out a division by zero.
            const float iw = static_cast<float>(result->thumbnail->width) / std::max(ui.ppp(), 0.5f);
            const float ih = static_cast<float>(result->thumbnail->height) / std::max(ui.ppp(), 0.5f);
            // Fits the picture inside the box with 8 points of margin and never enlarges it. A
            // picture 200 points wide in a box of 116 is scaled by 0.5 if its height allows; a box
            // narrower than the margins gives 0 rather than a negative scale.
            const float s = std::max(
                0.0f, std::min({1.0f, (box.x1 - box.x0 - 16) / iw, (kPlaygroundPreviewHeight - 16) / ih}));
            const float cx = mid(box.x0, box.x1), cy = mid(box.y0, box.y1);
            draw_dev_texture(*tex, {cx - iw * s / 2, cy - ih * s / 2, cx + iw * s / 2, cy + ih * s / 2});
        }
    }
    add_space(ui, 4);
    std::optional<PlaygroundEdit> edit;
    for (const PlaygroundRow& row : playground_rows(result->properties)) {
        const WidgetId id = child_id(keyed_number("playground_row", layer), row.name);
        if (row.kind == PlaygroundRowKind::boolean) {
            inset_row(ui, playground_row_height(row.kind), [&](ControlRow& r) {
                r.next(std::max(r.rect().x1 - 16 - r.x(), 40.0f));
                // The type is tested first because reading a bool from another JSON type throws;
                // such a value shows as unchecked.
                const bool checked = row.value.is_boolean() && row.value.get<bool>();
                if (checkbox_row(ui, id, checked, row.name)) edit = playground_boolean_edit(row);
            });
            continue;
        }
        inset_row(ui, playground_row_height(row.kind), [&](ControlRow& r) {
            const float lw = ui.text_width(row.name, 11);
            r.next(lw, 14);
            label_galley(ui, row.name, t[6]);
            // The field takes the rest of the row after the label and its 14-point gap, up to the
            // 16-point inset, but at least 60 points even if it then runs over.
            const float w = std::max(r.rect().x1 - 16 - r.x(), 60.0f);
            const Rect field = r.next(w);
            const std::string shown = playground_shown_text(row);
            if (row.kind == PlaygroundRowKind::text) {
                // Text that playground_text_edit turns down yields no edit, so the property keeps
                // its value.
                if (auto committed =
                        inline_text_field(ui, child_id(keyed_number("playground_text", layer), row.name),
                                          shown, field, {}, row.name))
                    if (auto e = playground_text_edit(row, *committed)) edit = std::move(*e);
                return;
            }
            const Response f = dropdown_field(ui, id, shown, w);
            dropdown_popup(ui, id, f, dropdown_popup_width(w), [&](Ui& menu) {
                // The choice is carried out of the menu as a value, and the popup is closed from
                // inside it, since CloseCurrentPopup acts on the popup being drawn.
                std::optional<json::Json> chosen;
                playground_option_menu(menu, playground_definition(result->properties, row.name), chosen);
                if (chosen) {
                    edit = PlaygroundEdit{row.name, std::move(*chosen)};
                    ImGui::CloseCurrentPopup();
                }
            });
        });
    }
    hint(ui, tr("What you try here changes this preview and the code below, not the file"));
    // Taken before the edits are applied, so the code matches the preview drawn above; a change
    // made now reaches both in a later frame.
    std::optional<std::string> code = playground_code(state);
    apply_playground_edits(state, reset, std::move(edit));
    return code;
}

void ready_for_dev_list(AppState& app, Ui& ui) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // A reference into the cache in app.dev, so nothing that might refresh that cache may run
    // until the loop over the items is finished.
    const std::vector<engine::ReadyForDevEntry>& items = refresh_ready_for_dev_cache(app.dev, *tab);
    const model::Document& doc = *tab->document;
    const auto& t = ui.tokens();
    section_divider(ui);
    section_header(ui, kReadyForDev.get(), {}, items.empty());
    // Kept within the label array, which it indexes below; the stored filter itself is not
    // rewritten.
    const std::uint64_t filter = clamped_dev_status_filter(app.dev.dev_status_filter);
    inset_row(ui, 32, [&](ControlRow& row) {
        const float w = std::max(ui.available_width() - 32, 40.0f);
        row.next(w);
        const WidgetId id = kReadyFilterId;
        const Response field = dropdown_field(ui, id, tr(kDevStatusFilterLabels[filter]), w);
        dropdown_popup(ui, id, field, dropdown_popup_width(w), [&](Ui& menu) {
            for (std::size_t i = 0; i < kDevStatusFilterLabels.size(); ++i)
                if (menu_check_item(menu, keyed_number("ready_filter_entry", i), i == filter,
                                    tr(kDevStatusFilterLabels[i]))) {
                    // The rows below still come from the list fetched above; the new filter counts
                    // from the next refresh.
                    app.dev.dev_status_filter = i;
                    ImGui::CloseCurrentPopup();
                }
        });
    });
    if (items.empty()) {
        hint(ui, kNothingReady.get());
        return;
    }
    std::optional<engine::NodeId> focus_target, go_to;
    for (const engine::ReadyForDevEntry& item : items) {
        const Rect r = ui.allocate(ui.available_width(), 28);
        const float cy = mid(r.y0, r.y1);
        const Rect button{r.x1 - 26 - 11, cy - 11, r.x1 - 26 + 11, cy + 11};
        const bool row_hovered = pointer_in(ui, r);
        if (row_hovered) ui.painter().fill_rect({r.x0 + 8, r.y0, r.x1 - 8, r.y1}, t[10], 5);
        ui.painter().circle({r.x0 + 20, cy}, 4, item.status == model::DevStatus::readyForDev ? t[23] : t[7],
                            0);
        const model::Node* page = doc.nodes.find(item.page);
        // A page that cannot be found gives an empty text of no width, and the row's name gains
        // the room.
        const auto pg = ui.text(page ? std::string_view(page->name) : std::string_view(), 10);
        const float pw = std::min(pg->width, 90.0f);
        // Page names show at most 90 points, aligned to the right. The text is placed by its full
        // width, so a name 120 wide loses its first 30 points and keeps its end.
        ui.painter().push_clip({r.x1 - 16 - pw, r.y0, r.x1 - 16, r.y1});
        ui.painter().galley(pg, {r.x1 - 16 - pg->width, cy - pg->height / 2}, t[6]);
        ui.painter().pop_clip();
        // What is left between the status dot and the page name: a row 300 wide with a page name
        // of 90 leaves 156.
        const float room = std::max((r.x1 - 16 - pw - 8) - (r.x0 + 30), 10.0f);
        const auto name = elided_galley(ui, item.name, 11, room);
        ui.painter().galley(name, {r.x0 + 30, cy - name->height / 2}, t[5]);
        // The focus button takes the pointer before the row does.
        if (row_hovered || pointer_in(ui, button)) {
            // Covers the end of the page name with the hover colour, so the icon does not sit on
            // top of letters.
            ui.painter().fill_rect({r.x1 - 41, r.y0 + 2, r.x1 - 8, r.y1 - 2}, t[10], 5);
            if (icon_button(ui, keyed_number("ready_focus", item.id), button, Icon::Eye,
                            tr("Open in focus view")))
                focus_target = item.id;
        }
        const WidgetId row_id = keyed_number("ready_row", item.id);
        const Response resp = ui.interact(row_id, r, Sense::click);
        name_by_tooltip(ui, row_id, resp, tr_format("Go to {name}", {{"name", item.name}}));
        a11y_button(ui, resp, item.name);
        // The position is tested as well, so a click on the focus button never counts as a click
        // on the row.
        if (resp.clicked && !pointer_in(ui, button)) go_to = item.id;
    }
    // Acted on after the loop, because a step may change the cache that the items live in. Focus
    // comes first, so one action at most runs per frame.
    if (focus_target)
        run(app, act_ready_focus(*focus_target));
    else if (go_to)
        run(app, act_ready_go_to(*go_to));
    add_space(ui, 4);
}

void plugins_run_menu(AppState& app, Ui& ui) {
    const std::vector<PluginRunEntry> entries = plugin_run_entries(app.session.plugins);
    if (entries.empty()) return;
    const auto& t = ui.tokens();
    section_divider(ui);
    section_header(ui, tr("Plugins"), {}, false);
    // Points into `entries`, which stays unchanged until the end of the function, so the pointer
    // is still valid after the loop.
    const PluginRunEntry* clicked = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PluginRunEntry& e = entries[i];
        const Rect r = ui.allocate(ui.available_width(), 28);
        // Uses both ids, because two plugins may name a command alike.
        const WidgetId id = child_id(ui_support::keyed_pair("plugin_run", e.plugin_id), e.command_id);
        const Response resp = ui.interact(id, r, Sense::click);
        const float cy = mid(r.y0, r.y1);
        if (resp.hovered) {
            ui.set_tooltip(id, tr_format("Run {label}", {{"label", e.label}}));
            ui.painter().fill_rect({r.x0 + 8, r.y0, r.x1 - 8, r.y1}, t[10], 5);
        }
        paint_icon(ui.painter(), {r.x0 + 16, cy - 6, r.x0 + 28, cy + 6}, Icon::Panels, t[8], ui.ppp());
        // The text starts 36 points in and stops 16 short of the right edge, hence the 52.
        const auto g = elided_galley(ui, e.label, 11, std::max(r.x1 - r.x0 - 52, 10.0f));
        ui.painter().galley(g, {r.x0 + 36, cy - g->height / 2}, t[5]);
        a11y_button(ui, resp, e.label);
        if (resp.clicked) clicked = &e;
    }
    // As the Plugins menu runs it: a command with parameters opens its form first.
    if (clicked) run_plugin_command(app, clicked->plugin_id, clicked->command_id);
    add_space(ui, 4);
}

}  // namespace brendosta::ui
