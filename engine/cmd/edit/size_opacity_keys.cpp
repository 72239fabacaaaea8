/*
 * Applies size, opacity and visibility edits to layers of the current tab. Resizing computes new
 * dimensions and leaves the change to the registered `transform.resize` handler, one layer at a
 * time. Opacity and hiding instead get a writable document from `document_make_mut` and set the
 * node fields themselves.
 */
#include "engine/cmd/edit/size_opacity_keys.h"

#include <algorithm>
#include <set>

#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/variable_bindings.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Each topmost target is resized on its own, top-left fixed, by the resize command.
CommandResult nudge_size(Session& s, const json::Json& params) {
    constexpr std::string_view command = "transform.nudgeSize";
    const bool big = params.is_object() && bool_param(params, "big").value_or(false);
    const double step = big ? s.prefs.nudge_big : s.prefs.nudge_small;
    // `dw` and `dh` count nudges, not units: with a step of 10, a `dw` of -2 shrinks the width by
    // 20.
    const double dw = number_param_or(params, "dw", 0) * step;
    const double dh = number_param_or(params, "dh", 0) * step;
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Tested after the targets are resolved, so bad ids are still reported when there is nothing
    // to resize.
    if (dw == 0 && dh == 0) return json::Json{{"ok", true}};
    const CommandRecord* resize = find_command(s, "transform.resize");
    if (!resize) return fail(UnknownCommand{"transform.resize"});
    // If a frame and a layer inside it are both targets, only the frame gets a resize call.
    const std::vector<NodeId> layers = topmost_layers(*(*tab)->document, *targets);
    for (NodeId id : layers) {
        // The tab and the layer are looked up anew in each round, because the resize before may
        // have changed the document and the sizes in it.
        auto n = model::node_by_id(*(*current_tab(s))->document, id);
        if (!n) continue;
        json::Json step_params{{"ids", json::Json::array({id})}};
        // Only a side that changes is passed on. It stops at zero: a width of 3 with -10 becomes
        // 0, not -7.
        if (dw != 0) step_params["width"] = std::max(0.0, n->width + dw);
        if (dh != 0) step_params["height"] = std::max(0.0, n->height + dh);
        if (auto r = resize->handler(s, step_params); !r) return fail(r.error());
    }
    return json::Json{{"ok", true}};
}

// "1" to "9" are tens of percent and "0" is 100 %; two digits are that percentage.
std::optional<float> opacity_from_digits(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    if (digits.size() == 1) {
        const int d = digits[0] - '0';
        return d == 0 ? 1.0f : static_cast<float>(d) / 10.0f;
    }
    // "45" gives 0.45, "05" gives 0.05 and "00" gives 0, whereas a lone "0" is full opacity.
    return static_cast<float>((digits[0] - '0') * 10 + (digits[1] - '0')) / 100.0f;
}

CommandResult opacity_keys(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.opacityKeys";
    auto digits = required_text_param(command, params, "digits");
    if (!digits) return fail(digits.error());
    auto value = opacity_from_digits(*digits);
    if (!value) return invalid_params(command, "`digits` must be one or two digits");
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // Must be taken before the loop writes the new opacity, since `unbind_edited_properties` is
    // given these earlier records along with the edited document.
    const std::vector<model::NodeRecord> bound = bound_layer_snapshots(doc, *targets);
    for (NodeId id : *targets) {
        model::Node* w = model::node_mut(doc, id);
        if (!w) return fail(NoSuchNode{id});
        w->opacity = *value;
    }
    unbind_edited_properties(doc, bound);
    return json::Json{{"opacity", static_cast<double>(*value)}};
}

CommandResult hide_others(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Holds the selected layers and all their ancestors, so a selected layer deep in a frame keeps
    // that frame visible. With nothing selected it stays empty and every top-level layer is
    // hidden.
    std::set<NodeId> keep;
    for (NodeId id : t.selection) {
        keep.insert(id);
        for (NodeId a : model::ancestor_ids(*t.document, id))
            keep.insert(a);
    }
    auto page = model::node_by_id(*t.document, t.page);
    if (!page) return fail(NoSuchNode{t.page});
    model::Document& doc = document_make_mut(t.document);
    // Only direct children of the page are hidden; unselected layers inside a kept frame stay as
    // they are.
    for (NodeId child : page->children) {
        if (keep.count(child)) continue;
        model::Node* w = model::node_mut(doc, child);
        if (!w) return fail(NoSuchNode{child});
        w->visible = false;
    }
    return json::Json{{"ok", true}};
}

}  // namespace

std::vector<CommandRecord> size_opacity_key_commands() {
    return {
        {"transform.nudgeSize", "Resize by nudge",
         "{dw, dh, big?, ids?} (grow or shrink the selection by the nudge amount, top-left fixed)",
         nudge_size, true},
        {"object.hideOthers", "Hide other layers", "{}", hide_others, true},
        {"object.opacityKeys", "Opacity from number keys",
         "{digits (\"1\"…\"9\": 10%…90%, \"0\": 100%; two digits: that percentage, \"45\" is 45%), ids?}",
         opacity_keys, true},
    };
}

}  // namespace brendosta::engine
