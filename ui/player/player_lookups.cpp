/*
 * Answers questions about a layer by climbing its parents to the page that holds it, and turns a
 * transition around for the way back. The device lookup builds on the settings lookup, so a layer
 * that reaches no page has no preset either.
 */
#include "ui/player/player_lookups.h"

#include <variant>

namespace brendosta::ui {

namespace {

// Bounds the climb, so a parent chain that loops ends with no page instead of hanging.
constexpr int kPageWalk = 10'000;

model::Direction opposite(model::Direction d) {
    switch (d) {
        case model::Direction::left:
            return model::Direction::right;
        case model::Direction::right:
            return model::Direction::left;
        case model::Direction::top:
            return model::Direction::bottom;
        case model::Direction::bottom:
            return model::Direction::top;
    }
    return d;
}

}  // namespace

// The climb starts at the layer itself, so a page's own id finds its settings; an unknown id gives
// null. The pointer refers to data held through the document, so don't keep it beyond the
// document.
const model::PrototypeSettings* page_settings_of(const model::Document& doc, model::NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    for (int step = 0; n != nullptr && step <= kPageWalk; ++step) {
        if (const auto* page = std::get_if<model::Page>(&n->kind)) return &*page->prototype;
        n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
    }
    return nullptr;
}

std::optional<model::FramePreset> device_preset_of(const model::Document& doc, model::NodeId layer) {
    const model::PrototypeSettings* s = page_settings_of(doc, layer);
    if (s == nullptr) return std::nullopt;
    return model::oriented_frame_preset(*s);
}

model::Transition reverse_transition(const model::Transition& t) {
    return std::visit(
        [](const auto& k) -> model::Transition {
            using K = std::decay_t<decltype(k)>;
            // Reversing twice restores the original: MoveIn from left becomes MoveOut to right,
            // then MoveIn from left again.
            if constexpr (std::is_same_v<K, model::MoveIn>)
                return model::MoveOut{opposite(k.direction)};
            else if constexpr (std::is_same_v<K, model::MoveOut>)
                return model::MoveIn{opposite(k.direction)};
            else if constexpr (std::is_same_v<K, model::SlideIn>)
                return model::SlideOut{opposite(k.direction)};
            else if constexpr (std::is_same_v<K, model::SlideOut>)
                return model::SlideIn{opposite(k.direction)};
            else if constexpr (std::is_same_v<K, model::Push>)
                return model::Push{opposite(k.direction)};
            else
                return k;
        },
        t);
}

}  // namespace brendosta::ui
