/*
 * Adds, removes and changes single paints in the fill and stroke lists, with one shared body for
 * each edit and a flag that picks the list. The bodies read and check their parameters first, then
 * fetch the mutable document and loop over the target layers. Removing and changing hand the
 * variable bindings to the list item routines, while adding appends at the top and so shifts no
 * index. Changing a paint also ends the layer's link to a shared style for that list.
 */
#include "engine/cmd/list/paint_lists.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "engine/cmd/list/list_items.h"
#include "engine/cmd/list/paint_image_data.h"
#include "engine/dispatcher.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// 217 is hex D9, so this is the #D9D9D9 of the `fill.add` help text, about 0.851 per channel.
constexpr float kDefaultGrey = 217.0f / 255.0f;

model::Paint solid(float r, float g, float b) {
    return model::Paint{model::SolidPaint{model::Color{r, g, b, 1}}};
}

// The paint a new item of the list gets; frames and their kin are filled white.
model::Paint default_paint(const model::Node& node, bool fills, bool white_for_frames) {
    if (!fills) return solid(0, 0, 0);
    if (white_for_frames &&
        (model::is_kind<model::Frame>(node.kind) || model::is_kind<model::Component>(node.kind) ||
         model::is_kind<model::ComponentSet>(node.kind) || model::is_kind<model::Instance>(node.kind)))
        return solid(1, 1, 1);
    return solid(kDefaultGrey, kDefaultGrey, kDefaultGrey);
}

// `paint`, else `color`, when present and not null; a value that is no paint is the command's error.
EngineResult<std::optional<model::Paint>> given_paint(std::string_view command, const json::Json& params) {
    // The order sets the precedence: `color` is looked at only when `paint` is missing or null. A
    // bad `paint` fails at once and does not fall through to `color`.
    for (std::string_view key : {"paint", "color"}) {
        const json::Json* v = param_value(params, key);
        if (v == nullptr || v->is_null()) continue;
        auto paint = paint_value(*v);
        if (!paint) return invalid_params(command, "invalid paint");
        return std::optional<model::Paint>(std::move(*paint));
    }
    return std::optional<model::Paint>();
}

CommandResult add_paint(Session& s, const json::Json& params, bool fills) {
    // Error texts of adding and removing carry this short name, not "fill.add" or "fill.remove";
    // the tests compare the full text.
    const std::string_view command = fills ? "fill" : "stroke";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto given = given_paint(command, params);
    if (!given) return fail(given.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        // The default is worked out per layer, so one command can give a frame white and a
        // rectangle grey. `value_or` copies the given paint, which has to last for the remaining
        // targets.
        model::Paint paint = given->value_or(default_paint(*node, fills, true));
        (fills ? node->fills : node->strokes).push_back(std::move(paint));
    }
    return ok_result();
}

CommandResult remove_paint(Session& s, const json::Json& params, bool fills) {
    const std::string_view command = fills ? "fill" : "stroke";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto index = optional_count_param(command, params, "index");
    if (!index) return fail(index.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const PaintList list = fills ? PaintList::fills : PaintList::strokes;
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        const std::size_t n = list_length(*node, list);
        // Without an index the top paint goes, the last in the list. For an empty list `n - 1`
        // would wrap around, so 0 is passed instead, which is past the end and changes nothing.
        remove_list_item(*node, list, index->value_or(n == 0 ? 0 : n - 1));
    }
    return ok_result();
}

CommandResult fill_add(Session& s, const json::Json& p) {
    return add_paint(s, p, true);
}
CommandResult stroke_add(Session& s, const json::Json& p) {
    return add_paint(s, p, false);
}
CommandResult fill_remove(Session& s, const json::Json& p) {
    return remove_paint(s, p, true);
}
CommandResult stroke_remove(Session& s, const json::Json& p) {
    return remove_paint(s, p, false);
}
CommandResult fill_set(Session& s, const json::Json& p) {
    return set_list_paint(s, p, true);
}
CommandResult stroke_set(Session& s, const json::Json& p) {
    return set_list_paint(s, p, false);
}

}  // namespace

// Collects each optional change first, then applies them to one paint per layer in a fixed order:
// whole paint, colour, opacity, visibility, blend mode. Later steps overwrite earlier ones, so a
// `color` given together with `paint` wins here, the reverse of adding.
CommandResult set_list_paint(Session& s, const json::Json& params, bool fills) {
    const std::string_view command = fills ? "fill.set" : "stroke.set";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    std::optional<std::uint64_t> index;
    std::optional<model::Paint> paint;
    std::optional<model::Color> color;
    std::optional<std::string> image_bytes;
    if (params.is_object()) {
        auto i = optional_count_param(command, params, "index");
        if (!i) return fail(i.error());
        index = *i;
        if (const json::Json* v = param_value(params, "paint"); v != nullptr && !v->is_null()) {
            // The picture bytes have to come out before the paint is read; they are kept aside
            // until the mutable document is at hand.
            auto split = split_image_data(command, *v);
            if (!split) return fail(split.error());
            paint = paint_value(split->paint);
            if (!paint) return invalid_params(command, "invalid paint");
            image_bytes = std::move(split->bytes);
        }
        if (const json::Json* v = param_value(params, "color"); v != nullptr && !v->is_null())
            color = color_value(*v);
    }
    std::optional<float> opacity;
    // Numbers above 1 count as percent: 50 gives 0.5 and 150 gives 1.5, held to 1. Exactly 1 means
    // fully opaque, not one percent, and -3 is held to 0. A value that is no number leaves the
    // opacity alone.
    if (const json::Json* v = param_value(params, "opacity"); v != nullptr && !v->is_null()) {
        if (auto n = value_as_number(*v))
            opacity = static_cast<float>(std::clamp(*n > 1 ? *n / 100 : *n, 0.0, 1.0));
    }
    std::optional<bool> visible;
    if (const json::Json* v = param_value(params, "visible"); v != nullptr && !v->is_null())
        visible = value_as_bool(*v);
    std::optional<model::BlendMode> blend;
    if (auto text = text_param(params, "blend")) blend = model::parse_blend_mode(*text);

    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // Stored once before the loop, so every target gets a paint with the same image key. `paint`
    // is set whenever there are bytes, as both come from the same branch above.
    if (image_bytes)
        if (auto stored = store_paint_image(command, doc, *paint, *image_bytes); !stored)
            return fail(stored.error());
    for (NodeId id : *targets) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        std::vector<model::Paint>& paints = fills ? node->fills : node->strokes;
        // Frames get grey here too, not the white of adding, because the flag is false. The list
        // now holds at least one paint, which keeps `paints.size() - 1` below from wrapping.
        if (paints.empty()) paints.push_back(default_paint(*node, fills, false));
        const std::uint64_t at = index.value_or(paints.size() - 1);
        // On a bare layer the default paint was just added, so index 0 works there and index 1 is
        // still an error.
        if (at >= paints.size()) return invalid_params(command, fmt::format("no paint at index {}", at));
        model::Paint& target = paints[at];
        // A copy, not a reference: `target` is overwritten next, and the binding check has to
        // compare old with new.
        const model::Paint previous = target;
        if (paint) target = *paint;
        // The colour's alpha moves to the paint's opacity and the solid itself stays at alpha 1.
        // An opaque colour leaves the present opacity: blue on a paint at 0.8 stays at 0.8, while
        // alpha 0.5 sets 0.5.
        if (color) {
            target.kind = model::SolidPaint{model::Color{color->r, color->g, color->b, 1}};
            if (color->a < 1) target.opacity = color->a;
        }
        // Comes after the colour so that an explicit `opacity` beats the colour's alpha.
        if (opacity) target.opacity = *opacity;
        if (visible) target.visible = *visible;
        if (blend) target.blend = *blend;
        // Needs the finished paint, so it follows all the changes above.
        reconcile_paint_bindings(*node, fills, at, previous);
        clear_list_style(*node, fills ? PaintList::fills : PaintList::strokes);
    }
    return ok_result();
}

std::vector<CommandRecord> paint_list_commands() {
    return {
        {"fill.add", "Add fill", "{ids?, paint? (default #D9D9D9 or white for frames)}", fill_add, true},
        {"stroke.add", "Add stroke", "{ids?, paint? (default black)}", stroke_add, true},
        {"fill.remove", "Remove fill", "{ids?, index}", fill_remove, true},
        {"stroke.remove", "Remove stroke", "{ids?, index}", stroke_remove, true},
        {"fill.set", "Set fill", "{ids?, index?, paint | color, opacity?, visible?, blend?}", fill_set, true},
        {"stroke.set", "Set stroke", "{ids?, index?, paint | color, opacity?, visible?, blend?}", stroke_set,
         true},
    };
}

}  // namespace brendosta::engine
