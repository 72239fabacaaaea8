#pragma once
// Colours in JSON. Read as the untagged ColorRepr, tried shape by shape on buffered content: an object of
// the channels `r`, `g`, `b` (required) and `a` (1 when absent), an array of numbers, a colour text.
// Numeric channels are unit-clamped (out-of-range values are clamped, never refused); a text keeps what
// parse_colour gives. Written as the object {r, g, b, a}.
//
// The three sources differ only as their formats do: a value tree is taken into buffered content whole
// first, so a tree and its content always agree; text is captured first too, so a key repeated in the
// text (which a tree cannot hold) makes the object shape fail, and errors from text carry the position
// reached, the end of the colour's value.
//
// Also the colour stop, and the blend mode and colour profile names that travel with colours.

#include <string>
#include <string_view>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "model/colour.h"
#include "model/colour_profile.h"
#include "model/json/enums.h"
#include "model/json/frame.h"
#include "model/paint.h"

namespace brendosta::model::json {

// An array of numbers of any other length: the final error, no later shape is tried.
inline constexpr std::string_view kColourArrayLength = "colour arrays have 3 or 4 components";

// A colour text parse_colour refused: "not a colour: {text}", the text as given.
CodecFailure not_a_colour_error(std::string_view text);

CodecResult<Color> color_from_content(const BufferedValue& v);
CodecResult<Color> color_from_value(const Json& v);
CodecResult<Color> color_from_text(TextReader& r);

struct ColorCodec {
    using Value = Color;
    static CodecResult<Color> from_value(const Json& v) { return color_from_value(v); }
    static CodecResult<Color> from_buffered(const BufferedValue& v) { return color_from_content(v); }
    static CodecResult<Color> from_text(TextReader& r) { return color_from_text(r); }
};

// Blend modes and colour profiles: a name, or a one-key object naming it with null (from buffered
// content also {}).
using BlendModeCodec = UnitEnumCodec<BlendMode, kBlendModeTable>;
using ColorProfileCodec = UnitEnumCodec<ColorProfile, kColorProfileTable>;

// {position, color}, both required, or [position, color].
struct ColorStopCodec : RecordCodec<ColorStopCodec, ColorStop> {
    static constexpr FieldDesc kFields[] = {
        field<&ColorStop::position, F32Codec>("position", Presence::Required),
        field<&ColorStop::color, ColorCodec>("color", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct ColorStop", kFields};
};

// Document text: {"r":..,"g":..,"b":..,"a":..}, each channel printed from its 32-bit value. A channel that
// is not finite is written as the reader's clamp would take it (NaN and -inf as 0, +inf as 1): a null
// would make the colour, and with it the whole document, unreadable.
void write_color(JsonWriter& w, const Color& c);
// {"position":..,"color":{..}}; a position that is not finite is written as 0.
void write_color_stop(JsonWriter& w, const ColorStop& s);

// Value trees: channels widened exactly to 64 bits, a channel that is not finite as null. The tree keeps
// its keys in byte order, so a printed colour lists a, b, g, r.
Json color_to_value(const Color& c);
// {"color": {...}, "position": ...}.
Json color_stop_to_value(const ColorStop& s);

// Compact JSON text, keys in declaration order ({"r":1.0,"g":0.5,"b":0.0,"a":1.0}); each channel the
// shortest text of its own 32-bit value as the document writer prints it, null when not finite, and a
// negative zero as 0.0: two colours give equal texts exactly when their channels are equal as 32-bit
// floats, so the text can stand for the colour as a key.
void color_to_json_text(std::string& out, const Color& c);
// {"position":...,"color":{...}}.
void color_stop_to_json_text(std::string& out, const ColorStop& s);

}  // namespace brendosta::model::json
