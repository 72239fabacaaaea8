/*
 * Fills a flat vector with nodes, then moves them into a document's node map together with page 1.
 * One Builder serves the whole run: it hands out ids and counts layers against the budget, and the
 * loops stop when it has no room, so the last screen or card can be cut short. Links go both ways:
 * a node names its parent when it is made, and the parent's child list is filled in afterwards.
 * Code that adds a node must read next_id first, because adding advances it.
 */
#pragma once
// Generated documents for the benchmarks that read, write or walk whole files: one page of screens, each
// a vertical auto-layout frame of 1440 x 900 holding a title text with a styled run, cards (a horizontal
// auto-layout frame with a fill, a drop shadow and rounded corners, holding a gradient rectangle and a
// label text) and icons (vector networks with a region and a stroke), the mix a design file holds.
// Header-only so that any benchmark, and the console tool's own fixtures, can use it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/node.h"

namespace brendosta::bench {

namespace fixture_detail {

using namespace ::brendosta::model;

inline Paint solid(float r, float g, float b) {
    return Paint{SolidPaint{Color{r, g, b, 1}}};
}

// The position goes into the translation part of the transform and is relative to the parent: a
// thumbnail at 16, 16 sits inside its card. Only the child's side of the link is set here, so the
// caller must also put the id in the parent's children.
inline Node layer(NodeId id, NodeId parent, NodeKind kind, std::string name, double x, double y, double w,
                  double h) {
    Node n = new_node(id, std::move(kind), std::move(name), w, h);
    n.parent = parent;
    n.transform.e = x;
    n.transform.f = y;
    return n;
}

// Line height follows the size: 32 gives 44.8 pixels and 16 gives 22.4. The optional run ends at
// 4, so a caller that asks for it must pass a longer string, as "Dashboard 0" and "Card title 0"
// are.
inline Text text_body(std::string characters, double size, bool run) {
    TextData t;
    t.characters = std::move(characters);
    t.style.font_family = "Inter";
    t.style.font_size = size;
    t.style.line_height = LineHeightPixels{size * 1.4};
    if (run) {
        StyleRun r;
        r.start = 0;
        r.end = 4;
        // Copying the base style after it is complete leaves the run different only in its font
        // style and fill.
        r.style = t.style;
        r.style.font_style = "Bold";
        r.style.fills = std::vector<Paint>{solid(0.9f, 0.2f, 0.2f)};
        t.runs.push_back(std::move(r));
    }
    return Text(std::move(t));
}

// A square of side s whose four segments join corners 0, 1, 2, 3 and back to 0. The tangents lie
// along their edges, pointing from each end towards the other: for s = 24 the top edge has 8 and
// -8, the left edge -6 and 6.
inline VectorNetwork icon_network(double s) {
    VectorNetwork v;
    v.vertices = {Vertex{0, 0, 0, {}, {}, {}}, Vertex{s, 0, 2, {}, {}, {}}, Vertex{s, s, 0, {}, {}, {}},
                  Vertex{0, s, 0, VertexMirroring::angle, {}, {}}};
    v.segments = {Segment{0, 1, {s / 3, 0}, {-s / 3, 0}}, Segment{1, 2, {}, {}}, Segment{2, 3, {}, {}},
                  Segment{3, 0, {0, -s / 4}, {0, s / 4}}};
    v.regions = {Region{{{0, 1, 2, 3}}, WindingRule::nonZero}};
    return v;
}

// Appends layers to `out` in ascending id order while fewer than `budget` are made.
class Builder {
  public:
    explicit Builder(std::size_t budget) : budget_(budget) {}

    bool room() const { return made_ < budget_; }
    NodeId next_id() const { return next_; }
    std::size_t made() const { return made_; }

    // The budget is not checked here, so callers ask room() first. The returned reference holds
    // only until the next add, which may reallocate the vector.
    Node& add(Node n) {
        ++made_;
        ++next_;
        nodes_.push_back(std::move(n));
        return nodes_.back();
    }
    std::vector<Node>& nodes() { return nodes_; }

  private:
    std::size_t budget_;
    std::size_t made_ = 0;
    NodeId next_ = 2;  // 1 is the page
    std::vector<Node> nodes_;
};

inline Paint gradient() {
    Gradient g;
    g.stops = {ColorStop{0, Color{0.2f, 0.5f, 1, 1}}, ColorStop{1, Color{0.6f, 0.2f, 0.9f, 1}}};
    g.from = {0, 0.5};
    g.to = {1, 0.5};
    g.width = {0, 1};
    return Paint{std::move(g)};
}

// Adds one to three layers, depending on the room left. The card itself is added unchecked, so the
// caller must have seen room for one.
inline void add_card(Builder& b, NodeId screen, std::size_t i, std::vector<NodeId>& screen_children) {
    const NodeId card_id = b.next_id();
    Node card = layer(card_id, screen, Frame{}, "Card " + std::to_string(i), 0, 0, 320, 96);
    card.fills = {solid(1, 1, 1)};
    card.effects = {Effect{DropShadow{}}};
    card.corners.radii = {8, 8, 8, 8};
    AutoLayout row;
    row.mode = LayoutMode::horizontal;
    row.gap = 12;
    row.padding = {16, 16, 16, 16};
    row.cross_align = CrossAlign::center;
    card.layout = row;
    screen_children.push_back(card_id);
    // The card is kept by index, not by reference, because the adds below may move the vector's
    // elements.
    const std::size_t card_at = b.nodes().size();
    b.add(std::move(card));
    if (!b.room()) return;
    const NodeId image_id = b.next_id();
    Node image = layer(image_id, card_id, Rectangle{}, "Thumbnail", 16, 16, 64, 64);
    image.fills = {gradient()};
    image.corners.radii = {4, 4, 4, 4};
    image.child_layout->sizing_v = Sizing::fill;
    b.add(std::move(image));
    // Linked only after the thumbnail exists, so a card cut short by the budget lists no missing
    // child.
    b.nodes()[card_at].children.push_back(image_id);
    if (!b.room()) return;
    const NodeId label_id = b.next_id();
    // Cards 0, 3, 6 and so on get a styled run. The x of 92 is the thumbnail's left edge 16, its
    // width 64 and the row's gap 12.
    Node label = layer(label_id, card_id, text_body("Card title " + std::to_string(i), 16, i % 3 == 0),
                       "Label", 92, 36, 180, 22);
    label.fills = {solid(0.1f, 0.1f, 0.1f)};
    label.child_layout->sizing_h = Sizing::fill;
    b.add(std::move(label));
    b.nodes()[card_at].children.push_back(label_id);
}

}  // namespace fixture_detail

// A document of `layers` layers (the page not counted), ids ascending from 2 in creation order.
inline model::Document generated_document(std::size_t layers) {
    using namespace fixture_detail;
    model::Document doc;
    doc.name = "Generated " + std::to_string(layers);
    Builder b(layers);
    std::vector<NodeId> page_children;
    // A full screen takes 30 layers: the frame, the title, 8 cards of 3 and 4 icons. With 100
    // layers there are three full screens and a fourth of 10, whose third card has no label. With
    // 0 layers the page stays empty.
    for (std::size_t s = 0; b.room(); ++s) {
        const NodeId screen_id = b.next_id();
        // Screens stand ten to a row, 1600 apart across and 1000 down. Screen 23 lands at 4800,
        // 2000, since s / 10 is a whole-number division before the cast.
        Node screen =
            layer(screen_id, 1, Frame{}, "Screen " + std::to_string(s), static_cast<double>(s % 10) * 1600,
                  static_cast<double>(s / 10) * 1000, 1440, 900);
        screen.fills = {solid(0.96f, 0.96f, 0.97f)};
        screen.clip = true;
        AutoLayout column;
        column.mode = LayoutMode::vertical;
        column.gap = 24;
        column.padding = {40, 40, 40, 40};
        screen.layout = column;
        page_children.push_back(screen_id);
        const std::size_t screen_at = b.nodes().size();
        b.add(std::move(screen));
        std::vector<NodeId> children;
        if (b.room()) {
            const NodeId title = b.next_id();
            b.add(layer(title, screen_id, text_body("Dashboard " + std::to_string(s), 32, true), "Title", 40,
                        40, 600, 44));
            children.push_back(title);
        }
        for (std::size_t c = 0; c < 8 && b.room(); ++c)
            add_card(b, screen_id, s * 8 + c, children);
        for (std::size_t i = 0; i < 4 && b.room(); ++i) {
            const NodeId icon = b.next_id();
            Node n = layer(icon, screen_id, Vector{icon_network(24)}, "Icon " + std::to_string(i),
                           40 + 32.0 * i, 860, 24, 24);
            n.strokes = {solid(0.2f, 0.2f, 0.25f)};
            n.stroke->weight = 1.5;
            // Absolute placement takes the icon out of the column, so its own x and y of 860
            // count.
            n.child_layout->absolute = true;
            b.add(std::move(n));
            children.push_back(icon);
        }
        b.nodes()[screen_at].children = std::move(children);
    }

    Node page = new_node(1, Page{}, "Page 1", 0, 0);
    page.children = std::move(page_children);
    base::PMap<Node>::Builder map;
    map.append(1, std::make_shared<Node>(std::move(page)));
    for (Node& n : b.nodes()) {
        // The id is copied out before the node is moved from. Ids enter the map in ascending
        // order, the page's 1 first.
        const NodeId id = n.id;
        map.append(id, std::make_shared<Node>(std::move(n)));
    }
    doc.nodes = map.finish();
    doc.pages = {1};
    doc.current_page = NodeId{1};
    // The builder's next id is the first unused one, layers + 2, so later additions to the
    // document do not collide.
    doc.next_id = b.next_id();
    doc.document_colors = {model::Color{0.2f, 0.4f, 1, 1}};
    return doc;
}

}  // namespace brendosta::bench
