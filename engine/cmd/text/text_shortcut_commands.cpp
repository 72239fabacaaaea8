/*
 * Implements the formatting commands that take no value, only an optional list of layers. Toggles
 * first ask all_have whether the whole target has the attribute, then pass that one answer to
 * every style they change. Steps and fixed cases go directly to style_command, which edits the
 * selected characters during an edit and whole texts otherwise. Alignment is a setting of the
 * whole text, so it bypasses the character range. The test and the write resolve their targets
 * separately and have to agree on what a bare caret means.
 */
#include "engine/cmd/text/text_shortcut_commands.h"

#include <algorithm>

#include "engine/cmd/node/text_style_ranges.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/text/text_targets.h"
#include "engine/params/params.h"
#include "engine/values/text_style_steps.h"
#include "model/style_runs.h"
#include "model/text_format.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using StyleTest = bool (*)(const model::TextStyle&);

// Bold starts at weight 700, so 800 passes and 600 does not.
bool is_bold(const model::TextStyle& s) {
    return model::text_style_weight(s) >= 700;
}
bool is_italic(const model::TextStyle& s) {
    return model::style_is_italic(s);
}
// A style holds a single decoration value, so text is never underlined and struck through at once
// by these tests.
bool is_underlined(const model::TextStyle& s) {
    return s.decoration == model::TextDecoration::underline;
}
bool is_struck(const model::TextStyle& s) {
    return s.decoration == model::TextDecoration::strikethrough;
}

// Whether `test` holds for each stretch of equal style that overlaps the half-open range a to b.
// One failing stretch settles the answer.
bool range_passes(const model::TextData& text, std::uint64_t a, std::uint64_t b, StyleTest test) {
    const std::uint64_t n = model::text_char_count(text);
    // There is no character to look at in an empty text or from its end on, so the base style of
    // the text decides.
    if (n == 0 || a >= n) return test(text.style);
    for (const StyleStretch& st : text_style_stretches(text, n)) {
        // Stretches that merely touch the range are skipped. For 5 to 8, a stretch 0 to 5 ends too
        // early and one 8 to 12 starts too late, while 4 to 6 is tested.
        if (st.end <= a || st.start >= b) continue;
        // Stretches outside the styled runs are marked kBaseStyle and use the text's own style;
        // for others `source` is an index into `runs`, so the marker must be checked first.
        if (!test(st.source == kBaseStyle ? text.style : text.runs[st.source].style)) return false;
    }
    return true;
}

// Whether the whole target already has the attribute.
bool all_have(Session& s, const json::Json& params, StyleTest test) {
    auto tab = current_tab(s);
    // The false is harmless to the result: style_command looks up the tab again and returns the
    // error.
    if (!tab) return false;
    const model::Document& doc = *(*tab)->document;
    if (auto range = current_text_edit(s)) {
        const model::TextData* t = text_data_of(doc, range->id);
        if (!t) return false;
        const std::uint64_t n = model::text_char_count(*t);
        // A bare caret stands for the whole text, matching the range edit_target_texts will write.
        // Without this the toggle could test one stretch and change another.
        const std::uint64_t a = range->start == range->end ? 0 : range->start;
        const std::uint64_t b = range->start == range->end ? n : std::max(range->end, range->start + 1);
        return range_passes(*t, a, b, test);
    }
    // Only the listed layers are tested, not their descendants, though text_targets includes those
    // in the write. A listed layer that isn't text makes the answer false, so the toggle switches
    // the attribute on.
    for (NodeId id : ids_or_selection(s, params)) {
        const model::TextData* t = text_data_of(doc, id);
        if (!t || !range_passes(*t, 0, model::text_char_count(*t), test)) return false;
    }
    return true;
}

// Runs `step` on each style in the target range, in the same way as range_command in
// text_property_commands.cpp. The check for the edited layer turns a missing one into an error;
// without it the layer would be skipped and the command would still answer ok.
template <class StyleEdit>
CommandResult style_command(Session& s, const json::Json& params, StyleEdit step) {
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
    return json::Json{{"ok", true}};
}

template <class StyleEdit>
CommandResult toggle_command(Session& s, const json::Json& params, StyleTest test, StyleEdit step) {
    // The state is read once before the write and shared by all styles. In a half-bold selection
    // both halves get all = false and move the same way, where a flip per style would only swap
    // them.
    const bool all = all_have(s, params, test);
    return style_command(s, params, [&](model::TextStyle& st) { step(st, all); });
}

CommandResult bold(Session& s, const json::Json& p) {
    return toggle_command(s, p, is_bold, [](model::TextStyle& st, bool all) { bold_toggle(st, all); });
}
CommandResult italic(Session& s, const json::Json& p) {
    return toggle_command(s, p, is_italic, [](model::TextStyle& st, bool all) { slant_toggle(st, all); });
}
CommandResult underline(Session& s, const json::Json& p) {
    return toggle_command(s, p, is_underlined, [](model::TextStyle& st, bool all) {
        toggle_decoration(st, model::TextDecoration::underline, all);
    });
}
CommandResult strikethrough(Session& s, const json::Json& p) {
    return toggle_command(s, p, is_struck, [](model::TextStyle& st, bool all) {
        toggle_decoration(st, model::TextDecoration::strikethrough, all);
    });
}

// The size, weight, line height and spacing steps work on one style at a time, so mixed text steps
// from each style's own value and is not levelled to one.
CommandResult size_up(Session& s, const json::Json& p) {
    return style_command(s, p, font_size_up);
}
CommandResult size_down(Session& s, const json::Json& p) {
    return style_command(s, p, font_size_down);
}
CommandResult weight_up(Session& s, const json::Json& p) {
    return style_command(s, p, [](model::TextStyle& st) { weight_step(st, true); });
}
CommandResult weight_down(Session& s, const json::Json& p) {
    return style_command(s, p, [](model::TextStyle& st) { weight_step(st, false); });
}
CommandResult line_height_step_up(Session& s, const json::Json& p) {
    return style_command(s, p, line_height_up);
}
CommandResult line_height_step_down(Session& s, const json::Json& p) {
    return style_command(s, p, line_height_down);
}
CommandResult tracking_step_up(Session& s, const json::Json& p) {
    return style_command(s, p, tracking_up);
}
CommandResult tracking_step_down(Session& s, const json::Json& p) {
    return style_command(s, p, tracking_down);
}

// The case is a template argument, so each instance is a plain function with the handler signature
// and its lambda needs no capture. `align` below uses the same form.
template <model::TextCase Case>
CommandResult set_case(Session& s, const json::Json& p) {
    return style_command(s, p, [](model::TextStyle& st) { set_text_case(st, Case); });
}

template <model::TextAlignH Align>
CommandResult align(Session& s, const json::Json& p) {
    // The third argument adds the descendants of the edited layer, so text layers below it are
    // aligned as well.
    auto targets = text_targets(s, p, true);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    targets->editing = false;  // alignment belongs to the whole layer
    edit_target_texts(**tab, *targets, true,
                      [](model::TextData& text, std::uint64_t, std::uint64_t) { text.align_h = Align; });
    return json::Json{{"ok", true}};
}

}  // namespace

std::vector<CommandRecord> text_shortcut_commands() {
    // A view of a string literal, which lives for the whole program, so the rows may keep it after
    // the return.
    constexpr std::string_view kIds = "{ids?}";
    return {
        {"text.bold", "Bold", kIds, bold, true},
        {"text.italic", "Italic", kIds, italic, true},
        {"text.underline", "Underline", kIds, underline, true},
        {"text.strikethrough", "Strikethrough", kIds, strikethrough, true},
        {"text.alignLeft", "Align left", kIds, align<model::TextAlignH::left>, true},
        {"text.alignCenter", "Align center", kIds, align<model::TextAlignH::center>, true},
        {"text.alignRight", "Align right", kIds, align<model::TextAlignH::right>, true},
        {"text.alignJustify", "Justify", kIds, align<model::TextAlignH::justified>, true},
        {"text.sizeUp", "Increase font size", kIds, size_up, true},
        {"text.sizeDown", "Decrease font size", kIds, size_down, true},
        {"text.weightUp", "Increase font weight", kIds, weight_up, true},
        {"text.weightDown", "Decrease font weight", kIds, weight_down, true},
        {"text.lineHeightUp", "Increase line height", kIds, line_height_step_up, true},
        {"text.lineHeightDown", "Decrease line height", kIds, line_height_step_down, true},
        {"text.trackingUp", "Increase letter spacing", kIds, tracking_step_up, true},
        {"text.trackingDown", "Decrease letter spacing", kIds, tracking_step_down, true},
        {"text.caseOriginal", "Original case", kIds, set_case<model::TextCase::original>, true},
        {"text.caseUpper", "Uppercase", kIds, set_case<model::TextCase::upper>, true},
        {"text.caseLower", "Lowercase", kIds, set_case<model::TextCase::lower>, true},
        {"text.caseTitle", "Title case", kIds, set_case<model::TextCase::title>, true},
        {"text.caseSmallCaps", "Small caps", kIds, set_case<model::TextCase::smallCaps>, true},
    };
}

}  // namespace brendosta::engine
