#include "model/node.h"

#include <cmath>
#include <utility>

namespace brendosta::model {

// A document holds a layer as one allocation of the record and its shared count (std::make_shared):
// 16 bytes of count and at most 496 of record keep it in the allocator's 512-byte class.
static_assert(sizeof(Node) + 16 <= 512, "a layer's record outgrew its allocation class");

// Node records are the bulk of a document's memory (a million layers is a large but ordinary file,
// and the hit test walks them): a kind body or a field that would grow the record past these
// belongs in a Box.
static_assert(sizeof(NodeKind) <= 96);
static_assert(sizeof(Node) <= 768);

namespace {

double size_or_zero(double v) {
    return std::isnan(v) || v < 0 ? 0.0 : v;
}

Color opaque(float r, float g, float b) {
    return Color{r, g, b, 1};
}

const Color kWhite = opaque(1, 1, 1);
const Color kBlack = opaque(0, 0, 0);
const Color kShapeGrey = opaque(217.0f / 255.0f, 217.0f / 255.0f, 217.0f / 255.0f);
const Color kComponentSetPurple = opaque(151.0f / 255.0f, 71.0f / 255.0f, 1.0f);

}  // namespace

std::string_view node_kind_name(const NodeKind& kind) {
    return kNodeKindNames[kind.index()];
}

bool is_container(const NodeKind& kind) {
    return std::visit(
        [](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            return std::is_same_v<K, Page> || std::is_same_v<K, Frame> || std::is_same_v<K, Group> ||
                   std::is_same_v<K, Section> || std::is_same_v<K, BooleanOp> ||
                   std::is_same_v<K, Component> || std::is_same_v<K, ComponentSet> ||
                   std::is_same_v<K, Instance>;
        },
        kind);
}

Node new_node(NodeId id, NodeKind kind, std::string name, double width, double height) {
    Node n;
    make_new_node(n, id, std::move(kind), std::move(name), width, height);
    return n;
}

void make_new_node(Node& n, NodeId id, NodeKind kind, std::string name, double width, double height) {
    n.id = id;
    n.name = std::move(name);
    n.kind = std::move(kind);
    n.width = size_or_zero(width);
    n.height = size_or_zero(height);
    switch (n.kind.index()) {
        case 0:   // Page
        case 2:   // Group
        case 11:  // BooleanOp
            break;
        case 1:   // Frame
        case 12:  // Component
            n.fills = {paint_solid(kWhite)};
            n.clip = true;
            break;
        case 3:  // Section
            n.fills = {paint_solid(kWhite)};
            break;
        case 4:  // Rectangle
        case 5:  // Ellipse
        case 6:  // Polygon
        case 7:  // Star
            n.fills = {paint_solid(kShapeGrey)};
            n.blend = BlendMode::normal;
            break;
        case 8:  // Line
            n.strokes = {paint_solid(kBlack)};
            n.stroke->align = StrokeAlign::center;
            n.blend = BlendMode::normal;
            break;
        case 9:  // Vector
            n.fills = {paint_solid(kShapeGrey)};
            n.stroke->align = StrokeAlign::center;
            n.blend = BlendMode::normal;
            break;
        case 10:  // Text
            n.fills = {paint_solid(kBlack)};
            n.blend = BlendMode::normal;
            break;
        case 13:  // ComponentSet
            n.strokes = {paint_solid(kComponentSetPurple)};
            n.stroke->dashes = {10, 5};
            n.clip = true;
            n.corners.radii = {5, 5, 5, 5};
            break;
        case 14:  // Instance
            n.clip = true;
            break;
        case 15:  // Slice
            n.blend = BlendMode::normal;
            break;
        default:
            break;
    }
}

bool same_node_content(const Node& a, const Node& b) {
    if (a == b) return true;
    auto cleared = [](const Node& n) {
        Node c = n;
        c.dev_status = DevStatus::none;
        c.dev_changed = false;
        set_extra(c, &NodeExtras::dev_note, {});
        if (auto* s = std::get_if<Section>(&c.kind)) s->contents_hidden = false;
        return c;
    };
    return cleared(a) == cleared(b);
}

}  // namespace brendosta::model
