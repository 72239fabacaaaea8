#pragma once
// SwiftUI and Compose code of a layer tree: stacks and boxes for frames, Text, shapes and image
// placeholders, each with its modifiers; layers bound to a property of the component being generated use
// the property instead of their own content.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/dev/component_code.h"
#include "model/document.h"

namespace brendosta::engine {

struct LayerCodeContext {
    const model::Document* document = nullptr;
    std::optional<model::NodeId> root;  // the component whose view is generated
    const std::vector<CodeProp>* props = nullptr;
    std::size_t base_depth = 0;
};

void swiftui_layer_with_visibility(const LayerCodeContext& context, model::NodeId layer, std::size_t depth,
                                   std::string& out, const std::vector<std::string>& extra_modifiers = {});
void swiftui_layer_code(const LayerCodeContext& context, const model::Node& layer, std::size_t depth,
                        std::string& out, const std::vector<std::string>& extra_modifiers = {});
// "Color(red: r, green: g, blue: b, opacity: a)".
std::string swiftui_color(const model::Color& color);

void compose_layer_with_visibility(const LayerCodeContext& context, model::NodeId layer, std::size_t depth,
                                   std::string& out);
void compose_layer_code(const LayerCodeContext& context, const model::Node& layer, std::size_t depth,
                        std::string& out);
// "Color(0xAARRGGBB)".
std::string compose_color(const model::Color& color);
std::string compose_modifiers(const model::Node& layer, const std::string& shape, bool with_padding);

// The common corner radius, else the largest.
double code_corner_radius(const model::Node& layer);
// From a finite "wght" axis, else the style name: 1..1000.
int text_layer_weight(const model::Node& layer);

}  // namespace brendosta::engine
