/*
 * Formats shadow effects for CSS and decides which override keys may be pushed between layers.
 * Both shadow kinds use one formatter, so they differ only in the leading "inset".
 */
#include "engine/values/item_steps.h"

#include <fmt/format.h>

#include "engine/values/code_numbers.h"
#include "model/colour.h"

namespace brendosta::engine {
namespace {

std::string shadow_text(const model::Shadow& s) {
    // CSS reads these lengths by position: horizontal offset, vertical offset, blur, spread. Their
    // order must not change.
    return fmt::format("{}px {}px {}px {}px {}", number_text(s.offset.x), number_text(s.offset.y),
                       number_text(s.radius), number_text(s.spread), model::color_to_css(s.color));
}

}  // namespace

std::optional<std::string> css_box_shadow(const model::Effect& effect) {
    if (const auto* d = std::get_if<model::DropShadow>(&effect.kind)) return shadow_text(*d);
    if (const auto* i = std::get_if<model::InnerShadow>(&effect.kind)) return "inset " + shadow_text(*i);
    return std::nullopt;
}

bool keep_pushed_override_key(std::string_view key, model::NodeId from, model::NodeId to) {
    for (std::string_view never : {"size", "slot", "props", "resizing", "position", "component"})
        if (key == never) return false;
    // The two layers matter for this key alone.
    if (key == "name") return from != to;
    return true;
}

}  // namespace brendosta::engine
