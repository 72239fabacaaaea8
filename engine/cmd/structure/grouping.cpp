/*
 * Wraps layers in a new container, dissolves containers into their parent, and converts frames,
 * groups and sections into one another in place. Wrapping for groups, frames, sections and boolean
 * shapes runs through `wrap_layers`, which checks the layers, builds a node around their bounds,
 * inserts it and only then moves the layers in. Conversions keep the node and its id: a first pass
 * checks the ids and collects those to change, a second strips what the new kind doesn't carry.
 * Wrapping and ungrouping also replace the selection, while conversions leave it as it is.
 */
#include "engine/cmd/structure/grouping.h"

#include <fmt/format.h>

#include "engine/cmd/node/property_language.h"
#include "engine/cmd/structure/structure_steps.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_defaults.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "geom/affine.h"
#include "layout/resize.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Node;

// These reasons are the second half of a sentence: `refuse` puts the quoted layer name in front,
// so each has to start with a verb and go without a final full stop.
constexpr std::string_view kOutsideInstance =
    "is inside an instance: edit its main component, or detach the instance";
constexpr std::string_view kHoldsSections =
    "holds sections, which can't go inside a frame: convert those first";
constexpr std::string_view kMainComponent = "is a main component, which stays a frame";
constexpr std::string_view kInstance =
    "is an instance: its layers come from its main component (detach it first)";
constexpr std::string_view kNotContainer = "is neither a frame nor a group";
constexpr std::string_view kEmptyFrame = "is empty: a group needs layers";
constexpr std::string_view kNotFrame = "is not a frame";
constexpr std::string_view kNestedFrame =
    "is inside a frame or group: only frames on the page or in a section become sections";

// For a layer named Card and `kNotFrame` the message reads: "Card" is not a frame.
tl::unexpected<EngineError> refuse(std::string_view command, const Node& n, std::string_view reason) {
    return invalid_params(command, fmt::format("\"{}\" {}", n.name, reason));
}

// There is no default case, so a compiler that checks enum switches can point out a kind added
// without a mapping. The return after the switch only serves values outside the enum.
model::NodeKind wrap_node_kind(WrapKind kind) {
    switch (kind) {
        case WrapKind::union_:
            return model::BooleanOp{model::BoolOp::union_};
        case WrapKind::subtract:
            return model::BooleanOp{model::BoolOp::subtract};
        case WrapKind::intersect:
            return model::BooleanOp{model::BoolOp::intersect};
        case WrapKind::exclude:
            return model::BooleanOp{model::BoolOp::exclude};
        case WrapKind::group:
            return model::Group{};
        case WrapKind::frame:
            return model::Frame{};
        case WrapKind::section:
            return model::Section{};
    }
    return model::Group{};
}

// Boolean shapes get a fixed name, so two unions may both be called Union; groups, frames and
// sections get a name numbered from the document.
std::string default_wrap_name(const model::Document& doc, WrapKind kind) {
    switch (kind) {
        case WrapKind::union_:
            return "Union";
        case WrapKind::subtract:
            return "Subtract";
        case WrapKind::intersect:
            return "Intersect";
        case WrapKind::exclude:
            return "Exclude";
        case WrapKind::group:
            return model::next_numbered_name(doc, "Group");
        case WrapKind::frame:
            return model::next_numbered_name(doc, "Frame");
        case WrapKind::section:
            return model::next_numbered_name(doc, "Section");
    }
    return {};
}

bool is_boolean_kind(WrapKind kind) {
    return kind == WrapKind::union_ || kind == WrapKind::subtract || kind == WrapKind::intersect ||
           kind == WrapKind::exclude;
}

// Components, component sets and instances are left out, so `ungroup_layers` passes over them.
bool is_ungroupable(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Group>(k) ||
           model::is_kind<model::Section>(k) || model::is_kind<model::BooleanOp>(k);
}

bool is_component_like(const model::NodeKind& k) {
    return model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k);
}

// Takes the children out of absolute placement. Both callers have already removed the parent's
// layout by then. A node is asked for in mutable form only if its flag is really set.
void clear_absolute_children(model::Document& doc, const std::vector<NodeId>& children) {
    for (NodeId c : children)
        if (auto n = model::node_by_id(doc, c); n && n->child_layout->absolute)
            model::node_mut(doc, c)->child_layout->absolute = false;
}

// This and the next two only choose a kind and a command name for errors. The parameters go
// through whole, so `name` works for all three.
CommandResult group_selection(Session& s, const json::Json& params) {
    return wrap_layers(s, params, "object.group", WrapKind::group);
}
CommandResult frame_selection(Session& s, const json::Json& params) {
    return wrap_layers(s, params, "object.frameSelection", WrapKind::frame);
}
CommandResult wrap_in_section(Session& s, const json::Json& params) {
    return wrap_layers(s, params, "object.wrapInSection", WrapKind::section);
}

// Moves the children of each target to the place it held in its parent, then deletes the emptied
// container. Targets that can't be ungrouped or have no parent are skipped without an error. The
// answer and the new selection hold the freed children, not the containers.
CommandResult ungroup_layers(Session& s, const json::Json& params) {
    auto targets = target_ids_param("object.ungroup", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    std::vector<NodeId> out;
    for (NodeId id : *targets) {
        auto x = model::node_by_id(doc, id);
        if (!x) return fail(NoSuchNode{id});
        if (!is_ungroupable(x->kind) || !x->parent) continue;
        // Parent, index, opacity and child list are copied out first, because the move below
        // changes the very nodes they are read from.
        const NodeId parent = *x->parent;
        const std::size_t g = model::index_in_parent(doc, id).value_or(0);
        const float o = x->opacity;
        const std::vector<NodeId> kids = x->children;
        if (auto moved = move_layers_into(doc, kids, parent, g); !moved) return fail(moved.error());
        for (NodeId kid : kids) {
            Node* c = model::node_mut(doc, kid);
            c->bool_op.reset();
            // The container's opacity is folded into each child, as it no longer applies from
            // above: a child at 0.8 in a group at 0.5 ends up at 0.4.
            if (o < 1) c->opacity *= o;
            out.push_back(kid);
        }
        // Deleted only after the move has succeeded, so that the children are no longer beneath
        // it.
        if (auto gone = model::delete_node(doc, id); !gone) return fail(engine_error_from_doc(gone.error()));
    }
    set_selection(s, out);
    return json::Json{{"ids", ids_json(out)}};
}

// The kind that `check_conversion` and `convert_containers` are to produce. Sections have a
// command of their own, as their rules depend on the parent.
enum class ConvertTarget { group, frame };

// Every id checked before any changes; the ids to convert, or the first refusal.
EngineResult<std::vector<NodeId>> check_conversion(const model::Document& doc, std::string_view command,
                                                   const std::vector<NodeId>& ids, ConvertTarget target) {
    std::vector<NodeId> out;
    for (NodeId id : ids) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        const auto& k = n->kind;
        // Used only in the frame and group branches. An instance counts as enclosing itself here,
        // but it falls through to its own branch below and gets the more fitting reason.
        const bool in_instance = enclosing_instance_or_self(doc, id).has_value();
        if (model::is_kind<model::Frame>(k)) {
            if (in_instance) return refuse(command, *n, kOutsideInstance);
            // With frame as the target, a frame is already what was asked for: it is neither
            // refused nor added to the list. The same holds for groups when the target is group.
            if (target == ConvertTarget::group) {
                if (n->children.empty()) return refuse(command, *n, kEmptyFrame);
                out.push_back(id);
            }
        } else if (model::is_kind<model::Group>(k)) {
            if (in_instance) return refuse(command, *n, kOutsideInstance);
            // When the target is group, a section fails this condition and ends in the last
            // branch, where it is refused as neither a frame nor a group.
            if (target == ConvertTarget::frame) out.push_back(id);
        } else if (model::is_kind<model::Section>(k) && target == ConvertTarget::frame) {
            // Looks at direct children only, and one section among them is enough to refuse.
            for (NodeId c : n->children)
                if (auto cn = model::node_by_id(doc, c); cn && model::is_kind<model::Section>(cn->kind))
                    return refuse(command, *n, kHoldsSections);
            out.push_back(id);
        } else if (model::is_kind<model::Component>(k)) {
            return refuse(command, *n, kMainComponent);
        } else if (model::is_kind<model::Instance>(k)) {
            return refuse(command, *n, kInstance);
        } else {
            return refuse(command, *n, kNotContainer);
        }
    }
    return out;
}

CommandResult convert_containers(Session& s, const json::Json& params, std::string_view command,
                                 ConvertTarget target) {
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The whole list is checked before the first change, so a refusal for the third id does not
    // leave the first two converted.
    auto chosen = check_conversion(doc, command, *targets, target);
    if (!chosen) return fail(chosen.error());
    for (NodeId id : *chosen) {
        Node* n = model::node_mut(doc, id);
        if (target == ConvertTarget::frame) {
            // Only a former group loses its paints on becoming a frame; a section keeps its own.
            if (model::is_kind<model::Group>(n->kind)) {
                n->fills.clear();
                n->strokes.clear();
            }
            n->kind = model::Frame{};
            n->clip = false;
            continue;
        }
        // From here on a frame becomes a group. Everything only a frame has is reset, so that
        // nothing of it lingers unseen on the group.
        n->kind = model::Group{};
        n->layout = std::nullopt;
        n->clip = false;
        n->overflow = model::Overflow::none;
        n->fills.clear();
        n->strokes.clear();
        model::set_extra(*n, &model::NodeExtras::grids, {});
        model::set_extra(*n, &model::NodeExtras::guides, {});
        n->corners = model::Corners{};
        n->styles->fill.reset();
        n->styles->stroke.reset();
        n->styles->grid.reset();
        // Only the variable bindings for opacity and visibility survive. Others would point at
        // properties that have just been cleared or that a group doesn't have.
        std::map<std::string, std::string> kept;
        for (const auto& [key, var] : *n->bound)
            if (key == "opacity" || key == "visible") kept.emplace(key, var);
        n->bound = std::move(kept);
        // `n` is not used past this point; the calls below change the document and look nodes up
        // again by id.
        const std::vector<NodeId> kids = n->children;
        clear_absolute_children(doc, kids);
        layout::normalize_sizing_around(doc, id);
        // Comes last, when the layout is gone and the children's placement and sizing are settled.
        // There is a child to fit to, since `check_conversion` refuses empty frames.
        if (auto fit = model::fit_group_to_children(doc, id); !fit)
            return fail(engine_error_from_doc(fit.error()));
    }
    return json::Json{{"ids", ids_json(*chosen)}};
}

CommandResult convert_to_group(Session& s, const json::Json& params) {
    return convert_containers(s, params, "object.convertToGroup", ConvertTarget::group);
}
CommandResult convert_to_frame(Session& s, const json::Json& params) {
    return convert_containers(s, params, "object.convertToFrame", ConvertTarget::frame);
}

// Like the other conversions it works in two passes, but what counts here is where the frame sits:
// its direct parent must be a page or a section. Sections among the targets are skipped and don't
// appear in the answer.
CommandResult convert_to_section(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.convertToSection";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    std::vector<NodeId> chosen;
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        const auto& k = n->kind;
        // The parent is looked up in the document before its kind is asked for, and a node without
        // a parent counts as not free.
        const bool free_parent =
            n->parent && model::contains_node(doc, *n->parent) && model::is_page_or_section(doc, *n->parent);
        if (model::is_kind<model::Section>(k)) continue;
        if (model::is_kind<model::Frame>(k)) {
            if (!free_parent) return refuse(command, *n, kNestedFrame);
            chosen.push_back(id);
        } else if (is_component_like(k)) {
            return refuse(command, *n, kMainComponent);
        } else if (model::is_kind<model::Instance>(k)) {
            return refuse(command, *n, kInstance);
        } else {
            return refuse(command, *n, kNotFrame);
        }
    }
    for (NodeId id : chosen) {
        Node* n = model::node_mut(doc, id);
        // Fills, strokes and corners are left untouched, unlike in the conversion to a group. Of
        // the bindings, only those `drop_auto_layout_bindings` covers are removed.
        n->kind = model::Section{};
        n->layout = std::nullopt;
        n->clip = false;
        n->overflow = model::Overflow::none;
        model::set_extra(*n, &model::NodeExtras::grids, {});
        model::set_extra(*n, &model::NodeExtras::guides, {});
        n->styles->grid.reset();
        drop_auto_layout_bindings(*n);
        const std::vector<NodeId> kids = n->children;
        clear_absolute_children(doc, kids);
        layout::normalize_sizing_around(doc, id);
    }
    return json::Json{{"ids", ids_json(chosen)}};
}

}  // namespace

// Puts the targets into one new container, placed just above the topmost of them. The order
// matters: the checks come first, then the bounds are read while the layers still lie in their old
// parents, then the node is inserted, and last the layers move in, since they need an existing
// target.
CommandResult wrap_layers(Session& s, const json::Json& params, std::string_view command, WrapKind kind) {
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // A layer whose ancestor is also a target moves along with that ancestor, so only the topmost
    // ones are kept. Document order makes `back()` the uppermost layer, whose parent will hold the
    // container.
    const std::vector<NodeId> list = sort_by_document_order(doc, topmost_layers(doc, *targets));
    const NodeId last = list.back();
    auto top = model::node_by_id(doc, last);
    if (!top) return fail(NoSuchNode{last});
    if (!top->parent) return invalid_params(command, "can't group a page");
    const NodeId parent = *top->parent;
    // Sections may only lie on a page or in another section, so wrapping in a section tests each
    // layer's parent, while the other kinds test that no layer is itself a section.
    for (NodeId id : list) {
        auto n = model::node_by_id(doc, id);
        if (kind == WrapKind::section) {
            if (!n || !n->parent || !model::is_page_or_section(doc, *n->parent))
                return invalid_params(command,
                                      "only layers on the page or in a section can be wrapped in a section");
        } else if (n && model::is_kind<model::Section>(n->kind)) {
            return invalid_params(command, "sections can't go in groups or frames");
        }
    }
    const auto at = model::index_in_parent(doc, last);
    geom::Rect box = model::nodes_page_bounds(doc, list).value_or(geom::Rect{});
    // Leaves 40 units of room on each side: layers from x 100 to 200 give a section from 60 to
    // 240.
    if (kind == WrapKind::section) box = {box.x0 - 40, box.y0 - 40, box.x1 + 40, box.y1 + 40};
    // The layers may come from different parents, so their bounds are taken in page space and then
    // brought into the space of the container's parent. With a parent shifted by 100, page x
    // 120..180 becomes 20..80, giving a width of 60.
    const geom::Affine to_page = model::node_transform_to_page(doc, parent);
    const geom::Rect local = geom::transform_rect_bounds(box, model::inverse_unchecked(to_page));
    std::optional<std::string> given = text_param(params, "name");
    std::string name = given ? std::move(*given) : default_wrap_name(doc, kind);
    const NodeId id = model::take_new_id(doc);
    const double w = local.x1 - local.x0;
    const double h = local.y1 - local.y0;
    Node n = kind == WrapKind::section ? new_section_node(id, std::move(name), w, h)
                                       : model::new_node(id, wrap_node_kind(kind), std::move(name), w, h);
    n.transform = geom::Affine::translate(local.x0, local.y0);
    if (kind == WrapKind::frame) n.clip = true;
    if (is_boolean_kind(kind)) {
        // A boolean shape takes its look from one of its layers: for subtract the lowest, which is
        // the one being cut, otherwise the topmost. With A below B, subtract looks like A and
        // union like B.
        const NodeId source_id = kind == WrapKind::subtract ? list.front() : last;
        if (auto source = model::node_by_id(doc, source_id)) {
            n.fills = source->fills;
            n.strokes = source->strokes;
            n.stroke = *source->stroke;
            n.effects = source->effects;
            // Without any fill the result might not show at all, so it gets a solid grey of
            // 217/255, about 0.85 per channel.
            if (source->fills.empty()) {
                constexpr float grey = 217.0f / 255.0f;
                n.fills = {model::paint_solid(model::Color{grey, grey, grey, 1})};
            }
        }
        n.blend = model::BlendMode::normal;
    }
    // The index was read before anything moved, so one past it is directly above the topmost
    // layer. For siblings A, B, C with A and B wrapped, the container goes in at 2, and once A and
    // B have left the parent holds the container and C.
    if (auto ins = model::insert_node(doc, std::move(n), parent, at ? std::optional(*at + 1) : std::nullopt);
        !ins)
        return fail(engine_error_from_doc(ins.error()));
    if (auto moved = move_layers_into(doc, list, id); !moved) return fail(moved.error());
    // Frames and sections keep the box computed above, which for a section includes its extra
    // room; groups and boolean shapes take their box from their children.
    if (kind == WrapKind::group || is_boolean_kind(kind))
        if (auto fit = model::fit_group_to_children(doc, id); !fit)
            return fail(engine_error_from_doc(fit.error()));
    set_selection(s, {id});
    // A single `id`, not a list: `add_auto_layout` reads it from this answer to find the frame it
    // has to lay out.
    return json::Json{{"id", id}};
}

// object.ungroup and object.removeFrame share `ungroup_layers`, so either of them dissolves
// groups, frames, sections and boolean shapes alike. The longer help texts spell out what is kept,
// dropped and refused, and have to change along with `check_conversion` and the resets.
std::vector<CommandRecord> grouping_commands() {
    return {
        {"object.group", "Group selection", "{ids?, name?}", group_selection, true},
        {"object.ungroup", "Ungroup selection", "{ids?}", ungroup_layers, true},
        {"object.frameSelection", "Frame selection", "{ids?, name?}", frame_selection, true},
        {"object.removeFrame", "Remove frame", "{ids?}", ungroup_layers, true},
        {"object.convertToGroup", "Convert to group",
         "{ids?} (frames become groups in place, their layers staying where they are; what only a frame has "
         "goes: auto layout, fills, strokes, corner radius, clipping, layout grids, guides and scrolling. "
         "Groups are left alone; instances, main components, layers inside instances and empty frames are "
         "refused)",
         convert_to_group, true},
        {"object.convertToFrame", "Convert to frame",
         "{ids?} (groups become frames of the same box in place, their layers staying where they are: no "
         "fill, not clipping; sections become frames that keep their fill and don't clip. Frames are left "
         "alone; instances, main components, layers inside instances and sections holding sections are "
         "refused)",
         convert_to_frame, true},
        {"object.convertToSection", "Convert to section",
         "{ids?} (frames on the page or in a section become sections in place, keeping their fill and "
         "layers; what only a frame has goes: auto layout, clipping, layout grids, guides and scrolling. "
         "Sections are left alone; nested frames, instances and main components are refused)",
         convert_to_section, true},
        {"object.wrapInSection", "Wrap in new section",
         "{ids?, name?} (layers on the page or in a section; the section wraps them with some room)",
         wrap_in_section, true},
    };
}

}  // namespace brendosta::engine
