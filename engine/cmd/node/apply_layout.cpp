// A container's auto layout: the mode, gaps, padding, alignment, wrapping, stroke handling, stacking
// order and grid tracks.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"
#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/params/command_errors.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"

namespace brendosta::engine {

namespace {

// Lowers A to Z only and, if asked, strips spaces, tabs and line ends from both ends. The `b < e`
// and `e > b` tests stop the two ends from crossing, so all-blank text gives an empty string.
std::string ascii_lower_trimmed(std::string_view text, bool trim) {
    std::size_t b = 0;
    std::size_t e = text.size();
    if (trim) {
        while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\n' || text[b] == '\r'))
            ++b;
        while (e > b &&
               (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == '\r'))
            --e;
    }
    std::string out(text.substr(b, e - b));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Reads one grid track from a number, a string or an object; nullopt means the value is refused.
// Examples: 120 gives a fixed track of 120, -5 a fixed track of 0, "2fr" a fill track of weight 2,
// and {type: "fixed", size: 80} a fixed track of 80. Fixed sizes are held to 0 to 1,000,000 and
// fill weights to 0 to 10,000.
std::optional<model::GridTrack> grid_track_property_value(const json::Json& v) {
    if (v.is_number()) {
        const double x = v.get<double>();
        // Has to come before the clamp, which would let a NaN through unchanged and would turn an
        // infinity into an ordinary limit value.
        if (!std::isfinite(x)) return std::nullopt;
        return model::GridTrack{model::Sizing::fixed, std::clamp(x, 0.0, 1'000'000.0)};
    }
    if (v.is_string()) {
        const std::string text = ascii_lower_trimmed(v.get_ref<const std::string&>(), true);
        if (text == "auto" || text == "hug") return model::GridTrack{model::Sizing::hug, 0};
        if (text == "fill") return model::GridTrack{model::Sizing::fill, 1};
        if (text.size() >= 2 && text.ends_with("fr")) {
            // Trimmed a second time because cutting off the unit can leave a space behind: "2 fr"
            // becomes "2 " and then "2".
            auto n =
                base::parse_f64(ascii_lower_trimmed(std::string_view(text).substr(0, text.size() - 2), true));
            if (!n || !std::isfinite(*n)) return std::nullopt;
            return model::GridTrack{model::Sizing::fill, std::clamp(*n, 0.0, 10'000.0)};
        }
        // Text without a known word or `fr` is read from the original value, not from the lowered
        // and trimmed copy.
        auto n = number_value(v);
        if (!n) return std::nullopt;
        return model::GridTrack{model::Sizing::fixed, std::clamp(*n, 0.0, 1'000'000.0)};
    }
    if (v.is_object()) {
        // `sizing` wins over `type`, and `value` over `size`; the second name is looked up only
        // when the first is absent. An object with neither `sizing` nor `type` is refused.
        auto sizing_it = v.find("sizing");
        if (sizing_it == v.end()) sizing_it = v.find("type");
        if (sizing_it == v.end()) return std::nullopt;
        auto sizing = sizing_from_text(*sizing_it);
        if (!sizing) return std::nullopt;
        auto value_it = v.find("value");
        if (value_it == v.end()) value_it = v.find("size");
        std::optional<double> value;
        if (value_it != v.end()) value = number_value(*value_it);
        // Only a fixed track needs a number. A fill track without one gets weight 1, the same as
        // "fill" given as text, and a hug track ignores whatever number came with it.
        switch (*sizing) {
            case model::Sizing::fixed:
                if (!value) return std::nullopt;
                return model::GridTrack{model::Sizing::fixed, std::clamp(*value, 0.0, 1'000'000.0)};
            case model::Sizing::fill:
                return model::GridTrack{model::Sizing::fill, value ? std::clamp(*value, 0.0, 10'000.0) : 1.0};
            case model::Sizing::hug:
                return model::GridTrack{model::Sizing::hug, 0};
        }
    }
    // Reached for null, booleans and arrays.
    return std::nullopt;
}

namespace {

// Names the key as the caller spelled it, so `itemSpacing` is reported as such although it shares
// a handler with `gap`.
tl::unexpected<EngineError> must_be_number(const KeyCall& call) {
    return refuse(call, fmt::format("`{}` must be a number", call.key));
}

// The value is read first; then the layer and its layout, created when missing.
template <class Edit>
EngineResult<void> edit_layout(const KeyCall& call, Edit&& edit) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // Callers validate their value before coming here, so a refused value never causes a layout to
    // be created on a layer that had none. `edit` returns nothing, so anything that can fail
    // belongs before this call.
    auto layout = auto_layout_for_key(call.command, call.key, **n);
    if (!layout) return fail(layout.error());
    edit(**layout);
    return {};
}

EngineResult<void> apply_gap(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    // Stored as given: unlike padding, a negative gap is kept.
    return edit_layout(call, [&](model::AutoLayout& l) { l.gap = *v; });
}

EngineResult<void> apply_cross_gap(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    return edit_layout(call, [&](model::AutoLayout& l) { l.cross_gap = *v; });
}

// The four sides are indexed top 0, right 1, bottom 2, left 3, an order the other padding handlers
// rely on as well. Negative sides become 0, so [8,-4,8,16] is stored as 8, 0, 8, 16.
EngineResult<void> apply_padding(const KeyCall& call) {
    auto sides = four_sides_value(call.value);
    if (!sides) return refuse(call, "padding: n or [t,r,b,l]");
    return edit_layout(call, [&](model::AutoLayout& l) {
        for (std::size_t i = 0; i < 4; ++i)
            l.padding[i] = std::max((*sides)[i], 0.0);
    });
}

EngineResult<void> apply_one_padding(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    // Left is the fallback, so any further key routed to this handler would write the left side
    // unless it gets its own test here.
    const std::size_t i = call.key == "paddingTop"      ? 0
                          : call.key == "paddingRight"  ? 1
                          : call.key == "paddingBottom" ? 2
                                                        : 3;
    return edit_layout(call, [&](model::AutoLayout& l) { l.padding[i] = std::max(*v, 0.0); });
}

EngineResult<void> apply_padding_pair(const KeyCall& call) {
    // A value that is not a number counts as 0 here, where the single-side handler refuses it.
    const double v = std::max(number_value(call.value).value_or(0), 0.0);
    const bool horizontal = call.key == "paddingHorizontal";
    return edit_layout(call, [&](model::AutoLayout& l) {
        if (horizontal) {
            l.padding[1] = v;
            l.padding[3] = v;
        } else {
            l.padding[0] = v;
            l.padding[2] = v;
        }
    });
}

EngineResult<void> apply_main_align(const KeyCall& call) {
    // The index is cast to the enum, so the order of the names must match the order of the
    // `MainAlign` values. The two handlers that follow depend on their lists in the same way.
    auto index = enum_index(call.value, model::kMainAlignNames);
    if (!index) return refuse(call, "mainAlign: min|center|max|spaceBetween|spaceAround|spaceEvenly");
    return edit_layout(call,
                       [&](model::AutoLayout& l) { l.main_align = static_cast<model::MainAlign>(*index); });
}

EngineResult<void> apply_cross_align(const KeyCall& call) {
    auto index = enum_index(call.value, model::kCrossAlignNames);
    if (!index) return refuse(call, "crossAlign: min|center|max|baseline");
    return edit_layout(call,
                       [&](model::AutoLayout& l) { l.cross_align = static_cast<model::CrossAlign>(*index); });
}

EngineResult<void> apply_content_align(const KeyCall& call) {
    auto index = enum_index(call.value, model::kContentAlignNames);
    if (!index) return refuse(call, "contentAlign: auto|spaceBetween");
    return edit_layout(
        call, [&](model::AutoLayout& l) { l.content_align = static_cast<model::ContentAlign>(*index); });
}

// Only a literal true counts. The string "true" and the number 1 both read as false and so switch
// the setting off.
bool loose_bool(const json::Json& v) {
    return v.is_boolean() && v.get<bool>();
}

EngineResult<void> apply_wrap(const KeyCall& call) {
    const bool v = loose_bool(call.value);
    return edit_layout(call, [&](model::AutoLayout& l) { l.wrap = v; });
}
EngineResult<void> apply_strokes_included(const KeyCall& call) {
    const bool v = loose_bool(call.value);
    return edit_layout(call, [&](model::AutoLayout& l) { l.strokes_included = v; });
}
EngineResult<void> apply_reverse_z(const KeyCall& call) {
    const bool v = loose_bool(call.value);
    return edit_layout(call, [&](model::AutoLayout& l) { l.reverse_z = v; });
}

// A double so that it can go straight into `std::clamp` with the value read from the request.
constexpr double kMaxTracks = 1000;

EngineResult<void> apply_grid_count(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    // Clamping before the cast keeps the conversion in range. The fraction is then cut off: 3.7
    // gives 3, 0 gives 1 and 5000 gives 1000.
    const auto count = static_cast<std::uint32_t>(std::clamp(*v, 1.0, kMaxTracks));
    const bool columns = call.key == "gridColumns";
    return edit_layout(call, [&](model::AutoLayout& l) {
        (columns ? l.grid_columns : l.grid_rows) = count;
        auto& tracks = columns ? l.column_tracks : l.row_tracks;
        // The track list is shortened but never extended. With three tracks, a count of 2 drops
        // the last one, while a count of 5 leaves the list at three entries.
        if (tracks.size() > count) tracks.resize(count);
    });
}

// Replaces the tracks of one axis and sets that axis's count to match. All entries are read before
// the layer is touched, so one bad entry leaves the old tracks in place.
EngineResult<void> apply_tracks(const KeyCall& call) {
    if (!call.value.is_array()) return fail(must_be_tracks_error(call.command, call.key));
    std::vector<model::GridTrack> tracks;
    // Capped so that an oversized array does not reserve room for entries that will not be kept.
    tracks.reserve(std::min<std::size_t>(call.value.size(), static_cast<std::size_t>(kMaxTracks)));
    for (const auto& e : call.value) {
        auto track = grid_track_property_value(e);
        if (!track)
            return refuse(
                call,
                "tracks: [px | \"120px\" | \"1fr\" | \"auto\" (hug) | {sizing: fixed|hug|fill, value}]");
        // A layout has at most this many tracks per axis; the rest are read for their errors only.
        if (tracks.size() < kMaxTracks) tracks.push_back(*track);
    }
    // Matches both `columnTracks` and `gridColumnTracks` whatever the case of the c; the two row
    // keys do not contain this text.
    const bool columns = call.key.find("olumn") != std::string_view::npos;
    // An empty array clears the track list but keeps a count of 1, the same lower limit as in
    // `apply_grid_count`. The count is taken here because the list is moved away inside the edit.
    const auto count = static_cast<std::uint32_t>(std::max<std::size_t>(tracks.size(), 1));
    return edit_layout(call, [&](model::AutoLayout& l) {
        (columns ? l.grid_columns : l.grid_rows) = count;
        (columns ? l.column_tracks : l.row_tracks) = std::move(tracks);
    });
}

// Works on the node directly instead of through `edit_layout`, because it may have to remove the
// layout or replace it whole. Null or "none" removes it, a mode name changes only the mode, and an
// object replaces everything.
EngineResult<void> apply_layout(const KeyCall& call) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::Node& node = **n;
    if (!can_have_auto_layout(node)) return refuse(call, "auto layout needs a frame");
    const json::Json& v = call.value;
    if (v.is_null() ||
        (v.is_string() && ascii_lower_trimmed(v.get_ref<const std::string&>(), false) == "none")) {
        // The bindings that belong to auto layout are dropped together with it, so none remain for
        // a layout that is gone.
        node.layout.reset();
        drop_auto_layout_bindings(node);
        return {};
    }
    if (v.is_string()) {
        // Lowered but not trimmed: "ROW" is accepted, " row" is refused.
        const std::string text = ascii_lower_trimmed(v.get_ref<const std::string&>(), false);
        // Left unset on purpose of the branches below: each one either assigns it or returns, so
        // it has a value when it is used.
        model::LayoutMode mode;
        if (text == "row" || text == "horizontal")
            mode = model::LayoutMode::horizontal;
        else if (text == "column" || text == "vertical")
            mode = model::LayoutMode::vertical;
        else if (text == "grid")
            mode = model::LayoutMode::grid;
        else
            return refuse(call, "layout: none|horizontal|vertical|grid");
        auto_layout_or_default(node).mode = mode;
        return {};
    }
    if (v.is_object()) {
        // Decoded in full before the assignment, so a bad record leaves the current layout in
        // place. Fields the object omits are not carried over from the old layout.
        auto layout = auto_layout_from_value(v);
        if (!layout) return fail(property_record_error(call.command, "layout", layout.error().to_string()));
        node.layout = std::move(*layout);
        return {};
    }
    return refuse(call, "layout: none|horizontal|vertical|grid|{...}");
}

// Check the handler before adding an alias. Those for single padding, padding pairs, grid counts
// and tracks choose their target from the key text, so a new name for `gridColumns` that
// `apply_grid_count` does not test for would set the rows. The gap keys are fixed too: `columnGap`
// is the main gap and `rowGap` the cross gap in every layout mode.
constexpr PropertyKey kKeys[] = {
    {"layout", apply_layout},
    {"layoutMode", apply_layout},
    {"gap", apply_gap},
    {"itemSpacing", apply_gap},
    {"columnGap", apply_gap},
    {"crossGap", apply_cross_gap},
    {"counterAxisSpacing", apply_cross_gap},
    {"rowGap", apply_cross_gap},
    {"padding", apply_padding},
    {"paddingTop", apply_one_padding},
    {"paddingRight", apply_one_padding},
    {"paddingBottom", apply_one_padding},
    {"paddingLeft", apply_one_padding},
    {"paddingHorizontal", apply_padding_pair},
    {"paddingVertical", apply_padding_pair},
    {"mainAlign", apply_main_align},
    {"primaryAxisAlignItems", apply_main_align},
    {"crossAlign", apply_cross_align},
    {"counterAxisAlignItems", apply_cross_align},
    {"contentAlign", apply_content_align},
    {"counterAxisAlignContent", apply_content_align},
    {"wrap", apply_wrap},
    {"strokesIncluded", apply_strokes_included},
    {"reverseZ", apply_reverse_z},
    {"gridColumns", apply_grid_count},
    {"gridRows", apply_grid_count},
    {"columnTracks", apply_tracks},
    {"gridColumnTracks", apply_tracks},
    {"rowTracks", apply_tracks},
    {"gridRowTracks", apply_tracks},
};

}  // namespace

std::span<const PropertyKey> layout_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
