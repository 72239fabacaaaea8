/*
 * Gathers the paints of chosen layers into colour groups and edits paints through targets. A
 * target names a layer, its fills or strokes, an index in that list and, for text, an optional
 * character range. target_paint_list turns a target into the paints it refers to now, and
 * parse_paint_targets uses it to refuse a request with an outdated target before anything is
 * edited. Painting, applying a style and selecting by colour all start from those checked targets,
 * and both editing commands write text ranges through set_range_fills.
 */
#include "engine/cmd/style/selection_color_commands.h"

#include <set>
#include <utility>

#include <fmt/format.h>

#include "engine/cmd/style/selection_colors.h"
#include "engine/dispatcher.h"
#include "engine/params/paint_params.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_bindings.h"
#include "engine/tabs/selection_steps.h"
#include "engine/values/style_lookups.h"
#include "model/style_runs.h"
#include "model/text.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Text whose spans have no fills of their own is reported once, without a range, so that later
// edits go to the layer's fill list. As soon as one span has its own fills, each span is reported
// with its range, and spans without any show the layer's fills.
void add_layer_paints(const model::Node& layer, SelectionColorGroups& acc) {
    if (const auto* text = std::get_if<model::Text>(&layer.kind)) {
        const auto spans = model::text_style_spans(**text);
        const bool own_fills = std::any_of(
            spans.begin(), spans.end(), [](const model::TextSpan& s) { return s.style->fills.has_value(); });
        if (!own_fills) {
            group_selection_paints(layer, acc, layer.fills, true);
        } else {
            for (const model::TextSpan& span : spans)
                group_selection_paints(layer, acc, span.style->fills ? *span.style->fills : layer.fills, true,
                                       CharRange{span.start, span.end});
        }
    } else {
        group_selection_paints(layer, acc, layer.fills, true);
    }
    group_selection_paints(layer, acc, layer.strokes, false);
}

}  // namespace

std::vector<SelectionColor> selection_colors(const model::Document& doc, std::span<const NodeId> ids) {
    SelectionColorGroups acc;
    std::set<NodeId> visited;
    // Filled in reverse because the stack hands out its last entry first; the first id given is
    // then visited first. Children are pushed in reverse for the same reason.
    std::vector<NodeId> stack(ids.rbegin(), ids.rend());
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        // A layer selected together with one of its ancestors is reached twice but must be counted
        // once.
        if (!visited.insert(id).second) continue;
        auto layer = model::node_by_id(doc, id);
        // A mask is left out together with everything below it, as its children are never pushed.
        if (!layer || layer->is_mask) continue;
        add_layer_paints(*layer, acc);
        // The layer's own paints were added above; those of its operands are left out.
        if (model::is_kind<model::BooleanOp>(layer->kind)) continue;
        for (auto it = layer->children.rbegin(); it != layer->children.rend(); ++it)
            if (!visited.contains(*it)) stack.push_back(*it);
    }
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return.
    return std::move(acc.groups);
}

// Returns a copy of the paints, so callers can change it and must write it back. It is empty when
// the layer is gone, when a range is given for strokes or for a layer that isn't text, or when the
// range doesn't fit the text.
std::optional<std::vector<model::Paint>> target_paint_list(const PaintTarget& target,
                                                           const model::Document& doc) {
    auto layer = model::node_by_id(doc, target.id);
    if (!layer) return std::nullopt;
    if (!target.range) return target.fills ? layer->fills : layer->strokes;
    const auto* text = std::get_if<model::Text>(&layer->kind);
    if (text == nullptr || !target.fills) return std::nullopt;
    const auto [start, end] = *target.range;
    const std::uint64_t count = model::text_char_count(**text);
    // In a text of 10 characters, 3 to 7 is accepted, while 3 to 3 and 8 to 11 are refused. An
    // empty range passes only at 0, which lets an empty text still be addressed.
    if (start > end || end > count || (start == end && start != 0)) return std::nullopt;
    // The style at the first character stands for the whole range.
    const model::TextStyle& style = model::style_at(**text, start);
    return style.fills ? *style.fills : layer->fills;
}

namespace {

EngineResult<std::vector<PaintTarget>> parse_paint_targets(const Session& s, const json::Json& params,
                                                           std::string_view command) {
    const json::Json* given = param_value(params, "targets");
    if (given == nullptr || given->is_null()) return invalid_params(command, "`targets` is required");
    auto targets = paint_targets_from_value(*given);
    if (!targets) return invalid_params(command, fmt::format("`targets`: {}", targets.error().to_string()));
    if (targets->empty()) return invalid_params(command, "`targets` must not be empty");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The whole set is checked before a caller edits anything, so one outdated target refuses the
    // request instead of leaving it half done.
    for (const PaintTarget& t : *targets) {
        auto list = target_paint_list(t, *(*tab)->document);
        if (!list || t.index >= list->size())
            return invalid_params(command, "a selection color target no longer exists");
    }
    return std::move(*targets);
}

CommandResult selection_colors_command(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json colors = json::Json::array();
    for (const SelectionColor& c : selection_colors(*(*tab)->document, ids))
        colors.push_back(selection_color_to_value(c));
    return json::Json{{"colors", std::move(colors)}};
}

// The characters of the range take the paints as their fills; the whole text when the range covers it.
void set_range_fills(model::TextData& text, CharRange range, const std::vector<model::Paint>& paints) {
    const std::uint64_t count = model::text_char_count(text);
    // An empty text has no characters to split into runs, so it takes the paints in its base style
    // below.
    if (count > 0 && (range.first > 0 || range.second < count)) {
        const std::uint64_t end = std::min(range.second, count);
        // Every uniform stretch split at the range ends; the pieces inside take the paints.
        std::vector<model::StyleRun> runs;
        for (const model::TextSpan& span : model::text_style_spans(text)) {
            const std::uint64_t a = span.start, b = span.end;
            auto add = [&](std::uint64_t x, std::uint64_t y, bool inside) {
                // Pieces that fall outside the span come out empty or reversed and are dropped
                // here.
                if (x >= y) return;
                // The run starts as a copy of the span's style, so changing the fills keeps its
                // font and other settings.
                model::StyleRun run{x, y, *span.style};
                if (inside) run.style.fills = paints;
                runs.push_back(std::move(run));
            };
            // A span from 0 to 10 with a range from 3 to 7 gives 0 to 3, 3 to 7 and 7 to 10, and
            // only the middle piece takes the paints.
            add(a, std::min(b, range.first), false);
            add(std::max(a, range.first), std::min(b, end), true);
            add(std::max(a, end), b, false);
        }
        text.runs = std::move(runs);
        model::normalize_style_runs(text);
        return;
    }
    // Runs can carry fills that override the base style, so both have to be set for the whole text
    // to change.
    text.style.fills = paints;
    for (model::StyleRun& run : text.runs)
        run.style.fills = paints;
}

CommandResult set_paint(Session& s, const json::Json& params) {
    constexpr std::string_view command = "selection.setPaint";
    auto targets = parse_paint_targets(s, params, command);
    if (!targets) return fail(targets.error());
    const json::Json* given = param_value(params, "paint");
    std::optional<model::Paint> paint = given != nullptr ? paint_value(*given) : std::nullopt;
    if (!paint) return invalid_params(command, "`paint` must be a paint");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    for (const PaintTarget& t : *targets) {
        // Read again for each target, because an earlier one may have changed another paint in the
        // same list; an older copy would undo that change when written back.
        auto list = target_paint_list(t, *(*tab)->document);
        if (!list) return invalid_params(command, "invalid target");
        if (t.index >= list->size()) return invalid_params(command, "invalid paint index");
        if ((*list)[t.index] == *paint) continue;
        // Written only when a paint changes, so that painting what is there leaves the document shared.
        model::Document& doc = document_make_mut((*tab)->document);
        // The old paint is kept, because the binding update at the end of the loop needs to know
        // what was replaced.
        const model::Paint replaced = std::exchange((*list)[t.index], *paint);
        model::Node* node = model::node_mut(doc, t.id);
        if (node == nullptr) return fail(NoSuchNode{t.id});
        if (t.range) {
            // The whole list read at the start of the range, with one paint exchanged, becomes the
            // fills of the entire range.
            if (auto* text = std::get_if<model::Text>(&node->kind)) set_range_fills(**text, *t.range, *list);
            continue;
        }
        if (t.fills) {
            node->fills = std::move(*list);
            // The list no longer has to match the linked style, so the link is dropped. The stroke
            // branch does the same.
            node->styles->fill.reset();
        } else {
            node->strokes = std::move(*list);
            node->styles->stroke.reset();
        }
        sync_paint_slot_bindings(doc, t.id, t.fills, t.index, replaced);
    }
    return ok_result();
}

CommandResult apply_color_style(Session& s, const json::Json& params) {
    constexpr std::string_view command = "selection.applyColorStyle";
    auto targets = parse_paint_targets(s, params, command);
    if (!targets) return fail(targets.error());
    auto ref = required_text_param(command, params, "style");
    if (!ref) return fail(ref.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto at = style_index(*(*tab)->document, *ref);
    if (!at) return invalid_params(command, "no such color style");
    // Held by value so that it does not depend on the document's style list while the layers are
    // edited.
    const model::Style style = (*tab)->document->styles.nth(*at);
    if (!std::holds_alternative<model::StylePaint>(style.kind))
        return invalid_params(command, "a color style is required");
    model::Document& doc = document_make_mut((*tab)->document);
    for (const PaintTarget& t : *targets) {
        // Without a range the style is applied to the layer's whole fill or stroke list, and the
        // target's index plays no part. A text range instead gets the style's paints copied into
        // its runs.
        if (!t.range) {
            if (auto done = apply_style_to_node(doc, t.id, t.fills ? "fillStyle" : "strokeStyle", style.id);
                !done)
                return fail(done.error());
            continue;
        }
        // Asked for with the layer's id, so the paints are worked out for the layer that receives
        // them.
        model::StyleKind value = style_value_for_layer(doc, style, t.id);
        const auto* paints = std::get_if<model::StylePaint>(&value);
        if (paints == nullptr) continue;
        model::Node* node = model::node_mut(doc, t.id);
        if (node == nullptr) return fail(NoSuchNode{t.id});
        if (auto* text = std::get_if<model::Text>(&node->kind))
            set_range_fills(**text, *t.range, paints->paints);
    }
    return ok_result();
}

CommandResult select_color(Session& s, const json::Json& params) {
    constexpr std::string_view command = "selection.selectColor";
    auto targets = parse_paint_targets(s, params, command);
    if (!targets) return fail(targets.error());
    // One layer can own several of the targets; the set keeps its id once and puts the ids in
    // ascending order, which need not be the document's order.
    std::set<NodeId> distinct;
    for (const PaintTarget& t : *targets)
        distinct.insert(t.id);
    std::vector<NodeId> ids(distinct.begin(), distinct.end());
    if (auto done = select_layers(s, ids); !done) return fail(done.error());
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(json::json_uint(id));
    return json::Json{{"ids", std::move(out)}};
}

}  // namespace

// The last flag is true for the two handlers that edit the document and false for the one that
// reads colours and the one that changes the selection.
std::vector<CommandRecord> selection_color_commands() {
    return {
        {"selection.colors", "Selection colors",
         "{ids?} → {colors: [{paint, targets}]}; includes descendants and text ranges",
         selection_colors_command, false},
        {"selection.setPaint", "Change selection color",
         "{targets: [{id, fills, index, range: [start,end] | null}], paint}", set_paint, true},
        {"selection.applyColorStyle", "Apply selection color style",
         "{targets, style}; applies the color style to matching fill/stroke lists (text ranges keep "
         "typography)",
         apply_color_style, true},
        {"selection.selectColor", "Select layers with color",
         "{targets} → {ids}; selects the layers owning these paint slots", select_color, false},
    };
}

}  // namespace brendosta::engine
