#pragma once
// Code-connect links: which node holds the links of a layer (a component, or the set of a variant; an
// instance reaches them through its main component), the lookup of one language's link and storing one.

#include <optional>
#include <vector>

#include "engine/dev/code_languages.h"
#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

// React, Leptos, SwiftUI and Compose carry links; CSS and HTML do not.
std::optional<CodeLanguage> code_connect_language(CodeLanguage language);

// The link owner of the layer: a set itself, a component unless it is a variant (then its set), an
// instance by its main component. It answers whether the layer can be connected, not whether it is.
std::optional<model::NodeId> is_code_connected(const model::Document& doc, model::NodeId layer);

// The owner's link whose stored language is the language's id byte for byte.
const model::CodeLink* code_link_for(const model::Document& doc, model::NodeId layer, CodeLanguage language);

// Replaces the owner's link of the same language where it stands, else appends.
EngineResult<void> set_code_link(model::Document& doc, model::NodeId owner, model::CodeLink link);

// Every node that is its own owner, in ascending id order.
std::vector<model::NodeId> code_link_owners(const model::Document& doc);

}  // namespace brendosta::engine
