/*
 * Runs random editing commands over three open files and checks after each step that no component
 * ends up showing itself, directly or through other instances. One seeded generator drives every
 * choice, and refused commands are expected. Each finished sequence is also written to the native
 * format and reopened, which must give no notes. Counts of accepted commands and refused loops
 * show at the end that the run really exercised the rules.
 */
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"
#include "engine/cmd/component/tests/cycle_walk.h"
#include "engine/document_open.h"
#include "format/native_archive.h"

namespace brendosta::engine::testing {
namespace {

// Three files, each with two frames holding a rectangle and a main component holding one.
Session three_files() {
    Session s;
    for (int f = 0; f < 3; ++f) {
        DocBuilder b;
        for (int i = 0; i < 2; ++i) {
            NodeId frame = b.frame("F" + std::to_string(i), 200.0 * i, 0, 100, 100);
            b.rect("R", 10, 10, 20, 20, frame);
        }
        NodeId main = b.add(model::Component{}, "C", 0, 300, 50, 50);
        b.rect("Dot", 5, 5, 10, 10, main);
        DocumentTab tab = new_tab_from_document(b.doc);
        tab.page = b.page;
        // The first pass replaces the whole session, so it must come before any tab is pushed;
        // later passes only append to it.
        if (f == 0) {
            s = b.session();
        } else {
            s.tabs.push_back(std::move(tab));
        }
    }
    return s;
}

// Holds the generator by reference, so picks and the other random draws share one stream. A copy
// would repeat the same numbers in each step.
struct Picker {
    std::mt19937& rng;
    // Collects the matching layers and draws one with equal chance. Nothing is returned when none
    // match, and the step then does nothing.
    template <class Pred>
    std::optional<NodeId> pick(const model::Document& doc, Pred pred) {
        std::vector<NodeId> found;
        for (const auto& [id, n] : doc.nodes)
            if (pred(n)) found.push_back(id);
        if (found.empty()) return std::nullopt;
        return found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(rng)];
    }
};

bool is_component(const model::Node& n) {
    return model::is_kind<model::Component>(n.kind);
}
bool is_instance(const model::Node& n) {
    return model::is_kind<model::Instance>(n.kind);
}
// The kinds used as parents for new instances and pastes. Instances are left out.
bool holds_layers(const model::Node& n) {
    return model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
           model::is_kind<model::Page>(n.kind);
}

// What the steps came to: commands that went through, and refusals of a loop.
struct Tally {
    std::size_t done = 0;
    std::size_t loops_refused = 0;
};

// Runs one command of a step and counts its outcome.
void count(Tally& t, const CommandResult& r) {
    // Loops are recognized by the end of the message, so rewording that error would leave
    // loops_refused at zero and fail the test. Other refusals count as neither.
    if (r)
        ++t.done;
    else if (r.error().text().ends_with("an instance can't show the component it is inside"))
        ++t.loops_refused;
}

// One random step on a random file; refusals are part of the game.
void random_step(Session& s, std::mt19937& rng, Tally& t) {
    Picker p{rng};
    // Chosen before doc is taken, because doc_of follows the active tab.
    s.active = std::uniform_int_distribution<std::size_t>(0, s.tabs.size() - 1)(rng);
    const model::Document& doc = doc_of(s);
    auto any = [](const model::Node& n) { return !model::is_kind<model::Page>(n.kind); };
    // Eight equally likely steps; the default branch is number 7.
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
        case 0:
            if (auto id =
                    p.pick(doc, [](const model::Node& n) { return model::is_kind<model::Frame>(n.kind); }))
                count(t, execute_command(s, "component.create", Json{{"ids", ids({*id})}}));
            break;
        case 1:
            if (auto main = p.pick(doc, is_component))
                if (auto parent = p.pick(doc, holds_layers))
                    count(t, execute_command(
                                 s, "instance.create",
                                 Json{{"component", *main}, {"parent", *parent}, {"x", 5}, {"y", 5}}));
            break;
        case 2: {
            // Mostly an instance inside a main, where a swap can close a loop.
            auto inside = [&](const model::Node& n) {
                if (!is_instance(n) || !n.parent) return false;
                for (NodeId a : model::ancestor_ids(doc, n.id))
                    if (const model::Node* an = doc.nodes.find(a); an && is_component(*an)) return true;
                return false;
            };
            // Three times in four the instance is picked from those inside a main, otherwise from
            // all of them. When the chosen group is empty the step is skipped.
            auto inst = rng() % 4 ? p.pick(doc, inside) : p.pick(doc, is_instance);
            if (inst)
                if (auto main = p.pick(doc, is_component))
                    count(t, execute_command(s, "instance.swap",
                                             Json{{"ids", ids({*inst})}, {"component", *main}}));
            break;
        }
        case 3:
            // Main and value are drawn separately, so a component can be offered as the default of
            // its own property.
            if (auto main = p.pick(doc, is_component))
                if (auto value = p.pick(doc, is_component)) {
                    // Only P0, P1 and P2 are used, so names repeat often and the binding step has
                    // a fair chance of meeting a property that exists.
                    const std::string name = "P" + std::to_string(rng() % 3);
                    Json add{{"id", *main}, {"name", name}, {"type", "instanceSwap"}, {"default", *value}};
                    count(t, execute_command(s, "component.addProperty", add));
                    // The instance is picked from the document after the add, and needn't belong
                    // to the component that got the property; such a command may simply be
                    // refused.
                    if (auto inst = p.pick(doc_of(s), is_instance))
                        count(t,
                              execute_command(s, "instance.setProperties",
                                              Json{{"ids", ids({*inst})}, {"properties", {{name, *value}}}}));
                }
            break;
        case 4:
            if (auto layer = p.pick(doc, is_instance))
                count(t, execute_command(s, "component.bindProperty",
                                         Json{{"layer", *layer},
                                              {"property", "P" + std::to_string(rng() % 3)},
                                              {"field", "mainComponent"}}));
            break;
        case 5: {
            if (auto layer = p.pick(doc, any)) {
                count(t, execute_command(s, "edit.copy", Json{{"ids", ids({*layer})}}));
                // Switches files between copy and paste. The draw includes the current one, so
                // with three files about one paste in three stays where the copy was made.
                s.active = std::uniform_int_distribution<std::size_t>(0, s.tabs.size() - 1)(rng);
                Json paste = Json::object();
                // Uses doc_of again, since doc still refers to the file copied from.
                if (auto parent = p.pick(doc_of(s), holds_layers)) paste["parent"] = *parent;
                count(t, execute_command(s, "edit.paste", paste));
            }
            break;
        }
        case 6:
            if (auto inst = p.pick(doc, is_instance))
                count(t, execute_command(s, "component.detach", Json{{"ids", ids({*inst})}}));
            break;
        default:
            // Both ends are components, which makes loops likely. In a fresh file with a single
            // main both picks return it, and the command asks a component to hold an instance of
            // itself.
            if (auto main = p.pick(doc, is_component))
                if (auto parent = p.pick(doc, is_component))
                    count(t, execute_command(
                                 s, "instance.create",
                                 Json{{"component", *main}, {"parent", *parent}, {"x", 0}, {"y", 0}}));
            break;
    }
}

TEST(ComponentCyclesProperty, RandomEditsNeverMakeAMainShowItself) {
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw differently in another one.
    std::mt19937 rng(87);
    Tally tally;
    for (int sequence = 0; sequence < 500; ++sequence) {
        Session s = three_files();
        for (int step = 0; step < 12; ++step) {
            random_step(s, rng, tally);
            // Checks all the tabs after every step, so a failure names the exact sequence and step
            // that made the loop. That is 500 sequences of 12 steps, 6000 checks of the three
            // files.
            for (const DocumentTab& t : s.tabs) {
                auto loop = first_self_showing(*t.document);
                ASSERT_FALSE(loop) << "sequence " << sequence << " step " << step << ": layer " << *loop;
            }
        }
        for (const DocumentTab& t : s.tabs) {
            auto bytes = format::write_native_document(*t.document, std::nullopt);
            ASSERT_TRUE(bytes) << sequence;
            auto opened = open_bytes(*bytes, "random.pelto");
            ASSERT_TRUE(opened) << sequence << ": " << opened.error().text();
            // The streamed message is evaluated only on failure, so front() isn't reached when
            // notes is empty.
            EXPECT_TRUE(opened->notes.empty()) << "sequence " << sequence << ": " << opened->notes.front();
        }
    }
    // The sequences did edit, and did try to close loops.
    EXPECT_GT(tally.done, 2000u);
    // Without a minimum here the test could pass merely because no step came near a loop. A change
    // to the steps or the seed shifts both counts.
    EXPECT_GE(tally.loops_refused, 10u);
    std::cout << tally.done << " commands went through, " << tally.loops_refused << " loops refused\n";
}

}  // namespace
}  // namespace brendosta::engine::testing
