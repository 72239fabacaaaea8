#pragma once
// Readers of the decoded `.fig` values the map turns into REST-form JSON. Each reads the first entry of a
// name, treats a wrong kind as absent and never fails; a layer is a stack of records searched from the
// last to the first (the first record holding the name decides).

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json_type.h"

#include "geom/geom.h"
#include "model/json/import_support.h"

namespace brendosta::format::fig {

using model::json::kiwi_field;
using model::json::kiwi_name;
using model::json::kiwi_number;
using model::json::KiwiValue;
using model::json::LayerStack;
using model::json::read_fig_guid;
using model::json::read_fig_transform;
using model::json::read_fig_vector;
using model::json::stack_field;

// Asks the cache for a record a walk reaches soon: its entry list and the bytes before it, where the
// decoder placed the record's nested values (after the list of the record decoded before, `previous`
// when known). A walk over a large message otherwise waits on each record in turn. Reads no value.
inline void prefetch_fig_record(const KiwiValue* v, const KiwiValue* previous = nullptr) {
    const auto* o = v ? std::get_if<model::json::KiwiObject>(&v->v) : nullptr;
    if (!o || o->empty()) return;
    const auto list = reinterpret_cast<std::uintptr_t>(o->data());
    const auto end = reinterpret_cast<std::uintptr_t>(o->data() + o->size());
    std::uintptr_t from = list - 1536;
    if (const auto* p = previous ? std::get_if<model::json::KiwiObject>(&previous->v) : nullptr) {
        const auto p_end = reinterpret_cast<std::uintptr_t>(p->data() + p->size());
        if (p_end <= list && list - p_end <= 16384) from = p_end;
    }
    for (std::uintptr_t at = from & ~std::uintptr_t{63}; at < end; at += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// An object from key, value, key, value...: each member is placed once, where an initializer list
// builds every pair as a two-element array first (the first of a repeated key wins in both).
inline void add_fig_members(brendosta::json::Json&) {}
template <class V, class... Rest>
void add_fig_members(brendosta::json::Json& object, const char* key, V&& value, Rest&&... rest) {
    object.emplace(key, std::forward<V>(value));
    add_fig_members(object, std::forward<Rest>(rest)...);
}
template <class... Members>
brendosta::json::Json fig_object(Members&&... members) {
    brendosta::json::Json object = brendosta::json::Json::object();
    add_fig_members(object, std::forward<Members>(members)...);
    return object;
}

// The first entry of each name (or null), in one pass over an object's entries: records of saved files
// are wide, and a scan per name would walk them once for each.
template <std::size_t N>
std::array<const KiwiValue*, N> fig_fields(const KiwiValue& object,
                                           const std::array<std::string_view, N>& names) {
    std::array<const KiwiValue*, N> out{};
    const auto* o = std::get_if<model::json::KiwiObject>(&object.v);
    if (!o) return out;
    for (const model::json::KiwiField& f : *o)
        for (std::size_t i = 0; i < N; ++i)
            if (!out[i] && f.name == names[i]) {
                out[i] = &f.value;
                break;
            }
    return out;
}

std::optional<double> fig_other_number(const KiwiValue& v);
// A finite number. Inline for floats, which records hold most: a layer reads a dozen of them.
inline std::optional<double> fig_number(const KiwiValue* v) {
    if (!v) return std::nullopt;
    if (const float* f = std::get_if<float>(&v->v)) {
        if (!std::isfinite(*f)) return std::nullopt;
        return static_cast<double>(*f);
    }
    return fig_other_number(*v);
}
std::optional<double> fig_number_field(const KiwiValue& object, std::string_view name);
std::optional<bool> fig_bool(const KiwiValue* v);
std::optional<std::string_view> fig_text(const KiwiValue* v);
const model::json::KiwiArray* fig_array(const KiwiValue* v);
bool fig_is_object(const KiwiValue* v);

// As read_fig_vector, each component zero or a positive normal number.
std::optional<geom::Vec2> read_fig_size(const KiwiValue* v);
// {r, g, b, a} as stored; missing channels 0 (alpha 1).
brendosta::json::Json read_fig_color(const KiwiValue* v);
// [[a, c, e], [b, d, f]], a non-finite number as null.
brendosta::json::Json fig_transform_json(const geom::Affine& t);
// A GUID's id text, none for the empty reference.
std::optional<std::string> read_fig_ref(const KiwiValue* v);
// The `guid` of a wrapper object, none for the empty reference.
std::optional<std::string> read_fig_guid_field(const KiwiValue* v);
// The id text of a style the layer links through a wrapper (`styleIdForFill`) or a bare id
// (`inheritFillStyleID`); the wrapper decides when it holds a readable id.
std::optional<std::string> read_fig_style_ref(std::span<const KiwiValue* const> stack,
                                              std::string_view wrapper, std::string_view direct);

// Writes the field through the stack as a JSON number (finite numbers only) or a text.
void copy_fig_number(brendosta::json::Json& object, std::span<const KiwiValue* const> stack,
                     std::string_view field, std::string_view key);
void copy_fig_string(brendosta::json::Json& object, std::span<const KiwiValue* const> stack,
                     std::string_view field, std::string_view key);

// The record of a generated sublayer (40000000:local) of `nodeGenerationData` or similar.
const KiwiValue* fig_generated_override(std::span<const KiwiValue* const> stack, std::string_view field,
                                        std::uint64_t local_id);
// `textData.characters` as stored when not blank, else that of the generated text sublayer.
std::optional<std::string_view> fig_text_characters(std::span<const KiwiValue* const> stack);

// The ids of an ordered map (`gridColumns`), by position text then id text.
std::vector<std::string> read_fig_ordered_ids(std::span<const KiwiValue* const> stack,
                                              std::string_view field);

// The component property definition a layer binds to a field (`VISIBLE`, `TEXT_DATA`, ...).
std::optional<std::string> fig_consumed_prop_def(std::span<const KiwiValue* const> stack,
                                                 std::string_view field);

// A commands blob as path data ("M 0 0 L 10 5.5 Z"); none when damaged or over 200,000 commands.
std::optional<std::string> fig_commands_to_path_data(std::span<const std::uint8_t> bytes);
inline constexpr std::size_t kMaxFigCommands = 200000;

// Byte order with a prefix first, as the format's fractional positions sort.
inline bool position_less(std::string_view a, std::string_view b) {
    return a < b;
}

}  // namespace brendosta::format::fig
