/*
 * Draws a numeric field and reports what the user did with it as a value, a relative change or a
 * variable action; storing the result is left to the caller. number_field runs once a frame and
 * branches first to the variable chip if one is bound, then to the shown value or the open editor.
 * An edit is open exactly while a text buffer lies in widget memory under an id derived from the
 * field's, so ids must stay the same from frame to frame. Typed text goes through
 * parse_field_input, arrow keys through nudge_amounts and label drags through scrub_value.
 */
#include "ui/widgets/number_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_text.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::WidgetId;

const WidgetId kNudge = ui_support::key_id("field_nudge");

// Six decimals drop binary noise, so 0.1 + 0.2 becomes 0.3 rather than 0.30000000000000004. A
// value that isn't finite passes through unchanged.
double round6(double v) {
    return std::isfinite(v) ? std::round(v * 1e6) / 1e6 : v;
}

// Kept in widget memory from frame to frame of a drag. start is the value at its beginning and
// accumulated the unrounded change since, so movements smaller than one step add up instead of
// being lost.
struct ScrubState {
    double start = 0;
    double accumulated = 0;
    float last_x = 0;
    bool relative = false;  // the pointer sat at the window's edge: device motion only from then on
};

FieldChange from_entry(const NumberEntry& e) {
    // Both flags are false for a typed entry; a scrub sets the first, and the second on its last
    // frame.
    if (const auto* s = std::get_if<EntrySet>(&e)) return FieldSet{s->value, false, false};
    if (const auto* r = std::get_if<EntryRelative>(&e)) return FieldRelative{r->operation, r->operand};
    return FieldNone{};
}

std::string shown_label(const FieldLabel& label) {
    if (const auto* t = std::get_if<LabelText>(&label)) return t->text;
    return {};
}

}  // namespace

std::string format_field_number(double v) {
    if (!std::isfinite(v)) return {};
    // Two decimals are shown: 3.14159 becomes 3.14, and 2.999 becomes 3, which then goes out as an
    // integer.
    const double r = std::round(v * 100) / 100;
    const double whole = std::round(r);
    if (std::abs(r - whole) < 1e-9) {
        // The literal is 2^63, one past the largest int64; converting a double that large is
        // undefined, so both ends are clamped first.
        if (whole >= 9.2233720368547758e18) return base::format_int(std::numeric_limits<std::int64_t>::max());
        if (whole <= -9.2233720368547758e18)
            return base::format_int(std::numeric_limits<std::int64_t>::min());
        return base::format_int(static_cast<std::int64_t>(whole));
    }
    return base::format_positional(r);
}

float label_column_width(float text_width, float field_width) {
    // The 12 is 8 before the text and 4 after. In a field 100 wide, text of 80 gets min(92, 68) =
    // 68, leaving 32 for the value; text of 10 gets the floor of 24. The floor wins in fields
    // narrower than 56.
    return std::max(std::min(text_width + 12, field_width - 32), 24.0f);
}

std::string field_accessible_name(const FieldLabel& label) {
    return std::visit(
        [](const auto& l) -> std::string {
            using T = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<T, LabelText>) {
                if (l.text == "W") return std::string(tr("Width"));
                if (l.text == "H") return std::string(tr("Height"));
                return l.text;
            } else if constexpr (std::is_same_v<T, LabelIcon> || std::is_same_v<T, LabelNameOnly>) {
                return l.name;
            } else {
                return {};
            }
        },
        label);
}

std::pair<double, double> nudge_amounts(double step, std::string_view suffix,
                                        std::optional<std::pair<double, double>> stored) {
    // The stored pair holds only for fields with no suffix and a step of 1. Others use their own
    // step: 0.1 gives 0.1 and 1. Both stored numbers must be finite and above zero, else the pair
    // is ignored.
    if (suffix.empty() && step == 1 && stored && std::isfinite(stored->first) && stored->first > 0 &&
        std::isnormal(stored->second) && stored->second > 0)
        return *stored;
    return {step, 10 * step};
}

double scrub_factor(bool alt, bool shift) {
    if (alt && shift) return 1;
    if (alt) return 0.1;
    if (shift) return 10;
    return 1;
}

double scrub_value(double start, double accumulated, double step, bool alt) {
    const double q = alt ? step * 0.1 : step;
    // Guards the division below: a zero, negative, subnormal or non-finite step leaves the value
    // where it began.
    if (!(std::isnormal(q) && q > 0)) return start;
    // Whole steps are counted from start, not from zero: 10.5 with 3.4 accumulated and a step of 1
    // gives 13.5; with Alt the step is 0.1 and the result 13.9.
    const double v = start + std::round(accumulated / q) * q;
    return std::isfinite(v) ? round6(v) : start;
}

FieldChange parse_field_input(std::string_view text, const std::optional<std::string>& placeholder,
                              std::string_view suffix, std::optional<double> value) {
    NumberEntryField field;
    // A placeholder switches the automatic word off, so a "Mixed" field can't be set to 0 by
    // typing "Auto".
    field.accepts_auto = !placeholder.has_value();
    field.unit = suffix;
    field.current = value;
    field.auto_word = tr("Auto");
    return from_entry(parse_number_entry(text, field));
}

void field_nudge_set(ui_support::WidgetMemory& memory, double small, double big) {
    memory.set(kNudge, std::pair{small, big});
}

std::optional<std::pair<double, double>> field_nudge_get(const ui_support::WidgetMemory& memory) {
    return memory.get<std::pair<double, double>>(kNudge);
}

std::string_view variable_chip_text(std::string_view name) {
    // The last part of a grouped name is enough for the chip: "space/inner/small" gives "small".
    // The tooltip and the accessibility node carry the whole name.
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string variable_field_accessible_name(const FieldLabel& label, std::string_view variable) {
    if (const auto* t = std::get_if<LabelText>(&label); t && t->text.empty()) return std::string(variable);
    if (std::holds_alternative<LabelNone>(label)) return std::string(variable);
    return field_accessible_name(label);
}

VariableAction variable_chip_field(ui_support::Ui& ui, WidgetId id, const FieldLabel& label, Rect rect,
                                   std::string_view name) {
    const auto& t = ui.tokens();
    const float cy = (rect.y0 + rect.y1) / 2;
    const Rect detach{rect.x1 - 11 - 9, cy - 9, rect.x1 - 11 + 9, cy + 9};
    // The detach button claims the pointer before the field under it, so a click on it is a detach only.
    const WidgetId detach_id = ui_support::child_id(id, "detach");
    const Response d = ui.interact(detach_id, detach, Sense::click);
    const Response field = ui.interact(ui_support::child_id(id, "field"), rect, Sense::click);
    ui.painter().fill_rect(rect, t[12], kFieldRadius);
    if (field.hovered || d.hovered) ui.painter().stroke_rect(rect, t[13], kFieldRadius, 1);
    float column = 4;
    if (const auto* text = std::get_if<LabelText>(&label)) {
        column = label_column_width(ui.text_width(text->text, kUiFontSize), rect.width());
        const std::string shown =
            elide_text_to_width(ui, text->text, kUiFontSize, std::max(column - 12, 1.0f));
        const auto g = ui.text(shown, kUiFontSize);
        ui.painter().galley(g, {rect.x0 + 8, cy - g->height / 2}, t[6]);
    } else if (const auto* icon = std::get_if<LabelIcon>(&label)) {
        column = 24;
        paint_icon(ui.painter(), {rect.x0 + 13 - 7, cy - 7, rect.x0 + 13 + 7, cy + 7}, icon->icon, t[9],
                   ui.ppp());
    }
    const Rect chip{rect.x0 + column - 2, rect.y0 + 3, detach.x0 - 2, rect.y1 - 3};
    ui.painter().fill_rect(chip, t[10], 4);
    ui.painter().stroke_rect(chip, t[3], 4, 1);
    const auto g = ui.text(variable_chip_text(name), kUiFontSize);
    // A long name is cut at the chip's edge instead of elided. The clip must be popped before the
    // detach icon, which lies outside it, is painted.
    ui.painter().push_clip({chip.x0 + 5, chip.y0, chip.x1 - 5, chip.y1});
    ui.painter().galley(g, {chip.x0 + 5, (chip.y0 + chip.y1) / 2 - g->height / 2}, t[5]);
    ui.painter().pop_clip();
    name_by_tooltip(ui, detach_id, d, tr("Detach variable"));
    // The icon shows on hover or focus only, but the button takes clicks and is recorded for
    // accessibility in every frame.
    if (field.hovered || d.hovered || d.has_focus) {
        if (d.hovered) ui.painter().fill_rect(detach, t[10], 4);
        paint_icon(ui.painter(), {detach.x0 + 3, detach.y0 + 3, detach.x1 - 3, detach.y1 - 3}, Icon::Detach,
                   t[9], ui.ppp());
    }
    record_node(ui.memory(), detach_id,
                AccessNode{AccessRole::button, std::string(tr("Detach variable")), {}, {}, {}, detach});
    record_node(ui.memory(), field.id,
                AccessNode{AccessRole::button,
                           variable_field_accessible_name(label, name),
                           std::string(name),
                           {},
                           {},
                           rect,
                           {},
                           {},
                           true});
    name_by_tooltip(ui, field.id, field, name);
    if (d.clicked) return DetachVariable{};
    if (field.clicked) return OpenVariablePicker{{rect.x0, rect.y1}};
    return VariableActionNone{};
}

NumberFieldOutput number_field(ui_support::Ui& ui, WidgetId id, const NumberFieldArgs& a) {
    NumberFieldOutput out;
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(a.width, kControlHeight);
    // A bound field is drawn wholly as a chip: no editor, scrub or nudge runs, and out.change
    // keeps its default.
    if (const auto* bound = std::get_if<BoundVariable>(&a.binding)) {
        out.variable = variable_chip_field(ui, id, a.label, r, bound->name);
        return out;
    }
    // The label column.
    float m = 6;
    std::string label_text = shown_label(a.label);
    if (std::holds_alternative<LabelIcon>(a.label)) m = 24;
    if (!label_text.empty()) m = label_column_width(ui.text_width(label_text, kUiFontSize), a.width);
    const Rect value_area{r.x0 + m, r.y0, r.x1, r.y1};
    const Rect scrub_area{r.x0, r.y0, r.x0 + m, r.y1};
    const WidgetId value_id = ui_support::child_id(id, "value");
    const WidgetId scrub_id = ui_support::child_id(id, "scrub");
    const WidgetId editor_id = ui_support::child_id(id, "te");
    const WidgetId buffer_id = ui_support::child_id(id, "buf");
    const WidgetId select_id = ui_support::child_id(id, "selectall");
    const WidgetId start_id = ui_support::child_id(id, "start");
    const WidgetId scrub_state_id = ui_support::child_id(id, "scrub_state");
    const WidgetId fresh_id = ui_support::child_id(id, "fresh");
    // Read once here, so an edit opened further down shows its editor only from the next call.
    std::optional<std::string> buffer = ui.memory().get<std::string>(buffer_id);
    const bool editing = buffer.has_value();
    // A value can be present and yet not finite; it is then shown as the bare suffix, and the
    // editor opens empty.
    const bool finite_value = a.has_value && std::isfinite(a.value);

    ui.painter().fill_rect(r, t[12], kFieldRadius);
    const Response scrub = ui.interact(scrub_id, scrub_area, Sense::drag, false);
    // The variable button claims the pointer before the value area under it, so a click on it opens the
    // picker instead of the editor.
    const Rect var_rect{r.x1 - 11 - 9, (r.y0 + r.y1) / 2 - 9, r.x1 - 11 + 9, (r.y0 + r.y1) / 2 + 9};
    const WidgetId var_id = ui_support::child_id(id, "variable");
    // Not a Tab stop: Tab goes from value to value (W to H), the pointer reaches the button.
    const Response vb = !editing && std::holds_alternative<Bindable>(a.binding)
                            ? ui.interact(var_id, var_rect, Sense::click, false)
                            : Response{};
    const Response value = editing ? Response{} : ui.interact(value_id, value_area, Sense::click);

    std::string placeholder_text = a.placeholder ? *a.placeholder : std::string(tr("Auto"));
    // While it is edited the editor holds the focus: the node goes with it, so that a screen reader
    // follows the field into its editing.
    record_node(ui.memory(), editing ? editor_id : value_id,
                AccessNode{AccessRole::number_field,
                           field_accessible_name(a.label),
                           finite_value ? format_field_number(a.value) + a.suffix : std::string(),
                           placeholder_text,
                           {},
                           value_area});
    if (editing)
        ui.painter().stroke_rect(r, kFocusColour, kFieldRadius, 1);
    else if (value.hovered || scrub.hovered)
        ui.painter().stroke_rect(r, t[13], kFieldRadius, 1);

    // Label.
    if (!label_text.empty()) {
        const std::string shown = elide_text_to_width(ui, label_text, kUiFontSize, m - 12);
        const auto g = ui.text(shown, kUiFontSize);
        ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[6]);
        if (shown != label_text && scrub.hovered) ui.set_tooltip(scrub_id, label_text);
    } else if (const auto* icon = std::get_if<LabelIcon>(&a.label)) {
        const float cx = r.x0 + m / 2 + 1, cy = r.y0 + 12;
        paint_icon(ui.painter(), {cx - 7, cy - 7, cx + 7, cy + 7}, icon->icon, t[9], ui.ppp());
    }
    if (scrub.hovered || scrub.dragged) ui.set_cursor(ui_support::CursorKind::resize_horizontal);

    // Scrubbing.
    if (a.has_value && (scrub.dragged || scrub.drag_stopped)) {
        const ui_support::FrameInput& in = ui.input();
        const float x = in.pointer_x.value_or(scrub.press_origin.x);
        auto state = ui.memory().get<ScrubState>(scrub_state_id);
        double dx;
        // The state outlives its drag, so drag_started has to replace it; otherwise the next drag
        // would go on from the old start value.
        if (scrub.drag_started || !state) {
            // last_x begins at the press, not at the pointer's present place, so movement made
            // before the drag was recognised counts too.
            state = ScrubState{a.value, 0, scrub.press_origin.x};
        }
        dx = x - state->last_x;
        state->last_x = x;
        // At the window's edge the pointer stops; its device motion carries the scrub on, with the
        // pointer hidden until the drag ends and then put back where the drag began.
        const ui_support::Rect screen = ui.screen();
        const bool at_edge = x <= screen.x0 + 1 || x >= screen.x1 - 1;
        // Device motion is used only while the pointer itself hasn't moved, so no movement is
        // counted twice. Once set, relative holds for the rest of the drag, even away from the
        // edge.
        if (dx == 0 && (at_edge || state->relative) && in.raw_dx != 0) {
            dx = in.raw_dx / ui.ppp();
            state->relative = true;
        }
        ui_support::Ui::PointerRequest req;
        req.capture = !scrub.drag_stopped;
        req.relative = state->relative && !scrub.drag_stopped;
        if (scrub.drag_stopped && state->relative) req.warp_to = scrub.press_origin;
        ui.request_pointer(req);
        // The modifier weighs this frame's movement only: 12 to the right at step 1 adds 12, or
        // 120 with Shift, and pressing Shift midway leaves the earlier part as it was.
        state->accumulated += dx * a.step * scrub_factor(in.alt, in.shift);
        ui.memory().set(scrub_state_id, *state);
        // Computed from the value kept when the drag began, so the field's own updated value
        // doesn't feed back into it.
        out.change =
            FieldSet{scrub_value(state->start, state->accumulated, a.step, in.alt), true, scrub.drag_stopped};
    }

    const auto [small, big] = nudge_amounts(a.step, a.suffix, field_nudge_get(ui.memory()));
    // Takes the first Up or Down pressed in this frame and ignores further ones; any reports
    // whether there was one.
    auto nudge = [&, small = small, big = big](bool& any) -> double {
        any = false;
        for (const ui_support::InputEvent& e : ui.input().keyboard) {
            if (e.kind != ui_support::InputEvent::Kind::key || !e.down) continue;
            if (e.name == "Up" || e.name == "Down") {
                any = true;
                const double d = e.shift ? big : small;
                return e.name == "Up" ? d : -d;
            }
        }
        return 0;
    };

    if (!editing) {
        // Shown value.
        std::string shown;
        ui_support::Colour colour = t[5];
        if (a.has_value)
            shown = (finite_value ? format_field_number(a.value) : std::string()) + a.suffix;
        else {
            shown = placeholder_text;
            colour = t[6];
        }
        const std::string fitted = elide_text_to_width(ui, shown, kUiFontSize, value_area.width());
        const auto g = ui.text(fitted, kUiFontSize);
        ui.painter().galley(g, {value_area.x0, (r.y0 + r.y1) / 2 - g->height / 2}, colour);
        // Arrow keys while focused.
        if (value.has_focus) {
            bool any = false;
            const double d = nudge(any);
            if (any) {
                // A single value is moved here: 10 with Shift and Up gives 20 at a step of 1 with
                // no stored pair. A field without one sends out the step as an addition instead.
                if (a.has_value)
                    out.change = FieldSet{round6(a.value + d), false, false};
                else
                    out.change = FieldRelative{EntryOperation::add, d};
            }
        }
        // Start editing on a click, or on typing while focused.
        std::string typed;
        bool typed_then_enter = false;
        if (value.has_focus)
            for (const ui_support::InputEvent& e : ui.input().keyboard) {
                if (e.kind == ui_support::InputEvent::Kind::text && !e.ctrl) typed += e.text;
                // Enter counts only after some text. Events are read in order, so text that
                // follows it in the same frame is dropped.
                if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Enter" &&
                    !typed.empty()) {
                    typed_then_enter = true;
                    break;
                }
            }
        // Typed and entered within one frame: the value is taken at once, with no editing left open.
        if (typed_then_enter) {
            out.change = parse_field_input(typed, a.placeholder, a.suffix,
                                           finite_value ? std::optional(a.value) : std::nullopt);
            return out;
        }
        if (value.clicked || !typed.empty()) {
            // The start text is kept beside the buffer, to tell at the end whether anything
            // changed. After typing, the buffer holds the typed text instead, so "5" over "10"
            // already counts as a change.
            std::string start = finite_value ? format_field_number(a.value) : std::string();
            ui.memory().set(start_id, start);
            // Typing into a focused field starts with what was typed.
            ui.memory().set(buffer_id, typed.empty() ? start : typed);
            // A click selects the whole text so that typing replaces it; typed text must stay
            // unselected, or the next key would overwrite it.
            ui.memory().set(select_id, typed.empty());
            ui.memory().set(fresh_id, true);
            ui.request_focus(editor_id);
        }
        // Variable button.
        if (std::holds_alternative<Bindable>(a.binding)) {
            const Rect& b = var_rect;
            const bool inside = ui.input().pointer_x && ui.input().pointer_y &&
                                r.contains({*ui.input().pointer_x, *ui.input().pointer_y});
            if (inside || vb.has_focus) {
                if (vb.hovered) ui.painter().fill_rect(b, t[10], 4);
                paint_icon(ui.painter(), {b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3}, Icon::Variable, t[9],
                           ui.ppp());
            }
            name_by_tooltip(ui, var_id, vb, tr("Apply variable"));
            if (vb.clicked) out.variable = OpenVariablePicker{{r.x0, r.y1}};
        }
        ui_support::Response ring = value;
        record_focus_ring(ui.memory(), {}, ring);
        return out;
    }

    // Editing.
    std::string text = *buffer;
    // This flag and the one for selecting are taken, not just read, so each holds for a single
    // frame of the edit.
    const bool first_frame = ui.memory().take<bool>(fresh_id).value_or(false);
    if (first_frame && ui.focused() != editor_id) ui.request_focus(editor_id);
    const bool by_click = ui.memory().take<bool>(select_id).value_or(false);
    if (by_click) {
        // Stored under the editor's id before text_editor runs below, so that the selection is
        // there in the edit's first frame.
        EditState st;
        select_all(text, st);
        ui.memory().set(ui_support::child_id(editor_id, "edit_state"), st);
    } else if (first_frame) {
        EditState st;
        // Cursor and anchor together at the end mean an empty selection, so further keys add to
        // what was typed.
        st.cursor = st.anchor = char_count(text);
        ui.memory().set(ui_support::child_id(editor_id, "edit_state"), st);
    }
    const Rect edit_rect{value_area.x0, r.y0 + 4, value_area.x0 + value_area.width() - 6, r.y1 - 4};
    const EditorResponse ed = text_editor(ui, editor_id, text, edit_rect, kUiFontSize, false);
    const std::string start = ui.memory().get<std::string>(start_id).value_or(std::string());
    auto finish = [&] {
        ui.memory().remove<std::string>(buffer_id);
        ui.memory().remove<std::string>(start_id);
        ui.surrender_focus(editor_id);
    };
    if (ed.keys.up || ed.keys.down) {
        bool any = false;
        const double d = nudge(any);
        // The text is read before stepping, so an unfinished sum counts: "2+3" and Up at a step of
        // 1 give 6, which replaces the text.
        const FieldChange parsed = parse_field_input(text, a.placeholder, a.suffix,
                                                     finite_value ? std::optional(a.value) : std::nullopt);
        if (const auto* s = std::get_if<FieldSet>(&parsed)) {
            const double v = round6(s->value + d);
            text = std::isfinite(v) ? format_field_number(v) : std::string();
            out.change = FieldSet{v, false, false};
        } else if (!a.has_value) {
            // There is no number to step from, as in an empty "Mixed" field: the step goes out as
            // an addition and the text stays.
            out.change = FieldRelative{EntryOperation::add, d};
        }
    }
    const bool lost_focus = ui.focused() != editor_id;
    // Tested before the commit below, so Escape drops the text unread even if the focus was lost
    // in the same frame.
    if (ed.keys.escape) {
        finish();
        return out;
    }
    // The Enter that opened the field by a click or a key doesn't close it again; after typing it does.
    if ((ed.keys.enter && (!first_frame || !by_click)) || lost_focus) {
        // Unchanged text sends nothing, which keeps the full value: 3.14159 opens as "3.14" and
        // would be cut to that by merely leaving the field.
        if (text != start)
            out.change = parse_field_input(text, a.placeholder, a.suffix,
                                           finite_value ? std::optional(a.value) : std::nullopt);
        finish();
        return out;
    }
    ui.memory().set(buffer_id, text);
    return out;
}

NumberFieldOutput number_field_mixed(ui_support::Ui& ui, WidgetId id, NumberFieldArgs args) {
    // Besides being shown, the placeholder makes parse_field_input refuse the automatic word.
    // has_value is left as passed, so the caller must have it false for "Mixed" to appear.
    args.placeholder = std::string(tr("Mixed"));
    return number_field(ui, id, args);
}

}  // namespace brendosta::ui
