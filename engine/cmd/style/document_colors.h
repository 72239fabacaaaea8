#pragma once
// Style commands: the solid colours a page uses, most used first.

#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// A solid colour a page uses: the colour met first for its key, alpha times the paint's opacity.
struct CountedColor {
    model::Color color;
    std::uint64_t count = 0;
};
// The visible solid fills and strokes under `root` (at most 200,000 layers), most used first.
std::vector<CountedColor> collect_document_colors(const model::Document& doc, model::NodeId root);

std::vector<CommandRecord> document_color_commands();

}  // namespace brendosta::engine
