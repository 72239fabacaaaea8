// Source links of `.fig` instance expansions. An expanded layer's id is "I" + the outermost instance's
// id, then the keys of the nested instances and its own key, joined by ';'. The main-side layer it
// copies is the same path with the outermost instance dropped: a layer of the main component itself,
// or the copy inside one of the main's own instances. Each step drops one segment, so chains of links
// end by themselves; what is checked is that the id names one layer, inside the main component of the
// instance the layer sits in.

#include <algorithm>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "format/import_note_texts.h"
#include "format/rest/rest_layers.h"
#include "model/json/library_codec.h"
#include "model/tree.h"

namespace brendosta::format::rest {

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::optional<std::string> mirrored_rest_id(std::string_view id) {
    if (!id.starts_with("I")) return std::nullopt;
    const std::size_t semi = id.find(';');
    if (semi == std::string_view::npos || semi == 1 || semi + 1 == id.size()) return std::nullopt;
    const std::string_view tail = id.substr(semi + 1);
    if (tail.find(';') == std::string_view::npos) return std::string(tail);
    return "I" + std::string(tail);
}
PELTO_GCC12_END

namespace {

// True when `top` is one of the layer's ancestors (not the layer itself).
bool strictly_within(const model::Document& doc, model::NodeId layer, model::NodeId top) {
    for (model::NodeId a : model::ancestor_ids(doc, layer))
        if (a == top) return true;
    return false;
}

}  // namespace

void link_fig_sources(RestImportState& state) {
    auto links = std::move(state.fig_links);
    state.fig_links.clear();
    std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.layer < b.layer; });
    std::uint64_t unresolved = state.unrecorded_fig_links;
    for (const RestImportState::FigLink& link : links) {
        // Slot content is the instance's own: it copies nothing of the main.
        if (link.slot_content) continue;
        const model::Node* layer = state.doc.nodes.find(link.layer);
        if (!layer) continue;
        // The outermost instance around the layer; inside an instance left as a frame there is nothing
        // to link to, and the frame says so already.
        std::optional<model::NodeId> outermost;
        for (model::NodeId a : model::ancestor_ids(state.doc, link.layer))
            if (const model::Node* n = state.doc.nodes.find(a); n && model::is_kind<model::Instance>(n->kind))
                outermost = a;
        if (!outermost) continue;
        const model::NodeId main =
            std::get<model::Instance>(state.doc.nodes.find(*outermost)->kind).component;
        const std::string_view id = link.rest_id;
        const auto mirrored = mirrored_rest_id(id);
        const std::size_t root_end = id.find(';');
        const model::NodeId* root =
            root_end == std::string_view::npos ? nullptr : state.ids.find(id.substr(1, root_end - 1));
        const model::NodeId* target = mirrored ? state.ids.find(*mirrored) : nullptr;
        const bool ok = !state.repeated_ids.contains(id) && root && *root == *outermost && target &&
                        !state.repeated_ids.contains(*mirrored) && *target != link.layer &&
                        (mirrored->ends_with(";" + link.origin) || *mirrored == link.origin) &&
                        strictly_within(state.doc, *target, main);
        if (!ok) {
            // Below a nested instance swapped to another main, the layer copies that main's layer: the
            // shorter ids name it, inside the main of one of the instances around the layer.
            const model::NodeId* swapped = nullptr;
            std::optional<std::string> shorter = mirrored;
            for (int step = 0; !swapped && shorter && step < 256;
                 ++step, shorter = mirrored_rest_id(*shorter)) {
                const model::NodeId* found = state.ids.find(*shorter);
                if (!found || *found == link.layer || state.repeated_ids.contains(*shorter) ||
                    !(shorter->ends_with(";" + link.origin) || *shorter == link.origin))
                    continue;
                for (model::NodeId a : model::ancestor_ids(state.doc, link.layer))
                    if (const model::Node* n = state.doc.nodes.find(a))
                        if (const auto* inst = std::get_if<model::Instance>(&n->kind);
                            inst && strictly_within(state.doc, *found, inst->component))
                            swapped = found;
            }
            if (!swapped) {
                ++unresolved;
                continue;
            }
            target = swapped;
        }
        model::node_mut(state.doc, link.layer)->source = *target;
    }
    if (unresolved > 0)
        model::json::push_import_note(state.notes,
                                      fmt::format(kNoteUnresolvedSourceLinks, fmt::arg("count", unresolved)));
}

}  // namespace brendosta::format::rest
