/*
 * Turns one text style key and its JSON value into a change of TextStyle and applies it to a
 * character range. `apply_text_style_property` asks `read_edit` to check the value and capture it
 * in a function; a bad value returns an error at that point, with the text still untouched. The
 * function then goes through `edit_text_style_range`, which calls it on the styles in the range.
 * The same edit can meet several styles, so it changes only the fields its key stands for and
 * leaves the rest of each style as it was.
 */
#include "engine/cmd/node/text_style_property.h"

#include "engine/cmd/node/text_style_ranges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "engine/cmd/node/property_language.h"
#include "engine/cmd/node/text_style_ranges.h"
#include "engine/params/paint_params.h"
#include "engine/params/unit_values.h"
#include "engine/values/text_style_steps.h"
#include "model/style_runs.h"
#include "model/text_format.h"
#include "text/font_queries.h"

namespace brendosta::engine {
namespace {

// This list and the branches of `read_edit` must be changed together: a key listed here without a
// branch would be accepted and then do nothing. The array size must follow too, since a count
// larger than the list leaves empty entries that match an empty key.
constexpr std::array<std::string_view, 17> kTextStyleKeys = {"fontSize",
                                                             "textCase",
                                                             "fontStyle",
                                                             "hyperlink",
                                                             "textFills",
                                                             "fontFamily",
                                                             "fontWeight",
                                                             "lineHeight",
                                                             "letterSpacing",
                                                             "fontVariations",
                                                             "variationSettings",
                                                             "textDecoration",
                                                             "textDecorationStyle",
                                                             "textDecorationColor",
                                                             "textDecorationOffset",
                                                             "textDecorationSkipInk",
                                                             "textDecorationThickness"};

// Only A to Z are folded, independent of locale; other bytes, including those of UTF-8 letters,
// must match exactly. The size test first keeps the shared index valid for both.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A look edit: the record, or the defaults, changed and kept only when it differs from the defaults.
void edit_look(model::TextStyle& style, const std::function<void(model::DecorationLook&)>& edit) {
    // Starting from the existing record keeps the fields the edit does not touch, so a colour set
    // after a wavy style leaves the style wavy.
    model::DecorationLook look = style.decoration_look.value_or(model::DecorationLook{});
    edit(look);
    if (look == model::DecorationLook{})
        style.decoration_look.reset();
    else
        style.decoration_look = look;
}

// Reads the same forms as a line height, then limits the number to -10000..10000 in pixels or
// percent. Negative values are allowed. Auto has no number, so `n` stays null and the check is
// skipped.
std::optional<model::LineHeight> decoration_length(const json::Json& v) {
    auto length = line_height_value(v);
    if (!length) return std::nullopt;
    const double* n = nullptr;
    if (auto* px = std::get_if<model::LineHeightPixels>(&*length)) n = &px->value;
    if (auto* pc = std::get_if<model::LineHeightPercent>(&*length)) n = &pc->value;
    // The finite test is needed for NaN, because `fabs(NaN) > 10000` is false and would let it
    // through.
    if (n && (!std::isfinite(*n) || std::fabs(*n) > 10000)) return std::nullopt;
    return length;
}

// The family's style whose weight is nearest to the style's, the first on a tie.
void fit_style_to_family(model::TextStyle& style, const std::vector<std::string>& styles) {
    // A family with no known styles gives nothing to fit to, so the style name stays as it is.
    if (styles.empty()) return;
    // A style name the new family also has is kept before any weight is compared.
    if (std::find(styles.begin(), styles.end(), style.font_style) != styles.end()) return;
    // The weight is taken from the whole style here, while the candidates below are weighed by
    // name alone.
    const int weight = model::text_style_weight(style);
    const std::string* best = nullptr;
    int best_distance = 0;
    for (const std::string& name : styles) {
        const int distance = std::abs(static_cast<int>(model::font_style_weight(name)) - weight);
        // The strict comparison keeps the earlier style on a tie. For weight 600 against 400 and
        // 700, the distances 200 and 100 pick 700.
        if (!best || distance < best_distance) {
            best = &name;
            best_distance = distance;
        }
    }
    // `best` is set by the first pass of the loop, and the list is known not to be empty, so it
    // cannot be null here.
    style.font_style = *best;
}

// Every key's value is read before the text changes; the edit then runs over the range.
EngineResult<std::function<void(model::TextStyle&)>> read_edit(std::string_view command, std::string_view key,
                                                               const json::Json& value) {
    using Edit = std::function<void(model::TextStyle&)>;
    if (key == "fontSize") {
        auto n = number_value(value);
        if (!n) return invalid_params(command, "`fontSize` must be a number");
        // A number out of range is pulled in rather than refused: 0.5 becomes 1 and 9000 becomes
        // 5000.
        const double size = std::clamp(*n, 1.0, 5000.0);
        return Edit([size](model::TextStyle& s) { s.font_size = size; });
    }
    if (key == "textCase") {
        auto index = enum_index(value, model::kTextCaseNames);
        if (!index) return invalid_params(command, "textCase: original|upper|lower|title|smallCaps");
        // The index is cast straight to the enum, so the names in `kTextCaseNames` must stand in
        // the order of the enum's values. The other name tables cast in this function rely on the
        // same rule.
        const auto text_case = static_cast<model::TextCase>(*index);
        return Edit([text_case](model::TextStyle& s) { s.text_case = text_case; });
    }
    if (key == "fontStyle") {
        auto text = value_text(value);
        if (!text) return invalid_params(command, "`fontStyle` must be a string");
        return Edit([name = std::move(*text)](model::TextStyle& s) {
            // The name is copied and not moved out of the capture, because the edit may be called
            // again for the next run.
            s.font_style = name;
            clear_weight_axes(s);
        });
    }
    if (key == "hyperlink") {
        // There is no error path: a value that yields no text removes the link.
        auto link = value_text(value);
        return Edit([link = std::move(link)](model::TextStyle& s) { s.link = link; });
    }
    if (key == "textFills") {
        std::optional<std::vector<model::Paint>> fills;
        // Null leaves `fills` without a value, which takes the style's own fills away. Any other
        // value must read as a list of paints.
        if (!value.is_null()) {
            fills = paint_list_value(value);
            if (!fills) return invalid_params(command, "textFills: paints");
        }
        return Edit([fills = std::move(fills)](model::TextStyle& s) { s.fills = fills; });
    }
    if (key == "fontFamily") {
        auto family = value_text(value);
        if (!family) return invalid_params(command, "`fontFamily` must be a string");
        // The styles are queried once and captured, not looked up again for each run. The query
        // has to come before the capture below, which moves the family name away.
        std::vector<std::string> styles = text::family_styles(*family);
        return Edit([family = std::move(*family), styles = std::move(styles)](model::TextStyle& s) {
            s.font_family = family;
            fit_style_to_family(s, styles);
        });
    }
    if (key == "fontWeight") {
        auto n = number_value(value);
        if (!n) return invalid_params(command, "`fontWeight` must be a number");
        // Clamping comes before the cast so that a huge number cannot overflow it. The fraction is
        // then cut off: 650.9 gives 650, and 0.4 gives 1.
        const auto weight = static_cast<std::int64_t>(std::trunc(std::clamp(*n, 1.0, 1000.0)));
        return Edit([weight](model::TextStyle& s) {
            // The slant is read from the style before its name is replaced and its axes are
            // cleared. In the opposite order, an italic held in an axis would be lost.
            s.font_style = with_italic(weight_style_name(weight), model::style_is_italic(s));
            clear_weight_axes(s);
        });
    }
    if (key == "lineHeight") {
        auto lh = line_height_value(value);
        if (!lh) return invalid_params(command, "lineHeight: auto | px | \"150%\"");
        return Edit([lh = *lh](model::TextStyle& s) { s.line_height = lh; });
    }
    if (key == "letterSpacing") {
        auto ls = letter_spacing_value(value);
        if (!ls) return invalid_params(command, "letterSpacing: px | \"2%\"");
        return Edit([ls = *ls](model::TextStyle& s) { s.letter_spacing = ls; });
    }
    if (key == "fontVariations" || key == "variationSettings") {
        auto axes = font_variations_value(command, value);
        if (!axes) return fail(axes.error());
        return Edit([axes = std::move(*axes)](model::TextStyle& s) {
            // The new axes replace the old set instead of merging with it, so an axis that is not
            // named again is gone. Entries without a value are left out.
            s.variations.clear();
            for (const auto& [tag, v] : axes)
                if (v) s.variations[tag] = *v;
        });
    }
    if (key == "textDecoration") {
        auto index = enum_index(value, model::kTextDecorationNames);
        if (!index) return invalid_params(command, "textDecoration: none|underline|strikethrough");
        const auto decoration = static_cast<model::TextDecoration>(*index);
        return Edit([decoration](model::TextStyle& s) { s.decoration = decoration; });
    }
    if (key == "textDecorationStyle") {
        auto index = enum_index(value, model::kDecorationStyleNames);
        if (!index) return invalid_params(command, "textDecorationStyle: solid|dotted|wavy");
        const auto style = static_cast<model::DecorationStyle>(*index);
        return Edit([style](model::TextStyle& s) {
            edit_look(s, [&](model::DecorationLook& l) { l.style = style; });
        });
    }
    if (key == "textDecorationColor") {
        std::optional<model::Color> color;
        // Null and "auto" in any letter case both leave `color` empty. The string test must come
        // before `get_ref`, which throws for another JSON type.
        if (!value.is_null() &&
            !(value.is_string() && equals_ignore_ascii_case(value.get_ref<const std::string&>(), "auto"))) {
            color = color_value(value);
            if (!color) return invalid_params(command, "textDecorationColor: a colour, or auto");
        }
        return Edit([color](model::TextStyle& s) {
            edit_look(s, [&](model::DecorationLook& l) { l.color = color; });
        });
    }
    if (key == "textDecorationOffset" || key == "textDecorationThickness") {
        auto length = decoration_length(value);
        if (!length) return invalid_params(command, fmt::format("{}: auto | px | \"10%\"", key));
        // The choice is kept as a bool, so the edit does not hold `key`, a view whose text may not
        // outlive it.
        const bool offset = key == "textDecorationOffset";
        return Edit([length = *length, offset](model::TextStyle& s) {
            edit_look(s, [&](model::DecorationLook& l) { (offset ? l.offset : l.thickness) = length; });
        });
    }
    if (key == "textDecorationSkipInk") {
        // Only a JSON boolean is taken; 1 or the string "true" is refused.
        if (!value.is_boolean())
            return invalid_params(command, "textDecorationSkipInk must be true or false");
        const bool skip = value.get<bool>();
        return Edit([skip](model::TextStyle& s) {
            edit_look(s, [&](model::DecorationLook& l) { l.skip_ink = skip; });
        });
    }
    // An unhandled key gives an empty function and no error. The caller must test it before use,
    // because calling an empty `std::function` throws.
    return Edit();
}

}  // namespace

// The match is exact, including letter case, so "fontsize" is not a text style key.
bool is_text_style_key(std::string_view key) {
    return std::find(kTextStyleKeys.begin(), kTextStyleKeys.end(), key) != kTextStyleKeys.end();
}

void edit_text_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end,
                           const std::function<void(model::TextStyle&)>& edit) {
    // The function travels as an untyped pointer next to a captureless lambda that casts it back
    // and calls it. The `const_cast` only makes the pointer fit `void*`; the lambda restores the
    // const before use. The pointer refers to the caller's object, so it is valid just for the
    // duration of this call.
    detail::edit_text_style_range(text, start, end,
                                  const_cast<std::function<void(model::TextStyle&)>*>(&edit),
                                  [](void* e, model::TextStyle& style) {
                                      (*static_cast<const std::function<void(model::TextStyle&)>*>(e))(style);
                                  });
}

// Strings are tried first as "auto", then as a percentage; objects have their own reader, and
// whatever remains is read as a pixel number. So "150%" gives 150 percent and 24 gives 24 pixels.
// An empty result means the value could not be read, and the caller words the error.
std::optional<model::LineHeight> line_height_value(const json::Json& v) {
    if (v.is_string()) {
        std::string_view t = v.get_ref<const std::string&>();
        if (equals_ignore_ascii_case(t, "auto")) return model::LineHeightAuto{};
        if (t.ends_with("%")) {
            // Repeated signs are all removed, so "150%%" reads like "150%".
            while (t.ends_with("%"))
                t.remove_suffix(1);
            auto n = base::parse_f64(t);
            if (!n || !std::isfinite(*n)) return std::nullopt;
            return model::LineHeightPercent{*n};
        }
    }
    if (v.is_object()) {
        auto lh = line_height_from_value(v);
        if (!lh) return std::nullopt;
        return *lh;
    }
    auto n = number_value(v);
    if (!n) return std::nullopt;
    return model::LineHeightPixels{*n};
}

// Follows the steps of `line_height_value` but has no "auto" form. A percentage keeps its written
// number: "2%" is stored as 2, not 0.02.
std::optional<model::LetterSpacing> letter_spacing_value(const json::Json& v) {
    if (v.is_string()) {
        std::string_view t = v.get_ref<const std::string&>();
        if (t.ends_with("%")) {
            while (t.ends_with("%"))
                t.remove_suffix(1);
            auto n = base::parse_f64(t);
            if (!n || !std::isfinite(*n)) return std::nullopt;
            return model::LetterSpacingPercent{*n};
        }
    }
    if (v.is_object()) {
        auto ls = letter_spacing_from_value(v);
        if (!ls) return std::nullopt;
        return *ls;
    }
    auto n = number_value(v);
    if (!n) return std::nullopt;
    return model::LetterSpacingPixels{*n};
}

EngineResult<void> apply_text_style_property(std::string_view command, model::TextData& text,
                                             std::uint64_t start, std::uint64_t end, std::string_view key,
                                             const json::Json& value) {
    auto edit = read_edit(command, key, value);
    if (!edit) return fail(edit.error());
    // An empty edit is skipped here, so a key that `read_edit` does not handle returns success
    // with the text unchanged. Callers tell such keys apart with `is_text_style_key`.
    if (*edit) edit_text_style_range(text, start, end, *edit);
    return {};
}

}  // namespace brendosta::engine
