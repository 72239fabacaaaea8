/*
 * Draws the stroke settings from one snapshot of the selection and hands edits on. common_stroke
 * first reduces the selected layers to a single stroke or to nothing, and advanced_stroke_settings
 * draws its sections from that result. Without a common stroke the profile, brush, join and cap
 * fields read "Mixed", and the rows for dash, brush parameters and miter angle are left out. The
 * other helpers turn stored values into shown ones. The document is only read here: changes leave
 * through the live_edit functions, the menus and run_ui_command.
 */
#include "ui/panels/design/advanced_stroke.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/node/property_language.h"
#include "model/stroke.h"
#include "pathops/brush.h"
#include "ui/icons/icons.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/stroke_previews.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;

// Draws one number field and returns the new absolute value, if there is one. The result goes
// straight into a live_edit call in the same frame, also when it is empty.
std::optional<FieldSet> value_field(Ui& ui, std::string_view id, double value, float width,
                                    std::string suffix = {}, double step = 1,
                                    FieldLabel label = LabelNone{}) {
    NumberFieldArgs a;
    a.label = std::move(label);
    a.value = value;
    a.width = width;
    a.suffix = std::move(suffix);
    a.step = step;
    a.placeholder = std::string(tr("Mixed"));
    return absolute_change(number_field(ui, key_id(id), a).change);
}

// A box 56 wide and 10 high, centred vertically, whose right end stays 22 short of the field's.
// For a field spanning 0..200 by 0..24 it is 122..178 by 7..17.
Rect preview_rect(Rect box) {
    const float cy = (box.y0 + box.y1) / 2;
    return {box.x1 - 78, cy - 5, box.x1 - 22, cy + 5};
}

}  // namespace

// Ids the document no longer finds are skipped, so a stale selection still gives a stroke. An
// empty result has two causes, which callers can't tell apart: two strokes differ, or no layer was
// found.
std::optional<model::StrokeProps> common_stroke(const model::Document& doc, std::span<const NodeId> ids) {
    std::optional<model::StrokeProps> first;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        if (!first)
            first = *n->stroke;
        else if (!(*first == *n->stroke))
            return std::nullopt;
    }
    return first;
}

// The empty test comes first because dashes[0] is read below it. {4} gives 4 and 4, {4, 2, 1}
// gives 4 and 2: entries after the second are not shown.
std::pair<double, double> dash_and_gap(const std::vector<double>& dashes) {
    if (dashes.empty()) return {0, 0};
    return {dashes[0], dashes.size() > 1 ? dashes[1] : dashes[0]};
}

// The angle is 2 * asin(1 / limit) in degrees: a limit of 4 gives 28.96, 1 gives 180 and 100 gives
// 1.15.
double miter_angle_shown(double miter_limit) {
    // NaN is tested first because std::clamp would hand it back unchanged. The lower bound of 1
    // keeps 1 / m within the domain of asin.
    const double m = std::isnan(miter_limit) ? 1 : std::clamp(miter_limit, 1.0, 100.0);
    return std::round(2 * std::asin(1 / m) * 180 / 3.141592653589793 * 100) / 100;
}

// The result is a catalogue key, not yet translated; the caller passes it through tr. A preset
// index past the end of kWidthProfiles also reads "Custom".
std::string_view width_profile_label(const std::optional<model::WidthProfile>& profile) {
    if (!profile) return "Uniform";
    if (const auto preset = model::width_profile_preset_of(*profile);
        preset && *preset < kWidthProfiles.size())
        return kWidthProfiles[*preset].label;
    return "Custom";
}

// Walking backwards while replacing t with 1 - t keeps ascending points ascending: t of 0, 0.3, 1
// becomes 0, 0.7, 1. The point's other fields go over unchanged.
json::Json flipped_profile_points(const model::WidthProfile& profile) {
    json::Json points = json::Json::array();
    for (auto it = profile.points.rbegin(); it != profile.points.rend(); ++it) {
        model::WidthPoint p = *it;
        p.t = 1 - p.t;
        points.push_back(engine::width_point_to_value(p));
    }
    return points;
}

void advanced_stroke_settings(AppState& app, Ui& ui, const model::Document& doc,
                              std::span<const NodeId> ids) {
    // Two equal columns inside a margin of 16 on each side with 8 between them: an available width
    // of 280 gives a strip of 248 and columns of 120.
    const float col = (ui.available_width() - 32 - 8) / 2;
    const float strip = ui.available_width() - 32;
    const std::optional<model::StrokeProps> s = common_stroke(doc, ids);
    const auto& t = ui.tokens();

    // Stroke style, then dash and gap.
    caption_row(ui, tr("Stroke style"));
    {
        ControlRow row(ui);
        row.next(col);
        const bool dashed = s && !s->dashes.empty();
        const Response r = dropdown_field(ui, key_id("stroke_style"), tr(dashed ? "Dash" : "Solid"), col);
        dropdown_popup(ui, key_id("stroke_style"), r, dropdown_popup_width(col), [&](Ui& menu) {
            // The menu gets a weight of at least 1, also for a thinner stroke or when there is no
            // common one.
            stroke_style_menu(app, menu, ids, s ? std::max(s->weight, 1.0) : 1.0);
        });
    }
    if (s && !s->dashes.empty()) {
        // Each field's edit is sent with the other entry's current value, since the pattern needs
        // both numbers.
        const auto [dash, gap] = dash_and_gap(s->dashes);
        caption_row(ui, tr("Dash"), tr("Gap"), col + kRowGap);
        ControlRow row(ui);
        row.next(col);
        live_edit_dash(app, ids, value_field(ui, "stroke_dash", dash, col), gap);
        row.next(col);
        live_edit_dash_gap(app, ids, value_field(ui, "stroke_gap", gap, col), dash);
    }

    // Width profile.
    caption_row(ui, tr("Width profile"));
    {
        ControlRow row(ui);
        // The 32 taken off leave room for the flip button, 24 wide, and a gap of 8.
        const float w = strip - 32;
        row.next(w);
        const Response r = dropdown_field(ui, key_id("width_profile"),
                                          tr(s ? width_profile_label(s->width_profile) : "Mixed"), w);
        // No preview without a common stroke, as there is no single profile to draw; a uniform
        // stroke still gets one.
        if (s) width_profile_preview(ui.painter(), preview_rect(r.rect), s->width_profile, t[9]);
        dropdown_popup(ui, key_id("width_profile"), r, std::max(w, 220.0f),
                       [&](Ui& menu) { width_profile_picker(app, menu, ids); });
        row.next(24);
        // The button call stands first in the condition so that it is drawn in every frame; were s
        // tested first, the button would vanish for a mixed selection. A click without a profile
        // does nothing.
        if (selectable_icon_button(ui, key_id("flip_profile"), Icon::FlipH, 24, false,
                                   tr("Flip width profile"))
                .clicked &&
            s && s->width_profile) {
            json::Json p = json::Json::object();
            p["ids"] = ids_json(ids);
            p["points"] = flipped_profile_points(*s->width_profile);
            run_ui_command(app, "stroke.widthProfile", p);
        }
    }

    // Brush and its parameters.
    caption_row(ui, tr("Brush"));
    // Empty without a common stroke, without a brush, or when the brush's name matches no preset.
    // A preset therefore implies both s and s->brush, which the parameter rows below rely on when
    // they dereference them.
    const std::optional<pathops::BrushPreset> preset =
        s && s->brush ? pathops::brush_preset_from_name(s->brush->preset) : std::nullopt;
    {
        ControlRow row(ui);
        row.next(strip);
        const std::string_view label = !s ? "Mixed" : preset ? preset->label : "None";
        const Response r = dropdown_field(ui, key_id("brush"), tr(label), strip);
        if (preset) brush_preview(ui.painter(), preview_rect(r.rect), preset->id, t[9]);
        dropdown_popup(ui, key_id("brush"), r, std::max(strip, 220.0f),
                       [&](Ui& menu) { brush_picker(app, menu, ids); });
    }
    // Only scattered presets show spacing, scatter and the two jitters. Each edit also carries the
    // whole current brush b, beside the one field that changes.
    if (preset && preset->scattered) {
        const model::Brush& b = *s->brush;
        caption_row(ui, tr("Spacing"), tr("Scatter"), col + kRowGap);
        {
            ControlRow row(ui);
            row.next(col);
            live_edit_brush(app, ids, BrushField::spacing,
                            value_field(ui, "brush_spacing", b.spacing, col, "\u00d7", 0.1,
                                        LabelIcon{Icon::Gap, std::string(tr("Brush spacing"))}),
                            b);
            row.next(col);
            live_edit_brush(app, ids, BrushField::scatter,
                            value_field(ui, "brush_scatter", b.scatter, col, "\u00d7", 0.1,
                                        LabelIcon{Icon::Dots, std::string(tr("Brush scatter"))}),
                            b);
        }
        caption_row(ui, tr("Size jitter"), tr("Rotation jitter"), col + kRowGap);
        ControlRow row(ui);
        row.next(col);
        // Both jitters are stored as fractions and shown as percentages, 0.25 as 25, so what is
        // typed here is in percent, unlike spacing and scatter above.
        live_edit_brush(app, ids, BrushField::size_jitter,
                        value_field(ui, "brush_size_jitter", b.size_jitter * 100, col, "%", 1,
                                    LabelIcon{Icon::Scale, std::string(tr("Brush size jitter"))}),
                        b);
        row.next(col);
        live_edit_brush(app, ids, BrushField::rotation_jitter,
                        value_field(ui, "brush_rotation_jitter", b.rotation_jitter * 100, col, "%", 1,
                                    LabelIcon{Icon::Rotate, std::string(tr("Brush rotation jitter"))}),
                        b);
    }

    // Join and miter angle.
    static constexpr std::array<std::string_view, 3> kJoins = {"Miter", "Bevel", "Round"};
    const bool miter = s && s->join == model::StrokeJoin::miter;
    caption_row(ui, tr("Join|stroke"), miter ? tr("Miter angle") : std::string_view{}, col + kRowGap);
    {
        ControlRow row(ui);
        row.next(col);
        const Response r = dropdown_field(
            ui, key_id("stroke_join"), tr(s ? kJoins[static_cast<std::size_t>(s->join) % 3] : "Mixed"), col);
        dropdown_popup(ui, key_id("stroke_join"), r, dropdown_popup_width(col),
                       [&](Ui& menu) { stroke_join_menu(app, menu, ids); });
        if (miter) {
            row.next(col);
            live_edit_value(app, ids, "miterAngle",
                            value_field(ui, "stroke_miter", miter_angle_shown(s->miter_limit), col, "°"));
        }
    }

    // Caps of open paths.
    const bool open_paths = !ids.empty() && std::all_of(ids.begin(), ids.end(), [&](NodeId id) {
        const model::Node* n = doc.nodes.find(id);
        return n && (std::holds_alternative<model::Line>(n->kind) ||
                     std::holds_alternative<model::Vector>(n->kind));
    });
    if (open_paths) {
        caption_row(ui, tr("Start point"), tr("End point"), col + kRowGap);
        ControlRow row(ui);
        // Each key serves twice, as the widget id and as the name handed to the picker to tell
        // which end changes. An empty cap means there is no common stroke.
        for (const auto& [key, cap] :
             {std::pair{std::string_view("startCap"), s ? std::optional(s->cap_start) : std::nullopt},
              std::pair{std::string_view("endCap"), s ? std::optional(s->cap_end) : std::nullopt}}) {
            row.next(col);
            const std::string_view label =
                cap ? kStrokeCaps[static_cast<std::size_t>(*cap) % kStrokeCaps.size()].label : "Mixed";
            const Response r = dropdown_field(ui, key_id(key), tr(label), col);
            dropdown_popup(ui, key_id(key), r, std::max(col, 200.0f),
                           [&, key = key](Ui& menu) { stroke_cap_picker(app, menu, ids, key); });
        }
    }
    add_space(ui, 4);
}

}  // namespace brendosta::ui
