/*
 * Three commands that tie layers to shared styles: one sets a style on layers or characters, one
 * removes such a link, and one binds a variable to a field inside a style. A handler reads its
 * parameters, resolves the tab and the targets or the style, and only then takes a writable
 * document with document_make_mut. For text, text_style_targets decides between whole layers,
 * which go to apply_style_to_node, and character ranges, which go to the model's run functions.
 * Binding edits a copy of the style, stores it back and has it reapplied by id.
 */
#include "engine/cmd/style/style_link_commands.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/library_guard.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/style_apply.h"
#include "engine/values/style_lookups.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "model/variables.h"

namespace brendosta::engine {
namespace {

// Upper clamp for positions sent as JSON numbers, far below the limit of std::uint64_t, so the
// cast in char_position_param stays defined.
constexpr double kMaxCharPosition = 1e12;

struct TextTarget {
    NodeId id = 0;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
};

// Missing, null, non-numeric and non-finite values all count as not given. The rest are clamped
// before the cast, since converting a negative double to an unsigned integer is undefined: -3
// gives 0, 4.7 gives 4, 5e12 gives 1e12.
std::optional<std::uint64_t> char_position_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    auto n = value_as_number(*v);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return static_cast<std::uint64_t>(std::trunc(std::clamp(*n, 0.0, kMaxCharPosition)));
}

// The layers (and character ranges) a text style command acts on: a given range on every target, else
// the characters selected in the text being edited when that layer is the whole target, else whole layers.
EngineResult<std::vector<TextTarget>> text_style_targets(std::string_view command, const Session& s,
                                                         const json::Json& params) {
    auto start = char_position_param(params, "start");
    auto end = char_position_param(params, "end");
    // One bound is enough: a lone start of 4 means from 4 to the largest integer, a lone end of 5
    // means from 0 to 5.
    if (start || end) {
        auto ids = target_ids_param(command, s, params);
        if (!ids) return fail(ids.error());
        std::vector<TextTarget> out;
        for (NodeId id : *ids)
            out.push_back(
                {id, std::pair{start.value_or(0), end.value_or(std::numeric_limits<std::uint64_t>::max())}});
        return out;
    }
    auto tab = current_tab(s);
    if (tab && (*tab)->text_edit) {
        const TextEditState& edit = *(*tab)->text_edit;
        // The anchor lies after the caret when text was selected backwards: caret 3 and anchor 7
        // give 3 to 7.
        const std::size_t lo = std::min(edit.caret, edit.anchor), hi = std::max(edit.caret, edit.anchor);
        auto named = ids_or_selection(s, params);
        // A bare caret (lo == hi) selects no characters, and a target other than the edited layer
        // makes the text selection irrelevant; both cases fall through to whole layers.
        if (lo < hi && named.size() == 1 && named.front() == edit.node)
            return std::vector<TextTarget>{{edit.node, std::pair<std::uint64_t, std::uint64_t>{lo, hi}}};
    }
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    std::vector<TextTarget> out;
    for (NodeId id : *ids)
        out.push_back({id, std::nullopt});
    return out;
}

// False for an unknown id as well as for another kind of layer, so a caller that must tell these
// apart looks for the node first.
bool is_text_layer(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && std::holds_alternative<model::Text>(n->kind);
}

CommandResult style_apply(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.apply";
    auto ref = required_text_param(command, params, "style");
    if (!ref) return fail(ref.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto at = style_index(*(*tab)->document, *ref);
    if (!at) return invalid_params(command, fmt::format("no style `{}`", *ref));
    // A copy, because it is still read after document_make_mut and while the layers are being
    // changed.
    const model::Style style = (*tab)->document->styles.nth(*at);
    if (!std::holds_alternative<model::StyleText>(style.kind)) {
        auto ids = target_ids_param(command, s, params);
        if (!ids) return fail(ids.error());
        // `target` counts for paint styles alone, and anything but "stroke" means the fill; an
        // effect style sent with "stroke" still links as effectStyle.
        std::string_view word = "fillStyle";
        if (std::holds_alternative<model::StyleEffect>(style.kind))
            word = "effectStyle";
        else if (std::holds_alternative<model::StyleGrid>(style.kind))
            word = "gridStyle";
        else if (text_param(params, "target") == "stroke")
            word = "strokeStyle";
        model::Document& doc = document_make_mut((*tab)->document);
        for (NodeId id : *ids)
            if (auto applied = apply_style_to_node(doc, id, word, style.id); !applied)
                return fail(applied.error());
        return ok_result();
    }
    auto targets = text_style_targets(command, s, params);
    if (!targets) return fail(targets.error());
    // Other layers are dropped quietly so that a mixed selection works: of a rectangle and two
    // texts, the two texts get the style. The std::get<model::Text> in the loop below relies on
    // this filter.
    std::erase_if(*targets, [&](const TextTarget& t) { return !is_text_layer(*(*tab)->document, t.id); });
    if (targets->empty()) return invalid_params(command, "a text style goes on text layers");
    model::Document& doc = document_make_mut((*tab)->document);
    for (const TextTarget& t : *targets) {
        if (!t.range) {
            if (auto applied = apply_style_to_node(doc, t.id, "textStyle", style.id); !applied)
                return fail(applied.error());
            continue;
        }
        // The value the style stands for in this layer's modes, so that the link check after the
        // command finds the characters matching it.
        model::StyleKind value = style_value_for_layer(doc, style, t.id);
        // Falls back to the style's own value if the resolved one is not text; other kinds of
        // style have already returned above, so that second std::get holds. The reference points
        // into `value` or `style`, and both outlive its use.
        const model::TextStyle& source = std::holds_alternative<model::StyleText>(value)
                                             ? std::get<model::StyleText>(value).style
                                             : std::get<model::StyleText>(style.kind).style;
        model::Node* node = model::node_mut(doc, t.id);
        if (node == nullptr) return fail(NoSuchNode{t.id});
        auto& text = std::get<model::Text>(node->kind);
        model::apply_text_style_range(*text, t.range->first, t.range->second, source, style.id);
    }
    return ok_result();
}

CommandResult style_detach(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.detach";
    auto which = required_text_param(command, params, "which");
    if (!which) return fail(which.error());
    // Detaching with nothing named or selected succeeds without a change, while a named target
    // that cannot be resolved is reported. Both this flag and an Unavailable error are needed for
    // the quiet success.
    const bool nothing_named = ids_or_selection(s, params).empty();
    if (*which == "text") {
        auto targets = text_style_targets(command, s, params);
        if (!targets && nothing_named && targets.error().is<Unavailable>()) return ok_result();
        if (!targets) return fail(targets.error());
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        model::Document& doc = document_make_mut((*tab)->document);
        for (const TextTarget& t : *targets) {
            if (!t.range) {
                if (auto done = apply_style_to_node(doc, t.id, "textStyle", std::nullopt); !done)
                    return fail(done.error());
                continue;
            }
            // The missing node is tested first because is_text_layer is false for it too, and the
            // next line would then skip it without an error. Layers of other kinds are skipped.
            if (!model::contains_node(doc, t.id)) return fail(NoSuchNode{t.id});
            if (!is_text_layer(doc, t.id)) continue;
            auto& text = std::get<model::Text>(model::node_mut(doc, t.id)->kind);
            model::detach_text_style_range(*text, t.range->first, t.range->second);
        }
        return ok_result();
    }
    auto ids = target_ids_param(command, s, params);
    if (!ids && nothing_named && ids.error().is<Unavailable>()) return ok_result();
    if (!ids) return fail(ids.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    if (!model::contains_node(doc, ids->front())) return fail(NoSuchNode{ids->front()});
    // "text" has returned by now, and this check lets the last arm of the conditional in the loop
    // stand for "grid" alone.
    if (*which != "fill" && *which != "stroke" && *which != "effect" && *which != "grid")
        return invalid_params(command, "which: fill|stroke|effect|grid|text");
    for (NodeId id : *ids) {
        auto seen = model::node_by_id(doc, id);
        if (!seen) return fail(NoSuchNode{id});
        // `field` refers into this copy of the links. A layer without the link is not written at
        // all; otherwise only the reference is cleared here, and the layer's paints, effects or
        // grids are left alone.
        model::StyleRefs refs = *seen->styles;
        std::optional<std::string>& field = *which == "fill"     ? refs.fill
                                            : *which == "stroke" ? refs.stroke
                                            : *which == "effect" ? refs.effect
                                                                 : refs.grid;
        if (!field) continue;
        field.reset();
        model::node_mut(doc, id)->styles = std::move(refs);
    }
    return ok_result();
}

// Everything is checked against the unchanged document and edited on a copy, so a refused request
// leaves the style as it was.
CommandResult style_bind(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.bind";
    auto ref = required_text_param(command, params, "style");
    if (!ref) return fail(ref.error());
    auto field = required_text_param(command, params, "field");
    if (!field) return fail(field.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& seen = *(*tab)->document;
    auto at = style_index(seen, *ref);
    if (!at) return invalid_params(command, "no such style");
    const model::Style& style = seen.styles.nth(*at);
    if (is_library_style(seen, style.id)) return unavailable(command, std::string(kLibraryEditRefusal));
    const model::Variable* variable = nullptr;
    // No `variable` means unbind. One that is given but not found is an error, so a misspelt name
    // cannot remove a binding.
    if (auto var_ref = text_param(params, "variable")) {
        variable = model::variable_by_id_or_name(seen.variables, *var_ref);
        if (variable == nullptr) return invalid_params(command, "no such variable");
    }
    auto type = style_field_type(style.kind, *field);
    if (!type) return invalid_params(command, fmt::format("the style has no field `{}` to bind", *field));
    // `bound` is keyed by this form, so the erase, find and insert below agree on the entry.
    const std::string path = canonical_field_key(*field);
    const bool paint = std::holds_alternative<model::StylePaint>(style.kind);
    model::Style copy = style;
    if (variable == nullptr) {
        // The paints are adjusted only if a binding was really removed; unbinding a free field
        // leaves them as they are.
        if (copy.bound.erase(path) > 0 && paint)
            adjust_bound_solid_paint(std::get<model::StylePaint>(copy.kind).paints, path, false);
    } else {
        // The types must be equal, with no conversion: `fontFamily` takes a string variable, so a
        // number one is refused.
        if (variable->resolved_type != *type)
            return invalid_params(
                command,
                fmt::format("`{}` takes a {} variable, not a {} one", *field,
                            model::kVariableTypeNames[static_cast<std::size_t>(*type)],
                            model::kVariableTypeNames[static_cast<std::size_t>(variable->resolved_type)]));
        // Binding the variable the field already has does not adjust the paints again; a first
        // binding or a different variable does.
        auto it = copy.bound.find(path);
        if ((it == copy.bound.end() || it->second != variable->id) && paint)
            adjust_bound_solid_paint(std::get<model::StylePaint>(copy.kind).paints, path, true);
        copy.bound.insert_or_assign(path, variable->id);
    }
    // Saved before `copy` is moved from, since reapply_style needs it afterwards.
    const std::string id = copy.id;
    model::Document& doc = document_make_mut((*tab)->document);
    *doc.styles.mutate_nth(*at) = std::move(copy);
    // These run after the style is stored: reapply_style gets only the id, so the new value must
    // already be in the document.
    document_resource_scan(doc);
    reapply_style(doc, id);
    return ok_result();
}

}  // namespace

// Each name is repeated as the `command` constant in its handler, which goes into the error
// messages, so change the two together.
std::vector<CommandRecord> style_link_commands() {
    return {
        {"style.apply", "Apply style",
         "{ids?, style (id or name), target? (fill|stroke; paint styles), start?, end? (text styles: these "
         "chars; while editing text, the selected chars)}",
         style_apply, true},
        {"style.detach", "Detach style",
         "{ids?, which: fill|stroke|effect|grid|text, start?, end? (text: these chars; while editing text, "
         "the selected chars)}",
         style_detach, true},
        {"style.bind", "Bind variable in style",
         "{style, field, variable? (id or name; none: unbind)}  bind a variable to a field of the style's "
         "value: a paint style's `fills/<i>/color` (or `fill`: its first paint) and "
         "`fills/<i>/stops/<j>/color`, an effect style's "
         "`effects/<i>/<color|radius|spread|offsetX|offsetY|startRadius>`, a grid style's "
         "`layoutGrids/<i>/<size|count|gutter|offset>`, a text style's `fontSize|lineHeight|letterSpacing` "
         "(numbers, px) and `fontFamily|fontStyle` (strings). Every layer using the style shows the field "
         "resolved in its own modes; the style keeps it resolved in the default modes",
         style_bind, true},
    };
}

}  // namespace brendosta::engine
