#pragma once
// The paint slots that the selection colour commands report and take back (`PaintTarget`), and the
// groups of equal paints they report (`SelectionColor`), with their value forms. A paint target is the
// one record that refuses unknown keys; and the paint a target names.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json_fwd.h"

#include "engine/layers/paint_targets.h"
#include "json/errors.h"
#include "json/record.h"
#include "json/scalars.h"
#include "model/document.h"
#include "model/paint.h"

namespace brendosta::engine {

using Json = brendosta::json::Json;

// A character range [start, end) of a text layer.
using CharRange = std::pair<std::uint64_t, std::uint64_t>;

struct PaintTarget {
    model::NodeId id = 0;
    bool fills = true;  // false: the stroke list
    std::uint64_t index = 0;
    std::optional<CharRange> range;
    bool operator==(const PaintTarget&) const = default;
};

struct SelectionColor {
    model::Paint paint;
    std::optional<std::string> style;     // paint style id
    std::optional<std::string> variable;  // colour variable id
    std::vector<PaintTarget> targets;     // in the order met, never empty
    bool operator==(const SelectionColor&) const = default;
};

// [start, end] as two unsigned integers ("a tuple of size 2").
struct CharRangeCodec {
    using Value = CharRange;
    static json::CodecResult<CharRange> from_value(const Json& v);
    static json::CodecResult<CharRange> from_buffered(const json::BufferedValue& v);
    static json::CodecResult<CharRange> from_text(json::TextReader& r);
};

// {id, fills, index, range?} or [id, fills, index, range]; any other key: "unknown field".
struct PaintTargetCodec : json::RecordCodec<PaintTargetCodec, PaintTarget> {
    static constexpr json::FieldDesc kFields[] = {
        json::field<&PaintTarget::id, json::U64Codec>("id", json::Presence::Required),
        json::field<&PaintTarget::fills, json::BoolCodec>("fills", json::Presence::Required),
        json::field<&PaintTarget::index, json::UsizeCodec>("index", json::Presence::Required),
        json::field<&PaintTarget::range, json::OptCodec<CharRangeCodec>>("range", json::Presence::Optional),
    };
    static constexpr json::RecordDesc kRecord{"struct PaintTarget", kFields, json::OtherKeys::Refuse};
};

// Every key always written: `range` and `style`, `variable` as null when absent.
Json paint_target_to_value(const PaintTarget& t);
Json selection_color_to_value(const SelectionColor& c);

std::optional<model::Paint> paint_of_target(const model::Document& doc, const PaintTarget& target);

}  // namespace brendosta::engine
