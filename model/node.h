#pragma once
// The record of one layer (or page): the properties every layer shares and the kind with the few fields
// only that kind has. The tree lives in `parent`/`children` ids inside the document's node map.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/child_list.h"
#include "model/colour.h"
#include "model/dev_records.h"
#include "model/effect.h"
#include "model/export_settings.h"
#include "model/interaction_list.h"
#include "model/layout_records.h"
#include "model/node_box.h"
#include "model/paint.h"
#include "model/prop_value.h"
#include "model/prototype.h"
#include "model/stroke.h"
#include "model/styles.h"
#include "model/text.h"
#include "model/vector_network.h"

namespace brendosta::model {

enum class MaskType : std::uint8_t { alpha, vector, luminance };
inline constexpr std::array<std::string_view, 3> kMaskTypeNames = {"alpha", "vector", "luminance"};
base::EnumNames<kMaskTypeNames> enum_names(MaskType);

enum class Overflow : std::uint8_t { none, horizontal, vertical, both };
inline constexpr std::array<std::string_view, 4> kOverflowNames = {"none", "horizontal", "vertical", "both"};
base::EnumNames<kOverflowNames> enum_names(Overflow);

enum class ScrollPosition : std::uint8_t { scrolls, fixed, sticky };
inline constexpr std::array<std::string_view, 3> kScrollPositionNames = {"scrolls", "fixed", "sticky"};
base::EnumNames<kScrollPositionNames> enum_names(ScrollPosition);

enum class DevStatus : std::uint8_t { none, readyForDev, completed };
inline constexpr std::array<std::string_view, 3> kDevStatusNames = {"none", "readyForDev", "completed"};
base::EnumNames<kDevStatusNames> enum_names(DevStatus);

enum class BoolOp : std::uint8_t { union_, subtract, intersect, exclude };
inline constexpr std::array<std::string_view, 4> kBoolOpNames = {"union", "subtract", "intersect", "exclude"};
base::EnumNames<kBoolOpNames> enum_names(BoolOp);

// A ruler guide.
struct Guide {
    bool vertical = false;
    double offset = 0;  // position along the other axis
    bool operator==(const Guide&) const = default;
};

// Component property definitions.
struct PropBoolean {
    bool default_ = false;
    bool operator==(const PropBoolean&) const = default;
};
struct PropText {
    std::string default_;
    bool operator==(const PropText&) const = default;
};
struct PropInstanceSwap {
    NodeId default_ = 0;  // the component shown by default
    std::vector<NodeId> preferred;
    bool operator==(const PropInstanceSwap&) const = default;
};
struct PropVariant {
    std::vector<std::string> options;
    std::string default_;
    bool operator==(const PropVariant&) const = default;
};
struct PropSlot {
    std::vector<NodeId> preferred;
    bool operator==(const PropSlot&) const = default;
};
using PropDef = std::variant<PropBoolean, PropText, PropInstanceSwap, PropVariant, PropSlot>;
inline constexpr std::array<std::string_view, 5> kPropDefNames = {"boolean", "text", "instanceSwap",
                                                                  "variant", "slot"};

// Node kinds, in the order of their tags.
struct Page {
    Color background;  // the canvas colour
    std::vector<Flow> flows;
    Box<PrototypeSettings> prototype;
    std::vector<Guide> guides;
    bool operator==(const Page&) const = default;
};
struct Frame {
    bool operator==(const Frame&) const = default;
};
struct Group {
    bool operator==(const Group&) const = default;
};
struct Section {
    bool contents_hidden = false;
    bool operator==(const Section&) const = default;
};
struct Rectangle {
    bool operator==(const Rectangle&) const = default;
};
struct Ellipse {
    double start = 0;  // radians
    double sweep = 0;  // radians; a full ellipse is 2π
    double inner = 0;  // inner radius as a ratio of the outer, 0 solid
    bool operator==(const Ellipse&) const = default;
};
struct Polygon {
    std::uint32_t count = 0;
    bool operator==(const Polygon&) const = default;
};
struct Star {
    std::uint32_t count = 0;
    double inner_ratio = 0;
    bool operator==(const Star&) const = default;
};
struct Line {
    bool operator==(const Line&) const = default;
};
struct Vector {
    VectorNetwork network;
    bool operator==(const Vector&) const = default;
};
// The text layer's fields are those of TextData (flattened into the node's JSON object), boxed:
// they are by far the largest kind body and would otherwise size every node. `text->characters`,
// `*text` for the TextData.
struct Text : Box<TextData> {
    using Box<TextData>::Box;
    bool operator==(const Text&) const = default;
};
struct BooleanOp {
    BoolOp op = BoolOp::union_;
    bool operator==(const BooleanOp&) const = default;
};
struct Component {
    std::string description;
    std::map<std::string, PropDef> props;
    bool operator==(const Component&) const = default;
};
struct ComponentSet {
    std::string description;
    bool operator==(const ComponentSet&) const = default;
};
struct Instance {
    NodeId component = 0;  // the main component
    std::map<std::string, PropValue> props;
    bool operator==(const Instance&) const = default;
};
struct Slice {
    bool operator==(const Slice&) const = default;
};

using NodeKind = std::variant<Page, Frame, Group, Section, Rectangle, Ellipse, Polygon, Star, Line, Vector,
                              Text, BooleanOp, Component, ComponentSet, Instance, Slice>;
inline constexpr std::array<std::string_view, 16> kNodeKindNames = {
    "page", "frame",  "group", "section",   "rectangle", "ellipse",      "polygon",  "star",
    "line", "vector", "text",  "booleanOp", "component", "componentSet", "instance", "slice"};

// The "type" tag of a kind.
std::string_view node_kind_name(const NodeKind& kind);
// Page, Frame, Group, Section, BooleanOp, Component, ComponentSet and Instance may hold children.
bool is_container(const NodeKind& kind);

template <class K>
bool is_kind(const NodeKind& kind) {
    return std::holds_alternative<K>(kind);
}

// The members of a layer that nearly every layer leaves empty, kept together out of line so that the
// rest of the layers pay one pointer for all of them.
struct NodeExtras {
    std::vector<LayoutGrid> grids;
    std::vector<Guide> guides;
    std::vector<ExportSetting> exports;
    std::string dev_note;
    std::vector<Annotation> annotations;
    std::vector<CodeLink> code_links;
    std::vector<DevResource> dev_resources;
    bool operator==(const NodeExtras&) const = default;
};

// One layer. The fields are declared for size and for the walks, not in JSON key order (the codec
// lists its keys itself): the tree links come first, the small scalars sit together, and the large
// parts that most nodes leave at their default (stroke settings, auto layout, child layout, style
// references, the maps) are boxed.
struct Node {
    NodeId id = 0;
    std::optional<NodeId> parent;
    ChildList children;
    std::string name;
    NodeKind kind;
    geom::Affine transform;
    double width = 0;
    double height = 0;
    float opacity = 1;
    BlendMode blend = BlendMode::passThrough;
    bool visible = true;
    bool locked = false;
    bool clip = false;
    bool is_mask = false;
    MaskType mask_type = MaskType::alpha;
    Overflow overflow = Overflow::none;
    ScrollPosition scroll_position = ScrollPosition::scrolls;
    std::optional<BoolOp> bool_op;
    bool constrain_proportions = false;
    bool exposed = false;
    DevStatus dev_status = DevStatus::none;
    bool dev_changed = false;
    std::vector<Paint> fills;
    std::vector<Paint> strokes;
    Box<StrokeProps> stroke;
    std::vector<Effect> effects;
    Corners corners;
    Constraints constraints;
    OptionalBox<AutoLayout> layout;
    Box<ChildLayout> child_layout;
    InteractionList interactions;
    Box<StyleRefs> styles;
    Box<std::map<std::string, std::string>> bound;      // field path -> variable id
    Box<std::map<std::string, std::string>> var_modes;  // collection id -> mode id
    std::optional<NodeId> source;  // the main component's layer this instance layer mirrors
    Box<std::set<std::string>> overrides;
    Box<std::map<std::string, std::string>> prop_refs;
    Box<std::map<std::string, std::string>> plugin_data;
    // Written through `extras->`, which makes the record on the first write; read through the
    // accessors below, which never do.
    Box<NodeExtras> extras;

    const std::vector<LayoutGrid>& grids() const { return extras->grids; }
    const std::vector<Guide>& guides() const { return extras->guides; }
    const std::vector<ExportSetting>& exports() const { return extras->exports; }
    const std::string& dev_note() const { return extras->dev_note; }
    const std::vector<Annotation>& annotations() const { return extras->annotations; }
    const std::vector<CodeLink>& code_links() const { return extras->code_links; }
    const std::vector<DevResource>& dev_resources() const { return extras->dev_resources; }

    bool operator==(const Node&) const = default;
};

// Sets one of a layer's extras. A value equal to the one held writes nothing, so that clearing or
// copying an empty list leaves a layer without extras without a record.
template <class T>
void set_extra(Node& n, T NodeExtras::*member, T value) {
    if ((*std::as_const(n.extras)).*member == value) return;
    (*n.extras).*member = std::move(value);
}

// A node with every field at its default for the kind; the size is max(0, w) × max(0, h), NaN counting 0.
Node new_node(NodeId id, NodeKind kind, std::string name, double width, double height);
// The same, made in a default-constructed node where it is to stay (a node is large to move).
void make_new_node(Node& n, NodeId id, NodeKind kind, std::string name, double width, double height);

// Equal, or equal once the dev-mode fields (status, changed flag, note) and a section's
// contents_hidden are cleared on both.
bool same_node_content(const Node& a, const Node& b);

}  // namespace brendosta::model
