/*
 * Builds documents and layers in memory, answers questions about layers by id, and moves layers
 * for a drag preview. The look-ups accept ids that have no node and answer false, nothing or zero
 * instead of failing. The two whole-document builders start from new_document_with_page and clear
 * the touched set last, after all their edits. drag_preview_step is the one function that works on
 * a live session: it recomputes the preview from the document the gesture began with and swaps the
 * result into the current tab.
 */
#include "apps/brendosta-cli/fixtures.h"

#include <cmath>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "apps/brendosta-cli/files.h"
#include "engine/sync.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::cli {
namespace {

// Bounds the walk along source links in count_instances_following, so a chain that loops back on
// itself still ends.
constexpr std::size_t kMaxSourceLinks = 32;

// Null for an id without a node; the callers below test for it before they read the node.
const model::Node* find(const model::Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

}  // namespace

// One label for each number, in the same order: 100 becomes "100 layers" for the layers kind and
// "100 inst." otherwise.
std::vector<std::string> size_labels(std::span<const std::uint64_t> numbers, SizeKind kind) {
    std::vector<std::string> out;
    out.reserve(numbers.size());
    for (std::uint64_t n : numbers)
        out.push_back(kind == SizeKind::layers ? fmt::format("{} layers", n) : fmt::format("{} inst.", n));
    return out;
}

// Adds the circles numbered from `first` up to but not including `end`. The angle comes from the
// number itself, 24 to a turn, so the ranges 0 to 12 and 12 to 24 together complete one ring.
// Circle 0 is placed at (320, 200), circle 6 at (200, 320), and circle 24 falls on circle 0 again.
std::vector<NodeId> add_circle_ring(model::Document& doc, NodeId parent, std::size_t first, std::size_t end) {
    std::vector<NodeId> out;
    for (std::size_t k = first; k < end; ++k) {
        const double angle = static_cast<double>(k) * 2 * std::numbers::pi / 24;
        model::Node n = model::new_node(model::take_new_id(doc), model::Ellipse{0, 2 * std::numbers::pi, 0},
                                        "Circle", 90, 90);
        n.transform = geom::Affine::translate(200 + 120 * std::cos(angle), 200 + 120 * std::sin(angle));
        // A refused insertion is skipped, so the result can be shorter than the range.
        if (auto id = model::insert_node(doc, std::move(n), parent)) out.push_back(*id);
    }
    return out;
}

bool is_rectangle_named_rectangle(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    return n && model::is_kind<model::Rectangle>(n->kind) && n->name == "Rectangle";
}
bool is_named_title(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    return n && n->name == "Title";
}
bool is_component(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    return n && model::is_kind<model::Component>(n->kind);
}
// Groups and boolean operations are not among these kinds, though they hold children too.
bool is_frame_like(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    return n && (model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Section>(n->kind) ||
                 model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind) ||
                 model::is_kind<model::Instance>(n->kind));
}
// An empty optional means there is no such layer; a layer with an empty name gives an empty
// string.
std::optional<std::string> layer_name(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    if (!n) return std::nullopt;
    return n->name;
}

// Goes down one level of direct children for each name and takes the first child that matches. It
// never backtracks: if the first "Card 1" has no "Label", a second "Card 1" is not tried. With no
// names it returns `layer` itself without checking that it exists.
std::optional<NodeId> descendant_by_names(const model::Document& doc, NodeId layer,
                                          std::span<const std::string_view> names) {
    NodeId at = layer;
    for (std::string_view name : names) {
        const model::Node* n = find(doc, at);
        if (!n) return std::nullopt;
        std::optional<NodeId> next;
        for (NodeId c : n->children)
            if (const model::Node* child = find(doc, c); child && child->name == name) {
                next = c;
                break;
            }
        if (!next) return std::nullopt;
        at = *next;
    }
    return at;
}

// Ids without a direct child named "Label" are left out, so positions in the result need not match
// positions in `ids`.
std::vector<NodeId> label_layers(const model::Document& doc, std::span<const NodeId> ids) {
    constexpr std::string_view kLabel[] = {"Label"};
    std::vector<NodeId> out;
    for (NodeId id : ids)
        if (auto label = descendant_by_names(doc, id, kLabel)) out.push_back(*label);
    return out;
}

// Scans the whole node table, not one page, and counts the instances whose own component field
// names this component.
std::size_t count_instances_of(const model::Document& doc, NodeId component) {
    std::size_t n = 0;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        if (const auto* inst = std::get_if<model::Instance>(&it.value().kind);
            inst && inst->component == component)
            ++n;
    return n;
}

// Counts by source links instead of by kind: a node counts when its source, or the source of its
// source and so on, is the component. Each node counts once at most, and only if the component is
// among the first 32 ids of its chain.
std::size_t count_instances_following(const model::Document& doc, NodeId component) {
    std::size_t n = 0;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        std::optional<NodeId> source = it.value().source;
        for (std::size_t links = 0; source && links < kMaxSourceLinks; ++links) {
            if (*source == component) {
                ++n;
                break;
            }
            const model::Node* s = find(doc, *source);
            // A source whose node is gone ends the walk, and the node is not counted.
            source = s ? s->source : std::nullopt;
        }
    }
    return n;
}

// Measures from the centre of each direct child's page bounds and skips children without bounds.
// Squared distances sort the same way as distances, so no root is taken: a 1440 by 900 screen at
// the origin is 720² + 450² = 720900 from point (0, 0). On a tie the earlier child stays.
std::optional<NodeId> nearest_screen_to_point(const model::Document& doc, NodeId page, geom::Point point) {
    const model::Node* p = find(doc, page);
    if (!p) return std::nullopt;
    const std::vector<NodeId> children = p->children;
    std::optional<NodeId> best;
    double best_d = 0;
    for (NodeId id : children) {
        auto b = model::node_page_bounds(doc, id);
        if (!b) continue;
        const double dx = (b->x0 + b->x1) / 2 - point.x;
        const double dy = (b->y0 + b->y1) / 2 - point.y;
        const double d = dx * dx + dy * dy;
        // The total order of doubles: a NaN distance never replaces a number.
        if (!best || std::strong_order(d, best_d) < 0) {
            best = id;
            best_d = d;
        }
    }
    return best;
}

std::vector<std::shared_ptr<const model::Document>> moved_document_series(const model::Document& doc,
                                                                          NodeId layer, std::size_t first,
                                                                          std::size_t end) {
    std::vector<std::shared_ptr<const model::Document>> out;
    for (std::size_t i = first; i < end; ++i) {
        // Each copy starts from `doc` and not from the copy before, so the shift depends only on
        // the index: a range from 1 to 4 gives shifts of 6, 12 and 18. If the layer is missing the
        // copies are still made, unmoved.
        model::Document copy = doc;
        if (model::Node* n = model::node_mut(copy, layer)) n->transform.e += 6 * static_cast<double>(i);
        out.push_back(std::make_shared<const model::Document>(std::move(copy)));
    }
    return out;
}

// `dx` is the whole offset since the gesture began, not the change since the last step. Each call
// moves a fresh copy of the gesture's document, so steps of 5 and then 8 leave a layer 8 from its
// start, not 13.
engine::EngineResult<void> drag_preview_step(engine::Session& s, std::int64_t dx) {
    auto tab = engine::current_tab(s);
    if (!tab) return engine::fail(tab.error());
    engine::DocumentTab& t = **tab;
    if (!t.gesture) return engine::fail(engine::Message{"no gesture in progress"});
    const model::Document& base = *t.gesture->document;
    model::Document moved = base;
    // A set, so a container with several moved layers is fitted once, and only after all of them
    // have moved.
    std::set<NodeId> containers;
    for (NodeId id : t.gesture->selection) {
        model::Node* n = model::node_mut(moved, id);
        if (!n) continue;
        n->transform.e += static_cast<double>(dx);
        if (n->parent) containers.insert(*n->parent);
    }
    for (NodeId c : containers) {
        const model::Node* n = find(moved, c);
        // Only groups and boolean operations are refitted to their children; other parents keep
        // their size.
        if (n && (model::is_kind<model::Group>(n->kind) || model::is_kind<model::BooleanOp>(n->kind)))
            (void)model::fit_group_to_children(moved, c);
    }
    engine::sync_document_after_edit(moved, base);
    // Compared with the tab's current document and not with the gesture's, so repeating a step
    // keeps the present snapshot, while a step back to the start still replaces it.
    if (model::same_saved_content(moved, *t.document)) return {};
    t.document = engine::make_snapshot(std::move(moved));
    // Receives the tab, so the new snapshot has to be in place first.
    engine::normalize_selection(t);
    return {};
}

// Adds layers until exactly `layers` have been attempted, not counting the page. A full screen is
// 98: its frame, its title and 24 cards of four layers. Asking for 100 therefore gives one full
// screen and a second with only its frame and title; asking for 0 gives an empty page.
model::Document synthetic_document(std::size_t layers) {
    model::Document doc = new_document_with_page("Synthetic");
    const NodeId page = doc.pages.front();
    std::size_t made = 0;
    auto add = [&](NodeId parent, model::NodeKind kind, std::string name, double x, double y, double w,
                   double h) -> NodeId {
        // Counted before the insertion, so a refused layer also brings the loops nearer to their
        // end.
        ++made;
        auto id = model::add_new_node(doc, parent, std::move(kind), std::move(name), x, y, w, h);
        return id ? *id : 0;
    };
    // `add` counts the layers made: clang takes a loop condition on that count alone for a constant.
    for (std::size_t screen = 0;; ++screen) {
        if (made >= layers) break;
        // Ten screens to a row: index 12 stands at (3200, 1000), and 1440 by 900 frames leave gaps
        // of 160 and 100.
        const double sx = static_cast<double>(screen % 10) * 1600;
        const double sy = static_cast<double>(screen / 10) * 1000;
        const NodeId frame =
            add(page, model::Frame{}, fmt::format("Screen {}", screen + 1), sx, sy, 1440, 900);
        if (made < layers) {
            const NodeId title = add(frame, model::Text{}, "Title", 40, 40, 600, 48);
            if (model::Node* n = model::node_mut(doc, title)) {
                auto& text = std::get<model::Text>(n->kind);
                text->characters = fmt::format("Screen {}", screen + 1);
                text->style.font_size = 40;
            }
        }
        // The count is tested again before each layer inside the card, so the last card may stay
        // incomplete but the total is never exceeded.
        for (std::size_t card = 0; made < layers && card < 24; ++card) {
            // Six columns and four rows: card index 7 is at (270, 310), and the last card ends at
            // (1400, 860), inside the frame.
            const double cx = 40 + static_cast<double>(card % 6) * 230;
            const double cy = 120 + static_cast<double>(card / 6) * 190;
            const NodeId c = add(frame, model::Frame{}, fmt::format("Card {}", card + 1), cx, cy, 210, 170);
            if (made < layers) add(c, model::Rectangle{}, "Rectangle", 0, 0, 210, 120);
            if (made < layers) {
                const NodeId label = add(c, model::Text{}, "Label", 12, 132, 186, 24);
                if (model::Node* n = model::node_mut(doc, label))
                    std::get<model::Text>(n->kind)->characters = fmt::format("Item {}", card + 1);
            }
            if (made < layers) add(c, model::Ellipse{0, 2 * std::numbers::pi, 0}, "Icon", 178, 8, 24, 24);
        }
    }
    // Must follow the last edit, so that building the document leaves no touched entries behind.
    doc.touched.clear();
    return doc;
}

model::Document sample_document() {
    model::Document doc = new_document_with_page("Sample");
    const NodeId cover = doc.pages.front();
    model::node_mut(doc, cover)->name = "Cover";
    const NodeId parts = model::add_page(doc, "Components");
    auto text = [&](NodeId parent, std::string name, std::string characters, double x, double y, double w,
                    double h, double size) {
        // Dereferenced without a check, so `parent` must be a layer or page that already exists in
        // the document.
        NodeId id = *model::add_new_node(doc, parent, model::Text{}, std::move(name), x, y, w, h);
        auto& t = std::get<model::Text>(model::node_mut(doc, id)->kind);
        t->characters = std::move(characters);
        t->style.font_size = size;
        return id;
    };
    // Made before the instance on the cover, which needs the component's id.
    const NodeId button = *model::add_new_node(doc, parts, model::Component{}, "Button", 0, 0, 160, 48);
    // A radius of 24 is half the height of 48, which rounds the ends fully.
    model::node_mut(doc, button)->corners.radii = {24, 24, 24, 24};
    text(button, "Label", "Get started", 24, 14, 112, 20, 16);

    const NodeId screen = *model::add_new_node(doc, cover, model::Frame{}, "Welcome", 0, 0, 1440, 900);
    text(screen, "Title", "Hello from Pelto", 120, 120, 800, 72, 64);
    text(screen, "Subtitle", "A document made by the engine, opened by brendosta-cli.", 120, 210, 800, 32,
         24);
    const NodeId card = *model::add_new_node(doc, screen, model::Frame{}, "Card", 120, 300, 360, 240);
    model::node_mut(doc, card)->corners.radii = {16, 16, 16, 16};
    (void)model::add_new_node(doc, card, model::Ellipse{0, 2 * std::numbers::pi, 0}, "Dot", 24, 24, 48, 48);
    (void)model::add_new_node(doc, card, model::Star{5, 0.4}, "Star", 96, 24, 48, 48);
    text(card, "Caption", "Shapes, text and components", 24, 180, 312, 24, 18);
    const NodeId instance =
        *model::add_new_node(doc, screen, model::Instance{button, {}}, "Button", 120, 600, 160, 48);
    // The instance also names the component as its source, so count_instances_following finds it
    // as count_instances_of does.
    model::node_mut(doc, instance)->source = button;
    doc.current_page = cover;
    doc.touched.clear();
    return doc;
}

}  // namespace brendosta::cli
