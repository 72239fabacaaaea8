#pragma once
// The source of one component in a target language: typed properties, defaults and the body rendering
// its layers (React and Leptos as markup with a companion CSS file, SwiftUI and Compose as native views).

#include <string>

#include "engine/dev/code_languages.h"
#include "engine/dev/component_code.h"
#include "model/document.h"

namespace brendosta::engine {

std::string react_component_definition(const model::Document& doc, const ComponentCodeModel& model);
std::string leptos_component_definition(const model::Document& doc, const ComponentCodeModel& model);
std::string swiftui_component_definition(const model::Document& doc, const ComponentCodeModel& model);
std::string compose_component_definition(const model::Document& doc, const ComponentCodeModel& model);
// Leptos, SwiftUI and Compose by name; every other language gives React.
std::string component_definition(const model::Document& doc, const ComponentCodeModel& model,
                                 CodeLanguage language);

}  // namespace brendosta::engine
