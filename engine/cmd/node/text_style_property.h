#pragma once
// The character-style keys of the property language, applied to a range of a text layer's characters:
// font family, style, size and weight, line height, letter spacing, the decoration and its look, case,
// text fills, links and variable-font axes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/text.h"

namespace brendosta::engine {

// The keys apply_text_style_property changes.
bool is_text_style_key(std::string_view key);

// Reads the value first (nothing changes on an error), then edits the styles of characters start..end.
// A key that is not a character-style key changes nothing.
EngineResult<void> apply_text_style_property(std::string_view command, model::TextData& text,
                                             std::uint64_t start, std::uint64_t end, std::string_view key,
                                             const json::Json& value);

// The whole text (base style and every run) when start is 0 and end reaches the end, or when the text is
// empty; else only characters start..min(end, count), the runs rebuilt around them.
void edit_text_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end,
                           const std::function<void(model::TextStyle&)>& edit);

// "auto" (any case), "150%" (percent), {"unit", "value"}, or a number of pixels ("24px" too).
std::optional<model::LineHeight> line_height_value(const json::Json& v);
// As a line height without "auto".
std::optional<model::LetterSpacing> letter_spacing_value(const json::Json& v);

}  // namespace brendosta::engine
