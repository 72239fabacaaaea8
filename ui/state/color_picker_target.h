#pragma once
// What the one colour picker edits: a tagged record of eight kinds, kept in the application state while
// the picker is open. Panels open the picker by storing a target and close it by clearing it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "model/paint.h"

namespace brendosta::ui {

// The background colour of the active tab's current page.
struct PageBackgroundTarget {
    bool operator==(const PageBackgroundTarget&) const = default;
};
// The paint slots of one colour of the selection colours list, with the selection and tab it was opened
// for: another selection or tab makes it stale.
struct SelectionPaintsTarget {
    std::vector<engine::PaintTarget> targets;
    std::vector<model::NodeId> selection;
    std::uint64_t tab = 0;
    bool operator==(const SelectionPaintsTarget&) const = default;
};
// One paint of the selected layers' fills or strokes; the first layer's is shown, all are edited.
struct LayerPaintTarget {
    std::vector<model::NodeId> ids;
    std::size_t index = 0;
    bool is_fill = true;
    bool operator==(const LayerPaintTarget&) const = default;
};
// The colour of a shadow, or a noise effect's colour (its second one with `secondary`).
struct EffectColorTarget {
    std::vector<model::NodeId> ids;
    std::size_t index = 0;
    bool secondary = false;
    bool operator==(const EffectColorTarget&) const = default;
};
// The fill of the characters [start, end) of a text layer.
struct TextRangeTarget {
    model::NodeId id = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const TextRangeTarget&) const = default;
};
// A colour variable's value in one mode (variable by id or name, mode by id).
struct VariableColorTarget {
    std::string variable;
    std::string mode;
    bool operator==(const VariableColorTarget&) const = default;
};
// One paint of a paint style (by id or name).
struct StylePaintTarget {
    std::string style;
    std::size_t index = 0;
    bool operator==(const StylePaintTarget&) const = default;
};
// A colour control of a plug-in panel; a dragged value waits in `pending` until the drag ends.
struct PluginControlTarget {
    std::string plugin;
    std::string control;
    std::optional<std::string> pending;
    bool operator==(const PluginControlTarget&) const = default;
};

using ColorPickerTarget =
    std::variant<PageBackgroundTarget, SelectionPaintsTarget, LayerPaintTarget, EffectColorTarget,
                 TextRangeTarget, VariableColorTarget, StylePaintTarget, PluginControlTarget>;

inline constexpr std::size_t kMaxPaintTargetIndex = 1000;

// The fill or stroke target inside an open picker, none for the other kinds.
inline LayerPaintTarget* layer_paint_target(std::optional<ColorPickerTarget>& t) {
    return t ? std::get_if<LayerPaintTarget>(&*t) : nullptr;
}
inline const LayerPaintTarget* layer_paint_target(const std::optional<ColorPickerTarget>& t) {
    return t ? std::get_if<LayerPaintTarget>(&*t) : nullptr;
}

}  // namespace brendosta::ui
