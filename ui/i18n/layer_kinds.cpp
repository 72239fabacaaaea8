/*
 * Maps a node to the English key of its kind and leaves the translation to the caller.
 */
#include "ui/i18n/layer_kinds.h"

#include <array>
#include <variant>

#include "ui/i18n/lookup.h"

namespace brendosta::ui::i18n {

namespace {

// In the order of the node kinds; a boolean group's entry is never used.
constexpr std::array<std::string_view, 16> kKindKeys = {
    tr_key("Page"),      tr_key("Frame"),         tr_key("Group"),    tr_key("Section"),
    tr_key("Rectangle"), tr_key("Ellipse"),       tr_key("Polygon"),  tr_key("Star"),
    tr_key("Line"),      tr_key("Vector"),        tr_key("Text"),     "",
    tr_key("Component"), tr_key("Component set"), tr_key("Instance"), tr_key("Slice")};
constexpr std::array<std::string_view, 4> kOperationKeys = {tr_key("Union"), tr_key("Subtract"),
                                                            tr_key("Intersect"), tr_key("Exclude")};

}  // namespace

// Boolean groups are tested first because their slot in `kKindKeys` is empty; the operation picks
// the text instead.
std::string_view layer_kind_key(const model::Node& node) {
    if (const auto* op = std::get_if<model::BooleanOp>(&node.kind))
        return kOperationKeys[static_cast<std::size_t>(op->op) % kOperationKeys.size()];
    // The variant's index selects the text, so the table must follow the order of its
    // alternatives. The modulo keeps the access inside the array.
    return kKindKeys[node.kind.index() % kKindKeys.size()];
}

}  // namespace brendosta::ui::i18n
