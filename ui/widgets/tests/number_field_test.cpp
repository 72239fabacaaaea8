/*
 * Checks the number field, first through its pure helpers for formatting, parsing, scrubbing and
 * nudging, then as a whole widget driven by simulated pointer and key input. A widget test queues
 * input on a headless UI, draws one or more frames, and reads the returned change, the UI memory
 * and the announced nodes. Widget state lives in that memory under ids derived from the field's
 * key, so a test has to draw with the same key on every frame. The later tests cover the plain
 * text fields that share this style of editing, and a scrub that runs on beyond the window's edge.
 */
#include "ui/widgets/number_field.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_fields.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;

// Numbers show at most two decimals with trailing zeros dropped, so 2.999999999 reads "3" and the
// tie 0.125 goes up to "0.13". A tiny negative loses its sign, a huge value stops at the largest
// 64-bit integer, and infinity has no text. The label column is at least 24 wide and also depends
// on the field: a 40 wide label gets 48 of 80 but only 24 of 40.
TEST(NumberField, NumberTextAndLabelColumn) {
    EXPECT_EQ(format_field_number(12), "12");
    EXPECT_EQ(format_field_number(12.345), "12.35");
    EXPECT_EQ(format_field_number(0.1), "0.1");
    EXPECT_EQ(format_field_number(2.999999999), "3");
    EXPECT_EQ(format_field_number(0.125), "0.13");
    EXPECT_EQ(format_field_number(-0.001), "0");
    EXPECT_EQ(format_field_number(1e300), "9223372036854775807");
    EXPECT_EQ(format_field_number(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(label_column_width(8, 80), 24);
    EXPECT_EQ(label_column_width(40, 80), 48);
    EXPECT_EQ(label_column_width(40, 40), 24);
    EXPECT_EQ(field_accessible_name(LabelText{"W"}), "Width");
    EXPECT_EQ(field_accessible_name(LabelText{"H"}), "Height");
    EXPECT_EQ(field_accessible_name(LabelText{"X"}), "X");
    EXPECT_EQ(field_accessible_name(LabelIcon{Icon::CornerRadius, "Corner radius"}), "Corner radius");
    EXPECT_EQ(field_accessible_name(LabelNone{}), "");
}

// A scrub adds the scaled travel to the start value and snaps the sum to the step: 10 + 3.4 gives
// 13, and in fine mode 10 + 0.344 snaps to tenths and gives 10.3. A step of 0 leaves the value
// alone, and both modifiers together cancel to a factor of 1. The stored nudge pair applies only
// to a unitless field with step 1; otherwise the pair is the step and ten times the step.
TEST(NumberField, ScrubSnapsToTheStepAndNudgesFollowThePreference) {
    EXPECT_EQ(scrub_value(10, 3.4, 1, false), 13);
    EXPECT_EQ(scrub_value(10, 3.44 * 0.1, 1, true), 10.3);
    EXPECT_EQ(scrub_value(10, 3.4 * 10, 1, false), 44);
    EXPECT_EQ(scrub_value(10, 5, 0, false), 10);
    EXPECT_EQ(scrub_factor(true, true), 1);
    const std::pair<double, double> stored{0.5, 5};
    EXPECT_EQ(nudge_amounts(1, "", stored), stored);
    EXPECT_EQ(nudge_amounts(1, "%", stored), (std::pair<double, double>{1, 10}));
    EXPECT_EQ(nudge_amounts(0.1, "", stored), (std::pair<double, double>{0.1, 1}));
    EXPECT_EQ(nudge_amounts(1, "", std::nullopt), (std::pair<double, double>{1, 10}));
}

// The same text can mean different things depending on the field. "auto" sets 0 unless a
// placeholder is given, when it does nothing. "50%" is half of the current 10, so 5, but in a
// field whose own unit is "%" it is plainly 50. "+5" with no current value cannot be resolved and
// stays a relative change. Input of 257 characters is refused, although that many ones would still
// fit in a double.
TEST(NumberField, TypedInputThroughTheOneReader) {
    const std::optional<std::string> mixed = std::string("Mixed");
    EXPECT_EQ(parse_field_input(" auto ", std::nullopt, "", 10.0), FieldChange{(FieldSet{0, false, false})});
    EXPECT_EQ(parse_field_input(" auto ", mixed, "", 10.0), FieldChange{FieldNone{}});
    EXPECT_EQ(parse_field_input("50%", mixed, "", 10.0), FieldChange{(FieldSet{5, false, false})});
    EXPECT_EQ(parse_field_input("50%", mixed, "%", 10.0), FieldChange{(FieldSet{50, false, false})});
    EXPECT_EQ(parse_field_input("+5", mixed, "", std::nullopt),
              FieldChange{(FieldRelative{EntryOperation::add, 5})});
    EXPECT_EQ(parse_field_input(std::string(257, '1'), mixed, "", 10.0), FieldChange{FieldNone{}});
}

// Draws one field under the key "w" and records each change that is not empty, in order. The
// changes are never written back to args, so the field keeps showing 10 unless a test alters args
// itself.
struct FieldRig {
    testing::HeadlessUi h;
    NumberFieldArgs args;
    NumberFieldOutput last;
    std::vector<FieldChange> changes;
    FieldRig() {
        args.label = LabelText{"W"};
        args.value = 10;
        args.width = 120;
        args.placeholder = std::string("Mixed");
    }
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            last = number_field(ui, key_id("w"), args);
            if (!std::holds_alternative<FieldNone>(last.change)) changes.push_back(last.change);
        });
    }
    // Some results arrive a frame or more after the input, so tests draw several frames and then
    // look at what was collected.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

TEST(NumberField, TheVariableButtonOpensThePickerWithoutStartingAnEdit) {
    struct Case {
        float x;
        bool picker;
    };
    // In a field 120 wide, x = 109 falls on the variable button and x = 60 on the value area.
    for (const Case c : {Case{109, true}, Case{60, false}}) {
        FieldRig rig;
        rig.args.binding = Bindable{};
        int pickers = 0;
        const auto draw = [&] {
            rig.frame();
            if (std::holds_alternative<OpenVariablePicker>(rig.last.variable)) ++pickers;
        };
        // The pointer rests on its target for one frame before the click, so the button has
        // already been hovered when it is pressed.
        rig.h.move(c.x, 12);
        draw();
        rig.h.click(c.x, 12);
        for (int i = 0; i < 3; ++i)
            draw();
        // Exactly one request over the three frames: the picker is asked for once per click, not
        // on every frame after it.
        EXPECT_EQ(pickers, c.picker ? 1 : 0) << c.x;
        // The "buf" entry holds the typed text and exists only during an edit, so its presence
        // shows whether the click started one.
        EXPECT_EQ(rig.h.memory.get<std::string>(ui_support::child_id(key_id("w"), "buf")).has_value(),
                  !c.picker)
            << c.x;
    }
}

TEST(NumberField, ScrubbingTheLabel) {
    struct Case {
        bool alt, shift;
        float move;
        double want;
    };
    // The pointer travel is multiplied by 1, by 0.1 with alt or by 10 with shift: 3.44 with alt
    // adds 0.344 and snaps to 10.3, while 3.4 with shift adds 34.
    for (const Case c :
         {Case{false, false, 3.4f, 13}, Case{true, false, 3.44f, 10.3}, Case{false, true, 3.4f, 44}}) {
        FieldRig rig;
        rig.h.move(5, 12);
        rig.frame();
        // The arguments are shift and then alt, the reverse of their order in Case.
        rig.h.set_modifiers(c.shift, c.alt);
        rig.h.button(true);
        // The press is drawn before the pointer moves, so the travel is measured from x = 5.
        rig.frames(2);
        rig.h.move(5 + c.move, 12);
        rig.frame();
        ASSERT_FALSE(rig.changes.empty());
        const auto* set = std::get_if<FieldSet>(&rig.changes.back());
        ASSERT_NE(set, nullptr);
        EXPECT_DOUBLE_EQ(set->value, c.want) << c.alt << c.shift;
        EXPECT_TRUE(set->from_drag);
        EXPECT_FALSE(set->drag_finished);
        // Letting go reports the same value once more, now marked as finished, which lets a caller
        // tell the end of a drag from its steps.
        rig.h.button(false);
        rig.frames(2);
        const auto* done = std::get_if<FieldSet>(&rig.changes.back());
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(done->drag_finished);
        EXPECT_DOUBLE_EQ(done->value, c.want);
    }
}

TEST(NumberField, AMixedFieldCannotBeScrubbed) {
    FieldRig rig;
    // With has_value false there is no start value to add travel to, so 25 points of dragging must
    // report nothing, even though args.value still holds 10.
    rig.args.has_value = false;
    rig.h.move(5, 12);
    rig.frame();
    rig.h.button(true);
    rig.frames(2);
    rig.h.move(30, 12);
    rig.frames(2);
    EXPECT_TRUE(rig.changes.empty());
}

TEST(NumberField, TypingCommitsOnEnterAndEscapeDropsTheBuffer) {
    FieldRig rig;
    rig.frame();
    rig.h.click(80, 12);
    rig.frames(3);
    rig.h.type("+5");
    rig.frame();
    rig.h.key("Enter");
    rig.frames(2);
    ASSERT_EQ(rig.changes.size(), 1u);
    // "+5" is resolved against the shown 10 and arrives as an absolute 15; a relative change is
    // reported only when the field has no single value.
    EXPECT_EQ(rig.changes[0], FieldChange{(FieldSet{15, false, false})});
    EXPECT_FALSE(rig.h.memory.get<std::string>(ui_support::child_id(key_id("w"), "buf")));

    rig.changes.clear();
    rig.h.click(80, 12);
    rig.frames(3);
    rig.h.type("99");
    rig.frame();
    // The buffer is "99" and not "1099", because the click selects the old text and typing
    // replaces it.
    EXPECT_EQ(rig.h.memory.get<std::string>(ui_support::child_id(key_id("w"), "buf")), "99");
    rig.h.key("Escape");
    rig.frames(2);
    EXPECT_TRUE(rig.changes.empty());
    EXPECT_FALSE(rig.h.memory.get<std::string>(ui_support::child_id(key_id("w"), "buf")));

    // The unchanged text committed is no change.
    rig.h.click(80, 12);
    rig.frames(3);
    rig.h.key("Enter");
    rig.frames(2);
    EXPECT_TRUE(rig.changes.empty());
}

TEST(NumberField, ArrowKeysNudgeAFocusedField) {
    FieldRig rig;
    rig.frame();
    rig.h.click(80, 12);
    rig.frames(3);
    rig.h.key("Escape");  // focus stays on the value area, editing ends
    rig.frames(2);
    // Focus is placed by hand on the value area, so the arrow keys reach the field itself and not
    // its text editor.
    rig.h.memory.set(ui_support::key_id("brendosta_focus"), ui_support::child_id(key_id("w"), "value"));
    rig.h.key("Up", true);
    rig.frame();
    ASSERT_FALSE(rig.changes.empty());
    // The second argument of key holds shift, which picks the large nudge: 10 + 10 = 20.
    EXPECT_EQ(rig.changes.back(), FieldChange{(FieldSet{20, false, false})});
    rig.args.has_value = false;
    rig.h.key("Down");
    rig.frame();
    // Without a value the nudge cannot be absolute. Down is then expressed as adding -1, not as a
    // subtraction.
    EXPECT_EQ(rig.changes.back(), FieldChange{(FieldRelative{EntryOperation::add, -1})});
}

TEST(NumberField, AnnouncedWithItsNameAndFocusRing) {
    FieldRig rig;
    rig.frame();
    const AccessibilityFrame& a = accessibility_frame(rig.h.memory);
    const auto it = a.nodes.find(ui_support::child_id(key_id("w"), "value"));
    ASSERT_NE(it, a.nodes.end());
    // The node carries the spoken name "Width" for the label "W", and its value is the formatted
    // text of the number.
    EXPECT_EQ(it->second.name, "Width");
    EXPECT_EQ(it->second.value, "10");
    EXPECT_EQ(it->second.role, AccessRole::number_field);
}

// Being edited, the field is still announced: its node is the focused editor's.
TEST(NumberField, AnnouncedWhileEdited) {
    FieldRig rig;
    rig.frame();
    rig.h.click(80, 12);
    rig.frames(3);
    const std::optional<ui_support::WidgetId> focus =
        rig.h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    ASSERT_TRUE(focus);
    // Editing moves the focus from the "value" child to the "te" child, and the node has to move
    // with it. After Escape the node is found under "value" again.
    EXPECT_EQ(*focus, ui_support::child_id(key_id("w"), "te"));
    const AccessibilityFrame& a = accessibility_frame(rig.h.memory);
    const auto it = a.nodes.find(*focus);
    ASSERT_NE(it, a.nodes.end()) << "the edited field has no node";
    EXPECT_EQ(it->second.name, "Width");
    EXPECT_EQ(it->second.role, AccessRole::number_field);
    rig.h.key("Escape");
    rig.frames(2);
    EXPECT_TRUE(accessibility_frame(rig.h.memory).nodes.contains(ui_support::child_id(key_id("w"), "value")));
}

TEST(TextFields, AreaCommitsOnFocusLossAndNamesIgnoreBlankCommits) {
    testing::HeadlessUi h;
    std::optional<std::string> got;
    std::string note = "Hi";
    auto draw = [&](ui_support::Ui& ui) {
        if (auto r = text_area(ui, key_id("note"), note, "Add a note")) got = r;
    };
    h.frame(draw);
    h.click(40, 20);
    h.frames = 0;
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // End puts the caret after "Hi", so that the "!" is appended.
    h.key("End");
    h.type("!");
    h.frame(draw);
    h.key("Enter");  // a line break, no commit
    h.frame(draw);
    EXPECT_FALSE(got);
    // A click far outside takes the focus away, which is what commits the area; the line break
    // typed before is part of the text.
    h.click(400, 500);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "Hi!\n");

    std::optional<std::string> renamed;
    bool begin = true;
    auto name = [&](ui_support::Ui& ui) {
        auto [r, editing] = rename_label(ui, key_id("page"), "Page 1", {10, 10, 200, 30}, 11, begin);
        // The request to begin editing is true for a single frame, and setting it again starts the
        // second rename.
        begin = false;
        if (r) renamed = r;
    };
    for (int i = 0; i < 2; ++i)
        h.frame(name);
    h.type("   ");
    h.frame(name);
    h.key("Enter");
    h.frame(name);
    EXPECT_FALSE(renamed);  // only spaces: nothing
    begin = true;
    for (int i = 0; i < 2; ++i)
        h.frame(name);
    h.type(" Cover ");
    h.frame(name);
    h.key("Enter");
    h.frame(name);
    ASSERT_TRUE(renamed);
    // A name that is not blank is kept as typed, outer spaces included. "Page 1" is gone because
    // the text starts out selected.
    EXPECT_EQ(*renamed, " Cover ");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(TextFields, CompositionShowsAtTheCaretUntilCommitted) {
    testing::HeadlessUi h;
    std::optional<std::string> got;
    std::optional<ui_support::Rect> caret;
    auto draw = [&](ui_support::Ui& ui) {
        if (auto r = inline_text_field(ui, key_id("search"), "", {0, 0, 200, 24}, "Search", "Search"))
            got = r;
        caret = ui.text_input_rect();
    };
    h.frame(draw);
    h.click(20, 12);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // The preedit event stands for text an input method is still composing, so it is pushed
    // directly instead of through type.
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::preedit;
    e.text = "\u304B";
    h.queue.push(e);
    h.frame(draw);
    bool shown = false;
    for (const auto& s : h.painter.shapes())
        shown = shown || (s.kind == ui_support::PaintShape::Kind::galley && s.text == "\u304B");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(caret);
    EXPECT_EQ(h.memory.get<std::string>(ui_support::child_id(key_id("search"), "buf")), "");  // not yet typed
    // Typing delivers the final text, which takes the place of the composition: the commit holds
    // this character alone.
    h.type("\u6F22");
    h.frame(draw);
    h.key("Enter");
    h.frame(draw);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "\u6F22");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(NumberField, ScrubbingGoesOnPastTheWindowEdge) {
    FieldRig rig;
    // Only the rig's args are used here; the field is drawn in the separate narrow window below.
    rig.args.width = 120;
    // A field at the right edge of a narrow window: its label sits at x 0..24, so the window is 24 wide.
    testing::HeadlessUi narrow(24, 100, 1);
    std::vector<FieldChange> changes;
    std::optional<ui_support::Ui::PointerRequest> req;
    auto draw = [&](ui_support::Ui& ui) {
        const NumberFieldOutput out = number_field(ui, key_id("x"), rig.args);
        if (!std::holds_alternative<FieldNone>(out.change)) changes.push_back(out.change);
        req = ui.pointer_request();
    };
    narrow.move(20, 12);
    narrow.frame(draw);
    narrow.button(true);
    narrow.frame(draw);
    narrow.frame(draw);
    narrow.move(23.5f, 12);  // at the edge
    narrow.frame(draw);
    ui_support::InputEvent raw;
    raw.kind = ui_support::InputEvent::Kind::pointer_move;
    raw.x = 23.5f;
    raw.y = 12;
    // The position stays at the edge while dx reports 5 more, as when the pointer can move no
    // further but the mouse still does.
    raw.dx = 5;
    narrow.queue.push(raw);
    narrow.frame(draw);
    ASSERT_FALSE(changes.empty());
    EXPECT_DOUBLE_EQ(std::get<FieldSet>(changes.back()).value, 19);  // 10 + 3.5 + 5, snapped to the step
    ASSERT_TRUE(req);
    EXPECT_TRUE(req->capture);
    EXPECT_TRUE(req->relative);
    narrow.button(false);
    narrow.frame(draw);
    ASSERT_TRUE(req);
    EXPECT_FALSE(req->relative);
    ASSERT_TRUE(req->warp_to);
    // On release the pointer is sent back to x = 20, where the press began.
    EXPECT_EQ(req->warp_to->x, 20);
}

}  // namespace
}  // namespace brendosta::ui
