#include "engine/cmd/widget/widget_layers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_set>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/unicode.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/params/doc_errors.h"
#include "engine/plugins/widget_targets.h"
#include "engine/sync.h"
#include "engine/sync/ascending_lookup.h"
#include "format/archive_entries.h"
#include "format/image_intake.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "model/touched_batch.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using plugin::WidgetNode;
using plugin::WidgetNodeType;

constexpr std::size_t kMaxPageWalk = 10000;

json::Json number(double v) {
    return json::json_f64(v);  // not finite: null
}

std::string_view align_name(plugin::WidgetAlign a) {
    return plugin::kWidgetAlignNames[static_cast<std::size_t>(a)];
}

const std::string* plugin_data_value(const model::Node& n, std::string_view key) {
    const auto& data = *n.plugin_data;
    // Most layers hold a key or two, or none: no look-up text is made for them.
    constexpr std::size_t kScanned = 4;
    if (data.size() <= kScanned) {
        for (const auto& [k, v] : data)
            if (k == key) return &v;
        return nullptr;
    }
    auto it = data.find(std::string(key));
    return it == data.end() ? nullptr : &it->second;
}

model::NodeKind kind_for(const WidgetNode& node) {
    switch (node.type) {
        case WidgetNodeType::frame:
            return model::Frame{};
        case WidgetNodeType::text: {
            model::TextData text;
            text.characters = node.text;
            return model::Text(std::move(text));
        }
        case WidgetNodeType::ellipse:
            return model::Ellipse{0, 2 * std::numbers::pi, 0};
        case WidgetNodeType::rectangle:
        case WidgetNodeType::image:
            break;
    }
    return model::Rectangle{};
}

std::string_view default_name(WidgetNodeType type) {
    switch (type) {
        case WidgetNodeType::frame:
            return "Frame";
        case WidgetNodeType::text:
            return "Text";
        case WidgetNodeType::rectangle:
            return "Rectangle";
        case WidgetNodeType::ellipse:
            return "Ellipse";
        case WidgetNodeType::image:
            break;
    }
    return "Image";
}

// The image's bytes into the store, and the layer's size and fill from it.
EngineResult<void> place_widget_image(model::Document& doc, model::Node& layer, const WidgetNode& node) {
    auto bytes = base::base64_decode(base::trim_white_space(node.data));
    if (!bytes) return invalid_params(kWidgetRender, "an image's `data`: not valid base64 text");
    if (bytes->size() > kMaxWidgetImageBytes)
        return invalid_params(kWidgetRender,
                              fmt::format("an image is larger than {} KB", kMaxWidgetImageBytes / 1024));
    auto stored = format::store_image_bytes(doc, model::ImageBytes(bytes->begin(), bytes->end()));
    if (!stored) return invalid_params(kWidgetRender, format::load_error_text(stored.error()));
    if (stored->width > kMaxWidgetImageSide || stored->height > kMaxWidgetImageSide)
        return invalid_params(
            kWidgetRender, fmt::format("an image is larger than {} pixels on a side", kMaxWidgetImageSide));
    layer.width = node.width.value_or(stored->width);
    layer.height = node.height.value_or(stored->height);
    model::ImagePaint image;
    image.image = stored->hash;
    layer.fills = {model::Paint{image, 1, true, model::BlendMode::normal}};
    return {};
}

// The frame's children with their subtrees, as deleting each in turn would, with the frame's list written
// once rather than searched and shortened for each.
void remove_children(model::Document& doc, NodeId frame) {
    const model::Node* f = doc.nodes.find(frame);
    if (f == nullptr || f->children.empty()) return;
    const std::vector<NodeId> children(f->children.begin(), f->children.end());
    model::node_mut(doc, frame)->children.clear();
    // The removed ids go into the touched set together, in one merge rather than one insertion each.
    std::vector<NodeId> removed;
    removed.reserve(children.size());
    // The rows' ids mostly ascend; nothing is written until all are listed.
    AscendingLookup nodes(doc.nodes);
    for (NodeId c : children) {
        const model::Node* n = nodes.find(c);
        if (n == nullptr) continue;
        // Most rows are leaves: no walk for them.
        if (n->children.empty()) {
            removed.push_back(c);
            continue;
        }
        for (NodeId gone : model::node_and_descendants(doc, c))
            removed.push_back(gone);
    }
    if (removed.empty()) return;
    if (!std::is_sorted(removed.begin(), removed.end())) std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    // The last drawing's layers are mostly the map's largest ids: when they are all of them, the map's
    // right edge is cut once. Otherwise largest first, which shifts nothing in the map for those on top.
    auto at = doc.nodes.lower_bound(removed.front());
    std::size_t met = 0;
    while (met < removed.size() && at != doc.nodes.end() && at.key() == removed[met]) {
        ++at;
        ++met;
    }
    if (met == removed.size() && at == doc.nodes.end()) {
        doc.nodes.erase_tail(removed.front());
    } else {
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            doc.nodes.erase(*it);
    }
    model::add_to_touched(doc, removed);
    model::reset_lazy_values(doc);
}

bool same_number(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

// Whether `widget_node_properties` (not as root) gives the two nodes the same object: the fields it reads.
bool same_property_inputs(const WidgetNode& a, const WidgetNode& b) {
    return a.type == b.type && a.bold == b.bold && a.width.has_value() == b.width.has_value() &&
           a.height.has_value() == b.height.has_value() && a.layout == b.layout && a.align == b.align &&
           a.justify == b.justify && a.color == b.color && a.fill == b.fill && a.stroke == b.stroke &&
           same_number(a.size, b.size) && same_number(a.stroke_weight, b.stroke_weight) &&
           same_number(a.radius, b.radius) && same_number(a.opacity, b.opacity) &&
           same_number(a.gap, b.gap) && same_number(a.padding, b.padding);
}

// A description's layers mostly repeat a few looks (rows of a list): the properties of the last node of
// each type are kept and handed out again while the next node of that type looks the same.
class PropertiesMemo {
  public:
    const json::Json& properties(const WidgetNode& node) {
        Entry& e = last_[static_cast<std::size_t>(node.type)];
        if (e.node == nullptr || !same_property_inputs(*e.node, node))
            e.props = widget_node_properties(node, false);
        e.node = &node;
        return e.props;
    }

  private:
    struct Entry {
        const WidgetNode* node = nullptr;
        json::Json props;
    };
    std::array<Entry, plugin::kWidgetNodeTypeNames.size()> last_;
};

// What drawing a description's layers keeps from one layer to the next: the properties of the last
// looks and the stack of the walk.
struct LayerDrawing {
    PropertiesMemo memo;
    // An explicit stack: a description nests at most as deep as validation lets it, but the walk need not
    // lean on that.
    struct Item {
        NodeId parent;
        const WidgetNode* node;
    };
    std::vector<Item> todo;
    // The drawn layers' targets in the order of a walk of the frame (pre-order, children in order),
    // repeats kept; views of the description's texts.
    std::vector<std::string_view> targets;
};

EngineResult<void> create_layer(model::Document& doc, NodeId parent, const WidgetNode& node,
                                LayerDrawing& drawing) {
    PropertiesMemo& memo = drawing.memo;
    auto& todo = drawing.todo;
    todo.clear();
    todo.push_back({parent, &node});
    while (!todo.empty()) {
        const auto item = todo.back();
        todo.pop_back();
        const WidgetNode& w = *item.node;
        std::string name = w.name.empty() ? std::string(default_name(w.type)) : w.name;
        model::Node layer =
            model::new_node(0, kind_for(w), std::move(name), w.width.value_or(100), w.height.value_or(100));
        layer.transform = geom::Affine{1, 0, 0, 1, w.x.value_or(0), w.y.value_or(0)};
        if (!w.target.empty()) {
            drawing.targets.push_back(w.target);
            // A new layer's data is its own: written in place.
            layer.plugin_data->insert_or_assign(std::string(kWidgetTargetKey), w.target);
        }
        if (w.type == WidgetNodeType::image)
            if (auto ok = place_widget_image(doc, layer, w); !ok) return ok;
        layer.id = model::take_new_id(doc);
        auto id = model::insert_node(doc, std::move(layer), item.parent);
        if (!id) return fail(engine_error_from_doc(id.error()));
        if (auto ok = apply_node_properties(kWidgetRender, doc, *id, memo.properties(w)); !ok) return ok;
        // Children in order: pushed last first.
        for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
            todo.push_back({*id, &*it});
    }
    return {};
}

// The texts once each, first occurrence first. Targets are short names, mostly all distinct: a flat table
// of their places in the list, probed linearly, costs far less than a node-based set.
std::vector<std::string> distinct_texts(std::span<const std::string_view> texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    const std::size_t mask = std::bit_ceil(2 * texts.size() + 2) - 1;
    std::vector<std::uint32_t> places(mask + 1, 0);  // 1 + the text's index in `out`; 0 for none
    for (std::string_view t : texts) {
        std::uint64_t h = 14695981039346656037ULL;
        for (char c : t)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        std::size_t i = static_cast<std::size_t>(h ^ (h >> 29)) & mask;
        bool met = false;
        for (; places[i] != 0; i = (i + 1) & mask) {
            if (out[places[i] - 1] == t) {
                met = true;
                break;
            }
        }
        if (met) continue;
        out.emplace_back(t);
        places[i] = static_cast<std::uint32_t>(out.size());
    }
    return out;
}

}  // namespace

namespace {

// The layer and its descendants in pre-order and child order, as `node_and_descendants` lists them, each
// record handed to `visit` until it returns true (then so does the walk). No list of ids is made first:
// a click's target is mostly met among the first rows, and the rows' ids mostly ascend.
template <class Visit>
bool visit_subtree(const model::Document& doc, NodeId root, Visit&& visit) {
    std::vector<NodeId> stack{root};
    AscendingLookup nodes(doc.nodes);
    std::size_t met = 0;
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const model::Node* n = nodes.find(id);
        if (n == nullptr) continue;
        if (visit(*n)) return true;
        if (++met > model::kMaxSubtreeIds) break;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return false;
}

}  // namespace

json::Json widget_state(const model::Document& doc, NodeId widget) {
    const model::NodeRecord n = model::node_by_id(doc, widget);
    if (!n) return json::Json::object();
    const std::string* text = plugin_data_value(*n, kWidgetStateKey);
    if (!text || text->size() > kMaxWidgetStateBytes) return json::Json::object();
    auto v = json::json_value_from_text(*text);
    if (!v || !v->is_object()) return json::Json::object();
    return std::move(*v);
}

std::vector<std::string> widget_targets(const model::Document& doc, NodeId widget) {
    std::vector<std::string> out;
    // Views of the document's own texts: it is not written meanwhile.
    std::unordered_set<std::string_view> seen;
    visit_subtree(doc, widget, [&](const model::Node& n) {
        if (const std::string* t = plugin_data_value(n, kWidgetTargetKey); t && seen.insert(*t).second)
            out.push_back(*t);
        return false;
    });
    return out;
}

bool widget_has_target(const model::Document& doc, NodeId widget, std::string_view target) {
    return visit_subtree(doc, widget, [&](const model::Node& n) {
        const std::string* t = plugin_data_value(n, kWidgetTargetKey);
        return t != nullptr && *t == target;
    });
}

std::optional<json::Json> widget_summary(const model::Document& doc, NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n || !is_widget(*n)) return std::nullopt;
    json::Json page;
    model::NodeRecord at = n;
    for (std::size_t steps = 0; at && steps < kMaxPageWalk; ++steps) {
        if (model::is_kind<model::Page>(at->kind)) {
            page = json::json_uint(at->id);
            break;
        }
        at = at->parent ? model::node_by_id(doc, *at->parent) : nullptr;
    }
    json::Json targets = json::Json::array();
    for (auto& t : widget_targets(doc, id))
        targets.push_back(std::move(t));
    return json::Json{{"id", json::json_uint(id)},      {"name", n->name},
                      {"page", std::move(page)},        {"plugin", *plugin_data_value(*n, kWidgetKey)},
                      {"state", widget_state(doc, id)}, {"targets", std::move(targets)}};
}

json::Json widget_node_properties(const WidgetNode& node, bool root) {
    json::Json p = json::Json::object();
    const bool text = node.type == WidgetNodeType::text;
    const bool frame = node.type == WidgetNodeType::frame;
    if (text) {
        if (node.color) p["fills"] = json::Json::array({*node.color});
        p["fontSize"] = number(node.size.value_or(14));
        if (node.bold) p["fontStyle"] = "Bold";
        p["textAutoResize"] = node.width ? "height" : "widthAndHeight";
    }
    if (frame || node.type == WidgetNodeType::rectangle || node.type == WidgetNodeType::ellipse)
        p["fills"] = node.fill ? json::Json::array({*node.fill}) : json::Json::array();
    if (node.stroke) {
        p["strokes"] = json::Json::array({*node.stroke});
        p["strokeWeight"] = number(node.stroke_weight.value_or(1));
    } else if (root) {
        p["strokes"] = json::Json::array();
    }
    if (frame || node.type == WidgetNodeType::rectangle || node.type == WidgetNodeType::image)
        p["cornerRadius"] = number(node.radius.value_or(0));
    p["opacity"] = number(node.opacity.value_or(1));
    if (frame) {
        if (!node.layout) {
            p["layout"] = nullptr;
        } else {
            p["layout"] = plugin::kWidgetLayoutNames[static_cast<std::size_t>(*node.layout)];
            p["gap"] = number(node.gap.value_or(0));
            p["padding"] = number(node.padding.value_or(0));
            p["crossAlign"] = align_name(node.align.value_or(plugin::WidgetAlign::center));
            p["mainAlign"] = align_name(node.justify.value_or(plugin::WidgetAlign::min));
            p["sizingH"] = node.width ? "fixed" : "hug";
            p["sizingV"] = node.height ? "fixed" : "hug";
        }
    }
    if (root && node.width) p["width"] = number(*node.width);
    if (root && node.height) p["height"] = number(*node.height);
    return p;
}

EngineResult<void> create_widget_layer(model::Document& doc, NodeId parent, const WidgetNode& node) {
    LayerDrawing drawing;
    return create_layer(doc, parent, node, drawing);
}

EngineResult<plugin::RunOutput> run_widget(Session& s, const plugin::Manifest& manifest, NodeId widget,
                                           std::optional<std::string> target, std::optional<double> fuel,
                                           std::optional<std::vector<std::string>>* targets) {
    auto entry = find_installed_plugin(s, "widget.click", manifest.id);
    if (!entry) return fail(entry.error());
    auto bytes = load_plugin_bytes(s, **entry);
    if (!bytes) return fail(bytes.error());
    json::Json event = target ? json::Json{{"target", *target}} : json::Json();
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json selection = json::Json::array();
    for (NodeId id : (*tab)->selection)
        selection.push_back(json::json_uint(id));
    const json::Json input{{"api", json::json_uint(manifest.api)},
                           {"command", "widget"},
                           {"params", json::Json::object()},
                           {"selection", std::move(selection)},
                           {"widget", json::Json{{"event", std::move(event)},
                                                 {"id", json::json_uint(widget)},
                                                 {"state", widget_state(*(*tab)->document, widget)}}}};
    plugin::PluginLimits limits;
    limits.fuel = plugin_fuel(fuel);
    auto instance = plugin::link_host_calls(**bytes, limits);
    if (!instance) return fail(Message{fmt::format("{}: {}", manifest.name, instance.error().message())});
    auto out = plugin_run_path(s, manifest, manifest.name, **instance, json::json_to_compact_text(input));
    if (!out) return fail(std::move(out.error().error));
    if (!out->widget) {
        if (target) return std::move(*out);
        return invalid_params("widget.insert", fmt::format("{} drew no widget", manifest.name));
    }
    const plugin::WidgetRender& render = *out->widget;

    tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const Snapshot before = (*tab)->document;
    model::Document& doc = document_make_mut((*tab)->document);
    {
        const model::Node* frame = doc.nodes.find(widget);
        if (frame == nullptr)
            return invalid_params(kWidgetRender, "the widget was removed while its plugin ran");
        const std::string* owner = plugin_data_value(*frame, kWidgetKey);
        if (!model::is_kind<model::Frame>(frame->kind) || !owner || *owner != manifest.id)
            return invalid_params(kWidgetRender, "the layer is no longer this plugin's widget");
    }
    // Drawing reads nothing of the touched set: the ids of the old layers and the new go in together.
    std::optional<model::TouchedBatch> batch;
    batch.emplace(doc);
    remove_children(doc, widget);
    if (auto ok =
            apply_node_properties(kWidgetRender, doc, widget, widget_node_properties(render.root, true));
        !ok)
        return fail(ok.error());
    model::Node* w = model::node_mut(doc, widget);
    if (!w) return fail(NoSuchNode{widget});
    w->locked = false;
    if (!render.root.name.empty()) w->name = render.root.name;
    if (render.state) {
        auto data = *w->plugin_data;
        data[std::string(kWidgetStateKey)] = json::json_to_compact_text(*render.state);
        w->plugin_data = std::move(data);
    }
    LayerDrawing drawing;
    for (const auto& child : render.root.children)
        if (auto ok = create_layer(doc, widget, child, drawing); !ok) return fail(ok.error());
    batch.reset();
    sync_document_after_edit(doc, *before);
    // With no instance and no copied layer the synchronisation removes, moves and relabels none of the
    // layers just drawn: the frame holds them alone, and the targets are the frame's own and theirs.
    if (targets != nullptr && doc.component_index.by_main.empty() && doc.component_index.by_source.empty())
        if (const model::Node* f = doc.nodes.find(widget)) {
            if (const std::string* own = plugin_data_value(*f, kWidgetTargetKey))
                drawing.targets.insert(drawing.targets.begin(), *own);
            *targets = distinct_texts(drawing.targets);
        }
    return std::move(*out);
}

}  // namespace brendosta::engine
