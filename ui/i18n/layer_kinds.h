#pragma once
// The interface text of a layer's kind, as a catalogue key: what a row, a description or a spoken name
// says when a layer has no name of its own.

#include <string_view>

#include "model/node.h"

namespace brendosta::ui::i18n {

// "Frame", "Text", …; a boolean group is named for its operation ("Union").
std::string_view layer_kind_key(const model::Node& node);

}  // namespace brendosta::ui::i18n
