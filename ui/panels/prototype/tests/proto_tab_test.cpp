// The Prototype tab's model: interaction rows and their commands, flows, scroll behaviour and the
// page's prototype settings, with the exact commands checked, catalogued and replayed.
#include <gtest/gtest.h>

#include "model/node.h"
#include "ui/control/ui_settings.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::PanelInputBuilder;

// The trigger and every other setting keep the model's defaults, so two calls with the same
// destination give interactions that compare as equal. The fixtures with equal lists depend on
// that.
model::Interaction click_to(NodeId dest) {
    model::Interaction it;
    it.actions.push_back(model::Action{model::Navigate{dest}});
    return it;
}

// The result refers to the input's document, so the input must outlive it. A temporary input works
// only when the reference is used up within the same full expression.
const model::Document& doc_of(const PanelInput& in) {
    return *in.document;
}

// A rectangle without interactions on a page with two frames.
struct Page2 {
    PanelInputBuilder b{"Tab"};
    // Filled by the constructor in the order of the calls: page 1, A 2, B 3, R 4, S 5. A layer
    // added between these calls shifts the later ids, here and in kIds alike.
    NodeId a = 0, bf = 0, rect = 0, inner = 0;
    Page2() {
        a = b.add(model::Frame{}, "A", 0, 0, 100, 100);
        bf = b.add(model::Frame{}, "B", 300, 0, 100, 100);
        // R sits in A and S in B, so a new interaction on R has B as the other frame to go to.
        rect = b.add(model::Rectangle{}, "R", 10, 10, 20, 20, a);
        inner = b.add(model::Rectangle{}, "S", 10, 10, 20, 20, bf);
    }
};

// The rectangle lies directly on the page and no frame exists, so there is nothing to navigate to
// and the proposed action has to be Back.
PanelInput one_rect_no_frames() {
    PanelInputBuilder b("Bare");
    const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 10, 10);
    return b.select({r}).build();
}

PanelInput rect_in_frame() {
    Page2 p;
    return p.b.select({p.rect}).build();
}

// Both layers carry the same two interactions in the same order, so the tab can show one list for
// both and a row index means the same on each of them.
PanelInput two_equal() {
    Page2 p;
    p.b.node(p.rect).interactions = {click_to(p.bf), click_to(p.a)};
    p.b.node(p.inner).interactions = {click_to(p.bf), click_to(p.a)};
    return p.b.select({p.rect, p.inner}).build();
}

// Destination and trigger agree and only the duration of S's interaction is changed, so a
// comparison of actions alone would wrongly call these lists equal.
PanelInput two_differing() {
    Page2 p;
    p.b.node(p.rect).interactions = {click_to(p.bf)};
    model::Interaction slower = click_to(p.bf);
    slower.duration_ms = 301;
    p.b.node(p.inner).interactions = {slower};
    return p.b.select({p.rect, p.inner}).build();
}

std::vector<UiStep> act_add(const PanelInput& in) {
    return {add_interaction_command(doc_of(in), in.tab.page, in.tab.selection)};
}
// Rows count from 0, so index 1 is the second row, the one that navigates to A.
std::vector<UiStep> act_remove_1(const PanelInput& in) {
    return {remove_interaction_command(doc_of(in), in.tab.selection, 1)};
}
// Unlike removing all, replacing needs the document and the page as well, because the new
// interaction's destination is chosen from the page's frames.
std::vector<UiStep> act_replace(const PanelInput& in) {
    return {replace_interactions_command(doc_of(in), in.tab.page, in.tab.selection)};
}
std::vector<UiStep> act_remove_all(const PanelInput& in) {
    return {remove_all_interactions_command(in.tab.selection)};
}

// Keeps the given order. The expected commands therefore list ids in the order in which the
// fixture selected them.
json::Json ids(std::initializer_list<NodeId> v) {
    return ids_json(std::vector<NodeId>(v));
}

// Written out by hand, so the checks pin the trigger's JSON spelling. The action, in contrast,
// goes through action_to_json on the expected side too, so these checks do not pin its spelling.
json::Json on_click() {
    json::Json t = json::Json::object();
    t["type"] = "onClick";
    return t;
}

json::Json navigate(NodeId dest) {
    return action_to_json(model::Action{model::Navigate{dest}});
}

// The documents' ids are fixed by the builder's order: page 1, then the layers from 2 on.
Command expected_add(json::Json ids_value, json::Json action) {
    json::Json p = json::Json::object();
    p["ids"] = std::move(ids_value);
    p["trigger"] = on_click();
    p["action"] = std::move(action);
    return {"proto.interaction.add", std::move(p)};
}

const Page2 kIds;  // the fixture's ids: every build of it numbers its layers alike
// Constants in one source file are initialised in the order of their definitions. This one and
// kIds must stay above kTabChecks, whose expected commands read them; below it, they would still
// be zero when read.
const NodeId kBareRect = one_rect_no_frames().tab.selection.front();

Command expected_remove() {
    json::Json p = json::Json::object();
    p["ids"] = ids({kIds.rect, kIds.inner});
    p["index"] = json::json_uint(1);
    return {"proto.interaction.remove", std::move(p)};
}

// The clear has to come before the add inside the batch: the other way round, the new interaction
// would be cleared with the old ones. Both inner commands address the same two layers, so the
// lists end up equal.
Command expected_replace() {
    json::Json clear = json::Json::object();
    clear["command"] = "proto.interaction.clear";
    clear["params"] = json::Json::object();
    clear["params"]["ids"] = ids({kIds.rect, kIds.inner});
    json::Json add = json::Json::object();
    add["command"] = "proto.interaction.add";
    // Only the params are taken over, since a batch entry holds its command name under its own
    // "command" key.
    add["params"] = expected_add(ids({kIds.rect, kIds.inner}), navigate(kIds.bf)).params;
    json::Json p = json::Json::object();
    p["label"] = "Replace interactions";
    p["commands"] = json::Json::array({clear, add});
    return {"command.batch", std::move(p)};
}

Command expected_clear() {
    json::Json p = json::Json::object();
    p["ids"] = ids({kIds.rect, kIds.inner});
    return {"proto.interaction.clear", std::move(p)};
}

// A layer inside A navigates to B by default; without top-level frames the action is Back.
const testing::PanelCheckRegistration kTabChecks(
    "prototype-tab", {
                         {"add on a rectangle in a frame",
                          rect_in_frame,
                          act_add,
                          {expected_add(ids({kIds.rect}), navigate(kIds.bf))}},
                         {"add without top-level frames goes back",
                          one_rect_no_frames,
                          act_add,
                          {expected_add(ids({kBareRect}), action_to_json(model::Action{model::Back{}}))}},
                         {"add to two equal lists",
                          two_equal,
                          act_add,
                          {expected_add(ids({kIds.rect, kIds.inner}), navigate(kIds.bf))}},
                         {"remove row 1 of two equal lists", two_equal, act_remove_1, {expected_remove()}},
                         {"replace mixed interactions", two_differing, act_replace, {expected_replace()}},
                         {"remove all mixed interactions", two_differing, act_remove_all, {expected_clear()}},
                     });

// The name passed to the helpers must be the one kTabChecks registers under.
TEST(PrototypeTab, InteractionChecksHoldAreCataloguedAndReplay) {
    testing::expect_checks_hold("prototype-tab");
    testing::expect_ids_in_catalogue("prototype-tab");
    testing::replay("prototype-tab");
}

// Covers the three states of the list: no interactions gives a muted header, differing lists give
// the mixed state without rows, and equal lists give one shared set of rows.
TEST(PrototypeTab, RowsMutedHeaderMixedListsAndEditorTarget) {
    {
        const PanelInput in = rect_in_frame();
        const InteractionsModel m = interactions_model(doc_of(in), in.tab.selection, std::nullopt);
        EXPECT_TRUE(m.muted);
        EXPECT_FALSE(m.mixed);
        EXPECT_TRUE(m.rows.empty());
    }
    {
        const PanelInput in = two_differing();
        const InteractionsModel m = interactions_model(doc_of(in), in.tab.selection, std::nullopt);
        EXPECT_TRUE(m.mixed);
        EXPECT_FALSE(m.muted);
        EXPECT_TRUE(m.rows.empty());
    }
    {
        const PanelInput in = two_equal();
        const InteractionsModel m =
            interactions_model(doc_of(in), in.tab.selection, ProtoEditorTarget{kIds.rect, 1});
        // An assertion that ends the test, because the lines below index rows 0 and 1 and would
        // read past the end of a shorter list.
        ASSERT_EQ(m.rows.size(), 2u);
        EXPECT_EQ(m.rows[0].summary, "Navigate to B");
        EXPECT_FALSE(m.rows[0].selected);
        EXPECT_TRUE(m.rows[1].selected);
        EXPECT_EQ(m.editor_index, 1u);
        // A target past the end of the list is dropped by the tab.
        const InteractionsModel stale =
            interactions_model(doc_of(in), in.tab.selection, ProtoEditorTarget{kIds.rect, 2});
        // The list has rows 0 and 1, so index 2 names no row. The model then reports no editor
        // index and asks for the target to be cleared.
        EXPECT_TRUE(stale.clear_target);
        EXPECT_FALSE(stale.editor_index);
    }
}

// An edit made on one layer spreads to the whole selection only while all selected lists are
// equal. The last argument is the layer being edited.
TEST(PrototypeTab, EditIdsFollowEqualLists) {
    Page2 p;
    const NodeId third = p.b.add(model::Rectangle{}, "T", 0, 0, 5, 5, p.a);
    for (NodeId id : {p.rect, p.inner, third})
        p.b.node(id).interactions = {click_to(p.bf)};
    PanelInput in = p.b.select({p.rect, p.inner, third}).build();
    EXPECT_EQ(interactions_of_selection(doc_of(in), in.tab.selection, p.inner),
              (std::vector<NodeId>{p.rect, p.inner, third}));
    // Now T differs from the other two. R and S still match each other, yet an edit on S reaches S
    // alone: there is no spreading to a matching part of the selection.
    p.b.node(third).interactions = {click_to(p.a)};
    in = p.b.build();
    EXPECT_EQ(interactions_of_selection(doc_of(in), in.tab.selection, p.inner), std::vector<NodeId>{p.inner});
    // A layer outside the selection edits alone.
    EXPECT_EQ(interactions_of_selection(doc_of(in), in.tab.selection, p.a), std::vector<NodeId>{p.a});
}

// A key that starts with "gamepad", in either case, and goes on after it is shown as it stands;
// other keys get the "Key/Gamepad" prefix. The bare word "Gamepad" counts as an ordinary key, and
// an empty key leaves the prefix without a trailing space.
TEST(PrototypeTab, TriggerLabels) {
    const struct {
        model::Trigger trigger;
        const char* label;
    } cases[] = {
        {model::OnClick{}, "On click"},
        {model::OnHover{}, "While hovering"},
        {model::MouseUp{}, "Mouse up"},
        {model::AfterDelay{1500}, "After delay 1500ms"},
        {model::KeyPress{"Enter"}, "Key/Gamepad Enter"},
        {model::KeyPress{""}, "Key/Gamepad"},
        {model::KeyPress{"gamepad a"}, "gamepad a"},
        {model::KeyPress{"Gamepad Home"}, "Gamepad Home"},
        {model::KeyPress{"Gamepad"}, "Key/Gamepad Gamepad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trigger_label(c.trigger), c.label);
}

// The index comes from a command's result. A missing index, a string such as "3" or a negative
// number all fall back to row 0.
TEST(PrototypeTab, AddedIndexAndEditorTop) {
    json::Json r = json::Json::object();
    EXPECT_EQ(added_interaction_index(r), 0u);
    r["index"] = json::json_uint(3);
    EXPECT_EQ(added_interaction_index(r), 3u);
    r["index"] = "3";
    EXPECT_EQ(added_interaction_index(r), 0u);
    // A negative number must not be converted to unsigned, which would turn it into a huge row
    // index.
    r["index"] = json::json_int(-1);
    EXPECT_EQ(added_interaction_index(r), 0u);

    EXPECT_EQ(interaction_editor_top(300.0f, 100, 0, 1000), 300);
    EXPECT_EQ(interaction_editor_top(std::nullopt, 100, 0, 1000), 180);
    EXPECT_EQ(interaction_editor_top(900.0f, 100, 0, 1000), 580);  // 420 above the bottom
    EXPECT_EQ(interaction_editor_top(10.0f, 0, 20, 1000), 68);     // 48 below the top
    // Here the limits cross: the bottom one is 400 - 420 = -20 and the top one 0 + 48 = 48. The
    // top limit has to be applied last, and std::clamp would not do, as it is undefined when the
    // lower bound exceeds the upper.
    EXPECT_EQ(interaction_editor_top(300.0f, 0, 0, 400), 48);      // a short screen: the top limit wins
}

// The editor (280 × 300) beside the panel at (900, 200) on a canvas of [240, 40, 1200, 900]: it moves off
// the link's layers it would cover, and stays where it is when nothing fits.
TEST(PrototypeTab, InteractionEditorKeepsTheLinkInView) {
    using Box = std::array<float, 4>;
    // Boxes are left, top, right, bottom. At (900, 200) the editor covers 900 to 1180 by 200 to
    // 500. Below a layer ending at 280 it goes to 280 + 12 = 292. For the tall layer, below would
    // end at 712 + 300 = 1012, past 900, and above would start at 150 - 12 - 300 = -162, so it
    // goes left to 950 - 12 - 280 = 658.
    const std::array<float, 4> canvas{240, 40, 1200, 900};
    const struct {
        // The last layer is the destination and takes precedence when not all can be kept clear.
        // In the final two cases the same two boxes swap places: at x 658 the editor overlaps the
        // box ending at 700 but clears the one at 950, while at x 900 it is the reverse.
        std::vector<Box> layers;
        std::array<float, 2> at;
    } cases[] = {
        {{}, {900, 200}},                                             // nothing to keep clear
        {{{300, 100, 500, 300}}, {900, 200}},                         // a layer away from it
        {{{950, 250, 1000, 280}}, {900, 292}},                        // a small target under it: below it
        {{{300, 100, 500, 400}, {950, 150, 1000, 400}}, {900, 412}},  // below both
        {{{950, 150, 1000, 700}}, {658, 200}},                        // tall: left of it
        {{{200, 0, 1300, 1000}}, {900, 200}},                         // the whole canvas: it stays
        {{{300, 150, 700, 700}, {950, 150, 1000, 700}}, {658, 200}},  // room beside the destination only
        {{{950, 150, 1000, 700}, {300, 150, 700, 700}}, {900, 200}},  // where it is, clear of the destination
    };
    for (const auto& c : cases)
        EXPECT_EQ(interaction_editor_place({900, 200}, {280, 300}, canvas, c.layers), c.at)
            << c.layers.size();
}

// A page whose main component lies above its screens: "+" on a layer of one screen proposes the other
// screen, and the component only when the page has no other screen.
TEST(PrototypeTab, AddProposesAScreenBeforeTheMainComponent) {
    // Gives the destination the tab would propose for the first selected layer, or nothing when
    // the action is not a navigation. The selection must not be empty, since its front is read.
    const auto proposed = [](const PanelInput& in) -> std::optional<NodeId> {
        const model::Action a = new_interaction_action(doc_of(in), in.tab.page, in.tab.selection.front());
        if (const auto* nav = std::get_if<model::Navigate>(&a.kind)) return nav->dest;
        return std::nullopt;
    };
    PanelInputBuilder b("Pricing");
    // The component is both created first and placed highest, so picking the first top-level layer
    // by either order would choose it instead of a screen.
    const NodeId card = b.add(model::Component{}, "Plan card", 0, -400, 200, 300);
    const NodeId pricing = b.add(model::Frame{}, "Pricing", 0, 0, 1200, 800);
    const NodeId row = b.add(model::Instance{}, "Plan card", 40, 40, 200, 300, pricing);
    const NodeId checkout = b.add(model::Frame{}, "Checkout", 1400, 0, 400, 800);
    // The selected instance sits inside Pricing, and the screen that holds the layer is not
    // proposed as its own destination, which leaves Checkout.
    EXPECT_EQ(proposed(b.select({row}).build()), checkout);
    EXPECT_EQ(proposed(b.select({checkout}).build()), pricing);
    // With the component itself selected, both screens are candidates and the first one is taken.
    EXPECT_EQ(proposed(b.select({card}).build()), pricing);
    // A page with one screen: the component is what is left.
    PanelInputBuilder lone("Lone");
    const NodeId main = lone.add(model::Component{}, "Plan card", 0, -400, 200, 300);
    const NodeId screen = lone.add(model::Frame{}, "Pricing", 0, 0, 1200, 800);
    const NodeId price = lone.add(model::Rectangle{}, "Price", 40, 40, 20, 20, screen);
    // Pricing is the layer's own screen, so no other screen remains and the component becomes the
    // proposal.
    EXPECT_EQ(proposed(lone.select({price}).build()), main);
}

TEST(PrototypeTab, DestinationNames) {
    Page2 p;
    // An existing layer with an empty name gives an empty text, while an id without a layer gives
    // "Missing layer". The two cases must stay distinct.
    p.b.node(p.inner).name = "";
    const PanelInput in = p.b.build();
    EXPECT_EQ(proto_destination_name(doc_of(in), p.a), "A");
    EXPECT_EQ(proto_destination_name(doc_of(in), p.inner), "");
    EXPECT_EQ(proto_destination_name(doc_of(in), 999), "Missing layer");
    EXPECT_EQ(describe_proto_action(doc_of(in), model::Action{model::Navigate{999}}),
              "Navigate to Missing layer");
    EXPECT_EQ(describe_proto_action(doc_of(in), model::Action{model::OpenUrl{}}), "Open link");
    EXPECT_EQ(describe_proto_action(doc_of(in), model::Action{model::OpenUrl{"https://a"}}),
              "Open link https://a");
    model::Conditional only_else;
    // One block with default content: there is nothing to describe, so the text is the bare word.
    only_else.blocks.push_back({});
    EXPECT_EQ(describe_proto_action(doc_of(in), model::Action{only_else}), "Conditional");
}

// ---- Flows

TEST(PrototypeTab, AddStartingPointTakesTheNextFrameInPositionOrder) {
    // Position order means top to bottom, then left to right: A at (0, 0), C at (300, 0), B at (0,
    // 300). C is therefore proposed before B, although B was created earlier and lies further
    // left.
    PanelInputBuilder b("Flows");
    const NodeId a = b.add(model::Frame{}, "A", 0, 0, 100, 100);
    const NodeId bf = b.add(model::Frame{}, "B", 0, 300, 100, 100);
    const NodeId c = b.add(model::Frame{}, "C", 300, 0, 100, 100);
    auto& page = std::get<model::Page>(b.node(b.page()).kind);
    page.flows.push_back({"Flow 1", a, ""});
    PanelInput in = b.build();
    EXPECT_EQ(add_next_starting_point(doc_of(in), in.tab.page), UiStep{flow_command("proto.flow.add", c)});
    std::get<model::Page>(b.node(b.page()).kind).flows.push_back({"Flow 2", c, ""});
    in = b.build();
    EXPECT_EQ(add_next_starting_point(doc_of(in), in.tab.page), UiStep{flow_command("proto.flow.add", bf)});
    std::get<model::Page>(b.node(b.page()).kind).flows.push_back({"Flow 3", bf, ""});
    in = b.build();
    // With all three frames starting a flow there is no command to send, so the step is a status
    // message instead.
    EXPECT_EQ(add_next_starting_point(doc_of(in), in.tab.page),
              (UiStep{Status{"Every top-level frame already starts a flow", false}}));
    // The flow commands replay on this document.
    engine::Session s = testing::session_for(in);
    // The document already has flows on A, B and C, so the removal has C's flow to take away and
    // the add then restores it. Flows are addressed by the id of their frame, not by their name.
    const std::vector<UiStep> steps = {
        flow_command("proto.flow.remove", c), flow_command("proto.flow.add", c),
        rename_flow_command(a, "name", "Checkout"), rename_flow_command(a, "description", "From the cart")};
    // The failure text is only evaluated when the expectation fails, so the error is dereferenced
    // only when there is one.
    for (const auto& r : testing::replay_steps(s, steps))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

TEST(PrototypeTab, FlowFrameViewAndDescriptions) {
    PanelInputBuilder b("Flows");
    const NodeId a = b.add(model::Frame{}, "A", 0, 0, 100, 100);
    const NodeId nested = b.add(model::Frame{}, "N", 0, 0, 10, 10, a);
    // A section does not count as a level of nesting: a frame directly inside it is still
    // top-level, though the section itself is not a frame. A frame within a frame is never
    // top-level.
    const NodeId section = b.add(model::Section{}, "S", 500, 0, 400, 400);
    const NodeId in_section = b.add(model::Frame{}, "F", 520, 20, 100, 100, section);
    const PanelInput in = b.build();
    EXPECT_TRUE(is_top_level_frame(doc_of(in), a));
    EXPECT_FALSE(is_top_level_frame(doc_of(in), nested));
    EXPECT_FALSE(is_top_level_frame(doc_of(in), section));
    EXPECT_TRUE(is_top_level_frame(doc_of(in), in_section));

    EXPECT_EQ(flow_description_line("   "), std::nullopt);
    // The no-break space is trimmed too. In UTF-8 it takes two bytes, so trimming byte by byte
    // with isspace would not be enough.
    EXPECT_EQ(flow_description_line("\u00a0 Sign up \t"), "Sign up");
    const model::Flow flow{"Flow 1", a, "Same"};
    // An unchanged description yields no command, so leaving the field without an edit changes
    // nothing in the document.
    EXPECT_EQ(flow_description_commit(flow, "Same"), std::nullopt);
    EXPECT_EQ(flow_description_commit(flow, "Other"), rename_flow_command(a, "description", "Other"));
}

// ---- Scroll behaviour

TEST(PrototypeTab, ScrollBehaviourRows) {
    // The position row needs a parent frame to scroll in, and the overflow row needs the layer to
    // be a frame. R has only the first, Top and the frame in the section only the second, Inner
    // both. The rectangle in the group has neither, so it gets no model at all, like an unknown
    // id.
    PanelInputBuilder b("Scroll");
    const NodeId top = b.add(model::Frame{}, "Top", 0, 0, 300, 300);
    const NodeId rect = b.add(model::Rectangle{}, "R", 0, 0, 10, 10, top);
    const NodeId inner = b.add(model::Frame{}, "Inner", 0, 0, 50, 50, top);
    const NodeId group = b.add(model::Group{}, "G", 0, 0, 50, 50, top);
    const NodeId grouped = b.add(model::Rectangle{}, "GR", 0, 0, 5, 5, group);
    const NodeId section = b.add(model::Section{}, "S", 500, 0, 300, 300);
    const NodeId in_section = b.add(model::Frame{}, "F", 520, 0, 50, 50, section);
    const PanelInput in = b.build();
    const struct {
        NodeId id;
        bool shown, position, overflow;
    } cases[] = {
        {rect, true, true, false},      {inner, true, true, true},       {top, true, false, true},
        {grouped, false, false, false}, {in_section, true, false, true}, {999, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto m = scroll_behaviour_model(doc_of(in), c.id);
        // Ends the test on a mismatch, so that a model is never compared against a row that
        // expects none; rows rightly without a model are skipped next.
        ASSERT_EQ(m.has_value(), c.shown);
        if (!m) continue;
        EXPECT_EQ(m->position, c.position);
        EXPECT_EQ(m->overflow, c.overflow);
    }
    EXPECT_EQ(scroll_behaviour_model(doc_of(in), rect)->position_label, "Scroll with parent");
    EXPECT_EQ(scroll_behaviour_model(doc_of(in), top)->overflow_label, "No scrolling");

    const std::vector<NodeId> both = {inner, rect};
    const std::optional<Command> sticky = scroll_property_command(both, "scrollPosition", "sticky");
    json::Json p = json::Json::object();
    p["ids"] = ids({inner, rect});
    p["props"] = json::Json::object();
    p["props"]["scrollPosition"] = "sticky";
    EXPECT_EQ(sticky, (Command{"node.set", p}));
    // No layers means no command, rather than one with an empty id list.
    EXPECT_EQ(scroll_property_command({}, "overflow", "both"), std::nullopt);
    engine::Session s = testing::session_for(in);
    // The overflow step also goes to R, a rectangle for which the model shows no overflow row. The
    // replay must still finish without an error.
    const std::vector<UiStep> steps = {*sticky, *scroll_property_command(both, "overflow", "vertical")};
    for (const auto& r : testing::replay_steps(s, steps))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

// ---- Prototype settings

PanelInput with_settings(model::PrototypeSettings st) {
    PanelInputBuilder b("Settings");
    std::get<model::Page>(b.node(b.page()).kind).prototype = std::move(st);
    return b.build();
}

TEST(PrototypeTab, SettingsRowsFollowTheDevice) {
    model::PrototypeSettings none;
    // The document and the page id come from two separate builds, which works because each build
    // gives the page the same id. Both inputs are gone after this statement, so the model must not
    // point into the document.
    SettingsModel m = settings_model(doc_of(with_settings(none)), with_settings(none).tab.page);
    EXPECT_EQ(m.device_text, "None");
    EXPECT_FALSE(m.rotates);
    EXPECT_FALSE(m.color);
    EXPECT_FALSE(m.custom_size);

    model::PrototypeSettings purple;
    purple.device = "iPhone 16";
    // Not a colour this device offers, so the model falls back to Black, the first one, and the
    // menu ticks that entry.
    purple.color = "Purple";
    PanelInput in = with_settings(purple);
    m = settings_model(doc_of(in), in.tab.page);
    ASSERT_TRUE(m.color);
    EXPECT_EQ(m.color->name, "Black");
    const std::vector<ProtoMenuEntry> colours = device_color_options(m);
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(colours[0].label, "\u2713 Black");
    // An unticked label starts with four spaces where a ticked one has the mark and a space.
    EXPECT_EQ(colours[1].label, "    White");

    model::PrototypeSettings mac;
    mac.device = "MacBook Air";
    // This device has colours but does not rotate, so the stored landscape setting has no effect
    // on the model.
    mac.rotation = model::Orientation::landscape;
    in = with_settings(mac);
    m = settings_model(doc_of(in), in.tab.page);
    EXPECT_TRUE(m.color);
    EXPECT_FALSE(m.rotates);
    EXPECT_FALSE(m.landscape);

    model::PrototypeSettings pad;
    pad.device = "iPad mini";
    pad.rotation = model::Orientation::landscape;
    in = with_settings(pad);
    m = settings_model(doc_of(in), in.tab.page);
    EXPECT_TRUE(m.landscape);
    json::Json portrait = json::Json::object();
    portrait["rotation"] = "portrait";
    // The command asks for the opposite of the current orientation: landscape in, portrait out.
    EXPECT_EQ(rotate_command(m.landscape), settings_command(portrait));

    // A device name outside the known list is kept and shown as text, but turns off the rows for
    // rotation, colour and size, and no menu entry is ticked for it.
    model::PrototypeSettings odd;
    odd.device = "Imported phone";
    in = with_settings(odd);
    m = settings_model(doc_of(in), in.tab.page);
    EXPECT_EQ(m.device_text, "Imported phone");
    EXPECT_FALSE(m.rotates || m.color || m.custom_size);
    for (const ProtoMenuEntry& e : device_options(odd))
        EXPECT_FALSE(e.checked) << e.label;

    // A page id that names no page shows the defaults.
    EXPECT_EQ(page_settings(doc_of(in), 999), model::PrototypeSettings{});
}

// The last argument of custom_size_commit is the stored value. Input is rounded and limited to
// 10000, so 20000 becomes 10000 and 800.6 becomes 801. Zero, NaN and a value that rounds to the
// stored one give no command.
TEST(PrototypeTab, SettingsCommits) {
    json::Json w = json::Json::object();
    w["width"] = json::json_f64(10000);
    EXPECT_EQ(custom_size_commit("width", 20000, 1280), settings_command(w));
    EXPECT_EQ(custom_size_commit("width", 0, 1280), std::nullopt);
    EXPECT_EQ(custom_size_commit("width", std::nan(""), 1280), std::nullopt);
    EXPECT_EQ(custom_size_commit("width", 1280.2, 1280), std::nullopt);  // rounds to what is stored
    json::Json h = json::Json::object();
    h["height"] = json::json_f64(801);
    EXPECT_EQ(custom_size_commit("height", 800.6, 720), settings_command(h));

    model::PrototypeSettings custom;
    custom.device = "Custom size";
    json::Json swapped = json::Json::object();
    swapped["width"] = json::json_f64(720);
    swapped["height"] = json::json_f64(1280);
    // The size was left at its default of 1280 by 720, so the swap sends both numbers exchanged.
    // For a square the swap would change nothing, and no command results.
    EXPECT_EQ(swap_size_command(custom), settings_command(swapped));
    custom.custom_size = {500, 500};
    EXPECT_EQ(swap_size_command(custom), std::nullopt);

    json::Json red = json::Json::object();
    red["background"] = "#FF0000";
    // Hex digits without "#" and a colour name lead to the same stored form, upper case with a
    // leading "#". Text that is neither gives no command.
    EXPECT_EQ(background_commit("ff0000"), settings_command(red));
    EXPECT_EQ(background_commit("red"), settings_command(red));
    EXPECT_EQ(background_commit("zz"), std::nullopt);
    EXPECT_EQ(background_hex6(model::PrototypeSettings{}.background), "1E1E1E");

    // Each commit replays on a page whose device is a custom size.
    const PanelInput in = with_settings(model::PrototypeSettings{.device = "Custom size"});
    engine::Session s = testing::session_for(in);
    // The change of device comes last, so the size commands before it run while the page still has
    // its custom size.
    const std::vector<UiStep> steps = {settings_command(w), settings_command(swapped), settings_command(red),
                                       rotate_command(false), settings_command([] {
                                           json::Json d = json::Json::object();
                                           d["device"] = "iPhone 16";
                                           d["color"] = "Pink";
                                           return d;
                                       }())};
    for (const auto& r : testing::replay_steps(s, steps))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

TEST(PrototypeTab, DeviceMenus) {
    model::PrototypeSettings st;
    st.device = "iPhone 16 Pro";
    const std::vector<ProtoMenuEntry> options = device_options(st);
    // "None", 19 devices and "Custom size". The separators set the first and the last entry apart
    // from the devices, and a device added to the list changes this count.
    ASSERT_EQ(options.size(), 21u);
    EXPECT_EQ(options.front().value, "None");
    EXPECT_EQ(options.back().value, "Custom size");
    EXPECT_TRUE(options[1].separator_before);
    EXPECT_TRUE(options.back().separator_before);

    const std::vector<ProtoMenuEntry> menu = device_frame_menu("iPhone 16 Pro");
    ASSERT_EQ(menu.size(), 21u);
    EXPECT_EQ(menu[1].label, "iPhone 17  402\u00d7874");
    std::vector<std::string> checked;
    for (const ProtoMenuEntry& e : menu)
        if (e.checked) checked.push_back(e.value);
    EXPECT_EQ(checked, std::vector<std::string>{"iPhone 16 Pro"});
    // An empty device name stands for "None". An unknown name differs from that: it ticks no
    // entry, not even "None".
    EXPECT_TRUE(device_frame_menu("")[0].checked);
    EXPECT_EQ(device_frame_menu("")[0].value, "None");
    for (const ProtoMenuEntry& e : device_frame_menu("Phone X"))
        EXPECT_FALSE(e.checked);
}

// The request is an optional within an optional: the outer one says that a request was made, and
// the inner one holds the layer id and row to open, or is empty to close the editor.
TEST(PrototypeTab, AutomationOpensAndClosesTheEditor) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    json::Json open = json::Json::object();
    open["protoEditor"] = json::Json::array({json::json_uint(12), json::json_uint(1)});
    ASSERT_TRUE(apply_ui_settings(app, open));
    ASSERT_TRUE(app.settings.proto_editor_request);
    // No layer 12 was added to this session, so the setting is accepted without looking the layer
    // up in a document.
    EXPECT_EQ(*app.settings.proto_editor_request, (std::pair<std::uint64_t, std::uint64_t>{12, 1}));
    json::Json close = json::Json::object();
    close["protoEditor"] = nullptr;
    ASSERT_TRUE(apply_ui_settings(app, close));
    // The outer value must be set even for closing; it is the empty inner value checked next that
    // means "close".
    ASSERT_TRUE(app.settings.proto_editor_request);
    EXPECT_FALSE(*app.settings.proto_editor_request);
    // One number instead of two, a string, and a negative id: malformed values make the whole call
    // fail instead of being read as a request to close.
    for (const char* bad : {R"([12])", R"("12,1")", R"([-1, 0])"}) {
        json::Json p = json::Json::object();
        p["protoEditor"] = json::Json::parse(bad);
        EXPECT_FALSE(apply_ui_settings(app, p)) << bad;
    }
}

}  // namespace
}  // namespace brendosta::ui
