#pragma once
// The open style picker: the layers it acts on, its search and the style being edited
// (ui/panels/styles/style_picker_model).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"

namespace brendosta::ui {

using model::NodeId;

enum class StylePickerKind : std::uint8_t { fill, stroke, effect, grid, text };

struct StyleEdit {
    std::string id;
    std::string name;
    std::string description;
    bool is_new = false;
    bool operator==(const StyleEdit&) const = default;
};
struct StylePickerRequest {
    std::vector<NodeId> ids;
    std::string search;
    std::optional<StyleEdit> edit;
    float anchor_y = 140;
    // Where its opener was clicked, across: the picker opens beside it. None: beside the right panel.
    std::optional<float> anchor_x;
    StylePickerKind kind = StylePickerKind::fill;
    bool focus_name = false;  // the name field takes the focus once, its text selected
    bool operator==(const StylePickerRequest&) const = default;
};

}  // namespace brendosta::ui
