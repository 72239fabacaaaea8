/*
 * Puts a text layer on the outline of another layer, changes where it starts and which side it
 * runs on, and takes it off again. Putting it on replaces the outline layer: the text moves to its
 * place and that layer is deleted, so on_path does its checks before the first write and edits the
 * document directly. The other two commands resolve their layers with text_targets and write
 * through edit_target_texts, which leaves layers without a real change alone.
 */
#include "engine/cmd/text/text_path_commands.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/text/text_targets.h"
#include "engine/params/params.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kOnPath = "text.onPath";

// A missing id and one that can't be read both give nullopt, so on_path then falls back to the
// selection.
std::optional<NodeId> id_value(const json::Json& p, std::string_view key) {
    const json::Json* v = param_value(p, key);
    return v ? value_as_node_id(*v) : std::nullopt;
}

bool is_text(const model::Document& doc, NodeId id) {
    return text_data_of(doc, id) != nullptr;
}

// Booleans and non-finite numbers count as not given. Other numbers are clamped to the length of
// the path: 1.5 becomes 1 and -0.2 becomes 0.
std::optional<double> start_value(const json::Json& p) {
    const json::Json* v = param_value(p, "start");
    if (!v) return std::nullopt;
    auto n = value_as_number(*v);
    if (!n || v->is_boolean() || !std::isfinite(*n)) return std::nullopt;
    return std::clamp(*n, 0.0, 1.0);
}

CommandResult on_path(Session& s, const json::Json& p) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    const std::vector<NodeId> candidates = ids_or_selection(s, p);
    std::optional<NodeId> text_id = id_value(p, "text");
    // Without `text`, the first text layer among the candidates is taken; further ones are
    // ignored.
    if (!text_id) {
        for (NodeId id : candidates)
            if (is_text(doc, id)) {
                text_id = id;
                break;
            }
    }
    if (!text_id) return invalid_params(kOnPath, "select a text layer and a path (or pass `text`)");
    std::optional<NodeId> path_id = id_value(p, "path");
    if (!path_id) {
        for (NodeId id : candidates)
            if (id != *text_id && !is_text(doc, id)) {
                path_id = id;
                break;
            }
    }
    if (!path_id) return invalid_params(kOnPath, "select a path or shape too (or pass `path`)");
    model::NodeRecord path_node = model::node_by_id(doc, *path_id);
    if (!path_node) return fail(NoSuchNode{*path_id});
    std::optional<geom::Path> outline = model::node_outline_path(*path_node);
    if (!outline || outline->empty()) return invalid_params(kOnPath, "that layer has no path");
    // The path layer is deleted below, so it can be neither the text itself nor a layer that
    // contains it.
    if (!is_text(doc, *text_id) || model::is_same_or_ancestor(doc, *path_id, *text_id))
        return invalid_params(kOnPath, "`text` must be a text layer outside the path layer");
    if (!path_node->parent) return invalid_params(kOnPath, "pages have no path");
    // Parent, index, outline, transform and size are all read before the first write, because the
    // path layer no longer exists when the text node is set up.
    const NodeId parent = *path_node->parent;
    const std::optional<std::size_t> index = model::index_in_parent(doc, *path_id);
    model::TextPath path = model::text_path_from_path(*outline);
    path.start = start_value(p).value_or(0);
    const json::Json* flip = param_value(p, "flip");
    path.flip = flip && value_as_bool(*flip).value_or(false);
    const geom::Affine transform = path_node->transform;
    const double width = path_node->width;
    const double height = path_node->height;

    model::Document& out = document_make_mut(t.document);
    // The index was read while the path layer was still a child of its parent, so the move has to
    // run before the deletion.
    if (auto r = model::move_node(out, *text_id, parent, index); !r) return fail(Message{r.error().text()});
    if (auto r = model::delete_node(out, *path_id); !r) return fail(Message{r.error().text()});
    model::Node* text_node = model::node_mut(out, *text_id);
    if (!text_node) return fail(NoSuchNode{*text_id});
    // With the parent, transform and size of the removed layer, the text takes over its frame.
    text_node->transform = transform;
    text_node->width = width;
    text_node->height = height;
    std::get<model::Text>(text_node->kind)->path = std::move(path);
    // The selection may still name the deleted path layer, so it is replaced by the text alone.
    set_selection(s, {*text_id});
    return json::Json{{"id", json::json_uint(*text_id)}};
}

// `start` and `flip` are independent: one that is absent or unreadable keeps its present value.
// With neither, the texts stay equal to their copies and nothing is written.
CommandResult path_options(Session& s, const json::Json& p) {
    const std::optional<double> start = start_value(p);
    std::optional<bool> flip;
    if (const json::Json* v = param_value(p, "flip"); v && !v->is_null()) flip = value_as_bool(*v);
    auto targets = text_targets(s, p, true);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    targets->editing = false;
    edit_target_texts(**tab, *targets, true, [&](model::TextData& text, std::uint64_t, std::uint64_t) {
        if (!text.path) return;
        if (start) text.path->start = *start;
        if (flip) text.path->flip = *flip;
    });
    return json::Json{{"ok", true}};
}

CommandResult remove_from_path(Session& s, const json::Json& p) {
    auto targets = text_targets(s, p, true);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    targets->editing = false;
    edit_target_texts(**tab, *targets, true, [](model::TextData& text, std::uint64_t, std::uint64_t) {
        // Only text that has a path is reset, so ordinary text layers among the targets keep their
        // resize mode.
        if (!text.path) return;
        text.path.reset();
        text.auto_resize = model::TextAutoResize::widthAndHeight;
    });
    return json::Json{{"ok", true}};
}

}  // namespace

std::vector<CommandRecord> text_path_commands() {
    return {
        {"text.onPath", "Text on path",
         "{text? (text layer), path? (vector or shape layer; default: the selected text and other layer), "
         "start? "
         "(0..1 along the path), flip?, ids?}  the text follows the path and the path layer is removed → "
         "{id}",
         on_path, true},
        {"text.pathOptions", "Text path options",
         "{start? (0..1 along the path), flip?, ids?}  for text on a path", path_options, true},
        {"text.removeFromPath", "Remove text from path",
         "{ids?}  text on a path back to a line of auto-width text", remove_from_path, true},
    };
}

}  // namespace brendosta::engine
