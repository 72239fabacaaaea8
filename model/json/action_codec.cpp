/*
 * Converts prototype actions between their C++ variants and JSON, reading from three sources and
 * writing to two forms. On the way in, a tag table picks the record that lists an action's fields,
 * and the public codecs forward to it whatever the source. On the way out, two parallel visitors
 * build a value tree or compact text, and have to agree on keys and omissions with each other and
 * with the field tables. A conditional action holds blocks that hold actions, so reading and
 * writing both recurse through the block and list routines.
 */
#include "model/json/action_codec.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"
#include "model/json/expr_codec.h"
#include "model/json/point_codec.h"
#include "model/json/prop_value_codec.h"

namespace brendosta::model::json {

namespace {

using OptExpr = OptCodec<ExprCodec>;
using OverlayPositionUnit = UnitEnumCodec<OverlayPosition, kOverlayPositionTable>;

// Both writers leave out a false `preserve_scroll`, so the field has to stay Defaulted: were it
// Required, such a Navigate could not be read back.
struct NavigateBody : RecordCodec<NavigateBody, Navigate> {
    static constexpr FieldDesc kFields[] = {
        field<&Navigate::dest, U64Codec>("dest", Presence::Required),
        field<&Navigate::preserve_scroll, BoolCodec>("preserve_scroll", Presence::Defaulted,
                                                     "preserveScroll"),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::Navigate", kFields};
};

// A scroll offset is never absent once given: null is refused like any other non-array.
struct ScrollToBody : RecordCodec<ScrollToBody, ScrollTo> {
    // `offset` is not Required, since the writers drop (0, 0) and rely on a missing key reading as
    // that value.
    static constexpr FieldDesc kFields[] = {
        field<&ScrollTo::dest, U64Codec>("dest", Presence::Required),
        field<&ScrollTo::offset, PointCodec>("offset"),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::ScrollTo", kFields};
};

// Both optional fields take null for none through OptCodec, but they are written differently: an
// absent `background` is written as null, an absent `offset` leaves its key out.
struct OpenOverlayBody : RecordCodec<OpenOverlayBody, OpenOverlay> {
    static constexpr FieldDesc kFields[] = {
        field<&OpenOverlay::dest, U64Codec>("dest", Presence::Required),
        field<&OpenOverlay::position, OverlayPositionUnit>("position"),
        field<&OpenOverlay::close_on_outside, BoolCodec>("close_on_outside", Presence::Defaulted,
                                                         "closeOnOutside"),
        field<&OpenOverlay::background, OptCodec<ColorCodec>>("background"),
        field<&OpenOverlay::offset, OptCodec<PointCodec>>("offset"),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::OpenOverlay", kFields};
};

// Has the same single field as ChangeToBody, and each writer handles the two in one shared branch;
// a field added to just one of them means splitting that branch.
struct SwapOverlayBody : RecordCodec<SwapOverlayBody, SwapOverlay> {
    static constexpr FieldDesc kFields[] = {field<&SwapOverlay::dest, U64Codec>("dest", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Action::SwapOverlay", kFields};
};

struct OpenUrlBody : RecordCodec<OpenUrlBody, OpenUrl> {
    static constexpr FieldDesc kFields[] = {field<&OpenUrl::url, TextCodec>("url", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Action::OpenUrl", kFields};
};

struct ChangeToBody : RecordCodec<ChangeToBody, ChangeTo> {
    static constexpr FieldDesc kFields[] = {field<&ChangeTo::dest, U64Codec>("dest", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Action::ChangeTo", kFields};
};

// `value` is required but may be null: null is a value here, not its absence.
struct SetVariableBody : RecordCodec<SetVariableBody, SetVariable> {
    // `expr` may be missing, as the writers leave out its key when there is none; `value` is
    // written even when it is null, because its key is Required.
    static constexpr FieldDesc kFields[] = {
        field<&SetVariable::variable, TextCodec>("variable", Presence::Required),
        field<&SetVariable::value, PropValueCodec>("value", Presence::Required),
        field<&SetVariable::expr, OptExpr>("expr"),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::SetVariable", kFields};
};

struct SetVariableModeBody : RecordCodec<SetVariableModeBody, SetVariableMode> {
    static constexpr FieldDesc kFields[] = {
        field<&SetVariableMode::collection, TextCodec>("collection", Presence::Required),
        field<&SetVariableMode::mode, TextCodec>("mode", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::SetVariableMode", kFields};
};

// Goes through ConditionalBlockListCodec, whose functions are only declared at this point, because
// a block's record needs the action list codec in turn. The out-of-line definitions further down
// close that cycle between the tables.
struct ConditionalBody : RecordCodec<ConditionalBody, Conditional> {
    static constexpr FieldDesc kFields[] = {
        field<&Conditional::blocks, ConditionalBlockListCodec>("blocks", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::Conditional", kFields};
};

// The order of `kVariants` matters: the number in each body_variant equals its place in the list,
// with Back at 1 and CloseOverlay at 5 carrying no number of their own. An entry put in the middle
// therefore shifts the numbers of those after it.
struct ActionTagged : TaggedCodec<ActionTagged, ActionKind> {
    static constexpr std::string_view kTypeName = "Action";
    static constexpr TaggedDesc kTagged{"type", &kActionTable, "internally tagged enum Action"};
    static constexpr VariantBody<ActionKind> kVariants[] = {
        body_variant<ActionKind, 0, NavigateBody>("Navigate"),
        unit_variant<ActionKind>("Back"),
        body_variant<ActionKind, 2, ScrollToBody>("ScrollTo"),
        body_variant<ActionKind, 3, OpenOverlayBody>("OpenOverlay"),
        body_variant<ActionKind, 4, SwapOverlayBody>("SwapOverlay"),
        unit_variant<ActionKind>("CloseOverlay"),
        body_variant<ActionKind, 6, OpenUrlBody>("OpenUrl"),
        body_variant<ActionKind, 7, ChangeToBody>("ChangeTo"),
        body_variant<ActionKind, 8, SetVariableBody>("SetVariable"),
        body_variant<ActionKind, 9, SetVariableModeBody>("SetVariableMode"),
        body_variant<ActionKind, 10, ConditionalBody>("Conditional"),
    };
};
// Compares the counts only, so an action added to one list and not the other stops the build,
// while a changed order or spelling passes this check.
static_assert(std::size(ActionTagged::kVariants) == kActionNames.size());

// Neither field is marked Required. The writers leave out an absent condition but write `actions`
// even when the list is empty.
struct ConditionalBlockRecord : RecordCodec<ConditionalBlockRecord, ConditionalBlock> {
    static constexpr FieldDesc kFields[] = {
        field<&ConditionalBlock::condition, OptExpr>("condition"),
        field<&ConditionalBlock::actions, ActionListCodec>("actions"),
    };
    static constexpr RecordDesc kRecord{"struct ConditionalBlock", kFields};
};

// The tagged codec yields the bare variant, while callers want the Action around it. The error
// case is tested before the dereference, and the error is moved on unchanged, so the reading
// failure reaches the caller as it was raised.
CodecResult<Action> as_action(CodecResult<ActionKind>&& kind) {
    if (!kind) return CodecFailure(std::move(kind.error()));
    return Action{std::move(*kind)};
}

using Actions = ListCodec<ActionCodec>;
using Blocks = ListCodec<ConditionalBlockCodec>;

}  // namespace

// The three sources share one variant table, so a new action is described once for reading; for
// writing it needs a branch in both visitors below.
CodecResult<Action> ActionCodec::from_value(const Json& v) {
    return as_action(ActionTagged::from_value(v));
}
CodecResult<Action> ActionCodec::from_buffered(const BufferedValue& v) {
    return as_action(ActionTagged::from_buffered(v));
}
CodecResult<Action> ActionCodec::from_text(TextReader& r) {
    return as_action(ActionTagged::from_text(r));
}

// The list functions are also the way back into actions from a conditional block, whose `actions`
// field names this codec.
CodecResult<std::vector<Action>> ActionListCodec::from_value(const Json& v) {
    return Actions::from_value(v);
}
CodecResult<std::vector<Action>> ActionListCodec::from_buffered(const BufferedValue& v) {
    return Actions::from_buffered(v);
}
CodecResult<std::vector<Action>> ActionListCodec::from_text(TextReader& r) {
    return Actions::from_text(r);
}

CodecResult<OverlayPosition> OverlayPositionCodec::from_value(const Json& v) {
    return OverlayPositionUnit::from_value(v);
}
CodecResult<OverlayPosition> OverlayPositionCodec::from_buffered(const BufferedValue& v) {
    return OverlayPositionUnit::from_buffered(v);
}
CodecResult<OverlayPosition> OverlayPositionCodec::from_text(TextReader& r) {
    return OverlayPositionUnit::from_text(r);
}

// Reached from a conditional action through the list codec below, as well as directly by callers
// that hold a single block.
CodecResult<ConditionalBlock> ConditionalBlockCodec::from_value(const Json& v) {
    return ConditionalBlockRecord::from_value(v);
}
CodecResult<ConditionalBlock> ConditionalBlockCodec::from_buffered(const BufferedValue& v) {
    return ConditionalBlockRecord::from_buffered(v);
}
CodecResult<ConditionalBlock> ConditionalBlockCodec::from_text(TextReader& r) {
    return ConditionalBlockRecord::from_text(r);
}

CodecResult<std::vector<ConditionalBlock>> ConditionalBlockListCodec::from_value(const Json& v) {
    return Blocks::from_value(v);
}
CodecResult<std::vector<ConditionalBlock>> ConditionalBlockListCodec::from_buffered(const BufferedValue& v) {
    return Blocks::from_buffered(v);
}
CodecResult<std::vector<ConditionalBlock>> ConditionalBlockListCodec::from_text(TextReader& r) {
    return Blocks::from_text(r);
}

// --- Value trees --------------------------------------------------------------------------------------

namespace {

// A coordinate that is not finite would be written as null, which no offset reader takes back.
bool offset_writable(const geom::Vec2& p) {
    // One bad coordinate refuses the pair: (3, NaN) is not written with only its second number
    // replaced.
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A channel that is not finite would be written as null and the colour refused on reading: it is written
// as the reader's clamp takes it, as the document writer does.
Json writable_color_value(const Color& c) {
    // The clamp runs only when some channel is not finite, and then over the whole colour; a
    // finite colour goes on as stored, even if a channel lies outside the clamp's range.
    const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    return color_to_value(finite ? c : color_clamp(c));
}

Json point_to_value(const geom::Vec2& p) {
    return Json::array({json_f64(p.x), json_f64(p.y)});
}

}  // namespace

Json overlay_position_to_value(OverlayPosition p) {
    return Json(std::string(base::name_of(p)));
}

// Visits the variant and adds the keys of the alternative it holds. Alternatives without fields,
// such as Back, match no branch and give an object with "type" alone. The chain has no final else,
// so a new alternative with fields compiles without a branch but would be written without them.
Json action_to_value(const Action& a) {
    Json o = Json::object();
    // The variant's index picks the name, so `kActionNames` must keep the order of the
    // alternatives in ActionKind.
    o["type"] = std::string(kActionNames[a.kind.index()]);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Navigate>) {
                o["dest"] = json_uint(x.dest);
                if (x.preserve_scroll) o["preserve_scroll"] = true;
            } else if constexpr (std::is_same_v<T, ScrollTo>) {
                o["dest"] = json_uint(x.dest);
                // (0, 0) is what a missing offset reads as (-0 counts as 0); one that is not finite could not
                // be read back, and is left out too.
                const bool zero = x.offset.x == 0 && x.offset.y == 0;
                // Both coordinates must be 0 to be left out: (0, 5) is written whole as [0, 5].
                // (0, NaN) is not zero either, but fails the second test and gets no key.
                if (!zero && offset_writable(x.offset)) o["offset"] = point_to_value(x.offset);
            } else if constexpr (std::is_same_v<T, OpenOverlay>) {
                o["dest"] = json_uint(x.dest);
                o["position"] = overlay_position_to_value(x.position);
                // Written even when false, unlike `preserve_scroll` above.
                o["close_on_outside"] = x.close_on_outside;
                o["background"] = x.background ? writable_color_value(*x.background) : Json(nullptr);
                // An offset that cannot be written back reads as none, as null does.
                if (x.offset)
                    o["offset"] = offset_writable(*x.offset) ? point_to_value(*x.offset) : Json(nullptr);
            } else if constexpr (std::is_same_v<T, SwapOverlay> || std::is_same_v<T, ChangeTo>) {
                o["dest"] = json_uint(x.dest);
            } else if constexpr (std::is_same_v<T, OpenUrl>) {
                o["url"] = x.url;
            } else if constexpr (std::is_same_v<T, SetVariable>) {
                o["variable"] = x.variable;
                // Placed without a null test: a null value still needs its key, or the action
                // would be refused on reading.
                o["value"] = x.value.get();
                if (x.expr) o["expr"] = expr_to_value(*x.expr);
            } else if constexpr (std::is_same_v<T, SetVariableMode>) {
                o["collection"] = x.collection;
                o["mode"] = x.mode;
            } else if constexpr (std::is_same_v<T, Conditional>) {
                // Each block leads back here through its action list, so the call depth follows
                // the nesting of the data. With no blocks an empty array is still written, as the
                // key is Required.
                Json blocks = Json::array();
                for (const auto& b : x.blocks)
                    blocks.push_back(conditional_block_to_value(b));
                o["blocks"] = std::move(blocks);
            }
        },
        a.kind);
    return o;
}

Json action_list_to_value(const std::vector<Action>& list) {
    Json out = Json::array();
    for (const auto& a : list)
        out.push_back(action_to_value(a));
    return out;
}

// Calls action_list_to_value, which calls action_to_value for each action: this is the step that
// closes the recursion for nested conditionals.
Json conditional_block_to_value(const ConditionalBlock& b) {
    Json o = Json::object();
    if (b.condition) o["condition"] = expr_to_value(*b.condition);
    o["actions"] = action_list_to_value(b.actions);
    return o;
}

// --- Compact text -------------------------------------------------------------------------------------

namespace {

// Callers test offset_writable first, so both coordinates are finite here.
void serialize_point(JsonWriter& w, const geom::Vec2& p) {
    JsonArray a = w.array();
    a.value(p.x, 0.0);
    a.value(p.y, 0.0);
    a.end();
}

}  // namespace

void serialize_overlay_position(JsonWriter& w, OverlayPosition p) {
    w.value(p);
}

// Text twin of action_to_value: a key or omission changed in one has to change in the other. Here
// the order of the calls is the order of the keys in the text, so "type" must be written before
// the visit.
void serialize_action(JsonWriter& w, const Action& a) {
    JsonObject o = w.object();
    o.field("type", kActionNames[a.kind.index()]);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Navigate>) {
                o.field("dest", x.dest);
                if (x.preserve_scroll) o.field("preserve_scroll", true);
            } else if constexpr (std::is_same_v<T, ScrollTo>) {
                o.field("dest", x.dest);
                // Same test as in the tree form, so both forms drop the same offsets.
                const bool zero = x.offset.x == 0 && x.offset.y == 0;
                if (!zero && offset_writable(x.offset)) serialize_point(o.key("offset"), x.offset);
            } else if constexpr (std::is_same_v<T, OpenOverlay>) {
                o.field("dest", x.dest);
                o.field("position", x.position);
                o.field("close_on_outside", x.close_on_outside);
                // The colour is passed on as stored; the clamping that the tree form does itself
                // is left to write_color.
                if (x.background) {
                    write_color(o.key("background"), *x.background);
                } else {
                    o.key("background").null();
                }
                // Three outcomes: no offset leaves the key out, a finite one is written as a pair,
                // and one with a NaN or infinite coordinate is written as null.
                if (x.offset) {
                    if (offset_writable(*x.offset)) {
                        serialize_point(o.key("offset"), *x.offset);
                    } else {
                        o.key("offset").null();
                    }
                }
            } else if constexpr (std::is_same_v<T, SwapOverlay> || std::is_same_v<T, ChangeTo>) {
                o.field("dest", x.dest);
            } else if constexpr (std::is_same_v<T, OpenUrl>) {
                o.field("url", x.url);
            } else if constexpr (std::is_same_v<T, SetVariable>) {
                o.field("variable", x.variable);
                o.key("value").free_value(x.value.get());
                if (x.expr) serialize_expr(o.key("expr"), *x.expr);
            } else if constexpr (std::is_same_v<T, SetVariableMode>) {
                o.field("collection", x.collection);
                o.field("mode", x.mode);
            } else if constexpr (std::is_same_v<T, Conditional>) {
                // The nested array is closed before the visitor returns, and the action's own
                // object only after the visit.
                JsonArray blocks = o.key("blocks").array();
                for (const auto& b : x.blocks)
                    serialize_conditional_block(blocks.element(), b);
                blocks.end();
            }
        },
        a.kind);
    o.end();
}

// An empty list gives an empty array, not null.
void serialize_action_list(JsonWriter& w, const std::vector<Action>& list) {
    JsonArray a = w.array();
    for (const auto& x : list)
        serialize_action(a.element(), x);
    a.end();
}

// Writes the condition before the actions, as the record declares them; the tree form, with its
// keys in byte order, has "actions" first.
void serialize_conditional_block(JsonWriter& w, const ConditionalBlock& b) {
    JsonObject o = w.object();
    if (b.condition) serialize_expr(o.key("condition"), *b.condition);
    serialize_action_list(o.key("actions"), b.actions);
    o.end();
}

}  // namespace brendosta::model::json
