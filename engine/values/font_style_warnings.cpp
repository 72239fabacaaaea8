/*
 * Checks a requested style against each family and builds a warning where the family would draw
 * something else. A family passes through a chain of tests: its listed style names, the face the
 * store resolves, the named instances of that face, and last the weight and slant it draws with.
 * The first test that accounts for the style, or finds nothing to judge by, drops the family
 * without a warning.
 */
#include "engine/values/font_style_warnings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "model/text_format.h"
#include "text/font_face.h"

namespace brendosta::engine {
namespace {

// Lower case without spaces, "-" and "_": Semi Bold, semi-bold and SemiBold name one style.
std::string normalized_style(std::string_view name) {
    std::string out;
    for (char ch : name) {
        if (ch == ' ' || ch == '-' || ch == '_') continue;
        out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return out;
}

// The weight the face draws the requested weight with: clamped to a usable "wght" axis, else its own.
double effective_weight(const text::FontFace& face, double requested) {
    for (const text::FontAxis& axis : face.axes) {
        if (axis.tag != "wght") continue;
        // std::clamp is undefined when the lower limit is above the upper one. Leaving the loop
        // falls back to the weight of the face itself.
        if (std::isnan(axis.min) || std::isnan(axis.max) || axis.min > axis.max) break;
        // On an axis from 100 to 600, a requested 700 gives 600.
        return std::round(std::clamp(requested, axis.min, axis.max));
    }
    return face.weight;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::vector<std::string> font_style_warnings(std::span<const std::string> families, std::string_view style,
                                             text::FontStore& store) {
    const double weight = model::font_style_weight(style);
    const bool italic = base::ascii_lowered(style).find("italic") != std::string::npos;
    const std::string wanted = normalized_style(style);
    std::vector<std::string> out;
    for (const std::string& family : families) {
        const std::vector<std::string> styles = text::family_styles(family, store);
        if (styles.empty()) continue;
        bool listed = false;
        for (const std::string& s : styles)
            if (normalized_style(s) == wanted) listed = true;
        if (listed) continue;
        auto face = text::resolve_font(family, style, store);
        // A face from another family says nothing about the styles of this one.
        if (!face || !*face || !base::ascii_iequal((*face)->family, family)) continue;
        if (text::find_named_instance(**face, style)) continue;
        // The name is unknown, but the drawing is exactly as asked, so there is nothing to warn
        // about. Both weight and slant must agree.
        if (effective_weight(**face, weight) == weight && (*face)->italic == italic) continue;
        out.push_back(fmt::format("{} has no `{}` style: it draws in {}, the nearest (it has: {})", family,
                                  style, (*face)->style, joined(styles)));
    }
    return out;
}

}  // namespace brendosta::engine
