/*
 * Checks that the quicker ways of importing a .fig document end in the same document as the slow
 * one. The helpers at the top build Kiwi records in a FigBuilder; a test maps them with
 * map_fig_document to a tree, and on the direct route to plain layers held as values beside it,
 * then hands that to the REST import. Each fixture goes through two routes, and notes, layer
 * counts, native bytes and saved content are compared, often at layer budgets that end the walk
 * early. The releasing import consumes what it is given, so whatever a test still needs from a
 * mapped result is read before the move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <set>

#include "base/thread_pool.h"
#include "format/fig/export/fig_export.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "format/rest/import_core.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Makes a parameterConsumptionMap with a single entry that ties one field of a layer to a
// component property. The session half of the property id is fixed at 2, so def has to be the
// local number of a definition written as guid(2, def): consumes of TEXT_DATA and 5 reaches the
// property named Label below.
KiwiValue consumes(std::string field, std::uint64_t def) {
    return obj({{"entries",
                 arr({obj({{"variableField", en(std::move(field))},
                           {"variableData",
                            obj({{"value", obj({{"propRefValue", obj({{"defId", guid(2, def)}})}})}})}})})}});
}

// Layers the finishing pass reads again (instances, slots, layers with interactions, overlays,
// components with slot defaults) at several depths, inside plain layers and holding plain layers.
FigBuilder pinned_layers() {
    // Layers are added by number and referred to elsewhere as guid(1, number), while component
    // properties use session 2, so layer 5 and property 5 would not clash. There are 24 records in
    // all, fewer than the largest budget the tests use with this fixture, so that budget lets the
    // walk reach the end.
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Screens")}});
    b.add(2, "CANVAS", 0, "b", {{"name", str("Parts")}});
    // The internal page holds component 60, which instance 24 on the first page shows, so a main
    // has to be found even though its page is marked as internal.
    b.add(3, "CANVAS", 0, "c", {{"internalOnly", flag(true)}});
    // The two properties are consumed by the children: text 31 takes its characters from guid(2,
    // 5) and frame 32 takes its content from guid(2, 7). Changing an id here means changing the
    // consumes calls and the assignments of instance 14 with it.
    b.add(30, "SYMBOL", 2, "a",
          {{"name", str("Button")},
           {"size", vec(80, 30)},
           {"componentPropDefs",
            arr({obj({{"id", guid(2, 5)}, {"name", str("Label")}, {"type", en("TEXT")}}),
                 obj({{"id", guid(2, 7)}, {"name", str("Body")}, {"type", en("SLOT")}})})}});
    b.add(31, "TEXT", 30, "a",
          {{"name", str("Label")},
           {"textData", obj({{"characters", str("Press")}})},
           {"parameterConsumptionMap", consumes("TEXT_DATA", 5)}});
    // A slot inside the component. Rectangle 33 is what it holds by default, and an instance that
    // assigns guid(2, 7) names another layer to fill it.
    b.add(32, "FRAME", 30, "b",
          {{"name", str("Slot")}, {"parameterConsumptionMap", consumes("SLOT_CONTENT_ID", 7)}});
    b.add(33, "RECTANGLE", 32, "a", {{"name", str("Default")}});
    // Slot content lives outside the component and outside the instance. Nothing but the
    // slotContentIdValue of instance 14 connects it to the slot.
    b.add(50, "FRAME", 2, "b", {{"isSlotContent", flag(true)}});
    b.add(51, "TEXT", 50, "a", {{"name", str("Chosen")}, {"textData", obj({{"characters", str("Hi")}})}});
    b.add(60, "SYMBOL", 3, "a", {{"name", str("Library icon")}});
    b.add(61, "ELLIPSE", 60, "a", {{"size", vec(8, 8)}});

    // Gives one click interaction that opens the target as an overlay. The target is a local
    // number in session 1, so click_to(20) leads to the frame named Menu, which carries the
    // overlay members.
    auto click_to = [](std::uint64_t target) {
        return arr({obj({{"event", obj({{"interactionType", en("ON_CLICK")}})},
                         {"actions", arr({obj({{"connectionType", en("INTERNAL_NODE")},
                                               {"navigationType", en("OVERLAY")},
                                               {"transitionNodeID", guid(1, target)}})})}})});
    };
    // A screen with interactions holding a plain frame that holds an instance deep down.
    b.add(10, "FRAME", 1, "a",
          {{"name", str("Home")},
           {"size", vec(300, 600)},
           {"prototypeStartingPoint", obj({{"name", str("Main")}})},
           {"prototypeInteractions", click_to(20)}});
    b.add(11, "FRAME", 10, "a", {{"name", str("Row")}, {"size", vec(300, 40)}});
    b.add(12, "GROUP", 11, "a", {{"name", str("Cluster")}});
    b.add(13, "RECTANGLE", 12, "a", {{"size", vec(10, 10)}, {"fillPaints", arr({solid(1, 0, 0)})}});
    // One instance that uses three mechanisms at once. The override finds text 31 through its
    // guidPath and sets opacity 0.5, the first assignment puts Go into property 5, and the second
    // fills slot 7 with frame 50. The property id is the member defID here, defId in a consumption
    // map and id in the definitions; these are separate names, so one cannot be copied over
    // another.
    b.add(
        14, "INSTANCE", 12, "b",
        {{"size", vec(80, 30)},
         {"transform", translate(20, 0)},
         {"symbolData", obj({{"symbolID", guid(1, 30)},
                             {"symbolOverrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})},
                                                           {"opacity", num(0.5f)}})})}})},
         {"componentPropAssignments",
          arr({obj({{"defID", guid(2, 5)},
                    {"value", obj({{"textValue", obj({{"characters", str("Go")}})}})}}),
               obj({{"defID", guid(2, 7)},
                    {"varValue",
                     obj({{"dataType", en("SLOT_CONTENT_ID")},
                          {"value", obj({{"slotContentIdValue", obj({{"guid", guid(1, 50)}})}})}})}})})}});
    b.add(15, "RECTANGLE", 11, "b", {{"name", str("After")}, {"size", vec(5, 5)}});
    // An overlay holding plain layers, and plain layers after it.
    b.add(20, "FRAME", 1, "b",
          {{"name", str("Menu")},
           {"size", vec(100, 100)},
           {"transform", translate(400, 0)},
           {"overlayPositionType", en("CENTER")},
           {"overlayBackgroundInteraction", en("CLOSE_ON_CLICK_OUTSIDE")}});
    b.add(21, "TEXT", 20, "a", {{"textData", obj({{"characters", str("Item")}})}});
    b.add(22, "FRAME", 1, "c", {{"name", str("Plain")}, {"size", vec(50, 50)}});
    b.add(23, "VECTOR", 22, "a", {{"size", vec(5, 5)}});
    // Its main is component 60 on the internal page.
    b.add(24, "INSTANCE", 1, "d", {{"symbolData", obj({{"symbolID", guid(1, 60)}})}});
    // No record has the number 99, so this instance refers to a main that cannot be found. The
    // last test counts on that when it expects fewer instances than there are INSTANCE records.
    b.add(25, "INSTANCE", 1, "e", {{"symbolData", obj({{"symbolID", guid(1, 99)}})}});
    return b;
}

// Frames of plain layers only: every layer is freed whole.
FigBuilder plain_layers() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    // Frames 10, 20, 30 and 40 with five children each come to 24 layers on one page. Budgets of
    // 12, 5 and 1 therefore end the walk inside the page, while 100 does not.
    for (std::uint64_t f = 0; f < 4; ++f) {
        const std::uint64_t frame = 10 + f * 10;
        b.add(frame, "FRAME", 1, std::string(1, static_cast<char>('a' + f)), {{"size", vec(100, 100)}});
        // Children take the five numbers after their frame, so 11 to 15 under frame 10, and the
        // step of ten between frames keeps the ranges apart. Odd ones are rectangles and even ones
        // texts; the rectangles carry textData too, a member that has no use on their kind.
        for (std::uint64_t i = 1; i < 6; ++i)
            b.add(frame + i, i % 2 ? "RECTANGLE" : "TEXT", frame, std::string(1, static_cast<char>('a' + i)),
                  {{"size", vec(10, 10)}, {"textData", obj({{"characters", str("x")}})}});
    }
    return b;
}

// A grid with its tracks and anchored children, layers with each kind of constraint (one of the two axes
// at a time away from left and top), paints opaque and shown or not, and an instance of a grid. Track
// sizing is not in the built-in schema: without it the fixture is written as a file.
FigBuilder grids_and_constraints(bool sizing = true) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    // Each track needs an id and a position text that sorts it among its siblings. The letter is
    // derived from the id, so ids 2 and 3 give c and d and the columns stay in the order they are
    // listed.
    auto tracks = [](std::vector<std::uint64_t> ids) {
        KiwiArray entries;
        for (std::uint64_t id : ids)
            entries.push_back(obj({{"id", guid(1, id)}, {"position", str(std::string(1, 'a' + id % 20))}}));
        return obj({{"entries", arr(std::move(entries))}});
    };
    // Two columns, 2 and 3, and one row, 4. These ids are in session 1 like the layers, so the
    // fixture leaves the numbers 2, 3, 4 and 8 out of its layer numbers.
    std::vector<Entry> grid{{"stackMode", en("GRID")},
                            {"size", vec(200, 100)},
                            {"gridColumns", tracks({2, 3})},
                            {"gridRows", tracks({4})}};
    auto fixed = [] { return obj({{"type", en("FIXED")}, {"value", num(50)}}); };
    // The sizing names column 3 alone, with the same fixed 50 as minimum and maximum, and leaves
    // column 2 without an entry. It has to be added before the vector is moved into the frame
    // below.
    if (sizing)
        grid.push_back(
            {"gridColumnsSizing",
             obj({{"entries",
                   arr({obj({{"id", guid(1, 3)},
                             {"trackSize", obj({{"minSizing", fixed()}, {"maxSizing", fixed()}})}})})}})});
    b.add(5, "FRAME", 1, "a", std::move(grid));
    // Anchored to the second column and the only row by track id, not by index, so the ids here
    // must stay equal to those given to tracks above.
    b.add(6, "RECTANGLE", 5, "a", {{"gridColumnAnchor", guid(1, 3)}, {"gridRowAnchor", guid(1, 4)}});
    // A grid with no columns or rows listed. It is also the parent of half of the constrained
    // rectangles made in the loop further down.
    b.add(7, "FRAME", 1, "b", {{"stackMode", en("GRID")}, {"size", vec(10, 10)}});
    // An instance takes its main's grid after its own fields are mapped.
    b.add(40, "SYMBOL", 1, "y",
          {{"stackMode", en("GRID")}, {"size", vec(40, 40)}, {"gridColumns", tracks({8})}});
    b.add(41, "RECTANGLE", 40, "a", {{"size", vec(4, 4)}, {"fillPaints", arr({solid(0, 1, 0)})}});
    b.add(45, "INSTANCE", 1, "z", {{"size", vec(40, 40)}, {"symbolData", obj({{"symbolID", guid(1, 40)}})}});
    // The two arrays are read at the same index, so they must keep one length. Index 1 pairs MAX
    // with MIN, index 2 STRETCH with MAX and index 5 MIN with SCALE; across the six pairs each
    // kind occurs at least once on each axis.
    const char* horizontal[] = {"MIN", "MAX", "STRETCH", "CENTER", "SCALE", "MIN"};
    const char* vertical[] = {"MIN", "MIN", "MAX", "STRETCH", "CENTER", "SCALE"};
    // The colour has an alpha of 0.5 of its own, so the paint's opacity comes on top of it. The
    // fills below use opacity 1 and 0 while shown, and 0.25 and 1 while hidden, which keeps the
    // two ways of not being seen apart.
    auto paint = [](float opacity, bool visible) {
        return obj({{"type", en("SOLID")},
                    {"color", color(0.2f, 0.4f, 0.6f, 0.5f)},
                    {"opacity", num(opacity)},
                    {"visible", flag(visible)}});
    };
    // Odd rectangles go into the empty grid 7 and even ones directly on the page, so constraints
    // are read both under a layout and without one. The positions run from c to h, after the
    // letters a and b of the first two frames.
    for (std::uint64_t i = 0; i < 6; ++i)
        b.add(10 + i, "RECTANGLE", i % 2 ? 7 : 1, std::string(1, static_cast<char>('c' + i)),
              {{"size", vec(5, 5)},
               {"horizontalConstraint", en(horizontal[i])},
               {"verticalConstraint", en(vertical[i])},
               {"fillPaints", arr({paint(1, true), paint(0.25f, false), paint(1, false), paint(0, true)})},
               {"strokePaints", arr({paint(1, true)})},
               {"strokeWeight", num(1)}});
    return b;
}

// The tree made for the import alone leaves members out and reads as the whole tree does: the same
// notes, `.pelto` bytes and saved content, at budgets that stop the walk part way as well; and the open
// of a file, which maps that tree, equals the whole tree's import.
TEST(FigTreeForImport, SameDocumentAndNotesAsTheWholeTree) {
    struct Case {
        std::string name;
        FigBuilder file;
    };
    const std::vector<Case> cases = {{"pinned layers", pinned_layers()},
                                     {"plain layers", plain_layers()},
                                     {"grids and constraints", grids_and_constraints()}};
    for (const Case& c : cases)
        for (std::uint64_t budget : {100, 12, 5, 1}) {
            const std::string label = c.name + " at " + std::to_string(budget);
            // No form is given, so this is the whole tree, the reference for the lean one. Both
            // calls are given the same budget because the map itself stops at it, which the equal
            // layer counts below confirm.
            auto whole = map_fig_document(c.file.message(), "Design", budget);
            auto lean = map_fig_document(c.file.message(), "Design", budget, FigTreeForm::for_import);
            EXPECT_EQ(lean.notes, whole.notes) << label;
            EXPECT_EQ(lean.layers, whole.layers) << label;
            // A budget of 100 is above the record count of each fixture, so the walk is not cut
            // short and the lean tree has to be truly smaller. Without this check a for_import
            // form that left nothing out would still pass the test.
            if (budget == 100) {
                EXPECT_LT(lean.tree.dump().size(), whole.tree.dump().size()) << label;
            }
            // Reads the whole tree and leaves it in place, unlike the releasing import that
            // follows.
            auto a = rest::import_rest_file(whole.tree, nullptr, {}, whole.networks, budget, true);
            // The tree and the networks are moved out, so the size of the lean tree has to be
            // taken before this call. The layer count is a separate member and stays readable
            // after the moves.
            auto b = rest::import_rest_file_releasing(std::move(lean.tree), nullptr, {},
                                                      std::move(lean.networks), budget, true, lean.layers);
            // A failed import ends the whole test here, since the lines below dereference both
            // results.
            ASSERT_TRUE(a && b) << label;
            EXPECT_EQ(b->notes, a->notes) << label;
            auto bytes_a = write_native_document(a->document, std::nullopt);
            auto bytes_b = write_native_document(b->document, std::nullopt);
            ASSERT_TRUE(bytes_a && bytes_b) << label;
            EXPECT_EQ(*bytes_b, *bytes_a) << label;
            EXPECT_TRUE(model::same_saved_content(b->document, a->document)) << label;
        }
    const std::vector<Case> files = {{"plain layers", plain_layers()},
                                     {"grids and constraints", grids_and_constraints(false)}};
    for (const Case& c : files) {
        const std::string bytes = c.file.file();
        // The open is given the raw bytes, while decode_fig_file gives the message from which the
        // reference is made by hand. The budget for that comes from the decoded file too, so both
        // sides stop at the same layer.
        auto opened = read_fig_file(bytes, "Design");
        auto decoded = decode_fig_file(bytes);
        ASSERT_TRUE(opened && decoded) << c.name;
        auto whole = map_fig_document(decoded->message, "Design", decoded->layer_budget);
        auto imported =
            rest::import_rest_file(whole.tree, nullptr, {}, whole.networks, decoded->layer_budget, true);
        ASSERT_TRUE(imported) << c.name;
        // The order matters in this comparison: the map's notes come first and the import's
        // follow. The import's notes are worded for another format, so each passes through
        // adapt_note_for_fig, which may also return nothing and so drop the note.
        std::vector<std::string> notes = whole.notes;
        // Taken by value because the text is moved into the adapter; the notes held by the import
        // result stay as they were.
        for (std::string n : imported->notes)
            if (auto adapted = rest::adapt_note_for_fig(std::move(n))) notes.push_back(std::move(*adapted));
        EXPECT_EQ(opened->notes, notes) << c.name;
        EXPECT_EQ(write_native_document(opened->document, std::nullopt),
                  write_native_document(imported->document, std::nullopt))
            << c.name;
    }
}

// Random documents whose layers are mostly plain (frames, rectangles, ellipses with names, sizes,
// placements, visibility, lock, opacity and solid fills), with the values that need care (non-finite and
// out-of-range numbers, names that are not text, hidden and translucent paints, blend modes) and members
// or kinds that keep a layer on the tree route: groups placing their children, auto layout, strokes,
// gradients, text, components and their instances.
// Written as a file, the values are the schema's (the encoder takes no NaN, unknown enum names or
// members of another type).
FigBuilder random_layers(std::mt19937& rng, bool encodable = false) {
    // Gives a number from 0 to n - 1, so pick(4) used as a condition holds in three cases of four
    // and !pick(4) in one. n must be above zero, as the modulo is undefined otherwise. Each call
    // advances the generator, so adding or removing a draw changes all the layers after it.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // The encodable form swaps NaN for 7e37, which is finite and still far outside any sensible
    // size, so files keep an extreme value in the same place.
    const float nan = encodable ? 7e37f : std::numeric_limits<float>::quiet_NaN();
    auto number = [&] {
        // One draw in nine gives the NaN or its replacement. The last value is near the top of the
        // float range: adding it to itself would overflow to infinity, so sums and products of
        // such numbers are exercised as well.
        const float kValues[] = {0, 1, 0.5f, 0.25f, -1, 2, 40, nan, 3e38f};
        return num(kValues[pick(9)]);
    };
    // Builds one paint, seven times in eight a solid one. Members are left out at random, so a
    // solid paint may have no colour, opacity or visibility at all, and the readers have to agree
    // on the defaults.
    auto paint = [&] {
        std::vector<Entry> e{{"type", en(pick(8) ? "SOLID" : "GRADIENT_LINEAR")}};
        if (pick(4)) {
            std::vector<Entry> c{{"r", number()}, {"g", num(0.5f)}};
            // The schema's colour is a struct: every channel.
            if (encodable || pick(3)) c.push_back({"b", num(0.25f)});
            if (encodable || pick(2)) c.push_back({"a", pick(2) ? num(1) : number()});
            if (!encodable && !pick(12)) c.push_back({"x", num(1)});
            e.push_back({"color", obj(std::move(c))});
        }
        if (pick(2)) e.push_back({"opacity", number()});
        if (pick(2)) e.push_back({"visible", flag(pick(2))});
        if (!pick(4)) {
            // The unknown mode has to stay last: the encodable form draws from the first three
            // entries alone.
            const char* kModes[] = {"NORMAL", "MULTIPLY", "PASS_THROUGH", "NOT_A_MODE"};
            e.push_back({"blendMode", en(kModes[pick(encodable ? 3 : 4)])});
        }
        if (!encodable && !pick(20)) e.push_back({"colorVar", obj({})});
        return obj(std::move(e));
    };
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    struct Made {
        std::uint64_t id;
        bool container;
    };
    // The page is there from the start, so the list is not empty when the first layer draws its
    // parent. Parents are added after their own record is made, so a layer can only land under an
    // earlier one and no loop of parents can arise.
    std::vector<Made> parents{{1, true}};
    std::vector<std::uint64_t> components;
    // Between 10 and 49 layers, numbered from 10 up, which keeps them clear of the document 0 and
    // the page 1.
    const int count = 10 + pick(40);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t id = 10 + static_cast<std::uint64_t>(i);
        const char* kTypes[] = {"FRAME", "FRAME", "RECTANGLE", "ROUNDED_RECTANGLE", "ELLIPSE",
                                "GROUP", "TEXT",  "SYMBOL",    "INSTANCE",          "RECTANGLE"};
        std::string type = kTypes[pick(10)];
        // Until a component exists there is nothing for an instance to show, and drawing from an
        // empty list would be a modulo by zero further down.
        if (type == "INSTANCE" && components.empty()) type = "FRAME";
        // Mostly into containers; now and then under a shape, whose children the import skips.
        const Made parent = parents[static_cast<std::size_t>(pick(static_cast<int>(parents.size())))];
        std::vector<Entry> e;
        if (pick(5)) e.push_back({"name", pick(8) || encodable ? str("Layer " + std::to_string(i)) : num(3)});
        // One size in ten has a width of NaN, or of 7e37 when encodable, beside an ordinary
        // height. In one layer of six no size is written at all.
        if (pick(6)) e.push_back({"size", pick(10) ? vec(10.0f + pick(90), 5.0f + pick(40)) : vec(nan, 4)});
        if (pick(4)) {
            if (pick(5)) {
                e.push_back(
                    {"transform", translate(static_cast<float>(pick(300)), static_cast<float>(pick(200)))});
            } else {
                // A full matrix with a skew of 0.5 and -0.5, as opposed to the plain move above.
                // Three of its entries come from number(), so it may be singular or not finite.
                std::vector<Entry> m{{"m00", number()},
                                     {"m01", num(0.5f)},
                                     {"m02", number()},
                                     {"m10", num(-0.5f)},
                                     {"m11", number()}};
                // A missing entry leaves the layer unmoved; of a repeated one the first counts.
                if (encodable || pick(6)) m.push_back({"m12", num(7)});
                if (!encodable && !pick(6)) m.push_back({"m02", num(99)});
                e.push_back({"transform", obj(std::move(m))});
            }
        }
        if (pick(2)) {
            KiwiArray fills;
            // Draws from zero to three paints. Zero leaves an empty fillPaints array, which
            // differs from a layer that has no such member.
            for (int k = pick(4); k > 0; --k)
                fills.push_back(paint());
            e.push_back({"fillPaints", arr(std::move(fills))});
        }
        // Outside the encodable form this may be the number 1 instead of a flag, so a reader that
        // takes any value as true would be told apart from one that wants a boolean.
        if (!pick(4)) e.push_back({"visible", pick(3) || encodable ? flag(pick(2)) : num(1)});
        if (!pick(5)) e.push_back({"locked", flag(pick(2))});
        if (!pick(3)) e.push_back({"opacity", number()});
        if (!pick(4)) e.push_back({"frameMaskDisabled", flag(pick(2))});
        if (!pick(4)) e.push_back({"phase", en("CREATED")});
        // A record can now hold the name twice, also in the encodable form. Which of the two is
        // used is not checked here; what the tests require is that both routes choose alike.
        if (!pick(8)) e.push_back({"name", str("Second name")});
        // Four draws in fourteen add one member to the layer and the other ten leave it as it is,
        // so that plain layers remain the larger part.
        switch (pick(14)) {
            case 0:
                e.push_back({"strokePaints", arr({solid(0, 0, 0)})});
                break;
            case 1:
                e.push_back({"cornerRadius", num(4)});
                break;
            case 2:
                e.push_back({"stackMode", en(pick(2) ? "HORIZONTAL" : "VERTICAL")});
                break;
            case 3:
                e.push_back({"stackChildPrimaryGrow", num(1)});
                break;
            default:
                break;
        }
        // The members our own export writes of every layer, with their defaults and other values.
        auto one_of = [&](std::initializer_list<const char*> names) {
            return en(names.begin()[pick(static_cast<int>(names.size()))]);
        };
        if (pick(2)) e.push_back({"blendMode", one_of({"PASS_THROUGH", "NORMAL", "MULTIPLY"})});
        if (!encodable && !pick(12)) e.push_back({"blendMode", en("UNSET")});
        // An empty stroke list means no stroke but is still a member that is present. Together
        // with the first case of the switch, a layer may hold a filled list and an empty one under
        // the same name.
        if (pick(2)) e.push_back({"strokePaints", arr({})});
        if (pick(2)) e.push_back({"strokeWeight", number()});
        if (pick(2)) e.push_back({"strokeAlign", one_of({"INSIDE", "CENTER", "OUTSIDE"})});
        if (!encodable && !pick(12)) e.push_back({"strokeAlign", en("OFFSET")});
        if (pick(2)) e.push_back({"strokeJoin", one_of({"MITER", "BEVEL", "ROUND"})});
        if (pick(2))
            e.push_back({"strokeCap", one_of({"NONE", "ROUND", "ARROW_LINES", "ARROW_EQUILATERAL"})});
        if (pick(2)) e.push_back({"miterLimit", pick(2) ? num(4) : number()});
        if (pick(2)) e.push_back({"cornerRadius", number()});
        if (pick(2))
            e.push_back(
                {"horizontalConstraint", one_of({"MIN", "MIN", "MAX", "CENTER", "STRETCH", "SCALE"})});
        if (pick(2))
            e.push_back({"verticalConstraint", one_of({"MIN", "MIN", "MAX", "CENTER", "STRETCH", "SCALE"})});
        if (!pick(3)) e.push_back({"fillGeometry", arr({})});
        // Arcs are put on layers of every type, not only on ellipses. An angle range from 0 to
        // 6.2831855 is a full turn, the default shape, and comes out in about a quarter of the
        // arcs; the rest have at least one odd angle.
        if (!pick(3)) {
            std::vector<Entry> arc{{"startingAngle", pick(2) ? num(0) : number()},
                                   {"endingAngle", pick(2) ? num(6.2831855f) : number()}};
            if (encodable || pick(2)) arc.push_back({"innerRadius", number()});
            e.push_back({"arcData", obj(std::move(arc))});
        }
        // A text gets its characters here, after the common members, so no other type has textData
        // in this fixture.
        if (type == "TEXT")
            e.push_back({"textData", obj({{"characters", str("Text " + std::to_string(i))}})});
        if (type == "INSTANCE")
            e.push_back({"symbolData",
                         obj({{"symbolID", guid(1, components[static_cast<std::size_t>(
                                                       pick(static_cast<int>(components.size())))])}})});
        // A single letter for up to 49 layers makes siblings with equal positions common, so the
        // order among ties is compared as well.
        std::string position(1, static_cast<char>('a' + pick(26)));
        b.add(id, type, parent.id, std::move(position), std::move(e));
        // Listed after its own record is made, so a symbolID refers to an earlier component. A
        // later instance may still be placed inside the component it shows.
        if (type == "SYMBOL") components.push_back(id);
        const bool container = type == "FRAME" || type == "GROUP" || type == "SYMBOL";
        // A shape becomes a possible parent one time in six.
        if (container || !pick(6)) parents.push_back({id, container});
    }
    return b;
}

// Frames nested past the depth both roads stop at, every one of them plain.
// Enough records that the index reads them in blocks side by side: frames of rectangles, ellipses and
// texts, some paints of a kind the direct route does not take.
FigBuilder many_layers() {
    // 150 frames with 59 children each give 9000 layers. Frames are numbered in steps of 100 from
    // 100 and children take the next 59 numbers, so no two ranges meet.
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    for (std::uint64_t f = 0; f < 150; ++f) {
        const std::uint64_t frame = 100 + f * 100;
        // Only seven positions for 150 frames, and thirteen for the children of each, so the order
        // of siblings rests largely on how ties are settled.
        b.add(frame, "FRAME", 1, "a" + std::to_string(f % 7), {{"size", vec(100, 100)}});
        for (std::uint64_t i = 1; i < 60; ++i) {
            const char* kTypes[] = {"RECTANGLE", "ELLIPSE", "TEXT"};
            KiwiArray fills;
            // Children 11, 22, 33, 44 and 55 of each frame get a gradient without further members,
            // 750 layers in all. They are spread evenly, so a stretch of records that all take the
            // direct route is short.
            fills.push_back(i % 11 ? solid(0.5f, 0.25f, 1) : obj({{"type", en("GRADIENT_LINEAR")}}));
            b.add(frame + i, kTypes[i % 3], frame, "b" + std::to_string(i % 13),
                  {{"size", vec(10, 10)}, {"transform", translate(i, f)}, {"fillPaints", arr(fills)}});
        }
    }
    return b;
}

FigBuilder deep_frames() {
    // A single chain of 300 frames: frame 10 is on the page and each later one is inside the frame
    // numbered just before it, so i = 1 makes frame 11 in frame 10. Every level moves by (1, 2),
    // so a frame put at the wrong depth would also show a wrong place.
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    for (std::uint64_t i = 0; i < 300; ++i)
        b.add(10 + i, "FRAME", i == 0 ? 1 : 9 + i, "a",
              {{"size", vec(10, 10)}, {"transform", translate(1, 2)}});
    return b;
}

// What is kept of one import for comparing. Empty bytes mean that the import failed, since a
// document that was built but could not be written leaves the text unsaved there; the tests check
// for the empty case before they trust an equality.
struct Opened {
    std::vector<std::string> map_notes;
    std::uint64_t layers = 0;
    std::size_t plain = 0;
    std::vector<std::string> notes;
    std::string bytes;
    model::Document document;
};

// Runs map and import in one form, so two calls that differ in the form alone can be compared
// member by member. The message is taken as const and can be given to both calls.
Opened open_as(const KiwiValue& message, std::uint64_t budget, FigTreeForm form) {
    auto mapped = map_fig_document(message, "Design", budget, form);
    // The notes and counts are copied out now, before the parts of the mapped result are moved
    // into the import. They are filled even when the import then fails.
    Opened out{.map_notes = mapped.notes, .layers = mapped.layers, .plain = mapped.plain_layers};
    // In the direct form the plain layers travel beside the tree; in the for_import form the tests
    // expect that there are none and the tree holds everything.
    auto imported =
        rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {}, std::move(mapped.networks),
                                         budget, true, mapped.layers, std::move(mapped.plain));
    if (!imported) return out;
    out.notes = imported->notes;
    // The bytes are written while the imported result still owns the document, as the next
    // statement moves it away.
    out.bytes = write_native_document(imported->document, std::nullopt).value_or("unsaved");
    out.document = std::move(imported->document);
    return out;
}

// The plain layers handed over as values make what the tree route makes of their objects: the same
// notes of both steps, layer counts, `.pelto` bytes and saved content, at budgets that stop the walk part
// way; and the direct route is taken.
TEST(FigDirectRoute, SameDocumentAndNotesAsTheTreeRoute) {
    struct Case {
        std::string name;
        FigBuilder file;
    };
    std::vector<Case> cases = {{"pinned layers", pinned_layers()},
                               {"plain layers", plain_layers()},
                               {"grids and constraints", grids_and_constraints()},
                               {"deep frames", deep_frames()},
                               {"many layers", many_layers()}};
    // A fixed seed makes the run repeatable, so within one build the case named random 17 is the
    // same document each time. The cases share the generator, so one added in between changes
    // those after it.
    std::mt19937 rng(63);
    for (int i = 0; i < 300; ++i)
        cases.push_back({"random " + std::to_string(i), random_layers(rng)});
    std::size_t plain = 0, layers = 0;
    for (const Case& c : cases)
        for (std::uint64_t budget : {1000, 17, 5, 1}) {
            const std::string label = c.name + " at " + std::to_string(budget);
            // Both routes read the same message, so a difference between them cannot come from
            // building the fixture twice.
            const KiwiValue message = c.file.message();
            const Opened tree = open_as(message, budget, FigTreeForm::for_import);
            const Opened direct = open_as(message, budget, FigTreeForm::direct);
            EXPECT_EQ(direct.map_notes, tree.map_notes) << label;
            EXPECT_EQ(direct.layers, tree.layers) << label;
            EXPECT_EQ(direct.notes, tree.notes) << label;
            ASSERT_FALSE(tree.bytes.empty()) << label;
            // Compared inside EXPECT_TRUE so that a failure does not print two whole files, as
            // EXPECT_EQ would; the label tells which case it was.
            EXPECT_TRUE(direct.bytes == tree.bytes) << label;
            EXPECT_TRUE(model::same_saved_content(direct.document, tree.document)) << label;
            // What is held in memory only: the ids the next synchronisation treats as changed.
            EXPECT_EQ(direct.document.touched.to_vector(), tree.document.touched.to_vector()) << label;
            EXPECT_TRUE(direct.document.nodes.well_formed()) << label;
            // The tree route must hand over no plain layers. Otherwise both sides would run the
            // same code and the comparison would prove nothing.
            EXPECT_EQ(tree.plain, 0u) << label;
            // Only the largest budget counts towards the share of plain layers, as the small ones
            // end after a few layers. The fixture of 9000 layers is cut short even here.
            if (budget == 1000) {
                plain += direct.plain;
                layers += direct.layers;
            }
        }
    // Both roads are walked: most layers direct, many not.
    EXPECT_GT(plain, layers / 4);
    // The upper bound guards the other side: if the fixtures drifted towards plain layers alone,
    // the tree route and the joins between the two would hardly be tested. For 8000 layers the
    // share has to lie between 2000 and 6000.
    EXPECT_LT(plain, layers * 3 / 4);
}

// More plain layers than the import makes at once: frames whose children are made in several runs, a
// layer of the tree route among them (each makes the plain layers before it), a plain frame inside a
// plain frame, texts; at a budget that stops the walk just past a run.
TEST(FigDirectRoute, RunsOfPlainLayersReadAsTheTreeRoute) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    // One counter numbers all layers, because a group takes an extra number for its child and a
    // formula from the index would no longer fit.
    std::uint64_t next = 10;
    // The first frame's children outnumber a run, with no layer of the tree route until past its end.
    for (int f = 0; f < 2; ++f) {
        const std::uint64_t frame = next++;
        b.add(frame, "FRAME", 1, "f" + std::to_string(f), {{"size", vec(100, 100)}});
        // Until the inner frame is made this is the outer one, so children 0 and 4, which ask for
        // the inner frame, land in the outer.
        std::uint64_t inner = frame;
        const int count = f == 0 ? 2000 : 300;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t id = next++;
            // The offset of 10000 keeps every position at five digits, so that text order is
            // number order; without it p10 would sort before p9.
            const std::string position = "p" + std::to_string(10000 + i);
            // Falls at child 1800 of the first frame and at child 100 of the second, so the first
            // has a long stretch of plain layers before its group and the second a short one. The
            // rectangle inside moves by i, which the group has to place.
            if (i == count - 200) {
                b.add(id, "GROUP", frame, position, {});
                b.add(next++, "RECTANGLE", id, "a", {{"size", vec(3, 3)}, {"transform", translate(i, 1)}});
            } else if (i == 7) {
                // From here on each fourth child goes into this frame: 8, 12, 16 and so on. In the
                // records the children of the two frames are interleaved, while the walk visits
                // them frame by frame.
                inner = id;
                b.add(id, "FRAME", frame, position, {{"size", vec(50, 50)}, {"transform", translate(2, 3)}});
            } else {
                const char* kTypes[] = {"RECTANGLE", "ELLIPSE", "TEXT"};
                std::vector<Entry> e{{"size", vec(10, 10)},
                                     {"transform", translate(i % 50, f)},
                                     {"fillPaints", arr({solid(0.5f, 0.25f, 1)})}};
                // A remainder of 2 is the TEXT entry of the type array, so exactly the texts get
                // characters. The two lines have to change together.
                if (i % 3 == 2)
                    e.push_back({"textData", obj({{"characters", str("t" + std::to_string(i))}})});
                b.add(id, kTypes[i % 3], i % 4 ? frame : inner, position, std::move(e));
            }
        }
    }
    const KiwiValue message = b.message();
    // The second value is written as a std::uint64_t because a braced list in a for loop needs
    // elements of one type.
    for (std::uint64_t budget : {rest::kRestLayerBudget, std::uint64_t{1024 + 3}}) {
        const Opened tree = open_as(message, budget, FigTreeForm::for_import);
        const Opened direct = open_as(message, budget, FigTreeForm::direct);
        // The fixture has 2304 layers: two frames, their 2300 children and one rectangle in each
        // of the two groups. More than 2000 plain ones means that nearly all took the direct
        // route, which only the full budget can show.
        if (budget == rest::kRestLayerBudget) EXPECT_GT(direct.plain, 2000u);
        EXPECT_EQ(direct.layers, tree.layers) << budget;
        EXPECT_EQ(direct.notes, tree.notes) << budget;
        ASSERT_FALSE(tree.bytes.empty()) << budget;
        EXPECT_TRUE(direct.bytes == tree.bytes) << budget;
        EXPECT_EQ(direct.document.touched.to_vector(), tree.document.touched.to_vector()) << budget;
        EXPECT_TRUE(direct.document.nodes.well_formed()) << budget;
    }
}

// The frames, rectangles and ellipses of our own export take the direct route (the members it writes of
// every layer at their defaults, or as the layer has them) and make what the tree route makes.
TEST(FigDirectRoute, OurExportsShapesTakeItAndReadAsTheTreeRoute) {
    model::Document doc = model::new_document("d");
    const model::NodeId page = model::add_page(doc, "Page");
    // Inserts a layer of 40 by 30 at (x, 5) and gives back its id. Callers change the layer
    // afterwards through node_mut, and the references they take are not used past the next insert.
    auto add = [&](model::NodeId parent, model::NodeKind kind, const char* name, double x) {
        const model::NodeId id = model::take_new_id(doc);
        model::Node n = model::new_node(id, std::move(kind), name, 40, 30);
        n.transform = geom::Affine::translate(x, 5);
        EXPECT_TRUE(model::insert_node(doc, std::move(n), parent));
        return id;
    };
    // Counts the layers that are expected to take the direct route, kept in step with the settings
    // made in the loop.
    std::size_t shapes = 0;
    for (int i = 0; i < 12; ++i) {
        const model::NodeId frame = add(page, model::Frame{}, "Card", 100.0 * i);
        model::Node& f = *model::node_mut(doc, frame);
        // The remainders overlap on purpose of coverage only where they can: cards 1, 4, 7 and 10
        // get round corners, 2, 5, 8 and 11 an opacity of 0.75, and 2, 6 and 10 do not clip, so
        // card 2 has two settings at once and card 10 another two.
        if (i % 3 == 1) f.corners.radii.fill(6);
        if (i % 3 == 2) model::node_mut(doc, frame)->opacity = 0.75f;
        if (i % 4 == 2) f.clip = false;
        const model::NodeId rect = add(frame, model::Rectangle{}, "Fill", 0);
        model::Node& r = *model::node_mut(doc, rect);
        r.fills = {model::paint_solid({0.2f, 0.4f, 0.6f, 1})};
        // Odd cards hold their rectangle to both sides and the bottom, and cards 3 and 8 blend it
        // with multiply. Neither keeps the rectangle from the direct route, as the count below
        // includes them all.
        if (i % 2) r.constraints = {model::HConstraint::leftRight, model::VConstraint::bottom};
        if (i % 5 == 3) r.blend = model::BlendMode::multiply;
        model::Ellipse arc;
        // Card 0 gives a start of 0, a sweep of 3 and an inner value of 0.25; card 1 starts at 0.5
        // and sweeps a full turn with inner 0. Across the twelve cards partial and full sweeps
        // each occur with and without an inner value.
        arc.start = 0.5 * i;
        arc.sweep = i % 2 ? 2 * std::numbers::pi : 3.0;
        arc.inner = i % 3 ? 0.0 : 0.25;
        const model::NodeId ellipse = add(frame, arc, "Dot", 10);
        if (i % 4 == 0) model::node_mut(doc, ellipse)->opacity = 0.5f;
        // Rounded corners carry members of their own, which keep the frame to the tree route.
        shapes += i % 3 == 1 ? 2 : 3;
    }
    // A stroked layer keeps to the tree route.
    const model::NodeId stroked = add(page, model::Rectangle{}, "Stroked", 2000);
    model::node_mut(doc, stroked)->strokes = {model::paint_solid({0, 0, 0, 1})};
    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported);
    auto decoded = decode_fig_file(exported->bytes);
    ASSERT_TRUE(decoded);
    const Opened tree = open_as(decoded->message, decoded->layer_budget, FigTreeForm::for_import);
    const Opened direct = open_as(decoded->message, decoded->layer_budget, FigTreeForm::direct);
    // An exact number, not a bound. Eight cards count three layers and the four with round corners
    // count two, so 32 in all: one shape falling back to the tree route fails the test, and so
    // does the stroked layer if it is taken directly.
    EXPECT_EQ(direct.plain, shapes);
    EXPECT_EQ(direct.layers, tree.layers);
    EXPECT_EQ(direct.map_notes, tree.map_notes);
    EXPECT_EQ(direct.notes, tree.notes);
    ASSERT_FALSE(tree.bytes.empty());
    EXPECT_TRUE(direct.bytes == tree.bytes);
    EXPECT_TRUE(model::same_saved_content(direct.document, tree.document));
}

// Texts of our own export, one case a document: each text takes the direct route and the document is the
// tree route's.
TEST(FigDirectRoute, OurExportsTextsTakeItAndReadAsTheTreeRoute) {
    using model::TextData;
    // A case changes a prepared text through set. The flag puts the frame around it into auto
    // layout, which changes how many layers are plain.
    struct Case {
        const char* name;
        std::function<void(TextData&)> set;
        bool in_auto_layout = false;
    };
    // Makes a setter that adds one style run. The generic change parameter takes a lambda of any
    // type, and all three values are captured by copy because the setter outlives this call.
    auto run = [](std::uint64_t start, std::uint64_t end, auto change) {
        return [start, end, change](TextData& t) {
            // The run starts from the text's style at the moment the setter runs, so a case that
            // also changes the base style has to do so first.
            model::StyleRun r{start, end, t.style};
            change(r.style);
            t.runs.push_back(std::move(r));
        };
    };
    const std::vector<Case> cases = {
        {"plain", [](TextData&) {}},
        {"a font and its size",
         [](TextData& t) {
             t.style.font_family = "Noto Serif";
             t.style.font_style = "Bold Italic";
             t.style.font_size = 31.5;
         }},
        {"a font style to put in canonical form", [](TextData& t) { t.style.font_style = "semibold"; }},
        {"line height in pixels", [](TextData& t) { t.style.line_height = model::LineHeightPixels{22}; }},
        {"line height in per cent", [](TextData& t) { t.style.line_height = model::LineHeightPercent{140}; }},
        {"letter spacing in pixels",
         [](TextData& t) { t.style.letter_spacing = model::LetterSpacingPixels{-0.75}; }},
        {"letter spacing in per cent",
         [](TextData& t) { t.style.letter_spacing = model::LetterSpacingPercent{12}; }},
        {"underlined, skipping ink",
         [](TextData& t) {
             t.style.decoration = model::TextDecoration::underline;
             // The look is optional and has to be created before its skip_ink member can be set
             // through the arrow.
             t.style.decoration_look = model::DecorationLook{};
             t.style.decoration_look->skip_ink = true;
         }},
        {"struck through", [](TextData& t) { t.style.decoration = model::TextDecoration::strikethrough; }},
        {"upper case", [](TextData& t) { t.style.text_case = model::TextCase::upper; }},
        {"small capitals", [](TextData& t) { t.style.text_case = model::TextCase::smallCaps; }},
        {"a link", [](TextData& t) { t.style.link = "https://example.com/a"; }},
        {"aligned right and at the bottom",
         [](TextData& t) {
             t.align_h = model::TextAlignH::right;
             t.align_v = model::TextAlignV::bottom;
         }},
        {"justified and centred",
         [](TextData& t) {
             t.align_h = model::TextAlignH::justified;
             t.align_v = model::TextAlignV::middle;
         }},
        {"fixed height", [](TextData& t) { t.auto_resize = model::TextAutoResize::height; }},
        {"fixed size", [](TextData& t) { t.auto_resize = model::TextAutoResize::none; }},
        {"truncated to two lines",
         [](TextData& t) {
             t.auto_resize = model::TextAutoResize::truncate;
             t.max_lines = 2;
         }},
        {"paragraph spacing and indent",
         [](TextData& t) {
             t.paragraph_spacing = 8;
             t.paragraph_indent = 16;
         }},
        {"a bulleted and a numbered list",
         [](TextData& t) {
             // Four lines and four paragraph entries, one for each line in order. Changing the
             // characters means changing the list below with them.
             t.characters = "one\ntwo\nthree\nfour";
             t.paragraphs = {{model::ListStyle::bulleted, 0, 0},
                             {model::ListStyle::bulleted, 0, 0},
                             {model::ListStyle::numbered, 0, 4},
                             {model::ListStyle::numbered, 0, 4}};
         }},
        {"white space only", [](TextData& t) { t.characters = "  \n "; }},
        {"no characters", [](TextData& t) { t.characters.clear(); }},
        {"characters beyond the basic plane", [](TextData& t) { t.characters = "a\U0001F600b\u00e9c"; }},
        {"a bold run", run(2, 5, [](model::TextStyle& s) { s.font_style = "Bold"; })},
        {"runs of a size, a colour and a link",
         [&](TextData& t) {
             // The lambdas capture run by reference, which holds because run is declared before
             // the cases and lives to the end of the test. The first run ends at 2 and the second
             // starts at 3, leaving a gap in the base style, while the second and third meet at 6.
             run(0, 2, [](model::TextStyle& s) { s.font_size = 20; })(t);
             run(3, 6, [](model::TextStyle& s) {
                 s.fills = std::vector<model::Paint>{model::paint_solid({1, 0, 0, 1})};
             })(t);
             run(6, 8, [](model::TextStyle& s) {
                 s.link = "https://example.com/b";
                 s.letter_spacing = model::LetterSpacingPercent{50};
             })(t);
         }},
        {"a run over the character beyond the basic plane",
         [&](TextData& t) {
             // The characters are replaced before the run is added, as its bounds are meant for
             // this text and not for the default one.
             t.characters = "ab\U0001F600cd";
             run(1, 4, [](model::TextStyle& s) { s.decoration = model::TextDecoration::underline; })(t);
         }},
        {"hugging in an auto-layout frame", [](TextData&) {}, true},
        {"fixed height in an auto-layout frame",
         [](TextData& t) { t.auto_resize = model::TextAutoResize::height; }, true},
    };
    for (const Case& c : cases) {
        // Each case has a document of its own, so a difference points to one text setting and the
        // count of plain layers stays small enough to state exactly.
        model::Document doc = model::new_document("d");
        const model::NodeId page = model::add_page(doc, "Page");
        const model::NodeId frame = model::take_new_id(doc);
        model::Node f = model::new_node(frame, model::Frame{}, "Box", 400, 300);
        if (c.in_auto_layout) f.layout = model::AutoLayout{};
        ASSERT_TRUE(model::insert_node(doc, std::move(f), page));
        const model::NodeId id = model::take_new_id(doc);
        model::TextData data;
        // The default is set before the case runs, so a case can keep it, replace it or clear it.
        data.characters = "Hello world";
        c.set(data);
        model::Node n = model::new_node(id, model::Text{std::move(data)}, "Label", 120, 24);
        n.transform = geom::Affine::translate(10, 20);
        n.fills = {model::paint_solid({0.1f, 0.2f, 0.3f, 1})};
        ASSERT_TRUE(model::insert_node(doc, std::move(n), frame));
        auto exported = export_fig_file(doc, std::nullopt);
        ASSERT_TRUE(exported) << c.name;
        auto decoded = decode_fig_file(exported->bytes);
        ASSERT_TRUE(decoded) << c.name;
        // The reference is made from the full decode, so it does not depend on the shortened one
        // that the direct route gets below.
        const Opened tree = open_as(decoded->message, decoded->layer_budget, FigTreeForm::for_import);
        // The open decodes only what the import reads.
        auto for_import = decode_fig_file(exported->bytes, FigDecode::for_import);
        ASSERT_TRUE(for_import) << c.name;
        // The two messages must differ, or the shortened decode would have left nothing out and
        // the direct route would be tested on full records.
        EXPECT_FALSE(for_import->message == decoded->message) << c.name;
        const Opened direct = open_as(for_import->message, for_import->layer_budget, FigTreeForm::direct);
        // The text, and the frame unless it lays out its children.
        EXPECT_EQ(direct.plain, c.in_auto_layout ? 1u : 2u) << c.name;
        EXPECT_EQ(direct.layers, tree.layers) << c.name;
        EXPECT_EQ(direct.map_notes, tree.map_notes) << c.name;
        EXPECT_EQ(direct.notes, tree.notes) << c.name;
        ASSERT_FALSE(tree.bytes.empty()) << c.name;
        EXPECT_TRUE(direct.bytes == tree.bytes) << c.name;
        EXPECT_TRUE(model::same_saved_content(direct.document, tree.document)) << c.name;
    }
}

// Text records as other writers may make them, odd values included: the direct route reads them as the
// tree route does.
TEST(FigDirectRoute, TextRecordsReadAsTheTreeRoute) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto spacing = [](float v, const char* units) { return obj({{"value", num(v)}, {"units", en(units)}}); };
    // Builds one entry for each text line from pairs of a type and an offset. The offset is
    // written for plain lines too, where a case wants to see it make no difference between the
    // routes.
    auto lines = [](std::vector<std::pair<const char*, float>> l) {
        KiwiArray out;
        for (const auto& [type, offset] : l)
            out.push_back(obj({{"lineType", en(type)}, {"listStartOffset", num(offset)}}));
        return arr(std::move(out));
    };
    struct Case {
        const char* name;
        // These members are put into the record as they stand, in this order and with repeats.
        std::vector<Entry> members;
    };
    // The lists of style ids may be shorter than the text: abcd comes with the ids 1, 1 and 2, so
    // its last character has none. In the case of the id the table lacks, b asks for style 4 while
    // the table holds style 1 alone. Numbers out of range, wrong types and unknown names are mixed
    // in, and the routes only have to agree on what they make of them.
    const std::vector<Case> cases = {
        {"a font of empty texts", {{"fontName", obj({{"family", str("")}, {"style", str("")}})}}},
        {"a font without a style", {{"fontName", obj({{"family", str("Inter")}})}}},
        {"a font name that is no object", {{"fontName", str("Inter")}}},
        {"a size too large and one not a number", {{"fontSize", num(1e6f)}, {"fontSize", num(nan)}}},
        {"a size that is no number", {{"fontSize", num(nan)}, {"letterSpacing", spacing(10, "PERCENT")}}},
        {"line height per cent of 100", {{"lineHeight", spacing(100, "PERCENT")}}},
        {"line height of raw units", {{"lineHeight", spacing(1.5f, "RAW")}}},
        {"line height without units", {{"lineHeight", obj({{"value", num(2)}})}}},
        {"line height no object", {{"lineHeight", num(3)}}},
        {"line height not a number", {{"lineHeight", spacing(nan, "PERCENT")}}},
        {"line height in pixels out of range", {{"lineHeight", spacing(-5, "PIXELS")}}},
        {"letter spacing empty", {{"letterSpacing", obj({})}}},
        {"letter spacing raw", {{"letterSpacing", spacing(0.1f, "RAW")}, {"fontSize", num(20)}}},
        {"letter spacing not a number", {{"letterSpacing", spacing(nan, "PERCENT")}}},
        {"letter spacing beyond its range", {{"letterSpacing", spacing(1e7f, "PIXELS")}}},
        {"skip ink without an underline", {{"textDecorationSkipInk", flag(true)}}},
        {"unknown decoration and case",
         {{"textDecoration", en("WAVY")}, {"textCase", en("SMALL_CAPS_FORCED")}}},
        {"a link of white space", {{"hyperlink", obj({{"url", str("  ")}})}}},
        {"a link without a text", {{"hyperlink", obj({})}}},
        {"truncated by the ending", {{"textAutoResize", en("HEIGHT")}, {"textTruncation", en("ENDING")}}},
        {"truncation alone", {{"textTruncation", en("ENDING")}}},
        {"width and height", {{"textAutoResize", en("WIDTH_AND_HEIGHT")}}},
        {"negative spacing and a huge indent",
         {{"paragraphSpacing", num(-4)}, {"paragraphIndent", num(1e9f)}, {"maxLines", num(0.5f)}}},
        {"max lines beyond the limit", {{"maxLines", num(1e7f)}}},
        {"lists with offsets",
         {{"textData",
           obj({{"characters", str("a\nb\nc")},
                {"lines", lines({{"ORDERED_LIST", 3}, {"PLAIN", 0}, {"UNORDERED_LIST", -2}})}})}}},
        {"offsets without lists",
         {{"textData", obj({{"characters", str("a\nb")}, {"lines", lines({{"PLAIN", 5}, {"PLAIN", 0}})}})}}},
        {"style ids all zero",
         {{"textData", obj({{"characters", str("abc")}, {"characterStyleIDs", arr({uint(0), uint(0)})}})}}},
        {"a style id the table lacks",
         {{"textData",
           obj({{"characters", str("abc")},
                {"characterStyleIDs", arr({uint(0), uint(4)})},
                {"styleOverrideTable", arr({obj({{"styleID", uint(1)}, {"fontSize", num(30)}})})}})}}},
        {"an override with its fills and font",
         {{"fontSize", num(10)},
          {"textData", obj({{"characters", str("abcd")},
                            {"characterStyleIDs", arr({uint(1), uint(1), uint(2)})},
                            {"styleOverrideTable",
                             arr({obj({{"styleID", uint(1)},
                                       {"fontName", obj({{"family", str("Mono")}, {"style", str("Light")}})},
                                       {"letterSpacing", spacing(10, "PERCENT")},
                                       {"fillPaints", arr({solid(0, 1, 0)})}}),
                                  obj({{"styleID", uint(2)}, {"textDecorationSkipInk", flag(true)}})})}})}}},
        {"text data that is no object", {{"textData", str("abc")}}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        std::vector<Entry> members = {{"size", vec(100, 20)}};
        // Records whether the case brings its own textData. The default one is then left out, as
        // it would stand first in the record and make the case's own a repeat.
        bool data = false;
        for (const Entry& e : c.members)
            data = data || e.name == "textData";
        if (!data) members.push_back({"textData", obj({{"characters", str("Hello")}})});
        members.insert(members.end(), c.members.begin(), c.members.end());
        b.add(10, "TEXT", 1, "a", std::move(members));
        const KiwiValue message = b.message();
        const Opened tree = open_as(message, 1000, FigTreeForm::for_import);
        const Opened direct = open_as(message, 1000, FigTreeForm::direct);
        // Even the odd records must take the direct route. If one fell back to the tree, the
        // comparisons below would pass without testing anything.
        EXPECT_EQ(direct.plain, 1u) << c.name;
        EXPECT_EQ(direct.map_notes, tree.map_notes) << c.name;
        EXPECT_EQ(direct.notes, tree.notes) << c.name;
        ASSERT_FALSE(tree.bytes.empty()) << c.name;
        EXPECT_TRUE(direct.bytes == tree.bytes) << c.name;
        EXPECT_TRUE(model::same_saved_content(direct.document, tree.document)) << c.name;
    }
}

// A whole open (which takes the direct route) makes the tree route's document and notes.
void expect_open_equals_the_tree_route(const std::string& bytes, const std::string& label) {
    auto opened = read_fig_file(bytes, "Design");
    auto decoded = decode_fig_file(bytes);
    // An ASSERT in a helper returns from the helper alone, so a caller that loops over several
    // files goes on with the next one.
    ASSERT_TRUE(opened && decoded) << label;
    auto mapped =
        map_fig_document(decoded->message, "Design", decoded->layer_budget, FigTreeForm::for_import);
    auto imported = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {},
                                                     std::move(mapped.networks), decoded->layer_budget, true);
    ASSERT_TRUE(imported) << label;
    // Built as the open is expected to report them: first the map's notes, then those of the
    // import after adapting, without the ones the adapter drops.
    std::vector<std::string> notes = mapped.notes;
    for (std::string n : imported->notes)
        if (auto adapted = rest::adapt_note_for_fig(std::move(n))) notes.push_back(std::move(*adapted));
    EXPECT_EQ(opened->notes, notes) << label;
    EXPECT_EQ(write_native_document(opened->document, std::nullopt),
              write_native_document(imported->document, std::nullopt))
        << label;
    EXPECT_EQ(opened->document.touched.to_vector(), imported->document.touched.to_vector()) << label;
}

// Files of random layers.
TEST(FigDirectRoute, OpenEqualsTheTreeRoute) {
    // The files use the encodable form, since the records are written with the schema and read
    // back. The seed differs from the one used for messages in memory.
    std::mt19937 rng(6363);
    for (int i = 0; i < 30; ++i)
        expect_open_equals_the_tree_route(random_layers(rng, true).file(), std::to_string(i));
}

// The decode keeps a stand-in of each plain layer's record; the open reads a stand-in whole where the
// map needs more of it (a main's layers in an instance), and makes the tree route's document.
TEST(FigDirectRoute, PlainRecordsAreKeptAsStandInsAndReadWholeWhereNeeded) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    b.add(30, "SYMBOL", 1, "a", {{"name", str("Button")}, {"size", vec(80, 30)}});
    b.add(31, "RECTANGLE", 30, "a",
          {{"name", str("Inner")}, {"size", vec(70, 20)}, {"fillPaints", arr({solid(0, 0.5f, 1)})}});
    b.add(20, "INSTANCE", 1, "b", {{"size", vec(80, 30)}, {"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    b.add(10, "FRAME", 1, "c", {{"name", str("Plain")}, {"size", vec(50, 50)}});
    b.add(11, "RECTANGLE", 10, "a", {{"size", vec(5, 5)}, {"fillPaints", arr({solid(1, 0, 0)})}});
    b.add(12, "VECTOR", 10, "b", {{"size", vec(5, 5)}});
    // A text whose second and third characters take a larger, red style.
    b.add(13, "TEXT", 1, "d",
          {{"fontSize", num(12)},
           {"textData", obj({{"characters", str("abc")},
                             {"characterStyleIDs", arr({uint(0), uint(1), uint(1)})},
                             {"styleOverrideTable", arr({obj({{"styleID", uint(1)},
                                                              {"fontSize", num(20)},
                                                              {"fillPaints", arr({solid(1, 0, 0)})}})})}})}});
    const std::string bytes = b.file();

    // Filled by the decode next to the message. Its read and stand_in_bytes lists run parallel to
    // nodeChanges, so index i means the same record in all of them.
    FigPlainReader reader;
    auto decoded = decode_fig_file(bytes, FigDecode::for_import, &reader);
    ASSERT_TRUE(decoded);
    const auto& changes = std::get<KiwiArray>(decoded->message.get("nodeChanges")->v);
    // Checked before the loop, which uses one index for the decoded records and the ones the
    // builder wrote.
    ASSERT_EQ(changes.size(), b.changes.size());
    // The members a shortened record may keep. This is an upper limit: a record need not have them
    // all, but a name, size or paint left in it fails the check.
    const std::set<std::string> kept = {"guid", "type", "parentIndex", "phase", "fontSize", "textData"};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto local = std::get<std::uint64_t>(b.changes[i].get("guid")->get("localID")->v);
        // The plain ones are the frame, both rectangles and the text. The rectangle 31 counts
        // although it is inside a component, whereas the component, the instance and the vector 12
        // do not.
        const bool plain = local == 10 || local == 11 || local == 13 || local == 31;
        EXPECT_EQ(reader.read[i] == FigPlainReader::Read::read, plain) << local;
        EXPECT_EQ(!reader.stand_in_bytes[i].empty(), plain) << local;
        if (!plain) {
            // Other records have to come through the decode unchanged, member by member, as the
            // tree route reads them in full.
            EXPECT_EQ(changes[i], b.changes[i]) << local;
            continue;
        }
        for (const auto& f : std::get<KiwiObject>(changes[i].v))
            EXPECT_TRUE(kept.contains(f.name.str())) << local << " keeps " << f.name.str();
        // Of the text's data the style ids and the table stay while the characters are gone. The
        // names are collected in a set so that their order in the record does not matter.
        if (local == 13) {
            std::set<std::string> data;
            for (const auto& f : std::get<KiwiObject>(changes[i].get("textData")->v))
                data.insert(f.name.str());
            EXPECT_EQ(data, (std::set<std::string>{"characterStyleIDs", "styleOverrideTable"}));
        } else {
            EXPECT_EQ(changes[i].get("textData"), nullptr) << local;
        }
    }

    expect_open_equals_the_tree_route(bytes, "stand-ins");
    auto opened = read_fig_file(bytes, "Design");
    ASSERT_TRUE(opened);
    // The instance shows the main's rectangle, read from its record whole.
    std::size_t inner = 0;
    for (const auto& [id, node] : opened->document.nodes)
        if (node.name == "Inner") ++inner;
    // One is layer 31 in the component and the other its copy under instance 20. A result of one
    // would mean that the shortened record, which has no name, was used for the copy.
    EXPECT_EQ(inner, 2u);
}

// A file of a megabyte or more whose paints name no image has its message freed while the document is
// built: the open still makes what the tree route makes.
TEST(FigDirectRoute, ALargeFileFreedWhileImportedEqualsTheTreeRoute) {
    std::mt19937 rng(146);
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    // Characters that do not compress, so the canvas data passes a megabyte.
    auto noise = [&] {
        // Draws 200 characters from the 90 that run from the exclamation mark to the small z, all
        // of them printable and one byte long.
        std::string t(200, ' ');
        for (char& c : t)
            c = static_cast<char>('!' + rng() % 90);
        return t;
    };
    // 100 frames with 59 children make 6000 layers with 200 random characters each, in the name of
    // a frame and in the text data of a child. That is 1.2 million characters, above the 1048576
    // bytes asked for below; a smaller loop would miss the size this test is about.
    for (std::uint64_t f = 0; f < 100; ++f) {
        const std::uint64_t frame = 10 + f * 60;
        b.add(frame, "FRAME", 1, "a", {{"size", vec(100, 100)}, {"name", str(noise())}});
        for (std::uint64_t i = 1; i < 60; ++i)
            b.add(frame + i, i % 2 ? "TEXT" : "RECTANGLE", frame, std::to_string(i),
                  {{"size", vec(10, 10)},
                   {"fillPaints", arr({solid(0.5f, 0.25f, 1)})},
                   {"textData", obj({{"characters", str(noise())}})},
                   {"fontSize", num(static_cast<float>(i))}});
    }
    const std::string bytes = b.file();
    auto decoded = decode_fig_file(bytes);
    ASSERT_TRUE(decoded);
    // Makes sure that the file is large enough for its message to be freed during the import. If
    // the fixture shrank, the test would stop here instead of passing on the other path.
    ASSERT_GE(decoded->size, std::uint64_t{1} << 20);
    auto opened = read_fig_file(bytes, "Design");
    ASSERT_TRUE(opened);
    auto mapped =
        map_fig_document(decoded->message, "Design", decoded->layer_budget, FigTreeForm::for_import);
    // The second condition for the early freeing. It is read before the mapped result is taken
    // apart by the moves below.
    ASSERT_FALSE(mapped.names_images);
    auto imported = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {},
                                                     std::move(mapped.networks), decoded->layer_budget, true);
    ASSERT_TRUE(imported);
    EXPECT_EQ(opened->document.nodes.size(), imported->document.nodes.size());
    EXPECT_TRUE(write_native_document(opened->document, std::nullopt) ==
                write_native_document(imported->document, std::nullopt));
}

// Records in several of the blocks the index reads side by side, listed out of the order the layers are
// walked in: the direct route still reads as the tree route.
TEST(FigDirectRoute, RecordsAcrossIndexBlocksInAnyOrderReadAsTheTreeRoute) {
    std::mt19937 rng(8192);
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    // The layers are listed first and written later, so that the order of the records can be
    // changed without touching numbers, parents or positions.
    struct Layer {
        std::uint64_t id, parent;
        std::string position;
    };
    std::vector<Layer> layers;
    for (std::uint64_t f = 0; f < 300; ++f) {
        const std::uint64_t frame = 60 + f * 60;
        // The offsets 1000 and 100 keep the positions of frames at four digits and those of
        // children at three. Text order is then number order, which gives the shuffled records one
        // definite order to be read back in.
        layers.push_back({frame, 1, std::to_string(1000 + f)});
        for (std::uint64_t i = 1; i < 60; ++i)
            layers.push_back({frame + i, frame, std::to_string(100 + i)});
    }
    // The first frame stays in front and the other 17999 layers change places, so a child may well
    // come before its parent. Another standard library may shuffle differently with the same seed;
    // the checks hold for any order.
    std::shuffle(layers.begin() + 1, layers.end(), rng);
    for (const Layer& l : layers) {
        // Frame numbers are multiples of 60 and children take the 59 numbers after them, so the
        // remainder gives back the index in the frame, and zero marks the frame itself.
        const std::uint64_t i = l.id % 60;
        if (i == 0)
            b.add(l.id, "FRAME", 1, l.position, {{"size", vec(100, 100)}, {"name", str("F" + l.position)}});
        else
            b.add(l.id, i % 3 == 0 ? "TEXT" : (i % 3 == 1 ? "RECTANGLE" : "ELLIPSE"), l.parent, l.position,
                  {{"size", vec(static_cast<float>(i), 10)},
                   {"fillPaints", arr({solid(0.5f, 0.25f, static_cast<float>(i % 7) / 7)})},
                   {"textData", obj({{"characters", str("t" + std::to_string(l.id))}})},
                   {"fontSize", num(static_cast<float>(i))}});
    }
    const std::string bytes = b.file();
    auto decoded = decode_fig_file(bytes);
    ASSERT_TRUE(decoded);
    auto opened = read_fig_file(bytes, "Design");
    ASSERT_TRUE(opened);
    auto mapped =
        map_fig_document(decoded->message, "Design", decoded->layer_budget, FigTreeForm::for_import);
    auto imported = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {},
                                                     std::move(mapped.networks), decoded->layer_budget, true);
    ASSERT_TRUE(imported);
    // 300 frames of 60 layers and the page make 18001 nodes. The fixed number also catches a loss
    // that both routes would share.
    EXPECT_EQ(opened->document.nodes.size(), std::size_t{1} + layers.size());  // the page and its layers
    EXPECT_EQ(opened->document.nodes.size(), imported->document.nodes.size());
    EXPECT_TRUE(write_native_document(opened->document, std::nullopt) ==
                write_native_document(imported->document, std::nullopt));
}

// The index and the placing of plain layers split their work over the workers: an open where every map
// runs on the calling thread alone makes what the workers make, and what the tree route makes. Across
// several blocks, with records in id order (read straight) and not (sorted first), texts with style
// runs and without (runs are read as they are placed), layers of groups (placed by the group's
// transform) and of frames, and ids of several sessions, whose texts order the siblings at one position.
TEST(FigDirectRoute, OneWorkerAndManyReadAlike) {
    struct Case {
        bool shuffled;
        std::uint64_t frames;  // of 151 layers each
        bool tree_route;       // compared with the tree route too (slow for many layers)
    };
    // Blocks of the index, then of the placing too, which takes a small file's layers at once.
    for (const auto [shuffled, frames, tree_route] :
         {Case{false, 60, true}, Case{true, 60, true}, Case{false, 230, false}}) {
        std::mt19937 rng(169);
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        for (std::uint64_t f = 0; f < frames; ++f) {
            // The step of 200 leaves room for the children at 1 to 149 and for the linking
            // rectangle at 199. That rectangle points to frame + 400, two frames further: frame
            // 200 links to 600. Links start at every fourth frame and so lead to an even one,
            // which has no resizeToFit.
            const std::uint64_t frame = 200 + f * 200;
            std::vector<Entry> more{{"size", vec(100, 100)},
                                    {"transform", translate(3, static_cast<float>(f))}};
            // Every second frame is made to fit its content and is read as a group, so its
            // children are placed by the group's transform.
            if (f % 2) more.push_back({"resizeToFit", flag(true)});
            b.add(frame, "FRAME", 1, std::to_string(1000 + f), std::move(more));
            for (std::uint64_t i = 1; i < 150; ++i) {
                const char* kTypes[] = {"RECTANGLE", "ELLIPSE", "TEXT"};
                std::vector<Entry> fields{{"size", vec(static_cast<float>(i), 10)},
                                          {"transform", translate(static_cast<float>(i), 2)},
                                          {"fillPaints", arr({solid(0.5f, 0.25f, 1)})}};
                if (i % 3 == 2) {
                    // Three characters with one id each. For an odd i the middle one has style 4
                    // and so size 30 instead of 12, as in child 5; for an even i, as in child 2,
                    // all ids are zero and no run arises, though the table is there.
                    KiwiArray ids{uint(0), uint(i % 2 ? 4 : 0), uint(0)};
                    fields.push_back(
                        {"textData", obj({{"characters", str("abc")},
                                          {"characterStyleIDs", arr(ids)},
                                          {"styleOverrideTable",
                                           arr({obj({{"styleID", uint(4)}, {"fontSize", num(30)}})})}})});
                    fields.push_back({"fontSize", num(12)});
                }
                // Siblings at one position are ordered by their id texts.
                b.add(frame + i, kTypes[i % 3], frame, i % 10 ? std::to_string(100 + i) : "same",
                      std::move(fields));
            }
            // A link to a plain frame, found by its id.
            if (f % 4 == 0)
                b.add(
                    frame + 199, "RECTANGLE", frame, "z",
                    {{"size", vec(5, 5)},
                     {"prototypeInteractions",
                      arr({obj({{"event", obj({{"interactionType", en("ON_CLICK")}})},
                                {"actions", arr({obj({{"connectionType", en("INTERNAL_NODE")},
                                                      {"navigationType", en("NAVIGATE")},
                                                      {"transitionNodeID", guid(1, frame + 400)}})})}})})}});
            // One of another session, its text before those of session 1 at the same position.
            b.changes.push_back(
                obj({{"guid", guid(0, 90000 + f)},
                     {"type", en("RECTANGLE")},
                     {"parentIndex", obj({{"guid", guid(1, frame)}, {"position", str("same")}})},
                     {"size", vec(4, 4)}}));
        }
        // The document and the page stay in front; the frames and all their children change
        // places.
        if (shuffled) std::shuffle(b.changes.begin() + 2, b.changes.end(), rng);
        const std::string bytes = b.file();
        auto many = read_fig_file(bytes, "Design");
        ASSERT_TRUE(many);
        // Optional because the result is assigned inside the lambda and has no value until the
        // read has run.
        std::optional<LoadResult<rest::ImportResult>> one;
        // Maps started inside a map run on the thread that started them.
        base::ThreadPool alone("alone", 1);
        // A map over a single item, used only to be inside a map while the file is read.
        alone.parallel_for(1, [&](std::size_t) { one = read_fig_file(bytes, "Design"); });
        // Two checks in one: that the lambda ran and that the read succeeded.
        ASSERT_TRUE(one && *one);
        EXPECT_EQ((*one)->notes, many->notes);
        // Each frame counts itself, 149 children and the layer of session 0, and every fourth one
        // adds a linking rectangle, rounded up. For 60 frames that is 1 + 9060 + 15 = 9076 nodes,
        // and for 230 frames 1 + 34730 + 58 = 34789.
        EXPECT_EQ(many->document.nodes.size(), std::size_t{1} + frames * 151 + (frames + 3) / 4);
        const auto saved = write_native_document(many->document, std::nullopt);
        ASSERT_TRUE(saved);
        // The route with one thread is held against bytes saved once, so the larger document is
        // not written a third time.
        EXPECT_TRUE(write_native_document((*one)->document, std::nullopt) == saved);
        if (tree_route) expect_open_equals_the_tree_route(bytes, shuffled ? "shuffled" : "in order");
    }
}

// The import that frees the layers as it reads them makes the same document and notes as the one that
// leaves the tree whole, at budgets that stop the walk part way as well.
TEST(ReleaseReadLayers, SameDocumentAndNotesAsTheWholeTree) {
    struct Case {
        std::string name;
        FigBuilder file;
    };
    const std::vector<Case> cases = {{"pinned layers", pinned_layers()}, {"plain layers", plain_layers()}};
    for (const Case& c : cases)
        for (std::uint64_t budget : {100, 12, 5, 1}) {
            const std::string label = c.name + " at " + std::to_string(budget);
            // One mapping serves both imports here, so a difference can only come from the
            // releasing, not from the form of the tree.
            auto mapped = map_fig_document(c.file.message(), "Design", budget);
            // This import has to come first: the other one moves the tree and the networks away
            // and would leave it nothing to read.
            auto whole = rest::import_rest_file(mapped.tree, nullptr, {}, mapped.networks, budget, true);
            auto released = rest::import_rest_file_releasing(
                std::move(mapped.tree), nullptr, {}, std::move(mapped.networks), budget, true, mapped.layers);
            ASSERT_TRUE(whole && released) << label;
            EXPECT_EQ(released->notes, whole->notes) << label;
            auto a = write_native_document(whole->document, std::nullopt);
            auto b = write_native_document(released->document, std::nullopt);
            ASSERT_TRUE(a && b) << label;
            EXPECT_EQ(*b, *a) << label;
            EXPECT_TRUE(model::same_saved_content(released->document, whole->document)) << label;
        }
    // The first fixture reaches what the finishing pass reads back from the layers.
    auto mapped = map_fig_document(pinned_layers().message(), "Design", 100);
    auto r = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {}, std::move(mapped.networks),
                                              100, true);
    ASSERT_TRUE(r);
    std::size_t instances = 0, with_values = 0, with_interactions = 0, slots = 0;
    for (const auto& [id, node] : r->document.nodes) {
        if (const auto* i = std::get_if<model::Instance>(&node.kind)) {
            ++instances;
            // The comparison gives 0 or 1, so the sum is the number of instances with at least one
            // property value.
            with_values += !i->props.empty();
        }
        with_interactions += !node.interactions.empty();
        slots += node.prop_refs->contains("slot");
    }
    // The fixture has three INSTANCE records, one of them with a main that no record supplies, and
    // two layers become instances.
    EXPECT_EQ(instances, 2u);
    // Only instance 14 assigns property values; 24 sets none.
    EXPECT_EQ(with_values, 1u);
    EXPECT_EQ(with_interactions, 1u);
    // Frame 32 of the component is the one layer tied to a slot property. The frame that fills the
    // slot in the instance is content and has no such reference.
    EXPECT_EQ(slots, 1u);
}

}  // namespace
}  // namespace brendosta::format::fig
