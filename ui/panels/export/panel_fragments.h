#pragma once
// Small pieces other panels place: the texts of the panels' empty states.

#include <string_view>

namespace brendosta::ui {

std::string_view layers_empty_text(std::string_view filter);
std::string_view versions_empty_text();

}  // namespace brendosta::ui
