/*
 * Draws one effect as rows of controls and turns each edit back into a whole effect.
 * effect_settings_editor picks the rows by the effect's kind and the Editor helpers draw them. A
 * changed number goes through commit and effect_with_value to run_effect_edit, while a typed
 * colour goes through effect_with_typed_color. The effect being drawn is never changed in place:
 * edits are made on copies, and ids and index travel along to say where the result belongs.
 */
#include "ui/panels/design/effect_editor.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "model/colour.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

// NaN has to be caught first: its comparisons are all false, so std::clamp would hand it back
// unchanged. It becomes the lower bound.
double clamp_nan(double v, double lo, double hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}
// Bounded from below only. NaN becomes lo, because std::max(v, lo) would return the NaN.
double at_least(double v, double lo) {
    return std::isnan(v) ? lo : std::max(v, lo);
}
// Percent to a fraction between 0 and 1: 45 gives 0.45, 150 gives 1, and -5 or NaN gives 0.
double fraction(double percent) {
    return clamp_nan(percent / 100, 0, 1);
}

// Both shadow kinds convert to model::Shadow*, so callers edit the shared members through one
// pointer. It points into e, so it is good only while e lives and keeps its kind; null for other
// effects.
model::Shadow* shadow_of(model::Effect& e) {
    if (auto* d = std::get_if<model::DropShadow>(&e.kind)) return d;
    if (auto* i = std::get_if<model::InnerShadow>(&e.kind)) return i;
    return nullptr;
}
model::Blur* blur_of(model::Effect& e) {
    if (auto* l = std::get_if<model::LayerBlur>(&e.kind)) return l;
    if (auto* b = std::get_if<model::BackgroundBlur>(&e.kind)) return b;
    return nullptr;
}

// With `which` 0 this gives a shadow's colour or a noise's first one; any other number gives a
// noise's secondary. A shadow asked for colour 1 fails both tests and gives null.
model::Color* color_of(model::Effect& e, int which) {
    if (which == 0)
        if (model::Shadow* s = shadow_of(e)) return &s->color;
    if (auto* n = std::get_if<model::Noise>(&e.kind)) return which == 0 ? &n->color : &n->secondary;
    return nullptr;
}

// A field's change sent as the whole effect: typed once, dragged inside the "Effect" gesture.
void commit(AppState& app, std::span<const NodeId> ids, std::size_t index, const model::Effect& e,
            const NumberFieldOutput& out, EffectField field) {
    // An empty result means there is no value to apply, so no command runs.
    const std::optional<FieldSet> set = absolute_change(out.change);
    if (!set) return;
    const model::Effect edited = effect_with_value(e, field, set->value);
    // from_drag is tested first, so drag_finished counts only for drags: a typed value is
    // committed, a drag sends live values and its last one is live_last.
    const EffectEditPhase phase = !set->from_drag      ? EffectEditPhase::committed
                                  : set->drag_finished ? EffectEditPhase::live_last
                                                       : EffectEditPhase::live;
    run_effect_edit(app, ids, index, edited, phase);
}

// What the row helpers share while one effect is drawn. It holds references and a span rather than
// copies, so it must not outlive the call that builds it.
struct Editor {
    AppState& app;
    Ui& ui;
    std::span<const NodeId> ids;
    std::size_t index;
    const model::Effect& effect;
    float w;

    // Draws one number field in a row the caller has opened and commits its change at once.
    // `value` is in shown units: percent fields arrive already multiplied by 100, because
    // effect_with_value divides them again.
    void field(ControlRow& row, WidgetId salt, FieldLabel label, double value, EffectField f, float width,
               std::string suffix = {}, double step = 1) {
        row.next(width);
        NumberFieldArgs a;
        a.label = std::move(label);
        a.value = value;
        a.suffix = std::move(suffix);
        a.width = width;
        a.step = step;
        a.placeholder = std::string(tr("Mixed"));
        // The id mixes the effect's index with the salt, to tell apart both the fields of one
        // effect and the same field in two effects.
        commit(app, ids, index, effect, number_field(ui, keyed_number("fx", index) ^ salt, a), f);
    }
    void toggle(bool value, std::string_view label, const std::function<void(model::Effect&)>& flip) {
        // 200 wide at most; an available width of 180 gives 148.
        const float width = std::min(ui.available_width() - 32, 200.0f);
        ControlRow row(ui);
        row.next(width);
        // The id is made from the untranslated label, so it stays the same when the language
        // changes.
        if (checkbox_row(ui, keyed_number("fx_check", index) ^ key_id(label), value, tr(label))) {
            // flip works on a copy, so the rest of the effect is sent along unchanged.
            model::Effect e = effect;
            flip(e);
            run_effect_edit(app, ids, index, e, EffectEditPhase::committed);
        }
    }
    // One row with swatch, hex text and alpha percent for colour 0 or 1; nothing is drawn when the
    // effect lacks that colour.
    void color_row(int which) {
        const std::optional<model::Color> c = effect_color(effect, which);
        if (!c) return;
        ControlRow row(ui);
        row.next(16, 16);
        model::Paint paint;
        // The colour goes in opaque and its alpha becomes the paint's opacity, so the alpha is
        // carried once.
        paint.kind = model::SolidPaint{model::Color{c->r, c->g, c->b, 1}};
        paint.opacity = c->a;
        // Two numbers are set aside for each effect: effect 3 uses 6 for its first colour and 7
        // for its second. A click stores a target in the app, which outlives this call, so the ids
        // are copied out of the span.
        if (swatch_button(ui, keyed_number("fx_sw", index * 2 + static_cast<std::size_t>(which)), paint, 16)
                .clicked)
            app.color_picker_target =
                EffectColorTarget{std::vector<NodeId>(ids.begin(), ids.end()), index, which == 1};
        const Rect hex = row.next(80);
        // Text that is no colour yields no effect, so nothing runs and the stored colour stays.
        if (auto typed =
                inline_text_edit(ui, keyed_number("fx_c", index * 2 + static_cast<std::size_t>(which)),
                                 model::color_to_hex6(*c), hex, kUiFontSize))
            if (auto e = effect_with_typed_color(effect, which, *typed))
                run_effect_edit(app, ids, index, *e, EffectEditPhase::committed);
        // Shown in whole percent, so an alpha of 0.333 reads 33%. The salt needs only `which`,
        // since field() adds the effect's index itself.
        field(row, keyed_number("fx_a", static_cast<std::size_t>(which)), LabelNone{},
              std::round(static_cast<double>(c->a) * 100),
              which == 0 ? EffectField::alpha_first : EffectField::alpha_second, 56, "%");
    }
};

}  // namespace

// Works on its own copy of the effect and returns it. The kind picks the branch, and a field that
// kind does not have matches nothing there: noise_size on a shadow returns the shadow unchanged.
model::Effect effect_with_value(model::Effect e, EffectField field, double v) {
    if (model::Shadow* s = shadow_of(e)) {
        switch (field) {
            case EffectField::offset_x:
                s->offset.x = v;
                break;
            case EffectField::offset_y:
                s->offset.y = v;
                break;
            case EffectField::shadow_blur:
                // A blur cannot be negative, while offsets and spread keep their sign.
                s->radius = at_least(v, 0);
                break;
            case EffectField::spread:
                s->spread = v;
                break;
            case EffectField::alpha_first:
                s->color.a = static_cast<float>(fraction(v));
                break;
            default:
                break;
        }
    } else if (model::Blur* b = blur_of(e)) {
        // Both ends have the same range but are not ordered against each other, so the start may
        // be larger than the end.
        if (field == EffectField::blur_start) b->start_radius = clamp_nan(v, 0, 10000);
        if (field == EffectField::blur_radius) b->radius = clamp_nan(v, 0, 10000);
    } else if (auto* n = std::get_if<model::Noise>(&e.kind)) {
        if (field == EffectField::noise_size) {
            // The floor of 0.01 keeps the size above zero, even for a typed 0.
            n->size = clamp_nan(v, 0.01, 1000);
            // The new size replaces a separate size_y too, which would otherwise keep its old
            // value beside it.
            n->size_y.reset();
        }
        if (field == EffectField::noise_density) n->density = fraction(v);
        if (field == EffectField::noise_opacity) n->opacity = static_cast<float>(fraction(v));
        if (field == EffectField::alpha_first) n->color.a = static_cast<float>(fraction(v));
        // Noise is the one kind here with a second alpha; a shadow ignores this field.
        if (field == EffectField::alpha_second) n->secondary.a = static_cast<float>(fraction(v));
    } else if (auto* t = std::get_if<model::Texture>(&e.kind)) {
        if (field == EffectField::texture_size) {
            t->size = clamp_nan(v, 0.01, 1000);
            // As with noise, one typed size drops the separate size_y.
            t->size_y.reset();
        }
        if (field == EffectField::texture_radius) t->radius = at_least(v, 0);
    } else if (auto* g = std::get_if<model::Glass>(&e.kind)) {
        switch (field) {
            case EffectField::glass_light:
                // Angles stop at the ends instead of wrapping: 190 becomes 180, not -170.
                g->light_angle = clamp_nan(v, -180, 180);
                break;
            case EffectField::glass_intensity:
                g->light_intensity = fraction(v);
                break;
            case EffectField::glass_refraction:
                g->refraction = fraction(v);
                break;
            case EffectField::glass_depth:
                // Depth starts at 1, so a typed 0 gives 1; frost below may be 0.
                g->depth = clamp_nan(v, 1, 1000);
                break;
            case EffectField::glass_dispersion:
                g->dispersion = fraction(v);
                break;
            case EffectField::glass_frost:
                g->frost = clamp_nan(v, 0, 1000);
                break;
            case EffectField::glass_splay:
                g->splay = fraction(v);
                break;
            default:
                break;
        }
    }
    return e;
}

std::optional<model::Color> effect_color(const model::Effect& e, int which) {
    // color_of needs an effect it can hand out a writable pointer into, so the const one is
    // copied. The colour is returned by value because that pointer dies with the copy.
    model::Effect copy = e;
    if (const model::Color* c = color_of(copy, which)) return *c;
    return std::nullopt;
}

std::optional<model::Effect> effect_with_typed_color(model::Effect e, int which, std::string_view typed) {
    // Points into e, this function's own copy, so writing through it changes the effect that is
    // returned.
    model::Color* c = color_of(e, which);
    if (!c) return std::nullopt;
    std::optional<model::Color> parsed = model::hex_to_color(typed);
    // CSS names are tried only when the text is not hex. Their parts run from 0 to 255: "orange"
    // is 255, 165, 0 and becomes 1, 0.647, 0.
    if (!parsed)
        if (auto rgb = model::css_named_color(typed))
            parsed = model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f, 1};
    if (!parsed) return std::nullopt;
    // The alpha comes from the effect, not from the typed text, and is brought into 0 to 1 with
    // NaN as 0.
    const float alpha = std::isnan(c->a) ? 0.0f : std::clamp(c->a, 0.0f, 1.0f);
    *c = model::Color{parsed->r, parsed->g, parsed->b, alpha};
    return e;
}

// Each branch lays out the rows of one kind. The field passed with a value must be the one
// effect_with_value writes for that kind, or the edit has no effect.
void effect_settings_editor(AppState& app, Ui& ui, std::span<const NodeId> ids, std::size_t index,
                            const model::Effect& effect) {
    // Two fields and a gap of 8 fill the width left after 32: 240 available gives w = 100 and full
    // = 208.
    const float w = (ui.available_width() - 32 - 8) / 2;
    const float full = 2 * w + 8;
    Editor ed{app, ui, ids, index, effect, w};
    // The reverse of fraction() for display, in whole percent: 0.456 shows as 46. The stored value
    // keeps its precision until the field is edited.
    const auto pct = [](double v) { return std::round(v * 100); };
    // shadow_of and blur_of take a mutable effect, so they get a copy; s and b point into it, so
    // it has to last through their branches.
    model::Effect copy = effect;
    if (const model::Shadow* s = shadow_of(copy)) {
        {
            // The braces end one ControlRow's life before the next row is built.
            ControlRow row(ui);
            ed.field(row, key_id("offsetX"), LabelText{"X"}, s->offset.x, EffectField::offset_x, w);
            ed.field(row, key_id("offsetY"), LabelText{"Y"}, s->offset.y, EffectField::offset_y, w);
        }
        {
            ControlRow row(ui);
            ed.field(row, key_id("radius"), LabelText{std::string(tr("Blur"))}, s->radius,
                     EffectField::shadow_blur, w);
            ed.field(row, key_id("spread"), LabelText{std::string(tr("Spread"))}, s->spread,
                     EffectField::spread, w);
        }
        ed.color_row(0);
        // Only a drop shadow gets this switch, though the flag is read through the shared shadow
        // type. The lambda looks the shadow up again in the effect toggle() passes, because s
        // points into the local copy and not into the effect being sent.
        if (std::holds_alternative<model::DropShadow>(effect.kind))
            ed.toggle(s->show_behind, i18n::tr_key("Show behind transparent areas"),
                      [](model::Effect& e) { shadow_of(e)->show_behind = !shadow_of(e)->show_behind; });
    } else if (const model::Blur* b = blur_of(copy)) {
        const bool progressive = b->blur_type == model::BlurType::progressive;
        {
            ControlRow row(ui);
            row.next(full);
            const ui_support::Response r = dropdown_field(ui, keyed_number("fx_blur_type", index),
                                                          tr(progressive ? "Progressive" : "Uniform"), full);
            // Uses the same id as the field and takes its response, so the two calls belong
            // together in this order.
            dropdown_popup(ui, keyed_number("fx_blur_type", index), r, full,
                           [&](Ui& menu) { blur_type_menu(app, menu, ids, index, effect); });
        }
        ControlRow row(ui);
        // Both cases edit the same radius under the same id; a progressive blur labels it "End"
        // and puts the start beside it, a uniform one gives it the full width.
        if (progressive) {
            ed.field(row, key_id("startRadius"), LabelText{std::string(tr("Start"))}, b->start_radius,
                     EffectField::blur_start, w);
            ed.field(row, key_id("radius"), LabelText{std::string(tr("End"))}, b->radius,
                     EffectField::blur_radius, w);
        } else {
            ed.field(row, key_id("radius"), LabelText{std::string(tr("Blur"))}, b->radius,
                     EffectField::blur_radius, full);
        }
    } else if (const auto* n = std::get_if<model::Noise>(&effect.kind)) {
        // Indexed by the mode's number, so the order must follow NoiseMode; the % 3 below keeps
        // the index inside the array.
        static constexpr std::array<std::string_view, 3> kModes = {i18n::tr_key("Mono"), i18n::tr_key("Duo"),
                                                                   i18n::tr_key("Multi")};
        {
            ControlRow row(ui);
            row.next(full);
            const ui_support::Response r =
                dropdown_field(ui, keyed_number("fx_noise_mode", index),
                               tr(kModes[static_cast<std::size_t>(n->mode) % 3]), full);
            dropdown_popup(ui, keyed_number("fx_noise_mode", index), r, full,
                           [&](Ui& menu) { noise_type_menu(app, menu, ids, index, effect); });
        }
        {
            ControlRow row(ui);
            // Sizes may go down to 0.01, so the step is 0.1 instead of the default 1.
            ed.field(row, key_id("fx_ns"), LabelText{std::string(tr("Size"))}, n->size,
                     EffectField::noise_size, w, {}, 0.1);
            ed.field(row, key_id("fx_nd"), LabelText{std::string(tr("Density"))}, pct(n->density),
                     EffectField::noise_density, w, "%");
        }
        // Multi shows an opacity in place of colours; mono shows one colour and duo both.
        if (n->mode == model::NoiseMode::multi) {
            ControlRow row(ui);
            ed.field(row, key_id("fx_no"), LabelText{std::string(tr("Opacity"))}, pct(n->opacity),
                     EffectField::noise_opacity, w, "%");
        } else {
            ed.color_row(0);
            if (n->mode == model::NoiseMode::duo) ed.color_row(1);
        }
    } else if (const auto* t = std::get_if<model::Texture>(&effect.kind)) {
        {
            ControlRow row(ui);
            ed.field(row, key_id("fx_ts"), LabelText{std::string(tr("Size"))}, t->size,
                     EffectField::texture_size, w, {}, 0.1);
            ed.field(row, key_id("fx_tr"), LabelText{std::string(tr("Radius"))}, t->radius,
                     EffectField::texture_radius, w);
        }
        ed.toggle(t->clip_to_shape, i18n::tr_key("Clip to shape"), [](model::Effect& e) {
            auto& x = std::get<model::Texture>(e.kind);
            x.clip_to_shape = !x.clip_to_shape;
        });
    } else if (const auto* g = std::get_if<model::Glass>(&effect.kind)) {
        {
            ControlRow row(ui);
            // Rounded for display only: a stored 44.6 reads 45°.
            ed.field(row, key_id("fx_gl"), LabelText{std::string(tr("Light|glass"))},
                     std::round(g->light_angle), EffectField::glass_light, w, "°");
            ed.field(row, key_id("fx_gi"), LabelText{std::string(tr("Intensity"))}, pct(g->light_intensity),
                     EffectField::glass_intensity, w, "%");
        }
        {
            ControlRow row(ui);
            ed.field(row, key_id("fx_gr"), LabelText{std::string(tr("Refraction"))}, pct(g->refraction),
                     EffectField::glass_refraction, w, "%");
            // Depth, like frost below, is stored as a plain number and not as a fraction, so it
            // skips pct and the "%" its neighbour has.
            ed.field(row, key_id("fx_gd"), LabelText{std::string(tr("Depth"))}, g->depth,
                     EffectField::glass_depth, w);
        }
        {
            ControlRow row(ui);
            ed.field(row, key_id("fx_gs"), LabelText{std::string(tr("Dispersion"))}, pct(g->dispersion),
                     EffectField::glass_dispersion, w, "%");
            ed.field(row, key_id("fx_gf"), LabelText{std::string(tr("Frost"))}, g->frost,
                     EffectField::glass_frost, w);
        }
        ControlRow row(ui);
        ed.field(row, key_id("fx_gp"), LabelText{std::string(tr("Splay"))}, pct(g->splay),
                 EffectField::glass_splay, w, "%");
    }
}

}  // namespace brendosta::ui
