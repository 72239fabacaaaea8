/*
 * Draws the design panel's Export section anew each frame from a model built out of the document
 * and the given layer ids. Widgets here do not write to the document: what a field, menu or button
 * returns is turned into a command or a list of steps, and run hands that to the app at once. Rows
 * are addressed by their index in the list the layers share, which also keys their widget ids.
 * What lasts between frames is kept elsewhere: the preview's state in the UI memory, its open flag
 * in the app settings.
 */
#include "ui/panels/export/export_section_draw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui-support/texture.h"
#include "ui/canvas/frame_regions.h"
#include "ui/icons/icons.h"
#include "ui/panels/export/export_options.h"
#include "ui/panels/export/export_options_draw.h"
#include "ui/panels/export/export_rows.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/vector/scale_panel_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;

namespace {

void run(AppState& app, std::vector<UiStep> steps) {
    if (!steps.empty()) run_ui_steps(app, steps);
}

// The edit builders return no command when the typed text means the value already stored, so such
// an edit runs nothing.
void run(AppState& app, std::optional<Command> c) {
    if (c) run_ui_steps(app, std::vector<UiStep>{std::move(*c)});
}

// A row of height `height`: its content 16 in from both sides, 24 high, centred.
Rect panel_row(Ui& ui, float height) {
    // In a panel 280 wide the content runs from 16 to 264. Below a width of 32 the right side
    // would pass the left one, so it is held at the left and the content is 0 wide, not negative.
    const Rect r = ui.allocate(ui.available_width(), height);
    const float top = r.y0 + (height - kControlHeight) / 2;
    return {r.x0 + 16, top, std::max(r.x0 + 16, r.x1 - 16), top + kControlHeight};
}

// The widest size text and format label of the rows, for their shared columns.
ExportColumns section_columns(Ui& ui, std::span<const model::ExportSetting> rows) {
    float size = 0, format = 0;
    for (const model::ExportSetting& s : rows) {
        // SVG and PDF rows draw no size field, so a size they store must not widen the column the
        // other rows use.
        if (export_has_size_field(s.format))
            size = std::max(size, ui.text(model::format_export_size(s.size), kUiFontSize)->width);
        format = std::max(format, ui.text(std::string(export_format_label(s.format)), kUiFontSize)->width);
    }
    return export_columns(size, format);
}

void setting_row(AppState& app, Ui& ui, const model::ExportSetting& s, const ExportRowTarget& target,
                 ExportColumns columns) {
    // Lays out size, suffix, format, options and remove from left to right, moving x along as each
    // is placed. Every edit names the row through target, so it reaches all the layers that share
    // the list.
    Rect area = panel_row(ui, kExportRowHeight);
    // The two buttons end under the header's plus: 8 from the edge rather than the fields' 16.
    area.x1 = std::max(area.x0, area.x1 + 8);
    // Measured after the right side has moved, or the 8 points gained would be missing from the
    // suffix, which takes what the other columns leave.
    const ExportRowLayout l = export_row_layout(s.format, area.x1 - area.x0, columns);
    float x = area.x0;
    const std::uint64_t index = target.index;
    if (l.size_field) {
        const Rect field{x, area.y0, x + l.size_width, area.y1};
        const auto presets = [&](Ui& pu) {
            const std::vector<std::string> choices = export_size_presets();
            // A preset is the same kind of text a user types, so both go through export_size_edit;
            // picking 2x on a row already at 2x sends nothing.
            if (auto preset = string_choice_popup(pu, keyed_number("export_size_item", index), choices)) {
                run(app, export_size_edit(target, s.size, *preset));
                ImGui::CloseCurrentPopup();
            }
        };
        if (auto text = presets_text_field(ui, keyed_number("export_size", index),
                                           model::format_export_size(s.size), field, presets, tr("Size")))
            run(app, export_size_edit(target, s.size, *text));
        x = field.x1 + kExportGap;
    }
    const Rect suffix{x, area.y0, x + l.suffix_width, area.y1};
    if (auto text = inline_text_field(ui, keyed_number("export_suffix", index), s.suffix, suffix,
                                      tr("Suffix"), tr("Suffix")))
        run(app, export_suffix_edit(target, s.suffix, *text));
    // The format and the two buttons keep to the row's right end, so that rows line up when a narrow
    // panel holds the suffix at its least width.
    x = std::max(area.x0, area.x1 - l.format_width - 2 * kExportButtonSide - 2 * kExportGap);

    const Rect format{x, area.y0, x + l.format_width, area.y1};
    const Response opener =
        dropdown_field_at(ui, keyed_number("export_format", index), format, export_format_label(s.format));
    dropdown_popup(ui, keyed_number("export_format_menu", index), opener,
                   dropdown_popup_width(l.format_width), [&](Ui& pu) {
                       for (const ExportFormatRow& row : kExportFormatRows)
                           if (menu_item(pu, child_id(keyed_number("export_format_item", index), row.value),
                                         row.label)) {
                               // The current setting goes along so the edit can also drop a scale
                               // the new format ignores: a 2x PNG with suffix @2x turned into PDF
                               // sends size 1x and an empty suffix too.
                               run(app, std::optional<Command>(export_format_edit(target, row.format, &s)));
                               ImGui::CloseCurrentPopup();
                           }
                   });
    x = format.x1 + kExportGap;

    const float cy = (area.y0 + area.y1) / 2, half = kExportButtonSide / 2;
    const Rect more{x, cy - half, x + kExportButtonSide, cy + half};
    Response more_opener = ui.interact(keyed_number("export_more", index), more, Sense::click);
    if (more_opener.hovered) {
        ui.painter().fill_rect(more, ui.tokens()[10], kFieldRadius);
        ui.set_tooltip(more_opener.id, tr("Export settings"));
    }
    paint_icon(ui.painter(), {more.x0 + 4, more.y0 + 4, more.x1 - 4, more.y1 - 4}, Icon::Dots, ui.tokens()[8],
               ui.ppp());
    dropdown_popup(ui, keyed_number("export_more_popup", index), more_opener, kExportOptionsWidth,
                   [&](Ui& pu) {
                       if (auto patch = svg_options_patch(pu, s))
                           run(app, std::optional<Command>(export_option_edit(target, *patch)));
                   });
    x = more.x1 + kExportGap;

    const Rect remove{x, cy - half, x + kExportButtonSide, cy + half};
    if (icon_button(ui, keyed_number("export_remove", index), remove, Icon::Minus,
                    tr("Remove export setting")))
        run(app, std::optional<Command>(export_remove(target)));
}

void print_row(AppState& app, Ui& ui, const model::PrintSettings& print, const ExportRowTarget& target) {
    const auto& t = ui.tokens();
    const Rect r = panel_row(ui, kPrintRowHeight);
    const ui_support::WidgetId id = keyed_number("export_print", target.index);
    const ui_support::WidgetId popup = keyed_number("export_print_fields", target.index);
    // Asked before painting so that the row stays lit while its popup is open, even when the
    // pointer has left it.
    const bool open = ImGui::IsPopupOpen(ui_support::imgui_id(popup), ImGuiPopupFlags_None);
    const Response resp = ui.interact(id, r, Sense::click);
    if (resp.hovered || open) ui.painter().fill_rect(r, t[10], kFieldRadius);
    // Of the 32 points taken off, 8 lie before the text and 24 after it, where the icon fills the
    // stretch from 19 to 5 points before the right edge.
    const auto g =
        ui.text(elide_text_to_width(ui, print_summary(print), kUiFontSize, r.x1 - r.x0 - 32), kUiFontSize);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[6]);
    const float cx = r.x1 - 12, cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {cx - 7, cy - 7, cx + 7, cy + 7}, Icon::Dots, t[9], ui.ppp());
    name_by_tooltip(ui, id, resp, tr("PDF print settings"));
    dropdown_popup(ui, popup, resp, kExportOptionsWidth, [&](Ui& pu) {
        if (auto changed = pdf_print_options(pu, print))
            run(app, std::optional<Command>(export_print_edit(target, *changed)));
    });
}

bool preview_toggle(Ui& ui, bool open) {
    const auto& t = ui.tokens();
    const Rect r = panel_row(ui, kPreviewToggleHeight);
    const Response resp = ui.interact(key_id("export_preview_toggle"), r, Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, t[10], kFieldRadius);
    const float cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {r.x0 + 2, cy - 6, r.x0 + 14, cy + 6}, open ? Icon::Chevron : Icon::ChevronRight,
               t[9], ui.ppp());
    const auto g = ui.text(tr("Preview"), kUiFontSize);
    ui.painter().galley(g, {r.x0 + 20, cy - g->height / 2}, t[5]);
    return resp.clicked;
}

// Shows the last finished render of one layer and asks for a new one when needed. The render is
// made on a pool, so this frame may draw only the checkerboard and a later one the image.
void preview(AppState& app, Ui& ui, const model::Document& doc, NodeId layer) {
    const auto& t = ui.tokens();
    const Rect strip = ui.allocate(ui.available_width(), kPreviewStripHeight);
    const Rect frame{strip.x0 + 16, strip.y0, std::max(strip.x0 + 16, strip.x1 - 16), strip.y1 - 8};
    const engine::DocumentTab* tab = active_tab(app);
    const ExportPreviewTarget target{tab ? tab->id : 0, layer};
    // The state must outlive the frame, since a render asked for now is collected by a later call
    // with the same state.
    const std::shared_ptr<ExportPreviewState> state =
        ui.memory().shared<ExportPreviewState>(key_id("export_preview_tex"));
    // Called on the drawing thread with finished pixels. The texture is handed back as a void
    // pointer, and a null one marks an upload that failed.
    const PreviewUpload upload = [](const PreviewPixels& px) -> std::shared_ptr<void> {
        auto texture = std::make_shared<ui_support::Texture>();
        texture->upload(px.width, px.height, px.rgba.data());
        return texture->valid() ? texture : nullptr;
    };
    // The width goes over in screen pixels: a frame of 248 points at 2 pixels a point gives 496.
    const ExportPreviewFrame f = export_preview_frame(*state, doc, target, tab ? tab->revision : 0,
                                                      (frame.x1 - frame.x0) * ui.ppp(), ui.now(), upload);
    // A changed document is not rendered again until 0.3 s after the last start; without this
    // request an idle window might draw no frame at which to do it.
    if (f.repaint_after) request_repaint_after_secs(app, *f.repaint_after, "export preview");
    ui.painter().push_clip(frame);
    checkerboard(ui.painter(), frame, 8);
    ui.painter().stroke_rect(frame, t[3], 4, 1);
    if (const std::shared_ptr<void>* held = export_preview_texture(*state, target)) {
        // The cast is unchecked and must name the type the upload above created.
        const auto& texture = *std::static_pointer_cast<ui_support::Texture>(*held);
        const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
        const float scale = export_preview_scale(frame.x1 - frame.x0, frame.y1 - frame.y0, w, h, ui.ppp());
        const float cx = (frame.x0 + frame.x1) / 2, cy = (frame.y0 + frame.y1) / 2;
        const float hw = std::max(w, 1.0f) * scale / 2, hh = std::max(h, 1.0f) * scale / 2;
        ImGui::GetWindowDrawList()->AddImage(texture.id(), ImVec2(cx - hw, cy - hh),
                                             ImVec2(cx + hw, cy + hh));
    }
    ui.painter().pop_clip();
}

}  // namespace

void export_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const model::NodeId> ids) {
    const ExportSectionModel m = build_export_section(doc, ids);
    const HeaderAction plus[] = {{Icon::Plus, m.plus_tooltip}};
    // The command runs now, but m is not rebuilt: the rest of this frame still follows the model
    // made before the click.
    if (section_header(ui, tr("Export"), plus, m.dimmed))
        run(app, std::optional<Command>(export_plus_command(m)));
    if (m.mixed) {
        add_space(ui, 6);
        const float width = std::max(0.0f, ui.available_width() - 32);
        const auto g =
            ui.text(elide_text_to_width(ui, tr("Click + to replace mixed content"), 11, width), 11);
        const Rect r = ui.allocate(ui.available_width(), g->height);
        ui.painter().galley(g, {r.x0 + 16, r.y0}, ui.tokens()[6]);
        add_space(ui, 6);
    }
    const ExportColumns columns = section_columns(ui, m.rows);
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        const ExportRowTarget target{m.ids, i};
        setting_row(app, ui, m.rows[i], target, columns);
        if (m.rows[i].format == model::ExportFormat::pdf) print_row(app, ui, m.rows[i].print, target);
    }
    if (!m.has_items) return;
    // The flag flips before it is read below, so a click shows or hides the preview in the same
    // frame.
    if (preview_toggle(ui, app.settings.export_preview))
        app.settings.export_preview = !app.settings.export_preview;
    if (app.settings.export_preview && m.preview_layer) preview(app, ui, doc, *m.preview_layer);
    const auto& t = ui.tokens();
    if (wide_button_row(ui, key_id("export_button"), 40, 8, t[4], t[5], t[10], m.button_label))
        run(app, export_button_steps(doc, m));
}

}  // namespace brendosta::ui
