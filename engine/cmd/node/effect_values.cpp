/*
 * Reads effects from JSON and refuses objects with members that have no bearing on the result. A
 * value is first decoded by the effect codec; then each non-null member is set to null in turn and
 * the object decoded again, and a member whose loss changes nothing is reported as unknown. The
 * same check serves a single optional parameter and each object in a list, and its message names
 * the members at fault and those the effect takes.
 */
#include "engine/cmd/node/effect_values.h"

#include <string>

#include <fmt/format.h>

#include "json/record.h"
#include "model/json/effect_codec.h"

namespace brendosta::engine {
namespace {

namespace mj = model::json;

// Members of `object` (already read as `effect`) whose value is not null and that change nothing when
// made null, in key order.
std::vector<std::string> unknown_members(const json::Json& object, const model::Effect& effect) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) {
        if (value.is_null()) continue;
        json::Json copy = object;
        copy[key] = nullptr;
        auto read = mj::effect_from_value(copy);
        // A failed read, another kind or a different effect shows that the member counts. The
        // kinds are compared first, so only effects of one kind reach the full comparison.
        if (read && read->kind.index() == effect.kind.index() && *read == effect) out.push_back(key);
    }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// None when the object is clean, else the message naming its unknown members.
std::optional<std::string> unknown_report(std::string_view label, const json::Json& object,
                                          const model::Effect& effect) {
    const auto unknown = unknown_members(object, effect);
    if (unknown.empty()) return std::nullopt;
    // The accepted names come from writing the decoded effect back, so the message follows the
    // codec without a list kept here.
    const json::Json written = mj::effect_to_value(effect);
    std::string kind = "effect";
    std::vector<std::string> accepted;
    if (written.is_object()) {
        if (auto t = written.find("type"); t != written.end() && t->is_string()) kind = t->get<std::string>();
        for (const auto& [key, value] : written.items())
            accepted.push_back(key);
    }
    return fmt::format("{}: unknown properties: {} (a {} takes {})", label, joined(unknown), kind,
                       joined(accepted));
}

}  // namespace

EngineResult<std::optional<model::Effect>> effect_param(std::string_view command, const json::Json& params,
                                                        std::string_view key) {
    // Missing or empty parameters and an absent key succeed with no effect; only a value that is
    // present can fail.
    if (!params.is_object() || params.empty()) return std::nullopt;
    const auto it = params.find(std::string(key));
    if (it == params.end()) return std::nullopt;
    auto effect = mj::effect_from_value(*it);
    if (!effect) return invalid_params(command, fmt::format("`{}`: {}", key, effect.error().message));
    if (it->is_object()) {
        if (auto report = unknown_report(fmt::format("`{}`", key), *it, *effect))
            return invalid_params(command, std::move(*report));
    }
    return std::optional<model::Effect>(std::move(*effect));
}

EngineResult<std::vector<model::Effect>> effect_list_value(std::string_view command,
                                                           const json::Json& value) {
    auto list = json::ListCodec<mj::EffectCodec>::from_value(value);
    if (!list) return invalid_params(command, fmt::format("effects: {}", list.error().message));
    // Index `i` is used for both the JSON and the decoded list, which relies on the codec giving
    // one effect per element in the same order.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json::Json& element = value[i];
        // Only objects have members to check.
        if (!element.is_object()) continue;
        if (auto report = unknown_report(fmt::format("effects[{}]", i), element, (*list)[i]))
            return invalid_params(command, std::move(*report));
    }
    return std::move(*list);
}

}  // namespace brendosta::engine
