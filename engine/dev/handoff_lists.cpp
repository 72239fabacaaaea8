/*
 * Builds the list of layers with a handoff status and the list of layers to take away as files.
 * Both are depth-first walks over an explicit stack, with children pushed so that layers come out
 * in document order, and both stop at a limit on results or on visits. The status walk starts from
 * the document's pages and keeps layers that pass the filter and sit where a status may be
 * carried. The asset walk starts from the given ids and sorts visible layers into exports, icons
 * and images, using a recursive test of the subtree to recognise icons.
 */
#include "engine/dev/handoff_lists.h"

#include <algorithm>
#include <unordered_set>

#include "engine/dev/layer_css.h"
#include "model/export_settings.h"

namespace brendosta::engine {

namespace {

// The `any` filter still refuses `none`: it means any status that has been set.
bool passes(DevStatusFilter filter, model::DevStatus status) {
    switch (filter) {
        case DevStatusFilter::any:
            return status != model::DevStatus::none;
        case DevStatusFilter::readyForDev:
            return status == model::DevStatus::readyForDev;
        case DevStatusFilter::completed:
            return status == model::DevStatus::completed;
    }
    return false;
}

// The place of the layer decides as well as its kind: a frame inside another frame is refused, so
// a status stored on it does not reach the ready list.
bool carries(const model::Document& doc, const model::Node& n) {
    if (model::is_kind<model::Section>(n.kind)) return true;
    if (!(model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
          model::is_kind<model::ComponentSet>(n.kind)))
        return false;
    if (!n.parent) return false;
    const model::Node* parent = doc.nodes.find(*n.parent);
    return parent != nullptr &&
           (model::is_kind<model::Page>(parent->kind) || model::is_kind<model::Section>(parent->kind));
}

// The stack is read from its back, so the last child goes in first. For children a, b the stack
// holds b, a; a is popped next and its whole subtree is walked before b.
void push_children(std::vector<model::NodeId>& stack, const model::Node& n) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
        stack.push_back(*it);
}

// An empty list passes. Visibility is not looked at, so even a hidden image paint makes the answer
// false.
bool plain_paints(const std::vector<model::Paint>& paints) {
    return std::all_of(paints.begin(), paints.end(), [](const model::Paint& p) {
        return model::paint_is<model::SolidPaint>(p.kind) || model::paint_is<model::Gradient>(p.kind);
    });
}

const char* format_display_name(model::ExportFormat format) {
    switch (format) {
        case model::ExportFormat::png:
            return "PNG";
        case model::ExportFormat::jpg:
            return "JPG";
        case model::ExportFormat::svg:
            return "SVG";
        case model::ExportFormat::pdf:
            return "PDF";
        case model::ExportFormat::webp:
            return "WebP";
    }
    return "PNG";
}

std::string export_text(const model::ExportSetting& setting) {
    return model::format_export_size(setting.size) + " " + format_display_name(setting.format);
}

// The layer asked about is at depth 0, so containers at depths 0 to 15 are opened and one at depth
// 16 is refused. This also bounds the recursion.
constexpr std::size_t kMaxIconDepth = 16;

}  // namespace

bool can_carry_dev_status(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n != nullptr && carries(doc, *n);
}

std::vector<ReadyForDevEntry> ready_for_dev_nodes(const model::Document& doc, DevStatusFilter filter,
                                                  std::optional<model::NodeId> page) {
    std::vector<ReadyForDevEntry> out;
    std::size_t visits = 0;
    std::vector<model::NodeId> stack;
    for (model::NodeId p : doc.pages) {
        if (page && p != *page) continue;
        stack.assign(1, p);
        while (!stack.empty()) {
            // Both counters live outside the page loop, so the limits hold for the whole call and
            // not for each page.
            if (out.size() >= kMaxReadyItems || visits >= kMaxReadyVisits) return out;
            const model::NodeId id = stack.back();
            stack.pop_back();
            ++visits;
            const model::Node* n = doc.nodes.find(id);
            if (n == nullptr) continue;
            if (n->dev_status != model::DevStatus::none && passes(filter, n->dev_status) && carries(doc, *n))
                out.push_back({id, n->name, p, n->dev_status});
            // Children are walked whether or not the layer was listed, so a marked frame inside a
            // marked section gives two entries. Hidden layers are walked too.
            push_children(stack, *n);
        }
    }
    return out;
}

// The result and `vector_shape` have to be read together: a group of plain rectangles returns true
// but leaves the flag alone. The flag is only ever set, so the caller must start it at false, and
// it can be true even when the result is false.
bool is_icon_layer(const model::Document& doc, model::NodeId id, std::size_t depth, bool& vector_shape) {
    const model::Node* n = doc.nodes.find(id);
    if (n == nullptr) return false;
    // A hidden layer neither spoils an icon nor makes one: its paints and children are skipped and
    // the flag stays as it was.
    if (!n->visible) return true;
    if (!plain_paints(n->fills) || !plain_paints(n->strokes)) return false;
    return std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, model::Polygon> || std::is_same_v<K, model::Star> ||
                          std::is_same_v<K, model::Line> || std::is_same_v<K, model::Vector> ||
                          std::is_same_v<K, model::BooleanOp>) {
                vector_shape = true;
                return true;
            } else if constexpr (std::is_same_v<K, model::Rectangle> || std::is_same_v<K, model::Ellipse>) {
                // An arc or a ring is a vector shape: code hands it over as a picture.
                if (is_ellipse_arc(*n)) vector_shape = true;
                return true;
            } else if constexpr (std::is_same_v<K, model::Frame> || std::is_same_v<K, model::Group> ||
                                 std::is_same_v<K, model::Component> || std::is_same_v<K, model::Instance>) {
                // An empty container is refused, and through the recursion one visible empty frame
                // refuses the whole layer around it.
                if (depth >= kMaxIconDepth || n->children.empty()) return false;
                for (model::NodeId c : n->children)
                    if (!is_icon_layer(doc, c, depth + 1, vector_shape)) return false;
                return true;
            } else {
                return false;
            }
        },
        n->kind);
}

std::vector<AssetEntry> collect_layer_assets(const model::Document& doc, std::span<const model::NodeId> ids) {
    std::vector<AssetEntry> out;
    std::unordered_set<model::NodeId> listed;
    // Reversed for the same reason as in `push_children`: the first given id must end up on top.
    std::vector<model::NodeId> stack(ids.rbegin(), ids.rend());
    std::size_t visits = 0;
    while (!stack.empty()) {
        if (out.size() >= kMaxAssets || visits >= kMaxAssetVisits) break;
        const model::NodeId id = stack.back();
        stack.pop_back();
        ++visits;
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        // Pages are passed through before the visibility check and are not listed themselves.
        if (model::is_kind<model::Page>(n->kind)) {
            push_children(stack, *n);
            continue;
        }
        if (!n->visible) continue;
        std::optional<AssetKind> kind;
        bool walk = true;
        bool vector_shape = false;
        // The order of the tests is the priority: export settings win over icon, and icon over
        // image. The size limit is inclusive on both sides and is tested first, which spares large
        // layers the recursive check. `vector_shape` must come after the call that fills it.
        if (!n->exports().empty()) {
            kind = AssetKind::export_;
        } else if (n->width <= kMaxIconSide && n->height <= kMaxIconSide &&
                   is_icon_layer(doc, id, 0, vector_shape) && vector_shape) {
            kind = AssetKind::icon;
            // An icon is handed over whole, so its parts are not listed: a 24 by 24 group of two
            // vectors gives one entry. Export and image layers are still walked, since their
            // children may be assets of their own.
            walk = false;
        } else if (std::any_of(n->fills.begin(), n->fills.end(), [](const model::Paint& p) {
                       return p.visible && model::paint_is<model::ImagePaint>(p.kind);
                   })) {
            kind = AssetKind::image;
        }
        // The ids may overlap, such as a frame and a layer inside it. The set keeps the first
        // entry, though the repeated walk still counts towards the visit limit.
        if (kind && listed.insert(id).second) {
            AssetEntry entry{id, n->name, *kind, {}};
            if (*kind == AssetKind::export_) {
                for (const model::ExportSetting& e : n->exports())
                    entry.exports.push_back(export_text(e));
            } else {
                // No settings are stored on this layer for the file, so the size text comes from a
                // default `ExportSetting`, with SVG for icons and PNG for images.
                model::ExportSetting e;
                e.format = *kind == AssetKind::icon ? model::ExportFormat::svg : model::ExportFormat::png;
                entry.exports.push_back(export_text(e));
            }
            out.push_back(std::move(entry));
        }
        if (walk) push_children(stack, *n);
    }
    return out;
}

// For an instance the stored component id is returned without being looked up, so the caller must
// still check that the node exists.
std::optional<model::NodeId> main_component_of(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    if (model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind)) return id;
    if (const auto* inst = std::get_if<model::Instance>(&n->kind)) return inst->component;
    return std::nullopt;
}

}  // namespace brendosta::engine
