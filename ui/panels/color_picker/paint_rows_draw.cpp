/*
 * Draws the picker's rows for image and pattern paints and sends what the user changes. The
 * controls edit the working paint, or a copy of its pattern, and pass it to
 * apply_color_picker_edit: live while a drag goes on, then once more as final, followed by
 * finish_color_picker_edit. Menu choices and the rotate button send and finish in one go. Presets
 * on a layer's fill or stroke, and saving or deleting a preset, run engine commands instead. A
 * preset name being typed is kept in the UI memory from frame to frame.
 */
#include "ui/panels/color_picker/paint_rows_draw.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <thread>

#include <imgui.h>

#include "base/unicode.h"
#include "render/codecs/image_cache.h"
#include "ui/files/file_actions.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/color_picker/paint_edits.h"
#include "ui/panels/color_picker/picked_image.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using model::Paint;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr float kWidth = 240;
constexpr float kInset = 16;

void space(Ui& ui, float h) {
    ui.allocate(kWidth, h);
}

// For choices made in one click, with no live steps of their own. The paint is sent before
// finishing, so that the edit ends with the new paint in place.
void apply_final(AppState& app, const ColorPickerTarget& target, const Paint& paint) {
    apply_color_picker_edit(app, target, paint, false);
    finish_color_picker_edit(app);
}

// Indexed by ImageScaleMode, and the menu casts the index back to it, so the order must follow the
// enum.
constexpr std::array<std::string_view, 4> kScaleModes = {i18n::tr_key("Fill"), i18n::tr_key("Fit"),
                                                         i18n::tr_key("Crop"), i18n::tr_key("Tile")};
// The order must match the cases of filter_field and the keys in filters_json; otherwise a slider
// would change a different adjustment from the one its label names.
constexpr std::array<std::string_view, 7> kAdjustments = {
    i18n::tr_key("Exposure"),    i18n::tr_key("Contrast"), i18n::tr_key("Saturation"),
    i18n::tr_key("Temperature"), i18n::tr_key("Tint"),     i18n::tr_key("Highlights"),
    i18n::tr_key("Shadows")};

// Gives a reference into f, so that a slider can write through it. Any index past 5 means shadows.
float& filter_field(model::ImageFilters& f, std::size_t i) {
    switch (i) {
        case 0:
            return f.exposure;
        case 1:
            return f.contrast;
        case 2:
            return f.saturation;
        case 3:
            return f.temperature;
        case 4:
            return f.tint;
        case 5:
            return f.highlights;
        default:
            return f.shadows;
    }
}

json::Json filters_json(const model::ImageFilters& f) {
    json::Json out = json::Json::object();
    // filter_field needs a changeable object to return a reference, hence the copy of the const
    // input.
    model::ImageFilters copy = f;
    static constexpr std::array<std::string_view, 7> kKeys = {
        "exposure", "contrast", "saturation", "temperature", "tint", "highlights", "shadows"};
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        out[std::string(kKeys[i])] = json::json_f32(filter_field(copy, i));
    return out;
}

// A preset by key or name: on a layer's fill or stroke the engine resolves it; elsewhere the picker does.
void apply_preset(AppState& app, const ColorPickerTarget& target, Paint& paint, const std::string& name) {
    if (const auto* layers = std::get_if<LayerPaintTarget>(&target)) {
        json::Json params = json::Json::object();
        params["ids"] = ids_json(layers->ids);
        params["target"] = layers->is_fill ? "fill" : "stroke";
        params["index"] = json::json_uint(layers->index);
        params["preset"] = name;
        // Sends the name with all the layer ids in one command. The working paint is not touched
        // on this path, so the sliders drawn later in the same frame still show its earlier
        // values.
        run_ui_command(app, "image.adjust", std::move(params));
        return;
    }
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // An unknown name or a paint that is not an image leaves everything as it was and sends
    // nothing.
    if (apply_preset_to_paint(paint, name, tab->document->image_presets)) apply_final(app, target, paint);
}

// Draws one adjustment as a label and a slider from −1 to 1 with 0 in the middle. The paint must
// hold an image. A drag writes its value straight into the paint, and the whole paint is sent at
// each change.
void adjustment_slider(AppState& app, Ui& ui, const ColorPickerTarget& target, Paint& paint, std::size_t i) {
    auto& image = model::paint_get<model::ImagePaint>(paint.kind);
    const auto& t = ui.tokens();
    space(ui, 6);
    const Rect row = ui.allocate(kWidth, 18);
    const auto g = ui.text(tr(kAdjustments[i]), kUiFontSize);
    ui.painter().galley(g, {row.x0 + kInset, (row.y0 + row.y1 - g->height) / 2}, t[5]);
    // In a row 240 wide the track starts at 16 + 76 = 92 and ends at 224, so it is 132 wide with
    // its middle at 158. A value of 0.5 puts the knob 33 to the right, at 191.
    const Rect track{row.x0 + kInset + 76, (row.y0 + row.y1) / 2 - 2, row.x1 - kInset,
                     (row.y0 + row.y1) / 2 + 2};
    ui.painter().fill_rect(track, t[3], 2);
    const float mid = (track.x0 + track.x1) / 2;
    float& value = filter_field(image.filters, i);
    const float x = mid + std::clamp(value, -1.0f, 1.0f) * track.width() / 2;
    // The filled part grows from the middle towards either side, so the two ends are sorted for
    // negative values.
    ui.painter().fill_rect({std::min(mid, x), track.y0, std::max(mid, x), track.y1}, t[14], 2);
    // Wider than the track by the knob's radius of 6 at both ends, so the knob can be grabbed
    // whole at −1 and 1.
    const Rect hit{track.x0 - 6, row.y0, track.x1 + 6, row.y1};
    const Response r = ui.interact(keyed_number("cp_adjust", i), hit, Sense::click_and_drag, false);
    ui.painter().circle({x, (row.y0 + row.y1) / 2}, 6, t[0], 0);
    ui.painter().circle({x, (row.y0 + row.y1) / 2}, 6, t[7], 1);
    const bool ended = r.clicked || r.drag_stopped;
    if ((r.held || ended) && r.pointer) {
        const float v = std::clamp((r.pointer->x - mid) / (track.width() / 2), -1.0f, 1.0f);
        // A held pointer that has not changed the value sends nothing. The end of the gesture is
        // sent even with an equal value, because the last live step still needs a final one.
        if (v != value || ended) {
            value = v;
            apply_color_picker_edit(app, target, paint, !ended);
        }
    }
    // Kept outside the pointer check, so a release without a pointer position still ends the open
    // edit.
    if (ended) finish_color_picker_edit(app);
}

}  // namespace

void image_rows(AppState& app, Ui& ui, const ColorPickerTarget& target, Paint& paint) {
    // Refers into the paint, so changes made through it are part of what gets sent. The paint's
    // kind must not be replaced while these rows are drawn.
    auto& image = model::paint_get<model::ImagePaint>(paint.kind);
    const engine::DocumentTab* tab = active_tab(app);
    // A copy, because the menu below runs image.deletePreset while it is still walking this list
    // and using its names.
    const std::vector<model::ImagePreset> presets =
        tab && tab->document ? tab->document->image_presets : std::vector<model::ImagePreset>{};
    space(ui, 8);
    {
        const Rect row = ui.allocate(kWidth, 24);
        const Rect field{row.x0 + kInset, row.y0, row.x0 + kInset + 100, row.y1};
        const std::size_t mode = static_cast<std::size_t>(image.scale_mode);
        // The index is capped at 3, so a mode outside the table shows the last label instead of
        // reading past the end.
        const Response r = dropdown_field_at(ui, key_id("cp_scale_mode"), field,
                                             tr(kScaleModes[std::min<std::size_t>(mode, 3)]));
        dropdown_popup(ui, keyed_pair("cp_scale_mode", "popup"), r, 120, [&](Ui& u) {
            for (std::size_t i = 0; i < kScaleModes.size(); ++i)
                if (menu_item(u, keyed_number("cp_scale_mode_item", i), tr(kScaleModes[i]))) {
                    image.scale_mode = static_cast<model::ImageScaleMode>(i);
                    apply_final(app, target, paint);
                    ImGui::CloseCurrentPopup();
                }
        });
        if (icon_button(ui, key_id("cp_image_rotate"), {field.x1 + 8, row.y0, field.x1 + 32, row.y1},
                        Icon::Rotate, tr("Rotate 90°"))) {
            rotate_image(image);
            apply_final(app, target, paint);
        }
    }
    {
        // The profile the picture carries, as the canvas reads it.
        std::optional<std::string> profile;
        if (tab && tab->document)
            if (const model::StoredImage* stored = tab->document->images.find(image.image))
                profile = render::embedded_profile_name(image.image, stored);
        // No profile value also covers a picture that the document does not hold. An empty name
        // means that a profile was found but has no name to show.
        const std::string name = !profile           ? std::string(tr("Unknown — treated as sRGB"))
                                 : profile->empty() ? std::string(tr("Embedded profile"))
                                                    : *profile;
        space(ui, 8);
        // Measured before the row is allocated, because a long profile name wraps at 208 and the
        // height of the row depends on the result.
        const auto g = ui.text(tr_format("Color profile: {name}", {{"name", name}}), kUiFontSize,
                               ui_support::FontFamily::proportional, kWidth - 2 * kInset);
        const Rect row = ui.allocate(kWidth, g->height + 2);
        ui.painter().galley(g, {row.x0 + kInset, row.y0}, ui.tokens()[6]);
    }
    space(ui, 8);
    // Holds the choice from the menu or the Reset button until both are drawn; it is then applied
    // once, so the label and the button's state within this frame come from the same filters.
    std::optional<std::string> action;
    {
        const Rect row = ui.allocate(kWidth, 24);
        const Rect field{row.x0 + kInset, row.y0, row.x0 + kInset + 152, row.y1};
        const Response r = dropdown_field_at(ui, key_id("cp_presets"), field,
                                             tr(adjustment_preset_label(image.filters, presets)));
        name_by_tooltip(ui, r.id, r, tr("Adjustment presets"));
        dropdown_popup(ui, keyed_pair("cp_presets", "popup"), r, 180, [&](Ui& u) {
            for (const model::BuiltinImagePreset& b : model::kBuiltinImagePresets) {
                // Left out of the menu because it has its own button beside the field.
                if (b.name == "reset") continue;
                if (menu_item(u, keyed_pair("cp_preset", b.name), tr(b.label))) {
                    action = std::string(b.name);
                    ImGui::CloseCurrentPopup();
                }
            }
            menu_separator(u);
            for (const model::ImagePreset& p : presets) {
                // Drawn by hand instead of with menu_item, to make room for a delete button inside
                // the row.
                const Rect item = u.allocate(std::max(180.0f, u.available_width()), 26);
                const Response ir = u.interact(keyed_pair("cp_preset_doc", p.name), item, Sense::click);
                if (ir.hovered) u.painter().fill_rect(item, u.tokens()[31], 5);
                const auto g = u.text(p.name, 11.5f);
                u.painter().galley(g, {item.x0 + 8, (item.y0 + item.y1 - g->height) / 2}, u.tokens()[30]);
                bool deleted = false;
                if (ir.hovered ||
                    u.memory().get<bool>(keyed_pair("cp_preset_del_hover", p.name)).value_or(false)) {
                    const Rect del{item.x1 - 24, item.y0 + 3, item.x1 - 4, item.y1 - 3};
                    if (icon_button(u, keyed_pair("cp_preset_del", p.name), del, Icon::Close,
                                    tr("Delete preset"))) {
                        run_ui_command(app, "image.deletePreset", json::Json{{"name", p.name}});
                        deleted = true;
                        ImGui::CloseCurrentPopup();
                    }
                }
                // The delete button lies inside the row, so a click on it may count for the row
                // too; the flag stops a preset just deleted from also being applied.
                if (ir.clicked && !deleted) {
                    action = p.name;
                    ImGui::CloseCurrentPopup();
                }
            }
            if (!presets.empty()) menu_separator(u);
            if (menu_item(u, key_id("cp_preset_save"), tr("Save as preset…"))) {
                // Storing a suggested name is what opens the naming row further down, which shows
                // for as long as this entry exists. With two document presets the suggestion is
                // "Preset 3".
                u.memory().set(key_id("cp_preset_name"), next_preset_name(presets.size()));
                ImGui::CloseCurrentPopup();
            }
        });
        const Rect reset{field.x1 + 8, row.y0, field.x1 + 8 + text_button_width(ui, tr("Reset")), row.y1};
        const Response rr = text_button_at(ui, key_id("cp_preset_reset"), reset, tr("Reset"), false,
                                           !model::filters_are_identity(image.filters));
        name_by_tooltip(ui, rr.id, rr, tr("Reset adjustments"));
        // Takes the same path as a built-in preset, so on layers the engine does the reset. The
        // filters are tested again here, so a click with nothing to reset sends no command.
        if (rr.clicked && !model::filters_are_identity(image.filters)) action = "reset";
    }
    if (action) apply_preset(app, target, paint, *action);

    const WidgetId name_id = key_id("cp_preset_name");
    // Drawn from the frame in which "Save as preset…" is chosen until a save removes the entry.
    if (std::optional<std::string> pending = ui.memory().get<std::string>(name_id)) {
        space(ui, 8);
        const Rect row = ui.allocate(kWidth, 24);
        const Rect field{row.x0 + kInset, row.y0, row.x0 + kInset + 136, row.y1};
        bool save = false;
        if (auto text =
                inline_text_field(ui, key_id("cp_preset_field"), *pending, field, tr("Name"), tr("Name"))) {
            pending = *text;
            // Enter is looked at only when the field hands back text in this frame, so an Enter
            // meant for another control does not save the preset.
            save = ui.any_key_pressed("Enter");
        }
        // The trimmed name is what gets saved and must not be empty. The untrimmed text goes back
        // to memory, so that a space typed between two words is not lost before the second word
        // arrives.
        const std::string trimmed = std::string(base::trim_white_space(*pending));
        const Rect button{field.x1 + 8, row.y0, field.x1 + 8 + text_button_width(ui, tr("Save")), row.y1};
        if (text_button_at(ui, key_id("cp_preset_save_button"), button, tr("Save"), true, !trimmed.empty())
                .clicked)
            save = true;
        if (save && !trimmed.empty()) {
            // Saves the adjustments as they stand in the working paint; the paint itself is not
            // changed or sent.
            run_ui_command(app, "image.savePreset",
                           json::Json{{"name", trimmed}, {"filters", filters_json(image.filters)}});
            ui.memory().remove<std::string>(name_id);
        } else {
            ui.memory().set(name_id, *pending);
        }
    }
    for (std::size_t i = 0; i < kAdjustments.size(); ++i)
        adjustment_slider(app, ui, target, paint, i);
}

// All controls work on a copy of the pattern and note in `phase` how their change is to be sent.
// The paint is written and sent once at the end, so the rows must not return early after a change.
void pattern_rows(AppState& app, Ui& ui, const ColorPickerTarget& target, Paint& paint) {
    model::PatternPaint copy = model::paint_get<model::PatternPaint>(paint.kind);
    int phase = 2;  // 0 committed, 1 live, 2 nothing
    const engine::DocumentTab* tab = active_tab(app);
    // Null when the source layer no longer exists; the pattern keeps its id, and the field says
    // that the layer is missing.
    const model::Node* source = tab && tab->document ? tab->document->nodes.find(copy.source) : nullptr;
    space(ui, 8);
    {
        const Rect row = ui.allocate(kWidth, 24);
        const Rect field{row.x0 + kInset, row.y0, row.x0 + kInset + 208, row.y1};
        const Response r = dropdown_field_at(ui, key_id("cp_pattern_source"), field,
                                             source ? std::string_view(source->name) : tr("Missing layer"));
        name_by_tooltip(ui, r.id, r, tr("Pattern source"));
        dropdown_popup(
            ui, keyed_pair("cp_pattern_source", "popup"), r, 208,
            [&](Ui& u) {
                for (const auto& [id, name] : pattern_source_candidates(app, target))
                    if (menu_check_item(u, keyed_number("cp_pattern_candidate", id), id == copy.source,
                                        name)) {
                        // The tile type, alignment, scale and spacing stay as they are, unlike
                        // with paint_as_pattern, which starts from a fresh pattern.
                        copy.source = id;
                        phase = 0;
                        ImGui::CloseCurrentPopup();
                    }
            },
            320);
    }
    space(ui, 8);
    {
        // Both tables follow the order of their enums, PatternTile and PatternAlign, since the
        // menus cast the chosen index back.
        static constexpr std::array<std::string_view, 3> kTiles = {
            i18n::tr_key("Grid"), i18n::tr_key("Horizontal hex"), i18n::tr_key("Vertical hex")};
        static constexpr std::array<std::string_view, 3> kAligns = {
            i18n::tr_key("Start"), i18n::tr_key("Center"), i18n::tr_key("End")};
        const Rect row = ui.allocate(kWidth, 24);
        const Rect tile{row.x0 + kInset, row.y0, row.x0 + kInset + 120, row.y1};
        const Rect align{tile.x1 + 8, row.y0, tile.x1 + 88, row.y1};
        const Response tr_ =
            dropdown_field_at(ui, key_id("cp_pattern_tile"), tile,
                              tr(kTiles[std::min<std::size_t>(static_cast<std::size_t>(copy.tile), 2)]));
        name_by_tooltip(ui, tr_.id, tr_, tr("Tile type"));
        // As wide as its longest name in the language shown, past the check mark and the padding.
        float tile_list = 140;
        for (std::string_view name : kTiles)
            tile_list = std::max(tile_list, ui.text_width(tr(name), 11) + 48);
        dropdown_popup(ui, keyed_pair("cp_pattern_tile", "popup"), tr_, tile_list, [&](Ui& u) {
            // The check mark compares the uncapped value, so a tile type outside the table shows
            // the last label in the field but no mark in the list.
            for (std::size_t i = 0; i < kTiles.size(); ++i)
                if (menu_check_item(u, keyed_number("cp_tile_item", i),
                                    static_cast<std::size_t>(copy.tile) == i, tr(kTiles[i]))) {
                    copy.tile = static_cast<model::PatternTile>(i);
                    phase = 0;
                    ImGui::CloseCurrentPopup();
                }
        });
        const Response ar =
            dropdown_field_at(ui, key_id("cp_pattern_align"), align,
                              tr(kAligns[std::min<std::size_t>(static_cast<std::size_t>(copy.align), 2)]));
        name_by_tooltip(ui, ar.id, ar, tr("Pattern alignment"));
        float align_list = 100;
        for (std::string_view name : kAligns)
            align_list = std::max(align_list, ui.text_width(tr(name), 11) + 48);
        dropdown_popup(ui, keyed_pair("cp_pattern_align", "popup"), ar, align_list, [&](Ui& u) {
            for (std::size_t i = 0; i < kAligns.size(); ++i)
                if (menu_check_item(u, keyed_number("cp_align_item", i),
                                    static_cast<std::size_t>(copy.align) == i, tr(kAligns[i]))) {
                    copy.align = static_cast<model::PatternAlign>(i);
                    phase = 0;
                    ImGui::CloseCurrentPopup();
                }
        });
    }
    space(ui, 8);
    {
        const Rect row = ui.allocate(kWidth, 24);
        float x = row.x0 + kInset;
        // Three fields share one row, so the cursor is placed by hand. Every field is 64 wide and
        // the next starts 72 further on: they begin at 16, 88 and 160, and the last one ends at
        // 224, the right inset.
        const auto field = [&](std::string_view id, Icon icon, std::string_view name, double value,
                               std::string_view suffix) {
            ImGui::SetCursorScreenPos(ImVec2(x, row.y0));
            x += 72;
            NumberFieldArgs args;
            args.label = LabelIcon{icon, std::string(tr(name))};
            args.value = value;
            args.width = 64;
            args.suffix = std::string(suffix);
            args.placeholder = std::string();
            return number_field(ui, key_id(id), args);
        };
        const auto take = [&](const NumberFieldOutput& out, auto&& store) {
            if (const auto* set = std::get_if<FieldSet>(&out.change)) {
                store(set->value);
                // A drag that is still going on is a live step; a typed value, or the last step of
                // a drag, is final.
                phase = set->from_drag && !set->drag_finished ? 1 : 0;
            } else if (const auto* rel = std::get_if<FieldRelative>(&out.change);
                       rel && rel->operation == EntryOperation::add) {
                store(rel->operand);
                phase = 0;
            }
        };
        // Shown as a percentage and stored as a factor: 0.25 appears as 25, and an entry of 25 is
        // stored as 0.25 again.
        take(field("cp_pattern_scale", Icon::Scale, i18n::tr_key("Pattern scale"), copy.scale * 100, "%"),
             [&](double v) { copy.scale = pattern_scale_from_percent(v); });
        take(field("cp_pattern_gap_x", Icon::PaddingH, "Horizontal spacing", copy.spacing.x, ""),
             [&](double v) { copy.spacing.x = pattern_spacing_from_entry(v); });
        take(field("cp_pattern_gap_y", Icon::PaddingV, "Vertical spacing", copy.spacing.y, ""),
             [&](double v) { copy.spacing.y = pattern_spacing_from_entry(v); });
        // The fields left the cursor at positions set by hand, so it goes back to the row's lower
        // left corner for whatever follows. The empty item is there because ImGui expects one
        // after a cursor move before it extends the window's bounds.
        ImGui::SetCursorScreenPos(ImVec2(row.x0, row.y1));
        ImGui::Dummy(ImVec2(0, 0));
    }
    // Without a change the paint stays untouched, so merely drawing the rows never sends an edit.
    if (phase == 2) return;
    paint.kind = copy;
    apply_color_picker_edit(app, target, paint, phase == 1);
    // A live step leaves the edit open for the next frame of the drag; the drag's last step
    // arrives with phase 0 and closes it.
    if (phase != 1) finish_color_picker_edit(app);
}

// The target is captured by value because the callback may run after the caller's own has gone.
// The callback also works on the AppState it is handed, not on `app`. With no path chosen the
// paint stays as it is; otherwise the first path goes on to start_picked_image_read.
void request_picked_image(AppState& app, const ColorPickerTarget& target) {
    const std::vector<std::string> extensions = {"png", "jpg", "jpeg", "webp", "gif", "tif", "tiff"};
    request_file_dialog(app, DialogKind::open_one, tr("Choose image"), "", extensions, true,
                        [target](AppState& a, std::vector<std::string> paths) {
                            if (paths.empty()) return;
                            start_picked_image_read(a, target, paths.front());
                        });
}

}  // namespace brendosta::ui
