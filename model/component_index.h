#pragma once
// Keeping the document's component index (who copies whom) up to date, and reading it.

#include <cstdint>
#include <vector>

#include "model/document.h"

namespace brendosta::model {

// Brings the index up to the current node map; the cost follows the records changed since the last
// time. A document never indexed is indexed whole.
void refresh_component_index(Document& doc);
// The index of the document's current nodes, built from scratch.
ComponentIndex build_component_index(const Document& doc);
// How many indexes were built from scratch in this process, for tests and benchmarks.
std::uint64_t component_index_builds();
// Whether the index files the record at all: under a source or a main.
bool filed_in_index(const Node& n);
// Same entries (the node maps they describe are not compared).
bool same_index_entries(const ComponentIndex& a, const ComponentIndex& b);

// Read from the index as last refreshed, ascending.
std::vector<NodeId> layers_with_source(const Document& doc, NodeId source);
std::vector<NodeId> instances_with_main(const Document& doc, NodeId main);
bool has_layers_with_source(const Document& doc, NodeId source);

}  // namespace brendosta::model
