/*
 * Sets text properties from a value in the parameters and switches paragraph list styles. Each
 * handler reads its value first and fails before any write when it is unusable. Character
 * properties (case, decoration, link, variable axes) go through range_command and reach only the
 * selected characters during an edit; properties of the whole text (features, indent, spacing,
 * line limit) go through layer_command. List styles work on paragraphs and have their own route in
 * set_list_style, which also decides whether a toggle sets or clears. All of them end in
 * edit_target_texts.
 */
#include "engine/cmd/text/text_property_commands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/node/property_language.h"
#include "engine/cmd/node/text_style_ranges.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/text/text_targets.h"
#include "engine/params/params.h"
#include "engine/values/text_data_edits.h"
#include "engine/values/text_style_steps.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Upper limit for indent and spacing, and also for the number of lines in text.maxLines.
constexpr double kMaxParagraphValue = 10000;

json::Json ok() {
    return json::Json{{"ok", true}};
}

// Applies `step` to each style in the target range: the selection while editing, the whole text
// for a bare caret or for layers picked outside an edit. A vanished edited layer is reported here,
// since edit_target_texts would skip it and the command would answer ok. The document sync is
// requested only while editing.
template <class StyleEdit>
CommandResult range_command(Session& s, const json::Json& params, StyleEdit step) {
    auto targets = text_targets(s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (targets->editing && !model::node_by_id(*(*tab)->document, targets->edited))
        return fail(NoSuchNode{targets->edited});
    edit_target_texts(**tab, *targets, targets->editing,
                      [&](model::TextData& text, std::uint64_t a, std::uint64_t b) {
                          edit_text_style_range(text, a, b, [&](model::TextStyle& st) { step(st); });
                      });
    return ok();
}

// Applies `edit` to the whole TextData of each target and ignores the range. During an edit the
// targets are the edited layer and its descendants, and the sync is always requested.
template <class LayerEdit>
CommandResult layer_command(Session& s, const json::Json& params, LayerEdit edit) {
    auto targets = text_targets(s, params, true);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    targets->editing = false;
    edit_target_texts(**tab, *targets, true,
                      [&](model::TextData& text, std::uint64_t, std::uint64_t) { edit(text); });
    return ok();
}

CommandResult text_case(Session& s, const json::Json& p) {
    const json::Json* v = param_value(p, "case");
    auto index = v ? keyword_index(*v, model::kTextCaseNames) : std::nullopt;
    if (!index) return invalid_params("text.case", "`case`: original|upper|lower|title|smallCaps");
    // The position in the name table is cast straight to the enum, so kTextCaseNames must keep the
    // order of model::TextCase. The same holds for the decoration and list style tables below.
    const auto value = static_cast<model::TextCase>(*index);
    return range_command(s, p, [&](model::TextStyle& st) { set_text_case(st, value); });
}

CommandResult text_decoration(Session& s, const json::Json& p) {
    const json::Json* v = param_value(p, "decoration");
    auto index = v ? keyword_index(*v, model::kTextDecorationNames) : std::nullopt;
    if (!index) return invalid_params("text.decoration", "`decoration`: none|underline|strikethrough");
    const auto value = static_cast<model::TextDecoration>(*index);
    return range_command(s, p, [&](model::TextStyle& st) { set_decoration(st, value); });
}

CommandResult text_link(Session& s, const json::Json& p) {
    auto url = required_text_param("text.link", p, "url");
    if (!url) return fail(url.error());
    return range_command(s, p, [&](model::TextStyle& st) { set_link(st, *url); });
}

// Only a JSON true counts; 1 or "true" reads as false, and the existing entries are then kept.
bool replace_flag(const json::Json& p) {
    const json::Json* v = param_value(p, "replace");
    return v && v->is_boolean() && v->get<bool>();
}

CommandResult text_set_variations(Session& s, const json::Json& p) {
    constexpr std::string_view kId = "text.setVariations";
    const json::Json* v = param_value(p, "variations");
    if (!v || !v->is_object())
        return invalid_params(kId, "variations: {axis: number}, e.g. {\"wght\": 550, \"wdth\": 85}");
    // The axes are parsed once, before any layer is touched, so a bad entry fails the whole
    // command with no text changed.
    auto axes = font_variations_value(kId, *v);
    if (!axes) return fail(axes.error());
    const bool replace = replace_flag(p);
    return range_command(s, p, [&](model::TextStyle& st) { set_variations(st, replace, *axes); });
}

CommandResult text_set_features(Session& s, const json::Json& p) {
    constexpr std::string_view kId = "text.setFeatures";
    const json::Json* v = param_value(p, "features");
    if (!v) return invalid_params(kId, "features: {tag: bool}, e.g. {\"liga\": false}");
    auto features = font_features_value(kId, *v);
    if (!features) return fail(features.error());
    const bool replace = replace_flag(p);
    // Features are stored per text, not per character, so a selection doesn't narrow them. A tag
    // set to unset is erased, which hands it back to the font, whereas off is stored as false.
    // With liga on and kern off, unsetting liga leaves only kern off; with `replace` the map is
    // emptied first, so kern goes too.
    return layer_command(s, p, [&](model::TextData& text) {
        if (replace) text.features.clear();
        for (const auto& [tag, state] : *features) {
            if (state == FeatureState::unset)
                text.features.erase(tag);
            else
                text.features[tag] = state == FeatureState::on;
        }
    });
}

// Infinity and NaN become 0 before the clamp, so infinity does not end up at the maximum. For
// finite input, -5 gives 0 and 20000 gives 10000.
double paragraph_value(double v) {
    if (!std::isfinite(v)) v = 0;
    return std::min(std::max(v, 0.0), kMaxParagraphValue);
}

CommandResult text_paragraph_indent(Session& s, const json::Json& p) {
    auto v = required_number_param("text.paragraphIndent", p, "indent");
    if (!v) return fail(v.error());
    const double value = paragraph_value(*v);
    return layer_command(s, p, [&](model::TextData& text) { text.paragraph_indent = value; });
}

CommandResult text_paragraph_spacing(Session& s, const json::Json& p) {
    auto v = required_number_param("text.paragraphSpacing", p, "spacing");
    if (!v) return fail(v.error());
    const double value = paragraph_value(*v);
    return layer_command(s, p, [&](model::TextData& text) { text.paragraph_spacing = value; });
}

CommandResult text_max_lines(Session& s, const json::Json& p) {
    auto v = required_number_param("text.maxLines", p, "lines");
    if (!v) return fail(v.error());
    // Fractions are cut, not rounded: 2.9 gives 2 lines, and 0.5 gives 0, which means no limit.
    // Negative numbers also end at 0.
    const auto lines = static_cast<std::uint32_t>(std::trunc(std::clamp(*v, 0.0, kMaxParagraphValue)));
    return layer_command(s, p, [&](model::TextData& text) {
        text.max_lines = lines;
        // A limit needs the truncate mode to take effect as described in the command table.
        // Setting 0 removes the limit but leaves the resize mode as it is.
        if (lines != 0) text.auto_resize = model::TextAutoResize::truncate;
    });
}

// ---- Paragraph list styles

// Whether every candidate's paragraphs (the selection's while editing) already share this style.
bool all_listed(const model::Document& doc, const std::vector<NodeId>& ids,
                std::optional<TextEditRange> range, model::ListStyle style) {
    for (NodeId id : ids) {
        const model::TextData* t = text_data_of(doc, id);
        // The ids come in without their descendants, so a selected layer that isn't text counts as
        // not listed, and a toggle then sets the style instead of clearing it.
        if (!t) return false;
        const std::uint64_t a = range ? range->start : 0;
        const std::uint64_t b = range ? range->end : model::text_char_count(*t);
        // Paragraphs with no common style count as not listed either.
        auto shared = model::list_style_of_range(*t, a, b);
        if (!shared || shared->list != style) return false;
    }
    return true;
}

// With `toggle`, the style is cleared only if all candidates already have it. For one bulleted and
// one plain text layer, the first bullet command makes both bulleted and the second sets both to
// none. The state is read before anything is written, so every target gets the same `write`.
CommandResult set_list_style(Session& s, const json::Json& params, model::ListStyle style, bool toggle) {
    const std::optional<TextEditRange> range = current_text_edit(s);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // An active edit takes precedence over `ids` and the selection, just as it does in
    // text_targets, so the test and the write look at the same layer.
    const std::vector<NodeId> candidates =
        range ? std::vector<NodeId>{range->id} : ids_or_selection(s, params);
    const bool all = all_listed(*(*tab)->document, candidates, range, style);
    const model::ListStyle write = all && toggle ? model::ListStyle::none : style;
    auto targets = text_targets(s, params);
    if (!targets) return fail(targets.error());
    // The selection's paragraphs while editing, a caret's own paragraph included.
    TextTargets whole = *targets;
    whole.editing = false;
    edit_target_texts(**tab, whole, true, [&](model::TextData& text, std::uint64_t, std::uint64_t) {
        const std::uint64_t n = model::text_char_count(text);
        // The range handed to the callback is ignored because it would be the whole text. With a
        // caret at 12, this passes 12 to 12, so only the caret's paragraph changes. Outside an
        // edit the range is 0 to n.
        const std::uint64_t a = targets->editing ? targets->start : 0;
        const std::uint64_t b = targets->editing ? targets->end : n;
        set_paragraph_list_style(text, a, b, write);
    });
    return ok();
}

CommandResult bullet_list(Session& s, const json::Json& p) {
    return set_list_style(s, p, model::ListStyle::bulleted, true);
}
CommandResult number_list(Session& s, const json::Json& p) {
    return set_list_style(s, p, model::ListStyle::numbered, true);
}
CommandResult list_style(Session& s, const json::Json& p) {
    const json::Json* v = param_value(p, "style");
    // `list` is read when `style` is absent or null.
    if (!v || v->is_null()) v = param_value(p, "list");
    auto index = v ? keyword_index(*v, model::kListStyleNames) : std::nullopt;
    if (!index) {
        // With no document open, that is reported ahead of the bad parameter.
        if (!current_tab(s)) return fail(NoOpenDocument{});
        return invalid_params("text.listStyle", "`style`: none|bulleted|numbered");
    }
    // No toggle here: asking for the style a text already has keeps it.
    return set_list_style(s, p, static_cast<model::ListStyle>(*index), false);
}

}  // namespace

// The ids are repeated as literals in the handlers' error messages, so renaming a command means
// changing both places.
std::vector<CommandRecord> text_property_commands() {
    return {
        {"text.link", "Create link", "{url, ids?}", text_link, true},
        {"text.bulletList", "Bulleted list", "{ids?}  while editing: the selected paragraphs", bullet_list,
         true},
        {"text.numberList", "Numbered list", "{ids?}  while editing: the selected paragraphs", number_list,
         true},
        {"text.case", "Letter case", "{case: original|upper|lower|title|smallCaps, ids?}", text_case, true},
        {"text.decoration", "Decoration", "{decoration: none|underline|strikethrough, ids?}", text_decoration,
         true},
        {"text.listStyle", "List style",
         "{style: none|bulleted|numbered, ids?, list? (same as style)}  while editing: the selected "
         "paragraphs",
         list_style, true},
        {"text.paragraphIndent", "Paragraph indent", "{indent (px), ids?}", text_paragraph_indent, true},
        {"text.paragraphSpacing", "Paragraph spacing", "{spacing (px), ids?}", text_paragraph_spacing, true},
        {"text.maxLines", "Max lines", "{lines (0 = no limit; truncates), ids?}", text_max_lines, true},
        {"text.setFeatures", "OpenType features",
         "{features: {tag: bool | null (font default)}, replace? (clear others first), id?/ids?, ids? (in "
         "place of id)}",
         text_set_features, true},
        {"text.setVariations", "Variable font axes",
         "{variations: {axis: number | null (style default)}, replace? (clear others first), id?/ids?, ids? "
         "(in place of id)}; "
         "while "
         "editing: the selected range",
         text_set_variations, true},
    };
}

}  // namespace brendosta::engine
