#pragma once
// Shared styles: a finished value (paints, a text style, effects or layout grids) that many layers point
// to through their StyleRefs.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/plist.h"
#include "model/effect.h"
#include "model/layout_records.h"
#include "model/paint.h"
#include "model/text.h"

namespace brendosta::model {

struct StylePaint {
    std::vector<Paint> paints;
    bool operator==(const StylePaint&) const = default;
};
struct StyleText {
    TextStyle style;
    bool operator==(const StyleText&) const = default;
};
struct StyleEffect {
    std::vector<Effect> effects;
    bool operator==(const StyleEffect&) const = default;
};
struct StyleGrid {
    std::vector<LayoutGrid> grids;
    bool operator==(const StyleGrid&) const = default;
};

// Alternatives in the order of their tags.
using StyleKind = std::variant<StylePaint, StyleText, StyleEffect, StyleGrid>;
inline constexpr std::array<std::string_view, 4> kStyleKindNames = {"paint", "text", "effect", "grid"};

struct Style {
    std::string id;  // "S:" and a decimal number
    std::string name;
    std::string description;
    StyleKind kind;
    // Field path of the style's value ("fills/0/color", "effects/1/radius", "fontSize" ...) -> variable id.
    std::map<std::string, std::string> bound;
    bool operator==(const Style&) const = default;
};

// The document's styles in list order, shared per style.
using StyleList = base::PList<Style, base::IdMember>;

// A layer's references to shared styles, by style id.
struct StyleRefs {
    std::optional<std::string> fill;
    std::optional<std::string> stroke;
    std::optional<std::string> effect;
    std::optional<std::string> grid;
    std::optional<std::string> text;
    bool operator==(const StyleRefs&) const = default;
};

bool style_refs_is_empty(const StyleRefs& refs);

}  // namespace brendosta::model
