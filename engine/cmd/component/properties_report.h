#pragma once
// Every property a component, set or instance offers or uses, as one JSON value: the set's variant
// properties, the main's definitions, and an instance's current values. Only reads the document.

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// Null for a missing layer; {"properties": []} for a layer outside every component.
json::Json component_properties_report(const model::Document& doc, model::NodeId id);

}  // namespace brendosta::engine
