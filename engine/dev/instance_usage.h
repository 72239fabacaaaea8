#pragma once
// The snippet that places an instance's component with this instance's settings: an element in React
// and Leptos, a constructor call in SwiftUI and Compose, naming only the values that differ from the
// defaults and passing slot contents as nested code.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/dev/code_languages.h"
#include "model/document.h"

namespace brendosta::engine {

struct MarkupWriter;
struct LayerCodeContext;

// Where the snippet sits: slot contents join the surrounding markup run or native context when there
// is one, so class names stay unique and depth keeps counting from the outermost layer.
struct UsageHost {
    MarkupWriter* markup = nullptr;
    const LayerCodeContext* native = nullptr;
};

// None unless the layer is an instance of a component that resolves.
std::optional<std::string> instance_usage(const model::Document& doc, model::NodeId layer,
                                          CodeLanguage language, std::size_t depth, UsageHost host = {});

}  // namespace brendosta::engine
