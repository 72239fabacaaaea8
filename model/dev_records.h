#pragma once
// Dev-mode records: annotations and their categories, links from components to code, links to outside
// resources, and the snapshots of layers taken when they were marked ready for development.

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/colour.h"

namespace brendosta::model {

struct Node;

struct Annotation {
    std::string label;
    std::vector<std::string> properties;  // layer properties shown with their values
    std::optional<std::string> category;  // an AnnotationCategory id
    bool operator==(const Annotation&) const = default;
};

struct AnnotationCategory {
    std::string id;
    std::string name;
    Color color;
    bool operator==(const AnnotationCategory&) const = default;
};

// Development, Interaction, Accessibility and Content; built once, offered where a document has none.
const std::vector<AnnotationCategory>& default_annotation_categories();

struct CodeLink {
    std::string language;
    std::string import_path;
    std::string name;       // of the code component
    std::string template_;  // the snippet that stands for the component ("template")
    bool operator==(const CodeLink&) const = default;
};

struct DevResource {
    std::string url;
    std::string name;
    bool operator==(const DevResource&) const = default;
};

// Snapshots keep at most this many nodes.
inline constexpr std::size_t kDevSnapshotMaxNodes = 20000;

namespace detail {
// Element-wise equality of shared records by value. A template so that this header needs only the
// records' names: comparing requires the record type to be complete where it is used.
template <class T>
bool shared_records_equal(const std::vector<std::shared_ptr<const T>>& a,
                          const std::vector<std::shared_ptr<const T>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i] || !b[i]) {
            if (a[i] || b[i]) return false;
            continue;
        }
        if (!(*a[i] == *b[i])) return false;
    }
    return true;
}
}  // namespace detail

// The records of a layer and its descendants, the layer first, as they were when it was marked ready.
struct DevSnapshot {
    std::vector<std::shared_ptr<const Node>> nodes;
    // Compares the records by value; include "model/node.h" where snapshots are compared. A template so
    // that the comparison is compiled only where it is used.
    template <class Other>
    requires std::same_as<Other, DevSnapshot>
    bool operator==(const Other& other) const { return detail::shared_records_equal(nodes, other.nodes); }
};

}  // namespace brendosta::model
