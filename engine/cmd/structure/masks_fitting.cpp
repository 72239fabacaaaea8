/*
 * Carries out the commands that set or clear masks, fit containers to their children, move layers
 * to a page, mark the thumbnail layer, replace layers with rendered pictures and reverse vector
 * segments. Each handler resolves its ids and the current tab, and edits the nodes of the writable
 * document it gets from document_make_mut. Layers that don't suit a command are skipped by
 * fitting, rasterizing and reversing, while masking, releasing and rasterizing fail on an id that
 * has no node. The handlers are reached through the records returned at the end.
 */
#include "engine/cmd/structure/masks_fitting.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/structure/grouping.h"
#include "engine/cmd/structure/structure_steps.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "format/archive_entries.h"
#include "format/image_intake.h"
#include "geom/affine.h"
#include "model/export_settings.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace brendosta::engine {
namespace {

// The presence of this key in a layer's plugin data is what set_thumbnail looks for; the value
// stored with it is not read here.
constexpr std::string_view kThumbnailKey = "brendosta.thumbnail";

const json::Json kOk = json::Json{{"ok", true}};

// One target has its mask flag toggled in place, so running the command twice restores it. Several
// targets are first moved into a new group by wrap_layers, and the group's first child becomes the
// mask for the rest; the answer is then the group's id instead of a plain ok.
CommandResult use_as_mask(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.mask";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (targets->size() == 1) {
        model::Document& doc = document_make_mut((*tab)->document);
        model::Node* n = model::node_mut(doc, targets->front());
        if (!n) return fail(NoSuchNode{targets->front()});
        n->is_mask = !n->is_mask;
        return kOk;
    }
    auto wrapped = wrap_layers(s, json::Json{{"ids", ids_json(*targets)}, {"name", "Mask group"}}, command,
                               WrapKind::group);
    if (!wrapped) return wrapped;
    auto id = answer_id(*wrapped);
    if (!id) return fail(Message{"group failed"});
    // The document is taken again here because wrap_layers has just edited it through the session.
    model::Document& doc = document_make_mut((*tab)->document);
    auto group = model::node_by_id(doc, *id);
    if (group && !group->children.empty())
        if (model::Node* first = model::node_mut(doc, group->children.front())) first->is_mask = true;
    return wrapped;
}

// Clears the flag instead of toggling it, so a layer that is not a mask stays as it was. Groups
// made by use_as_mask are not dissolved, and children of a target are not searched for masks.
CommandResult release_mask(Session& s, const json::Json& params) {
    auto targets = target_ids_param("object.releaseMask", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* n = model::node_mut(doc, id);
        if (!n) return fail(NoSuchNode{id});
        n->is_mask = false;
    }
    return kOk;
}

bool fits_to_contents(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k);
}

// Shrinks or grows each container to the union of its visible children's boxes without moving
// those children on the page. Targets of other kinds, empty containers and ids with no node are
// passed over, and the answer lists just the layers that were handled.
CommandResult resize_to_fit(Session& s, const json::Json& params) {
    auto targets = target_ids_param("object.resizeToFit", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    std::vector<NodeId> out;
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n || !fits_to_contents(n->kind) || n->children.empty()) continue;
        // A container with its own layout is set to hug on both axes and its size is not computed
        // here; its children keep their transforms.
        if (n->layout) {
            model::Node* w = model::node_mut(doc, id);
            w->child_layout->sizing_h = model::Sizing::hug;
            w->child_layout->sizing_v = model::Sizing::hug;
            out.push_back(id);
            continue;
        }
        std::optional<geom::Rect> u;
        for (NodeId c : n->children) {
            auto child = model::node_by_id(doc, c);
            if (!child || !child->visible) continue;
            const geom::Rect r = geom::box_bounds(child->transform, child->width, child->height);
            if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
                continue;
            u = u ? u->union_with(r) : r;
        }
        // No box means that every child was hidden, missing or had non-finite bounds, so there is
        // nothing to fit to.
        if (!u) continue;
        const std::vector<NodeId> kids = n->children;
        model::Node* w = model::node_mut(doc, id);
        const geom::Affine& t = w->transform;
        // The box corner is in the container's own space, so it goes through the full matrix to
        // stay right under rotation or scale. Both results are computed before either is stored,
        // because `t` refers to the transform being changed. With no rotation or scale, an origin
        // of (100, 200) and a box from (10, 20) to (110, 70) give origin (110, 220) and size 100 ×
        // 50.
        const double e = t.a * u->x0 + t.c * u->y0 + t.e;
        const double f = t.b * u->x0 + t.d * u->y0 + t.f;
        w->transform.e = e;
        w->transform.f = f;
        const double width = u->x1 - u->x0;
        const double height = u->y1 - u->y0;
        // std::max(width, 0.01) would return a NaN unchanged, hence the separate test; contents
        // with no extent still get a side of 0.01.
        w->width = std::isnan(width) ? 0.01 : std::max(width, 0.01);
        w->height = std::isnan(height) ? 0.01 : std::max(height, 0.01);
        // Undoes the origin shift for every child, hidden ones included, though those did not
        // count towards the box. In the example above each child moves by (-10, -20), which
        // cancels the container's (+10, +20).
        for (NodeId c : kids) {
            model::Node* child = model::node_mut(doc, c);
            if (!child) continue;
            child->transform.e -= u->x0;
            child->transform.f -= u->y0;
        }
        out.push_back(id);
    }
    return json::Json{{"ids", ids_json(out)}};
}

CommandResult move_to_page(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.moveToPage";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto page = required_node_id_param(command, params, "page");
    if (!page) return fail(page.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto p = model::node_by_id(doc, *page);
    if (!p || !model::is_kind<model::Page>(p->kind))
        return invalid_params(command, fmt::format("{} is not a page", *page));
    if (model::is_divider_page(doc, *page)) return invalid_params(command, "a divider holds no layers");
    // The layers are moved one at a time, so the sort decides the order in which they arrive on
    // the page.
    for (NodeId id : sort_by_document_order(doc, topmost_layers(doc, *targets)))
        if (auto moved = model::move_node(doc, id, *page); !moved)
            return fail(engine_error_from_doc(moved.error()));
    // The moved layers now belong to the given page, so the selection is emptied instead of
    // following them.
    set_selection(s, {});
    return kOk;
}

CommandResult set_thumbnail(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.setThumbnail";
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a frame");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The marked ids are collected first and erased in a second loop, so node_mut is not called
    // while doc.nodes is being iterated. Afterwards the first given id is the one layer with the
    // mark.
    std::vector<NodeId> marked;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        if (it.value().plugin_data->count(std::string(kThumbnailKey))) marked.push_back(it.value().id);
    for (NodeId id : marked)
        model::node_mut(doc, id)->plugin_data->erase(std::string(kThumbnailKey));
    model::Node* n = model::node_mut(doc, ids.front());
    if (!n) return fail(NoSuchNode{ids.front()});
    (*n->plugin_data)[std::string(kThumbnailKey)] = "true";
    return kOk;
}

// Sides past this are skipped; a picture under this many pixels a side but past the pixel budget is
// refused, so one layer cannot ask for a gigabyte pixmap.
constexpr double kMaxRasterSide = 16384;
// Needed besides the side limit: 16384 × 16384 passes that check but is 268,435,456 pixels, four
// times this budget of 67,108,864. A picture of 8192 × 8192 just fits.
constexpr double kMaxRasterPixels = 64.0 * 1024 * 1024;

// Rounds up to whole pixels, with a small allowance so that floating-point noise does not add one:
// 20.0000004 gives 20, while 20.3 gives 21. A zero extent still gives 1 pixel.
double raster_side(double extent, double scale) {
    return std::max(1.0, std::ceil(extent * scale - 0.000001));
}

CommandResult rasterize(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.rasterize";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    double scale = number_param(params, "scale").value_or(2);
    // Zero, negative and non-finite scales fall back to 1, not to the default of 2, which applies
    // when no scale is given.
    scale = scale > 0 && std::isfinite(scale) ? std::min(scale, model::kMaxExportScale) : 1;
    model::Document& doc = document_make_mut((*tab)->document);
    json::Json ids = json::Json::array();
    std::vector<NodeId> made;
    for (NodeId id : *targets) {
        auto node = model::node_by_id(doc, id);
        if (!node) return fail(NoSuchNode{id});
        const std::optional<geom::Rect> r = model::node_render_bounds(doc, id);
        if (!r || !std::isfinite(r->x0) || !std::isfinite(r->y0) || !std::isfinite(r->x1) ||
            !std::isfinite(r->y1))
            continue;
        const double w = raster_side(r->width(), scale), h = raster_side(r->height(), scale);
        if (w > kMaxRasterSide || h > kMaxRasterSide) continue;
        if (w * h > kMaxRasterPixels)
            return fail(
                Message{fmt::format("layer {} would be a picture of {} × {} pixels, more than {} million: "
                                    "rasterize it at a smaller scale",
                                    id, w, h, kMaxRasterPixels / (1024 * 1024))});
        const NodeId one[] = {id};
        auto pixmap = render::render_region(doc, one, *r, scale);
        if (!pixmap) continue;
        auto png = render::encode_png(*pixmap);
        if (!png) return fail(Message{png.error()});
        if (!node->parent) return invalid_params(command, "page");
        const NodeId parent = *node->parent;
        auto stored = format::store_image_bytes(doc, std::move(*png));
        if (!stored) return fail(Message{format::load_error_text(stored.error())});
        // The rectangle takes its size from the render bounds in document units, so `scale`
        // changes the sharpness of the picture and not its size on the page.
        model::Node picture =
            model::new_node(model::take_new_id(doc), model::Rectangle{}, node->name, r->width(), r->height());
        model::ImagePaint image;
        image.image = stored->hash;
        picture.fills = {model::Paint{image, 1.0f, true}};
        // The picture goes in just after the original, which is deleted only once the picture is
        // inserted and placed. An original at index 3 gets its picture at 4, and the deletion
        // brings it back to 3.
        const std::optional<std::size_t> at = model::index_in_parent(doc, id);
        auto inserted = model::insert_node(doc, std::move(picture), parent,
                                           at ? std::optional<std::size_t>(*at + 1) : std::nullopt);
        if (!inserted) return fail(engine_error_from_doc(inserted.error()));
        if (auto placed = model::set_page_transform(doc, *inserted, geom::Affine::translate(r->x0, r->y0));
            !placed)
            return fail(engine_error_from_doc(placed.error()));
        if (auto deleted = model::delete_node(doc, id); !deleted)
            return fail(engine_error_from_doc(deleted.error()));
        made.push_back(*inserted);
        ids.push_back(json::json_uint(*inserted));
    }
    set_selection(s, made);
    return json::Json{{"ids", std::move(ids)}};
}

CommandResult reverse_paths(Session& s, const json::Json& params) {
    auto targets = target_ids_param("vector.reverse", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        if (!model::is_kind<model::Vector>(n->kind)) continue;
        auto& network = std::get<model::Vector>(model::node_mut(doc, id)->kind).network;
        for (model::Segment& seg : network.segments) {
            // Endpoints and their `ta`/`tb` values are swapped together so each value stays with
            // its own end. A segment from 3 to 7 becomes one from 7 to 3, and the order of the
            // segments in the list does not change.
            std::swap(seg.a, seg.b);
            std::swap(seg.ta, seg.tb);
        }
    }
    return kOk;
}

}  // namespace

std::vector<CommandRecord> masks_fitting_commands() {
    return {
        {"object.resizeToFit", "Resize to fit",
         "{ids?} (frames, sections and components shrink or grow to their contents; the contents stay put)",
         resize_to_fit, true},
        {"object.mask", "Use as mask", "{ids?}", use_as_mask, true},
        {"object.releaseMask", "Release mask", "{ids?}", release_mask, true},
        {"object.moveToPage", "Move to page", "{ids?, page}", move_to_page, true},
        {"object.setThumbnail", "Set as thumbnail", "{id?, ids? (in place of id)}", set_thumbnail, true},
        {"object.rasterize", "Rasterize selection", "{ids?, scale? (default 2)}", rasterize, true},
        {"vector.reverse", "Reverse path direction", "{ids?}", reverse_paths, true},
    };
}

}  // namespace brendosta::engine
