/*
 * Turns what is typed or dragged in the typography controls into JSON values for the engine, and
 * sends those values as commands. Typed text goes through parse_numeric_input, which splits a
 * leading operator from a number; the field parsers then combine that with the current value,
 * using the kind and value that line_height_kind or letter_spacing_kind found across the selected
 * styles. An empty optional from a parser means the entry is rejected and there is nothing to
 * apply. The functions keep no state between calls: what lasts longer, such as an open gesture or
 * text edit, lives in the app session.
 */
#include "ui/panels/typography/typography_input.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/gcc_warnings.h"
#include "base/number_text.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/colour.h"
#include "text/font_queries.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/typography/text_menus.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/number_entry.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// The result is a view into the caller's text, so it must not outlive that text. A blank string
// gives an empty view.
std::string_view trim(std::string_view s) {
    const auto ws = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && ws(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && ws(s.back()))
        s.remove_suffix(1);
    return s;
}

// The operator applied to the current value; none for a division by zero or a result that is not finite.
std::optional<double> relative(const NumericInput& in, double current) {
    // Without an operator the typed number replaces the current value.
    double r = in.value;
    switch (in.op) {
        case NumericOp::none:
            break;
        case NumericOp::add:
            r = current + in.value;
            break;
        case NumericOp::multiply:
            r = current * in.value;
            break;
        case NumericOp::divide:
            if (in.value == 0) return std::nullopt;
            r = current / in.value;
            break;
    }
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

// With no common current value to work from, "+12" can still be read as plain 12, but "*2" or "/2"
// has no meaning and is refused.
bool absolute_or_add(const NumericInput& in) {
    return in.op == NumericOp::none || in.op == NumericOp::add;
}

// Takes the text with its unit already cut off. The current value is not an argument, so "+5px"
// gives 5 rather than an addition, and "*2px" is rejected.
std::optional<json::Json> pixels_entry(std::string_view rest, bool clamp_zero) {
    const auto n = parse_numeric_input(trim(rest));
    if (!n || !absolute_or_add(*n)) return std::nullopt;
    return json::json_f64(clamp_zero ? std::max(n->value, 0.0) : n->value);
}

}  // namespace

std::string typography_number_text(double v) {
    if (std::isnan(v)) return "NaN";
    // Infinity takes this path too, so the rounding below sees only finite values.
    if (std::abs(v) >= 9e18) return base::format_positional(v);
    // Keeps at most two decimals: 12.346 becomes 1234.6, then 1235, then 12.35.
    double r = std::round(v * 100) / 100;
    if (std::abs(r - std::round(r)) < 1e-9) r = std::round(r);
    // For example, -0.001 rounds to negative zero, which compares equal to 0 and is replaced by
    // positive zero.
    if (r == 0) r = 0;  // no "-0"
    return base::format_positional(r);
}

std::string typography_percent_text(double v) {
    return typography_number_text(v) + "%";
}

json::Json percent_value_text(double v) {
    // Negative and NaN values also end up as "0%".
    if (!std::isfinite(v) || v < 0) v = 0;  // "inf%" would reach the engine as a text it cannot read
    return typography_percent_text(v);
}

std::optional<NumericInput> parse_numeric_input(std::string_view text) {
    text = trim(text);
    NumericInput out;
    // A minus sign is not an operator here: it stays in the text as part of the expression, so
    // "-5" replaces the value instead of subtracting from it.
    if (!text.empty() && (text.front() == '+' || text.front() == '*' || text.front() == '/')) {
        out.op = text.front() == '+'   ? NumericOp::add
                 : text.front() == '*' ? NumericOp::multiply
                                       : NumericOp::divide;
        text.remove_prefix(1);
    }
    // An operator with nothing after it, such as "+", is rejected, as is blank text.
    if (trim(text).empty()) return std::nullopt;
    const std::optional<double> v = evaluate_entry_expression(trim(text), false);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    out.value = *v;
    return out;
}

std::optional<json::Json> parse_line_height_input(std::string_view text, LineHeightKind kind,
                                                  double current) {
    text = trim(text);
    if (base::ascii_iequal(text, "auto")) return json::Json("auto");
    // Clearing the field goes back to "auto", but when the styles differ an empty field is
    // rejected, so leaving it blank cannot overwrite them.
    if (text.empty()) {
        if (kind == LineHeightKind::mixed) return std::nullopt;
        return json::Json("auto");
    }
    // A unit in the text wins over the current kind. "+10%" on a current 120% gives "130%"; on a
    // line height in pixels there is no percentage to add to, so it gives "10%", and "*2%" is
    // rejected.
    if (text.back() == '%') {
        const auto n = parse_numeric_input(trim(text.substr(0, text.size() - 1)));
        if (!n) return std::nullopt;
        std::optional<double> r;
        if (n->op == NumericOp::none)
            r = n->value;
        else if (kind == LineHeightKind::percent)
            r = relative(*n, current);
        else if (n->op == NumericOp::add)
            r = n->value;
        if (!r || !std::isfinite(*r)) return std::nullopt;
        return percent_value_text(std::max(*r, 0.0));
    }
    if (text.size() >= 2 && text.ends_with("px")) return pixels_entry(text.substr(0, text.size() - 2), true);
    switch (kind) {
        // A bare number means pixels when there is no single numeric value to take the unit from.
        case LineHeightKind::mixed:
        case LineHeightKind::automatic:
            return pixels_entry(text, true);
        // Operators work on the current pixels: "*1.5" at 20 gives 30. Results below zero become
        // 0.
        case LineHeightKind::pixels: {
            const auto n = parse_numeric_input(text);
            if (!n) return std::nullopt;
            const auto r = relative(*n, current);
            if (!r) return std::nullopt;
            return json::json_f64(std::max(*r, 0.0));
        }
        // A bare number keeps the percent unit, so "150" becomes "150%".
        case LineHeightKind::percent: {
            const auto n = parse_numeric_input(text);
            if (!n) return std::nullopt;
            const auto r = relative(*n, current);
            if (!r) return std::nullopt;
            return percent_value_text(std::max(*r, 0.0));
        }
    }
    return std::nullopt;
}

std::optional<json::Json> parse_letter_spacing_input(std::string_view text, LetterSpacingKind kind,
                                                     double current) {
    text = trim(text);
    // An explicit percent sign sets the value without using the current one: "+5%" gives "5%".
    if (!text.empty() && text.back() == '%') {
        const auto n = parse_numeric_input(trim(text.substr(0, text.size() - 1)));
        if (!n || !absolute_or_add(*n)) return std::nullopt;
        return json::Json(typography_percent_text(n->value));
    }
    // Unlike line height, letter spacing may be negative, so nothing is clamped to zero.
    if (text.size() >= 2 && text.ends_with("px")) return pixels_entry(text.substr(0, text.size() - 2), false);
    const auto n = parse_numeric_input(text);
    if (!n) return std::nullopt;
    switch (kind) {
        case LetterSpacingKind::pixels: {
            const auto r = relative(*n, current);
            if (!r) return std::nullopt;
            return json::json_f64(*r);
        }
        // With differing styles a bare number is a percentage here, whereas line height reads it
        // as pixels.
        case LetterSpacingKind::mixed:
            if (!absolute_or_add(*n)) return std::nullopt;
            return json::Json(typography_percent_text(n->value));
        case LetterSpacingKind::percent: {
            const auto r = relative(*n, current);
            if (!r) return std::nullopt;
            return json::Json(typography_percent_text(*r));
        }
    }
    return std::nullopt;
}

// The number is meaningful only for the pixel and percent kinds. Styles that share a unit but
// differ in value still count as mixed.
std::pair<LineHeightKind, double> line_height_kind(std::span<const model::TextStyle> styles) {
    if (styles.empty()) return {LineHeightKind::mixed, 0};
    const model::LineHeight& first = styles.front().line_height;
    for (const model::TextStyle& s : styles)
        if (!(s.line_height == first)) return {LineHeightKind::mixed, 0};
    if (const auto* px = std::get_if<model::LineHeightPixels>(&first))
        return {LineHeightKind::pixels, px->value};
    if (const auto* pc = std::get_if<model::LineHeightPercent>(&first))
        return {LineHeightKind::percent, pc->value};
    return {LineHeightKind::automatic, 0};
}

std::pair<LetterSpacingKind, double> letter_spacing_kind(std::span<const model::TextStyle> styles) {
    if (styles.empty()) return {LetterSpacingKind::mixed, 0};
    const model::LetterSpacing& first = styles.front().letter_spacing;
    for (const model::TextStyle& s : styles)
        if (!(s.letter_spacing == first)) return {LetterSpacingKind::mixed, 0};
    if (const auto* px = std::get_if<model::LetterSpacingPixels>(&first))
        return {LetterSpacingKind::pixels, px->value};
    // With pixels ruled out, this relies on percent being the only other alternative; std::get
    // would throw on a third one.
    return {LetterSpacingKind::percent, std::get<model::LetterSpacingPercent>(first).value};
}

std::optional<double> paragraph_spacing_input(std::string_view text, std::optional<double> current) {
    const auto n = parse_numeric_input(text);
    if (!n) return std::nullopt;
    std::optional<double> r;
    // "+8" gives 20 when the current spacing is 12, and 8 when there is no common value.
    if (current)
        r = relative(*n, *current);
    else if (absolute_or_add(*n))
        r = n->value;
    if (!r || !std::isfinite(*r)) return std::nullopt;
    return std::clamp(*r, 0.0, 10000.0);
}

// ---- Type settings values

json::Json max_lines_value(double v) {
    // NaN is caught first because std::clamp would let it through.
    if (std::isnan(v)) return nullptr;
    return json::json_f64(std::clamp(std::round(v), 0.0, 10000.0));
}

json::Json decoration_number_value(std::string_view key, double v) {
    // NaN fails this comparison and so reaches the null below. Other keys keep negative numbers,
    // down to -1000.
    if (key == "textDecorationThickness" && v <= 0) return "auto";
    if (std::isnan(v)) return nullptr;
    return json::json_f64(std::clamp(v, -1000.0, 1000.0));
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::variant<json::Json, std::string> decoration_color_value(std::string_view text) {
    // The variant's alternative tells the caller the outcome: JSON for a usable value, or the
    // trimmed text itself when neither colour parser could read it.
    text = trim(text);
    if (text.empty() || base::ascii_iequal(text, "auto")) return json::Json("auto");
    std::optional<model::Color> c = model::parse_colour(text);
    if (!c) c = model::hex_to_color(text);
    if (!c) return std::string(text);
    return json::Json("#" + model::color_to_hex6(*c));
}
PELTO_GCC12_END

json::Json list_spacing_value(double v) {
    if (std::isnan(v)) return nullptr;
    return json::json_f64(std::clamp(v, 0.0, 10000.0));
}

// Wide ranges step in whole numbers and narrow ones in tenths: 100 to 900 rounds 432.6 to 433,
// while 0 to 1 rounds 0.44 to 0.4. A range of exactly 20 uses tenths.
double axis_rounded(const FontAxisRange& axis, double v) {
    if (axis.max - axis.min > 20) return std::round(v);
    return std::round(v * 10) / 10;
}

// Uses the same threshold as axis_rounded, so the drag speed matches the rounding step; change
// both together.
double axis_drag_speed(const FontAxisRange& axis) {
    return axis.max - axis.min > 20 ? 1.0 : 0.1;
}

std::string axis_tooltip(const FontAxisRange& axis) {
    return tr_format(
        "{name} ({tag}): {min} \u2013 {max}, default {default}. Double-click the slider to go back to the "
        "style's value; Escape while dragging cancels.",
        {{"name", axis.name},
         {"tag", axis.tag},
         {"min", typography_number_text(axis.min)},
         {"max", typography_number_text(axis.max)},
         {"default", typography_number_text(axis.def)}});
}

json::Json axis_slider_value(const FontAxisRange& axis, float pointer_x, float track_x0, float track_length) {
    // The minimum length of 1 avoids dividing by zero on a collapsed track. With the track at 40
    // and 200 long, a pointer at 90 gives 0.25, which on an axis from 100 to 900 is 300. A pointer
    // beyond either end stays at that end.
    const double t = std::clamp((pointer_x - track_x0) / std::max(track_length, 1.0f), 0.0f, 1.0f);
    const double v = axis_rounded(axis, axis.min + (axis.max - axis.min) * t);
    if (std::isnan(v)) return nullptr;
    return json::json_f64(v);
}

double axis_field_value(const FontAxisRange& axis, double v) {
    const double r = axis_rounded(axis, v);
    if (!std::isfinite(r)) return axis.def;
    // A font whose bounds are out of order keeps the typed value within the wider reading of them.
    const double lo = std::min(axis.min, axis.max), hi = std::max(axis.min, axis.max);
    // Clamping comes after rounding, so rounding cannot push the result past a bound: with a
    // minimum of 0.25, a typed 0.2 ends at 0.25. Bounds that are not finite are not applied.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return r;
    return std::clamp(r, lo, hi);
}

FeatureState feature_state(const model::Document& doc, std::span<const NodeId> ids, const OfferedFeature& f) {
    // The reference: 0 unset, 1 off, 2 on, 3 not a text layer.
    std::optional<int> ref;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        // Ids no longer in the document have no say in the result.
        if (!n) continue;
        int mine = 3;
        if (const auto* t = std::get_if<model::Text>(&n->kind)) {
            const auto it = (*t)->features.find(std::string(f.tag));
            mine = it == (*t)->features.end() ? 0 : it->second ? 2 : 1;
        }
        // Stored settings are compared, not their effect: one layer with the feature unset and
        // another with it explicitly on are mixed even if the feature is on by default.
        if (ref && *ref != mine) return FeatureState::mixed;
        ref = mine;
    }
    // Also covers an empty selection and one without text layers.
    if (!ref || *ref == 3) return FeatureState::mixed;
    if (*ref == 0) return f.default_on ? FeatureState::on : FeatureState::off;
    return *ref == 2 ? FeatureState::on : FeatureState::off;
}

// Packs the tag big-endian, first letter highest: "liga" becomes 0x6C696761. Shorter tags are
// padded with spaces, and the unsigned cast keeps bytes above 127 from sign-extending over the
// others.
std::uint32_t feature_tag_number(std::string_view tag) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | (i < tag.size() ? static_cast<unsigned char>(tag[i]) : 0x20u);
    return v;
}

bool feature_available(const std::optional<std::vector<std::uint32_t>>& tags, std::string_view tag) {
    // Without a tag list the feature is offered. A list must be sorted ascending, or the binary
    // search can miss tags.
    if (!tags) return true;
    return std::binary_search(tags->begin(), tags->end(), feature_tag_number(tag));
}

json::Json feature_click_params(std::span<const NodeId> ids, const OfferedFeature& f, FeatureState state) {
    // A mixed state turns on with the first click, just like off.
    const bool on = state != FeatureState::on;
    json::Json features = json::Json::object();
    // Null is sent when the wanted state is already the default, so an explicit true or false is
    // written only where it differs. Turning off a feature that is on by default sends false;
    // turning it back on sends null.
    features[std::string(f.tag)] = on == f.default_on ? json::Json(nullptr) : json::Json(on);
    json::Json p = json::Json::object();
    p["ids"] = ids_json(ids);
    p["features"] = std::move(features);
    return p;
}

// ---- Where an edit goes

void run_gesture_command(AppState& app, std::string_view label, std::string_view command,
                         const json::Json& params, bool end) {
    (void)engine::begin_gesture(app.session, label);
    const engine::CommandResult r = engine::execute_command(app.session, command, params);
    if (!r) set_status_owned(app, r.error().text());
    // Runs even when the command failed, so a failed last step does not leave the gesture open.
    if (end) (void)engine::end_gesture(app.session);
}

void apply_typography_field(AppState& app, std::span<const NodeId> ids, const std::optional<TextRange>& edit,
                            const TypographyFieldSpec& spec, bool dragged, bool finished, json::Json value) {
    json::Json props = json::Json::object();
    props[spec.property] = std::move(value);
    // Only drags outside a text edit go through a gesture, and only this route uses the finished
    // flag.
    if (dragged && !edit) {
        // Returns before a gesture is begun, so an empty selection does not open one.
        if (ids.empty()) return;
        run_gesture_command(app, spec.label, "node.set", node_set_params(ids, std::move(props)), finished);
        return;
    }
    // A non-empty range styles just that text. A bare caret, where start equals end, falls through
    // to setting the property on the whole layers.
    if (edit && edit->start != edit->end) {
        run_ui_command(app, "text.style", text_selection_args(std::move(props), ids, edit));
        return;
    }
    node_set_for_ids(app, ids, std::move(props));
}

std::optional<TextRange> current_text_range(const AppState& app) {
    const auto e = engine::current_text_edit(app.session);
    if (!e) return std::nullopt;
    return TextRange{e->id, static_cast<std::size_t>(e->start), static_cast<std::size_t>(e->end)};
}

}  // namespace brendosta::ui
