/*
 * Edits decoration looks and font families on a text style, and reads styles back as comparison
 * texts or as one style per character. Decoration edits share one path: copy the look or start
 * from a default one, change it, then store it or drop it if nothing differs from the default. The
 * readers treat a text as a base style plus runs that override it. Nothing is kept between calls.
 */
#include "engine/values/text_styles.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "model/text_format.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {

namespace {

// A field added to the look has to be tested here too, or change_look would throw away a look in
// which only that field is set.
bool is_default_look(const model::DecorationLook& look) {
    const model::DecorationLook d;
    return look.style == d.style && look.skip_ink == d.skip_ink &&
           std::holds_alternative<model::LineHeightAuto>(look.thickness) &&
           std::holds_alternative<model::LineHeightAuto>(look.offset) && !look.color;
}

// The change works on a copy, and the style is written once at the end. An absent look and a
// default one are thus the same to the change, and a default look is never stored.
template <class Change>
void change_look(model::TextStyle& style, Change&& change) {
    model::DecorationLook look = style.decoration_look.value_or(model::DecorationLook{});
    change(look);
    if (is_default_look(look))
        style.decoration_look.reset();
    else
        style.decoration_look = std::move(look);
}

std::string unit_text(std::string_view unit, double v) {
    return std::string(unit) + "(" + base::format_positional(v) + ")";
}

std::string compare_part(const model::TextStyle& s, TextCompareProp prop) {
    switch (prop) {
        case TextCompareProp::fontFamily:
            return s.font_family;
        case TextCompareProp::fontStyle:
            return s.font_style;
        case TextCompareProp::fontWeight:
            return weight_text(s);
        case TextCompareProp::fontSize:
            return base::format_positional(s.font_size);
        case TextCompareProp::lineHeight:
            if (const auto* px = std::get_if<model::LineHeightPixels>(&s.line_height))
                return unit_text("Pixels", px->value);
            if (const auto* pc = std::get_if<model::LineHeightPercent>(&s.line_height))
                return unit_text("Percent", pc->value);
            // Reached when the line height is neither pixels nor per cent.
            return "Auto";
        case TextCompareProp::letterSpacing:
            if (const auto* px = std::get_if<model::LetterSpacingPixels>(&s.letter_spacing))
                return unit_text("Pixels", px->value);
            return unit_text("Percent", std::get<model::LetterSpacingPercent>(s.letter_spacing).value);
    }
    // Reached only for a value outside the listed properties; every case above returns.
    return {};
}

}  // namespace

void set_decoration_metric(model::TextStyle& style, DecorationMetric which, std::optional<double> value) {
    change_look(style, [&](model::DecorationLook& look) {
        model::LineHeight metric = value ? model::LineHeight(model::LineHeightPixels{*value})
                                         : model::LineHeight(model::LineHeightAuto{});
        (which == DecorationMetric::thickness ? look.thickness : look.offset) = metric;
    });
}

void set_decoration_color(model::TextStyle& style, std::optional<model::Color> color) {
    change_look(style, [&](model::DecorationLook& look) { look.color = color; });
}

void apply_font_family(model::TextStyle& style, std::string_view family,
                       std::span<const std::string> styles) {
    style.font_family = std::string(family);
    // The family is already set at this point, so an empty list changes the family and leaves the
    // style name alone.
    if (styles.empty()) return;
    if (std::find(styles.begin(), styles.end(), style.font_style) != styles.end()) return;
    // The effective weight counts here, so a weight axis can steer the choice away from what the
    // old name says.
    const int wanted = model::text_style_weight(style);
    const std::string* best = nullptr;
    int best_distance = 0;
    for (const std::string& name : styles) {
        const int distance = std::abs(static_cast<int>(model::font_style_weight(name)) - wanted);
        // The strict comparison keeps the earlier name on a tie. The test for no best yet lets the
        // first name in whatever its distance.
        if (!best || distance < best_distance) {
            best = &name;
            best_distance = distance;
        }
    }
    // The list is not empty here, so the loop has set best. The weight axes are not cleared by
    // this edit.
    style.font_style = *best;
}

std::string weight_text(const model::TextStyle& style) {
    return base::format_uint(model::text_style_weight(style));
}

std::optional<std::string> text_compare_text(const model::Node& layer, TextCompareProp prop) {
    const auto* text = std::get_if<model::Text>(&layer.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    std::string out = compare_part(data.style, prop);
    // Runs are listed in stored order with no merging or gap filling, so two layers compare equal
    // only if their runs give the same parts in the same order.
    for (const model::StyleRun& run : data.runs) {
        out += ',';
        out += compare_part(run.style, prop);
    }
    return out;
}

std::vector<model::TextStyle> char_styles_in_range(const model::TextData& text, std::uint64_t start,
                                                   std::uint64_t end) {
    std::vector<model::TextStyle> out;
    // Besides answering an empty or reversed range, this keeps the unsigned subtraction below from
    // wrapping to a huge size.
    if (end <= start) return out;
    // Positions past the text still get a style; the caller bounds the range by the text.
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::uint64_t p = start; p < end; ++p) {
        const model::TextStyle* style = &text.style;
        // The runs are searched afresh for each position, so the work grows with range length
        // times run count. Stopping at the first match settles overlaps.
        for (const model::StyleRun& run : text.runs) {
            if (run.start <= p && p < run.end) {
                style = &run.style;
                break;
            }
        }
        // The pointer avoids copying while searching; the copy made here leaves the result
        // independent of the text.
        out.push_back(*style);
    }
    return out;
}

}  // namespace brendosta::engine
