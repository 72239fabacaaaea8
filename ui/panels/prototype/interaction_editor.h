#pragma once
// The interaction editor's fields as values: the command every field writes through, the trigger picker
// with its delays, key capture and controller list, the animation section (transition, direction,
// easing, duration, custom parameters), the curve preview's timing and the Delete key's rule.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "model/easing.h"
#include "model/prototype.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// proto.interaction.set with the edit ids, the index and each key of `fields` (an object).
Command proto_interaction_set_command(const model::Document& doc, std::span<const NodeId> selection,
                                      NodeId layer, std::uint64_t index, const json::Json& fields);
// One changed field.
Command proto_interaction_field(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                                std::uint64_t index, std::string_view key, json::Json value);

// ---- Trigger

// The picker's labels in menu order; an empty one stands for a separator.
inline constexpr std::array<std::string_view, 13> kTriggerMenu = {i18n::tr_key("On click"),
                                                                  i18n::tr_key("On drag"),
                                                                  i18n::tr_key("While hovering"),
                                                                  i18n::tr_key("While pressing"),
                                                                  "",
                                                                  i18n::tr_key("Key/Gamepad"),
                                                                  "",
                                                                  i18n::tr_key("Mouse enter"),
                                                                  i18n::tr_key("Mouse leave"),
                                                                  i18n::tr_key("Mouse down"),
                                                                  i18n::tr_key("Mouse up"),
                                                                  "",
                                                                  i18n::tr_key("After delay")};
// The English label of the trigger's kind ("After delay", "Key/Gamepad" without their values).
std::string_view trigger_kind_label(const model::Trigger& t);
// "After delay" keeps its ms (else 800), "Key/Gamepad" its key (else empty); anything unknown clicks.
model::Trigger trigger_from_label(std::string_view label, const model::Trigger& current);
struct TriggerPick {
    Command command;
    bool start_capture = false;  // a key trigger without a key waits for one
};
TriggerPick pick_trigger(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                         std::uint64_t index, const model::Interaction& it, std::string_view label);

enum class DelayRow : std::uint8_t { none, mouse, after };
DelayRow delay_row(const model::Trigger& t);
// A typed, stepped or released delay: clamped to 0..600000 and rounded; none when not finite.
std::optional<double> delay_value(double v);
// The command of a committed delay: the trigger's ms for After delay, delayMs for the mouse triggers.
std::optional<Command> delay_commit(const model::Document& doc, std::span<const NodeId> selection,
                                    NodeId layer, std::uint64_t index, const model::Interaction& it,
                                    double v);

// "Ctrl+Alt+Shift+Cmd+" as held, then the key's name.
std::string key_capture_text(const model::KeyModifiers& mods, std::string_view key);
// A key pressed while capturing: capture ends; the key is recorded unless it is Escape over a recorded
// key (which cancels).
struct KeyCaptureOutcome {
    bool stop_capture = true;
    std::optional<Command> command;
};
KeyCaptureOutcome key_captured(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                               std::uint64_t index, const model::Interaction& it,
                               const model::KeyModifiers& mods, std::string_view key);
// The controller list's rows: "✓ " before the recorded button (ASCII case ignored).
std::vector<std::string> controller_rows(std::string_view recorded);
// The key box text (English keys for the prompts): capturing, empty or the key.
std::string key_box_text(bool capturing, std::string_view key);

// ---- Animation

inline constexpr std::array<std::string_view, 8> kTransitionLabels = {
    i18n::tr_key("Instant"),  i18n::tr_key("Dissolve"), i18n::tr_key("Smart animate"),
    i18n::tr_key("Move in"),  i18n::tr_key("Move out"), i18n::tr_key("Push"),
    i18n::tr_key("Slide in"), i18n::tr_key("Slide out")};
inline constexpr std::array<std::string_view, 4> kDirectionLabels = {
    i18n::tr_key("Left"), i18n::tr_key("Right"), i18n::tr_key("Up"), i18n::tr_key("Down")};
inline constexpr std::array<std::string_view, 13> kEasingLabels = {i18n::tr_key("Linear"),
                                                                   i18n::tr_key("Ease in"),
                                                                   i18n::tr_key("Ease out"),
                                                                   i18n::tr_key("Ease in and out"),
                                                                   i18n::tr_key("Ease in back"),
                                                                   i18n::tr_key("Ease out back"),
                                                                   i18n::tr_key("Ease in and out back"),
                                                                   i18n::tr_key("Gentle"),
                                                                   i18n::tr_key("Quick"),
                                                                   i18n::tr_key("Bouncy"),
                                                                   i18n::tr_key("Slow"),
                                                                   i18n::tr_key("Custom bezier"),
                                                                   i18n::tr_key("Custom spring")};

// The new kind from its label; the direction carries over from a directional kind, else Left.
model::Transition transition_from_label(std::string_view label, const model::Transition& current);
model::Transition with_direction(const model::Transition& t, model::Direction d);
// What the section shows under the transition row.
struct AnimationRows {
    bool direction = false;
    bool easing = false;  // with the duration and the preview
    int parameters = 0;   // 4 for a custom bezier, 3 for a custom spring
    bool spring = false;  // the duration is the spring's settle time, read-only
};
AnimationRows animation_rows(const model::Interaction& it);
// The easing list's thirteen entries: the named ones, then the custom ones with their defaults.
std::vector<model::Easing> easing_options();
// Re-choosing the current kind keeps its parameters.
model::Easing pick_easing(const model::Easing& current, const model::Easing& entry);
// A typed, stepped or dragged duration: clamped to 1..10000 and rounded; none when not finite.
std::optional<double> duration_value(double v);
// "920 ms": the spring's settle time in whole milliseconds.
std::string spring_duration_text(const model::Easing& e);
// The custom parameters shown (rounded to two decimals) and a new value for one of them, clamped.
std::vector<double> easing_parameters(const model::Easing& e);
std::optional<model::Easing> with_easing_parameter(const model::Easing& e, std::size_t i, double v);

// Runs one drag step of a duration or parameter straight through the engine inside the "Edit" gesture
// (opened by the first step, closed when `finished`), so the whole drag is one undo step. Errors are
// dropped: the next step tries again.
void run_animation_drag(engine::Session& s, const Command& step, bool finished);

// The preview's playing time in seconds: the spring's settle time, else the duration.
double preview_play_seconds(const model::Easing& e, std::uint32_t duration_ms);
// The dot's progress `elapsed` seconds into the play; `hovered` loops it, otherwise it rests at the
// end after two periods. `moving` says whether the dot still moves (and asks for repaints).
struct PreviewProgress {
    double t = 1;
    bool moving = false;
};
PreviewProgress preview_progress(double play_seconds, double elapsed, bool hovered);

// ---- Delete and the editor's frame

// Delete or Backspace with the editor open: only on the Prototype tab; a stale target just closes.
struct RemoveOutcome {
    bool close = false;
    std::optional<Command> command;
    bool consumed = false;
};
RemoveOutcome remove_proto_interaction(bool prototype_tab, const std::optional<ProtoEditorTarget>& target,
                                       const model::Document* doc, std::span<const NodeId> selection);
// The body's scroll height below the editor's top: at least 160.
float interaction_editor_scroll_height(float screen_bottom, float editor_top);

}  // namespace brendosta::ui
