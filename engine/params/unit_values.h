#pragma once
// Text unit values (line height, letter spacing) and the document's plain enumerations as command
// parameters give them. The accepted forms are those the engine's JSON writers produce, so a value read
// back from a command result is accepted unchanged; errors are the codec's reading errors, which the
// caller wraps in its invalid-parameters error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/value.h"
#include "model/text.h"

namespace brendosta::engine {

// The enumerations read by name, each with its names in declaration order.
enum class PlainEnum : std::uint8_t {
    TextDecoration,
    DecorationStyle,
    TextCase,
    ExportFormat,
    StrokeCap,
    HConstraint,
    VConstraint,
    LayoutMode,
    MainAlign,
    CrossAlign,
    ContentAlign,
    Sizing,
    GridKind,
    GridAlign,
    PatternTile,
    PatternAlign,
    GradientKind,
};
inline constexpr std::size_t kPlainEnumCount = 17;

const json::NameTable& plain_enum_table(PlainEnum e);

// {"unit": name, "value": n} in any key order (other keys skipped), or [name, n]; "auto" takes no number
// (null where one is given).
json::CodecResult<model::LineHeight> line_height_from_value(const json::Json& value);
json::CodecResult<model::LetterSpacing> letter_spacing_from_value(const json::Json& value);

// The debug texts of the units: "Auto", "Pixels(24.0)", "Percent(1.5)"; the number in its shortest
// round-trip form, always with a fraction.
std::string line_height_debug_text(const model::LineHeight& value);
std::string letter_spacing_debug_text(const model::LetterSpacing& value);

// A variant split from its JSON by the caller: the name, and the content when the JSON was a one-key
// object. Exact names only; the content must be absent or null.
json::CodecResult<std::size_t> unit_variant_from_json(PlainEnum e, std::string_view name,
                                                      const json::Json* content);
// The same from buffered content, which also names a variant by its declaration index and accepts a
// one-entry map whose value is absent, unit or an empty map.
json::CodecResult<std::size_t> unit_variant_from_content(PlainEnum e, const json::BufferedValue& value);

}  // namespace brendosta::engine
