/*
 * Turns what a user does in the interaction editor into proto.interaction commands, and derives
 * from the model what the editor shows. A chosen label or a typed number first becomes a model
 * value, is then serialized under a single key, and proto_interaction_set_command adds the ids and
 * the index. The functions keep no state between calls: apart from run_animation_drag, which
 * executes on the session it is given, they hand the command or value back to the caller. A
 * rejected input comes back as an empty optional, so the caller has nothing to run.
 */
#include "ui/panels/prototype/interaction_editor.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/proto_actions.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

constexpr std::uint32_t kDefaultAfterDelayMs = 800;

// Asks the model instead of testing for CustomSpring, so the answer agrees with
// spring_duration_text and preview_play_seconds, which make the same call.
bool is_spring(const model::Easing& e) {
    return model::easing_spring(e).has_value();
}

}  // namespace

Command proto_interaction_set_command(const model::Document& doc, std::span<const NodeId> selection,
                                      NodeId layer, std::uint64_t index, const json::Json& fields) {
    json::Json p = json::Json::object();
    p["ids"] = ids_json(interactions_of_selection(doc, selection, layer));
    p["index"] = json::json_uint(index);
    // The fields are copied last, so one called "ids" or "index" would replace the value set
    // above. Anything but an object adds nothing, and the command then carries the target alone.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            p[it.key()] = it.value();
    return {"proto.interaction.set", std::move(p)};
}

Command proto_interaction_field(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                                std::uint64_t index, std::string_view key, json::Json value) {
    json::Json f = json::Json::object();
    f[std::string(key)] = std::move(value);
    return proto_interaction_set_command(doc, selection, layer, index, f);
}

// ---- Trigger

std::string_view trigger_kind_label(const model::Trigger& t) {
    // Indexed by the variant's position, so the order here has to follow the alternatives of
    // model::Trigger, not the order of kTriggerMenu. A new alternative needs its label at the same
    // position, as the lookup has no bounds check.
    static constexpr std::array<std::string_view, 10> kLabels = {
        "On click",    "While hovering", "While pressing", "On drag",     "Mouse enter",
        "Mouse leave", "Mouse down",     "Mouse up",       "After delay", "Key/Gamepad"};
    return kLabels[t.index()];
}

// Compares against the English labels, so the caller passes the key and not its translation.
model::Trigger trigger_from_label(std::string_view label, const model::Trigger& current) {
    if (label == "While hovering") return model::OnHover{};
    if (label == "While pressing") return model::OnPress{};
    if (label == "On drag") return model::OnDrag{};
    if (label == "Mouse enter") return model::MouseEnter{};
    if (label == "Mouse leave") return model::MouseLeave{};
    if (label == "Mouse down") return model::MouseDown{};
    if (label == "Mouse up") return model::MouseUp{};
    if (label == "After delay") {
        if (const auto* d = std::get_if<model::AfterDelay>(&current)) return *d;
        return model::AfterDelay{kDefaultAfterDelayMs};
    }
    if (label == "Key/Gamepad") {
        if (const auto* k = std::get_if<model::KeyPress>(&current)) return *k;
        return model::KeyPress{};
    }
    return model::OnClick{};
}

TriggerPick pick_trigger(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                         std::uint64_t index, const model::Interaction& it, std::string_view label) {
    const model::Trigger t = trigger_from_label(label, it.trigger);
    TriggerPick out{proto_interaction_field(doc, selection, layer, index, "trigger", trigger_to_json(t)),
                    false};
    // A key carried over from the current trigger needs no capture, while a fresh KeyPress does.
    // The command is built in both cases, so switching to a key trigger does not wait for the key.
    if (const auto* k = std::get_if<model::KeyPress>(&t)) out.start_capture = k->key.empty();
    return out;
}

// Also tells delay_commit where the delay is stored: inside the trigger for after, in the
// interaction's own delayMs for mouse.
DelayRow delay_row(const model::Trigger& t) {
    if (std::holds_alternative<model::AfterDelay>(t)) return DelayRow::after;
    if (std::holds_alternative<model::MouseEnter>(t) || std::holds_alternative<model::MouseLeave>(t) ||
        std::holds_alternative<model::MouseDown>(t) || std::holds_alternative<model::MouseUp>(t))
        return DelayRow::mouse;
    return DelayRow::none;
}

std::optional<double> delay_value(double v) {
    // NaN would pass through std::clamp unchanged and infinity would become a limit, so both are
    // refused first. The bounded result also fits the uint32 cast in delay_commit. For example,
    // 1499.6 gives 1500 and -5 gives 0.
    if (!std::isfinite(v)) return std::nullopt;
    return std::round(std::clamp(v, 0.0, 600000.0));
}

std::optional<Command> delay_commit(const model::Document& doc, std::span<const NodeId> selection,
                                    NodeId layer, std::uint64_t index, const model::Interaction& it,
                                    double v) {
    const std::optional<double> ms = delay_value(v);
    if (!ms) return std::nullopt;
    switch (delay_row(it.trigger)) {
        case DelayRow::after:
            // The delay is part of the trigger value here, so the whole trigger is written again
            // with the new ms.
            return proto_interaction_field(
                doc, selection, layer, index, "trigger",
                trigger_to_json(model::AfterDelay{static_cast<std::uint32_t>(*ms)}));
        case DelayRow::mouse:
            return proto_interaction_field(doc, selection, layer, index, "delayMs", json::json_f64(*ms));
        case DelayRow::none:
            break;
    }
    return std::nullopt;
}

std::string key_capture_text(const model::KeyModifiers& mods, std::string_view key) {
    model::KeyCombo combo{mods, std::string(key)};
    return model::key_combo_text(combo);
}

KeyCaptureOutcome key_captured(const model::Document& doc, std::span<const NodeId> selection, NodeId layer,
                               std::uint64_t index, const model::Interaction& it,
                               const model::KeyModifiers& mods, std::string_view key) {
    KeyCaptureOutcome out;
    const auto* current = std::get_if<model::KeyPress>(&it.trigger);
    // Returns the default outcome: capture stops and no command is given, so the recorded key
    // stays. With no key recorded yet, Escape passes this test and is itself recorded.
    if (key == "Escape" && current != nullptr && !current->key.empty()) return out;
    out.command = proto_interaction_field(doc, selection, layer, index, "trigger",
                                          trigger_to_json(model::KeyPress{key_capture_text(mods, key)}));
    return out;
}

std::vector<std::string> controller_rows(std::string_view recorded) {
    std::vector<std::string> out;
    // Rows keep the order of controller_buttons(), so a row's index identifies its button without
    // taking the tick off the text.
    for (std::string_view b : controller_buttons())
        out.push_back((base::ascii_iequal(b, recorded) ? "\u2713 " : "") + std::string(b));
    return out;
}

std::string key_box_text(bool capturing, std::string_view key) {
    // Capturing is tested first, so an already recorded key is hidden while a new one is awaited.
    if (capturing) return std::string(tr("Press a key\u2026"));
    if (key.empty()) return std::string(tr("Click to record a key"));
    return std::string(key);
}

// ---- Animation

model::Transition transition_from_label(std::string_view label, const model::Transition& current) {
    // Read from the current value because the new kind replaces it. Push to the right followed by
    // Slide in stays right, but going through Dissolve in between drops the direction and Slide in
    // starts at left.
    const model::Direction d = model::transition_direction(current).value_or(model::Direction::left);
    if (label == "Dissolve") return model::Dissolve{};
    if (label == "Smart animate") return model::SmartAnimate{};
    if (label == "Move in") return model::MoveIn{d};
    if (label == "Move out") return model::MoveOut{d};
    if (label == "Push") return model::Push{d};
    if (label == "Slide in") return model::SlideIn{d};
    if (label == "Slide out") return model::SlideOut{d};
    return model::Instant{};
}

model::Transition with_direction(const model::Transition& t, model::Direction d) {
    return std::visit(
        [&](auto k) -> model::Transition {
            // The check is made at compile time for each kind: those without a direction member
            // come back unchanged, and a new directional kind is handled without an edit here.
            if constexpr (requires { k.direction; }) k.direction = d;
            return k;
        },
        t);
}

AnimationRows animation_rows(const model::Interaction& it) {
    AnimationRows r;
    r.direction = model::transition_direction(it.transition).has_value();
    // Instant has nothing to time, so the easing stored on the interaction is not looked at and
    // its rows stay off.
    if (std::holds_alternative<model::Instant>(it.transition)) return r;
    r.easing = true;
    // Set independently of the parameter count: an easing that resolves to a spring without being
    // a CustomSpring shows a settle time and no parameters.
    r.spring = is_spring(it.easing);
    if (std::holds_alternative<model::CustomBezier>(it.easing)) r.parameters = 4;
    if (std::holds_alternative<model::CustomSpring>(it.easing)) r.parameters = 3;
    return r;
}

std::vector<model::Easing> easing_options() {
    // Matches kEasingLabels position by position, so an entry added or moved here needs the same
    // change there.
    return {model::Linear{},
            model::EaseIn{},
            model::EaseOut{},
            model::EaseInOut{},
            model::EaseInBack{},
            model::EaseOutBack{},
            model::EaseInOutBack{},
            model::Gentle{},
            model::Quick{},
            model::Bouncy{},
            model::Slow{},
            model::CustomBezier{0.42, 0, 0.58, 1},
            model::CustomSpring{1, 100, 15}};
}

// Compares the kinds alone, by variant index: CustomSpring{2, 300, 20} is kept when the list's
// CustomSpring{1, 100, 15} is chosen.
model::Easing pick_easing(const model::Easing& current, const model::Easing& entry) {
    return current.index() == entry.index() ? current : entry;
}

std::optional<double> duration_value(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // The floor is 1 where a delay may be 0, so 0.2 becomes 1.
    return std::round(std::clamp(v, 1.0, 10000.0));
}

std::string spring_duration_text(const model::Easing& e) {
    const std::optional<model::CustomSpring> s = model::easing_spring(e);
    // An easing without a spring gives an empty text, as its duration is typed and not derived.
    if (!s) return {};
    const double ms = std::round(model::spring_settle_time_s(*s) * 1000);
    return std::to_string(static_cast<long long>(ms)) + " ms";
}

std::vector<double> easing_parameters(const model::Easing& e) {
    // Rounds what is shown and leaves the stored value alone: 0.4249 shows as 0.42. The order of
    // the returned values is the index order with_easing_parameter takes, and their number equals
    // AnimationRows::parameters for a transition with easing.
    auto r2 = [](double v) { return std::round(100 * v) / 100; };
    if (const auto* b = std::get_if<model::CustomBezier>(&e))
        return {r2(b->x1), r2(b->y1), r2(b->x2), r2(b->y2)};
    if (const auto* s = std::get_if<model::CustomSpring>(&e))
        return {r2(s->mass), r2(s->stiffness), r2(s->damping)};
    return {};
}

std::optional<model::Easing> with_easing_parameter(const model::Easing& e, std::size_t i, double v) {
    if (!std::isfinite(v)) return std::nullopt;
    if (const auto* b = std::get_if<model::CustomBezier>(&e)) {
        if (i >= 4) return std::nullopt;
        model::CustomBezier n = *b;
        // Points into the copy n, in the order easing_parameters lists the values, so index i
        // means the same field in both.
        std::array<double*, 4> p = {&n.x1, &n.y1, &n.x2, &n.y2};
        *p[i] = v;
        // The clamps cover the whole curve, not just the changed value. Keeping x within 0..1
        // leaves a single y for each moment in time, while y may go beyond 0..1 so that the curve
        // can overshoot.
        n.x1 = std::clamp(n.x1, 0.0, 1.0);
        n.x2 = std::clamp(n.x2, 0.0, 1.0);
        n.y1 = std::clamp(n.y1, -5.0, 5.0);
        n.y2 = std::clamp(n.y2, -5.0, 5.0);
        return n;
    }
    if (const auto* s = std::get_if<model::CustomSpring>(&e)) {
        if (i >= 3) return std::nullopt;
        model::CustomSpring n = *s;
        std::array<double*, 3> p = {&n.mass, &n.stiffness, &n.damping};
        *p[i] = v;
        // Mass and stiffness are kept above zero, so a typed mass of 0 becomes 0.01. Damping may
        // be exactly 0.
        n.mass = std::clamp(n.mass, 0.01, 100.0);
        n.stiffness = std::clamp(n.stiffness, 1.0, 10000.0);
        n.damping = std::clamp(n.damping, 0.0, 1000.0);
        return n;
    }
    return std::nullopt;
}

// Opens the gesture on each step because nothing here tells the first step from a later one. The
// caller has to pass finished once at the end, or the gesture is left open.
void run_animation_drag(engine::Session& s, const Command& step, bool finished) {
    (void)engine::begin_gesture(s, "Edit");
    (void)engine::execute_command(s, step.id, step.params);
    // Closed after the last step has run, so the final value belongs to the same undo step.
    if (finished) (void)engine::end_gesture(s);
}

double preview_play_seconds(const model::Easing& e, std::uint32_t duration_ms) {
    if (const std::optional<model::CustomSpring> s = model::easing_spring(e))
        return model::spring_settle_time_s(*s);
    return duration_ms / 1000.0;
}

PreviewProgress preview_progress(double play_seconds, double elapsed, bool hovered) {
    // The floor keeps the division below away from zero for a very short play.
    const double d = std::max(play_seconds, 0.05);
    // After the play the dot rests at the end for 0.6 seconds before the next round. With a play
    // of 0.3 the period is 0.9, so at 1.0 seconds the dot is 0.1 into its second round and t is
    // about 0.33.
    const double period = d + 0.6;
    // Written as a negated comparison so that a NaN elapsed time also counts as finished when not
    // hovered.
    if (!(elapsed < 2 * period) && !hovered) return {1, false};
    const double e = std::max(elapsed, 0.0);
    return {std::min(std::fmod(e, period) / d, 1.0), true};
}

// ---- Delete and the editor's frame

RemoveOutcome remove_proto_interaction(bool prototype_tab, const std::optional<ProtoEditorTarget>& target,
                                       const model::Document* doc, std::span<const NodeId> selection) {
    RemoveOutcome out;
    // On another tab, or without a target or document, the outcome stays empty and the key is left
    // for others to handle.
    if (!prototype_tab || !target || doc == nullptr) return out;
    out.close = true;
    const model::Node* n = doc->nodes.find(target->layer);
    // The layer or the interaction is gone: the editor closes, but consumed stays false and there
    // is no command.
    if (n == nullptr || target->index >= n->interactions.size()) return out;
    json::Json p = json::Json::object();
    p["ids"] = ids_json(interactions_of_selection(*doc, selection, target->layer));
    p["index"] = json::json_uint(target->index);
    out.command = Command{"proto.interaction.remove", std::move(p)};
    out.consumed = true;
    return out;
}

float interaction_editor_scroll_height(float screen_bottom, float editor_top) {
    // Leaves 64 below the body: a screen bottom of 900 and an editor top of 200 give 636, while a
    // bottom of 300 gives the minimum of 160.
    return std::max(screen_bottom - editor_top - 64, 160.0f);
}

}  // namespace brendosta::ui
