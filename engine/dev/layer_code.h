#pragma once
// Code of one layer in one language (the entry of `inspect.code`, the playground and "Copy as CSS"),
// the component-aware code of React, Leptos, SwiftUI and Compose, and the rewrite of finished code from
// pixels to rem.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/dev/code_languages.h"
#include "model/document.h"

namespace brendosta::engine {

// Empty when the id is not a layer of the document.
std::string layer_code(const model::Document& doc, model::NodeId layer, CodeLanguage language);
// A connected snippet, else an instance's usage and its component's definition, a component's
// definition, or the plain layer as a component (React, Leptos) or a view tree (SwiftUI, Compose).
std::string component_layer_code(const model::Document& doc, model::NodeId layer, CodeLanguage language);

// Lengths in px outside string literals and block comments (which may span lines) as rem; lines of
// markup (first non-blank character "<") stay.
std::string code_px_to_rem(std::string_view code, double root);
// Each "{number}px" that stands alone as number_text(number / root) + "rem".
std::string px_to_rem_text(std::string_view text, double root);

// Code longer than this is cut at its last whole line within it and ends with a comment saying so.
inline constexpr std::size_t kMaxLayerCodeBytes = 16u << 20;
std::string cap_layer_code(std::string code, CodeLanguage language, std::size_t limit = kMaxLayerCodeBytes);

}  // namespace brendosta::engine
