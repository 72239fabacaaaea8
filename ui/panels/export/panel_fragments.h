#pragma once
// Small pieces other panels place: the outline of a layer the canvas menu offers to select among
// overlapping ones, and the texts of the panels' empty states.

#include <optional>
#include <span>
#include <string_view>

#include "model/document.h"
#include "render/outlines.h"

namespace brendosta::ui {

// The candidate's outline, none when it is a selected layer or contains one (walks at most 10001
// layers up from each selected one), or when it has no outline.
std::optional<render::OutlinePath> overlap_candidate_bounds(const model::Document& doc,
                                                            std::span<const model::NodeId> selected,
                                                            model::NodeId candidate);

std::string_view layers_empty_text(std::string_view filter);
std::string_view versions_empty_text();

}  // namespace brendosta::ui
