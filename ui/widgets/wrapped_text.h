#pragma once
// Text kept to a few wrapped lines.

#include <cstddef>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// The text wrapped at `width` kept to `max_lines` lines: the lines that fit whole end with a line
// break, and the rest, its line breaks as spaces, goes on the last line, cut with "…" when it is wider.
std::string elide_wrapped_text(ui_support::Ui& ui, std::string_view text, float size, float width,
                               std::size_t max_lines);

}  // namespace brendosta::ui
