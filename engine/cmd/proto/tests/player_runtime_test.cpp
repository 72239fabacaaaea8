/*
 * Tests the functions that play a prototype: they set variables and modes, choose a conditional's
 * branch, find the frame or instance an action applies to, refresh the interactions of instances
 * and list hotspots. They are called directly on a document, and the tests look at the return
 * value and at the nodes afterwards. The refresh gets the most attention: long runs of random
 * edits compare it with and without its memo, and with a plain version written out here. The
 * random seeds are fixed, so a failing step can be reproduced.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/proto/player_runtime.h"
#include "engine/cmd/proto/tests/proto_fixture.h"

namespace brendosta::engine::testing {
namespace {

using model::VariableType;

// Uses EXPECT because an ASSERT cannot be placed in a function that returns a value. A failed
// parse is reported with its text, and the test goes on with an empty expression. Names in the
// text are resolved against the variables of `doc`.
model::Expr parse(const model::Document& doc, std::string_view text) {
    auto e = model::parse_expr(text, doc.variables);
    EXPECT_TRUE(e) << text;
    return e ? *e : model::Expr{};
}

// The name must exist in the document, since the lookup result is dereferenced directly.
const model::Variable& variable_named(const model::Document& doc, std::string_view name) {
    return *model::variable_by_id_or_name(doc.variables, name);
}

TEST(RunSetVariable, ExpressionsInTheLayersModes) {
    ProtoDoc d;
    // Two values are given, 1 for the light mode and 5 for the dark one, so a result shows which
    // mode was read.
    d.variable("count", VariableType::number, model::NumberValue{1}, model::NumberValue{5});
    d.variable("label", VariableType::string, model::StringValue{"a"});
    NodeId dark = d.frame("Dark", 0, 0, 100, 100);
    // The button has no mode of its own and takes dark from this frame.
    d.node(dark).var_modes = std::map<std::string, std::string>{{kTheme, kDarkMode}};
    NodeId button = d.rect("Button", 0, 0, 10, 10, dark);
    NodeId bound = d.rect("Bound", 0, 0, 10, 10);
    (*d.node(bound).bound)["width"] = "VariableID:count";
    model::Document& doc = d.doc;

    // Read in the button's dark mode, `count + 1` is 5 + 1 = 6; the light mode would have given 2.
    // The loop below then finds 6 in each of the variable's modes, not just in the one that was
    // read.
    ASSERT_TRUE(run_set_variable(doc, button, "count", nullptr, parse(doc, "count + 1")));
    for (const auto& [mode, value] : variable_named(doc, "count").values)
        EXPECT_EQ(value, (model::VariableValue{model::NumberValue{6}})) << mode;
    EXPECT_EQ(doc.nodes.find(bound)->width, 6) << "bound layers follow the new value";

    // The variable is passed by id here and by name above; both forms work. `count` is now 6, so
    // the result is 1.5, which is turned into text because `label` is a string.
    ASSERT_TRUE(run_set_variable(doc, button, "VariableID:label", nullptr, parse(doc, "count / 4")));
    EXPECT_EQ(variable_named(doc, "label").values.at(kLightMode),
              (model::VariableValue{model::StringValue{"1.5"}}));

    // The four refusals are a colour for a string, a division by zero, an unknown variable and an
    // array for a number. The copy shows that none of them left a partial write behind.
    const model::Document before = doc;
    EXPECT_FALSE(run_set_variable(doc, button, "label", nullptr, parse(doc, "#ff0000")));
    EXPECT_FALSE(run_set_variable(doc, button, "count", nullptr, parse(doc, "count / 0")));
    EXPECT_FALSE(run_set_variable(doc, button, "ghost", 3, std::nullopt));
    EXPECT_FALSE(run_set_variable(doc, button, "count", Json::array({1}), std::nullopt));
    EXPECT_TRUE(doc.variables == before.variables);
}

TEST(RunSetVariable, LiteralsConvertToTheVariablesType) {
    struct Case {
        VariableType type;
        Json literal;
        std::optional<model::VariableValue> expected;
    };
    // `nullopt` means the literal is refused, which differs from converting to false or 0. Text
    // given to a boolean is never refused in these cases: "on" simply gives false. A number reads
    // the leading digits of "12px" as 12 but does not accept `true`.
    const Case cases[] = {
        {VariableType::boolean, "on", model::BooleanValue{false}},
        {VariableType::boolean, "true", model::BooleanValue{true}},
        {VariableType::boolean, 2, model::BooleanValue{true}},
        {VariableType::boolean, 0.0, model::BooleanValue{false}},
        {VariableType::boolean, nullptr, std::nullopt},
        {VariableType::number, "12px", model::NumberValue{12}},
        {VariableType::number, true, std::nullopt},
        {VariableType::number, Json::array({1}), std::nullopt},
        {VariableType::string, 2.5, model::StringValue{"2.5"}},
        {VariableType::string, false, model::StringValue{"false"}},
        {VariableType::string, Json::object(), std::nullopt},
        {VariableType::color, "#00ff00", model::ColorValue{model::Color{0, 1, 0, 1}}},
        {VariableType::color, 7, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value_for_type(c.type, c.literal), c.expected) << c.literal.dump();
}

TEST(RunSetVariableMode, ThePageAndTheChildrenThatChose) {
    ProtoDoc d;
    NodeId chose = d.frame("Chose", 0, 0, 100, 100);
    NodeId plain = d.frame("Plain", 200, 0, 100, 100);
    NodeId deep = d.frame("Deep", 0, 0, 10, 10, chose);
    const std::map<std::string, std::string> light{{kTheme, kLightMode}};
    // The tree is page, then `chose`, then `deep`. Both frames pick light for themselves, while
    // `plain` picks nothing.
    d.node(chose).var_modes = light;
    d.node(deep).var_modes = light;
    model::Document& doc = d.doc;
    // The action starts from `deep`, yet the new mode goes to its page and to those direct
    // children of the page that had a choice of their own. Without the second part, `chose` would
    // go on hiding the page's new mode.
    ASSERT_TRUE(run_set_variable_mode(doc, deep, "Theme", "Dark"));
    // An empty string means that the node has no choice stored for the theme, not that it resolves
    // to no mode.
    auto mode_of = [&](NodeId id) {
        return doc.nodes.find(id)->var_modes->contains(kTheme) ? doc.nodes.find(id)->var_modes->at(kTheme)
                                                               : "";
    };
    EXPECT_EQ(mode_of(d.page), kDarkMode);
    EXPECT_EQ(mode_of(chose), kDarkMode);
    EXPECT_EQ(mode_of(plain), "") << "a child without a choice of its own follows the page";
    EXPECT_EQ(mode_of(deep), kLightMode) << "a deeper choice stays";
    // An unknown mode, an unknown collection and an unknown layer are each answered with false.
    EXPECT_FALSE(run_set_variable_mode(doc, deep, "Theme", "Dusk"));
    EXPECT_FALSE(run_set_variable_mode(doc, deep, "Nope", "Dark"));
    EXPECT_FALSE(run_set_variable_mode(doc, 4242, "Theme", "Dark"));
}

TEST(ConditionalBranch, FirstBlockThatHolds) {
    ProtoDoc d;
    d.variable("n", VariableType::number, model::NumberValue{0});
    NodeId layer = d.rect("L", 0, 0);
    const model::Document& doc = d.doc;
    const std::vector<model::Action> else_actions{model::Action{model::Back{}}};
    // Blocks are tried in order. `n` is 0, so `1 / n` has no value, and a condition without a
    // value counts as not holding; it does not stop the search. The last block has no condition
    // and acts as the else.
    const std::vector<model::ConditionalBlock> blocks = {
        {parse(doc, "false"), {model::Action{model::CloseOverlay{}}}},
        {parse(doc, "1 / n == 1"), {model::Action{model::CloseOverlay{}}}},  // no value
        {std::nullopt, else_actions},
    };
    EXPECT_EQ(conditional_branch(doc, layer, blocks), else_actions);
    // Without the else block nothing holds, and the answer is an empty list.
    EXPECT_TRUE(conditional_branch(doc, layer, {blocks[0], blocks[1]}).empty());
    // At the limit the answer is empty even though the else block would hold, which keeps
    // conditionals from being played without end.
    EXPECT_TRUE(conditional_branch(doc, layer, blocks, kMaxPlayedConditionals).empty());
}

TEST(NavigationFrame, SectionsRememberTheirFrame) {
    DocBuilder d;
    NodeId section = d.add(model::Section{}, "S", 0, 0, 1000, 1000);
    // The frames are added in an order that differs from the expected one. `Right` and `Left`
    // share y = 0, above `Lower` at 300, and `Left` wins the tie with x = 0 against 300, although
    // it was added last.
    NodeId lower = d.frame("Lower", 0, 300, 100, 100, section);
    NodeId right = d.frame("Right", 300, 0, 100, 100, section);
    NodeId left = d.frame("Left", 0, 0, 100, 100, section);
    NodeId inside = d.rect("In", 5, 5, 5, 5, right);
    NodeId empty = d.add(model::Section{}, "Empty", 2000, 0, 100, 100);
    NodeId loose = d.rect("Loose", 5000, 0);
    const model::Document& doc = d.doc;
    SectionFrames seen;
    EXPECT_EQ(navigation_frame(doc, section, seen), left) << "never visited: the top, then left, frame";
    // A layer inside a frame leads to that frame, while a layer outside any frame stands for
    // itself. An empty section and an unknown id have nothing to show.
    EXPECT_EQ(navigation_frame(doc, inside, seen), right);
    EXPECT_EQ(navigation_frame(doc, loose, seen), loose);
    EXPECT_EQ(navigation_frame(doc, empty, seen), std::nullopt);
    EXPECT_EQ(navigation_frame(doc, 4242, seen), std::nullopt);
    // The frame is stored under its section's id, so the next visit to the section returns `lower`
    // in place of the position rule's `left`.
    remember_section_frames(doc, lower, seen);
    EXPECT_EQ(seen, (SectionFrames{{section, lower}}));
    EXPECT_EQ(navigation_frame(doc, section, seen), lower);
    // A remembered frame that has left the section no longer counts.
    EXPECT_EQ(navigation_frame(doc, section, SectionFrames{{section, loose}}), left);
}

// Two component sets: Card (variants C1, C2) whose instance holds a Button instance (set B1, B2).
struct Sets : DocBuilder {
    // The order of these members matters: a set comes before its variants, a main before its
    // instance, and `card` before the `button` inside it, because each line uses ids made above
    // it.
    NodeId button_set = add(model::ComponentSet{}, "Button", 0, 0, 300, 100);
    NodeId b1 = add(model::Component{}, "B1", 0, 0, 100, 100, button_set);
    NodeId b2 = add(model::Component{}, "B2", 150, 0, 100, 100, button_set);
    NodeId card_set = add(model::ComponentSet{}, "Card", 0, 200, 300, 100);
    NodeId c1 = add(model::Component{}, "C1", 0, 0, 100, 100, card_set);
    NodeId c2 = add(model::Component{}, "C2", 150, 0, 100, 100, card_set);
    NodeId card = add(model::Instance{c1, {}}, "card", 0, 500, 100, 100);
    NodeId button = add(model::Instance{b1, {}}, "button", 0, 0, 50, 50, card);
    NodeId label = rect("label", 0, 0, 5, 5, button);
};

TEST(ChangeToInstance, TheInstanceOfTheDestinationsSet) {
    Sets d;
    // The search climbs from `label` to `button` to `card`. `b2` belongs to the button's set, so
    // it stops at `button`; for `c2` that instance is of the wrong set, and the climb goes on to
    // `card`.
    EXPECT_EQ(change_to_instance(d.doc, d.label, d.b2), d.button);
    EXPECT_EQ(change_to_instance(d.doc, d.button, d.b2), d.button);
    EXPECT_EQ(change_to_instance(d.doc, d.label, d.c2), d.card);
    EXPECT_EQ(change_to_instance(d.doc, d.label, d.label), d.button) << "no set: the nearest instance";
}

// Everything except the destination keeps its default, so two of these are equal exactly when they
// lead to the same node. The refresh tells inherited interactions from own ones by such equality.
model::Interaction navigate_to(NodeId dest) {
    return model::Interaction{{}, {model::Action{model::Navigate{dest, false}}}};
}

TEST(RefreshInstanceInteractions, VariantInteractionsFollowTheMain) {
    Sets d;
    d.node(d.b1).interactions = {navigate_to(d.c1)};
    d.node(d.b2).interactions = {navigate_to(d.c2), navigate_to(d.card)};
    const model::Interaction own = navigate_to(d.label);
    // The button was B1 and had its interaction plus one of its own; it is now swapped to B2.
    d.node(d.button).interactions = {navigate_to(d.c1), own};
    // The component is changed directly and the interactions stay as they were for B1, which is
    // the stale state the refresh has to repair.
    std::get<model::Instance>(d.node(d.button).kind).component = d.b2;
    model::Document doc = d.doc;
    refresh_instance_interactions(doc);
    // The link to `c1` equals one held by B1, a variant of the same set, so it counts as inherited
    // and is dropped. B2's two interactions take its place, and `own`, which no variant has, is
    // kept after them.
    EXPECT_EQ(doc.nodes.find(d.button)->interactions,
              (std::vector{navigate_to(d.c2), navigate_to(d.card), own}));
    // Up to date: nothing is written again.
    const model::Document settled = doc;
    refresh_instance_interactions(doc);
    EXPECT_TRUE(doc.nodes.same_as(settled.nodes));
    // The card's main component has none, and so has the card.
    EXPECT_TRUE(doc.nodes.find(d.card)->interactions.empty());
}

// More instances than the walk asks for ahead, between plain layers and instances without any
// interaction: every stale instance is brought up to date, each with its own list.
TEST(RefreshInstanceInteractions, EveryInstanceOfALongRunIsRefreshed) {
    Sets d;
    d.node(d.b1).interactions = {navigate_to(d.c1)};
    std::vector<std::pair<NodeId, std::vector<model::Interaction>>> expected;
    for (int i = 0; i < 70; ++i) {
        if (i % 3 == 0) (void)d.frame("f", 0, 0, 1, 1);
        const NodeId id = d.add(model::Instance{d.b1, {}}, "i", 0, 0, 10, 10);
        // Every fifth instance starts without interactions and should end with just the main's.
        // The others keep one of their own after it.
        if (i % 5 == 0) {
            expected.push_back({id, {navigate_to(d.c1)}});
            continue;
        }
        // Each instance links to its own id, so a list written to the wrong instance would be
        // noticed.
        const model::Interaction own = navigate_to(id);
        d.node(id).interactions = {own};
        expected.push_back({id, {navigate_to(d.c1), own}});
    }
    model::Document doc = d.doc;
    refresh_instance_interactions(doc);
    for (const auto& [id, list] : expected)
        EXPECT_EQ(doc.nodes.find(id)->interactions, list) << id;
}

// Random edits of mains, variants and instances, each followed by a refresh with the memo on one copy
// and without it on the other: both copies must stay equal. Each refresh works on the document the last
// one left, or (as the player does) on a new copy of a state document that is never refreshed itself.
void memo_against_plain(bool derived_copies) {
    Sets d;
    const NodeId lone = d.add(model::Component{}, "Lone", 400, 0, 50, 50);
    const NodeId frame = d.frame("Frame", 600, 0, 50, 50);
    std::vector<NodeId> instances = {d.card, d.button};
    for (NodeId main : {d.b1, d.b2, d.c1, d.c2, lone, d.b1})
        instances.push_back(d.add(model::Instance{main, {}}, "i", 0, 0, 10, 10, frame));
    // An instance whose main is another instance, and one whose main does not exist yet (the id the
    // next new node gets, after the orphan's).
    instances.push_back(d.add(model::Instance{d.button, {}}, "nested", 0, 0, 10, 10, frame));
    model::Document probe = d.doc;
    (void)model::add_new_node(probe, frame, model::Frame{}, "", 0, 0, 1, 1);
    // If the next free id is N, the first probe node takes N and this one N + 1. In the real
    // document the orphan takes N, so the node added at step 200 gets N + 1, the id stored here.
    // This holds as long as no other step adds a node.
    const NodeId missing = *model::add_new_node(probe, frame, model::Frame{}, "", 0, 0, 1, 1);
    instances.push_back(d.add(model::Instance{missing, {}}, "orphan", 0, 0, 10, 10, frame));
    // Swaps may also point at an instance, at an id with no node yet, or at a plain frame, so the
    // refresh has to cope with mains that are not components.
    std::vector<NodeId> mains = {d.b1, d.b2, d.c1, d.c2, lone, d.button, missing, frame};
    std::vector<NodeId> everyone = mains;
    everyone.insert(everyone.end(), instances.begin(), instances.end());
    // With just five different interactions, random lists often overlap, and the overlaps are
    // where an inherited interaction must be told from an own one.
    const std::vector<model::Interaction> pool = {navigate_to(d.c1), navigate_to(d.c2), navigate_to(d.card),
                                                  navigate_to(frame), navigate_to(lone)};

    model::Document state = d.doc;
    model::Document remembered = d.doc;
    model::Document plain = d.doc;
    // Lives through all 400 steps, so whatever it keeps from one refresh must still be right after
    // the edits that follow.
    InstanceInteractionMemo memo;
    std::mt19937 rng(58);
    auto pick = [&rng](const auto& list) { return list[rng() % list.size()]; };
    std::size_t rewritten = 0;
    for (int step = 0; step < 400; ++step) {
        // Edits are stored as functions with their random choices already made. Drawing numbers
        // inside them would give the two copies different edits and make the comparison
        // meaningless.
        std::vector<std::function<void(model::Document&)>> edits;
        switch (rng() % 5) {
            case 0:
            case 1: {
                const NodeId id = pick(everyone);
                std::vector<model::Interaction> list;
                for (std::size_t n = rng() % 4; n > 0; --n)
                    list.push_back(pick(pool));
                edits.push_back([id, list](model::Document& doc) {
                    // `missing` is among the ids to choose from and has no node before step 200,
                    // so the lookup may fail and the edit then does nothing.
                    if (model::Node* n = model::node_mut(doc, id)) n->interactions = list;
                });
                break;
            }
            case 2: {
                const NodeId id = pick(instances);
                const NodeId main = pick(mains);
                // An instance is never made its own main. Such a step has no edit and simply
                // refreshes again.
                if (main == id) break;
                edits.push_back([id, main](model::Document& doc) {
                    std::get<model::Instance>(model::node_mut(doc, id)->kind).component = main;
                });
                break;
            }
            case 3: {
                // A rename changes the node but not its interactions, so the refresh must give the
                // same lists despite a changed node.
                const NodeId id = pick(everyone);
                edits.push_back([id](model::Document& doc) {
                    if (model::Node* n = model::node_mut(doc, id)) n->name += "x";
                });
                break;
            }
            case 4:
                break;  // refresh again with nothing changed
        }
        // Once: the missing main appears as a third button variant.
        if (step == 200)
            edits.push_back([&](model::Document& doc) {
                ASSERT_EQ(model::add_new_node(doc, d.button_set, model::Component{}, "B3", 0, 0, 5, 5),
                          missing);
            });
        if (derived_copies) {
            for (auto& edit : edits)
                edit(state);
            // The assignment throws away what the last refresh wrote and brings the stale lists
            // back. The memo must not take an instance as settled just because it was corrected in
            // the previous step.
            remembered = state;
            plain = state;
        } else {
            for (auto& edit : edits) {
                edit(remembered);
                edit(plain);
            }
        }
        refresh_instance_interactions(remembered, memo);
        // Taken after the edits and before the plain refresh, so the count below covers what the
        // refresh wrote and not what the edits changed.
        const model::Document before = plain;
        refresh_instance_interactions(plain);
        if (!plain.nodes.same_as(before.nodes)) ++rewritten;
        for (NodeId id : everyone) {
            const model::Node* a = remembered.nodes.find(id);
            const model::Node* b = plain.nodes.find(id);
            // A node has to be present in both copies or absent from both; `missing` is absent
            // until step 200.
            ASSERT_EQ(a == nullptr, b == nullptr) << id;
            if (a) {
                ASSERT_EQ(a->interactions, b->interactions) << "step " << step << ", node " << id;
            }
        }
    }
    EXPECT_GT(rewritten, 50u) << "the edits must keep the refresh busy";
}

TEST(RefreshInstanceInteractions, TheMemoAnswersAsTheWholeWalk) {
    memo_against_plain(false);
}

TEST(RefreshInstanceInteractions, TheMemoAnswersAsTheWholeWalkOnNewCopies) {
    memo_against_plain(true);
}

// The refresh as written out plainly: every list read by value, nothing kept between refreshes.
void refresh_by_value(model::Document& doc) {
    // Changes are collected first and written after the walk. An instance whose main is itself an
    // instance thus reads the main's list from before this refresh, whatever the order of the
    // nodes, and the nodes are not altered while they are being iterated.
    std::vector<std::pair<NodeId, std::vector<model::Interaction>>> changes;
    for (const auto& [id, node] : doc.nodes) {
        const auto* instance = std::get_if<model::Instance>(&node.kind);
        if (!instance) continue;
        const model::Node* main = doc.nodes.find(instance->component);
        if (!main) continue;
        // A main outside a component set counts as its only variant. Inside a set, all the set's
        // children are used, so interactions inherited from the previous variant are recognised
        // after a swap.
        std::vector<NodeId> variants = {instance->component};
        if (main->parent)
            if (const model::Node* set = doc.nodes.find(*main->parent);
                set && model::is_kind<model::ComponentSet>(set->kind))
                variants = set->children;
        std::vector<model::Interaction> theirs;
        for (NodeId v : variants)
            if (const model::Node* n = doc.nodes.find(v))
                theirs.insert(theirs.end(), n->interactions.begin(), n->interactions.end());
        // The main's list comes first, then the instance's own entries that no variant has. For
        // example, with A on the main, B on another variant and B, X on the instance, the result
        // is A, X.
        std::vector<model::Interaction> next = main->interactions.items();
        for (const model::Interaction& own : node.interactions)
            if (std::find(theirs.begin(), theirs.end(), own) == theirs.end()) next.push_back(own);
        // Lists that already match are left alone, so a settled document gets no writes.
        if (!(node.interactions == next)) changes.push_back({id, std::move(next)});
    }
    for (auto& [id, list] : changes)
        model::node_mut(doc, id)->interactions = std::move(list);
}

// Random edits, with lists shared between mains and instances, written in place and through copies,
// each followed by the refresh (which keeps readings on the lists) and the plain reading by value on
// a copy of the same document: both must agree.
TEST(RefreshInstanceInteractions, KeptReadingsAnswerAsReadingByValue) {
    Sets d;
    const NodeId lone = d.add(model::Component{}, "Lone", 400, 0, 50, 50);
    const NodeId frame = d.frame("Frame", 600, 0, 50, 50);
    std::vector<NodeId> instances = {d.card, d.button};
    for (NodeId main : {d.b1, d.b2, d.c1, d.c2, lone, d.b1, d.b2})
        instances.push_back(d.add(model::Instance{main, {}}, "i", 0, 0, 10, 10, frame));
    instances.push_back(d.add(model::Instance{d.button, {}}, "nested", 0, 0, 10, 10, frame));
    // All of these ids have a node throughout the run, which is why the steps below use the
    // lookups without a null check.
    const std::vector<NodeId> mains = {d.b1, d.b2, d.c1, d.c2, lone, d.button};
    std::vector<NodeId> everyone = mains;
    everyone.insert(everyone.end(), instances.begin(), instances.end());
    const std::vector<model::Interaction> pool = {navigate_to(d.c1), navigate_to(d.c2), navigate_to(d.card),
                                                  navigate_to(frame), navigate_to(lone)};

    model::Document doc = d.doc;
    std::mt19937 rng(57);
    auto pick = [&rng](const auto& list) { return list[rng() % list.size()]; };
    // Holds `doc` by reference, so it gives the main as it is after earlier swaps. The id must
    // belong to an instance.
    auto main_of = [&doc](NodeId id) {
        return std::get<model::Instance>(doc.nodes.find(id)->kind).component;
    };
    std::size_t rewritten = 0;
    for (int step = 0; step < 600; ++step) {
        // Seven outcomes for five kinds of edit: the remaining two refresh an unedited document,
        // where earlier readings can be used again.
        switch (rng() % 7) {
            case 0: {  // a new list
                std::vector<model::Interaction> list;
                for (std::size_t n = rng() % 4; n > 0; --n)
                    list.push_back(pick(pool));
                model::node_mut(doc, pick(everyone))->interactions = list;
                break;
            }
            case 1: {  // an instance given its main's list itself, maybe with one of its own after it
                const NodeId id = pick(instances);
                // Without an extra entry this is already the list that the refresh would produce.
                // With one, adding to the copy must leave the main's own list unchanged.
                model::InteractionList list = doc.nodes.find(main_of(id))->interactions;
                if (rng() % 2) list.push_back(pick(pool));
                model::node_mut(doc, id)->interactions = list;
                break;
            }
            case 2: {  // one interaction rewritten, in place when nothing else holds the list
                model::Node* n = model::node_mut(doc, pick(everyone));
                // The index is taken modulo the list's size, so an empty list has to be skipped.
                if (!n->interactions.empty())
                    n->interactions.edit([&](std::vector<model::Interaction>& list) {
                        list[rng() % list.size()] = pick(pool);
                    });
                break;
            }
            case 3: {  // one added or removed
                model::Node* n = model::node_mut(doc, pick(everyone));
                // An empty list can just grow. Otherwise adding and removing are equally likely,
                // which keeps lists from dying out or growing without end.
                if (n->interactions.empty() || rng() % 2) {
                    n->interactions.push_back(pick(pool));
                } else {
                    n->interactions.edit([&](std::vector<model::Interaction>& list) {
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(rng() % list.size()));
                    });
                }
                break;
            }
            case 4: {  // swapped to another main
                const NodeId id = pick(instances);
                const NodeId main = pick(mains);
                if (main != id) std::get<model::Instance>(model::node_mut(doc, id)->kind).component = main;
                break;
            }
            default:
                break;  // refresh again with nothing changed
        }
        // The reference copy is taken after the edit and before the refresh, so both versions
        // start from the same stale lists. It is dropped after the step, while `doc` carries its
        // refreshed lists into the next one.
        model::Document by_value = doc;
        const model::Document before = doc;
        refresh_instance_interactions(doc);
        if (!doc.nodes.same_as(before.nodes)) ++rewritten;
        refresh_by_value(by_value);
        for (NodeId id : everyone)
            ASSERT_EQ(doc.nodes.find(id)->interactions, by_value.nodes.find(id)->interactions)
                << "step " << step << ", node " << id;
    }
    EXPECT_GT(rewritten, 100u) << "the edits must keep the refresh busy";
}

TEST(HotspotRects, ClippedByFramesAndHiddenLayersSkipped) {
    DocBuilder d;
    NodeId screen = d.frame("Screen", 0, 0, 100, 100);
    d.node(screen).clip = true;
    // Reaches from x = 80 to 120, and the screen cuts it at 100. `Outside` begins at 150, so
    // nothing of it is left and it gives no hotspot.
    NodeId partly = d.rect("Partly", 80, 10, 40, 10, screen);
    NodeId outside = d.rect("Outside", 150, 10, 10, 10, screen);
    NodeId group = d.add(model::Group{}, "G", 10, 50, 20, 20, screen);
    NodeId hidden_child = d.rect("Hidden child", 10, 50, 5, 5, group);
    NodeId unclipped = d.frame("Inner", 10, 80, 10, 10, screen);
    // Its corner is 10 + 5, 80 + 5 in the screen, so it runs from 15, 85 to 215, 90 before the
    // screen cuts the right edge to 100.
    NodeId spill = d.rect("Spill", 5, 5, 200, 5, unclipped);
    d.node(unclipped).clip = false;
    for (NodeId id : {partly, outside, hidden_child, spill})
        d.node(id).interactions = {navigate_to(screen)};
    // The child itself stays visible; hiding its group is enough to take its hotspot away.
    d.node(group).visible = false;
    const std::vector<Hotspot> spots = hotspot_rects(d.doc, screen);
    // Rectangles are given as left, top, right and bottom in the screen's coordinates, unlike the
    // width and height used to create the layers. The comparison also fixes the order of the
    // hotspots.
    const std::vector<Hotspot> expected = {
        {partly, geom::Rect{80, 10, 100, 20}},
        {spill, geom::Rect{15, 85, 100, 90}},  // the inner frame does not clip; the screen does
    };
    EXPECT_EQ(spots, expected);
}

}  // namespace
}  // namespace brendosta::engine::testing
