/*
 * Reads character ranges from three forms of JSON input, writes paint targets and selection
 * colours as values, and finds the paint that a target names. The readers share one rule, exactly
 * two unsigned integers, though they word a surplus differently. The lookup tests layer, range and
 * index in turn and returns a copy of the paint, or none as soon as one of them does not fit.
 */
#include "engine/layers/paint_targets.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "json/json_type.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "json/buffered.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/paint_codec.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {

namespace {

using json::CodecFailure;
using json::CodecResult;

constexpr std::string_view kPair = "a tuple of size 2";

// Elements are read before the length is judged, as for number pairs.
template <class Seq, class Read>
CodecResult<CharRange> pair_of(const Seq& seq, Read&& read, std::string_view surplus) {
    std::array<std::uint64_t, 2> out{};
    // Stops at two, so [1, 2, "x"] is refused for its length and not for the type of its third
    // element.
    for (std::size_t i = 0; i < seq.size() && i < 2; ++i) {
        auto x = read(seq[i]);
        if (!x) return CodecFailure(std::move(x.error()));
        out[i] = *x;
    }
    if (seq.size() < 2) return json::de_invalid_length(seq.size(), kPair);
    if (seq.size() > 2) return json::de_invalid_length(seq.size(), surplus);
    return CharRange{out[0], out[1]};
}

}  // namespace

CodecResult<CharRange> CharRangeCodec::from_value(const Json& v) {
    if (!v.is_array()) return json::de_invalid_type(json::describe_json(v), kPair);
    return pair_of(v, json::UsizeCodec::from_value, "fewer elements in array");
}
CodecResult<CharRange> CharRangeCodec::from_buffered(const json::BufferedValue& v) {
    const auto* seq = v.seq();
    if (!seq) return json::refuse_buffered(v, kPair);
    return pair_of(*seq, json::UsizeCodec::from_buffered, json::elements_in(2, "sequence"));
}
CodecResult<CharRange> CharRangeCodec::from_text(json::TextReader& r) {
    if (r.peek() != json::TextReader::Next::Array) return r.refuse(kPair);
    if (auto b = r.begin_array(); !b) return CodecFailure(std::move(b.error()));
    // Set up only after begin_array has succeeded, so a failed opening is not matched by a leave.
    json::LeaveOnExit leave{r};
    std::array<std::uint64_t, 2> out{};
    bool first = true;
    std::size_t n = 0;
    for (; n < 2; ++n) {
        auto more = r.next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        // Here n is the number of elements already read: [7] reports length 1.
        if (!*more) return r.place(json::de_invalid_length(n, kPair).value());
        auto x = json::UsizeCodec::from_text(r);
        if (!x) return r.place(std::move(x.error()));
        out[n] = *x;
    }
    // The loop does not ask for a third element, so a longer array is refused at this point.
    if (auto end = r.end_fixed_array(); !end) return CodecFailure(std::move(end.error()));
    return CharRange{out[0], out[1]};
}

Json paint_target_to_value(const PaintTarget& t) {
    Json out = Json::object();
    out["id"] = json::json_uint(t.id);
    out["fills"] = t.fills;
    out["index"] = json::json_uint(t.index);
    if (t.range) {
        out["range"] = Json::array({json::json_uint(t.range->first), json::json_uint(t.range->second)});
    } else {
        out["range"] = nullptr;
    }
    return out;
}

Json selection_color_to_value(const SelectionColor& c) {
    Json out = Json::object();
    out["paint"] = model::json::paint_to_value(c.paint);
    out["style"] = c.style ? Json(*c.style) : Json(nullptr);
    out["variable"] = c.variable ? Json(*c.variable) : Json(nullptr);
    Json targets = Json::array();
    for (const auto& t : c.targets)
        targets.push_back(paint_target_to_value(t));
    out["targets"] = std::move(targets);
    return out;
}

std::optional<model::Paint> paint_of_target(const model::Document& doc, const PaintTarget& target) {
    const model::Node* n = doc.nodes.find(target.id);
    if (!n) return std::nullopt;
    // Starts at the layer's own list; a text range may redirect the pointer to a style's fills
    // below.
    const std::vector<model::Paint>* list = target.fills ? &n->fills : &n->strokes;
    if (target.range) {
        const auto* text = std::get_if<model::Text>(&n->kind);
        // Ranges apply to the fills of text layers only; a range on strokes or on another kind of
        // layer names nothing.
        if (!text || !target.fills) return std::nullopt;
        const auto [start, end] = *target.range;
        const model::TextData& data = **text;
        // The range is half-open, so an end equal to the character count is still valid.
        if (end < start || end > model::text_char_count(data)) return std::nullopt;
        // The one empty range accepted is [0, 0], which is also the only range an empty text can
        // have.
        if (start == end && start != 0) return std::nullopt;
        const model::TextStyle* style = &data.style;
        for (const model::StyleRun& run : data.runs) {
            // Only the start picks the run. With runs [0, 5) and [5, 9), a start of 5 fails the
            // first test and takes the second run; a start outside the runs keeps the base style.
            if (run.start <= start && start < run.end) {
                style = &run.style;
                break;
            }
        }
        // A style without fills of its own leaves the layer's fills in force.
        if (style->fills) list = &*style->fills;
    }
    // Compared at full 64-bit width before the cast, so a huge index cannot wrap into range.
    if (target.index >= list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(target.index)];
}

}  // namespace brendosta::engine
