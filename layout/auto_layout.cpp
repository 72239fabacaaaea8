#include "layout/auto_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/gcc_warnings.h"
#include "geom/affine.h"
#include "layout/grid_layout.h"
#include "layout/primitives.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::layout {

namespace {

using model::AutoLayout;
using model::ChildLayout;
using model::CrossAlign;
using model::LayoutMode;
using model::MainAlign;
using model::Node;
using model::Sizing;
using model::TextAutoResize;

double length_or_zero(double v) {
    return std::isfinite(v) && v > 0 ? v : 0.0;
}
double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// ---- Reuse of nested layouts within one pass

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Within one pass every record of a layer descends from the one the pass began with through layout
// writes alone, and those write only the size, the transform and the geometry scale_node_geometry
// scales (and a text's auto-resize mode). Comparing these fields, bit for bit so that NaN matches
// itself, is therefore comparing the whole record. The root's position in its parent is not an input.
bool same_layout_fields(const Node& a, const Node& b, bool root) {
    const geom::Affine& s = a.transform;
    const geom::Affine& t = b.transform;
    if (!same_bits(a.width, b.width) || !same_bits(a.height, b.height) || !same_bits(s.a, t.a) ||
        !same_bits(s.b, t.b) || !same_bits(s.c, t.c) || !same_bits(s.d, t.d))
        return false;
    if (!root && (!same_bits(s.e, t.e) || !same_bits(s.f, t.f))) return false;
    if (a.kind.index() != b.kind.index()) return false;
    if (const auto* va = std::get_if<model::Vector>(&a.kind)) {
        const auto& na = va->network;
        const auto& nb = std::get<model::Vector>(b.kind).network;
        if (na.vertices.size() != nb.vertices.size() || na.segments.size() != nb.segments.size())
            return false;
        for (std::size_t i = 0; i < na.vertices.size(); ++i)
            if (!same_bits(na.vertices[i].x, nb.vertices[i].x) ||
                !same_bits(na.vertices[i].y, nb.vertices[i].y))
                return false;
        for (std::size_t i = 0; i < na.segments.size(); ++i) {
            const model::Segment& p = na.segments[i];
            const model::Segment& q = nb.segments[i];
            if (!same_bits(p.ta.x, q.ta.x) || !same_bits(p.ta.y, q.ta.y) || !same_bits(p.tb.x, q.tb.x) ||
                !same_bits(p.tb.y, q.tb.y))
                return false;
        }
    } else if (const auto* ta = std::get_if<model::Text>(&a.kind)) {
        const model::TextData& x = **ta;
        const model::TextData& y = *std::get<model::Text>(b.kind);
        if (x.auto_resize != y.auto_resize || x.path.has_value() != y.path.has_value()) return false;
        if (x.path && x.path->d != y.path->d) return false;
    }
    return true;
}

// A layout reads only its frame and the frame's subtree, in the fields above, the frame's own position
// aside. Shapes number that content: a layer's shape is its own fields with, for each child, the child's
// position and shape, and equal content gets one number, so two inputs compare as two numbers.
using ShapeId = std::uint32_t;

struct ChildRef {
    model::NodeId id = 0;
    ShapeId shape = 0;
    std::uint64_t e = 0;  // the child's position, bits of its transform's translation
    std::uint64_t f = 0;
};

struct Shape {
    model::NodeRecord record;  // a record with this content (held, so a later write copies it)
    std::vector<ChildRef> children;
};

struct Memo {
    std::uint32_t depth = 0;
    ShapeId input = 0;
    ShapeId output = 0;
    bool wrote = false;
};

// Entries kept per frame; more only cost comparisons, fewer only recomputation.
constexpr std::size_t kMemosPerFrame = 4;
// Deeper subtrees get a shape of their own that matches nothing: they are laid out, never reused.
constexpr std::size_t kMaxShapeDepth = 512;

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

struct Pass {
    LayoutOptions options;
    model::Document* doc = nullptr;
    bool root_seen = false;
    std::unordered_set<model::NodeId> active;  // frames whose layout is running
    std::unordered_map<model::NodeId, std::vector<Memo>> memos;
    std::unordered_map<std::string, ShapeId> interned;
    std::vector<Shape> shapes;
    // The shapes of layers with nothing written in their subtree since. A layer known here has every
    // descendant known too, so a write forgets the layer and its known ancestors and stops at the first
    // one not known.
    std::unordered_map<model::NodeId, ShapeId> known;
    std::unordered_set<model::NodeId> in_progress;
    std::string key;
};

thread_local Pass* t_pass = nullptr;

void put_bits(std::string& key, std::uint64_t v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The node's own fields that a layout reads and writes, position aside.
void own_key(std::string& key, const Node& n) {
    const geom::Affine& t = n.transform;
    put_bits(key, n.id);
    for (double v : {n.width, n.height, t.a, t.b, t.c, t.d})
        put_bits(key, bits(v));
    put_bits(key, n.kind.index());
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) {
        const auto& net = v->network;
        put_bits(key, net.vertices.size());
        put_bits(key, net.segments.size());
        for (const auto& p : net.vertices) {
            put_bits(key, bits(p.x));
            put_bits(key, bits(p.y));
        }
        for (const model::Segment& g : net.segments)
            for (double x : {g.ta.x, g.ta.y, g.tb.x, g.tb.y})
                put_bits(key, bits(x));
    } else if (const auto* text = std::get_if<model::Text>(&n.kind)) {
        const model::TextData& d = **text;
        put_bits(key, static_cast<std::uint64_t>(d.auto_resize));
        put_bits(key, d.path.has_value());
        if (d.path) {
            put_bits(key, d.path->d.size());
            key += d.path->d;
        }
    }
}

ShapeId intern(Pass& pass, Shape&& shape) {
    auto [it, fresh] = pass.interned.try_emplace(pass.key, static_cast<ShapeId>(pass.shapes.size()));
    if (fresh) pass.shapes.push_back(std::move(shape));
    return it->second;
}

// g++ 12: impossible bounds and overlaps in the inlined assignments of one-letter keys.
PELTO_GCC12_QUIET_COPIES
// The layer's current shape; none for a missing layer. `cacheable` is cleared when the shape may not be
// kept as known: a cycle, a subtree past kMaxShapeDepth, or a child whose parent is another layer (a
// write to it would not reach this one).
std::optional<ShapeId> shape_of(Pass& pass, const model::Document& doc, model::NodeId id, std::size_t depth,
                                bool& cacheable) {
    if (auto it = pass.known.find(id); it != pass.known.end()) return it->second;
    model::NodeRecord rec = doc.nodes.get(id);
    if (!rec) return std::nullopt;
    if (depth > kMaxShapeDepth || !pass.in_progress.insert(id).second) {
        cacheable = false;
        pass.key = "u";
        put_bits(pass.key, pass.shapes.size());
        return intern(pass, Shape{std::move(rec), {}});
    }
    Shape shape;
    bool ok = true;
    for (model::NodeId c : rec->children) {
        const Node* child = doc.nodes.find(c);
        if (child == nullptr) continue;
        bool child_ok = true;
        const std::optional<ShapeId> cs = shape_of(pass, doc, c, depth + 1, child_ok);
        if (!cs) continue;
        if (!child_ok || child->parent != id) ok = false;
        shape.children.push_back({c, *cs, bits(child->transform.e), bits(child->transform.f)});
    }
    pass.in_progress.erase(id);
    pass.key = "n";
    own_key(pass.key, *rec);
    for (const ChildRef& c : shape.children) {
        put_bits(pass.key, c.id);
        put_bits(pass.key, c.shape);
        put_bits(pass.key, c.e);
        put_bits(pass.key, c.f);
    }
    shape.record = std::move(rec);
    const ShapeId sid = intern(pass, std::move(shape));
    if (ok) {
        pass.known[id] = sid;
    } else {
        cacheable = false;
    }
    return sid;
}
PELTO_GCC12_END

std::optional<ShapeId> shape_of(Pass& pass, const model::Document& doc, model::NodeId id) {
    bool cacheable = true;
    return shape_of(pass, doc, id, 0, cacheable);
}

// The layer was written: it and its known ancestors are known no more.
void forget(Pass& pass, const model::Document& doc, model::NodeId id) {
    auto it = pass.known.find(id);
    for (std::size_t steps = 0; it != pass.known.end() && steps < model::kMaxAncestors; ++steps) {
        pass.known.erase(it);
        const Node* n = doc.nodes.find(id);
        if (n == nullptr || !n->parent) break;
        id = *n->parent;
        it = pass.known.find(id);
    }
}

void forget_written(void* ctx, model::NodeId id) {
    Pass& pass = *static_cast<Pass*>(ctx);
    forget(pass, *pass.doc, id);
}

// Gives the layer the content of `target` at position (e, f) (its own position when none), leaving
// every subtree that already has its target shape and position alone.
void apply_shape(Pass& pass, model::Document& doc, model::NodeId id, ShapeId target,
                 std::optional<std::pair<std::uint64_t, std::uint64_t>> at) {
    const Node* current = doc.nodes.find(id);
    if (current == nullptr) return;
    const std::uint64_t e = at ? at->first : bits(current->transform.e);
    const std::uint64_t f = at ? at->second : bits(current->transform.f);
    const bool placed = bits(current->transform.e) == e && bits(current->transform.f) == f;
    if (auto k = pass.known.find(id); k != pass.known.end() && k->second == target && placed) return;
    const Shape& shape = pass.shapes[target];
    const Node& want = *shape.record;
    if (!placed || !same_layout_fields(*current, want, true)) {
        count_layout_write();
        if (bits(want.transform.e) == e && bits(want.transform.f) == f) {
            doc.nodes.insert_or_assign(id, shape.record);
        } else {
            auto copy = std::make_shared<Node>(want);
            copy->transform.e = std::bit_cast<double>(e);
            copy->transform.f = std::bit_cast<double>(f);
            doc.nodes.insert_or_assign(id, std::move(copy));
        }
    }
    for (const ChildRef& c : shape.children)
        apply_shape(pass, doc, c.id, c.shape, std::pair{c.e, c.f});
    forget(pass, doc, id);
}

void replay(Pass& pass, model::Document& doc, model::NodeId id, ShapeId now, const Memo& m) {
    if (m.output != now) apply_shape(pass, doc, id, m.output, std::nullopt);
    // Every layer the layout wrote was recorded as changed in this pass already: recording it again
    // would only reset the lazy values once more.
    if (m.wrote) {
        model::reset_lazy_values(doc);
        WriteLog::note();
    }
}

// ---- The stack layout

struct Axes {
    bool horizontal = true;
    double main(geom::Vec2 v) const { return horizontal ? v.x : v.y; }
    double cross(geom::Vec2 v) const { return horizontal ? v.y : v.x; }
    geom::Vec2 to_xy(double main, double cross) const {
        return horizontal ? geom::Vec2{main, cross} : geom::Vec2{cross, main};
    }
};

struct Limits {
    std::optional<double> min;
    std::optional<double> max;
};

Limits limits_w(const ChildLayout& c) {
    return {c.min_w, c.max_w};
}
Limits limits_h(const ChildLayout& c) {
    return {c.min_h, c.max_h};
}
double clamp(double v, const Limits& l) {
    return clamp_to_limits(v, l.min, l.max);
}

struct FlowItem {
    model::NodeId id = 0;
    std::size_t at = 0;  // the index in the flow
    Limits main_limits;
    Limits cross_limits;
    double main = 0;
    double cross = 0;
    bool main_fill = false;
    bool cross_fill = false;
    std::optional<double> baseline;
    double shift = 0;
};

struct FlowLine {
    std::vector<std::size_t> items;
    double main_extent = 0;
    double cross_extent = 0;
    double position = 0;
};

// The flow children's records, found with their ids. They are the document's while no layout write was
// made since `writes` was taken; a write to one child alone leaves the others' standing.
struct FlowRecords {
    std::vector<const Node*> at;
    std::uint64_t writes = 0;
    bool distinct =
        false;  // the ids ascend strictly and the frame is none of them: no record is listed twice
    const Node* find(const model::Document& doc, std::size_t i, model::NodeId id) const {
        return writes == layout_write_count() ? at[i] : doc.nodes.find(id);
    }
};

void size_text_children(model::Document& doc, std::span<const model::NodeId> flow, const FlowRecords& records,
                        const TextMeasure& measure) {
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const model::NodeId id = flow[i];
        const Node* n = records.find(doc, i, id);
        const auto* text = n ? std::get_if<model::Text>(&n->kind) : nullptr;
        if (text == nullptr) continue;
        const TextAutoResize mode = (*text)->auto_resize;
        if (!(mode == TextAutoResize::widthAndHeight ||
              (mode == TextAutoResize::height && n->child_layout->sizing_h == Sizing::hug)))
            continue;
        const auto natural = measure.measure_natural_size(doc, id);
        if (!natural) continue;
        const double w = clamp(natural->width, limits_w(*n->child_layout));
        double h = natural->height;
        TextAutoResize next = TextAutoResize::widthAndHeight;
        if (std::fabs(w - natural->width) > 1e-6) {
            h = measure.measure_height_at_width(doc, id, w).value_or(natural->height);
            next = TextAutoResize::height;
        }
        // Mostly the text already has its size (the edit's sync measured it): a write would only copy
        // the record and its text to put back the same values.
        if (next == mode && same_size_after_scaling(*n, w, h)) continue;
        if (next != mode) std::get<model::Text>(layout_node_mut(doc, id)->kind)->auto_resize = next;
        scale_node_geometry(doc, id, w, h);
    }
}

void hold_children_in_limits(model::Document& doc, std::span<const model::NodeId> flow,
                             const FlowRecords& records, const TextMeasure& measure) {
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const model::NodeId id = flow[i];
        const Node* n = records.find(doc, i, id);
        if (n == nullptr) continue;
        const ChildLayout& cl = *n->child_layout;
        if (!cl.min_w && !cl.max_w && !cl.min_h && !cl.max_h) continue;
        const double w = clamp(n->width, limits_w(cl));
        const double h = clamp(n->height, limits_h(cl));
        if (!(std::fabs(w - n->width) >= 1e-9 || std::fabs(h - n->height) >= 1e-9)) continue;
        if (model::is_kind<model::Text>(n->kind)) {
            scale_node_geometry(doc, id, w, h);
        } else {
            resize_and_relayout(doc, id, w, h, measure);
        }
    }
}

// Shares `free` among the filling items. Each round gives every remaining item an equal share held by
// its limits (the minimum winning over the maximum); when the limits took length away in sum, the items
// cut down leave with their limit, when they added length, the items raised leave; the rest share again.
// A round in which no item crosses its threshold (also when NaN made the sums meaningless) ends the
// distribution with every remaining item at its held share, so every input ends in at most one round
// per item.
void distribute_fill(std::vector<FlowItem>& items, const std::vector<std::size_t>& fill, double free) {
    std::vector<std::size_t> remaining = fill;
    std::vector<double> target(items.size(), 0);
    while (!remaining.empty()) {
        const double share = free / static_cast<double>(remaining.size());
        double violation = 0;
        for (std::size_t i : remaining) {
            const double t = std::isfinite(share) && share > 0 ? share : 0.0;
            target[i] = clamp(t, items[i].main_limits);
            violation += target[i] - share;
        }
        std::vector<std::size_t> keep;
        bool any_left = false;
        if (std::fabs(violation) < 1e-9) {
            for (std::size_t i : remaining)
                items[i].main = target[i];
            break;
        }
        for (std::size_t i : remaining) {
            const bool leaves =
                violation > 0 ? target[i] > share + 1e-9 : violation < 0 && target[i] < share - 1e-9;
            if (leaves) {
                items[i].main = target[i];
                free -= target[i];
                any_left = true;
            } else {
                keep.push_back(i);
            }
        }
        if (!any_left) {
            for (std::size_t i : remaining)
                items[i].main = target[i];
            break;
        }
        free = std::fmax(free, 0.0);
        remaining = std::move(keep);
    }
}

void stack_layout(model::Document& doc, model::NodeId id, const TextMeasure& measure, const Insets& in,
                  double start_w, double start_h, double entry_w, double entry_h,
                  std::span<const model::NodeId> flow, FlowRecords& records) {
    const Node* frame = doc.nodes.find(id);
    const AutoLayout al = *frame->layout;
    const ChildLayout own = *frame->child_layout;
    const Axes ax{al.mode == LayoutMode::horizontal};
    const bool hug_main = (ax.horizontal ? own.sizing_h : own.sizing_v) == Sizing::hug;
    const bool hug_cross = (ax.horizontal ? own.sizing_v : own.sizing_h) == Sizing::hug;
    const double main_in_start = ax.horizontal ? in.left : in.top;
    const double main_in_end = ax.horizontal ? in.right : in.bottom;
    const double cross_in_start = ax.horizontal ? in.top : in.left;
    const double cross_in_end = ax.horizontal ? in.bottom : in.right;
    const double start_main = ax.horizontal ? start_w : start_h;
    const double start_cross = ax.horizontal ? start_h : start_w;
    const double inner_main = start_main - main_in_start - main_in_end;
    const double inner_cross = start_cross - cross_in_start - cross_in_end;
    const double gap = finite_or_zero(al.gap);
    const double cross_gap = finite_or_zero(al.cross_gap);

    auto resize_item = [&](const FlowItem& it, double main, double cross) {
        const geom::Vec2 s = ax.to_xy(main, cross);
        resize_and_relayout(doc, it.id, s.x, s.y, measure);
    };
    auto extent_of = [&](model::NodeId cid) { return node_extent(*doc.nodes.find(cid)); };

    // 3. Items.
    std::vector<FlowItem> items;
    items.reserve(flow.size());
    for (std::size_t at = 0; at < flow.size(); ++at) {
        const model::NodeId cid = flow[at];
        const Node* c = records.find(doc, at, cid);
        if (c == nullptr) continue;
        const ChildLayout& cl = *c->child_layout;
        FlowItem it;
        it.id = cid;
        it.at = at;
        it.main_limits = ax.horizontal ? limits_w(cl) : limits_h(cl);
        it.cross_limits = ax.horizontal ? limits_h(cl) : limits_w(cl);
        const geom::Vec2 e = node_extent(*c);
        it.main = ax.main(e);
        it.cross = ax.cross(e);
        it.main_fill = (ax.horizontal ? cl.sizing_h : cl.sizing_v) == Sizing::fill && !hug_main;
        it.cross_fill = (ax.horizontal ? cl.sizing_v : cl.sizing_h) == Sizing::fill && !hug_cross;
        items.push_back(it);
    }

    // 4. Lines.
    const bool wraps = al.wrap && !hug_main;
    std::vector<FlowLine> lines;
    if (!items.empty()) {
        if (wraps) {
            const double g = length_or_zero(al.gap);
            const double available = inner_main + 1e-6;
            FlowLine line;
            double length = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const double l = items[i].main_fill ? items[i].main_limits.min.value_or(0.0) : items[i].main;
                if (!line.items.empty() && length + g + l > available) {
                    lines.push_back(std::move(line));
                    line = FlowLine{};
                    length = 0;
                }
                length += line.items.empty() ? l : g + l;
                line.items.push_back(i);
            }
            lines.push_back(std::move(line));
        } else {
            FlowLine line;
            for (std::size_t i = 0; i < items.size(); ++i)
                line.items.push_back(i);
            lines.push_back(std::move(line));
            for (FlowItem& it : items) {
                if (!it.cross_fill || it.main_fill) continue;
                const Node* c = doc.nodes.find(it.id);
                const double own_main = ax.horizontal ? c->width : c->height;
                resize_item(it, own_main, clamp(std::fmax(inner_cross, 0.0), it.cross_limits));
                it.main = ax.main(extent_of(it.id));
            }
        }
    }

    // 5. Fill distribution and 6. resizing of the filling items.
    const bool spaced = al.main_align == MainAlign::spaceBetween || al.main_align == MainAlign::spaceAround ||
                        al.main_align == MainAlign::spaceEvenly;
    for (const FlowLine& line : lines) {
        double fixed = 0;
        std::vector<std::size_t> fill;
        for (std::size_t i : line.items) {
            if (items[i].main_fill) {
                fill.push_back(i);
            } else {
                fixed += items[i].main;
            }
        }
        if (fill.empty()) continue;
        const double gaps = spaced ? 0.0 : gap * (line.items.size() - 1.0);
        distribute_fill(items, fill, std::fmax(inner_main - fixed - gaps, 0.0));
    }
    for (FlowItem& it : items) {
        if (!it.main_fill) continue;
        const double cross =
            !wraps && it.cross_fill ? clamp(std::fmax(inner_cross, 0.0), it.cross_limits) : it.cross;
        resize_item(it, it.main, cross);
        it.cross = ax.cross(extent_of(it.id));
    }

    // 7. Baselines.
    if (al.mode == LayoutMode::horizontal && al.cross_align == CrossAlign::baseline) {
        for (FlowItem& it : items)
            if (!it.cross_fill) it.baseline = layout_baseline(doc, it.id, measure, 0);
        for (const FlowLine& line : lines) {
            double base = 0;
            for (std::size_t i : line.items)
                if (items[i].baseline) base = std::fmax(base, *items[i].baseline);
            for (std::size_t i : line.items)
                items[i].shift = items[i].baseline ? base - *items[i].baseline : 0.0;
        }
    }

    // 8. Line extents and 9. content size.
    bool all_cross_fill = true;
    for (FlowLine& line : lines) {
        bool line_all_fill = true;
        for (std::size_t i : line.items)
            line_all_fill = line_all_fill && items[i].cross_fill;
        all_cross_fill = all_cross_fill && line_all_fill;
        double sum = 0;
        double cross = 0;
        for (std::size_t i : line.items) {
            sum += items[i].main;
            if (line_all_fill || !items[i].cross_fill)
                cross = std::fmax(cross, items[i].cross + items[i].shift);
        }
        line.main_extent = sum + gap * (line.items.size() - 1.0);
        line.cross_extent = std::fmax(cross, 0.0);
    }
    double content_main = 0;
    double content_cross = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        content_main = l == 0 ? lines[l].main_extent : std::fmax(content_main, lines[l].main_extent);
        content_cross += lines[l].cross_extent;
    }
    if (lines.size() > 1) content_cross += cross_gap * (lines.size() - 1.0);

    // 10. Frame size.
    double main_size = hug_main ? content_main + main_in_start + main_in_end : start_main;
    double cross_size = hug_cross ? content_cross + cross_in_start + cross_in_end : start_cross;
    const geom::Vec2 wh = ax.to_xy(main_size, cross_size);
    const double fw = std::fmax(clamp(wh.x, limits_w(own)), in.left + in.right);
    const double fh = std::fmax(clamp(wh.y, limits_h(own)), in.top + in.bottom);
    const std::uint64_t before_resize = layout_write_count();
    const bool current = records.writes == before_resize;
    scale_node_geometry(doc, id, fw, fh);
    resize_node(doc, id, entry_w, entry_h);
    // Resizing wrote the frame's record alone: the children's stand.
    if (current && records.distinct && layout_write_count() == before_resize + 1)
        records.writes = before_resize + 1;

    // 11. Placement.
    main_size = ax.horizontal ? fw : fh;
    cross_size = ax.horizontal ? fh : fw;
    const double in_main = main_size - main_in_start - main_in_end;
    const double in_cross = cross_size - cross_in_start - cross_in_end;
    double between_lines = 0;
    if (lines.size() == 1) {
        lines[0].cross_extent = in_cross;
        lines[0].position = cross_in_start;
    } else if (lines.size() > 1) {
        double sum = 0;
        for (const FlowLine& line : lines)
            sum += line.cross_extent;
        const double free_cross = in_cross - sum;
        const double k = lines.size() - 1.0;
        double first = cross_in_start;
        if (al.content_align == model::ContentAlign::spaceBetween && free_cross / k > 0) {
            between_lines = free_cross / k;
        } else {
            between_lines = al.content_align == model::ContentAlign::auto_ ? cross_gap : 0.0;
            const double leftover = free_cross - k * between_lines;
            if (leftover > 0 && all_cross_fill) {
                for (FlowLine& line : lines)
                    line.cross_extent += leftover / lines.size();
            } else if (al.cross_align == CrossAlign::center) {
                first += leftover * 0.5;
            } else if (al.cross_align == CrossAlign::max) {
                first += leftover;
            }
        }
        double pos = first;
        for (FlowLine& line : lines) {
            line.position = pos;
            pos += line.cross_extent + between_lines;
        }
    }
    for (const FlowLine& line : lines) {
        const double n = static_cast<double>(line.items.size());
        double sum = 0;
        for (std::size_t i : line.items)
            sum += items[i].main;
        const double free = in_main - sum;
        double offset = 0;
        double spacing = gap;
        switch (al.main_align) {
            case MainAlign::min:
                break;
            case MainAlign::center:
                offset = (free - gap * (n - 1)) * 0.5;
                break;
            case MainAlign::max:
                offset = free - gap * (n - 1);
                break;
            case MainAlign::spaceBetween:
                spacing = n < 2 ? 0.0 : std::fmax(free / (n - 1), 0.0);
                break;
            case MainAlign::spaceAround:
                spacing = std::fmax(free / n, 0.0);
                offset = spacing / 2;
                break;
            case MainAlign::spaceEvenly:
                spacing = std::fmax(free / (n + 1), 0.0);
                offset = spacing;
                break;
        }
        const double L = line.cross_extent;
        double main_pos = main_in_start + offset;
        for (std::size_t i : line.items) {
            FlowItem& it = items[i];
            double s = it.cross;
            if (it.cross_fill) {
                s = clamp(std::fmax(L, 0.0), it.cross_limits);
                if (wraps) resize_item(it, it.main, s);
            }
            double cross_off = 0;
            switch (al.cross_align) {
                case CrossAlign::min:
                    break;
                case CrossAlign::center:
                    cross_off = (L - s) * 0.5;
                    break;
                case CrossAlign::max:
                    cross_off = L - s;
                    break;
                case CrossAlign::baseline:
                    cross_off = it.shift;
                    break;
            }
            const geom::Vec2 at = ax.to_xy(main_pos, line.position + cross_off);
            const std::uint64_t before = layout_write_count();
            const bool current = records.writes == before;
            place_node_at(doc, it.id, current ? records.at[it.at] : doc.nodes.find(it.id), at.x, at.y);
            // Placing wrote this child's record alone.
            if (current && records.distinct && layout_write_count() == before + 1)
                records.writes = before + 1;
            main_pos += it.main + spacing;
        }
    }
}

// One layout of a frame, computed.
void compute_layout(model::Document& doc, model::NodeId id, const TextMeasure& measure) {
    const Node* frame = doc.nodes.find(id);
    const Insets in = layout_insets(*frame);
    const ChildLayout& own = *frame->child_layout;
    const double start_w = std::fmax(clamp(frame->width, limits_w(own)), in.left + in.right);
    const double start_h = std::fmax(clamp(frame->height, limits_h(own)), in.top + in.bottom);
    const double entry_w = frame->width;
    const double entry_h = frame->height;
    FlowRecords records;
    const std::vector<model::NodeId> flow = flow_child_ids(doc, id, &records.at);
    records.writes = layout_write_count();
    records.distinct = std::adjacent_find(flow.begin(), flow.end(), std::greater_equal<>()) == flow.end() &&
                       !std::binary_search(flow.begin(), flow.end(), id);
    size_text_children(doc, flow, records, measure);
    hold_children_in_limits(doc, flow, records, measure);
    if (doc.nodes.find(id)->layout->mode == LayoutMode::grid) {
        run_grid_branch(doc, id, measure, in);
        return;
    }
    stack_layout(doc, id, measure, in, start_w, start_h, entry_w, entry_h, flow, records);
}

void layout_frame(model::Document& doc, model::NodeId id, const TextMeasure& measure, Pass& pass) {
    const std::uint32_t depth = layout_recursion_depth();
    DepthGuard guard;
    if (!guard.entered()) return;
    const Node* frame = doc.nodes.find(id);
    if (frame == nullptr || !frame->layout) return;
    // A frame met again inside its own layout is a cycle in damaged data: laying it out there would
    // only recurse to the depth limit, doubling the work at every level.
    if (!pass.active.insert(id).second) return;
    struct Leave {
        Pass& pass;
        model::NodeId id;
        ~Leave() { pass.active.erase(id); }
    } leave{pass, id};
    // The frame a pass starts from is laid out once; only the frames it resizes can come round again.
    const bool reuse = pass.options.reuse_layouts && pass.root_seen && pass.doc == &doc;
    pass.root_seen = true;
    std::optional<ShapeId> input;
    if (reuse) {
        input = shape_of(pass, doc, id);
        auto found = pass.memos.find(id);
        if (input && found != pass.memos.end()) {
            for (const Memo& m : found->second) {
                if (m.depth != depth || m.input != *input) continue;
                replay(pass, doc, id, *input, m);
                if (pass.options.counters) ++pass.options.counters->reused;
                return;
            }
        }
    }
    if (pass.options.counters) ++pass.options.counters->layouts;
    if (!reuse || !input) {
        compute_layout(doc, id, measure);
        return;
    }
    forget(pass, doc, id);
    WriteLog log;
    compute_layout(doc, id, measure);
    const std::optional<ShapeId> output = shape_of(pass, doc, id);
    if (!output) return;
    auto& list = pass.memos[id];
    if (list.size() >= kMemosPerFrame) list.erase(list.begin());
    list.push_back(Memo{depth, *input, *output, log.wrote()});
}

}  // namespace

Insets layout_insets(const Node& frame) {
    std::array<double, 4> side{};  // top, right, bottom, left
    const AutoLayout* al = frame.layout ? &*frame.layout : nullptr;
    for (std::size_t i = 0; i < 4; ++i)
        side[i] = al ? length_or_zero(al->padding[i]) : 0.0;
    const model::StrokeProps& st = *frame.stroke;
    const bool visible_paint = std::any_of(frame.strokes.begin(), frame.strokes.end(),
                                           [](const model::Paint& p) { return p.visible; });
    if (al && al->strokes_included && visible_paint && st.weight > 0 &&
        st.align == model::StrokeAlign::inside) {
        for (std::size_t i = 0; i < 4; ++i)
            side[i] += st.sides ? length_or_zero((*st.sides)[i]) : st.weight;
    }
    return {side[0], side[1], side[2], side[3]};
}

double clamp_to_limits(double v, const std::optional<double>& min, const std::optional<double>& max) {
    v = std::isfinite(v) ? std::fmax(v, 0.0) : 0.0;
    if (max && std::isfinite(*max)) v = std::fmin(v, *max);
    if (min && std::isfinite(*min)) v = std::fmax(v, *min);
    return v;
}

void run_auto_layout(model::Document& doc, model::NodeId id, const TextMeasure& measure,
                     const LayoutOptions& options) {
    if (t_pass != nullptr) {
        layout_frame(doc, id, measure, *t_pass);
        return;
    }
    Pass pass;
    pass.options = options;
    pass.doc = &doc;
    struct Current {
        explicit Current(Pass* p) { t_pass = p; }
        ~Current() { t_pass = nullptr; }
    } current(&pass);
    std::optional<WatchWrites> watch;
    if (options.reuse_layouts) watch.emplace(forget_written, &pass);
    layout_frame(doc, id, measure, pass);
}

void resize_and_relayout(model::Document& doc, model::NodeId id, double width, double height,
                         const TextMeasure& measure) {
    const Node* n = doc.nodes.find(id);
    if (n != nullptr) {
        if (const auto* text = std::get_if<model::Text>(&n->kind)) {
            const TextAutoResize mode = (*text)->auto_resize;
            if (mode == TextAutoResize::widthAndHeight || mode == TextAutoResize::height) {
                const double h = measure.measure_height_at_width(doc, id, width).value_or(height);
                if (mode == TextAutoResize::widthAndHeight) {
                    std::get<model::Text>(layout_node_mut(doc, id)->kind)->auto_resize =
                        TextAutoResize::height;
                }
                scale_node_geometry(doc, id, width, h);
                return;
            }
        }
    }
    const double old_w = n ? n->width : 0.0;
    const double old_h = n ? n->height : 0.0;
    const Node* after = scale_node_geometry(doc, id, width, height);
    if (after == nullptr) return;
    if (model::is_frame_like(after->kind)) resize_node(doc, id, old_w, old_h);
    if (doc.nodes.find(id)->layout) run_auto_layout(doc, id, measure);
}

std::vector<model::NodeId> frames_to_relayout(const model::Document& doc,
                                              std::span<const model::NodeId> changed) {
    struct Candidate {
        model::NodeId id;
        std::size_t depth;
    };
    std::vector<Candidate> found;
    std::unordered_set<model::NodeId> seen;
    for (model::NodeId id : changed) {
        std::vector<model::NodeId> chain{id};
        const std::vector<model::NodeId> up = model::ancestor_ids(doc, id);
        chain.insert(chain.end(), up.begin(), up.end());
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const Node* n = doc.nodes.find(chain[k]);
            if (n == nullptr || model::is_kind<model::Page>(n->kind)) break;
            if (!n->layout || !seen.insert(chain[k]).second) continue;
            found.push_back({chain[k], chain.size() - 1 - k});  // the rest of the chain are its ancestors
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });
    std::vector<model::NodeId> out;
    out.reserve(found.size());
    for (const Candidate& c : found)
        out.push_back(c.id);
    return out;
}

}  // namespace brendosta::layout
