#pragma once
// Change targets and their text keys: what one change touches (one property of a layer, a layer, one
// document property, one keyed entry) named for people and for matching ("12/fills", "doc/currentPage",
// "style/S:1"). A key is never parsed back. The property enumerations of the change model live here
// with their value-tree names, which the keys use unchanged.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json_fwd.h"

#include "base/enum_names.h"
#include "model/json/frame.h"

namespace brendosta::model {
using NodeId = std::uint64_t;
}

namespace brendosta::model::json {

using Json = brendosta::json::Json;

// The property of a layer that a set operation changes; stored in one byte.
enum class NodeProp : std::uint8_t {
    parent,
    position,
    name,
    kind,
    visible,
    locked,
    opacity,
    blend,
    transform,
    width,
    height,
    fills,
    strokes,
    stroke,
    effects,
    corners,
    constraints,
    layout,
    childLayout,
    clip,
    isMask,
    maskType,
    grids,
    guides,
    exports,
    interactions,
    overflow,
    scrollPosition,
    styles,
    bound,
    varModes,
    boolOp,
    constrainProportions,
    source,
    exposed,
    devStatus,
    devChanged,
    devNote,
    overrides,
    propRefs,
    pluginData,
    annotations,
    codeLinks,
    devResources,
};
inline constexpr std::array<std::string_view, 44> kNodePropNames = {
    "parent",         "position",     "name",
    "kind",           "visible",      "locked",
    "opacity",        "blend",        "transform",
    "width",          "height",       "fills",
    "strokes",        "stroke",       "effects",
    "corners",        "constraints",  "layout",
    "childLayout",    "clip",         "isMask",
    "maskType",       "grids",        "guides",
    "exports",        "interactions", "overflow",
    "scrollPosition", "styles",       "bound",
    "varModes",       "boolOp",       "constrainProportions",
    "source",         "exposed",      "devStatus",
    "devChanged",     "devNote",      "overrides",
    "propRefs",       "pluginData",   "annotations",
    "codeLinks",      "devResources"};
base::EnumNames<kNodePropNames> enum_names(NodeProp);

// A property of the document as a whole.
enum class DocProp : std::uint8_t {
    name,
    currentPage,
    documentColors,
    colorProfile,
    imagePresets,
    annotationCategories,
    libraries,
    styles,
    styleOrder,
    comments,
    commentOrder,
    collections,
    collectionOrder,
    variables,
    variableOrder,
};
inline constexpr std::array<std::string_view, 15> kDocPropNames = {"name",
                                                                   "currentPage",
                                                                   "documentColors",
                                                                   "colorProfile",
                                                                   "imagePresets",
                                                                   "annotationCategories",
                                                                   "libraries",
                                                                   "styles",
                                                                   "styleOrder",
                                                                   "comments",
                                                                   "commentOrder",
                                                                   "collections",
                                                                   "collectionOrder",
                                                                   "variables",
                                                                   "variableOrder"};
base::EnumNames<kDocPropNames> enum_names(DocProp);

// The value-tree form of the two property keys: a string holding the name.
Json node_prop_to_value(NodeProp p);
Json doc_prop_to_value(DocProp p);

// Keyed entries, in the order of the entry kinds.
struct StyleEntry {
    std::string id;
    bool operator==(const StyleEntry&) const = default;
};
struct CommentEntry {
    std::uint64_t number = 0;
    bool operator==(const CommentEntry&) const = default;
};
struct CollectionEntry {
    std::string id;
    bool operator==(const CollectionEntry&) const = default;
};
struct VariableEntry {
    std::string id;
    bool operator==(const VariableEntry&) const = default;
};
struct DevSnapshotEntry {
    NodeId layer = 0;  // the layer the snapshot was taken of
    bool operator==(const DevSnapshotEntry&) const = default;
};
struct ImageEntry {
    std::string hash;
    bool operator==(const ImageEntry&) const = default;
};
using EntryKey =
    std::variant<StyleEntry, CommentEntry, CollectionEntry, VariableEntry, DevSnapshotEntry, ImageEntry>;

struct NodePropTarget {
    NodeId id = 0;
    NodeProp prop = NodeProp::parent;
    bool operator==(const NodePropTarget&) const = default;
};
struct NodeTarget {
    NodeId id = 0;
    bool operator==(const NodeTarget&) const = default;
};
struct DocPropTarget {
    DocProp prop = DocProp::name;
    bool operator==(const DocPropTarget&) const = default;
};
struct EntryTarget {
    EntryKey key;
    bool operator==(const EntryTarget&) const = default;
};
using ChangeTarget = std::variant<NodePropTarget, NodeTarget, DocPropTarget, EntryTarget>;

// Appends the target's key: "{id}/{prop}", "{id}/layer", "doc/{prop}", "style/{id}", "comment/{n}",
// "collection/{id}", "variable/{id}", "devSnapshot/{layer}", "image/{hash}". Ids and hashes as stored,
// without escaping.
void format_entry_key(std::string& out, const ChangeTarget& target);
std::string entry_key_text(const ChangeTarget& target);
std::vector<std::string> entry_key_texts(std::span<const ChangeTarget> targets);

}  // namespace brendosta::model::json
