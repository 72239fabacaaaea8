#pragma once
// Publishing a file's components, styles and variables as a frozen, versioned team library, and the
// walks over component subtrees that publishing, importing and pasting share.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {

using TextSet = std::set<std::string, std::less<>>;
using TextMap = std::map<std::string, std::string, std::less<>>;

inline constexpr std::size_t kMaxClosure = 100000;

struct PublishSelection {
    std::vector<model::NodeId> components;
    std::vector<std::string> styles;
    std::vector<std::string> collections;
    std::optional<std::string> description;
};

// The given components and, depth first, every component their layers need: mains of nested instances
// and the components instance-swap and slot properties name (as their outermost component).
std::vector<model::NodeId> component_closure(const model::Document& doc,
                                             const std::vector<model::NodeId>& ids);
// The style ids the layers of the subtrees name.
TextSet styles_used_by(const model::Document& doc, const std::vector<model::NodeId>& ids);
// The variables bound on the layers of the subtrees, and the collections whose mode they set.
std::pair<TextSet, TextSet> variables_used_by(const model::Document& doc,
                                              const std::vector<model::NodeId>& ids);

// Re-points one layer copied out of `source` through the maps: links to what was not copied are
// dropped (an instance of a main left behind becomes a frame), and so are the file's thumbnail mark and
// the prototype actions that could only run in the file.
void rewrite_copied_layer(model::Node& layer, const model::Document& source, const model::IdMap& ids,
                          const TextMap* styles, const TextMap* variables, const TextMap* collections);

// The variables the references name (by id or name) and, through alias values, every variable those
// need; the ids in the document's order.
TextSet variable_closure(const model::Variables& vars, const std::vector<std::string>& references);

// The next publication of the file; the file itself is not changed.
EngineResult<model::PublishedLibrary> publish_library(const model::Document& file,
                                                      const model::PublishedLibrary* previous,
                                                      const PublishSelection& selection, std::uint64_t tab);

}  // namespace brendosta::engine
