/*
 * Checks the player's state directly, without pointer input or a frame loop. A test edits its own
 * model document, hands a snapshot to sync_player_document, changes the state through navigation,
 * actions and scroll calls, and reads the PlayerState fields back. Time is a plain number of
 * seconds passed to the calls, so start and due times can be compared exactly. The state keeps the
 * document in more than one form: actions change what is shown, while adopting a snapshot or
 * restarting goes back to the authored content. The last tests read the JSON report built from
 * such a state.
 */
#include "ui/player/player_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/components/instance_links.h"
#include "model/tree.h"
#include "ui/player/player_actions.h"
#include "ui/player/player_report.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

model::Action act(model::ActionKind kind) {
    return model::Action{std::move(kind)};
}

// A page of three screens and an overlay frame; screen A holds a button, screen B a tall scrolling list.
struct PlayDoc {
    // The initializers run in declaration order, so the document comes first, then the page, the
    // screens and the layers inside them. Moving a member above the one it uses would read an id
    // that is not set yet.
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 400, 800);
    NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 500, 0, 400, 800);
    NodeId c = *model::add_new_node(doc, page, model::Frame{}, "C", 1000, 0, 400, 800);
    NodeId menu = *model::add_new_node(doc, page, model::Frame{}, "Menu", 1500, 0, 200, 300);
    NodeId button = *model::add_new_node(doc, a, model::Rectangle{}, "Button", 10, 10, 100, 40);
    // At 2000 high inside the 800 high screen B, this layer gives B its scroll range of 2000 - 800
    // = 1200.
    NodeId tall = *model::add_new_node(doc, b, model::Rectangle{}, "Tall", 0, 0, 400, 2000);
    NodeId other = *model::add_new_node(doc, c, model::Rectangle{}, "Other", 0, 0, 10, 10);

    // Without this B would have no vertical range to scroll; the sideways range stays 0.
    PlayDoc() { model::node_mut(doc, b)->overflow = model::Overflow::vertical; }
    // Makes a new document object on each call, so later edits to doc reach the player only
    // through another snapshot and another sync.
    std::shared_ptr<const model::Document> snapshot() const {
        return std::make_shared<const model::Document>(doc);
    }
};

// Adopts the first snapshot at time 0, before the default time of 1 that params() gives to
// actions.
PlayerState playing(const PlayDoc& d, NodeId start) {
    PlayerState p = new_player_state(start);
    sync_player_document(p, d.snapshot(), 0);
    return p;
}

// The defaults describe an action without animation. Tests that look at start times or durations
// pass their own values.
RunParams params(NodeId source, model::Transition t = model::Instant{}, double duration = 0, double now = 1) {
    RunParams r;
    r.source = source;
    r.transition = t;
    r.duration = duration;
    r.now = now;
    return r;
}

TEST(PlayerSync, AnEditElsewhereKeepsThePlaceAndDropsWhatRuns) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    // Leaves A in the history and a dissolve running, so there is both a place to keep and
    // something to drop.
    player_navigate(p, d.b, model::Dissolve{}, 0.3, model::EaseOut{}, 1, true, false);
    ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.menu}), params(d.b)));
    // Opening the overlay must not have ended the dissolve, or the later check that the sync drops
    // it would prove nothing.
    ASSERT_TRUE(p.transition);
    // These three are planted by hand, which is enough here: the sync has to clear them however
    // they came about.
    p.scroll_animation = ScrollAnimation{model::Linear{}, {{d.b, {0, 0}, {0, 100}}}, 1, 1};
    p.hover_revert.emplace();
    p.fling = Fling{};

    // The renamed layer lies on screen C, which is neither shown, nor in the history, nor open as
    // an overlay.
    model::node_mut(d.doc, d.other)->name = "Renamed";
    sync_player_document(p, d.snapshot(), 2);
    EXPECT_EQ(p.current, d.b);
    ASSERT_EQ(p.history.size(), 1u);
    EXPECT_EQ(p.history[0].frame, d.a);
    ASSERT_EQ(p.overlays.size(), 1u);
    EXPECT_EQ(p.overlays[0].frame, d.menu);
    EXPECT_FALSE(p.transition);
    EXPECT_FALSE(p.scroll_animation);
    EXPECT_FALSE(p.hover_revert);
    EXPECT_FALSE(p.fling);
    // Shows that the new snapshot was really taken, so the place was kept across an adoption and
    // not for lack of one.
    EXPECT_EQ(p.document->nodes.find(d.other)->name, "Renamed");
}

// Each edit is adopted through what changed since the last one; the shown document must be what the
// whole walk over the new snapshot gives.
TEST(PlayerSync, FixedChildrenAndControllerTriggersFollowEachEdit) {
    PlayDoc d;
    // Header and Row are appended after Tall, which gives the authored order Tall, Header, Row
    // that the checks start from.
    const NodeId header = *model::add_new_node(d.doc, d.b, model::Rectangle{}, "Header", 0, 0, 400, 60);
    const NodeId row = *model::add_new_node(d.doc, d.b, model::Rectangle{}, "Row", 0, 60, 400, 60);
    PlayerState p = playing(d, d.a);
    // Reads the document the player shows, not d.doc. It captures p by reference, so after a sync
    // it sees the newly adopted document.
    const auto order_of = [&](NodeId id) {
        const auto& c = p.document->nodes.find(id)->children;
        return std::vector<NodeId>(c.begin(), c.end());
    };
    EXPECT_EQ(order_of(d.b), (std::vector<NodeId>{d.tall, header, row}));
    EXPECT_FALSE(p.gamepad);

    model::node_mut(d.doc, header)->scroll_position = model::ScrollPosition::fixed;
    sync_player_document(p, d.snapshot(), 1);
    EXPECT_EQ(order_of(d.b), (std::vector<NodeId>{d.tall, row, header})) << "a child made fixed goes last";

    // The trigger sits on screen C while A is on show, so the gamepad flag is not limited to the
    // current screen.
    model::node_mut(d.doc, d.other)
        ->interactions.push_back(
            model::Interaction{model::KeyPress{"Gamepad A"}, {act(model::Navigate{d.a})}});
    sync_player_document(p, d.snapshot(), 2);
    EXPECT_TRUE(p.gamepad);
    EXPECT_EQ(order_of(d.b), (std::vector<NodeId>{d.tall, row, header})) << "kept across an edit elsewhere";

    // Both changes arrive in one sync. Header must return to its authored place before Row, so the
    // order shown earlier cannot serve as the base for the next one.
    model::node_mut(d.doc, header)->scroll_position = model::ScrollPosition::scrolls;
    model::node_mut(d.doc, d.other)->interactions.clear();
    sync_player_document(p, d.snapshot(), 3);
    EXPECT_EQ(order_of(d.b), (std::vector<NodeId>{d.tall, header, row}));
    EXPECT_FALSE(p.gamepad);

    // A fixed child moved into another frame takes its place there.
    model::node_mut(d.doc, row)->scroll_position = model::ScrollPosition::fixed;
    // Row loses its place in B and joins C in the same edit, so the child lists of both parents
    // have to be brought up to date. Being fixed, it is shown behind Other although it is moved in
    // with 0 as the last argument.
    ASSERT_TRUE(model::move_node(d.doc, row, d.c, 0));
    sync_player_document(p, d.snapshot(), 4);
    EXPECT_EQ(order_of(d.b), (std::vector<NodeId>{d.tall, header}));
    EXPECT_EQ(order_of(d.c), (std::vector<NodeId>{d.other, row}));
}

TEST(PlayerSync, TheSameSnapshotIsAdoptedOnce) {
    PlayDoc d;
    PlayerState p = new_player_state(d.a);
    // One pointer is kept and passed twice; calling snapshot() again would make a different object
    // and so a new adoption.
    const auto snap = d.snapshot();
    sync_player_document(p, snap, 5);
    EXPECT_EQ(p.shown_at, 5);
    const auto revision = p.revision;
    // Added straight to the state, without a call that might raise the revision, so the next
    // comparison sees the effect of the second sync alone.
    p.history.push_back({.frame = d.c});
    sync_player_document(p, snap, 6);
    EXPECT_EQ(p.revision, revision);
    EXPECT_EQ(p.history.size(), 1u);
}

TEST(PlayerSync, DeletingThePlayedFrameRestartsAtTheStart) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    // Moves away from the start frame, so that falling back to A can be told apart from staying
    // put.
    player_navigate(p, d.c, model::Instant{}, 0, model::EaseOut{}, 1, true, false);
    ASSERT_EQ(p.current, d.c);
    ASSERT_TRUE(model::delete_node(d.doc, d.c));
    sync_player_document(p, d.snapshot(), 3);
    EXPECT_EQ(p.current, d.a);
    EXPECT_TRUE(p.history.empty());
    // The restart counts as a new showing, so its time is that of the sync, 3, and not that of the
    // earlier navigation.
    EXPECT_EQ(p.shown_at, 3);

    // With the start frame gone too the player stays where it was.
    PlayDoc e;
    PlayerState q = playing(e, e.a);
    player_navigate(q, e.c, model::Instant{}, 0, model::EaseOut{}, 1, true, false);
    ASSERT_TRUE(model::delete_node(e.doc, e.c));
    // A is both the start frame and the one history entry, so no earlier place is left to fall
    // back to.
    ASSERT_TRUE(model::delete_node(e.doc, e.a));
    sync_player_document(q, e.snapshot(), 3);
    // The id now names a node that the adopted document no longer holds, so code that looks up the
    // current frame must be ready to find nothing.
    EXPECT_EQ(q.current, e.c);
}

// Adds a collection with one mode and two variables to the screens: the number count, which is 2,
// and the string label, which is "none". The base constructor has already filled the document when
// this one runs.
struct VariableDoc : PlayDoc {
    VariableDoc() {
        model::Collection c;
        c.id = "VariableCollectionId:1";
        c.name = "Values";
        c.modes = {{"VariableCollectionId:1/mode1", "Default"}};
        doc.variables.collections.push_back(c);
        add("count", model::VariableType::number, model::NumberValue{2});
        add("label", model::VariableType::string, model::StringValue{"none"});
    }
    void add(std::string name, model::VariableType type, model::VariableValue value) {
        model::Variable v;
        // The id has to be built before the next line moves the name away; in the other order it
        // would read a moved-from string.
        v.id = "VariableID:" + name;
        v.name = std::move(name);
        v.collection = "VariableCollectionId:1";
        v.resolved_type = type;
        v.values = {{"VariableCollectionId:1/mode1", value}};
        doc.variables.variables.push_back(v);
    }
    // Takes the first stored value, which is the whole answer here because the collection has a
    // single mode. The name must exist, since the lookup result is used unchecked.
    static model::VariableValue value_of(const model::Document& doc, std::string_view name) {
        return model::variable_by_id_or_name(doc.variables, name)->values.begin()->second;
    }
};

TEST(PlayerSync, AdoptingDropsWhatActionsChanged) {
    VariableDoc d;
    PlayerState p = playing(d, d.a);
    // Parsed against the variables of the shown document, so that the name count can be resolved.
    auto expr = model::parse_expr("count + 1", p.document->variables);
    ASSERT_TRUE(expr);
    // The expression supplies the value: count is 2, so count + 1 gives 3, and label, being a
    // string variable, receives it as the text "3".
    model::SetVariable set{"VariableID:label", model::PropValue{}, *expr};
    ASSERT_TRUE(perform_proto_action(p, act(set), params(d.button)));
    EXPECT_EQ(VariableDoc::value_of(*p.document, "label"), model::VariableValue{model::StringValue{"3"}});

    model::node_mut(d.doc, d.other)->name = "Edited";
    // The edit does not touch any variable, yet the value set while playing is gone afterwards,
    // because the new snapshot replaces the changed document.
    sync_player_document(p, d.snapshot(), 2);
    EXPECT_EQ(VariableDoc::value_of(*p.working_document, "label"),
              model::VariableValue{model::StringValue{"none"}});
    EXPECT_EQ(VariableDoc::value_of(*p.document, "label"), model::VariableValue{model::StringValue{"none"}});

    // A restart undoes them too.
    ASSERT_TRUE(perform_proto_action(p, act(set), params(d.button)));
    // No new snapshot comes with a restart, so the authored value has to come from what the player
    // already keeps.
    player_restart_at(p, d.a, 3);
    EXPECT_EQ(VariableDoc::value_of(*p.document, "label"), model::VariableValue{model::StringValue{"none"}});
}

// A page with a Light and a Dark mode, and on screen A an instance of the first of two variants.
struct ModesAndVariantsDoc : PlayDoc {
    // Set in the constructor body, where order matters: the variants need the set as their parent,
    // and the instance needs the first variant.
    NodeId set = 0, first = 0, second = 0, instance = 0;
    ModesAndVariantsDoc() {
        model::Collection c;
        c.id = "VariableCollectionId:7";
        c.name = "Theme";
        c.modes = {{"VariableCollectionId:7/mode1", "Light"}, {"VariableCollectionId:7/mode2", "Dark"}};
        doc.variables.collections.push_back(c);
        // Gives the page an explicit Light entry, so undoing a switch to Dark means returning to
        // this entry. mode_of also relies on the map being there.
        model::node_mut(doc, page)->var_modes =
            std::map<std::string, std::string>{{"VariableCollectionId:7", "VariableCollectionId:7/mode1"}};
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Toggle", 2000, 0, 300, 100);
        first = *model::add_new_node(doc, set, model::Component{}, "State=Off", 2000, 0, 100, 100);
        second = *model::add_new_node(doc, set, model::Component{}, "State=On", 2150, 0, 100, 100);
        instance = *engine::create_instance(doc, first, a, 200, 200);
    }
    static std::string mode_of(const model::Document& doc, NodeId page) {
        const auto& modes = *doc.nodes.find(page)->var_modes;
        const auto it = modes.find("VariableCollectionId:7");
        return it == modes.end() ? std::string() : it->second;
    }
    // The id must belong to an instance: std::get throws when the node holds another kind.
    static NodeId main_of(const model::Document& doc, NodeId instance) {
        return std::get<model::Instance>(doc.nodes.find(instance)->kind).component;
    }
};

TEST(PlayerSync, AdoptingOrRestartingDropsModesAndSwapsMadeWhilePlaying) {
    // Both ways of dropping changes must give the same result, so each pass builds a fresh
    // document and player and differs only in the middle step.
    for (const bool restart : {false, true}) {
        ModesAndVariantsDoc d;
        PlayerState p = playing(d, d.a);
        // The action's source is a button on screen A, but the mode change is read back from the
        // page.
        ASSERT_TRUE(perform_proto_action(
            p, act(model::SetVariableMode{"VariableCollectionId:7", "VariableCollectionId:7/mode2"}),
            params(d.button)));
        // ChangeTo acts on its source, so the instance itself is passed here instead of the
        // button.
        ASSERT_TRUE(perform_proto_action(p, act(model::ChangeTo{d.second}), params(d.instance)));
        // Confirms that both changes took hold; without these two checks the test would also pass
        // if the actions had done nothing.
        ASSERT_EQ(ModesAndVariantsDoc::mode_of(*p.document, d.page), "VariableCollectionId:7/mode2");
        ASSERT_EQ(ModesAndVariantsDoc::main_of(*p.document, d.instance), d.second);

        if (restart) {
            player_restart_at(p, d.a, 2);
        } else {
            model::node_mut(d.doc, d.other)->name = "Edited";
            sync_player_document(p, d.snapshot(), 2);
            ASSERT_EQ(p.document->nodes.find(d.other)->name, "Edited");
        }
        // Both documents are checked, because a change left behind in either one would outlive the
        // reset.
        for (const auto* doc : {p.working_document.get(), p.document.get()}) {
            EXPECT_EQ(ModesAndVariantsDoc::mode_of(*doc, d.page), "VariableCollectionId:7/mode1")
                << (restart ? "restart" : "adopt");
            EXPECT_EQ(ModesAndVariantsDoc::main_of(*doc, d.instance), d.first)
                << (restart ? "restart" : "adopt");
        }
    }
}

TEST(PlayerScroll, OffsetsAreFittedAndIgnoredWhenNotFinite) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    player_navigate(p, d.b, model::Instant{}, 0, model::EaseOut{}, 1, true, false);
    const ScrollTarget list{d.b};
    // The range is content minus frame: 2000 - 800 = 1200 downwards and 400 - 400 = 0 sideways.
    EXPECT_EQ(player_scroll_range(p, *p.document, list), (geom::Vec2{0, 1200}));

    set_player_scroll(p, list, 0, 150);
    const auto revision = p.revision;
    set_player_scroll(p, list, 0, 150);
    EXPECT_EQ(p.revision, revision) << "the same offset again changes nothing";
    set_player_scroll(p, list, 0, std::numeric_limits<double>::quiet_NaN());
    // The y of 0 is a fine value, yet y stays at 150: one part that is not finite rejects the
    // whole offset.
    set_player_scroll(p, list, std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(player_scroll_offset(p, list), (geom::Vec2{0, 150}));
    EXPECT_EQ(p.revision, revision);

    // The list shrinks: the offset is cut to the new range; a negative one becomes 0.
    model::node_mut(d.doc, d.tall)->height = 900;
    // The player still shows the list 2000 high, so 700 fits its range for now. The sync then
    // brings the height of 900, the range becomes 900 - 800 = 100, and the offset is cut to 100.
    set_player_scroll(p, list, 0, 700);
    sync_player_document(p, d.snapshot(), 2);
    EXPECT_EQ(player_scroll_offset(p, list), (geom::Vec2{0, 100}));
    set_player_scroll(p, list, -5, -20);
    // Changes the height once more so that there is an edit to adopt. The range is now 200, and
    // both negative parts have to come out as 0.
    model::node_mut(d.doc, d.tall)->height = 1000;
    sync_player_document(p, d.snapshot(), 3);
    EXPECT_EQ(player_scroll_offset(p, list), (geom::Vec2{0, 0}));
}

TEST(PlayerScroll, AnUnsetPanReadsCentredAtTheTop) {
    PlayerState p = new_player_state(1);
    EXPECT_EQ(player_scroll_offset(p, ScrollTarget{}), (geom::Vec2{0, 0}));
    p.pan_range = {300, 80};
    // Centred applies to the width alone: x is half of 300, while y stays 0 although the view
    // could pan 80 downwards.
    EXPECT_EQ(player_scroll_offset(p, ScrollTarget{}), (geom::Vec2{150, 0}));
    const auto revision = p.revision;
    // A default ScrollTarget stands for panning the view, where a target holding a node id scrolls
    // that frame.
    set_player_scroll(p, ScrollTarget{}, 20, 30);
    EXPECT_EQ(player_scroll_offset(p, ScrollTarget{}), (geom::Vec2{20, 30}));
    EXPECT_EQ(p.revision, revision) << "panning does not change what is shown";
}

TEST(PlayerActions, BackClosesOverlaysOneByOneThenGoesBackReversed) {
    struct Case {
        model::Transition there;
        model::Transition back;
    };
    // Going back turns an entry into an exit, and an exit into an entry, and flips the direction.
    // Push only flips its direction, and Dissolve, which has none, stays as it is.
    const Case cases[] = {
        {model::MoveIn{model::Direction::left}, model::MoveOut{model::Direction::right}},
        {model::Push{model::Direction::top}, model::Push{model::Direction::bottom}},
        {model::SlideOut{model::Direction::bottom}, model::SlideIn{model::Direction::top}},
        {model::Dissolve{}, model::Dissolve{}},
    };
    for (const Case& c : cases) {
        PlayDoc d;
        PlayerState p = playing(d, d.a);
        ASSERT_TRUE(perform_proto_action(p, act(model::Navigate{d.b}), params(d.button, c.there, 0.3, 1)));
        ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.menu}), params(d.tall)));
        ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.c}), params(d.tall)));
        // Back is given an instant transition, so the animation found at the end must come from
        // the one recorded by the navigation.
        ASSERT_TRUE(perform_proto_action(p, act(model::Back{}), params(d.tall, model::Instant{}, 0, 2)));
        ASSERT_EQ(p.overlays.size(), 1u);
        // The overlay opened last, C, is closed first and leaves the menu.
        EXPECT_EQ(p.overlays[0].frame, d.menu);
        ASSERT_TRUE(perform_proto_action(p, act(model::Back{}), params(d.tall, model::Instant{}, 0, 2)));
        EXPECT_TRUE(p.overlays.empty());
        EXPECT_EQ(p.current, d.b);
        ASSERT_TRUE(perform_proto_action(p, act(model::Back{}), params(d.tall, model::Instant{}, 0, 5)));
        EXPECT_EQ(p.current, d.a);
        EXPECT_TRUE(p.history.empty());
        ASSERT_TRUE(p.transition);
        EXPECT_EQ(p.transition->transition, c.back);
        // The way back is timed from the Back action at 5, not from the navigation at 1.
        EXPECT_EQ(p.transition->started_at, 5);
        EXPECT_FALSE(perform_proto_action(p, act(model::Back{}), params(d.button)))
            << "nothing to go back to";
    }
}

TEST(PlayerActions, NavigateToTheShownFrame) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    // The target is already on show and no overlay covers it, so nothing changes and the action
    // reports false.
    EXPECT_FALSE(perform_proto_action(p, act(model::Navigate{d.a}), params(d.button)));
    EXPECT_FALSE(perform_proto_action(p, act(model::Navigate{d.button}), params(d.button)))
        << "a layer leads to its top-level frame";
    EXPECT_TRUE(p.history.empty());
    ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.menu}), params(d.button)));
    // With an overlay open the same navigation does have an effect: it closes the overlay and
    // records A in the history, even though A is also where it leads.
    EXPECT_TRUE(perform_proto_action(p, act(model::Navigate{d.a}), params(d.button)));
    EXPECT_TRUE(p.overlays.empty());
    ASSERT_EQ(p.history.size(), 1u);
    EXPECT_EQ(p.history[0].frame, d.a);
    // No node has this id, so the action fails without a target to show.
    EXPECT_FALSE(perform_proto_action(p, act(model::Navigate{9999}), params(d.button)));
}

TEST(PlayerActions, SwapWithoutAnOverlayOpensOneCentred) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    ASSERT_TRUE(perform_proto_action(p, act(model::SwapOverlay{d.menu}), params(d.button)));
    ASSERT_EQ(p.overlays.size(), 1u);
    EXPECT_EQ(p.overlays[0].position, model::OverlayPosition::center);
    EXPECT_TRUE(p.overlays[0].close_on_outside);

    // A swap keeps the placement of the overlay it replaces.
    model::OpenOverlay corner{d.menu, model::OverlayPosition::bottomRight, false};
    PlayerState q = playing(d, d.a);
    ASSERT_TRUE(perform_proto_action(q, act(corner), params(d.button)));
    ASSERT_TRUE(
        perform_proto_action(q, act(model::SwapOverlay{d.c}), params(d.button, model::Dissolve{}, 0.2, 4)));
    ASSERT_EQ(q.overlays.size(), 1u);
    EXPECT_EQ(q.overlays[0].frame, d.c);
    EXPECT_EQ(q.overlays[0].position, model::OverlayPosition::bottomRight);
    EXPECT_FALSE(q.overlays[0].close_on_outside);
    // Placement is carried over but timing is not: the swap starts its own animation at 4.
    EXPECT_EQ(q.overlays[0].started_at, 4);
    EXPECT_FALSE(perform_proto_action(q, act(model::SwapOverlay{9999}), params(d.button)));
}

TEST(PlayerActions, ClosingHalfOpenedStartsHalfADurationAgo) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    // Opening takes 0.4 s from time 1, so at 1.2 the overlay is half shown.
    ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.menu}),
                                     params(d.button, model::Dissolve{}, 0.4, 1)));
    ASSERT_TRUE(
        perform_proto_action(p, act(model::CloseOverlay{}), params(d.button, model::Instant{}, 0, 1.2)));
    ASSERT_EQ(p.closing_overlays.size(), 1u);
    // Closing is dated back to 1.2 - 0.2 = 1.0. At 1.2 it is then half done as well, and the
    // overlay goes on from what is visible without a jump.
    EXPECT_DOUBLE_EQ(p.closing_overlays[0].closed_at, 1.0);
    EXPECT_FALSE(perform_proto_action(p, act(model::CloseOverlay{}), params(d.button))) << "none open";

    // An instant overlay closes without an animation.
    ASSERT_TRUE(perform_proto_action(p, act(model::OpenOverlay{d.menu}), params(d.button)));
    close_top_overlay(p, 3);
    // The count stays at 1, so the instant overlay has added no closing entry of its own.
    EXPECT_EQ(p.closing_overlays.size(), 1u);
}

// A chain of conditionals, each holding only the next, the innermost opening the menu.
model::Action nested_conditionals(int depth, NodeId menu) {
    // Built from the inside out: each pass wraps the action made so far, so a depth of 0 gives
    // back the bare overlay action.
    model::Action inner = act(model::OpenOverlay{menu});
    for (int i = 0; i < depth; ++i) {
        // No condition is set on the block; the test below relies on its actions running all the
        // same.
        model::ConditionalBlock otherwise;
        otherwise.actions = {inner};
        inner = act(model::Conditional{{otherwise}});
    }
    return inner;
}

TEST(PlayerActions, ConditionalsNestTo15) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    RunParams r = params(d.button);
    // Starts at the last permitted depth, so a single conditional is enough to test the limit.
    r.depth = 15;
    EXPECT_TRUE(perform_proto_action(p, nested_conditionals(1, d.menu), r)) << "the one at depth 15 runs";
    r.depth = 16;
    EXPECT_FALSE(perform_proto_action(p, nested_conditionals(1, d.menu), r));
    EXPECT_EQ(p.overlays.size(), 1u);
    // Depths count from 0: a chain of 17 reaches depth 16 and is refused, while the chain of 16
    // ends at depth 15 and still runs.
    EXPECT_FALSE(perform_proto_action(p, nested_conditionals(17, d.menu), params(d.button)));
    EXPECT_TRUE(perform_proto_action(p, nested_conditionals(16, d.menu), params(d.button)));
}

TEST(PlayerActions, ALongMouseEnterDelayWaitsTenMinutesOnce) {
    PlayDoc d;
    model::Interaction enter;
    enter.trigger = model::MouseEnter{};
    // This is 900 s, more than the longest wait of 600 s, so the entry made at time 10 falls due
    // at 10 + 600 = 610.
    enter.delay_ms = 900000;
    enter.actions = {act(model::Navigate{d.b})};
    model::node_mut(d.doc, d.button)->interactions.push_back(enter);
    PlayerState p = playing(d, d.a);
    EXPECT_FALSE(run_or_delay_interaction(p, d.button, 0, std::nullopt, 10, d.a));
    // A second enter while one is waiting must neither add an entry nor push the due time to 611.
    EXPECT_FALSE(run_or_delay_interaction(p, d.button, 0, std::nullopt, 11, d.a));
    ASSERT_EQ(p.waiting.size(), 1u);
    EXPECT_DOUBLE_EQ(p.waiting[0].due, 610);
    EXPECT_EQ(p.current, d.a);
    // Runs the actions at once, without looking at the delay; waiting is the business of
    // run_or_delay_interaction.
    EXPECT_TRUE(run_interaction_actions(p, d.button, 0, std::nullopt, 610));
    EXPECT_EQ(p.current, d.b);
    EXPECT_TRUE(p.waiting.empty()) << "navigation drops what waits";
}

TEST(PlayerActions, OnlyWebAndMailLinksAreQueued) {
    PlayDoc d;
    PlayerState p = playing(d, d.a);
    // Besides other schemes the list has an https link with a line break inside, which is left out
    // of the queue too. Every one of these actions still reports true, so the result does not tell
    // whether a link was queued.
    for (const char* url : {"https://example.com/a", "file:///etc/passwd", "ftp://host/x", "mailto:a@b.c",
                            "myapp://run", "https://bad\nhost"})
        EXPECT_TRUE(perform_proto_action(p, act(model::OpenUrl{url}), params(d.button))) << url;
    EXPECT_EQ(p.links, (std::vector<std::string>{"https://example.com/a", "mailto:a@b.c"}));
}

TEST(PlayerActions, HoverRemembersWhereToReturn) {
    PlayDoc d;
    model::Interaction hover;
    hover.trigger = model::OnHover{};
    hover.actions = {act(model::OpenOverlay{d.menu})};
    model::node_mut(d.doc, d.button)->interactions.push_back(hover);
    PlayerState p = playing(d, d.a);
    EXPECT_TRUE(run_interaction_actions(p, d.button, 0, std::nullopt, 1));
    EXPECT_FALSE(p.hover_revert) << "without a trigger rectangle nothing is kept";
    // Removes the menu opened by the first run, so the state remembered by the next one has no
    // overlays.
    p.overlays.clear();
    // The box holds edges, not sizes: the button at 10, 10 measuring 100 by 40 ends at 110, 50.
    const ScreenBox rect{10, 10, 110, 50};
    EXPECT_TRUE(run_interaction_actions(p, d.button, 0, rect, 1));
    ASSERT_TRUE(p.hover_revert);
    // The menu is open by now, but what is kept is the state from before the hover's actions ran.
    EXPECT_TRUE(p.hover_revert->overlays.empty());
    EXPECT_EQ(p.hover_revert->hover_rect, rect);
    EXPECT_EQ(p.hover_revert->hover_kind, 0);
}

TEST(PlayerActions, ScrollToBringsALayerIntoViewInsideNestedFrames) {
    PlayDoc d;
    // Inner is 300 high and its row ends at 600 + 50 = 650, so Inner can scroll by 350 at most.
    const NodeId inner = *model::add_new_node(d.doc, d.b, model::Frame{}, "Inner", 0, 500, 400, 300);
    model::node_mut(d.doc, inner)->overflow = model::Overflow::vertical;
    const NodeId row = *model::add_new_node(d.doc, inner, model::Rectangle{}, "Row", 0, 600, 400, 50);
    PlayerState p = playing(d, d.b);
    model::ScrollTo to{row, {0, 20}};
    ASSERT_TRUE(perform_proto_action(p, act(to), params(d.button)));
    EXPECT_EQ(player_scroll_offset(p, ScrollTarget{inner}), (geom::Vec2{0, 350}))
        << "600 - 20, cut to the range";
    // B scrolls to the top of Inner, which lies at 500; the 20 asked for above the row is not
    // taken off here as well.
    EXPECT_EQ(player_scroll_offset(p, ScrollTarget{d.b}), (geom::Vec2{0, 500}));

    PlayerState q = playing(d, d.b);
    ASSERT_TRUE(perform_proto_action(q, act(to), params(d.button, model::Dissolve{}, 0.3, 2)));
    ASSERT_TRUE(q.scroll_animation);
    EXPECT_EQ(q.scroll_animation->duration, 0.3);
    EXPECT_EQ(q.scroll_animation->entries.size(), 2u);
    // The animated form stores one entry for each of the two frames and leaves the offsets
    // unwritten for now, where the instant form set them at once.
    EXPECT_TRUE(q.scroll.empty());
    EXPECT_FALSE(perform_proto_action(q, act(model::ScrollTo{.dest = d.button}), params(d.button)))
        << "nothing around it scrolls";
}

TEST(PlayerReport, AFreshPlayer) {
    PlayerState p = new_player_state(7);
    const json::Json r = player_state_report(p);
    // Pins the number of keys, so a key added to or dropped from the report is noticed here.
    EXPECT_EQ(r.size(), 27u);
    EXPECT_EQ(r["pan"], json::Json::array({0.0, 0.0}));
    EXPECT_EQ(r["zoom"], 1.0);
    EXPECT_EQ(r["scale"], "fit");
    EXPECT_EQ(r["deviceFrame"], true);
    EXPECT_EQ(r["hotspotHints"], true);
    EXPECT_EQ(r["comments"], false);
    EXPECT_EQ(r["inspect"], false);
    EXPECT_EQ(r["waiting"], 0);
    EXPECT_EQ(r["history"], json::Json::array());
    EXPECT_EQ(r["overlays"], json::Json::array());
    EXPECT_EQ(r["hotspots"], json::Json::array());
    // The id is reported as given, although no document has been adopted in which it could be
    // found.
    EXPECT_EQ(r["current"], 7);
    EXPECT_EQ(r["start"], 7);
    EXPECT_EQ(r["scroll"], json::Json::array({0.0, 0.0}));
    EXPECT_EQ(r["landscape"], false);
    // These values depend on a document or on something being inspected, and neither is present
    // yet.
    for (const char* key :
         {"name", "device", "deviceColor", "frameSize", "scrollRange", "viewport", "inspected", "responsive"})
        EXPECT_TRUE(r[key].is_null()) << key;
}

TEST(PlayerReport, ThePagesDeviceAndTheFrame) {
    PlayDoc d;
    model::PrototypeSettings s;
    s.device = "iPhone 16 Pro";
    // A finish the device does not have falls back to the first colour of its preset.
    s.color = "No such finish";
    s.rotation = model::Orientation::landscape;
    std::get<model::Page>(model::node_mut(d.doc, d.page)->kind).prototype = s;
    PlayerState p = playing(d, d.b);
    const json::Json r = player_state_report(p);
    // The count matches the fresh player's, so values that are missing there are reported as null
    // and not left out.
    EXPECT_EQ(r.size(), 27u);
    EXPECT_EQ(r["name"], "B");
    EXPECT_EQ(r["device"], "iPhone 16 Pro");
    EXPECT_EQ(r["deviceColor"], model::frame_preset_by_name(s)->colors.front().name);
    EXPECT_EQ(r["landscape"], true);
    EXPECT_EQ(r["frameSize"], json::Json::array({400.0, 800.0}));
    // B is 800 high but the turned phone shows only 402 of it, which leaves 2000 - 402 = 1598 to
    // scroll. The width stays at B's own 400.
    EXPECT_EQ(r["viewport"], json::Json::array({400.0, 402.0})) << "the turned screen limits the frame";
    EXPECT_EQ(r["scrollRange"], json::Json::array({0.0, 1598.0}));

    // The settings still ask for landscape; only the device changes, so the report has to ignore
    // the rotation for it.
    s.device = "Desktop";
    std::get<model::Page>(model::node_mut(d.doc, d.page)->kind).prototype = s;
    sync_player_document(p, d.snapshot(), 1);
    EXPECT_EQ(player_state_report(p)["landscape"], false) << "a desktop does not turn";
}

}  // namespace
}  // namespace brendosta::ui
