// The drawn Prototype tab with its interaction editor open, run headless on a real session: the variable
// fields of the set-variable and condition editors open the picker and a pick sends the action's or the
// condition's command; delay and offset scrubs commit at release; Escape during key capture; dragging an
// action row.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "model/expr.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/proto_tab_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/shell/key_dispatch.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;
using ui_support::PaintShape;
using ui_support::Rect;

// The parse result is dereferenced unchecked, so the text must be valid JSON; the callers here
// pass only literals.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Gives the variable a single value, stored under the mode key "VariableCollectionId:1/1". The
// collection id and that key must match the ones Doc registers, or the variable would have no
// value in the collection's one mode. The caller keeps `type` and the alternative held by `v` in
// agreement; nothing here compares them.
model::Variable variable(std::string id, std::string name, model::VariableType type, model::VariableValue v) {
    model::Variable out;
    out.id = std::move(id);
    out.name = std::move(name);
    out.collection = "VariableCollectionId:1";
    out.resolved_type = type;
    out.values["VariableCollectionId:1/1"] = std::move(v);
    return out;
}

// A frame holding a rectangle whose one interaction holds the action under test.
struct Doc {
    PanelInputBuilder b{"Proto"};
    // Two tests write the layer's id as 3 in their expected parameters, so they depend on the ids
    // the builder hands out for the nodes added in the constructor.
    NodeId frame = 0, layer = 0;
    // Tests may still replace the interactions or add nodes through `b` afterwards, but only
    // before a Rig is constructed, because the Rig builds its session from the builder at that
    // point.
    explicit Doc(model::Action action) {
        auto& vars = b.document().variables;
        vars.collections.push_back(
            {"VariableCollectionId:1", "Tokens", {{"VariableCollectionId:1/1", "Mode 1"}}, {}});
        // The two numbers hold different values, 2 and 5, so a value shown or stored after a pick
        // tells which variable it came from. The boolean and the string give the type filter
        // something to leave out.
        vars.variables = {
            variable("VariableID:1", "count", model::VariableType::number, model::NumberValue{2}),
            variable("VariableID:2", "total", model::VariableType::number, model::NumberValue{5}),
            variable("VariableID:3", "done", model::VariableType::boolean, model::BooleanValue{true}),
            variable("VariableID:4", "label", model::VariableType::string, model::StringValue{"Hi"})};
        frame = b.add(model::Frame{}, "Home", 0, 0, 300, 300);
        layer = b.add(model::Rectangle{}, "Button", 10, 10, 80, 30, frame);
        model::Interaction it;
        it.actions.push_back(std::move(action));
        b.node(layer).interactions = {it};
    }
};

// The tab drawn 420 points from the left, so the editor fits beside it, with the picker over both.
struct Rig {
    AppState app;
    testing::HeadlessUi h{1000, 700};
    // The journal's length once setup is done; `commands()` skips the entries before it, so a test
    // counts only what its own input caused.
    std::size_t journal_start = 0;
    NodeId layer = 0;
    // Keys waiting for the key dispatch. They are kept apart from those given to `h`, which reach
    // the drawn widgets.
    std::vector<KeyboardEvent> keys;
    // The session is built with the layer selected, and the editor is opened on interaction 0 by
    // writing its target into the UI memory instead of by a click. Frames are drawn before
    // returning because the tests look up drawn text and widget bounds straight away.
    explicit Rig(Doc& d)
        : app(app_state_new(testing::session_for(d.b.select({d.layer}).build()), PlatformServices{})),
          layer(d.layer) {
        app.right_tab = RightTab::prototype;
        set_proto_editor(h.memory, ProtoEditorTarget{d.layer, 0});
        journal_start = app.session.journal.size();
        frames(3);
    }
    // As the window does: the frame's keys go to the key dispatch first, then the panels draw.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            key_dispatch(app, keys, 0, keyboard_skip(app, false));
            // A key is dispatched in one frame only. Without this, the two frames drawn by `key()`
            // would dispatch an Escape twice, and the second could act on the state the first had
            // just left.
            keys.clear();
            h.frame([&](ui_support::Ui& ui) {
                ui.indent(420);
                proto_interactions_section(app, ui);
                show_variable_picker(app, ui);
            });
        }
    }
    // Feeds the key by both routes, the dispatch through `keys` and the widgets through `h`, so a
    // test can check which of them acts on it. Calling `h.key` directly reaches the widgets alone.
    void key(std::string_view name) {
        KeyboardEvent e;
        e.key = std::string(name);
        keys.push_back(e);
        h.key(name);
        frames(2);
    }
    // Rebuilds the list from the journal on each call, so a result taken earlier does not grow.
    // The mode is filled in as `ui`, not read from the journal, and each entry must have
    // parameters, since they are dereferenced.
    std::vector<testing::RecordedCommand> commands() const {
        std::vector<testing::RecordedCommand> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.push_back({app.session.journal[i].command, *app.session.journal[i].params, CommandMode::ui});
        return out;
    }
    // Looks the document up through the current tab on every call, so a check made after a command
    // reads the tab's present document.
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    // The first action of the layer's first interaction, at the top level. For a conditional this
    // is the conditional itself, not an action inside one of its blocks.
    const model::Action& action() const { return doc().nodes.find(layer)->interactions[0].actions[0]; }
    // The last drawn text that reads `t`, or null.
    const PaintShape* text(std::string_view t) const {
        // The match is on the whole string. The last one wins because the picker is drawn after
        // the tab: when both show the same name, the picker's row is found. Tests read the
        // rectangle before they draw further frames.
        const PaintShape* found = nullptr;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) found = s;
        return found;
    }
    bool click_text(std::string_view t) {
        const PaintShape* s = text(t);
        // Text that is not drawn gives false and no click, which is why callers wrap this in
        // ASSERT_TRUE.
        if (s == nullptr) return false;
        click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
        return true;
    }
    void click(float x, float y) {
        h.click(x, y);
        frames(3);
    }
    // A press at `from`, a move by `dx`, `dy` and a release there; the commands seen before the release.
    std::size_t drag(ui_support::Point from, float dx, float dy) {
        // The pointer rests on the start point for a frame before the press, so the widget there
        // has been drawn under it first.
        h.move(from.x, from.y);
        frames(1);
        h.button(true);
        frames(2);
        // The move is split into four steps with a frame after each, so the widget sees a gradual
        // drag: a `dx` of 10 passes through 2.5, 5 and 7.5 before 10.
        for (int step = 1; step <= 4; ++step) {
            h.move(from.x + dx * static_cast<float>(step) / 4, from.y + dy * static_cast<float>(step) / 4);
            frames(1);
        }
        // Counted while the button is still down. A caller expecting 0 here and one command
        // afterwards proves that the commit belongs to the release.
        const std::size_t before = commands().size();
        h.button(false);
        frames(3);
        return before;
    }
    // The bounds of the drawn widget of `role` named `name` (any name when empty) showing `value`.
    std::optional<Rect> node(AccessRole role, std::string_view name,
                             std::optional<std::string_view> value = {}) {
        // Returns the first node that fits in the order of the walk, so a search without a name
        // needs a value that singles out the field, such as "800ms".
        for (const auto& [id, n] : accessibility_frame(h.memory).nodes)
            if (n.role == role && (name.empty() || n.name == name) && (!value || n.value == *value))
                return n.bounds;
        return std::nullopt;
    }
};

// Writes the first block's condition as text using the document's variables, so ids appear as
// names, as in "count == 2". The rig's action must be a conditional, otherwise `std::get` throws.
std::string condition_text(const Rig& rig) {
    const auto& c = std::get<model::Conditional>(rig.action().kind);
    return model::expr_to_text(*c.blocks[0].condition, rig.doc().variables);
}

TEST(ProtoDrawn, TheSetVariableFieldPicksTheActionsVariable) {
    // The stored 7 equals no variable's value, so finding it after a pick shows it was kept and
    // not copied from the picked variable.
    model::SetVariable set{"VariableID:1", model::PropValue(json::json_f64(7)), std::nullopt};
    Doc d(model::Action{set});
    Rig rig(d);
    ASSERT_TRUE(rig.text("count"));
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
    ASSERT_TRUE(rig.click_text("count"));
    const auto request = variable_picker_request_get(rig.h.memory);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, (PickerTarget{PickRequest{PickedFor::set_variable, 0, {{0}, d.layer, 0}}}));
    EXPECT_EQ(request->type_filter, VariableTypeFilter::any);
    ASSERT_TRUE(rig.text("Variables"));

    // Another number variable keeps the stored value.
    ASSERT_TRUE(rig.click_text("total"));
    // A pick also ends the request, so the next click on the field starts a new one.
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "proto.action.set");
    // The command carries the whole action, not just the new variable: the value stays 7.0
    // although "total" itself holds 5.
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(R"({"ids":[3],"index":0,"path":[0],)"
                             R"("action":{"type":"setVariable","variable":"VariableID:2","value":7.0}})")));
    EXPECT_EQ(std::get<model::SetVariable>(rig.action().kind).variable, "VariableID:2");

    // A boolean one takes its own value: the field now names it and shows true.
    ASSERT_TRUE(rig.click_text("total"));
    ASSERT_TRUE(rig.click_text("done"));
    ASSERT_EQ(rig.commands().size(), 2u);
    const auto& now = std::get<model::SetVariable>(rig.action().kind);
    EXPECT_EQ(now.variable, "VariableID:3");
    // The number 7 does not suit a boolean, so it gives way to the current value of "done", which
    // is true.
    EXPECT_TRUE(json::json_value_eq(now.value.get(), json::Json(true)));
    EXPECT_TRUE(rig.text("done"));
    EXPECT_TRUE(rig.text("true"));
}

TEST(ProtoDrawn, TheConditionsVariablesOpenThePickerForTheirSide) {
    Doc d(model::Action{model::Conditional{}});
    // The condition can only be parsed once the variables exist, so the Doc is made with an empty
    // conditional and its interaction is replaced below.
    auto& vars = d.b.document().variables;
    model::Conditional c;
    // Both the operator and the 3 differ from what a pick on the left side produces, so a
    // condition left unchanged could not pass the checks.
    c.blocks.push_back({model::parse_expr("count >= 3", vars).value(), {model::Action{model::Back{}}}});
    model::Interaction it;
    it.actions = {model::Action{c}};
    d.b.node(d.layer).interactions = {it};
    Rig rig(d);

    // The left side: a text variable gives "==" with its own value.
    ASSERT_TRUE(rig.click_text("count"));
    auto request = variable_picker_request_get(rig.h.memory);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, (PickerTarget{PickRequest{PickedFor::condition_left, 0, {{0}, d.layer, 0}}}));
    EXPECT_EQ(request->type_filter, VariableTypeFilter::any);
    ASSERT_TRUE(rig.click_text("label"));
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "proto.conditional.setCondition");
    EXPECT_TRUE(json::json_value_eq(rig.commands()[0].params["block"], json::json_uint(0)));
    EXPECT_EQ(condition_text(rig), "label == \"Hi\"");

    // Back to a number; the right side's "Apply variable" offers number variables only.
    ASSERT_TRUE(rig.click_text("label"));
    ASSERT_TRUE(rig.click_text("count"));
    // The right side is 2, the value of "count", not the 3 the condition started with: each pick
    // on the left here starts the comparison afresh.
    EXPECT_EQ(condition_text(rig), "count == 2");
    const std::optional<Rect> rhs = rig.node(AccessRole::number_field, "", "2");
    ASSERT_TRUE(rhs);
    const float cy = (rhs->y0 + rhs->y1) / 2;
    // The button lies just past the field's right edge. The pointer is moved there and two frames
    // are drawn before the click, so the row has been drawn with the pointer over it.
    rig.h.move(rhs->x1 + 11, cy);
    rig.frames(2);
    rig.click(rhs->x1 + 11, cy);
    request = variable_picker_request_get(rig.h.memory);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, (PickerTarget{PickRequest{PickedFor::condition_right, 0, {{0}, d.layer, 0}}}));
    EXPECT_EQ(request->type_filter, VariableTypeFilter::number);
    // The left side shows "count" by now, so "label" could only come from a picker row; its
    // absence shows the number filter at work.
    EXPECT_FALSE(rig.text("label"));
    ASSERT_TRUE(rig.click_text("total"));
    EXPECT_EQ(condition_text(rig), "count == total");

    // The chip opens the picker again; its detach button gives back the left variable's value.
    const std::optional<Rect> chip = rig.node(AccessRole::button, "total");
    ASSERT_TRUE(chip);
    rig.click(chip->x0 + 8, (chip->y0 + chip->y1) / 2);
    request = variable_picker_request_get(rig.h.memory);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type_filter, VariableTypeFilter::number);
    // Sent to the widgets only, past the key dispatch, so it is the drawn UI that closes the
    // picker here.
    rig.h.key("Escape");
    rig.frames(2);
    ASSERT_FALSE(variable_picker_request_get(rig.h.memory));
    const std::optional<Rect> detach = rig.node(AccessRole::button, "Detach variable");
    ASSERT_TRUE(detach);
    rig.h.move((detach->x0 + detach->x1) / 2, (detach->y0 + detach->y1) / 2);
    rig.frames(2);
    rig.click((detach->x0 + detach->x1) / 2, (detach->y0 + detach->y1) / 2);
    EXPECT_EQ(condition_text(rig), "count == 2");
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
    // The three picks on the way to "count == total" and the detach make four. Opening the picker
    // and leaving it with Escape send nothing.
    EXPECT_EQ(rig.commands().size(), 4u);
}

model::Interaction with_trigger(model::Trigger trigger, std::vector<model::Action> actions) {
    model::Interaction it;
    it.trigger = std::move(trigger);
    it.actions = std::move(actions);
    return it;
}

TEST(ProtoDrawn, ADelayScrubCommitsOnceAtRelease) {
    // This action is only a placeholder, as the next line replaces the whole interaction list.
    Doc d(model::Action{model::Back{}});
    d.b.node(d.layer).interactions = {with_trigger(model::AfterDelay{800}, {model::Action{model::Back{}}})};
    Rig rig(d);
    const std::optional<Rect> field = rig.node(AccessRole::number_field, "", "800ms");
    ASSERT_TRUE(field);
    // The unlabelled field scrubs from its left edge, 10 ms a point.
    const std::size_t during = rig.drag({field->x0 - 3, (field->y0 + field->y1) / 2}, 10, 0);
    EXPECT_EQ(during, 0u);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "proto.interaction.set");
    const auto* delay =
        std::get_if<model::AfterDelay>(&rig.doc().nodes.find(d.layer)->interactions[0].trigger);
    ASSERT_TRUE(delay);
    // 10 points at 10 ms each add 100 to the starting 800.
    EXPECT_EQ(delay->ms, 900u);
}

TEST(ProtoDrawn, AnOffsetScrubCommitsOnceAtRelease) {
    Doc d(model::Action{model::Back{}});
    const NodeId card = d.b.add(model::Rectangle{}, "Card", 10, 200, 80, 30, d.frame);
    d.b.node(d.layer).interactions = {
        with_trigger(model::OnClick{}, {model::Action{model::ScrollTo{card, {0, 0}}}})};
    Rig rig(d);
    const std::optional<Rect> x = rig.node(AccessRole::number_field, "X");
    ASSERT_TRUE(x);
    // The drag starts 4 points left of the field. Its 25 points become an offset of 25, one unit a
    // point, and the vertical offset stays 0.
    const std::size_t during = rig.drag({x->x0 - 4, (x->y0 + x->y1) / 2}, 25, 0);
    EXPECT_EQ(during, 0u);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "proto.action.set");
    EXPECT_EQ(std::get<model::ScrollTo>(rig.action().kind), (model::ScrollTo{card, {25, 0}}));
}

TEST(ProtoDrawn, EscapeWhileCapturingAKeyKeepsTheEditorOpen) {
    Doc d(model::Action{model::Back{}});
    d.b.node(d.layer).interactions = {with_trigger(model::KeyPress{"Enter"}, {model::Action{model::Back{}}})};
    Rig rig(d);
    // Clicking the shown key name starts the capture.
    ASSERT_TRUE(rig.click_text("Enter"));
    ASSERT_TRUE(is_capturing_proto_key(rig.h.memory));
    // The box takes the Escape: capture ends with the recorded key kept, nothing deselected.
    rig.key("Escape");
    EXPECT_FALSE(is_capturing_proto_key(rig.h.memory));
    EXPECT_TRUE(proto_editor_target(rig.h.memory));
    // An empty journal shows that the Escape was neither recorded as the new trigger key nor sent
    // on as a command.
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_TRUE(rig.text("Enter"));
    // Afterwards Escape closes the editor and leaves the selection.
    rig.key("Escape");
    EXPECT_FALSE(proto_editor_target(rig.h.memory));
    EXPECT_EQ((*engine::current_tab(rig.app.session))->selection, std::vector<NodeId>{d.layer});
    EXPECT_TRUE(rig.commands().empty());
}

TEST(ProtoDrawn, DraggingTheExpandedActionMovesItAndKeepsItOpen) {
    Doc d(model::Action{model::Back{}});
    d.b.node(d.layer).interactions = {
        with_trigger(model::OnClick{},
                     {model::Action{model::Navigate{d.frame}}, model::Action{model::Back{}},
                      model::Action{model::OpenUrl{"https://a"}}, model::Action{model::CloseOverlay{}}})};
    Rig rig(d);
    // The editor's rectangle, as stored in the UI memory while drawing, gives the left edge from
    // which the row is grabbed below.
    const auto area = rig.h.memory.get<Rect>(ui_support::key_id("proto_editor_area"));
    ASSERT_TRUE(area);
    const PaintShape* kind = rig.text("Navigate to");
    const PaintShape* link = rig.text("Open link https://a");
    const PaintShape* close = rig.text("Close overlay");
    ASSERT_TRUE(kind && link && close);
    const float from_y = (kind->rect.y0 + kind->rect.y1) / 2;
    // Halfway between the centres of the last two rows, so the drop falls in the gap before "Close
    // overlay".
    const float to_y = ((link->rect.y0 + link->rect.y1) / 2 + (close->rect.y0 + close->rect.y1) / 2) / 2;
    const std::size_t during = rig.drag({area->x0 + 8, from_y}, 0, to_y - from_y);
    EXPECT_EQ(during, 0u);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "proto.action.move");
    // The target index counts the list without the moved action. The gap before "Close overlay" is
    // position 3 among the four, and 2 once the action at 0 is taken out.
    EXPECT_THAT(rig.commands()[0].params, JsonEq(parse(R"({"ids":[3],"index":0,"path":[0],"to":2})")));
    const auto& actions = rig.doc().nodes.find(d.layer)->interactions[0].actions;
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<model::Navigate>(actions[2].kind));
    // Still expanded, now below the two it passed.
    const PaintShape* dest = rig.text("Destination");
    ASSERT_TRUE(dest);
    EXPECT_GT(dest->rect.y0, rig.text("Open link https://a")->rect.y1);
    EXPECT_LT(dest->rect.y1, rig.text("Close overlay")->rect.y0);
}

}  // namespace
}  // namespace brendosta::ui
