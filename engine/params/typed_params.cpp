/*
 * Reads one member of a command's JSON parameters as a typed model value. Each public function
 * picks a codec and hands over to the shared read template, which calls json::typed_param and
 * turns its error into an EngineError. The optional_ functions take the command name and key from
 * their caller, while the pattern_ ones fix both. No state is kept between calls.
 */
#include "engine/params/typed_params.h"

#include "json/params.h"
#include "json/record.h"
#include "model/json/action_codec.h"
#include "model/json/expr_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine {
namespace {

namespace mj = model::json;

// The pattern readers take no command argument, so this is the name their errors carry.
constexpr std::string_view kFillPattern = "fill.pattern";

// The return type follows Codec::Value, so a wrapper below compiles only if its declared type can
// be made from its codec's Value.
template <class Codec>
EngineResult<std::optional<typename Codec::Value>> read(std::string_view command, const json::Json& params,
                                                        std::string_view key) {
    auto r = json::typed_param<Codec>(command, params, key);
    // The JSON layer has its own error type, so it is converted here and callers see engine errors
    // only.
    if (!r) return fail(EngineError(r.error()));
    // What is moved out is the optional itself: an absent member leaves as a success holding
    // nullopt, so callers must test the result first and the optional second.
    return std::move(*r);
}

}  // namespace

// The optional wraps the whole vector, which keeps an absent key distinct from a list without
// entries.
EngineResult<std::optional<std::vector<model::Action>>> optional_actions_param(std::string_view command,
                                                                               const json::Json& params,
                                                                               std::string_view key) {
    return read<mj::ActionListCodec>(command, params, key);
}
EngineResult<std::optional<model::Action>> optional_action_param(std::string_view command,
                                                                 const json::Json& params,
                                                                 std::string_view key) {
    return read<mj::ActionCodec>(command, params, key);
}
EngineResult<std::optional<model::Trigger>> optional_trigger_param(std::string_view command,
                                                                   const json::Json& params,
                                                                   std::string_view key) {
    return read<mj::TriggerCodec>(command, params, key);
}
EngineResult<std::optional<model::Transition>> optional_transition_param(std::string_view command,
                                                                         const json::Json& params,
                                                                         std::string_view key) {
    return read<mj::TransitionCodec>(command, params, key);
}
EngineResult<std::optional<model::Easing>> optional_easing_param(std::string_view command,
                                                                 const json::Json& params,
                                                                 std::string_view key) {
    return read<mj::EasingCodec>(command, params, key);
}
EngineResult<std::optional<model::Interaction>> optional_interaction_param(std::string_view command,
                                                                           const json::Json& params,
                                                                           std::string_view key) {
    return read<mj::InteractionCodec>(command, params, key);
}
// A further typed parameter needs just a codec with a Value type and a wrapper of this shape.
EngineResult<std::optional<model::Expr>> optional_expr_param(std::string_view command,
                                                             const json::Json& params, std::string_view key) {
    return read<mj::ExprCodec>(command, params, key);
}

// Command and key are fixed, so this fits only the parameters of that one command; used elsewhere,
// its errors would name the wrong command.
EngineResult<std::optional<model::PatternTile>> pattern_tile_param(const json::Json& params) {
    return read<mj::PatternTileCodec>(kFillPattern, params, "tile");
}
EngineResult<std::optional<model::PatternAlign>> pattern_align_param(const json::Json& params) {
    return read<mj::PatternAlignCodec>(kFillPattern, params, "align");
}
// Both numbers come back as one array, so a caller never has to handle one without the other.
EngineResult<std::optional<std::array<double, 2>>> pattern_spacing_param(const json::Json& params) {
    return read<json::NumberArrayCodec<2, true>>(kFillPattern, params, "spacing");
}

}  // namespace brendosta::engine
