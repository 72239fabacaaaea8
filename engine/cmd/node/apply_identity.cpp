// Name, flags, opacity and blending, masks and clipping, dev status, descriptions, the links to styles and
// variables, component property values, export settings, interactions and plug-in data.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/layers/paint_slots.h"
#include "engine/params/command_errors.h"
#include "engine/params/paint_params.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"
#include "engine/sync/style_apply.h"
#include "json/print.h"
#include "json/record.h"
#include "model/json/export_codec.h"

namespace brendosta::engine {
namespace {

// Folds only A to Z, byte by byte, so `READYFORDEV` matches `readyForDev` while any byte outside
// that range must be identical. The length test comes first because the loop indexes both views
// with the same `i`.
bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Shared by the handlers whose flag must be a real boolean; the member pointer picks the field.
// The value is checked before the layer is looked up, so a wrong type is reported even for a
// missing layer and nothing is written. Contrast `apply_is_mask`, which reads a non-boolean as
// false instead of refusing it.
EngineResult<void> strict_flag(const KeyCall& call, bool model::Node::*field, std::string_view message) {
    if (!call.value.is_boolean()) return refuse(call, std::string(message));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->*field = call.value.get<bool>();
    return {};
}

EngineResult<void> apply_name(const KeyCall& call) {
    auto text = value_text(call.value);
    if (!text) return refuse(call, "`name` must be a string");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->name = std::move(*text);
    return {};
}

EngineResult<void> apply_visible(const KeyCall& call) {
    return strict_flag(call, &model::Node::visible, "`visible` must be a boolean");
}
EngineResult<void> apply_locked(const KeyCall& call) {
    return strict_flag(call, &model::Node::locked, "`locked` must be a boolean");
}
EngineResult<void> apply_clip(const KeyCall& call) {
    return strict_flag(call, &model::Node::clip, "`clip` must be a boolean");
}

// Accepts a fraction or per cent, told apart only by size: 50 becomes 0.5, 1 stays 1 (fully
// opaque) and 1.5 becomes 0.015. The clamp runs after the conversion, so 250 turns into 2.5 and
// then 1, and -3 ends as 0.
EngineResult<void> apply_opacity(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, "`opacity` must be a number");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->opacity = static_cast<float>(std::clamp(percent_or_fraction(*v), 0.0, 1.0));
    return {};
}

EngineResult<void> apply_blend(const KeyCall& call) {
    // Stays empty both for a value that is not a string and for a name the parser does not know,
    // so one refusal covers both cases.
    std::optional<model::BlendMode> mode;
    if (call.value.is_string()) mode = model::parse_blend_mode(call.value.get_ref<const std::string&>());
    if (!mode) return refuse(call, "unknown blend mode");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->blend = *mode;
    return {};
}

// Never refuses a value: only a literal true sets the flag, and null, numbers and strings all
// clear it.
EngineResult<void> apply_is_mask(const KeyCall& call) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->is_mask = call.value.is_boolean() && call.value.get<bool>();
    return {};
}

EngineResult<void> apply_mask_type(const KeyCall& call) {
    std::optional<model::MaskType> type;
    if (call.value.is_string()) {
        const auto& text = call.value.get_ref<const std::string&>();
        // The position in `kMaskTypeNames` is cast straight to the enum, so the name list must
        // keep the same order as the `MaskType` values. Reordering one without the other would
        // store a different type without any error.
        for (std::size_t i = 0; i < model::kMaskTypeNames.size(); ++i)
            if (ascii_equal_ignore_case(text, model::kMaskTypeNames[i]))
                type = static_cast<model::MaskType>(i);
    }
    if (!type) return refuse(call, "maskType: alpha|vector|luminance");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->mask_type = *type;
    return {};
}

// Null is accepted as a way to clear the status, the same as the name `none`. Other strings are
// matched in any ASCII letter case against `kDevStatusNames`, whose order must follow the enum
// because the index is cast. Setting a status also resets `dev_changed`, even when the status is
// the one the layer already had.
EngineResult<void> apply_dev_status(const KeyCall& call) {
    std::optional<model::DevStatus> status;
    if (call.value.is_null()) {
        status = model::DevStatus::none;
    } else if (call.value.is_string()) {
        const auto& text = call.value.get_ref<const std::string&>();
        for (std::size_t i = 0; i < model::kDevStatusNames.size(); ++i)
            if (ascii_equal_ignore_case(text, model::kDevStatusNames[i]))
                status = static_cast<model::DevStatus>(i);
    }
    if (!status) return refuse(call, "devStatus: none|readyForDev|completed");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->dev_status = *status;
    (*n)->dev_changed = false;
    return {};
}

EngineResult<void> apply_overflow(const KeyCall& call) {
    // The index found in the name list is cast to the enum below, so list and enum must stay in
    // step; the same holds for `apply_scroll_position`.
    auto index = enum_index(call.value, model::kOverflowNames);
    if (!index) return refuse(call, "overflow: none|horizontal|vertical|both");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->overflow = static_cast<model::Overflow>(*index);
    return {};
}

EngineResult<void> apply_scroll_position(const KeyCall& call) {
    auto index = enum_index(call.value, model::kScrollPositionNames);
    if (!index) return refuse(call, "scrollPosition: scrolls|fixed|sticky");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->scroll_position = static_cast<model::ScrollPosition>(*index);
    return {};
}

EngineResult<void> apply_constrain_proportions(const KeyCall& call) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->constrain_proportions = call.value.is_boolean() && call.value.get<bool>();
    return {};
}

EngineResult<void> apply_section_contents_hidden(const KeyCall& call) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // On a layer that is not a section the key is skipped and still reports success, unlike
    // `apply_description` and `apply_background`, which refuse the wrong kind of layer.
    if (auto* section = std::get_if<model::Section>(&(*n)->kind))
        section->contents_hidden = call.value.is_boolean() && call.value.get<bool>();
    return {};
}

EngineResult<void> apply_description(const KeyCall& call) {
    // A value that yields no text becomes an empty string, so it clears the description rather
    // than being refused.
    std::string text = value_text(call.value).value_or("");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // The text is moved in at most one of the two branches, since a layer's kind holds a single
    // alternative. Any other kind is refused with the node unchanged.
    if (auto* c = std::get_if<model::Component>(&(*n)->kind))
        c->description = std::move(text);
    else if (auto* set = std::get_if<model::ComponentSet>(&(*n)->kind))
        set->description = std::move(text);
    else
        return refuse(call, "description applies to components");
    return {};
}

EngineResult<void> apply_background(const KeyCall& call) {
    auto color = color_value(call.value);
    if (!color) return refuse(call, "`background` must be a colour");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto* page = std::get_if<model::Page>(&(*n)->kind);
    if (!page) return refuse(call, "background applies to pages");
    page->background = *color;
    return {};
}

// Merges into the stored data: entries the object does not mention stay as they are. With {"a":
// null, "b": "x", "c": [1,2]}, `a` is removed, `b` is stored as the plain string and `c` as its
// compact JSON text. A value that is not an object is ignored with success before the layer is
// even looked up.
EngineResult<void> apply_plugin_data(const KeyCall& call) {
    if (!call.value.is_object()) return {};
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto& data = *(*n)->plugin_data;
    for (auto it = call.value.begin(); it != call.value.end(); ++it) {
        if (it.value().is_null())
            data.erase(it.key());
        else if (it.value().is_string())
            data[it.key()] = it.value().get<std::string>();
        else
            data[it.key()] = json::json_to_compact_text(it.value());
    }
    return {};
}

EngineResult<void> apply_variable_modes(const KeyCall& call) {
    if (!call.value.is_object()) return {};
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto& modes = *(*n)->var_modes;
    for (auto it = call.value.begin(); it != call.value.end(); ++it) {
        // A string sets the mode for that key; anything else, not just null, removes the entry.
        // Keys left out of the object keep their mode.
        if (it.value().is_string())
            modes[it.key()] = it.value().get<std::string>();
        else
            modes.erase(it.key());
    }
    return {};
}

// Merges bindings key by key. A string binds the key to that variable and any other value unbinds
// it. When the key names a fill or stroke slot, the paints are adjusted too, but only if the
// binding really changes, so applying the same object twice does not adjust them a second time.
EngineResult<void> apply_bound_variables(const KeyCall& call) {
    if (!call.value.is_object()) return {};
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::Node& node = **n;
    for (auto it = call.value.begin(); it != call.value.end(); ++it) {
        const std::string& key = it.key();
        // Gives the paint list a key points into, or nullptr when the key is no paint slot or
        // belongs to some other list. With nullptr only the binding itself changes.
        auto paints_for = [&]() -> std::vector<model::Paint>* {
            auto slot = parse_paint_slot(key);
            if (!slot) return nullptr;
            if (slot->list == PaintList::fills) return &node.fills;
            if (slot->list == PaintList::strokes) return &node.strokes;
            return nullptr;
        };
        if (!it.value().is_string()) {
            // `erase` returns how many entries it removed, so unbinding a key that was not bound
            // leaves the paints alone.
            if (node.bound->erase(key) > 0)
                if (auto* paints = paints_for()) adjust_bound_solid_paint(*paints, key, false);
            continue;
        }
        const std::string& variable = it.value().get_ref<const std::string&>();
        // Both iterators are taken through the const access, so they can be compared with each
        // other. The comparison has to happen before the assignment at the end of the loop, which
        // would make every binding look unchanged.
        auto found = std::as_const(node.bound)->find(key);
        const bool same = found != std::as_const(node.bound)->end() && found->second == variable;
        if (!same)
            if (auto* paints = paints_for()) adjust_bound_solid_paint(*paints, key, true);
        (*node.bound)[key] = variable;
    }
    return {};
}

EngineResult<void> apply_component_properties(const KeyCall& call) {
    if (!call.value.is_object()) return {};
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto* instance = std::get_if<model::Instance>(&(*n)->kind);
    // Layers that are not instances are passed over with success. On an instance the values are
    // merged, so properties not named keep their value.
    if (!instance) return {};
    for (auto it = call.value.begin(); it != call.value.end(); ++it)
        instance->props[it.key()] = model::PropValue(it.value());
    return {};
}

// The first key of an export setting that the record does not have ("scale", "print.bleeds"); none when
// every key is known. The record reader would pass such keys over and store a setting not asked for.
std::optional<std::string> unknown_export_key(const json::Json& setting) {
    // These three lists decide what `apply_exports` lets through. A key that the record reader
    // learns must be added here as well, or it is refused before the reader sees it.
    static constexpr std::string_view kKeys[] = {"size",           "suffix",         "format",
                                                 "print",          "contentsOnly",   "includeBoundingBox",
                                                 "svgOutlineText", "svgIdAttribute", "svgSimplifyStroke"};
    static constexpr std::string_view kPrint[] = {"bleed", "cropMarks", "bleedMarks", "cmyk"};
    static constexpr std::string_view kSize[] = {"by", "value"};
    // Returns the first key outside `known`, with the prefix giving its place: `bleeds` inside
    // `print` is reported as `print.bleeds`. A value that is not an object has no keys to object
    // to; judging its type is left to the record reader.
    auto first_unknown = [](const json::Json& v, std::span<const std::string_view> known,
                            std::string_view prefix) -> std::optional<std::string> {
        if (!v.is_object()) return std::nullopt;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                return std::string(prefix) + it.key();
        return std::nullopt;
    };
    // Top-level keys are checked before the nested ones, so a setting with both `scale` and
    // `print.bleeds` wrong reports `scale`.
    if (auto k = first_unknown(setting, kKeys, "")) return k;
    if (!setting.is_object()) return std::nullopt;
    if (auto p = setting.find("print"); p != setting.end())
        if (auto k = first_unknown(*p, kPrint, "print.")) return k;
    if (auto z = setting.find("size"); z != setting.end())
        if (auto k = first_unknown(*z, kSize, "size.")) return k;
    return std::nullopt;
}

// Replaces the whole export list. Every setting is checked and decoded before the layer is taken
// for writing, so an error in any of them leaves the existing exports untouched.
EngineResult<void> apply_exports(const KeyCall& call) {
    // A copy is needed because `format` is rewritten in lower case below and the caller's value is
    // const.
    json::Json given = call.value;
    if (given.is_array())
        for (json::Json& setting : given) {
            if (auto key = unknown_export_key(setting))
                return invalid_params(call.command, fmt::format("unknown key `{}` in `exports`", *key));
            // Formats read in any letter case, as every other name does.
            if (auto f = setting.find("format"); f != setting.end() && f->is_string())
                *f = base::ascii_lowered(f->get_ref<const std::string&>());
        }
    // A value that is not an array skips the key check above and arrives here as given, so the
    // codec decides what to do with it.
    auto settings = json::ListCodec<model::json::ExportSettingCodec>::from_value(given);
    if (!settings) return fail(property_record_error(call.command, "exports", settings.error().to_string()));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::set_extra(**n, &model::NodeExtras::exports, std::move(*settings));
    return {};
}

EngineResult<void> apply_interactions(const KeyCall& call) {
    // The full list is decoded first and then replaces the old one; interactions are not merged.
    auto list = interactions_from_value(call.value);
    if (!list) return fail(property_record_error(call.command, "interactions", list.error().to_string()));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->interactions = std::move(*list);
    return {};
}

EngineResult<void> apply_style_link(const KeyCall& call) {
    // Only checks that the layer exists, so a missing one is reported before any style is looked
    // at. The change itself is made by `apply_style_to_node`, which gets the key to tell the five
    // style links apart.
    if (auto n = layer(call); !n) return fail(n.error());
    // `ref` is a view into `text`, so `text` must stay alive until the call below returns. When
    // the value yields no text, `ref` stays empty and is passed on that way.
    std::optional<std::string> text = value_text(call.value);
    std::optional<std::string_view> ref;
    if (text) ref = *text;
    return apply_style_to_node(call.doc, call.id, call.key, ref);
}

// Several spellings can share a handler, as `blend` and `blendMode` do. Only `apply_style_link`
// acts on which key was used, so an alias for any other handler needs just a new row here.
constexpr PropertyKey kKeys[] = {
    {"name", apply_name},
    {"visible", apply_visible},
    {"locked", apply_locked},
    {"opacity", apply_opacity},
    {"blend", apply_blend},
    {"blendMode", apply_blend},
    {"isMask", apply_is_mask},
    {"maskType", apply_mask_type},
    {"clip", apply_clip},
    {"clipsContent", apply_clip},
    {"devStatus", apply_dev_status},
    {"description", apply_description},
    {"background", apply_background},
    {"pluginData", apply_plugin_data},
    {"variableModes", apply_variable_modes},
    {"boundVariables", apply_bound_variables},
    {"componentProperties", apply_component_properties},
    {"exports", apply_exports},
    {"exportSettings", apply_exports},
    {"interactions", apply_interactions},
    {"overflow", apply_overflow},
    {"scrollPosition", apply_scroll_position},
    {"sectionContentsHidden", apply_section_contents_hidden},
    {"constrainProportions", apply_constrain_proportions},
    {"fillStyle", apply_style_link},
    {"textStyle", apply_style_link},
    {"gridStyle", apply_style_link},
    {"strokeStyle", apply_style_link},
    {"effectStyle", apply_style_link},
};

}  // namespace

// The span points at a constant table with static storage, so callers may keep it for the life of
// the program.
std::span<const PropertyKey> identity_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
